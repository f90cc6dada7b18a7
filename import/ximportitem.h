#ifndef XIMPORTITEM_H
#define XIMPORTITEM_H

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

#include "import/statementevidence.h"

// One record read from a bank statement by readCsvFile, readOfxFile or readQifFile, for
// the matching. A new record has a null date, empty texts, amount 0 and is cleared.
struct XImportItem
{
    QDate date;        // the posting date; null when the reader found none
    QString code;      // the check number or other code; empty when none
    QString memo;      // the memo text; empty when none
    QString pyto;      // the payee text; empty when none
    qint64 amount = 0; // hundredths; negative for a payment, positive for a deposit
    // The bank reports the record as cleared; false for a line the statement marks as
    // pending (a CSV status column), which the import books uncleared.
    bool cleared = true;
    // The bank's own id of the line (OFX FITID); empty when the statement gives none. A line
    // the account's earlier imports know by its id is a repeat, and a new id a new line.
    QString bankId;
    // The running balance the statement states after the line (a CSV balance column), as
    // written; none where it states none.
    std::optional<qint64> balance;
};
Q_DECLARE_TYPEINFO(XImportItem, Q_RELOCATABLE_TYPE);

// The records of one statement, in the order of the file.
typedef QList<XImportItem> XImportList;

// What a reader left out of a statement, by reason, so that the user is told. Lines that
// are no transaction at all (a header, a total, a note without digits) are not counted.
struct StatementSkips
{
    int noDate = 0;       // no date that could be read
    int outlyingDate = 0; // dated before 1950 or more than a year after today
    // Of those, the dates whose year, taken as one of the Buddhist era (543 ahead of the
    // Gregorian), is one of the range, and the first such year the file wrote.
    int buddhistYears = 0;
    int firstBuddhistYear = 0;
    int badAmount = 0; // no amount that could be read
    // A date that reads only with day and month the other way round from the order the
    // import asked for ("13/01/2024" read month first).
    int otherDateOrder = 0;
    // A balance the statement states (an opening, closing, brought or carried forward
    // balance), which is no transaction.
    int balanceLines = 0;
    // A line that repeats a line of an earlier statement in the same file: the same bank id
    // (OFX FITID), date, amount and name.
    int repeatedIds = 0;
    // A CSV line of more or fewer fields than its header names, whose columns cannot be told;
    // the first of them by their lines in the file, so that the user is told which.
    int fieldCount = 0;
    QList<qint64> fieldCountLines;
    // A line that moves no money: one of 0.00 (a card's authorisation, a notice of the bank)
    // or, in OFX, funds on hold until the line itself is posted (TRNTYPE HOLD).
    int movesNoMoney = 0;
    int total() const
    {
        return noDate + outlyingDate + badAmount + otherDateOrder + balanceLines + repeatedIds + fieldCount
               + movesNoMoney;
    }

    // Not left out: records whose date reads only in the order asked for. Together with
    // otherDateOrder it shows a file that writes its dates both ways.
    int askedDateOrderOnly = 0;
    // Not left out either: records that lie more than a few days after today in the order
    // asked for but not read the other way round, and the other way about. Only the first of the two shows a file
    // read in the wrong order whose days are all 12 or less.
    int askedOrderLater = 0;
    int otherOrderLater = 0;
    // And records that lie so far after today read either way round.
    int bothOrdersLater = 0;
    // Kept records whose date reads as another date with day and month the other way round:
    // where no record reads only one way, the order of the file is not shown by the file.
    int readsOtherWay = 0;
};

// The days a statement says it covers (OFX DTSTART and DTEND); both null when it does
// not say.
struct StatementPeriod
{
    QDate start;
    QDate end;
};

// What a reader learned about a statement as a whole, beside its records.
struct StatementOutline
{
    // The accounts whose transactions the file holds, each once, as the file names them
    // (empty for transactions of no named account).
    QStringList accounts;
    StatementPeriod period;
    // What the statement showed of its layout, to be kept for the account's next import.
    StatementLayout layout;
    // The lines whose sign the reader gave them from their kinds where nothing else told:
    // the import asks whether to book them so or as written.
    StatementLinesInDoubt signsInDoubt;
    // The statement's amounts carry no sign, and the reader gave each line its direction from
    // the statement (its running balance, its type words) or from the account's earlier
    // answer, or left it in doubt for the import to ask: payments and deposits are already
    // on their sides, and "Swap Payment and Deposit" has nothing to turn.
    bool signsSettled = false;
    // How the statement's own balances fit its lines as read and swapped; none where it
    // states no balance that can be held against them.
    std::optional<BalanceFit> balanceFit;
    // The balance the statement closes on (OFX LEDGERBAL), where it states one.
    std::optional<qint64> closingBalance;
};

#endif // XIMPORTITEM_H
