#include "import/importrepeats.h"

#include "foundation/ovmoney.h"
#include "import/bookedlines.h"
#include "import/importtexts.h"
#include "import/pytosimilarity.h"
#include "import/scorefunctor.h"
#include "model/xmanager.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>

namespace {

// How far apart in days a line and an entry it may repeat lie at most: a purchase the bank
// posts a week or more after the day the user typed it.
constexpr qint64 likelyDays = 10;

// The record an import stamped with this line's date and payee: the line's own record,
// whatever its amount is now.
bool isOwnRecord(const XData& record, const XImportItem& line)
{
    return record.bankDate.isValid() && record.bankDate == line.date
           && recordText(record.bankPyto) == keptText(line.pyto);
}

// The first payee word, case aside: "Restaurant" typed is "RESTAURANT" posted.
bool sameFirstWord(QStringView a, QStringView b)
{
    const PytoWords aWords = pytoWords(a);
    const PytoWords bWords = pytoWords(b);
    return aWords.count > 0 && bWords.count > 0 && aWords.words[0].size() >= 3
           && aWords.words[0].compare(bWords.words[0], Qt::CaseInsensitive) == 0;
}

// A record that may be what the line stands for: one the user entered (no import ever
// stamped it), or one booked from a line the bank marked pending.
bool isCandidate(const XData& record, const BookedLines& booked)
{
    if (!record.bankDate.isValid())
        return true;
    return record.actCleared == NotCleared
           && booked.pending(record.bankDate, record.amount, recordText(record.bankPyto));
}

// The position of the first record dated on or after the day.
qint64 firstOnOrAfter(const XManager& manager, const XIndex& existing, const QDate& day)
{
    const auto at = std::partition_point(existing.cbegin(), existing.cend(), [&](const XIndexItem& row) {
        return manager.data(row.xid).date < day;
    });
    return qint64(at - existing.cbegin());
}

// The unpaired candidate nearest the line that may stand for it, -1 for none: a record of the
// line's check number first, then the nearest day, then the nearest amount.
qint64 likelyRecord(const XManager& manager, const XIndex& existing, const std::vector<bool>& paired,
                    const XImportItem& line, const BookedLines& booked, qint64 maxCheck)
{
    const bool check = ScoreFunctor::checkNumber(line.code, maxCheck) > 0;
    // A check may be cashed long after it was written; anything else lies within the days.
    const qint64 from = check ? 0 : firstOnOrAfter(manager, existing, line.date.addDays(-likelyDays));
    qint64 best = -1;
    std::tuple<bool, qint64, qint64> bestFit;
    for (qint64 e = from; e < existing.size(); ++e) {
        const XData& record = manager.data(existing[e].xid);
        if (!check && record.date > line.date.addDays(likelyDays))
            break;
        if (paired[size_t(e)] || !isCandidate(record, booked) || !mayStandFor(record, line, maxCheck))
            continue;
        const bool sameCheck = check
                               && ScoreFunctor::checkNumber(recordText(record.code), maxCheck)
                                      == ScoreFunctor::checkNumber(line.code, maxCheck);
        const std::tuple<bool, qint64, qint64> fit = {
            !sameCheck, std::abs(record.date.toJulianDay() - line.date.toJulianDay()),
            std::abs(record.amount - line.amount)};
        if (best < 0 || fit < bestFit) {
            best = e;
            bestFit = fit;
        }
    }
    return best;
}

} // namespace

QString namedRecord(const XImportItem& item)
{
    return QString("%1 for \"%2\" (%3)")
        .arg(item.date.toString(Qt::ISODate), item.pyto,
             OvMoney::fromRaw(item.amount).formatMoney(Separators));
}

QString namedEarlier(const XData& record)
{
    XImportItem line;
    line.date = record.bankDate.isValid() ? record.bankDate : record.date;
    line.pyto = XData::text(record.bankDate.isValid() ? record.bankPyto : record.pyto);
    line.amount = record.amount;
    return namedRecord(line);
}

bool mayStandFor(const XData& record, const XImportItem& line, qint64 maxCheck)
{
    const qint64 lineCheck = ScoreFunctor::checkNumber(line.code, maxCheck);
    if (lineCheck > 0 && lineCheck == ScoreFunctor::checkNumber(recordText(record.code), maxCheck))
        return true;
    // Money the other way is another transaction.
    if ((record.amount < 0) != (line.amount < 0) || record.amount == 0)
        return false;
    if (std::abs(record.date.toJulianDay() - line.date.toJulianDay()) > likelyDays)
        return false;
    // Within a fifth of the bank's amount: a tip, a rate of exchange, a check cashed wrongly.
    const qint64 difference = std::abs(record.amount - line.amount);
    const qint64 magnitude = std::abs(line.amount);
    if (difference <= magnitude / 5)
        return true;
    return sameFirstWord(recordText(record.pyto), line.pyto);
}

void pairPostedHolds(const XManager& manager, const XIndex& existing, std::vector<bool>& paired,
                     const XImportList& items, std::vector<qint64>& partnerOf, const BookedLines& booked)
{
    struct Pair
    {
        qint64 days;
        qint64 existing;
        qint64 line;
    };
    std::vector<Pair> pairs;
    for (qint64 e = 0; e < existing.size(); ++e) {
        const XData& hold = manager.data(existing[e].xid);
        if (paired[size_t(e)] || hold.actCleared != NotCleared || !hold.bankDate.isValid()
            || !booked.pending(hold.bankDate, hold.amount, recordText(hold.bankPyto)))
            continue;
        for (qint64 i = 0; i < items.size(); ++i) {
            const XImportItem& line = items[i];
            const qint64 days = hold.bankDate.daysTo(line.date);
            if (partnerOf[size_t(i)] == -1 && line.cleared && line.amount == hold.amount && days >= 0
                && days <= likelyDays && sameFirstWord(recordText(hold.bankPyto), line.pyto))
                pairs.push_back({days, e, i});
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& a, const Pair& b) { return a.days < b.days; });
    for (const Pair& pair : pairs) {
        if (paired[size_t(pair.existing)] || partnerOf[size_t(pair.line)] != -1)
            continue;
        paired[size_t(pair.existing)] = true;
        partnerOf[size_t(pair.line)] = pair.existing;
    }
}

void settleRepeats(const XManager& manager, const XIndex& existing, std::vector<bool>& paired,
                   const XImportList& items, std::vector<qint64>& partnerOf, const BookedLines& booked,
                   qint64 maxCheck)
{
    // The statement's lines alike, and those of them the score left unpaired.
    struct Alike
    {
        qint64 lines = 0;
        std::vector<qint64> unpaired;
    };
    QHash<QString, Alike> alike;
    for (qint64 i = 0; i < items.size(); ++i) {
        if (booked.count(items[i]) == 0)
            continue;
        Alike& group = alike[BookedLines::keyOf(items[i])];
        ++group.lines;
        if (partnerOf[size_t(i)] == -1)
            group.unpaired.push_back(i);
    }
    for (auto group = alike.cbegin(); group != alike.cend(); ++group) {
        const qint64 known = booked.count(items[group->unpaired.empty() ? 0 : group->unpaired.front()]);
        if (group->unpaired.empty())
            continue;
        // The lines beyond those known are new; the rest repeat known lines.
        const qint64 fresh = std::max<qint64>(0, group->lines - known);
        const qint64 repeats =
            qint64(group->unpaired.size()) - std::min<qint64>(qint64(group->unpaired.size()), fresh);
        for (qint64 r = 0; r < repeats; ++r)
            partnerOf[size_t(group->unpaired[size_t(r)])] = repeatedLine;
    }
    for (qint64 i = 0; i < items.size(); ++i) {
        if (partnerOf[size_t(i)] != repeatedLine)
            continue;
        const XImportItem& line = items[i];
        qint64 standIn = -1;
        for (qint64 e = 0; e < existing.size() && standIn < 0; ++e) {
            if (!paired[size_t(e)] && isOwnRecord(manager.data(existing[e].xid), line))
                standIn = e;
        }
        if (standIn < 0)
            standIn = likelyRecord(manager, existing, paired, line, booked, maxCheck);
        if (standIn >= 0)
            paired[size_t(standIn)] = true;
    }
}

void nameLikelyRepeats(const XManager& manager, const XIndex& existing, std::vector<bool>& paired,
                       const XImportList& items, const std::vector<qint64>& partnerOf,
                       const BookedLines& booked, qint64 maxCheck, QStringList& named)
{
    for (qint64 i = 0; i < items.size(); ++i) {
        if (partnerOf[size_t(i)] != -1)
            continue;
        const qint64 e = likelyRecord(manager, existing, paired, items[i], booked, maxCheck);
        if (e < 0)
            continue;
        paired[size_t(e)] = true;
        named << importText(importtexts::lineBesideRecord)
                     .arg(namedRecord(items[i]), namedEarlier(manager.data(existing[e].xid)));
    }
}
