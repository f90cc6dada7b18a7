#ifndef STATEMENTHISTORY_H
#define STATEMENTHISTORY_H

#include "import/statementevidence.h"

#include <QString>

#include <optional>

class QWidget;
class VelmoraData;

// What a budget keeps of an account's imports for the next statement of the same kind
// ("csv", "ofx", "qif"): the layout its earlier statements were read in, and the account's
// balance before a date, which a statement's own closing balance is held against.
StatementHistory statementHistory(const VelmoraData& document, qint32 accountId, const QString& kind);

// Keeps what an import learned of the layout, beside what earlier imports learned.
void rememberLayout(VelmoraData& document, qint32 accountId, const QString& kind,
                    const StatementLayout& layout);

// The answer to the question about lines whose sign only their kind tells.
enum class SignsAnswer { ByKind, AsWritten, Cancel };

// Asks once, naming the lines, whether to book them as money paid out, as their kinds say,
// or as the statement writes them.
SignsAnswer askSignsInDoubt(const StatementLinesInDoubt& lines, QWidget* parent);

// Asks once which way round to read the dates of a statement that reads both ways (lines:
// how many fall on other days the other way round), where the order asked for (dayFirst)
// is not the one the account's earlier imports of the same kind were read in: true for
// day first, false for month first, none when the user cancels.
std::optional<bool> askDateOrder(bool dayFirst, int lines, const QString& account, QWidget* parent);

#endif // STATEMENTHISTORY_H
