#include "import/importpayeeindex.h"

#include <algorithm>

#include "import/pytosimilarity.h"
#include "import/ximportfilter.h"
#include "model/xmanager.h"

namespace {

// The sets of word places, as bit masks over the four places.
constexpr int placeSetCount = 16;

int placeSetWeight(int placeSet)
{
    int weight = 0;
    for (int place = 0; place < 4; ++place) {
        if (placeSet & (1 << place))
            weight += pytoWordWeights[size_t(place)];
    }
    return weight;
}

// Whether equal words at these places alone beat the threshold and no smaller set does:
// the records above the threshold (other than equal texts) are exactly those that agree
// on at least one such set.
bool decidesAlone(int placeSet, qint32 threshold)
{
    if (placeSetWeight(placeSet) <= threshold)
        return false;
    for (int place = 0; place < 4; ++place) {
        if ((placeSet & (1 << place)) && placeSetWeight(placeSet & ~(1 << place)) > threshold)
            return false;
    }
    return true;
}

// Whether the text has a word at every place of the set.
bool hasPlaces(int placeSet, const PytoWords& words)
{
    return placeSet < (1 << words.count);
}

// A bank payee as a record's array keeps it: up to the first zero unit, at most 63 units.
QStringView keptText(QStringView text)
{
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    return text.first(std::min<qsizetype>(zero < 0 ? text.size() : zero, XData::textSize - 1));
}

constexpr quint32 unused = 0xFFFFFFFFu;

} // namespace

size_t qHash(const ImportPayeeIndex::Key& key, size_t seed) noexcept
{
    return qHashRange(key.parts.begin(), key.parts.end(), seed);
}

ImportPayeeIndex::ImportPayeeIndex(const XManager& manager, qint32 accountId, const QDate& cutoff,
                                   qint32 threshold)
    : manager(manager)
    , account(accountId)
    , cutoff(cutoff)
    , threshold(threshold)
{
    for (int placeSet = 1; placeSet < placeSetCount; ++placeSet) {
        if (decidesAlone(placeSet, threshold))
            placeSets.push_back(placeSet);
    }
    XImportFilter filter(accountId, cutoff);
    const XIndex rows = manager.query(XTotalKind::NoTotal, filter, XSortSpec(), XNameMaps());
    listings.resize(size_t(manager.slotCount()));
    for (const XIndexItem& row : rows)
        noteRecord(row.xid);
}

void ImportPayeeIndex::noteRecord(qint32 xid)
{
    const XData& record = manager.data(xid);
    if (record.type != 0 && !record.deleting && record.account == account)
        note(xid, recordText(record.bankPyto), record.envelope, record.date);
}

qint32 ImportPayeeIndex::numberOf(QHash<QStringView, qint32>& numbers, QStringView text, bool add)
{
    const auto found = numbers.constFind(text);
    if (found != numbers.cend())
        return found.value();
    if (!add)
        return -1;
    constexpr qsizetype blockUnits = 64 * 1024;
    if (blocks.empty() || blockUsed + text.size() > blockUnits) {
        blocks.push_back(std::make_unique<char16_t[]>(size_t(std::max(blockUnits, text.size()))));
        blockUsed = 0;
    }
    char16_t* copy = blocks.back().get() + blockUsed;
    std::copy(text.utf16(), text.utf16() + text.size(), copy);
    blockUsed += text.size();
    const QStringView kept(copy, text.size());
    const qint32 number = qint32(numbers.size());
    numbers.insert(kept, number);
    if (&numbers == &textNumbers)
        textOfNumber.push_back(kept);
    return number;
}

void ImportPayeeIndex::keysOf(QStringView text, bool add, std::vector<Key>& keys)
{
    keys.clear();
    const qint32 whole = numberOf(textNumbers, text, add);
    if (whole >= 0)
        keys.push_back(Key{{0, quint32(whole), unused, unused, unused}});
    if (placeSets.empty())
        return;
    const PytoWords words = pytoWords(text);
    std::array<qint32, 4> numbers = {-1, -1, -1, -1};
    for (int place = 0; place < words.count; ++place)
        numbers[size_t(place)] = numberOf(wordNumbers, words.words[size_t(place)], add);
    for (const int placeSet : placeSets) {
        if (!hasPlaces(placeSet, words))
            continue;
        Key key{{quint32(placeSet), unused, unused, unused, unused}};
        bool known = true;
        for (int place = 0; place < 4; ++place) {
            if (placeSet & (1 << place)) {
                known = known && numbers[size_t(place)] >= 0;
                key.parts[size_t(place) + 1] = quint32(numbers[size_t(place)]);
            }
        }
        // A word never seen is in no record's bank payee: nothing is listed under the key.
        if (known)
            keys.push_back(key);
    }
}

void ImportPayeeIndex::note(qint32 id, QStringView bankPyto, qint32 envelope, const QDate& date)
{
    if (id < 0 || date < cutoff)
        return;
    const QStringView text = keptText(bankPyto);
    if (size_t(id) >= listings.size())
        listings.resize(size_t(id) + 1);
    const bool listed = listings[size_t(id)].text >= 0;
    if (listed) {
        const Listing old = listings[size_t(id)];
        if (textOfNumber[size_t(old.text)] == text)
            return;
        keysOf(textOfNumber[size_t(old.text)], false, scratch);
        for (const Key& key : scratch)
            withdraw(lists[key], old.envelope);
    } else {
        // Every record is 0 alike or more, whatever its bank payee.
        enter(everyRecord, envelope);
    }
    keysOf(text, true, scratch);
    // The first key is that of the whole text, numbered just now if it was new.
    listings[size_t(id)] = Listing{qint32(scratch.front().parts[1]), envelope};
    for (const Key& key : scratch)
        enter(lists[key], envelope);
}

void ImportPayeeIndex::enter(List& list, qint32 envelope)
{
    if (list.count == 0 && list.others.isEmpty()) {
        list.envelope = envelope;
        list.count = 1;
    } else if (envelope == list.envelope) {
        ++list.count;
    } else {
        ++list.others[envelope];
    }
}

void ImportPayeeIndex::withdraw(List& list, qint32 envelope)
{
    if (envelope == list.envelope && list.count > 0) {
        --list.count;
    } else {
        const auto found = list.others.find(envelope);
        if (found != list.others.end() && --found.value() == 0)
            list.others.erase(found);
    }
    if (list.count == 0 && !list.others.isEmpty()) {
        // The first envelope's share ran out: one of the others takes its place.
        const auto next = list.others.begin();
        list.envelope = next.key();
        list.count = next.value();
        list.others.erase(next);
    }
}

void ImportPayeeIndex::combine(const List& list, bool& found, bool& mixed, qint32& envelope)
{
    if (list.count == 0)
        return;
    if (!list.others.isEmpty()) {
        mixed = true;
    } else if (!found) {
        found = true;
        envelope = list.envelope;
    } else if (list.envelope != envelope) {
        mixed = true;
    }
}

qint32 ImportPayeeIndex::guess(const QString& payee, qint32 defaultEnvelope)
{
    // Not even an equal text is more alike than this.
    if (threshold >= 100)
        return defaultEnvelope;

    bool found = false;
    bool mixed = false;
    qint32 envelope = -1;
    if (threshold < 0) {
        // Every record is at least 0 alike.
        combine(everyRecord, found, mixed, envelope);
    } else {
        keysOf(payee, false, scratch);
        for (const Key& key : scratch) {
            const auto list = lists.constFind(key);
            if (list != lists.cend())
                combine(list.value(), found, mixed, envelope);
            if (mixed)
                break;
        }
    }
    if (!found || mixed || envelope == -1)
        return defaultEnvelope;
    return envelope;
}
