#include "import/importpayeeindex.h"

#include <algorithm>
#include <cstring>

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

constexpr quint32 unused = 0xFFFFFFFFu;

// A 64-bit value folded to 32 well-mixed bits, as the open-addressed tables need.
quint32 mixed32(quint64 value)
{
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return quint32(value);
}

quint32 keyHash(const std::array<quint32, 4>& parts, quint32 placeSet)
{
    const quint64 first = quint64(parts[0]) << 32 | parts[1];
    const quint64 second = quint64(parts[2]) << 32 | parts[3];
    return mixed32(mixed32(first ^ quint64(placeSet) << 60) ^ second * 0x9e3779b97f4a7c15ULL);
}

// A text's hash, from its UTF-16 units four at a time. Payees and their words are short,
// and Qt's hash of a view, with no seed, takes several times as long over them; only the
// tables of this index see these hashes, and they compare the texts themselves.
quint32 textHash(QStringView text)
{
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    quint64 hash = quint64(size) * 0x9e3779b97f4a7c15ULL;
    qsizetype at = 0;
    for (; at + 4 <= size; at += 4) {
        quint64 chunk = 0;
        std::memcpy(&chunk, units + at, sizeof(chunk));
        hash = (hash ^ chunk) * 0xff51afd7ed558ccdULL;
        hash ^= hash >> 32;
    }
    quint64 tail = 0;
    for (; at < size; ++at)
        tail = tail << 16 | units[at];
    return mixed32(hash ^ tail);
}

} // namespace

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
    const XIndex rows = importableRecords(manager, accountId, cutoff);
    reserve(rows.size());
    for (const XIndexItem& row : rows)
        noteRecord(row.xid);
}

void ImportPayeeIndex::reserve(qsizetype records)
{
    // Room for a new text, a new word and a new key a record: a statement of repeated
    // payees takes less, and the tables only grow as they would have.
    const auto more = size_t(records);
    textNumbers.reserve(size_t(textNumbers.size()) + more);
    wordNumbers.reserve(size_t(wordNumbers.size()) + more);
    keyNumbers.reserve(size_t(keyNumbers.size()) + more);
    textLists.reserve(textLists.size() + more);
    keyLists.reserve(keyLists.size() + more);
    listings.reserve(listings.size() + more);
}

void ImportPayeeIndex::noteRecord(qint32 xid)
{
    const XData& record = manager.data(xid);
    if (!record.isFree() && !record.deleting && record.account == account)
        note(xid, recordText(record.bankPyto), record.envelope, record.date);
}

qint32 ImportPayeeIndex::numberOf(DenseNumbering<QStringView>& numbers, QStringView text, quint32 hash,
                                  bool add)
{
    const qint32 found = numbers.find(text, hash);
    if (found >= 0 || !add)
        return found;
    return addNumber(numbers, text, hash);
}

// The text must not be numbered yet.
qint32 ImportPayeeIndex::addNumber(DenseNumbering<QStringView>& numbers, QStringView text, quint32 hash)
{
    constexpr qsizetype blockUnits = 64 * 1024;
    if (blocks.empty() || blockUsed + text.size() > blockUnits) {
        blocks.push_back(std::make_unique<char16_t[]>(size_t(std::max(blockUnits, text.size()))));
        blockUsed = 0;
    }
    char16_t* copy = blocks.back().get() + blockUsed;
    std::copy(text.utf16(), text.utf16() + text.size(), copy);
    blockUsed += text.size();
    const qint32 number = numbers.add(QStringView(copy, text.size()), hash);
    if (&numbers == &textNumbers)
        textLists.emplace_back();
    return number;
}

ImportPayeeIndex::List& ImportPayeeIndex::listOf(const Key& key)
{
    const quint32 hash = keyHash(key.parts, key.placeSet);
    qint32 number = keyNumbers.find(key, hash);
    if (number < 0) {
        number = keyNumbers.add(key, hash);
        keyLists.emplace_back();
    }
    return keyLists[size_t(number)];
}

void ImportPayeeIndex::numberText(QStringView text, bool add, Numbers& numbers)
{
    numbers.wholeHash = textHash(text);
    numbers.whole = numberOf(textNumbers, text, numbers.wholeHash, add);
    if (placeSets.empty())
        return;
    numbers.words = pytoWords(text);
    for (int place = 0; place < numbers.words.count; ++place) {
        const QStringView word = numbers.words.words[size_t(place)];
        numbers.wordHash[size_t(place)] = textHash(word);
        numbers.word[size_t(place)] = numberOf(wordNumbers, word, numbers.wordHash[size_t(place)], add);
    }
}

void ImportPayeeIndex::keysOf(const Numbers& numbers, std::vector<Key>& keys) const
{
    keys.clear();
    for (const int placeSet : placeSets) {
        if (!hasPlaces(placeSet, numbers.words))
            continue;
        Key key{{unused, unused, unused, unused}, quint32(placeSet)};
        bool known = true;
        for (int place = 0; place < 4; ++place) {
            if (placeSet & (1 << place)) {
                known = known && numbers.word[size_t(place)] >= 0;
                key.parts[size_t(place)] = quint32(numbers.word[size_t(place)]);
            }
        }
        // A word never seen is in no record's bank payee: nothing is listed under the key.
        if (known)
            keys.push_back(key);
    }
}

void ImportPayeeIndex::list(qint32 id, const Numbers& numbers, qint32 envelope)
{
    listings.insert(id, Listing{numbers.whole, envelope});
    enter(textLists[size_t(numbers.whole)], envelope);
    keysOf(numbers, scratch);
    for (const Key& key : scratch)
        enter(listOf(key), envelope);
}

void ImportPayeeIndex::unlist(const Numbers& numbers, qint32 envelope)
{
    withdraw(textLists[size_t(numbers.whole)], envelope);
    keysOf(numbers, scratch);
    for (const Key& key : scratch)
        withdraw(listOf(key), envelope);
}

void ImportPayeeIndex::note(qint32 id, QStringView bankPyto, qint32 envelope, const QDate& date)
{
    if (id < 0 || date < cutoff)
        return;
    const QStringView text = keptText(bankPyto);
    const auto listed = listings.constFind(id);
    if (listed != listings.cend() && listed->text >= 0) {
        const Listing old = *listed;
        const QStringView oldText = textNumbers.key(old.text);
        if (oldText == text)
            return;
        Numbers numbers;
        numberText(oldText, false, numbers);
        unlist(numbers, old.envelope);
    } else {
        // Every record is 0 alike or more, whatever its bank payee.
        enter(everyRecord, envelope);
    }
    Numbers numbers;
    numberText(text, true, numbers);
    list(id, numbers, envelope);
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

void ImportPayeeIndex::lookUp(const Numbers& numbers, bool& found, bool& mixed, qint32& envelope)
{
    if (numbers.whole >= 0)
        combine(textLists[size_t(numbers.whole)], found, mixed, envelope);
    if (mixed)
        return;
    keysOf(numbers, scratch);
    for (const Key& key : scratch) {
        const qint32 number = keyNumbers.find(key, keyHash(key.parts, key.placeSet));
        if (number >= 0)
            combine(keyLists[size_t(number)], found, mixed, envelope);
        if (mixed)
            return;
    }
}

qint32 ImportPayeeIndex::guessed(bool found, bool mixed, qint32 envelope, qint32 defaultEnvelope) const
{
    if (!found || mixed || envelope == -1)
        return defaultEnvelope;
    return envelope;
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
        Numbers numbers;
        numberText(payee, false, numbers);
        lookUp(numbers, found, mixed, envelope);
    }
    return guessed(found, mixed, envelope, defaultEnvelope);
}

qint32 ImportPayeeIndex::settle(qint32 id, const QString& payee, const QDate& date, qint32 defaultEnvelope)
{
    // The one lookup serves both only where the record is listed under the payee as it is
    // (not cut short, not listed before) and the lists decide the guess.
    const bool shared = threshold >= 0 && threshold < 100 && id >= 0 && date >= cutoff
                        && keptText(payee).size() == payee.size() && listings.value(id).text < 0;
    if (!shared) {
        const qint32 envelope = guess(payee, defaultEnvelope);
        note(id, payee, envelope, date);
        return envelope;
    }
    Numbers numbers;
    numberText(payee, false, numbers);
    bool found = false;
    bool mixed = false;
    qint32 envelope = -1;
    lookUp(numbers, found, mixed, envelope);
    envelope = guessed(found, mixed, envelope, defaultEnvelope);

    // The texts and words never seen are numbered now; a word that comes twice is
    // numbered at its first place.
    if (numbers.whole < 0)
        numbers.whole = addNumber(textNumbers, payee, numbers.wholeHash);
    for (int place = 0; place < numbers.words.count; ++place) {
        if (numbers.word[size_t(place)] < 0)
            numbers.word[size_t(place)] = numberOf(wordNumbers, numbers.words.words[size_t(place)],
                                                   numbers.wordHash[size_t(place)], true);
    }
    enter(everyRecord, envelope);
    list(id, numbers, envelope);
    return envelope;
}
