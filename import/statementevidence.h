#ifndef STATEMENTEVIDENCE_H
#define STATEMENTEVIDENCE_H

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

// How an account's statements of one kind (CSV, OFX, QIF) were read when they were
// imported: whether their amounts carried their signs as written, whether payments and
// deposits were swapped, whether their dates were day first. Unknown where a statement
// showed nothing either way (its dates read alike both ways round, say).
struct StatementLayout
{
    std::optional<bool> signedAmounts;
    std::optional<bool> swapped;
    std::optional<bool> dayFirst;
    // Whether "Use dd/mm/yyyy Date Format" was ticked when the user last answered which way
    // round to read the dates: with the option so again, the answer holds without asking.
    std::optional<bool> dayFirstTicked;

    bool isEmpty() const { return !signedAmounts && !swapped && !dayFirst && !dayFirstTicked; }
    // What a later import learned adds to, or replaces, what this one knew.
    void update(const StatementLayout& later);
    // As kept in the budget: "signed=1;swapped=0;dayFirst=1;ticked=0", unknown parts left out.
    QString toText() const;
    static StatementLayout fromText(QStringView text);
};

// What the import knows of the account a statement goes into, beside the statement itself.
struct StatementHistory
{
    // The account's earlier imports of the same kind of file.
    StatementLayout earlier;
    // The account is a credit card's: a line its statement calls a payment is money paid
    // onto the card.
    bool cardAccount = false;
    // The account's balance at the end of the day before the date; none when it cannot be
    // told. Asked only where a statement's own balance can settle a reading.
    std::function<std::optional<qint64>(const QDate&)> balanceBefore;
};

// The evidence for one of two readings of a statement that differ in some of its lines
// (signs as written or by the lines' kinds, swapped or not): the statement's own balances
// where they agree with one reading and not the other, and the account's earlier imports
// of the same layout. Never the history of single payees, never a type word alone.
class ReadingEvidence
{
public:
    enum Verdict { Undecided, First, Second };

    // A balance the statement states, and whether it agrees with each reading; only one that
    // agrees with one and not the other counts.
    void balance(bool fitsFirst, bool fitsSecond)
    {
        if (fitsFirst != fitsSecond)
            ++(fitsFirst ? m_first : m_second);
    }
    // The earlier imports: true where they were read the first way, false the second way.
    void earlier(const std::optional<bool>& first)
    {
        if (first)
            ++(*first ? m_first : m_second);
    }
    // The reading all the evidence points to; Undecided where there is none, or where it
    // disagrees.
    Verdict verdict() const
    {
        if (m_first > 0 && m_second == 0)
            return First;
        if (m_second > 0 && m_first == 0)
            return Second;
        return Undecided;
    }
    bool disagrees() const { return m_first > 0 && m_second > 0; }

private:
    int m_first = 0;
    int m_second = 0;
};

// How the statement's own balances (a running balance, or the closing balance against the
// account's balance before the statement) fit its lines as written and with payments and
// deposits swapped: the evidence for "Swap Payment and Deposit". Unknown where the
// statement states no balance that can be held against its lines.
struct BalanceFit
{
    bool asWritten = false;
    bool swapped = false;
};

// The lines of a statement that two readings book differently, named for the question the
// import then asks: "line 3 (2024-06-04, \"FEE\", 29.00)", at most a few, and how many.
struct StatementLinesInDoubt
{
    QList<qsizetype> items; // the records, by their place in the reader's list
    QStringList named;
    qsizetype count = 0;

    void note(qsizetype item, qint64 line, const QDate& date, const QString& payee, qint64 hundredths);
    bool isEmpty() const { return items.isEmpty(); }
    // The named lines in words, with "and N more" for the rest.
    QString inWords() const;
};

// Money written as the statement lines are named: "29.00", the magnitude.
QString statementMoneyText(qint64 hundredths);

#endif // STATEMENTEVIDENCE_H
