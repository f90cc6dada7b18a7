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

// The keys are the texts themselves, so no two payees ever share one by chance. A key of a
// whole text starts with the unit 0, a key of words with the number of its place set, and
// words hold no blank, which ends each of them.
QString textKey(QStringView text)
{
    QString key;
    key.reserve(text.size() + 1);
    key.append(QChar(u'\0'));
    key.append(text);
    return key;
}

QString wordsKey(int placeSet, const PytoWords& words)
{
    QString key;
    key.append(QChar(char16_t(placeSet)));
    for (int place = 0; place < words.count; ++place) {
        if (placeSet & (1 << place)) {
            key.append(words.words[size_t(place)]);
            key.append(QLatin1Char(' '));
        }
    }
    return key;
}

// A bank payee as a record's array keeps it: up to the first zero unit, at most 63 units.
QStringView keptText(QStringView text)
{
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    return text.first(std::min<qsizetype>(zero < 0 ? text.size() : zero, XData::textSize - 1));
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

std::vector<QString> ImportPayeeIndex::keysOf(QStringView text) const
{
    std::vector<QString> keys{textKey(text)};
    if (placeSets.empty())
        return keys;
    const PytoWords words = pytoWords(text);
    for (const int placeSet : placeSets) {
        if (hasPlaces(placeSet, words))
            keys.push_back(wordsKey(placeSet, words));
    }
    return keys;
}

void ImportPayeeIndex::note(qint32 id, QStringView bankPyto, qint32 envelope, const QDate& date)
{
    if (id < 0 || date < cutoff)
        return;
    const QStringView text = keptText(bankPyto);
    if (size_t(id) >= listings.size())
        listings.resize(size_t(id) + 1);
    Listing& listing = listings[size_t(id)];
    const bool listed = listing.generation != 0;
    if (listed) {
        if (listing.bankPyto == text)
            return;
        for (const QString& key : keysOf(listing.bankPyto))
            withdraw(lists[key], listing.envelope);
    }
    listing.bankPyto = text.toString();
    listing.envelope = envelope;
    listing.generation = ++generations;
    // Every record is 0 alike or more, whatever its bank payee.
    if (!listed)
        enter(everyRecord, id, envelope);
    for (const QString& key : keysOf(text))
        enter(lists[key], id, envelope);
}

void ImportPayeeIndex::enter(List& list, qint32 id, qint32 envelope)
{
    list.members.emplace_back(id, listings[size_t(id)].generation);
    if (list.count == 0 && list.others == 0) {
        list.envelope = envelope;
        list.count = 1;
    } else if (envelope == list.envelope) {
        ++list.count;
    } else {
        ++list.others;
    }
}

void ImportPayeeIndex::withdraw(List& list, qint32 envelope)
{
    if (envelope == list.envelope && list.count > 0)
        --list.count;
    else
        --list.others;
    if (list.count == 0 && list.others > 0)
        recount(list);
}

void ImportPayeeIndex::recount(List& list)
{
    // Only the members entered under the record's present listing still count.
    list.members.erase(std::remove_if(list.members.begin(), list.members.end(),
                                      [this](const std::pair<qint32, quint32>& member) {
                                          return listings[size_t(member.first)].generation != member.second;
                                      }),
                       list.members.end());
    list.count = 0;
    list.others = 0;
    for (const auto& member : list.members) {
        const qint32 envelope = listings[size_t(member.first)].envelope;
        if (list.count == 0) {
            list.envelope = envelope;
            list.count = 1;
        } else if (envelope == list.envelope) {
            ++list.count;
        } else {
            ++list.others;
        }
    }
}

void ImportPayeeIndex::combine(const List& list, bool& found, bool& mixed, qint32& envelope) const
{
    if (list.count == 0)
        return;
    if (list.others > 0) {
        mixed = true;
    } else if (!found) {
        found = true;
        envelope = list.envelope;
    } else if (list.envelope != envelope) {
        mixed = true;
    }
}

qint32 ImportPayeeIndex::guess(const QString& payee, qint32 defaultEnvelope) const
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
        for (const QString& key : keysOf(payee)) {
            const auto list = lists.constFind(key);
            if (list != lists.cend())
                combine(*list, found, mixed, envelope);
            if (mixed)
                break;
        }
    }
    if (!found || mixed || envelope == -1)
        return defaultEnvelope;
    return envelope;
}
