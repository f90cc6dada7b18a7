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
// payee as a record keeps it; lines alike count as often as one statement held them. The
// budget keeps them by month, so an import reads and writes only the months of its lines.
class BookedLines
{
public:
    // The account's lines of the months from first to last and of every line's month.
    BookedLines(const VelmoraSettings& settings, qint32 accountId, const QDate& first, const QDate& last,
                const XImportList& items);

    // How many lines alike one statement held at most; 0 for a line never booked.
    int count(const QDate& date, qint64 amount, QStringView payee) const;
    int count(const XImportItem& line) const { return count(line.date, line.amount, line.pyto); }
    // Whether the line, when last seen, was marked pending by the bank.
    bool pending(const QDate& date, qint64 amount, QStringView payee) const;

    // Takes in a statement's lines: each as often as the statement holds it, and as pending
    // or posted as it says.
    void note(const XImportList& items);
    // Writes the months that note changed into the budget.
    void store(VelmoraSettings& settings) const;

    // The text by which lines alike are one: the day, the amount and the payee as kept.
    static QString keyOf(const QDate& date, qint64 amount, QStringView payee);
    static QString keyOf(const XImportItem& line) { return keyOf(line.date, line.amount, line.pyto); }

private:
    struct Entry
    {
        int count = 0;
        bool pending = false;
    };
    void load(const VelmoraSettings& settings, const QDate& month);
    QString monthKey(const QDate& month) const;

    qint32 account;
    QHash<QString, Entry> lines;
    QSet<QDate> monthsRead;    // the first day of each month read
    QSet<QDate> monthsChanged; // the same for each month note changed
};

#endif // BOOKEDLINES_H
