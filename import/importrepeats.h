#ifndef IMPORTREPEATS_H
#define IMPORTREPEATS_H

#include <QStringList>

#include <optional>
#include <vector>

#include "import/ximportitem.h"
#include "model/xindex.h"

class BookedLines;
class XManager;
struct XData;

// What the pairing gives a statement line that stands for nothing the import is to book: a
// line an earlier import booked already.
constexpr qint64 repeatedLine = -2;

// A line the bank marked pending may post at its amount beyond the day limit (a hotel's or
// a fuel station's hold): an unpaired record booked or paired from such a line pairs
// (partnerOf) with an unpaired posted line of its amount and payee words dated from its
// bank day to 10 days after it, the nearest first.
void pairPostedHolds(const XManager& manager, const XIndex& existing, std::vector<bool>& paired,
                     const XImportList& items, std::vector<qint64>& partnerOf, const BookedLines& booked);

// What settleRepeats found of the statement's lines that earlier imports booked.
struct BookedRepeats
{
    // The repeats whose records are gone from the account (deleted since, or never kept), by
    // their positions in the statement, in its order.
    std::vector<qint64> gone;
    // Whether some line an earlier import booked still has its record in the account.
    bool anyKept = false;
    // The repeats whose own record holds the other sign: the line booked before, read the
    // other way round now, or a refund of it of the same day, payee and sum.
    std::vector<qint64> otherSign;
};

// The lines the score left unpaired (partnerOf -1) that an import booked before become
// repeats (repeatedLine), whatever became of their records: deleted, their amount corrected,
// and whichever sign the line is read with now. A line of a bank id an earlier import booked
// is a repeat; one of a new id (BookedLines::isNewById) never is; any other line repeats as
// many lines alike as the statement holds beyond those the budget knows. Each repeat keeps,
// unpaired, a record that stands for it as the user left it, out of the un-clearing and the
// naming (paired set): its own record, whatever its amount, else an entry it may be; those
// without a record of their own are found gone. existing: the account's records by date,
// oldest first.
void settleRepeats(const XManager& manager, const XIndex& existing, std::vector<bool>& paired,
                   const XImportList& items, std::vector<qint64>& partnerOf, const BookedLines& booked,
                   qint64 maxCheck, qint32 dayLimit, BookedRepeats& found);

// Each line still to be booked for which an unpaired record the user entered, or one an
// earlier import booked from a line the bank marked pending, may stand (the same check
// number; or within 10 days before the line or the day limit after it, and an amount within
// a fifth of the line's or the same payee words, case aside): named with it in named, "line
// beside record", that record then taken (paired set) so that it is named once and keeps its
// state. The pairs are chosen as a whole, the best first: the same check number, then the
// same amount, then the same payee words, then the nearest day; each line and each record
// at most once.
void nameLikelyRepeats(const XManager& manager, const XIndex& existing, std::vector<bool>& paired,
                       const XImportList& items, const std::vector<qint64>& partnerOf,
                       const BookedLines& booked, qint64 maxCheck, qint32 dayLimit, QStringList& named);

// Each line of a new bank id still to be booked that is alike a line an import stamped on a
// record (its day, amount and payee): named beside that record, since a bank that gives a
// line a new id on every download would have it booked twice.
void nameNewIdsBeside(const XManager& manager, const XIndex& existing, const XImportList& items,
                      const std::vector<qint64>& partnerOf, const BookedLines& booked, QStringList& named);

// The lines of the statement's first day (firstDay) left out as lines alike that an earlier
// import booked on that day, where it is the last day any import of the account reached:
// named, "date for \"payee\" (amount)". Without a bank id nothing tells a download that begins
// part-way into that day from the bank's lines new since the last download, which may hold a
// second purchase alike the first. A statement that begins before that day holds all of it,
// as the earlier import held all of it up to its lines, so its lines alike are those lines.
// Where the statement's running balances tell where it began, and the account stood at that
// balance at the start of the day, the lines are those lines; where it stood there at the end
// of the day (and not at its start), the statement begins after them, and they are booked
// (partnerOf -1). A line known by its bank id, one the bank marked pending when it was booked
// (listed again until it posts), and one whose record is gone (found.gone, named on its own)
// are not named here.
void nameLastDayRepeats(const XManager& manager, qint32 accountId, const XIndex& existing,
                        const XImportList& items, std::vector<qint64>& partnerOf, const BookedRepeats& found,
                        const BookedLines& booked, const QDate& firstDay, QStringList& named);

// The account's balance at the end of the day before the date: what its simple transactions,
// either side of its transfers, its account multiples as a whole and the transfer lines that
// land in it add up to; none where the sum overflows.
std::optional<qint64> accountBalanceBefore(const XManager& manager, qint32 accountId, const QDate& date);

// A statement record as the boxes name it: "date for \"payee\" (amount)", a payee past a
// readable length cut.
QString namedRecord(const XImportItem& item);
// An account's record so: with the bank's date and payee where an import stamped them.
QString namedEarlier(const XData& record);

#endif // IMPORTREPEATS_H
