#ifndef CSVRECORDS_H
#define CSVRECORDS_H

#include "import/csvcolumnscan.h"
#include "import/csvfields.h"
#include "import/statementdate.h"
#include "import/ximportitem.h"

#include <QList>
#include <QString>
#include <QStringList>

// The CSV reader's second pass: the records of the lines in the columns chosen, and the
// refusals of files that give none.
namespace csv {

// A text that is nothing but a balance the statement states ("Opening balance", "Balance
// brought forward", "Saldo", "Solde final", perhaps followed by its date), rather than a
// transaction that mentions one ("TRANSFER CLOSING BALANCE FROM ACC 5567").
bool namesBalance(const QString& text);

// Why a file of no dated line gives nothing, when it can be told: columns parted by
// semicolons or tabs, not commas, in most of its first lines.
void refuseOtherSeparators(const QString& text);

// A date column that holds digits but never a date in a form the reader knows refuses the
// file, naming the column and the first such text.
void refuseUnknownDateForm(CsvRecordReader& reader, const CsvKeptLines& kept, int column,
                           const QStringList& header);

// The column the header names as a line's state ("Status", "Statut", "Estado"), -1 for none;
// a line whose state there is pending ("Pending", "Vorgemerkt", "En attente", "Pendiente")
// is one the bank has not cleared yet.
int statusColumn(const QStringList& header);
bool namesPending(const QString& status);

// The records of the kept lines, in the columns chosen. Lines whose date field holds no
// digit are no transactions (headers, totals, notes), but one of them that holds an amount
// is a line the bank has not dated yet (pending) and is counted among the left-out lines;
// lines that state a balance are left out and counted as well. A dated line that names a
// total and writes the sum of at least two lines before it (since the statement's start or
// its last such line, by magnitude) is left out uncounted, as an undated one is. A line of a
// statement joined
// below (statementStarts: where in kept each begins) that repeats a line of an earlier one is
// left out and counted among the repeats. The signs are settled as settleSigns says
// (csvdirection.h), with the outline and history given (either may be null).
void buildCsvRecords(CsvRecordReader& reader, CsvKeptLines& kept, const QList<qsizetype>& statementStarts,
                     const CsvColumns& columns, qsizetype width, bool dayFirst, StatementDateCache& dates,
                     StatementSkips* skips, XImportList& items, StatementOutline* outline = nullptr,
                     const StatementHistory* history = nullptr);

} // namespace csv

#endif // CSVRECORDS_H
