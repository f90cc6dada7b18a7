#include "import/importrepeats.h"

#include "foundation/ovmoney.h"
#include "import/bookedlines.h"
#include "import/importtexts.h"
#include "import/pytosimilarity.h"
#include "import/scorefunctor.h"
#include "model/xmanager.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <tuple>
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

// The same words of letters and digits in the same order, case aside: "Restaurant" typed is
// "RESTAURANT" posted, "Corner Cafe" is "CORNER-CAFE"; "POS PURCHASE SHOP 12" is not "POS
// PURCHASE SHOP 40". Compared in place, without a copy.
bool samePayeeWords(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    bool anyWord = false;
    for (;;) {
        while (i < a.size() && !a[i].isLetterOrNumber())
            ++i;
        while (j < b.size() && !b[j].isLetterOrNumber())
            ++j;
        if (i == a.size() || j == b.size())
            return anyWord && i == a.size() && j == b.size();
        while (i < a.size() && j < b.size() && a[i].isLetterOrNumber() && b[j].isLetterOrNumber()) {
            if (a[i].toCaseFolded() != b[j].toCaseFolded())
                return false;
            ++i;
            ++j;
        }
        // Both words end here, or they differ.
        if ((i < a.size() && a[i].isLetterOrNumber()) || (j < b.size() && b[j].isLetterOrNumber()))
            return false;
        anyWord = true;
    }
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

// The words of a payee, case aside, as one number: equal for texts samePayeeWords finds
// alike (and rarely for others, which it then tells apart); 0 for a text without words.
quint64 wordsHash(QStringView text)
{
    quint64 hash = 0;
    bool inWord = false;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            if (!inWord)
                hash = hash * 1099511628211ULL + 0x9e37U;
            hash = hash * 31 + c.toCaseFolded().unicode();
            inWord = true;
        } else {
            inWord = false;
        }
    }
    return hash;
}

// The account's records that may stand for a line the score left unpaired (those the user
// entered, and those of a pending line), each as the look needs it, by date: a long
// statement is held against them without reading the account's records again per line.
class LikelyRecords
{
public:
    LikelyRecords(const XManager& manager, const XIndex& existing, const std::vector<bool>& paired,
                  const BookedLines& booked, qint64 maxCheck)
        : manager(manager)
        , existing(existing)
        , maxCheck(maxCheck)
    {
        for (qint64 e = 0; e < existing.size(); ++e) {
            const XData& record = manager.data(existing[e].xid);
            if (paired[size_t(e)] || !isCandidate(record, booked))
                continue;
            candidates.push_back({record.date.toJulianDay(), record.amount,
                                  ScoreFunctor::checkNumber(recordText(record.code), maxCheck),
                                  wordsHash(recordText(record.pyto)), e});
        }
        // existing is by date already; kept so whatever its order.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.day < b.day; });
    }

    // The unpaired candidate nearest the line that may stand for it, -1 for none: a record of
    // the line's check number first, then the nearest day, then the nearest amount.
    qint64 nearest(const XImportItem& line, const std::vector<bool>& paired) const
    {
        if (candidates.empty())
            return -1;
        const qint64 lineCheck = ScoreFunctor::checkNumber(line.code, maxCheck);
        const qint64 day = line.date.toJulianDay();
        const quint64 words = wordsHash(line.pyto);
        // A check may be cashed long after it was written; anything else lies within the days.
        auto from = candidates.cbegin();
        if (lineCheck <= 0)
            from = std::partition_point(candidates.cbegin(), candidates.cend(),
                                        [&](const Candidate& c) { return c.day < day - likelyDays; });
        qint64 best = -1;
        std::tuple<bool, qint64, qint64> bestFit;
        for (auto c = from; c != candidates.cend(); ++c) {
            if (lineCheck <= 0 && c->day > day + likelyDays)
                break;
            if (paired[size_t(c->existing)])
                continue;
            const bool sameCheck = lineCheck > 0 && c->check == lineCheck;
            if (!sameCheck && !fits(*c, line, day, words))
                continue;
            const std::tuple<bool, qint64, qint64> fit = {!sameCheck, std::abs(c->day - day),
                                                          std::abs(c->amount - line.amount)};
            if (best < 0 || fit < bestFit) {
                best = c->existing;
                bestFit = fit;
            }
        }
        return best;
    }

private:
    struct Candidate
    {
        qint64 day;
        qint64 amount;
        qint64 check;
        quint64 words;
        qint64 existing;
    };

    // Within 10 days, the money the same way, and an amount within a fifth of the bank's (a
    // tip, a rate of exchange, a check cashed wrongly) or the same payee words.
    bool fits(const Candidate& c, const XImportItem& line, qint64 day, quint64 words) const
    {
        if ((c.amount < 0) != (line.amount < 0) || c.amount == 0 || std::abs(c.day - day) > likelyDays)
            return false;
        if (std::abs(c.amount - line.amount) <= std::abs(line.amount) / 5)
            return true;
        return words != 0 && c.words == words
               && samePayeeWords(recordText(manager.data(existing[c.existing].xid).pyto), line.pyto);
    }

    const XManager& manager;
    const XIndex& existing;
    qint64 maxCheck;
    std::vector<Candidate> candidates;
};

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
                && days <= likelyDays && samePayeeWords(recordText(hold.bankPyto), line.pyto))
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
    if (booked.isEmpty())
        return;
    QHash<BookedLines::Key, Alike> alike;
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
    std::optional<LikelyRecords> likely;
    for (qint64 i = 0; i < items.size(); ++i) {
        if (partnerOf[size_t(i)] != repeatedLine)
            continue;
        if (!likely)
            likely.emplace(manager, existing, paired, booked, maxCheck);
        const XImportItem& line = items[i];
        qint64 standIn = -1;
        for (qint64 e = 0; e < existing.size() && standIn < 0; ++e) {
            if (!paired[size_t(e)] && isOwnRecord(manager.data(existing[e].xid), line))
                standIn = e;
        }
        if (standIn < 0)
            standIn = likely->nearest(line, paired);
        if (standIn >= 0)
            paired[size_t(standIn)] = true;
    }
}

void nameLikelyRepeats(const XManager& manager, const XIndex& existing, std::vector<bool>& paired,
                       const XImportList& items, const std::vector<qint64>& partnerOf,
                       const BookedLines& booked, qint64 maxCheck, QStringList& named)
{
    const LikelyRecords likely(manager, existing, paired, booked, maxCheck);
    for (qint64 i = 0; i < items.size(); ++i) {
        if (partnerOf[size_t(i)] != -1)
            continue;
        const qint64 e = likely.nearest(items[i], paired);
        if (e < 0)
            continue;
        paired[size_t(e)] = true;
        named << importText(importtexts::lineBesideRecord)
                     .arg(namedRecord(items[i]), namedEarlier(manager.data(existing[e].xid)));
    }
}
