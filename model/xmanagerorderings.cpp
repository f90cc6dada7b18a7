// The orderings of the store's queries: each row's keys taken once, then the rows put in
// order by the first criterion of the ordering and, within runs of equal values, by the
// criteria after it.

#include "model/xmanager.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "model/textranks.h"
#include "model/wrappingsum.h"

namespace {

// The text comparison works unit by unit on upper-cased units; four units packed into one
// number compare the same way, so a code (16 units) is carried as four such numbers.
constexpr int packedWords = 4; // 16 units

template <int N, typename Packed>
void packText(const char16_t (&text)[N], int from, Packed& packed)
{
    for (int word = 0; word < packedWords; ++word) {
        quint64 value = 0;
        for (int i = 0; i < 4; ++i) {
            const int unit = from + word * 4 + i;
            value = (value << 16) | (unit < N ? TextRanks::upperUnit(text[unit]) : 0);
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
    static const int precedence[EnvMultKidXfer + 1] = {1, 6, 2, 4, 5, 3, 6, 6};
    return type >= NoType && type <= EnvMultKidXfer ? precedence[type] : 0;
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

// What the orderings by name and the details ordering need of a row, looked up once.
struct SortRow
{
    qint32 type = 0;
    qint32 account = 0; // the row's account, the parent's for a line
    qint32 envelope = 0;
    int accountRank = 0;  // rank of that account's name
    int envelopeRank = 0; // rank of the row's own envelope's name
    qint32 otherXid = 0;  // details ordering: the other side of a transfer-like row
    qint32 otherId = 0;   // that side's account or envelope
    int otherRank = 0;
};

// What the comparisons read of a row: the fields of the date order that ends most
// orderings, the field of the ordering at hand, and the row. One cache line, and aligned to
// one, so that a comparison reads one line per row and never the record.
struct alignas(64) SortKey
{
    quint64 dateKey = 0; // a real date before the null date, earlier first
    qint64 amount = 0;
    quint64 code[packedWords] = {};
    qint32 xid = 0;
    quint32 row = 0;
    quint32 flags = 0; // the bits below
    // Sorting by account the row's account, by envelope or the other side its envelope, by
    // type its precedence, by a cleared state that state, by memo or payee the text's rank.
    qint32 field = 0;
};

constexpr quint32 accountSideCounts = 1;  // account side not "not cleared"
constexpr quint32 envelopeSideCounts = 2; // envelope side not "not cleared"
constexpr quint32 isTransferSide = 4;     // a record of type 1

// Ranks the names of the given ids: equal names share a rank, and ranks follow the
// locale-aware order, so comparing ranks is comparing names. `distinct` tells whether no
// two of the ids share a rank.
QHash<qint32, int> rankNames(const QSet<qint32>& idSet, const QMap<qint32, QString>& names, bool& distinct)
{
    QList<qint32> ids(idSet.cbegin(), idSet.cend());
    std::sort(ids.begin(), ids.end());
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
    distinct = named.isEmpty() || rank + 1 == named.size();
    return ranks;
}

// The criteria that some orderings compare after their first one.
enum class Criterion {
    Date,
    SignStep,  // the date order's deposit before payment, where it is one (see RowSorter)
    CodeWord0, // the code's units 0 to 3
    CodeWord1, // units 4 to 7, and so on
    CodeWord2,
    CodeWord3,
    Amount,
    TransferSideLast, // 0 for a transfer side, 1 for any other row
    AccountRank,
    EnvelopeRank,
    OtherRank, // the details ordering: the rank of the other side's account or envelope
};
constexpr int maxCriteria = 8;

class RowComparer
{
public:
    RowComparer(XDataField key, bool accountView, const std::vector<SortRow>& rows, bool distinctAccounts,
                bool distinctEnvelopes)
        : key(key)
        , accountView(accountView)
        , distinctAccounts(distinctAccounts)
        , distinctEnvelopes(distinctEnvelopes)
        , rows(rows)
    {}

    // Among rows whose first criteria equal that of `sample`, the criteria that the ordering
    // compares next, one after the other, for as long as it does: rows that differ in one of
    // them are ordered by it alone, so the rows can be ordered by these values before the
    // whole comparison settles the rest. Answers their number; none where the comparison of
    // such rows goes by other fields as they fall (names shared by two accounts or
    // envelopes compare by xid across them, and by date within each).
    int nextCriteria(const SortKey& sample, Criterion (&criteria)[maxCriteria]) const
    {
        int count = 0;
        const auto add = [&](std::initializer_list<Criterion> next) {
            for (const Criterion c : next)
                criteria[count++] = c;
            return count;
        };
        // The date order after the date, up to the xid that only the whole comparison sees.
        const auto afterDate = [&]() {
            return add({Criterion::SignStep, Criterion::CodeWord0, Criterion::CodeWord1, Criterion::CodeWord2,
                        Criterion::CodeWord3, Criterion::Amount});
        };
        switch (key) {
        case XDataField::Type:
        case XDataField::ActClr:
        case XDataField::EnvClr:
        case XDataField::Amount:
        case XDataField::Payment:
        case XDataField::Deposit:
        case XDataField::Memo:
        case XDataField::Pyto:
            add({Criterion::Date});
            return afterDate();
        case XDataField::Account:
            if (!distinctAccounts)
                return 0;
            add({Criterion::Date});
            return afterDate();
        case XDataField::Envelope:
            if (!distinctEnvelopes)
                return 0;
            add({Criterion::TransferSideLast, Criterion::Date});
            return afterDate();
        case XDataField::Date:
            return afterDate();
        case XDataField::Code:
            return add({Criterion::CodeWord1, Criterion::CodeWord2, Criterion::CodeWord3, Criterion::Date,
                        Criterion::Amount});
        case XDataField::OtherSide:
            if (!nextDetailsCriteria(rows[sample.row].type, add))
                return 0;
            add({Criterion::Date});
            return afterDate();
        default:
            return 0;
        }
    }

    quint64 criterion(Criterion c, const SortKey& k) const
    {
        switch (c) {
        case Criterion::Date:
            return k.dateKey;
        case Criterion::SignStep:
            return k.amount > 0 ? 0 : 1;
        case Criterion::CodeWord0:
            return k.code[0];
        case Criterion::CodeWord1:
            return k.code[1];
        case Criterion::CodeWord2:
            return k.code[2];
        case Criterion::CodeWord3:
            return k.code[3];
        case Criterion::Amount:
            return orderKey(k.amount);
        case Criterion::TransferSideLast:
            return k.flags & isTransferSide ? 0 : 1;
        case Criterion::AccountRank:
            return quint64(rows[k.row].accountRank);
        case Criterion::EnvelopeRank:
            return quint64(rows[k.row].envelopeRank);
        case Criterion::OtherRank:
            return quint64(rows[k.row].otherRank);
        }
        return 0;
    }

    // The first criterion of the ordering; a smaller number always compares first.
    quint64 primary(const SortKey& k) const
    {
        switch (key) {
        case XDataField::Type:
            return quint64(k.field);
        case XDataField::Account:
            return quint64(rows[k.row].accountRank);
        case XDataField::Envelope:
            return quint64(rows[k.row].envelopeRank);
        case XDataField::Date:
            return k.dateKey;
        case XDataField::ActClr:
        case XDataField::EnvClr:
            return orderKey(-qint64(k.field));
        case XDataField::Amount:
        case XDataField::Deposit:
            return orderKey(k.amount);
        case XDataField::Payment:
            return ~orderKey(k.amount);
        case XDataField::Code:
            return k.code[0];
        case XDataField::Memo:
        case XDataField::Pyto:
            return quint64(k.field);
        case XDataField::OtherSide:
            return quint64(typePrecedence(rows[k.row].type));
        default:
            return 0;
        }
    }

    // Three-way comparison of two rows in ascending sense.
    int compare(const SortKey& a, const SortKey& b) const
    {
        switch (key) {
        case XDataField::Type: {
            const int c = compareValues(a.field, b.field);
            return c ? c : dateOrder(a, b);
        }
        case XDataField::Account:
            return accountGroupOrder(a, b);
        case XDataField::Envelope:
            return envelopeGroupOrder(a, b);
        case XDataField::Date:
            return dateOrder(a, b);
        case XDataField::ActClr:
        case XDataField::EnvClr: {
            const int c = compareValues(b.field, a.field);
            return c ? c : dateOrder(a, b);
        }
        case XDataField::Amount:
        case XDataField::Deposit: {
            const int c = compareValues(a.amount, b.amount);
            return c ? c : dateOrder(a, b);
        }
        case XDataField::Payment: {
            const int c = compareValues(b.amount, a.amount);
            return c ? c : dateOrder(a, b);
        }
        case XDataField::Code: {
            int c = comparePacked(a.code, b.code);
            if (!c)
                c = compareValues(a.dateKey, b.dateKey);
            if (!c)
                c = compareValues(a.amount, b.amount);
            return c ? c : compareValues(a.xid, b.xid);
        }
        case XDataField::Memo:
        case XDataField::Pyto: {
            const int c = compareValues(a.field, b.field);
            return c ? c : dateOrder(a, b);
        }
        case XDataField::OtherSide:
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

    // The account and envelope orderings, deciding from the keys alone when both rows are
    // in one account or envelope, the common case within a run. The details' envelope
    // ordering is the envelope one: sorting by the other side, the key holds the envelope.
    int accountGroupOrder(const SortKey& a, const SortKey& b) const
    {
        if (a.field == b.field)
            return dateOrder(a, b);
        const int c = compareValues(rows[a.row].accountRank, rows[b.row].accountRank);
        return c ? c : compareValues(a.xid, b.xid);
    }

    int envelopeGroupOrder(const SortKey& a, const SortKey& b) const
    {
        if (a.field == b.field) {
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
                return envelopeGroupOrder(a, b);
            if (x.type == ActMult)
                return dateOrder(a, b);
            return 0;
        }
        if (x.type == Simple)
            return accountOrder(a, b);
        if (x.type == EnvMult)
            return dateOrder(a, b);
        if (x.type == ActMultKid)
            return envelopeGroupOrder(a, b);
        return 0;
    }

    // The rows of one type precedence: transfer-like rows go by their other sides, the rest
    // by the details rule for their type (rows of one precedence share their type). Adds the
    // criteria before the date order and answers whether the date order follows them.
    template <typename Add>
    bool nextDetailsCriteria(qint32 type, const Add& add) const
    {
        const auto ranked = [&](bool distinct, Criterion rank) {
            if (distinct)
                add({rank});
            return distinct;
        };
        if (isTransferLike(type))
            return accountView ? ranked(distinctAccounts, Criterion::OtherRank)
                               : ranked(distinctEnvelopes, Criterion::OtherRank);
        if (accountView) {
            if (type == Simple)
                return ranked(distinctEnvelopes, Criterion::EnvelopeRank);
            return type == ActMult;
        }
        if (type == Simple)
            return ranked(distinctAccounts, Criterion::AccountRank);
        if (type == ActMultKid)
            return ranked(distinctEnvelopes, Criterion::EnvelopeRank);
        return type == EnvMult;
    }

    XDataField key;
    bool accountView;
    bool distinctAccounts;
    bool distinctEnvelopes;
    const std::vector<SortRow>& rows;
};

// A value to order by, and the row it belongs to.
struct ValuedRow
{
    quint64 value;
    quint32 row;
};

// Vectors that keep their memory from one use to the next: made large enough for `size`
// without copying what they held.
template <typename T>
void fit(std::vector<T>& v, size_t size)
{
    if (v.capacity() < size)
        std::vector<T>().swap(v);
    v.resize(size);
}

// Puts rows[first, last), whose values lie from lowest to highest, in order of their values,
// the lowest first when ascending, the highest first otherwise; rows of equal values keep
// their order.
void orderByValue(std::vector<ValuedRow>& rows, size_t first, size_t last, quint64 lowest, quint64 highest,
                  bool ascending, std::vector<ValuedRow>& placed, std::vector<quint32>& starts)
{
    const size_t count = last - first;
    if (count < 2 || lowest == highest)
        return;
    const quint64 range = highest - lowest;
    // Values close together are counted into place, however many rows there are; others
    // are placed a byte at a time from the lowest, in a pass per byte their range spans, each
    // pass keeping the order of the last. A comparison sort,
    // whose branches the processor cannot foresee, still costs less for very few rows, and
    // for fewer rows than sixteen a byte.
    const bool close = range <= quint64(count) * 4;
    int bytes = 0;
    while (bytes < 8 && (range >> (8 * bytes)) != 0)
        ++bytes;
    if (count <= 16 || (!close && count < size_t(bytes) * 16)) {
        // Rows of equal values are in the order of their row numbers (every step before kept
        // the order, and the first step started from it), so ordering ties by the row
        // number keeps them as they are, and no sort that keeps ties is needed.
        std::sort(rows.begin() + std::ptrdiff_t(first), rows.begin() + std::ptrdiff_t(last),
                  [ascending](const ValuedRow& a, const ValuedRow& b) {
                      if (a.value != b.value)
                          return ascending ? a.value < b.value : b.value < a.value;
                      return a.row < b.row;
                  });
        return;
    }
    // Each row's distance from the end that comes first.
    const auto distance = [&](const ValuedRow& r) {
        return ascending ? r.value - lowest : highest - r.value;
    };
    fit(placed, std::max(placed.size(), last));
    const auto place = [&](const std::vector<ValuedRow>& from, std::vector<ValuedRow>& to, int shift,
                           size_t buckets) {
        starts.assign(buckets + 1, 0);
        const quint64 mask = buckets - 1;
        for (size_t i = first; i < last; ++i)
            ++starts[size_t((distance(from[i]) >> shift) & mask) + 1];
        for (size_t b = 1; b <= buckets; ++b)
            starts[b] += starts[b - 1];
        for (size_t i = first; i < last; ++i)
            to[first + starts[size_t((distance(from[i]) >> shift) & mask)]++] = from[i];
    };
    if (close) {
        size_t buckets = 1;
        while (buckets <= range)
            buckets <<= 1;
        place(rows, placed, 0, buckets);
        std::copy(placed.begin() + std::ptrdiff_t(first), placed.begin() + std::ptrdiff_t(last),
                  rows.begin() + std::ptrdiff_t(first));
        return;
    }
    bool inPlaced = false;
    for (int shift = 0; shift < 8 * bytes; shift += 8) {
        if (inPlaced)
            place(placed, rows, shift, 256);
        else
            place(rows, placed, shift, 256);
        inPlaced = !inPlaced;
    }
    if (inPlaced)
        std::copy(placed.begin() + std::ptrdiff_t(first), placed.begin() + std::ptrdiff_t(last),
                  rows.begin() + std::ptrdiff_t(first));
}

} // namespace

struct XManager::SortScratch
{
    std::vector<SortRow> rows;
    std::vector<SortKey> keys;
    std::vector<ValuedRow> order;
    std::vector<ValuedRow> placed;
    std::vector<quint32> starts;
    std::vector<qint64> totals; // the rows' own totals, where the sort keeps them
};

void XManager::SortScratchDeleter::operator()(SortScratch* scratch) const
{
    delete scratch;
}

namespace {

// Puts the rows in order: first by the first criterion alone, then each run of equal first
// criteria by the criteria that follow it, as far as the ordering names them, and what is
// still equal by the whole ordering. Only small elements (a value and a row) move; the keys
// stay where they are, and each group of rows is looked at while its keys are at hand.
// Every step is stable: rows that compare equal keep the order they came in (xid order for
// a fresh selection), and the rows stay within bounds even where an ordering is not a strict
// weak order (the sign step of the date order with zero amounts). Each row, once in place,
// goes to put(position, key).
template <typename Put>
class RowSorter
{
public:
    RowSorter(const RowComparer& comparer, bool ascending, const std::vector<SortKey>& keys,
              std::vector<ValuedRow>& order, std::vector<ValuedRow>& placed, std::vector<quint32>& starts,
              const Put& put)
        : comparer(comparer)
        , ascending(ascending)
        , keys(keys)
        , order(order)
        , placed(placed)
        , starts(starts)
        , put(put)
    {}

    void sort(size_t size)
    {
        fit(order, size);
        quint64 lowest = std::numeric_limits<quint64>::max();
        quint64 highest = 0;
        for (size_t i = 0; i < size; ++i) {
            order[i] = ValuedRow{comparer.primary(keys[i]), quint32(i)};
            lowest = std::min(lowest, order[i].value);
            highest = std::max(highest, order[i].value);
        }
        orderByValue(order, 0, size, lowest, highest, ascending, placed, starts);
        for (size_t first = 0; first < size;) {
            const size_t last = runEnd(first, size);
            Criterion criteria[maxCriteria];
            const int count = comparer.nextCriteria(keys[order[first].row], criteria);
            settle(first, last, criteria, count);
            first = last;
        }
    }

private:
    // How far ahead a key is asked for while the rows of a group are read out of order.
    static constexpr size_t readAhead = 16;

    size_t runEnd(size_t first, size_t last) const
    {
        size_t end = first + 1;
        while (end < last && order[end].value == order[first].value)
            ++end;
        return end;
    }

    const SortKey& keyAt(size_t i, size_t last) const
    {
        if (i + readAhead < last)
            __builtin_prefetch(&keys[order[i + readAhead].row]);
        return keys[order[i].row];
    }

    // Puts order[first, last), rows equal in every criterion before `criteria`, in place.
    void settle(size_t first, size_t last, const Criterion* criteria, int count)
    {
        // Even two rows go by the criteria first: the whole comparison of the details and of
        // the orderings by name reads the rows' names from the array of all rows, out of
        // order.
        for (; count > 0 && last - first > 1; ++criteria, --count) {
            const Criterion criterion = *criteria;
            quint64 lowest = std::numeric_limits<quint64>::max();
            quint64 highest = 0;
            bool zeros = false;
            bool payments = false;
            for (size_t i = first; i < last; ++i) {
                const SortKey& k = keyAt(i, last);
                const quint64 value = comparer.criterion(criterion, k);
                order[i].value = value;
                lowest = std::min(lowest, value);
                highest = std::max(highest, value);
                zeros = zeros || k.amount == 0;
                payments = payments || k.amount < 0;
            }
            if (criterion == Criterion::SignStep && zeros) {
                // The sign step orders only a deposit against a payment. Among rows without
                // a zero amount it is a criterion like the others; where no row is a
                // deposit, or none a payment, it decides nothing; with a zero amount beside
                // both it is no order at all, and the whole comparison settles the rows.
                if (lowest == 0 && payments)
                    break;
                continue;
            }
            // A criterion all these rows share decides nothing; the next one is looked at.
            if (lowest == highest)
                continue;
            orderByValue(order, first, last, lowest, highest, ascending, placed, starts);
            for (size_t from = first; from < last;) {
                const size_t to = runEnd(from, last);
                settle(from, to, criteria + 1, count - 1);
                from = to;
            }
            return;
        }
        if (last - first > 1) {
            const auto before = [this](const ValuedRow& a, const ValuedRow& b) {
                const SortKey& x = keys[a.row];
                const SortKey& y = keys[b.row];
                return ascending ? comparer.compare(x, y) < 0 : comparer.compare(y, x) < 0;
            };
            std::stable_sort(order.begin() + std::ptrdiff_t(first), order.begin() + std::ptrdiff_t(last),
                             before);
        }
        for (size_t i = first; i < last; ++i)
            put(i, keys[order[i].row]);
    }

    const RowComparer& comparer;
    const bool ascending;
    const std::vector<SortKey>& keys;
    std::vector<ValuedRow>& order;
    std::vector<ValuedRow>& placed;
    std::vector<quint32>& starts;
    const Put& put;
};

} // namespace

// One sort: the rows' keys, built as the rows come, then put in order. The store's kept
// work arrays are lent to it; a sort that starts while they are lent (a filter that queries
// the store while a query walks it) makes arrays of its own.
class XManager::Sorting
{
public:
    Sorting(const XManager& store, XDataField key, XTotalKind kind, const XNameMaps& names)
        : store(store)
        , scratch(std::move(store.sortScratch))
        , key(key)
        , kind(kind)
        , accountView(names.side != LedgerSide::Envelope)
        , names(names)
        // Which amounts the running totals add; none where the rows keep their own totals.
        , counted(kind == XTotalKind::Amount       ? accountSideCounts | envelopeSideCounts
                  : kind == XTotalKind::ActCleared ? accountSideCounts
                  : kind == XTotalKind::EnvCleared ? envelopeSideCounts
                                                   : 0u)
        // Only the orderings by name, and the details, look at more than the keys.
        , byNames(key == XDataField::Account || key == XDataField::Envelope || key == XDataField::OtherSide)
    {
        if (!scratch)
            scratch.reset(new SortScratch);
        scratch->rows.clear();
        scratch->keys.clear();
        scratch->totals.clear();
    }

    ~Sorting()
    {
        // A sort that started inside this one has put its own arrays back; these replace them.
        store.sortScratch = std::move(scratch);
    }

    Sorting(const Sorting&) = delete;
    Sorting& operator=(const Sorting&) = delete;

    size_t size() const { return scratch->keys.size(); }

    // The next row, with its total before the sort.
    void add(const XData& record, qint64 total)
    {
        if (counted == 0)
            scratch->totals.push_back(total);
        SortKey& k = scratch->keys.emplace_back();
        k.row = quint32(scratch->keys.size() - 1);
        k.xid = record.xid;
        k.amount = record.amount;
        k.flags = (record.actCleared != NotCleared ? accountSideCounts : 0u)
                  | (record.envCleared != NotCleared ? envelopeSideCounts : 0u)
                  | (record.type == Xfer ? isTransferSide : 0u);
        k.dateKey =
            record.date.isValid() ? orderKey(record.date.toJulianDay()) : std::numeric_limits<quint64>::max();
        packText(record.code, 0, k.code);
        switch (key) {
        case XDataField::Type:
            k.field = typePrecedence(record.type);
            break;
        case XDataField::ActClr:
            k.field = record.actCleared;
            break;
        case XDataField::EnvClr:
            k.field = record.envCleared;
            break;
        case XDataField::Memo:
            // Until the texts are ranked, the number of the row's text.
            k.field = texts.slotOf(record.memo);
            break;
        case XDataField::Pyto:
            k.field = texts.slotOf(record.pyto);
            break;
        default:
            k.field = record.envelope;
            break;
        }
        if (!byNames)
            return;
        SortRow& row = scratch->rows.emplace_back();
        row.type = record.type;
        row.account = isLineType(record.type) ? linked(record, record.mom).account : record.account;
        row.envelope = record.envelope;
        if (key == XDataField::Account)
            k.field = row.account;
        if (key == XDataField::OtherSide && isTransferLike(record.type)) {
            const XData& other = linked(record, record.type == Xfer ? record.counterpart : record.mom);
            row.otherXid = other.xid;
            row.otherId = accountView ? other.account : other.envelope;
            (accountView ? accountIds : envelopeIds).insert(row.otherId);
        }
        if (key == XDataField::Account || key == XDataField::OtherSide)
            accountIds.insert(row.account);
        if (key == XDataField::Envelope || key == XDataField::OtherSide)
            envelopeIds.insert(row.envelope);
    }

    // Writes the rows added, in order, with their running totals, over the index.
    void sortInto(XIndex& index, qint32 order)
    {
        std::vector<SortKey>& keys = scratch->keys;
        std::vector<SortRow>& rows = scratch->rows;
        const size_t count = keys.size();
        if (key == XDataField::Memo || key == XDataField::Pyto) {
            const std::vector<int> ranks = texts.ranks();
            for (SortKey& k : keys)
                k.field = ranks[size_t(k.field)];
        }
        bool distinctAccounts = true;
        bool distinctEnvelopes = true;
        if (byNames) {
            const QHash<qint32, int> accountRanks =
                rankNames(accountIds, names.accountNames, distinctAccounts);
            const QHash<qint32, int> envelopeRanks =
                rankNames(envelopeIds, names.envelopeNames, distinctEnvelopes);
            for (SortRow& row : rows) {
                row.accountRank = accountRanks.value(row.account);
                row.envelopeRank = envelopeRanks.value(row.envelope);
                if (key == XDataField::OtherSide && isTransferLike(row.type))
                    row.otherRank = (accountView ? accountRanks : envelopeRanks).value(row.otherId);
            }
        }

        // Each row goes to its place with what it adds to the running total, or with its own
        // total; the running totals then come from the rows alone, without going back to
        // the records.
        index.resize(qsizetype(count));
        XIndexItem* placedRows = index.data();
        const std::vector<qint64>& totals = scratch->totals;
        const auto put = [&](size_t position, const SortKey& k) {
            const bool adds = kind == XTotalKind::Amount || (k.flags & counted);
            placedRows[position] = XIndexItem(k.xid, counted == 0 ? totals[k.row] : adds ? k.amount : 0);
        };
        const bool ascending = order == Qt::AscendingOrder;
        const RowComparer comparer(key, accountView, rows, distinctAccounts, distinctEnvelopes);
        RowSorter<decltype(put)>(comparer, ascending, keys, scratch->order, scratch->placed, scratch->starts,
                                 put)
            .sort(count);
        if (counted == 0)
            return;
        qint64 total = 0;
        if (ascending) {
            for (size_t i = 0; i < count; ++i) {
                total = WrappingSum::plus(total, placedRows[i].total);
                placedRows[i].total = total;
            }
        } else {
            for (size_t i = count; i-- > 0;) {
                total = WrappingSum::plus(total, placedRows[i].total);
                placedRows[i].total = total;
            }
        }
    }

private:
    const XData& linked(const XData& record, qint32 link) const
    {
        return link >= 0 && link < store.slotCount() ? store.records[size_t(link)] : record;
    }

    const XManager& store;
    std::unique_ptr<SortScratch, SortScratchDeleter> scratch;
    const XDataField key;
    const XTotalKind kind;
    const bool accountView;
    const XNameMaps& names;
    const quint32 counted;
    const bool byNames;
    TextRanks texts;
    QSet<qint32> accountIds;
    QSet<qint32> envelopeIds;
};

void XManager::sortIndex(XIndex& index, XTotalKind kind, const XSortSpec& spec, const XNameMaps& names) const
{
    if (!isSortKey(spec.key) || index.size() < 2) {
        runningTotals(index, kind, spec);
        return;
    }
    Sorting sorting(*this, XDataField(spec.key), kind, names);
    // Rows far apart in the store would have the processor wait for each record in turn; a
    // record some rows ahead is asked for while this one is read.
    constexpr qsizetype readAhead = 16;
    const qint32 count = slotCount();
    const auto prefetch = [&](qsizetype i) {
        const qint32 xid = index.at(i).xid;
        if (xid >= 0 && xid < count) {
            const char* record = reinterpret_cast<const char*>(&records[size_t(xid)]);
            __builtin_prefetch(record);
            __builtin_prefetch(record + 64);
        }
    };
    for (qsizetype i = 0; i < std::min(readAhead, index.size()); ++i)
        prefetch(i);
    for (qsizetype i = 0; i < index.size(); ++i) {
        if (i + readAhead < index.size())
            prefetch(i + readAhead);
        const XIndexItem& row = index.at(i);
        sorting.add(data(row.xid), row.total);
    }
    sorting.sortInto(index, spec.order);
}

bool XManager::isSortKey(qint32 key)
{
    const XDataField field = XDataField(key);
    return (field >= XDataField::Type && field <= XDataField::Pyto) || field == XDataField::OtherSide;
}

void XManager::selectSorted(XIndex& index, XTotalKind kind, XFilter& filter, const XSortSpec& spec,
                            const XNameMaps& names) const
{
    // The keys of the sort are taken while each record is at hand for the filter, instead of
    // reading every record again for the sort.
    Sorting sorting(*this, XDataField(spec.key), kind, names);
    const size_t count = records.size();
    for (size_t xid = 0; xid < count; ++xid) {
        const XData& record = records[xid];
        if (!record.deleting && filter.test(record)) {
            index.append(XIndexItem(qint32(xid), 0));
            sorting.add(record, 0);
        }
    }
    if (index.size() < 2)
        runningTotals(index, kind, spec);
    else
        sorting.sortInto(index, spec.order);
}
