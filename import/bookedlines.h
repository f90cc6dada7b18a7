#ifndef BOOKEDLINES_H
#define BOOKEDLINES_H

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include "import/ximportitem.h"

class VelmoraSettings;

// The bank lines that imports booked into an account or paired with its transactions, kept
// with the budget, so that a line is known again when a later download holds it, whatever
// became of its record since: deleted, its amount corrected. A line is its date, amount and
// payee as a record keeps it, the amount without its sign, so that a line read the other way
// round is still the line booked; lines alike count as often as one statement held them. A
// line the bank gave an id of its own (OFX FITID) is known by that id too. The payee is kept
// as a 64-bit digest of its text, so that remembering a line costs what its key costs, in
// time and in the file. The budget keeps them by month, so an import reads and writes only
// the months of its lines.
class BookedLines
{
public:
    // The account's lines of the months from first to last and of every line's month.
    BookedLines(const VelmoraSettings& settings, qint32 accountId, const QDate& first, const QDate& last,
                const XImportList& items);

    // How many lines alike one statement held at most; 0 for a line never booked.
    int count(const QDate& date, qint64 amount, QStringView payee) const;
    int count(const XImportItem& line) const { return count(line.date, line.amount, line.pyto); }
    // Whether no line of the months read is known.
    bool isEmpty() const { return lines.isEmpty(); }
    // Whether the line, when last seen, was marked pending by the bank.
    bool pending(const QDate& date, qint64 amount, QStringView payee) const;

    // Whether an earlier import booked the line by its bank id: a line of that id and of its
    // amount, whatever its day and payee are now.
    bool knowsId(const XImportItem& line) const;
    // Whether the line is a new one by its id: the account's earlier lines of these months
    // came with ids, none of them this one, and every line alike it that was booked had an
    // id of its own. A line without an id never is.
    bool isNewById(const XImportItem& line) const;

    // Takes in a statement's lines: each as often as the statement holds it, and as pending
    // or posted as it says.
    void note(const XImportList& items);
    // Writes the months that note changed into the budget.
    void store(VelmoraSettings& settings) const;

    // What makes lines alike one: the day, the amount without its sign and the digest of the
    // payee as kept (payeeDigest).
    struct Key
    {
        qint64 day = 0;
        qint64 amount = 0;
        quint64 payee = 0;
        bool operator==(const Key& other) const
        {
            return day == other.day && amount == other.amount && payee == other.payee;
        }
    };
    // The payee as a record keeps it (its width, a line break read as a space), as one
    // number that is the same in every run.
    static quint64 payeeDigest(QStringView payee);
    static Key keyOf(const QDate& date, qint64 amount, QStringView payee);
    static Key keyOf(const XImportItem& line);

private:
    struct Entry
    {
        int count = 0;
        bool pending = false;
    };
    void load(const VelmoraSettings& settings, const QDate& month);
    void storeIds(VelmoraSettings& settings) const;
    void loadIds(const VelmoraSettings& settings, const QDate& month);
    QString monthKey(const QDate& month) const;
    QString oldMonthKey(const QDate& month) const;
    QString idsKey(const QDate& month) const;
    void noteId(const QString& id, const Key& key);

    qint32 account;
    QHash<Key, Entry> lines;
    // The ids of the lines booked with one, each with its line, and how many ids each line
    // alike holds.
    QHash<QString, Key> ids;
    QHash<Key, int> idsOf;
    QSet<QDate> monthsRead; // the first day of each month read
    // The months read that the budget still holds in the older form, with the payees' texts.
    QSet<QDate> monthsInOldForm;
    QSet<QDate> monthsChanged;   // the same for each month note changed
    QSet<QDate> idMonthsChanged; // the same for each month whose ids note changed
};

inline size_t qHash(const BookedLines::Key& key, size_t seed = 0)
{
    return qHashMulti(seed, key.day, key.amount, key.payee);
}

#endif // BOOKEDLINES_H
