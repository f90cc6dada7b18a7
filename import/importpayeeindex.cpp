#include "import/importpayeeindex.h"

#include <QHashFunctions>

#include "import/pytosimilarity.h"
#include "import/ximportfilter.h"
#include "model/xmanager.h"

namespace {

// The sets of word places, as bit masks over the four places; 0 stands for the whole text.
constexpr int placeSets = 16;

quint64 textKey(QStringView text)
{
    return quint64(qHash(text, size_t(0x5bd1e995)));
}

quint64 wordsKey(int placeSet, const PytoWords& words)
{
    size_t hash = size_t(placeSet) * size_t(0x9e3779b97f4a7c15ull);
    for (int place = 0; place < words.count; ++place) {
        if (placeSet & (1 << place))
            hash = qHash(words.words[size_t(place)], hash ^ (hash >> 17) ^ size_t(place + 1));
    }
    return quint64(hash);
}

// Whether the text has a word at every place of the set.
bool hasPlaces(int placeSet, const PytoWords& words)
{
    return placeSet < (1 << words.count);
}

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

} // namespace

ImportPayeeIndex::ImportPayeeIndex(const XManager& manager, qint32 accountId, const QDate& cutoff)
    : manager(manager)
    , account(accountId)
    , cutoff(cutoff)
{
    XImportFilter filter(accountId, cutoff);
    const XIndex rows = manager.query(XTotalKind::NoTotal, filter, XSortSpec(), XNameMaps());
    everyRecord.reserve(size_t(rows.size()));
    for (const XIndexItem& row : rows)
        add(row.xid, manager.data(row.xid));
}

bool ImportPayeeIndex::takesPart(const XData& record) const
{
    return record.type != 0 && !record.deleting && record.account == account && record.date >= cutoff;
}

void ImportPayeeIndex::add(qint32 xid, const XData& record)
{
    const QStringView bankPyto = recordText(record.bankPyto);
    const PytoWords words = pytoWords(bankPyto);
    lists[textKey(bankPyto)].push_back(xid);
    for (int placeSet = 1; placeSet < placeSets && hasPlaces(placeSet, words); ++placeSet)
        lists[wordsKey(placeSet, words)].push_back(xid);
    everyRecord.push_back(xid);
}

void ImportPayeeIndex::noteRecord(qint32 xid)
{
    const XData& record = manager.data(xid);
    if (takesPart(record))
        add(xid, record);
}

qint32 ImportPayeeIndex::guess(const QString& payee, qint32 threshold, qint32 defaultEnvelope)
{
    // Not even an equal text is more alike than this.
    if (threshold >= 100)
        return defaultEnvelope;

    if (seen.size() < size_t(manager.slotCount()))
        seen.resize(size_t(manager.slotCount()), 0);
    if (++stamp == 0) {
        std::fill(seen.begin(), seen.end(), 0);
        stamp = 1;
    }

    const PytoWords words = pytoWords(payee);
    bool found = false;
    qint32 envelope = -1;
    // Looks at one record; false once two records of different envelopes were found.
    const auto look = [&](qint32 xid) {
        if (seen[size_t(xid)] == stamp)
            return true;
        seen[size_t(xid)] = stamp;
        const XData& record = manager.data(xid);
        if (!takesPart(record))
            return true;
        const QStringView bankPyto = recordText(record.bankPyto);
        if (pytoSimilarity(payee, words, bankPyto, pytoWords(bankPyto)) <= threshold)
            return true;
        if (!found) {
            found = true;
            envelope = record.envelope;
            return true;
        }
        return record.envelope == envelope;
    };
    const auto lookAll = [&](const std::vector<qint32>& xids) {
        for (const qint32 xid : xids) {
            if (!look(xid))
                return false;
        }
        return true;
    };
    const auto lookUnder = [&](quint64 key) {
        const auto list = lists.find(key);
        return list == lists.end() || lookAll(list->second);
    };

    bool oneEnvelope = true;
    if (threshold < 0) {
        // Every record is at least 0 alike.
        oneEnvelope = lookAll(everyRecord);
    } else {
        oneEnvelope = lookUnder(textKey(payee));
        for (int placeSet = 1; oneEnvelope && placeSet < placeSets && hasPlaces(placeSet, words);
             ++placeSet) {
            if (decidesAlone(placeSet, threshold))
                oneEnvelope = lookUnder(wordsKey(placeSet, words));
        }
    }
    if (!found || !oneEnvelope || envelope == -1)
        return defaultEnvelope;
    return envelope;
}
