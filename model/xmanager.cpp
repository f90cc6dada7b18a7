#include "model/xmanager.h"

#include <QChar>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <exception>
#include <limits>
#include <typeinfo>
#include <utility>

#include "model/xactmultkiditem.h"
#include "model/xactmultkidxferitem.h"
#include "model/xactmultmomitem.h"
#include "model/xenvmultkidxferitem.h"
#include "model/xenvmultmomitem.h"
#include "model/xitem.h"
#include "model/xsimpleitem.h"
#include "model/xxferitem.h"

namespace {

constexpr qint32 currentSectionVersion = 6;

// Sums wrap instead of overflowing: amounts from a damaged file must not make the
// arithmetic undefined; the document's integrity check reports such files.
qint64 addWrapping(qint64 a, qint64 b)
{
    return qint64(quint64(a) + quint64(b));
}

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
    qDeleteAll(items);
    items.clear();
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
        throw QString("XID out of range");
}

const XData& XManager::data(qint32 xid) const
{
    checkXid(xid);
    return records[size_t(xid)];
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
    touchedFlags.push_back(0);
    if (isLineType(stored.type) && stored.mom >= 0) {
        kidLists[stored.mom].push_back(stored.xid);
        listedUnder.back() = stored.mom;
    }
    return stored;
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
    const auto cached = items.constFind(xid);
    if (cached != items.constEnd() && cached.value())
        return cached.value();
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
        throw QString("Attempt to access unused XItem.");
    }
    items.insert(xid, made);
    return made;
}

void XManager::dropItem(qint32 xid)
{
    const auto found = items.find(xid);
    if (found == items.end())
        return;
    if (found.value())
        retiredItems.push_back(found.value());
    items.erase(found);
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
    qDeleteAll(items);
    items.clear();
    releaseRetiredItems();
    freeXids.clear();
    records.clear();
    kidLists.clear();
    listedUnder.clear();
    touchedXids.clear();
    touchedFlags.clear();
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
// The index of multiples' lines

void XManager::refreshLineIndex() const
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
    }
    touchedXids.clear();
}

void XManager::kidsInto(XIndex& index, qint32 momXid) const
{
    refreshLineIndex();
    const auto found = kidLists.find(momXid);
    if (found == kidLists.end())
        return;
    std::vector<qint32>& listed = found.value();
    const qint32 count = slotCount();
    // Drop the entries of slots that are no longer lines of this multiple; such a slot is
    // listed again when it becomes one.
    listed.erase(std::remove_if(listed.begin(), listed.end(),
                                [&](qint32 xid) {
                                    if (xid < 0 || xid >= count)
                                        return true;
                                    const XData& record = records[size_t(xid)];
                                    if (isLineType(record.type) && record.mom == momXid)
                                        return false;
                                    if (listedUnder[size_t(xid)] == momXid)
                                        listedUnder[size_t(xid)] = -1;
                                    return true;
                                }),
                 listed.end());
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    for (const qint32 xid : listed) {
        if (!records[size_t(xid)].deleting)
            index.append(XIndexItem(xid, 0));
    }
    if (listed.empty())
        kidLists.erase(found);
}

// ---------------------------------------------------------------------------------------
// Sums and selections

qint64 XManager::sum(XFilter& filter) const
{
    qint64 total = 0;
    const size_t count = records.size();
    for (size_t xid = 0; xid < count; ++xid) {
        const XData& record = records[xid];
        if (record.deleting)
            continue;
        if (filter.test(record))
            total = addWrapping(total, record.amount);
    }
    return total;
}

XIndex XManager::query(XTotalKind kind, XFilter& filter, const XSortSpec& spec, const XNameMaps& names) const
{
    XIndex index;
    queryInto(index, kind, filter, spec, names);
    return index;
}

void XManager::queryInto(XIndex& index, XTotalKind kind, XFilter& filter, const XSortSpec& spec,
                         const XNameMaps& names) const
{
    index.clear();
    if (typeid(filter) == typeid(XFilterMultKids)) {
        kidsInto(index, static_cast<const XFilterMultKids&>(filter).parentXid());
    } else {
        const size_t count = records.size();
        for (size_t xid = 0; xid < count; ++xid) {
            const XData& record = records[xid];
            if (!record.deleting && filter.test(record))
                index.append(XIndexItem(qint32(xid), 0));
        }
    }
    sortIndex(index, kind, spec, names);
}

// ---------------------------------------------------------------------------------------
// Orderings

namespace {

// The text comparison works unit by unit on upper-cased units; four units packed into one
// number compare the same way, so a code (16 units) is carried as four such numbers.
constexpr int packedWords = 4; // 16 units

quint64 upperUnit(char16_t unit)
{
    if (unit < 0x80)
        return unit >= u'a' && unit <= u'z' ? unit - (u'a' - u'A') : unit;
    return QChar(unit).toUpper().unicode();
}

template <int N, typename Packed>
void packText(const char16_t (&text)[N], int from, Packed& packed)
{
    for (int word = 0; word < packedWords; ++word) {
        quint64 value = 0;
        for (int i = 0; i < 4; ++i) {
            const int unit = from + word * 4 + i;
            value = (value << 16) | (unit < N ? upperUnit(text[unit]) : 0);
        }
        packed[size_t(word)] = value;
    }
}

template <typename T>
int compareValues(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int typePrecedence(qint32 type)
{
    static const int precedence[8] = {1, 6, 2, 4, 5, 3, 6, 6};
    return type >= 0 && type < 8 ? precedence[type] : 0;
}

bool isTransferLike(qint32 type)
{
    return type == Xfer || type == ActMultKidXfer || type == EnvMultKidXfer;
}

// Signed values mapped to unsigned ones of the same order.
quint64 orderKey(qint64 value)
{
    return quint64(value) ^ (quint64(1) << 63);
}

// One row being sorted, with what its rarer comparisons need looked up once.
struct SortRow
{
    const XData* record = nullptr;
    qint64 total = 0;
    qint32 type = 0;
    qint32 account = 0; // the row's account, the parent's for a line
    qint32 envelope = 0;
    int accountRank = 0;  // rank of that account's name
    int envelopeRank = 0; // rank of the row's own envelope's name
    qint32 otherXid = 0;  // details ordering: the other side of a transfer-like row
    qint32 otherId = 0;   // that side's account or envelope
    int otherRank = 0;
    int textRank = 0; // rank of the memo or payee when sorting by one of them
};

// What is sorted: the fields of the date order that ends most orderings, and the row. One
// cache line, so that most comparisons never leave the array being sorted.
struct SortKey
{
    quint64 dateKey = 0; // a real date before the null date, earlier first
    qint64 amount = 0;
    quint64 code[packedWords] = {};
    qint32 xid = 0;
    quint32 row = 0;
    quint32 flags = 0; // the bits below
    qint32 group = 0;  // sorting by account: the row's account; by envelope: its envelope
};

constexpr quint32 accountSideCounts = 1;  // account side not "not cleared"
constexpr quint32 envelopeSideCounts = 2; // envelope side not "not cleared"
constexpr quint32 isTransferSide = 4;     // a record of type 1

// Ranks the names of the given ids: equal names share a rank, and ranks follow the
// locale-aware order, so comparing ranks is comparing names.
QHash<qint32, int> rankNames(QList<qint32> ids, const QMap<qint32, QString>& names)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QList<std::pair<QString, qint32>> named;
    named.reserve(ids.size());
    for (const qint32 id : ids)
        named.append({names.value(id), id});
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    QHash<qint32, int> ranks;
    int rank = 0;
    for (qsizetype i = 0; i < named.size(); ++i) {
        if (i > 0 && QString::localeAwareCompare(named[i - 1].first, named[i].first) != 0)
            ++rank;
        ranks.insert(named[i].second, rank);
    }
    return ranks;
}

// Ranks memos or payees by the text comparison: equal texts share a rank. The comparison
// of the upper-cased units up to the first zero is that of the upper-cased strings. Rows
// share few texts, so each row's text is looked up while its record is at hand, among
// copies of the texts seen so far, and only the distinct ones are upper-cased and ordered.
class TextRanks
{
public:
    // The number of the row's text among the distinct ones.
    template <int N>
    int slotOf(const char16_t (&array)[N])
    {
        qsizetype length = 0;
        while (length < N && array[length] != 0)
            ++length;
        const QStringView text(array, length);
        const size_t hash = qHash(text);
        if (texts.size() * 2 >= table.size())
            grow();
        const size_t mask = table.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const int slot = table[at];
            if (slot < 0) {
                table[at] = int(texts.size());
                hashes.push_back(hash);
                texts.push_back(text.toString());
                return table[at];
            }
            if (hashes[size_t(slot)] == hash && texts[size_t(slot)] == text)
                return slot;
        }
    }

    // The rank of each distinct text, by number; texts that differ only in case share one.
    std::vector<int> ranks()
    {
        for (QString& text : texts) {
            for (QChar& unit : text)
                unit = QChar(char16_t(upperUnit(unit.unicode())));
        }
        std::vector<int> order(texts.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return texts[size_t(a)] < texts[size_t(b)]; });
        std::vector<int> rankOf(order.size());
        int rank = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && texts[size_t(order[i])] != texts[size_t(order[i - 1])])
                ++rank;
            rankOf[size_t(order[i])] = rank;
        }
        return rankOf;
    }

private:
    void grow()
    {
        table.assign(std::max<size_t>(64, table.size() * 2), -1);
        const size_t mask = table.size() - 1;
        for (size_t slot = 0; slot < texts.size(); ++slot) {
            size_t at = hashes[slot] & mask;
            while (table[at] >= 0)
                at = (at + 1) & mask;
            table[at] = int(slot);
        }
    }

    std::vector<int> table;
    std::vector<size_t> hashes;
    std::vector<QString> texts;
};

class RowComparer
{
public:
    RowComparer(qint32 key, bool accountView, const std::vector<SortRow>& rows)
        : key(key)
        , accountView(accountView)
        , rows(rows)
    {}

    // The first criterion of the ordering; a smaller number always compares first.
    quint64 primary(const SortKey& k) const
    {
        const SortRow& row = rows[k.row];
        switch (key) {
        case 1:
        case 14:
            return quint64(typePrecedence(row.type));
        case 2:
            return quint64(row.accountRank);
        case 3:
            return quint64(row.envelopeRank);
        case 4:
            return k.dateKey;
        case 5:
            return orderKey(-qint64(row.record->actCleared));
        case 6:
            return orderKey(-qint64(row.record->envCleared));
        case 7:
        case 9:
            return orderKey(k.amount);
        case 8:
            return ~orderKey(k.amount);
        case 10:
            return k.code[0];
        case 11:
        case 12:
            return quint64(row.textRank);
        default:
            return 0;
        }
    }

    // Three-way comparison of two rows in ascending sense.
    int compare(const SortKey& a, const SortKey& b) const
    {
        switch (key) {
        case 1: {
            const int c = compareValues(typePrecedence(rows[a.row].type), typePrecedence(rows[b.row].type));
            return c ? c : dateOrder(a, b);
        }
        case 2:
            return accountGroupOrder(a, b);
        case 3:
            return envelopeGroupOrder(a, b);
        case 4:
            return dateOrder(a, b);
        case 5: {
            const int c = compareValues(rows[b.row].record->actCleared, rows[a.row].record->actCleared);
            return c ? c : dateOrder(a, b);
        }
        case 6: {
            const int c = compareValues(rows[b.row].record->envCleared, rows[a.row].record->envCleared);
            return c ? c : dateOrder(a, b);
        }
        case 7:
        case 9: {
            const int c = compareValues(a.amount, b.amount);
            return c ? c : dateOrder(a, b);
        }
        case 8: {
            const int c = compareValues(b.amount, a.amount);
            return c ? c : dateOrder(a, b);
        }
        case 10: {
            int c = comparePacked(a.code, b.code);
            if (!c)
                c = compareValues(a.dateKey, b.dateKey);
            if (!c)
                c = compareValues(a.amount, b.amount);
            return c ? c : compareValues(a.xid, b.xid);
        }
        case 11:
        case 12: {
            const int c = compareValues(rows[a.row].textRank, rows[b.row].textRank);
            return c ? c : dateOrder(a, b);
        }
        case 14:
            return detailsOrder(a, b);
        default:
            return compareValues(a.xid, b.xid);
        }
    }

private:
    static int comparePacked(const quint64 (&a)[packedWords], const quint64 (&b)[packedWords])
    {
        for (int word = 0; word < packedWords; ++word) {
            if (a[word] != b[word])
                return a[word] < b[word] ? -1 : 1;
        }
        return 0;
    }

    static int dateOrder(const SortKey& a, const SortKey& b)
    {
        int c = compareValues(a.dateKey, b.dateKey);
        if (c)
            return c;
        // The sign step: a deposit before a payment; a zero amount takes no part.
        if (a.amount > 0 && b.amount < 0)
            return -1;
        if (a.amount < 0 && b.amount > 0)
            return 1;
        c = comparePacked(a.code, b.code);
        if (c)
            return c;
        c = compareValues(a.amount, b.amount);
        return c ? c : compareValues(a.xid, b.xid);
    }

    // The account and envelope orderings of keys 2 and 3, deciding from the keys alone
    // when both rows are in one account or envelope, the common case within a run.
    int accountGroupOrder(const SortKey& a, const SortKey& b) const
    {
        if (a.group == b.group)
            return dateOrder(a, b);
        const int c = compareValues(rows[a.row].accountRank, rows[b.row].accountRank);
        return c ? c : compareValues(a.xid, b.xid);
    }

    int envelopeGroupOrder(const SortKey& a, const SortKey& b) const
    {
        if (a.group == b.group) {
            const bool x = a.flags & isTransferSide;
            const bool y = b.flags & isTransferSide;
            if (x != y)
                return x ? -1 : 1;
            return dateOrder(a, b);
        }
        const int c = compareValues(rows[a.row].envelopeRank, rows[b.row].envelopeRank);
        return c ? c : compareValues(a.xid, b.xid);
    }

    int accountOrder(const SortKey& a, const SortKey& b) const
    {
        const SortRow& x = rows[a.row];
        const SortRow& y = rows[b.row];
        if (x.account == y.account)
            return dateOrder(a, b);
        const int c = compareValues(x.accountRank, y.accountRank);
        return c ? c : compareValues(a.xid, b.xid);
    }

    int envelopeOrder(const SortKey& a, const SortKey& b) const
    {
        const SortRow& x = rows[a.row];
        const SortRow& y = rows[b.row];
        if (x.envelope == y.envelope) {
            if (x.type == Xfer && y.type != Xfer)
                return -1;
            if (x.type != Xfer && y.type == Xfer)
                return 1;
            return dateOrder(a, b);
        }
        const int c = compareValues(x.envelopeRank, y.envelopeRank);
        return c ? c : compareValues(a.xid, b.xid);
    }

    int detailsOrder(const SortKey& a, const SortKey& b) const
    {
        const SortRow& x = rows[a.row];
        const SortRow& y = rows[b.row];
        if (isTransferLike(x.type) && isTransferLike(y.type)) {
            if (x.otherId == y.otherId)
                return dateOrder(a, b);
            const int c = compareValues(x.otherRank, y.otherRank);
            return c ? c : compareValues(x.otherXid, y.otherXid);
        }
        if (x.type != y.type) {
            const int c = compareValues(typePrecedence(x.type), typePrecedence(y.type));
            return c ? c : dateOrder(a, b);
        }
        if (accountView) {
            if (x.type == Simple)
                return envelopeOrder(a, b);
            if (x.type == ActMult)
                return dateOrder(a, b);
            return 0;
        }
        if (x.type == Simple)
            return accountOrder(a, b);
        if (x.type == EnvMult)
            return dateOrder(a, b);
        if (x.type == ActMultKid)
            return envelopeOrder(a, b);
        return 0;
    }

    qint32 key;
    bool accountView;
    const std::vector<SortRow>& rows;
};

bool isSortKey(qint32 key)
{
    return (key >= 1 && key <= 12) || key == 14;
}

} // namespace

void XManager::sortIndex(XIndex& index, XTotalKind kind, const XSortSpec& spec, const XNameMaps& names) const
{
    if (isSortKey(spec.key) && index.size() > 1) {
        const qint32 count = slotCount();
        const qint32 key = spec.key;
        const bool accountView = names.side != 1;
        const auto linked = [&](const XData& record, qint32 link) -> const XData& {
            return link >= 0 && link < count ? records[size_t(link)] : record;
        };

        const size_t size = size_t(index.size());
        std::vector<SortRow> rows(size);
        std::vector<SortKey> keys(size);
        QList<qint32> accountIds;
        QList<qint32> envelopeIds;
        TextRanks texts;
        for (size_t i = 0; i < size; ++i) {
            SortRow& row = rows[i];
            SortKey& k = keys[i];
            const XData& record = data(index[qsizetype(i)].xid);
            row.record = &record;
            row.total = index[qsizetype(i)].total;
            row.type = record.type;
            k.row = quint32(i);
            k.xid = record.xid;
            k.amount = record.amount;
            k.flags = (record.actCleared != NotCleared ? accountSideCounts : 0u)
                      | (record.envCleared != NotCleared ? envelopeSideCounts : 0u)
                      | (record.type == Xfer ? isTransferSide : 0u);
            k.dateKey = record.date.isValid() ? orderKey(record.date.toJulianDay())
                                              : std::numeric_limits<quint64>::max();
            packText(record.code, 0, k.code);
            row.account = isLineType(record.type) ? linked(record, record.mom).account : record.account;
            row.envelope = record.envelope;
            k.group = key == 2 ? row.account : record.envelope;
            if (key == 14 && isTransferLike(record.type)) {
                const XData& other = linked(record, record.type == Xfer ? record.counterpart : record.mom);
                row.otherXid = other.xid;
                row.otherId = accountView ? other.account : other.envelope;
                (accountView ? accountIds : envelopeIds).append(row.otherId);
            }
            if (key == 2 || key == 14)
                accountIds.append(row.account);
            if (key == 3 || key == 14)
                envelopeIds.append(row.envelope);
            // Until the texts are ranked, the number of the row's text.
            if (key == 11)
                row.textRank = texts.slotOf(record.memo);
            else if (key == 12)
                row.textRank = texts.slotOf(record.pyto);
        }
        const QHash<qint32, int> accountRanks = rankNames(accountIds, names.accountNames);
        const QHash<qint32, int> envelopeRanks = rankNames(envelopeIds, names.envelopeNames);
        if (key == 11 || key == 12) {
            const std::vector<int> ranks = texts.ranks();
            for (SortRow& row : rows)
                row.textRank = ranks[size_t(row.textRank)];
        }
        const RowComparer comparer(key, accountView, rows);
        for (size_t i = 0; i < size; ++i) {
            SortRow& row = rows[i];
            row.accountRank = accountRanks.value(row.account);
            row.envelopeRank = envelopeRanks.value(row.envelope);
            if (key == 14 && isTransferLike(row.type))
                row.otherRank = (accountView ? accountRanks : envelopeRanks).value(row.otherId);
        }

        // Stable sorts: rows that compare equal keep the order they came in (xid order for a
        // fresh selection), and they stay within bounds even where an ordering is not a
        // strict weak order (the sign step of the date order with zero amounts). First by
        // the first criterion alone on small elements, then each run of equal first
        // criteria by the whole ordering, so that the large elements are sorted in small,
        // cache-sized groups.
        const bool ascending = spec.order == Qt::AscendingOrder;
        struct Primary
        {
            quint64 value;
            quint32 row;
        };
        std::vector<Primary> order(size);
        quint64 lowest = std::numeric_limits<quint64>::max();
        quint64 highest = 0;
        for (size_t i = 0; i < size; ++i) {
            order[i] = Primary{comparer.primary(keys[i]), quint32(i)};
            lowest = std::min(lowest, order[i].value);
            highest = std::max(highest, order[i].value);
        }
        if (highest - lowest <= quint64(size) * 4) {
            // Ranks and days lie close together: a counting sort, stable like the merge
            // sort below and with the same result, in one pass.
            std::vector<quint32> starts(size_t(highest - lowest) + 2, 0);
            for (const Primary& p : order)
                ++starts[size_t(p.value - lowest) + 1];
            if (ascending) {
                for (size_t v = 1; v < starts.size(); ++v)
                    starts[v] += starts[v - 1];
            } else {
                // Highest first: a value's rows start after those of every higher value.
                quint32 before = 0;
                for (size_t v = starts.size() - 1; v > 0; --v) {
                    const quint32 count = starts[v];
                    starts[v] = before;
                    before += count;
                }
            }
            std::vector<Primary> placed(size);
            for (const Primary& p : order)
                placed[starts[size_t(p.value - lowest) + (ascending ? 0 : 1)]++] = p;
            order.swap(placed);
        } else {
            std::stable_sort(order.begin(), order.end(), [ascending](const Primary& a, const Primary& b) {
                return ascending ? a.value < b.value : b.value < a.value;
            });
        }
        std::vector<SortKey> sorted(size);
        const auto compareWhole = [&](const SortKey& a, const SortKey& b) {
            return ascending ? comparer.compare(a, b) < 0 : comparer.compare(b, a) < 0;
        };
        for (size_t start = 0; start < size;) {
            size_t end = start + 1;
            while (end < size && order[end].value == order[start].value)
                ++end;
            for (size_t i = start; i < end; ++i)
                sorted[i] = keys[order[i].row];
            if (end - start > 1)
                std::stable_sort(sorted.begin() + std::ptrdiff_t(start), sorted.begin() + std::ptrdiff_t(end),
                                 compareWhole);
            start = end;
        }

        // The running totals come from the sorted keys, without going back to the records.
        const quint32 counted = kind == XTotalKind::Amount       ? accountSideCounts | envelopeSideCounts
                                : kind == XTotalKind::ActCleared ? accountSideCounts
                                : kind == XTotalKind::EnvCleared ? envelopeSideCounts
                                                                 : 0u;
        if (counted == 0) {
            for (size_t i = 0; i < size; ++i)
                index[qsizetype(i)] = XIndexItem(sorted[i].xid, rows[sorted[i].row].total);
            return;
        }
        const auto adds = [&](const SortKey& k) { return kind == XTotalKind::Amount || (k.flags & counted); };
        qint64 total = 0;
        if (ascending) {
            for (size_t i = 0; i < size; ++i) {
                if (adds(sorted[i]))
                    total = addWrapping(total, sorted[i].amount);
                index[qsizetype(i)] = XIndexItem(sorted[i].xid, total);
            }
        } else {
            for (size_t i = size; i-- > 0;) {
                if (adds(sorted[i]))
                    total = addWrapping(total, sorted[i].amount);
                index[qsizetype(i)] = XIndexItem(sorted[i].xid, total);
            }
        }
        return;
    }
    runningTotals(index, kind, spec);
}

void XManager::runningTotals(XIndex& index, XTotalKind kind, const XSortSpec& spec) const
{
    if (kind != XTotalKind::Amount && kind != XTotalKind::ActCleared && kind != XTotalKind::EnvCleared)
        return;
    const auto counts = [&](const XData& record) {
        switch (kind) {
        case XTotalKind::ActCleared:
            return record.actCleared != NotCleared;
        case XTotalKind::EnvCleared:
            return record.envCleared != NotCleared;
        default:
            return true;
        }
    };
    qint64 total = 0;
    const auto step = [&](XIndexItem& row) {
        const XData& record = data(row.xid);
        if (counts(record))
            total = addWrapping(total, record.amount);
        row.total = total;
    };
    if (spec.order == Qt::AscendingOrder) {
        for (qsizetype i = 0; i < index.size(); ++i)
            step(index[i]);
    } else {
        for (qsizetype i = index.size() - 1; i >= 0; --i)
            step(index[i]);
    }
}

QString XManager::nextCheckNumber(qint32 account) const
{
    XFilterAccount filter(account);
    const XIndex rows = query(XTotalKind::NoTotal, filter, XSortSpec(4, Qt::DescendingOrder), XNameMaps());
    qint64 largest = 0;
    int found = 0;
    for (const XIndexItem& row : rows) {
        const qint64 value = XData::text(records[size_t(row.xid)].code).toLongLong();
        if (value > 0) {
            largest = std::max(largest, value);
            if (++found == 10)
                break;
        }
    }
    // A code holds at most 15 digits, so the sum cannot overflow.
    return QString("%1").arg(largest + 1);
}

bool XManager::validateAll()
{
    for (qint32 xid = 0; xid < slotCount(); ++xid) {
        if (records[size_t(xid)].type != 0 && !item(xid)->isValid())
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
        if (record.type == 0 || record.deleting || record.account != id)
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
        if (record.type == 0 || record.deleting || record.envelope != id)
            continue;
        item(row.xid)->changeField(3, newId);
    }
}

// ---------------------------------------------------------------------------------------
// Section A of the data file

namespace {

constexpr int fixedTextUnits = XData::codeSize + 3 * XData::textSize;

quint8* putUnits(quint8* out, const char16_t* units, int count)
{
    for (int i = 0; i < count; ++i, out += 2)
        qToBigEndian<quint16>(quint16(units[i]), out);
    return out;
}

const quint8* getUnits(const quint8* in, char16_t* units, int count)
{
    for (int i = 0; i < count; ++i, in += 2)
        units[i] = char16_t(qFromBigEndian<quint16>(in));
    return in;
}

// Keeps the rule that every unit after the text is zero and that the last unit is the
// terminating zero, whatever the file held.
template <int N>
void tidyText(char16_t (&array)[N])
{
    array[N - 1] = 0;
    char16_t* end = std::find(array, array + N, char16_t(0));
    std::fill(end, array + N, char16_t(0));
}

qint32 storedClearedState(qint32 state)
{
    return state == NotCleared ? NotCleared : Cleared;
}

QDataStream& fail(QDataStream& stream, XManager& manager)
{
    manager.clear();
    stream.setStatus(QDataStream::ReadCorruptData);
    return stream;
}

} // namespace

QDataStream& operator<<(QDataStream& stream, const XManager& manager)
{
    stream << currentSectionVersion << manager.slotCount();
    quint8 texts[fixedTextUnits * 2];
    for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
        const XData& record = manager.records[size_t(xid)];
        stream << record.type << record.account << record.envelope << record.mom << record.counterpart
               << record.date << record.bankDate << storedClearedState(record.actCleared)
               << storedClearedState(record.envCleared) << record.amount;
        quint8* out = putUnits(texts, record.code, XData::codeSize);
        out = putUnits(out, record.memo, XData::textSize);
        out = putUnits(out, record.pyto, XData::textSize);
        putUnits(out, record.bankPyto, XData::textSize);
        stream.writeRawData(reinterpret_cast<const char*>(texts), int(sizeof(texts)));
    }
    stream << quint32(manager.freeXids.size());
    for (const qint32 xid : manager.freeXids)
        stream << xid;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, XManager& manager)
{
    manager.clear();
    qint32 version = 0;
    stream >> version;
    if (stream.status() != QDataStream::Ok)
        return stream;
    if (version > currentSectionVersion)
        throw QString("XManager version too big");

    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return stream;
    const int bankUnits = version < 6 ? 40 : XData::textSize;
    const int textBytes = 2 * (XData::codeSize + 2 * XData::textSize + bankUnits);
    const qint64 dateBytes = stream.version() >= QDataStream::Qt_5_0 ? 8 : 4;
    const qint64 recordBytes = 7 * 4 + 2 * dateBytes + 8 + textBytes + (version == 2 || version == 3 ? 4 : 0);
    if (count < 0)
        return fail(stream, manager);
    if (QIODevice* device = stream.device();
        device && !device->isSequential() && qint64(count) > device->bytesAvailable() / recordBytes)
        return fail(stream, manager);

    quint8 texts[fixedTextUnits * 2];
    for (qint32 xid = 0; xid < count; ++xid) {
        XData record(xid);
        stream >> record.type >> record.account >> record.envelope >> record.mom >> record.counterpart
            >> record.date >> record.bankDate >> record.actCleared >> record.envCleared >> record.amount;
        if (stream.readRawData(reinterpret_cast<char*>(texts), textBytes) != textBytes)
            stream.setStatus(QDataStream::ReadPastEnd);
        if (version == 2 || version == 3) {
            qint32 ignored = 0;
            stream >> ignored;
        }
        if (stream.status() != QDataStream::Ok) {
            manager.clear();
            return stream;
        }
        const quint8* in = getUnits(texts, record.code, XData::codeSize);
        in = getUnits(in, record.memo, XData::textSize);
        in = getUnits(in, record.pyto, XData::textSize);
        getUnits(in, record.bankPyto, bankUnits);
        tidyText(record.code);
        tidyText(record.memo);
        tidyText(record.pyto);
        tidyText(record.bankPyto);
        const auto linkInRange = [count](qint32 link) { return link >= -1 && link < count; };
        if (record.type < 0 || record.type > EnvMultKidXfer || !linkInRange(record.mom)
            || !linkInRange(record.counterpart))
            return fail(stream, manager);
        manager.appendRecord(record);
    }

    // The links must name records of the right kind, or the items would follow them into
    // records that are not what they expect.
    for (qint32 xid = 0; xid < count; ++xid) {
        const XData& record = manager.records[size_t(xid)];
        if (record.type == Xfer) {
            if (record.counterpart < 0 || record.counterpart == xid)
                return fail(stream, manager);
            const XData& other = manager.records[size_t(record.counterpart)];
            if (other.type != Xfer || other.counterpart != xid)
                return fail(stream, manager);
        } else if (isLineType(record.type)) {
            if (record.mom < 0)
                return fail(stream, manager);
            const qint32 momType = manager.records[size_t(record.mom)].type;
            if (momType != (record.type == EnvMultKidXfer ? EnvMult : ActMult))
                return fail(stream, manager);
        }
    }

    if (version >= 3) {
        quint32 freeCount = 0;
        stream >> freeCount;
        if (stream.status() != QDataStream::Ok) {
            manager.clear();
            return stream;
        }
        if (freeCount > quint32(count))
            return fail(stream, manager);
        std::vector<quint8> listed(size_t(count), 0);
        for (quint32 i = 0; i < freeCount; ++i) {
            qint32 xid = -1;
            stream >> xid;
            if (stream.status() != QDataStream::Ok) {
                manager.clear();
                return stream;
            }
            // A slot listed twice, or a live one, would be handed out for two records.
            if (xid < 0 || xid >= count || listed[size_t(xid)] || manager.records[size_t(xid)].type != 0)
                return fail(stream, manager);
            listed[size_t(xid)] = 1;
            manager.freeXids.append(xid);
        }
    } else {
        for (qint32 xid = 0; xid < count; ++xid) {
            if (manager.records[size_t(xid)].type == 0)
                manager.freeXids.append(xid);
        }
    }

    if (version <= 4) {
        // The trees are still those of the document before; the document checks the whole.
        XManager::BookingScope booking(manager);
        for (qint32 xid = 0; xid < count; ++xid) {
            const qint32 type = manager.records[size_t(xid)].type;
            if (type == ActMult || type == EnvMult)
                manager.item(xid)->syncLinked();
        }
    }
    return stream;
}

// ---------------------------------------------------------------------------------------
// What the data file does not keep

std::vector<XRecordMarks> XManager::unstoredMarks() const
{
    std::vector<XRecordMarks> marks;
    for (qint32 xid = 0; xid < slotCount(); ++xid) {
        const XData& record = records[size_t(xid)];
        if (record.type != 0
            && (record.actCleared == Pending || record.envCleared == Pending || record.imported))
            marks.push_back(XRecordMarks{xid, record.actCleared, record.envCleared, record.imported});
    }
    return marks;
}

void XManager::restoreMarks(const std::vector<XRecordMarks>& marks)
{
    // A side comes back pending only where the file brought it back cleared: a record that
    // is not the one marked keeps what it has.
    const auto pending = [](qint32 marked, qint32 read) { return marked == Pending && read == Cleared; };
    for (const XRecordMarks& mark : marks) {
        if (mark.xid < 0 || mark.xid >= slotCount() || records[size_t(mark.xid)].type == 0)
            continue;
        XData& record = writableData(mark.xid);
        if (pending(mark.actCleared, record.actCleared))
            record.actCleared = Pending;
        if (pending(mark.envCleared, record.envCleared))
            record.envCleared = Pending;
        record.imported = mark.imported;
    }
}
