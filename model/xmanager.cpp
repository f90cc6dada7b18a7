// The records and their item objects, the index of multiples' lines, and what the trees'
// changes do to the records. The queries, the orderings and the data file's section have
// files of their own beside this one.

#include "model/xmanager.h"

#include <QSignalBlocker>

#include <algorithm>
#include <exception>
#include <iterator>
#include <limits>
#include <utility>

#include "foundation/ovrefusal.h"
#include "model/xactmultkiditem.h"
#include "model/xactmultkidxferitem.h"
#include "model/xactmultmomitem.h"
#include "model/xenvmultkidxferitem.h"
#include "model/xenvmultmomitem.h"
#include "model/xitem.h"
#include "model/xsimpleitem.h"
#include "model/xxferitem.h"

namespace {

// Sets a flag for the lifetime of the object, also when a message is thrown.
class FlagSetter
{
public:
    explicit FlagSetter(bool& flag)
        : flag(flag)
    {
        flag = true;
    }
    ~FlagSetter() { flag = false; }
    FlagSetter(const FlagSetter&) = delete;
    FlagSetter& operator=(const FlagSetter&) = delete;

private:
    bool& flag;
};

} // namespace

XManager::XManager(QObject* parent)
    : QObject(parent)
{}

XManager::~XManager()
{
    dropAllItems();
    qDeleteAll(retiredItems);
    retiredItems.clear();
}

XManager::CommandScope::CommandScope(XManager& store)
    : store(store)
{
    if (store.commandDepth == 0)
        store.releaseRetiredItems();
    ++store.commandDepth;
}

XManager::CommandScope::~CommandScope()
{
    --store.commandDepth;
}

XManager::BulkChange::BulkChange(XManager& store)
    : store(store)
    , outermost(!store.inBulkChange)
    , pendingMessages(std::uncaught_exceptions())
{
    store.inBulkChange = true;
}

XManager::BulkChange::~BulkChange() noexcept(false)
{
    if (!outermost)
        return;
    store.inBulkChange = false;
    if (std::uncaught_exceptions() == pendingMessages) {
        emit store.bulkChangeEnded();
        return;
    }
    // What was changed before the message stays changed, so the ledgers must still catch
    // up; a second message now would end the program.
    try {
        emit store.bulkChangeEnded();
    } catch (...) {}
}

void XManager::checkXid(qint32 xid) const
{
    if (xid < 0 || xid >= slotCount())
        throw ovRefused(QString("XID out of range"));
}

const XData& XManager::data(qint32 xid) const
{
    checkXid(xid);
    return records[size_t(xid)];
}

qint32 XManager::transactionRecord(qint32 xid) const
{
    const XData& record = data(xid);
    return isLineType(record.type) ? record.mom : xid;
}

XData& XManager::mutableData(qint32 key, qint32 xid)
{
    if (key != XItem::dataKey())
        qFatal("Attempt to get non-const XData with bad key.");
    return writableData(xid);
}

XData& XManager::writableData(qint32 xid)
{
    checkXid(xid);
    if (trialJournal)
        trialJournal->emplace(xid, records[size_t(xid)]);
    if (!touchedFlags[size_t(xid)]) {
        touchedFlags[size_t(xid)] = 1;
        touchedXids.push_back(xid);
    }
    return records[size_t(xid)];
}

XData& XManager::appendRecord(const XData& record)
{
    XData& stored = records.insertAt(records.size(), record);
    listedUnder.push_back(-1);
    listedInAccount.push_back(unlistedAccount);
    touchedFlags.push_back(0);
    markListed.push_back(0);
    noteMarks(stored);
    if (isLineType(stored.type) && stored.mom >= 0) {
        kidLists[stored.mom].push_back(stored.xid);
        listedUnder.back() = stored.mom;
    }
    if (!stored.isFree()) {
        accountLists[stored.account].push_back(stored.xid);
        listedInAccount.back() = stored.account;
        noteDated(stored);
    }
    return stored;
}

std::vector<std::pair<XData, XData>> XManager::trialWrites(const std::function<void()>& change)
{
    if (trialJournal)
        throw ovRefused(QString("A trial of a change is already running."));
    std::map<qint32, XData> journal;
    const qint32 slotsBefore = slotCount();
    const QList<qint32> freed = freeXids;
    std::vector<std::pair<XData, XData>> writes;
    {
        const QSignalBlocker quiet(this);
        trialJournal = &journal;
        const auto putBack = [&]() {
            trialJournal = nullptr;
            for (const auto& [xid, record] : journal)
                writableData(xid) = record;
        };
        try {
            change();
        } catch (...) {
            putBack();
            throw;
        }
        if (slotCount() != slotsBefore || freeXids != freed) {
            putBack();
            throw ovRefused(QString("A trial of a change took a slot of the store."));
        }
        for (const auto& [xid, record] : journal)
            writes.emplace_back(record, records[size_t(xid)]);
        putBack();
    }
    return writes;
}

qint32 XManager::newXid()
{
    if (freeXids.isEmpty()) {
        const qint32 xid = slotCount();
        appendRecord(XData(xid));
        return xid;
    }
    return freeXids.takeLast();
}

XItem* XManager::item(qint32 xid)
{
    return getItem(xid);
}

XItem* XManager::getItem(qint32 xid)
{
    if (xid >= 0 && size_t(xid) < items.size() && items[size_t(xid)])
        return items[size_t(xid)];
    checkXid(xid);
    XItem* made = nullptr;
    switch (records[size_t(xid)].type) {
    case Xfer:
        made = new XXferItem(xid, this);
        break;
    case Simple:
        made = new XSimpleItem(xid, this);
        break;
    case ActMult:
        made = new XActMultMomItem(xid, this);
        break;
    case EnvMult:
        made = new XEnvMultMomItem(xid, this);
        break;
    case ActMultKid:
        made = new XActMultKidItem(xid, this);
        break;
    case ActMultKidXfer:
        made = new XActMultKidXferItem(xid, this);
        break;
    case EnvMultKidXfer:
        made = new XEnvMultKidXferItem(xid, this);
        break;
    default:
        throw ovRefused(QString("Attempt to access unused XItem."));
    }
    if (items.size() <= size_t(xid)) {
        // Grown ahead of the slots, as a store that gains records gains them by the many.
        items.resize(std::max(size_t(slotCount()), 2 * items.size()), nullptr);
    }
    items[size_t(xid)] = made;
    return made;
}

void XManager::dropItem(qint32 xid)
{
    if (xid < 0 || size_t(xid) >= items.size() || !items[size_t(xid)])
        return;
    retiredItems.push_back(items[size_t(xid)]);
    items[size_t(xid)] = nullptr;
}

void XManager::dropAllItems()
{
    std::vector<XItem*> doomed;
    doomed.swap(items);
    qDeleteAll(doomed);
}

void XManager::releaseRetiredItems()
{
    std::vector<XItem*> doomed;
    doomed.swap(retiredItems);
    qDeleteAll(doomed);
}

void XManager::notifyItemChanged(XItem& item, XData before)
{
    emit xItemChanged(item, before);
}

void XManager::clear()
{
    dropAllItems();
    releaseRetiredItems();
    freeXids.clear();
    records.clear();
    kidLists.clear();
    listedUnder.clear();
    accountLists.clear();
    listedInAccount.clear();
    datedLists.clear();
    touchedXids.clear();
    touchedFlags.clear();
    markedXids.clear();
    markListed.clear();
    sortScratch.reset();
    inAccountDelete = false;
    inEnvelopeMove = false;
    inBulkChange = false;
}

void XManager::setAccountGroupCheck(std::function<bool(qint32)> isGroup)
{
    accountGroupCheck = std::move(isGroup);
}

bool XManager::isAccountGroup(qint32 accountId) const
{
    return accountGroupCheck ? accountGroupCheck(accountId) : false;
}

// ---------------------------------------------------------------------------------------
// The index of multiples' lines and the index by account

void XManager::refreshIndexes() const
{
    for (const qint32 xid : touchedXids) {
        if (xid >= slotCount())
            continue;
        touchedFlags[size_t(xid)] = 0;
        const XData& record = records[size_t(xid)];
        if (isLineType(record.type) && record.mom >= 0 && listedUnder[size_t(xid)] != record.mom) {
            kidLists[record.mom].push_back(xid);
            listedUnder[size_t(xid)] = record.mom;
        }
        if (!record.isFree() && listedInAccount[size_t(xid)] != record.account) {
            accountLists[record.account].push_back(xid);
            listedInAccount[size_t(xid)] = record.account;
        }
        if (!record.isFree())
            noteDated(record);
        noteMarks(record);
    }
    touchedXids.clear();
}

bool XManager::holdsUnstoredMarks(const XData& record)
{
    return !record.isFree()
           && (record.actCleared == Pending || record.envCleared == Pending || record.imported);
}

void XManager::noteMarks(const XData& record) const
{
    if (!markListed[size_t(record.xid)] && holdsUnstoredMarks(record)) {
        markListed[size_t(record.xid)] = 1;
        markedXids.push_back(record.xid);
    }
}

namespace {

// The step both lazily kept indexes share: takes out of the list kept under key every slot
// that no longer belongs there, forgetting that it was listed, and sorts the rest without
// repeats; such a slot is listed again when it belongs there once more. take() gets the
// pruned list; an emptied list goes.
template <typename Belongs, typename Take>
void pruneListed(QHash<qint32, std::vector<qint32>>& lists, qint32 key, std::vector<qint32>& listedAt,
                 qint32 unlisted, qint32 slotCount, Belongs belongs, Take take)
{
    const auto found = lists.find(key);
    if (found == lists.end())
        return;
    std::vector<qint32>& listed = found.value();
    listed.erase(std::remove_if(listed.begin(), listed.end(),
                                [&](qint32 xid) {
                                    if (xid < 0 || xid >= slotCount)
                                        return true;
                                    if (belongs(xid))
                                        return false;
                                    if (listedAt[size_t(xid)] == key)
                                        listedAt[size_t(xid)] = unlisted;
                                    return true;
                                }),
                 listed.end());
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    take(static_cast<const std::vector<qint32>&>(listed));
    if (listed.empty())
        lists.erase(found);
}

} // namespace

void XManager::accountRecordsInto(std::vector<qint32>& xids, qint32 accountId) const
{
    xids.clear();
    refreshIndexes();
    const auto belongs = [&](qint32 xid) {
        const XData& record = records[size_t(xid)];
        return !record.isFree() && record.account == accountId;
    };
    pruneListed(accountLists, accountId, listedInAccount, unlistedAccount, slotCount(), belongs,
                [&](const std::vector<qint32>& listed) {
                    xids.reserve(listed.size());
                    for (const qint32 xid : listed) {
                        if (!records[size_t(xid)].deleting)
                            xids.push_back(xid);
                    }
                });
}

void XManager::noteDated(const XData& record) const
{
    const auto found = datedLists.find(record.account);
    if (found != datedLists.end())
        found->since.emplace_back(record.date.toJulianDay(), record.xid);
}

std::vector<std::pair<qint64, qint32>> XManager::datedOrder(const std::vector<qint32>& xids) const
{
    std::vector<std::pair<qint64, qint32>> byDay;
    byDay.reserve(xids.size());
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    for (const qint32 xid : xids) {
        const qint64 day = records[size_t(xid)].date.toJulianDay();
        byDay.emplace_back(day, xid);
        first = std::min(first, day);
        last = std::max(last, day);
    }
    // Records span far fewer days than a long account holds records: counted by day, in
    // xid order within a day, they come out in order without a sort of them all.
    // Taken unsigned, the span of days is exact for any two days, a null date's included.
    if (byDay.empty() || quint64(last) - quint64(first) > quint64(byDay.size()) * 4 + 4096) {
        std::sort(byDay.begin(), byDay.end());
        return byDay;
    }
    std::vector<qint64> start(size_t(last - first + 2), 0);
    for (const auto& entry : byDay)
        ++start[size_t(entry.first - first + 1)];
    for (size_t day = 1; day < start.size(); ++day)
        start[day] += start[day - 1];
    std::vector<std::pair<qint64, qint32>> sorted(byDay.size());
    for (const auto& entry : byDay)
        sorted[size_t(start[size_t(entry.first - first)]++)] = entry;
    return sorted;
}

void XManager::accountRecordsFromInto(std::vector<qint32>& xids, qint32 accountId, const QDate& first) const
{
    xids.clear();
    refreshIndexes();
    const auto current = [&](const std::pair<qint64, qint32>& entry) {
        if (entry.second < 0 || entry.second >= slotCount())
            return false;
        const XData& record = records[size_t(entry.second)];
        return !record.isFree() && record.account == accountId && record.date.toJulianDay() == entry.first;
    };
    auto found = datedLists.find(accountId);
    if (found == datedLists.end()) {
        std::vector<qint32> all;
        accountRecordsInto(all, accountId);
        found = datedLists.insert(accountId, DatedList());
        found->byDay = datedOrder(all);
    }
    DatedList& list = *found;
    // A slot written again and again (marks taken and given back) is noted each time: the
    // notes are kept to one per slot and day still current, so that they do not grow.
    std::sort(list.since.begin(), list.since.end());
    list.since.erase(std::unique(list.since.begin(), list.since.end()), list.since.end());
    list.since.erase(std::remove_if(list.since.begin(), list.since.end(),
                                    [&](const auto& entry) { return !current(entry); }),
                     list.since.end());
    if (list.since.size() > 1024 && list.since.size() > list.byDay.size() / 16) {
        std::sort(list.since.begin(), list.since.end());
        std::vector<std::pair<qint64, qint32>> merged;
        merged.reserve(list.byDay.size() + list.since.size());
        std::merge(list.byDay.begin(), list.byDay.end(), list.since.begin(), list.since.end(),
                   std::back_inserter(merged));
        merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
        merged.erase(
            std::remove_if(merged.begin(), merged.end(), [&](const auto& entry) { return !current(entry); }),
            merged.end());
        list.byDay = std::move(merged);
        list.since.clear();
    }
    const qint64 day = first.isValid() ? first.toJulianDay() : std::numeric_limits<qint64>::min();
    const auto from = std::lower_bound(list.byDay.begin(), list.byDay.end(),
                                       std::pair<qint64, qint32>(day, std::numeric_limits<qint32>::min()));
    for (auto entry = from; entry != list.byDay.end(); ++entry) {
        if (current(*entry) && !records[size_t(entry->second)].deleting)
            xids.push_back(entry->second);
    }
    const auto since = std::lower_bound(list.since.begin(), list.since.end(),
                                        std::pair<qint64, qint32>(day, std::numeric_limits<qint32>::min()));
    for (auto entry = since; entry != list.since.end(); ++entry) {
        if (!records[size_t(entry->second)].deleting)
            xids.push_back(entry->second);
    }
    std::sort(xids.begin(), xids.end());
    xids.erase(std::unique(xids.begin(), xids.end()), xids.end());
}

void XManager::kidsInto(XIndex& index, qint32 momXid) const
{
    refreshIndexes();
    const auto belongs = [&](qint32 xid) {
        const XData& record = records[size_t(xid)];
        return isLineType(record.type) && record.mom == momXid;
    };
    pruneListed(kidLists, momXid, listedUnder, -1, slotCount(), belongs,
                [&](const std::vector<qint32>& listed) {
                    for (const qint32 xid : listed) {
                        if (!records[size_t(xid)].deleting)
                            index.append(XIndexItem(xid, 0));
                    }
                });
}

bool XManager::validateAll()
{
    for (qint32 xid = 0; xid < slotCount(); ++xid) {
        if (!records[size_t(xid)].isFree() && !item(xid)->isValid())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Reactions to the trees

void XManager::accountDeleted(int id)
{
    XFilterAccount filter(id);
    const XIndex rows = query(XTotalKind::NoTotal, filter, XSortSpec(), XNameMaps());
    if (rows.isEmpty())
        return;
    // One scope over the whole loop: item objects dropped on the way stay valid until the
    // loop is done.
    CommandScope scope(*this);
    // The account's deletion was checked as a whole before it began.
    BookingScope booking(*this);
    FlagSetter flag(inAccountDelete);
    for (const XIndexItem& row : rows) {
        // A record deleted earlier in the loop as a linked record is passed over; so is a
        // slot that was freed and then reused for a record of another account.
        const XData& record = data(row.xid);
        if (record.isFree() || record.deleting || record.account != id)
            continue;
        XItem* doomed = item(row.xid);
        doomed->prepareAccountDelete();
        deleteItem(doomed);
    }
}

void XManager::envelopeDeleted(int id, int newId)
{
    XFilterEnvelope filter(id);
    const XIndex rows = query(XTotalKind::NoTotal, filter, XSortSpec(), XNameMaps());
    if (rows.isEmpty())
        return;
    CommandScope scope(*this);
    // Moving records between envelopes leaves the roots as they are; the envelope going
    // away cannot refuse its records half-way.
    BookingScope booking(*this);
    FlagSetter flag(inEnvelopeMove);
    for (const XIndexItem& row : rows) {
        const XData& record = data(row.xid);
        if (record.isFree() || record.deleting || record.envelope != id)
            continue;
        item(row.xid)->changeField(XDataField::Envelope, newId);
    }
}
