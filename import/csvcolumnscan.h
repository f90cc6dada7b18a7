#ifndef CSVCOLUMNSCAN_H
#define CSVCOLUMNSCAN_H

#include "import/csvfields.h"
#include "import/statementamount.h"
#include "import/statementdate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The CSV reader's first pass: what the header names each column and what each column's
// fields look like, and the choice of a column for each role from that.
namespace csv {

enum Role { DateRole, AmountRole, CodeRole, PayeeRole, MemoRole, RoleCount };

// What the header line names a column.
// NoteWord names a column of remarks: never the code, but the memo only by what it holds, as
// banks also head an empty column "Notes" beside one that holds the texts.
enum HeaderWord {
    NoWord,
    DateWord,
    AmountWord,
    PayeeWord,
    MemoWord,
    NoteWord,
    DebitWord,
    CreditWord,
    BalanceWord,
    CheckWord, // a check or cheque number
    IdWord,    // a reference, a transaction id, a card or account number: never code nor payee
    TypeWord,  // the kind of a line, or its direction ("Type", "Debit/Credit", "Af Bij")
    FeeWord    // money the bank took for the line beside its amount ("Fee", "Gebühr", "Frais")
};

// The totals of one column, what its header names it, and what its fields on the dated
// lines look like. The totals are 64-bit, so that no file, however long, can overflow them.
struct ColumnScore
{
    std::array<qint64, RoleCount> total{};
    HeaderWord header = NoWord;
    qint64 twoDecimalAmounts = 0; // numbers with two decimals
    qint64 negativeAmounts = 0;   // numbers below 0
    qint64 texts = 0;             // fields without a digit
    qint64 typeWords = 0;         // fields that are a word for money out or in
    qint64 outWords = 0;          // fields that are a word for money out
    qint64 accountNumbers = 0;    // fields that look like an account number or an IBAN
    qint64 dates = 0;             // fields that read as a date
    qint64 amounts = 0;           // fields that read as an amount, in a column headed as one
    QString otherWord;            // the first field that is no word for money out or in
    // Whether every dated line holds the same value here (a card or account number): the
    // first value, how many dated lines hold one, and whether another differs from it.
    QString firstValue;
    qint64 filled = 0;
    bool varies = false;
    StatementDecimalMarks marks;

    bool constant(qint64 datedLines) const { return datedLines >= 2 && filled == datedLines && !varies; }
    // Nothing but words for money out or in.
    bool directionWords() const { return typeWords > 0 && typeWords == texts && texts == filled; }
};

// The header word of a field: its words in upper case (runs of letters) decide, so that
// "Paid out", "Debit Amount" and "Running Balance" count as well as "DEBIT" and "BALANCE",
// without their accents ("Débit" is "DEBIT"), in English, German, French, Spanish and Dutch.
// A balance is named first, then money out or in (not both), then the amount.
HeaderWord headerWord(const QString& field);

// An IBAN ("NL91ABNA0417164300") or an account number ("01234-5678901", "12345678901").
bool looksLikeAccountNumber(const QString& field);

// True for a header field in a language whose banks write the decimal comma (German,
// French, Spanish, Dutch: "Betrag", "Débit euros", "Importe", "Bedrag").
bool namesCommaLanguage(const QString& field);

// csvDateScore of a field whose date, either way round, is known.
int dateScore(const StatementDate& date, HeaderWord word, int position);

// csvAmountScore of a trimmed amount text whose header word is known: only numbers count,
// no text with letters (a currency's code included) or spaces, and none that begins with
// its point (".5"). The number read is given back.
int amountScore(QStringView field, HeaderWord word, int position,
                std::optional<StatementAmount>* read = nullptr);

// The columns that give each role, -1 for none. Money comes from one amount column, or from
// a column of money out and one of money in; a column of debit and credit words may give
// the amounts their sign.
struct CsvColumns
{
    int date = -1;
    int amount = -1;
    int debit = -1;
    int credit = -1;
    int type = -1;
    int payee = -1;
    int code = -1;
    int memo = -1;
    int balance = -1; // a running balance, which gives unsigned amounts their sign
    int status = -1;  // a line's state, which marks the lines the bank has not cleared yet
    int fee = -1;     // a second column of money: what the line cost beside its amount
    QString feeName;  // that column as a refusal names it
    // The balance's header says it is what is owed ("Balance owed"), as a card's is.
    bool balanceOwed = false;
    // No amount of the amount column is negative: the amounts may carry no sign.
    bool unsignedAmounts = false;
    bool commaFile = false;
    // A file of decimal points by default whose amounts write "1.500" and none shows which
    // mark stands for the decimals: such an amount is refused, not read as 1.50 or 1,500.
    bool pointsUnclear = false;
    // The same for "1,234": a comma before three digits, and no amount of the file (the
    // balance's included) that shows the decimals or a comma that can only group thousands.
    bool commasUnclear = false;
    // The date column is headed as one, so dates of eight digits (yyyymmdd) are read in it.
    bool compactDates = false;
    // The columns of money of a header in a language of the decimal comma, where an amount
    // written without quotation marks splits at its comma.
    QList<int> decimalSplits;
};

// A column as the refusal names it: its header, quoted, or its number from 1.
QString columnName(const QStringList& header, int column);

// The roles in the order date, amount, payee, code, memo; a column serves one role. A
// balance serves none. Without a column that the header names the amount, and without a
// pair that it names money out and in, several columns of amounts are refused, not
// guessed at. datedLines: the lines that hold a date. commaLanguage: the header is in a
// language of the decimal comma, which its amounts then write unless they show a point.
CsvColumns chooseColumns(const QList<ColumnScore>& scores, const QStringList& header, qint64 datedLines,
                         bool commaLanguage);

// How many lines of each kind left out a refusal or notice names before it counts the rest.
constexpr int namedMisfitsMax = 5;

// What the first pass counts of the lines that do not fit the header.
struct FieldCountMisfits
{
    qint64 lines = 0;
    qint64 firstLine = 0;
    qsizetype firstFields = 0;
    // The first few of them by their lines, to be named where they are left out.
    QList<qint64> named;
};

// The first pass over a statement's lines. The header is the last line without a date that
// names a column, before the first line with one, or one that names the date and the money
// below a few dated lines of a summary; lines above it (the account's name, its balance)
// and lines without a date further down (totals, notes) neither name the columns nor score
// as values. Each column is scored for what its fields on the dated lines look like.
struct CsvColumnScan
{
    CsvColumnScan(const QString& text, bool dayFirst, StatementDateCache& dates)
        : kept(text)
        , dayFirst(dayFirst)
        , dates(dates)
    {}

    // Reads the lines from where the reader stands to its end.
    void readAll(CsvRecordReader& reader);

    // Without a line that reads as dated, the header still tells where the dates stand, so
    // that their lines are told as left out.
    void nameHeaderOnly();

    // Without a header, names the column of numbers whose value moves from line to line by
    // exactly the others' values (the lines oldest or newest first) the running balance, as
    // its header would; where two others remain, the one the balance falls by money paid
    // out and the other money paid in, a card's balance owed (cardAccount, and no balance
    // below zero) the other way round. Nothing is named where no column, or more than one,
    // moves so, or where the two others do not each move it one way.
    void nameRunningBalance(CsvRecordReader& reader, bool cardAccount);

    QList<ColumnScore> scores;
    // The records of three fields or more below the header, to build the records from.
    CsvKeptLines kept;
    // Where in kept a statement joined below the first begins: the header repeated, as where
    // two exports were put in one file.
    QList<qsizetype> statementStarts;
    // The fields of a record: the header's, or without one those of the first dated line.
    qsizetype width = -1;
    QStringList header;
    QList<HeaderWord> headerWords;
    // Fewer fields than up to the header's last named one is a line that lost a field.
    qsizetype named = 0;
    qint64 datedLines = 0;
    FieldCountMisfits misfits;
    // The header is in a language of the decimal comma; its columns of money.
    bool commaLanguage = false;
    QList<int> decimalSplits;

private:
    // Cleans the line's fields and reads their dates; whether any field is a date.
    bool cleanFields(const QStringList& fields);

    // What kept lines note of the line just cleaned; nothing unless its fields are those
    // read.
    CsvKeptLines::Noted noteLine(const QStringList& fields, const QStringList& read) const;

    // Takes the cleaned line without a date as the header when it is one, and starts the
    // count over below it; whether it did.
    bool takeHeader();

    // The cleaned line without a date is the header once more.
    bool repeatsHeader() const;

    void nameColumns();

    // Adds a dated line's fields to their columns' scores.
    void scoreFields(const QStringList& fields);

    bool dayFirst;
    StatementDateCache& dates;
    QList<QString> cleaned;
    QList<StatementDate> fieldDates;
    QList<CsvFieldLook> looks;
};

} // namespace csv

#endif // CSVCOLUMNSCAN_H
