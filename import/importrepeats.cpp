#include "import/importrepeats.h"

#include "foundation/ovmoney.h"
#include "import/bookedlines.h"
#include "import/importtexts.h"
#include "import/pytosimilarity.h"
#include "import/scorefunctor.h"
#include "model/xmanager.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <tuple>
#include <cstdlib>

namespace {

// How far apart in days a line and an entry it may repeat lie at most: a purchase the bank
// posts a week or more after the day the user typed it.
constexpr qint64 likelyDays = 10;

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

// How well an entry fits a line it may repeat, best first when compared: the same check
// number, then the same amount, then the same payee words, then the nearer day, then the
// nearer amount.
using LikelyFit = std::tuple<bool, bool, bool, qint64, qint64>;

// The account's records that may stand for a line the score left unpaired (those the user
// entered, and those of a pending line), each as the look needs it, by date: a long
// statement is held against them without reading the account's records again per line.
class LikelyRecords
{
public:
    LikelyRecords(const XManager& manager, const XIndex& existing, const std::vector<bool>& paired,
                  const BookedLines& booked, qint64 maxCheck, qint32 dayLimit)
        : manager(manager)
        , existing(existing)
        , maxCheck(maxCheck)
        , dayLimit(std::max<qint64>(0, dayLimit))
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

    bool isEmpty() const { return candidates.empty(); }

    // Calls found(existing position, fit) for every unpaired candidate that may stand for the
    // line: a record of the line's check number whatever its day; else one within 10 days
    // before the line, or within the day limit after it (an entry typed days after the bank
    // booked the purchase is another purchase), the money the same way, and an amount within
    // a fifth of the bank's (a tip, a rate of exchange, a check cashed wrongly) or the same
    // payee words.
    template <typename Found>
    void forEach(const XImportItem& line, const std::vector<bool>& paired, Found&& found) const
    {
        if (candidates.empty())
            return;
        const qint64 lineCheck = ScoreFunctor::checkNumber(line.code, maxCheck);
        const qint64 day = line.date.toJulianDay();
        const quint64 words = wordsHash(line.pyto);
        // A check may be cashed long after it was written; anything else lies within the days.
        auto from = candidates.cbegin();
        if (lineCheck <= 0)
            from = std::partition_point(candidates.cbegin(), candidates.cend(),
                                        [&](const Candidate& c) { return c.day < day - likelyDays; });
        for (auto c = from; c != candidates.cend(); ++c) {
            if (lineCheck <= 0 && c->day > day + dayLimit)
                break;
            if (paired[size_t(c->existing)])
                continue;
            const bool sameCheck = lineCheck > 0 && c->check == lineCheck;
            bool sameWords = false;
            if (!sameCheck && !fits(*c, line, day, words, sameWords))
                continue;
            if (sameCheck)
                sameWords = alikeWords(*c, line, words);
            found(c->existing, LikelyFit{!sameCheck, c->amount != line.amount, !sameWords,
                                         std::abs(c->day - day), std::abs(c->amount - line.amount)});
        }
    }

    // The unpaired candidate that fits the line best, -1 for none.
    qint64 nearest(const XImportItem& line, const std::vector<bool>& paired) const
    {
        qint64 best = -1;
        LikelyFit bestFit;
        forEach(line, paired, [&](qint64 e, const LikelyFit& fit) {
            if (best < 0 || fit < bestFit) {
                best = e;
                bestFit = fit;
            }
        });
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

    bool alikeWords(const Candidate& c, const XImportItem& line, quint64 words) const
    {
        return words != 0 && c.words == words
               && samePayeeWords(recordText(manager.data(existing[c.existing].xid).pyto), line.pyto);
    }

    bool fits(const Candidate& c, const XImportItem& line, qint64 day, quint64 words, bool& sameWords) const
    {
        const qint64 days = c.day - day;
        if ((c.amount < 0) != (line.amount < 0) || c.amount == 0 || days < -likelyDays || days > dayLimit)
            return false;
        sameWords = alikeWords(c, line, words);
        return sameWords || std::abs(c.amount - line.amount) <= std::abs(line.amount) / 5;
    }

    const XManager& manager;
    const XIndex& existing;
    qint64 maxCheck;
    qint64 dayLimit;
    std::vector<Candidate> candidates;
};

// A record an import stamped, as its line is known: the bank's day and payee as kept.
struct StampKey
{
    qint64 day = 0;
    QString payee;
    bool operator==(const StampKey& other) const { return day == other.day && payee == other.payee; }
};

size_t qHash(const StampKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.day, key.payee);
}

StampKey stampOf(const QDate& date, QStringView payee)
{
    return StampKey{date.toJulianDay(), keptText(payee).toString()};
}

// The account's records an import stamped, by their line: found for a line in one look,
// whatever the statement's and the account's lengths.
class StampedRecords
{
public:
    StampedRecords(const XManager& manager, const XIndex& existing)
    {
        for (qint64 e = 0; e < existing.size(); ++e) {
            const XData& record = manager.data(existing[e].xid);
            if (record.bankDate.isValid())
                byLine[stampOf(record.bankDate, recordText(record.bankPyto))].push_back(e);
        }
    }

    // The first record of the line that paired is false for, -1 for none.
    qint64 unpaired(const XImportItem& line, const std::vector<bool>& paired) const
    {
        const auto found = byLine.constFind(stampOf(line.date, line.pyto));
        if (found == byLine.cend())
            return -1;
        for (const qint64 e : *found) {
            if (!paired[size_t(e)])
                return e;
        }
        return -1;
    }

    // The first record of the line, paired or not; -1 for none.
    qint64 any(const XImportItem& line) const
    {
        const auto found = byLine.constFind(stampOf(line.date, line.pyto));
        return found == byLine.cend() || found->empty() ? -1 : found->front();
    }

private:
    QHash<StampKey, std::vector<qint64>> byLine;
};

} // namespace

QString namedRecord(const XImportItem& item)
{
    // A payee past what a reader takes in at a glance is cut, so that a box naming a line of
    // a hostile or broken file stays a box.
    constexpr qsizetype readableLength = 80;
    QString payee = item.pyto;
    if (payee.size() > readableLength) {
        qsizetype cut = readableLength;
        if (payee.at(cut - 1).isHighSurrogate())
            --cut;
        payee = payee.left(cut) + QChar(0x2026);
    }
    return QString("%1 for \"%2\" (%3)")
        .arg(item.date.toString(Qt::ISODate), payee, OvMoney::fromRaw(item.amount).formatMoney(Separators));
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
                   qint64 maxCheck, qint32 dayLimit, BookedRepeats& found)
{
    // The statement's lines alike, and those of them the score left unpaired.
    struct Alike
    {
        qint64 lines = 0;
        qint64 known = 0;
        std::vector<qint64> unpaired;
    };
    if (booked.isEmpty())
        return;
    QHash<BookedLines::Key, Alike> alike;
    for (qint64 i = 0; i < items.size(); ++i) {
        const XImportItem& line = items[i];
        // A line the bank knows by its id is that line or another by its id alone.
        if (booked.isNewById(line))
            continue;
        if (partnerOf[size_t(i)] == -1 && booked.knowsId(line)) {
            partnerOf[size_t(i)] = repeatedLine;
            continue;
        }
        const int known = booked.count(line);
        if (known == 0)
            continue;
        Alike& group = alike[BookedLines::keyOf(line)];
        group.known = known;
        ++group.lines;
        if (partnerOf[size_t(i)] == -1)
            group.unpaired.push_back(i);
    }
    for (auto group = alike.cbegin(); group != alike.cend(); ++group) {
        if (group->unpaired.empty())
            continue;
        // The lines beyond those known are new; the rest repeat known lines.
        const qint64 fresh = std::max<qint64>(0, group->lines - group->known);
        const qint64 repeats =
            qint64(group->unpaired.size()) - std::min<qint64>(qint64(group->unpaired.size()), fresh);
        for (qint64 r = 0; r < repeats; ++r)
            partnerOf[size_t(group->unpaired[size_t(r)])] = repeatedLine;
    }
    std::optional<LikelyRecords> likely;
    std::optional<StampedRecords> stamped;
    for (qint64 i = 0; i < items.size(); ++i) {
        const qint64 partner = partnerOf[size_t(i)];
        if (partner >= 0 && manager.data(existing[partner].xid).bankDate.isValid())
            found.anyKept = true;
        if (partner != repeatedLine)
            continue;
        if (!likely) {
            likely.emplace(manager, existing, paired, booked, maxCheck, dayLimit);
            stamped.emplace(manager, existing);
        }
        const XImportItem& line = items[i];
        qint64 standIn = stamped->unpaired(line, paired);
        if (standIn < 0) {
            found.gone.push_back(i);
        } else {
            found.anyKept = true;
            if ((manager.data(existing[standIn].xid).amount < 0) != (line.amount < 0))
                found.otherSign.push_back(i);
        }
        if (standIn < 0)
            standIn = likely->nearest(line, paired);
        if (standIn >= 0)
            paired[size_t(standIn)] = true;
    }
}

void nameLikelyRepeats(const XManager& manager, const XIndex& existing, std::vector<bool>& paired,
                       const XImportList& items, const std::vector<qint64>& partnerOf,
                       const BookedLines& booked, qint64 maxCheck, qint32 dayLimit, QStringList& named)
{
    const LikelyRecords likely(manager, existing, paired, booked, maxCheck, dayLimit);
    struct Pair
    {
        LikelyFit fit;
        qint64 line;
        qint64 existing;
    };
    // Each line's few best entries take part: a line whose best were all taken by lines that
    // fit them better is no likely repeat of one that fits it worse still, and a long
    // statement beside many entries costs what its lines cost.
    constexpr size_t bestKept = 4;
    const auto better = [](const Pair& a, const Pair& b) {
        return std::tie(a.fit, a.existing, a.line) < std::tie(b.fit, b.existing, b.line);
    };
    std::vector<Pair> pairs;
    std::vector<Pair> ofLine;
    if (!likely.isEmpty()) {
        for (qint64 i = 0; i < items.size(); ++i) {
            if (partnerOf[size_t(i)] != -1)
                continue;
            ofLine.clear();
            likely.forEach(items[i], paired, [&](qint64 e, const LikelyFit& fit) {
                ofLine.push_back({fit, i, e});
            });
            if (ofLine.size() > bestKept) {
                std::nth_element(ofLine.begin(), ofLine.begin() + bestKept, ofLine.end(), better);
                ofLine.resize(bestKept);
            }
            pairs.insert(pairs.end(), ofLine.begin(), ofLine.end());
        }
    }
    // Chosen as a whole, the best pair first, each line and each entry at most once: a line is
    // named beside the entry that fits it best of those left, where it fits that entry best
    // of the lines left; equal fits keep the older entry, then the earlier line.
    std::sort(pairs.begin(), pairs.end(), better);
    std::vector<bool> lineTaken(size_t(items.size()), false);
    std::vector<std::pair<qint64, qint64>> chosen;
    for (const Pair& pair : pairs) {
        if (lineTaken[size_t(pair.line)] || paired[size_t(pair.existing)])
            continue;
        lineTaken[size_t(pair.line)] = true;
        paired[size_t(pair.existing)] = true;
        chosen.emplace_back(pair.line, pair.existing);
    }
    // Named in the order of the statement.
    std::sort(chosen.begin(), chosen.end());
    for (const auto& [line, e] : chosen)
        named << importText(importtexts::lineBesideRecord)
                     .arg(namedRecord(items[line]), namedEarlier(manager.data(existing[e].xid)));
}

void nameNewIdsBeside(const XManager& manager, const XIndex& existing, const XImportList& items,
                      const std::vector<qint64>& partnerOf, const BookedLines& booked, QStringList& named)
{
    std::optional<StampedRecords> stamped;
    for (qint64 i = 0; i < items.size(); ++i) {
        if (partnerOf[size_t(i)] != -1 || !booked.isNewById(items[i]))
            continue;
        if (!stamped)
            stamped.emplace(manager, existing);
        const qint64 e = stamped->any(items[i]);
        if (e >= 0)
            named << importText(importtexts::lineBesideRecord)
                         .arg(namedRecord(items[i]), namedEarlier(manager.data(existing[e].xid)));
    }
}

namespace {

// The balance the statement stood at before its first line, as money held, where its running
// balances tell it whatever the order of its lines: each line's balance less its amount is the
// balance before it, and exactly one of those is no line's balance after. A balance owed (a
// card's) is tried turned. None where a line states no balance or they do not chain so.
std::optional<qint64> openingBalance(const XImportList& items)
{
    if (items.isEmpty())
        return std::nullopt;
    for (const qint64 turn : {qint64(1), qint64(-1)}) {
        QSet<qint64> after;
        std::vector<qint64> before;
        before.reserve(size_t(items.size()));
        for (const XImportItem& item : items) {
            qint64 held = 0;
            qint64 prior = 0;
            if (!item.balance || __builtin_mul_overflow(*item.balance, turn, &held)
                || __builtin_sub_overflow(held, item.amount, &prior))
                return std::nullopt;
            after.insert(held);
            before.push_back(prior);
        }
        std::optional<qint64> opening;
        int outside = 0;
        for (const qint64 prior : before) {
            if (!after.contains(prior)) {
                ++outside;
                opening = prior;
            }
        }
        if (outside == 1)
            return opening;
    }
    return std::nullopt;
}

// The records that move the account's own balance: simple transactions, either side of a
// transfer, an account multiple as a whole and the transfer lines that land in the account.
bool movesAccount(const XData& record, qint32 accountId)
{
    if (record.isFree() || record.account != accountId)
        return false;
    return record.type == Simple || record.type == Xfer || record.type == ActMult
           || record.type == EnvMultKidXfer || record.type == ActMultKidXfer;
}

} // namespace

std::optional<qint64> accountBalanceBefore(const XManager& manager, qint32 accountId, const QDate& date)
{
    if (!date.isValid())
        return std::nullopt;
    qint64 balance = 0;
    // The account's own records, from the index: other accounts may hold a million.
    std::vector<qint32> xids;
    manager.accountRecordsInto(xids, accountId);
    for (const qint32 xid : xids) {
        const XData& record = manager.data(xid);
        if (movesAccount(record, accountId) && record.date < date
            && __builtin_add_overflow(balance, record.amount, &balance))
            return std::nullopt;
    }
    return balance;
}

void nameLastDayRepeats(const XManager& manager, qint32 accountId, const XIndex& existing,
                        const XImportList& items, std::vector<qint64>& partnerOf, const BookedRepeats& found,
                        const BookedLines& booked, const QDate& firstDay, QStringList& named)
{
    if (!firstDay.isValid())
        return;
    QDate lastBooked;
    for (qint64 e = 0; e < existing.size(); ++e) {
        const QDate bankDate = manager.data(existing[e].xid).bankDate;
        if (bankDate.isValid() && (!lastBooked.isValid() || bankDate > lastBooked))
            lastBooked = bankDate;
    }
    if (lastBooked != firstDay)
        return;
    std::vector<bool> gone(size_t(items.size()), false);
    for (const qint64 i : found.gone)
        gone[size_t(i)] = true;
    std::vector<qint64> taken;
    for (qint64 i = 0; i < items.size(); ++i) {
        const XImportItem& line = items[i];
        // A line the bank marked pending is listed again until it posts: the same line.
        if (line.date != firstDay || gone[size_t(i)] || (!line.bankId.isEmpty() && booked.knowsId(line))
            || booked.pending(line.date, line.amount, line.pyto))
            continue;
        const qint64 partner = partnerOf[size_t(i)];
        if (partner == repeatedLine) {
            taken.push_back(i);
            continue;
        }
        // Only the record of a line alike: one the user entered is that entry, and one of a
        // line the bank wrote anew or moved is no second purchase alike the first.
        if (partner < 0)
            continue;
        const XData& record = manager.data(existing[partner].xid);
        if (record.bankDate == firstDay && record.amount == line.amount
            && recordText(record.bankPyto) == keptText(line.pyto))
            taken.push_back(i);
    }
    if (taken.empty())
        return;
    if (const std::optional<qint64> opening = openingBalance(items)) {
        const std::optional<qint64> dayStart = accountBalanceBefore(manager, accountId, firstDay);
        const std::optional<qint64> dayEnd = accountBalanceBefore(manager, accountId, firstDay.addDays(1));
        // A day whose transactions add up to nothing tells nothing.
        if (dayStart != dayEnd && dayStart == opening)
            return;
        if (dayStart != dayEnd && dayEnd == opening) {
            for (const qint64 i : taken)
                partnerOf[size_t(i)] = -1;
            return;
        }
    }
    for (const qint64 i : taken)
        named << namedRecord(items[i]);
}
