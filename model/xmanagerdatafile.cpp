// Section A of the data file, the transaction records, and the marks of live records that
// the file does not keep.

#include "model/xmanager.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>

#include "foundation/ovrefusal.h"
#include "model/xitem.h"

namespace {

constexpr qint32 currentSectionVersion = 6;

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
        throw ovRefused(QString("XManager version too big"));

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
            if (xid < 0 || xid >= count || listed[size_t(xid)] || !manager.records[size_t(xid)].isFree())
                return fail(stream, manager);
            listed[size_t(xid)] = 1;
            manager.freeXids.append(xid);
        }
    } else {
        for (qint32 xid = 0; xid < count; ++xid) {
            if (manager.records[size_t(xid)].isFree())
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
    // Only a slot written or appended since it was last looked at can have gained a mark; a
    // listed slot that has lost its mark leaves the list.
    refreshIndexes();
    std::sort(markedXids.begin(), markedXids.end());
    std::vector<XRecordMarks> marks;
    size_t kept = 0;
    for (const qint32 xid : markedXids) {
        const XData& record = records[size_t(xid)];
        if (holdsUnstoredMarks(record)) {
            marks.push_back(XRecordMarks{xid, record.actCleared, record.envCleared, record.imported});
            markedXids[kept++] = xid;
        } else {
            markListed[size_t(xid)] = 0;
        }
    }
    markedXids.resize(kept);
    return marks;
}

void XManager::restoreMarks(const std::vector<XRecordMarks>& marks)
{
    // A side comes back pending only where the file brought it back cleared: a record that
    // is not the one marked keeps what it has.
    const auto pending = [](qint32 marked, qint32 read) { return marked == Pending && read == Cleared; };
    for (const XRecordMarks& mark : marks) {
        if (mark.xid < 0 || mark.xid >= slotCount() || records[size_t(mark.xid)].isFree())
            continue;
        XData& record = writableData(mark.xid);
        if (pending(mark.actCleared, record.actCleared))
            record.actCleared = Pending;
        if (pending(mark.envCleared, record.envCleared))
            record.envCleared = Pending;
        record.imported = mark.imported;
    }
}
