#ifndef CSVDIRECTION_H
#define CSVDIRECTION_H

#include "import/csvcolumnscan.h"

#include "import/ximportitem.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <optional>

// How the CSV reader tells money out from money in where the amounts carry no sign.
namespace csv {

// For amounts written without any sign: the column of nothing but words for money out or in
// that gives them their sign, or the column headed as the line's kind that holds such words
// among others (whose lines are then told as nothing told them); -1 for none. A column that
// looks like one by its words alone (at least half of its lines such words, one of them
// money out) but holds another word refuses the file: it may be no column of kinds at all.
int signColumn(const QList<ColumnScore>& scores, const QList<bool>& taken, const QStringList& header,
               qint64 datedLines);

// A word of a type column for the direction of its line: -1 money out, 1 money in, as
// directionWordSign reads it ("Sale" out and "Return" in as well), but 2 for a word whose direction depends on the account
// ("Payment" is money out of a bank account and money into a card); 0 for none.
int csvDirectionWord(const QString& word);

// What the reader knows of a line for the sign of its amount.
struct CsvSignLine
{
    qsizetype item = -1; // the line's record; -1 for a line that states a balance
    qint64 line = 0;     // its line in the file
    QDate date;
    std::optional<qint64> balance; // the running balance after it
    int word = 0;                  // csvDirectionWord of its type column
};

// What the signs of a statement's lines are settled with, beside its lines.
struct CsvSigning
{
    bool unsignedAmounts = false; // no amount of the file is negative
    // A balance of what is owed (a card's), by its header.
    bool balanceOwed = false;
    StatementSkips* skips = nullptr;
    // Where both are given, the import may ask about lines nothing tells.
    StatementOutline* outline = nullptr;
    const StatementHistory* history = nullptr;
};

// Settles the signs of the records from what the file shows, in the file's order of lines.
// A running balance that moves by a line's amount (the lines oldest or newest first) gives
// that line its direction, also where it misses the moves of other lines, and a line whose
// amount is the balance itself, which does not move, states a balance: it is taken out of
// the records and counted. Unsigned amounts are kept as written unless the file shows that
// they carry no sign (the balance falls by a line's amount, or a type word means money out);
// then each takes its sign from the balance, else from its type word. Lines that neither
// tells are booked as the account's earlier answer for them said (as written, or paid out);
// without one they are booked paid out and named in the outline's lines in doubt, for the
// import to ask, or, where the import cannot ask, the file is refused with
// unsignedLinesMessage. A balance of what is owed (by its header, or shown by type words that
// each move it the other way) rises with the money paid out. Where neither tells, the
// account's kind (by the history) does: a card's balance is what is owed unless it is
// written below zero, any other account's is money held; without a history, a balance that
// rises with every line fits a balance held and one owed alike, and tells no sign. On a
// card's account a line whose type word is a payment is money in, and a statement that
// nothing tells is in doubt as a whole. The outline is told how the balance fits the lines
// as written and swapped, and that the signs were settled.
void settleSigns(XImportList& items, const QList<CsvSignLine>& lines, const CsvSigning& signing);

} // namespace csv

#endif // CSVDIRECTION_H
