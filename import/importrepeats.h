#ifndef IMPORTREPEATS_H
#define IMPORTREPEATS_H

#include <QStringList>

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

// The lines the score left unpaired (partnerOf -1) that an import booked before become
// repeats (repeatedLine), as many of each as the statement holds beyond those the budget
// knows, whatever became of their records: deleted, their amount corrected. Each repeat
// keeps, unpaired, a record that stands for it as the user left it, out of the un-clearing
// and the naming (paired set): its own record of another amount, else an entry it may be.
// existing: the account's records by date, oldest first.
void settleRepeats(const XManager& manager, const XIndex& existing, std::vector<bool>& paired,
                   const XImportList& items, std::vector<qint64>& partnerOf, const BookedLines& booked,
                   qint64 maxCheck);

// Each line still to be booked for which an unpaired record the user entered, or one an
// earlier import booked from a line the bank marked pending, may stand (the same check
// number; or within 10 days and an amount within a fifth of the line's, or the same payee
// words, case aside): named with it in named, "line beside record", that record then taken (paired
// set) so that it is named once and keeps its state.
void nameLikelyRepeats(const XManager& manager, const XIndex& existing, std::vector<bool>& paired,
                       const XImportList& items, const std::vector<qint64>& partnerOf,
                       const BookedLines& booked, qint64 maxCheck, QStringList& named);

// A statement record as the boxes name it: "date for \"payee\" (amount)".
QString namedRecord(const XImportItem& item);
// An account's record so: with the bank's date and payee where an import stamped them.
QString namedEarlier(const XData& record);

#endif // IMPORTREPEATS_H
