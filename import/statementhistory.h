#ifndef STATEMENTHISTORY_H
#define STATEMENTHISTORY_H

#include "import/statementevidence.h"
#include "import/ximportitem.h"

#include <QString>

#include <optional>

class QWidget;
class VelmoraData;

// What a budget keeps of an account's imports for the next statement of the same kind
// ("csv", "ofx", "qif"): the layout its earlier statements were read in, and the account's
// balance before a date, which a statement's own closing balance is held against.
StatementHistory statementHistory(const VelmoraData& document, qint32 accountId, const QString& kind);

// How a statement's closing balance fits its lines as written and swapped, held against
// the account's balance before its first day (start, or without one its first line's day);
// none where that balance cannot be told or a sum leaves the range of money.
std::optional<BalanceFit> closingBalanceFit(const XImportList& items, qint64 closing, const QDate& start,
                                            const StatementHistory& history);

// Keeps what an import learned of the layout, beside what earlier imports learned.
void rememberLayout(VelmoraData& document, qint32 accountId, const QString& kind,
                    const StatementLayout& layout);

// The answer to the question about lines whose sign only their kind tells.
enum class SignsAnswer { ByKind, AsWritten, Cancel };

// Asks once, naming the lines, whether to book them as money paid out (as their kinds say,
// in OFX; in a CSV file, where nothing tells) or as the statement writes them. kind: the
// kind of statement ("csv", "ofx"). Return books them as written, the answer that changes
// least, but on a card's account (cardAccount) paid out, as a card's charges are.
SignsAnswer askSignsInDoubt(const StatementLinesInDoubt& lines, const QString& kind, bool cardAccount,
                            QWidget* parent);

// Asks once which way round to read the dates of a statement that reads both ways (lines:
// how many fall on other days the other way round), where the order asked for (dayFirst)
// is not the one the account's earlier imports of the same kind were read in: true for
// day first, false for month first, none when the user cancels.
std::optional<bool> askDateOrder(bool dayFirst, int lines, const QString& account, QWidget* parent);

// Asks once which way round to read the dates of a statement that reads both ways, every
// date a valid one not after today either way, where no earlier import of the account tells
// the order: the dates as read in the order asked for (dayFirst) and the other way round,
// named. True for day first, false for month first, none when the user cancels.
std::optional<bool> askUntoldDateOrder(bool dayFirst, const QString& asked, const QString& other,
                                       QWidget* parent);

#endif // STATEMENTHISTORY_H
