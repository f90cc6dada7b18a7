#include "model/velmoradata.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSet>
#include <QUuid>
#include <QtEndian>

#include <zlib.h>

#include <cstring>
#include <vector>

#include "foundation/ovcontenthash.h"
#include "foundation/ovdate.h"
#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovregularfile.h"
#include "foundation/ovsafefile.h"
#include "model/xfilter.h"

namespace {

const quint32 magicNumber = VelmoraData::fileMagic;
const qint32 payloadStreamVersion = 12;
const qint32 fileVersion = 19;
const qint32 headerVersion = 3;

// The oldest payload stream version read: below it Qt lays values out as Qt 3 did.
const qint32 oldestStreamVersion = QDataStream::Qt_4_0;

// zlib cannot expand data by more than about 1032 to 1; a size field claiming more
// than that is damage.
const qint64 maxInflateRatio = 1040;

// The payload of a data file as a device: inflated from the file one buffer at a time as
// the section readers ask for it, never beyond the size that the file claims, so that a
// load holds the records it builds and two small buffers, never the whole payload. A
// stream that holds more than the claim breaks the device as soon as inflating reaches
// past it; finish() then tells whether the stream ended exactly at the claim.
class PayloadInflater : public QIODevice
{
public:
    PayloadInflater(QIODevice& source, qint64 compressedBytes, qint64 claimedBytes)
        : source(source)
        , compressedLeft(compressedBytes)
        , claimed(claimedBytes)
        , input(inputBytes)
        , output(outputBytes)
    {
        broken = inflateInit(&z) != Z_OK;
        initialised = !broken;
    }

    ~PayloadInflater() override
    {
        if (initialised)
            inflateEnd(&z);
    }

    PayloadInflater(const PayloadInflater&) = delete;
    PayloadInflater& operator=(const PayloadInflater&) = delete;

    // The section readers hold counts against size() - pos(), so the device must not be
    // sequential; it only ever moves forward.
    bool isSequential() const override { return false; }
    qint64 size() const override { return claimed; }

    bool seek(qint64 position) override
    {
        const qint64 current = pos();
        if (position < current || position > claimed)
            return false;
        for (qint64 left = position - current; left > 0;) {
            if (windowBegin == windowEnd && !fill())
                return false;
            const qint64 n = qMin(left, windowEnd - windowBegin);
            windowBegin += n;
            left -= n;
        }
        return QIODevice::seek(position);
    }

    // True when the whole stream was sound and is used up: every claimed byte was read,
    // the stream ends right there with a good checksum, and no compressed byte follows.
    bool finish()
    {
        if (broken || pos() != claimed || windowBegin != windowEnd)
            return false;
        // No output is allowed any more; fill() breaks the device at the first byte.
        while (!ended && !broken)
            fill();
        return ended && !broken && z.avail_in == 0 && compressedLeft == 0;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 copied = 0;
        while (copied < maxSize) {
            if (windowBegin == windowEnd && !fill())
                break;
            const qint64 n = qMin(maxSize - copied, windowEnd - windowBegin);
            std::memcpy(data + copied, output.data() + windowBegin, size_t(n));
            windowBegin += n;
            copied += n;
        }
        return copied == 0 && broken ? -1 : copied;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // zlib copies the output of every call into its 32 KB window as well; an output buffer
    // several times larger keeps that second copy a small share of the work.
    static constexpr qint64 inputBytes = 64 * 1024;
    static constexpr qint64 outputBytes = 256 * 1024;

    // Inflates the next bytes into the empty window. Room is left for one byte beyond the
    // claim, so that a stream holding more than it claims is caught the moment it does.
    bool fill()
    {
        windowBegin = windowEnd = 0;
        if (broken || ended)
            return false;
        const qint64 allowed = claimed - inflated;
        const uInt room = uInt(qMin(outputBytes, allowed + 1));
        qint64 produced = 0;
        while (produced == 0 && !ended && !broken) {
            if (z.avail_in == 0 && compressedLeft > 0) {
                const qint64 n = source.read(input.data(), qMin(inputBytes, compressedLeft));
                if (n <= 0) {
                    broken = true; // the file ends inside the payload
                    break;
                }
                compressedLeft -= n;
                z.next_in = reinterpret_cast<Bytef*>(input.data());
                z.avail_in = uInt(n);
            }
            z.next_out = reinterpret_cast<Bytef*>(output.data());
            z.avail_out = room;
            const int result = inflate(&z, Z_NO_FLUSH);
            produced = qint64(room - z.avail_out);
            if (result == Z_STREAM_END)
                ended = true;
            else if (result == Z_BUF_ERROR && produced == 0 && z.avail_in == 0 && compressedLeft == 0)
                broken = true; // the stream stops before its end
            else if (result != Z_OK && result != Z_BUF_ERROR)
                broken = true; // damaged data, bad checksum, no memory
        }
        if (produced > allowed)
            broken = true;
        if (broken)
            return false;
        inflated += produced;
        windowEnd = produced;
        return produced > 0;
    }

    QIODevice& source;
    qint64 compressedLeft;
    qint64 claimed;
    qint64 inflated = 0;
    std::vector<char> input;
    std::vector<char> output;
    qint64 windowBegin = 0; // the inflated bytes not yet read: output[windowBegin, windowEnd)
    qint64 windowEnd = 0;
    z_stream z = {};
    bool initialised = false;
    bool ended = false;
    bool broken = false;
};

// The compressed payload of a data file made as the section writers write: whatever they
// write is gathered in a small buffer and deflated from there, so a save holds that buffer
// and the compressed bytes, never the whole payload. The result is what qCompress gives for
// the payload in one piece (its length as a big-endian quint32, then the zlib stream at the
// default level): deflate's output does not depend on how its input is handed to it as long
// as nothing is flushed before the end.
class PayloadDeflater : public QIODevice
{
public:
    explicit PayloadDeflater(QByteArray& compressed)
        : compressed(compressed)
        , input(inputBytes)
    {
        broken = deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK;
        initialised = !broken;
        compressed = QByteArray(sizeBytes, '\0');
    }

    ~PayloadDeflater() override
    {
        if (initialised)
            deflateEnd(&z);
    }

    PayloadDeflater(const PayloadDeflater&) = delete;
    PayloadDeflater& operator=(const PayloadDeflater&) = delete;

    // Ends the stream and puts the payload's length in front; false when deflating failed.
    bool finish()
    {
        // qCompress gives an empty payload as its length alone, as the constructor left it.
        if (!broken && written == 0)
            return true;
        if (!broken)
            deflateBuffered(Z_FINISH);
        if (broken)
            return false;
        qToBigEndian<quint32>(quint32(written), compressed.data());
        return true;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 length) override
    {
        for (qint64 copied = 0; copied < length && !broken;) {
            const qint64 n = qMin(length - copied, inputBytes - buffered);
            std::memcpy(input.data() + buffered, data + copied, size_t(n));
            buffered += n;
            copied += n;
            if (buffered == inputBytes)
                deflateBuffered(Z_NO_FLUSH);
        }
        if (broken)
            return -1;
        written += length;
        return length;
    }

private:
    static constexpr qint64 inputBytes = 256 * 1024;
    static constexpr qint64 outputStep = 256 * 1024;
    static constexpr int sizeBytes = 4;

    // Deflates the buffered input, growing the output as zlib fills it.
    void deflateBuffered(int flush)
    {
        z.next_in = reinterpret_cast<Bytef*>(input.data());
        z.avail_in = uInt(buffered);
        for (;;) {
            const qsizetype used = compressed.size();
            compressed.resize(used + outputStep);
            z.next_out = reinterpret_cast<Bytef*>(compressed.data() + used);
            z.avail_out = uInt(outputStep);
            const int result = deflate(&z, flush);
            compressed.resize(compressed.size() - qsizetype(z.avail_out));
            // Without flushing, all is out once the input is used up with room to spare.
            if (flush == Z_FINISH ? result == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0)
                break;
            if (result != Z_OK) {
                broken = true;
                break;
            }
        }
        buffered = 0;
    }

    QByteArray& compressed;
    std::vector<char> input;
    qint64 buffered = 0;
    qint64 written = 0;
    z_stream z = {};
    bool initialised = false;
    bool broken = false;
};

QString shownPath(const QString& path)
{
    QString shown = path;
    shown.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return shown;
}

bool isSectionVersionMessage(const QString& message)
{
    return message == QLatin1String("XManager version too big")
           || message == QLatin1String("Envelope version too big")
           || message == QLatin1String("Account version too big");
}

} // namespace

VelmoraData::VelmoraData()
    : VelmoraData(VelmoraSettings::Store::PerUser)
{}

VelmoraData::VelmoraData(VelmoraSettings::Store store)
    : settings(store)
    , manager(nullptr)
    , envelopes()
    , accounts()
    , templates()
    , created(ovToday())
{
    static const int typeId = qRegisterMetaType<VelmoraData>("VelmoraData");
    Q_UNUSED(typeId);

    // A transaction may not name a group; the store asks the account tree through this
    // seam so that it needs no knowledge of the tree itself.
    manager.setAccountGroupCheck([this](qint32 id) { return accounts.isGroup(id); });
    // Likewise how to ask both trees whether a change keeps every balance one they can hold.
    manager.setBookingCheck([this](const std::vector<XData>& removed, const std::vector<XData>& added) {
        accounts.checkRoom(removed, added);
        envelopes.checkRoom(removed, added);
    });

    // Order matters: the document is marked modified first, then envelope balances move,
    // then account balances; deleted envelopes re-home their transactions before the
    // templates hear of it, and deleted accounts lose theirs before the templates do.
    bool ok = true;
    ok &= bool(connect(&manager, SIGNAL(xItemChanged(XItem&, XData)), this, SLOT(setModified())));
    ok &= bool(connect(&manager, SIGNAL(xItemCreated(XItem&)), this, SLOT(setModified())));
    ok &= bool(connect(&manager, SIGNAL(xItemDeleted(XItem&)), this, SLOT(setModified())));
    ok &= bool(connect(&envelopes, SIGNAL(envelopeChanged(int, EnvelopeChange)), this, SLOT(setModified())));
    ok &= bool(connect(&accounts, SIGNAL(accountChanged(int, AccountChange)), this, SLOT(setModified())));
    ok &= bool(connect(&templates, SIGNAL(changed()), this, SLOT(setModified())));
    ok &= bool(connect(&settings, SIGNAL(modifiedData()), this, SLOT(setModified())));
    ok &= bool(connect(&manager, SIGNAL(xItemChanged(XItem&, XData)), &envelopes,
                       SLOT(xItemChanged(XItem&, XData))));
    ok &= bool(connect(&manager, SIGNAL(xItemCreated(XItem&)), &envelopes, SLOT(xItemCreated(XItem&))));
    ok &= bool(connect(&manager, SIGNAL(xItemDeleted(XItem&)), &envelopes, SLOT(xItemDeleted(XItem&))));
    ok &= bool(
        connect(&envelopes, SIGNAL(envelopeDeleted(int, int)), &manager, SLOT(envelopeDeleted(int, int))));
    ok &= bool(
        connect(&envelopes, SIGNAL(envelopeDeleted(int, int)), &templates, SLOT(envelopeDeleted(int, int))));
    ok &= bool(connect(&accounts, SIGNAL(accountDeleted(int)), &manager, SLOT(accountDeleted(int))));
    ok &= bool(connect(&accounts, SIGNAL(accountDeleted(int)), &templates, SLOT(accountDeleted(int))));
    ok &= bool(
        connect(&manager, SIGNAL(xItemChanged(XItem&, XData)), &accounts, SLOT(xItemChanged(XItem&, XData))));
    ok &= bool(connect(&manager, SIGNAL(xItemCreated(XItem&)), &accounts, SLOT(xItemCreated(XItem&))));
    ok &= bool(connect(&manager, SIGNAL(xItemDeleted(XItem&)), &accounts, SLOT(xItemDeleted(XItem&))));
    // A missing connection would let balances silently drift from the transactions.
    if (!ok)
        qFatal("VelmoraData: a document connection could not be made.");
}

VelmoraData::~VelmoraData() = default;

void VelmoraData::setModified(bool value)
{
    modified = value;
}

void VelmoraData::clear()
{
    manager.clear();
    envelopes.clear();
    accounts.clear();
    settings.resetFileSettings();
    templates.clear();
    modified = false;
    sessionCount = 0;
    created = ovToday();
}

qint32 VelmoraData::envelopeMergeClash(const QList<qint32>& ids, qint32 newId)
{
    auto breaks = [&](const XTemplate& before) {
        if (!before.validate(accounts, envelopes).valid)
            return false;
        XTemplate after(before);
        for (const qint32 id : ids)
            after.replaceEnvelope(id, newId);
        return !after.validate(accounts, envelopes).valid;
    };
    // A split line gives the template of its whole split: each transaction is looked at
    // once, however many of its lines the envelopes hold.
    QSet<qint32> seen;
    for (const qint32 id : ids) {
        XFilterEnvelope filter(id);
        const XIndex rows = manager.query(XTotalKind::NoTotal, filter, XSortSpec(), XNameMaps());
        for (const XIndexItem& row : rows) {
            const qint32 whole = manager.transactionRecord(row.xid);
            if (seen.contains(whole))
                continue;
            seen.insert(whole);
            if (breaks(XTemplate(*manager.item(row.xid))))
                return id;
        }
        for (const XTemplate& t : std::as_const(templates.templates)) {
            if (t.usesEnvelope(id) && breaks(t))
                return id;
        }
    }
    return -1;
}

QByteArray VelmoraData::payload() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeSections(buffer);
    return bytes;
}

bool VelmoraData::writeSections(QIODevice& payload) const
{
    QDataStream out(&payload);
    out.setVersion(payloadStreamVersion);
    out.setByteOrder(QDataStream::BigEndian);
    out << manager << envelopes << accounts << settings << templates;
    return out.status() == QDataStream::Ok;
}

QString VelmoraData::notDataMessage(const QString& path)
{
    return tr("The file \"%1\" does not appear to be a Velmora data file.").arg(shownPath(path));
}

void VelmoraData::openDataFile(const QString& path, QFile& file)
{
    // Only a regular file can be a data file: opening a FIFO waits for a writer for ever,
    // and a device or a folder holds no budget.
    if (!QFileInfo(path).isFile())
        throw ovRefused(notDataMessage(path));

    // The path may be swapped between the look above and the open; the open looks again at
    // what it opened.
    if (ovOpenRegularFile(path, file) != OvRegularFile::Opened)
        throw ovRefused(notDataMessage(path));
}

void VelmoraData::load(const QString& path)
{
    QFile file;
    openDataFile(path, file);
    load(file, path);
}

QByteArray VelmoraData::digestOf(const QString& path)
{
    QFile file;
    if (ovOpenRegularFile(path, file) != OvRegularFile::Opened)
        return QByteArray();
    return ovContentDigest(file);
}

void VelmoraData::restore(const QString& path, const QByteArray& digest)
{
    QFile file;
    openDataFile(path, file);
    // Checking the bytes costs one pass over the compressed file; reading them into a
    // scratch document first would hold two budgets at once and parse the file twice.
    // The same open file is then loaded: what was checked is what is read, even should
    // the name be removed meanwhile.
    if (digest.isEmpty() || ovContentDigest(file) != digest || !file.seek(0))
        throw ovRefused(notDataMessage(path));
    load(file, path);
}

void VelmoraData::load(QIODevice& device, const QString& path)
{
    const QString corrupt = tr("The file \"%1\" is corrupt.").arg(shownPath(path));

    QDataStream in(&device);
    in.setVersion(payloadStreamVersion);
    in.setByteOrder(QDataStream::BigEndian);

    quint32 magic = 0;
    in >> magic;
    if (in.status() != QDataStream::Ok || magic != magicNumber)
        throw ovRefused(notDataMessage(path));

    qint32 streamVersion = 0;
    qint32 version = 0;
    qint32 header = 0;
    in >> streamVersion >> version >> header;
    if (header > 1) {
        qint32 count = 0;
        in >> count;
        if (in.status() == QDataStream::Ok)
            sessionCount = count;
    }
    if (header > 2) {
        QDate date;
        in >> date;
        if (in.status() == QDataStream::Ok)
            created = date;
    }
    if (in.status() != QDataStream::Ok) {
        clear();
        throw ovRefused(corrupt);
    }
    if (streamVersion > payloadStreamVersion || version >= 20)
        throw ovRefused(tr("This file was last saved with a newer version of Velmora. Update Velmora to the "
                           "newer version."));
    // Below the oldest version read, values are laid out as Qt 3 did; no data file holds
    // such a payload, and below 1 there is no Qt stream version at all.
    if (streamVersion < oldestStreamVersion) {
        clear();
        throw ovRefused(corrupt);
    }

    // The payload is a byte array: its length, then the size it inflates to (big-endian),
    // then one zlib stream. The array must be the rest of the file.
    quint32 length = 0;
    quint32 claimed = 0;
    in >> length;
    const bool lengthFits = device.isSequential() || qint64(length) == device.bytesAvailable();
    if (in.status() != QDataStream::Ok || length == 0xFFFFFFFF || length <= 4 || !lengthFits) {
        clear();
        throw ovRefused(corrupt);
    }
    in >> claimed;
    if (in.status() != QDataStream::Ok || claimed == 0
        || qint64(claimed) > qint64(length) * maxInflateRatio) {
        clear();
        throw ovRefused(corrupt);
    }

    PayloadInflater payload(device, qint64(length) - 4, qint64(claimed));
    payload.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    const bool sound = readSections(payload, streamVersion) && payload.finish() && device.atEnd();
    if (!sound) {
        clear();
        throw ovRefused(corrupt);
    }

    modified = false;
    ++sessionCount;

    if (!checkIntegrity()) {
        clear();
        throw ovRefused(corrupt);
    }
}

bool VelmoraData::readSections(QIODevice& payload, int streamVersion)
{
    QDataStream in(&payload);
    in.setVersion(streamVersion);
    in.setByteOrder(QDataStream::BigEndian);

    // A reader that meets damage it cannot represent marks the stream corrupt or throws
    // a message of its own; only the three version refusals reach the caller as they are.
    try {
        in >> manager;
        if (in.status() == QDataStream::Ok)
            in >> envelopes;
        if (in.status() == QDataStream::Ok)
            in >> accounts;
        if (in.status() == QDataStream::Ok)
            in >> settings;
        if (in.status() == QDataStream::Ok)
            templates.read(in);
        return in.status() == QDataStream::Ok && in.atEnd();
    } catch (const OvRefusal& refusal) {
        if (isSectionVersionMessage(refusal.text))
            throw;
    } catch (const std::exception&) {}
    return false;
}

void VelmoraData::save(const QString& path)
{
    writeFile(path, false);
    modified = false;
}

QString VelmoraData::problemSavingMessage(const QString& path, const QString& reason)
{
    // A reason the writer knows replaces the guesses of the general message.
    if (!reason.isEmpty())
        return tr("Problem saving \"%1\". %2 The file there is as it was before this save. You can also "
                  "use the Save As option to save it someplace else.")
            .arg(shownPath(path), reason);

    return tr("Problem saving \"%1\". Make sure it is not write protected, or that "
              "the disk is not full. You can also use the Save As option to save it "
              "someplace else.")
        .arg(shownPath(path));
}

void VelmoraData::checkWritable(const QString& path, bool snapshot)
{
    const QString problem = integrityProblem();
    if (problem.isEmpty())
        return;
    if (snapshot)
        throw ovRefused(tr("Velmora did not take a copy of the budget, because the copy could not be opened "
                           "again. %1 Nothing was written.")
                            .arg(problem));
    throw ovRefused(tr("Velmora did not save \"%1\", because the budget could not be opened again. %2 "
                       "Nothing was written: the file and its backups are as they were.")
                        .arg(shownPath(path), problem));
}

void VelmoraData::writeFile(const QString& path, bool ownerOnly, QString* reason)
{
    // The last guard: what would not open again is never written, whatever let it in.
    checkWritable(path, ownerOnly);

    QByteArray compressed;
    {
        PayloadDeflater deflater(compressed);
        deflater.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        if (!writeSections(deflater) || !deflater.finish())
            throw ovRefused(problemSavingMessage(path));
    }

    // The old file stays in place until the new one is complete on disk, so a failure at
    // any point below leaves the user's last good copy untouched. A snapshot goes to a new
    // name in a folder of this run, for the owner alone from its first byte.
    OvSafeFile file(path);
    file.setOwnerOnly(ownerOnly);
    file.setForThisRunOnly(ownerOnly);
    if (!file.open()) {
        if (reason)
            *reason = file.errorReason();
        throw ovRefused(problemSavingMessage(path, file.errorReason()));
    }
    QDataStream out(&file.device());
    out.setVersion(payloadStreamVersion);
    out.setByteOrder(QDataStream::BigEndian);
    out << magicNumber << payloadStreamVersion << fileVersion << headerVersion << sessionCount << created
        << compressed;
    if (out.status() != QDataStream::Ok || !file.commit()) {
        const QString why = file.errorReason();
        file.cancel();
        if (reason)
            *reason = why;
        throw ovRefused(problemSavingMessage(path, why));
    }
}

QString VelmoraData::newSnapshotPath(const QString& folder)
{
    const QString path =
        folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithBraces) + QLatin1String(".vmq");
    // Qt answers an empty temporary path when TMPDIR names no folder; the snapshot would
    // then land in the root folder, where closing would not look for it.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw ovRefused(problemSavingMessage(path));
    return path;
}

QString VelmoraData::saveSnapshot()
{
    return saveSnapshot(QDir::tempPath());
}

QString VelmoraData::saveSnapshot(const QString& folder, QString* reason)
{
    const QString path = newSnapshotPath(folder);
    writeFile(path, true, reason);
    modified = false;
    return path;
}

QString VelmoraData::saveSnapshotOf(QIODevice& dataFile, const QString& folder, QString* reason)
{
    const QString path = newSnapshotPath(folder);
    OvSafeFile snapshot(path);
    // For the owner alone before a byte is in it.
    snapshot.setOwnerOnly(true);
    snapshot.setForThisRunOnly(true);
    const bool written = snapshot.open() && dataFile.seek(0)
                         && snapshot.copyFrom(dataFile) == OvCopyResult::Done && snapshot.commit();
    if (!written) {
        const QString why = snapshot.errorReason();
        snapshot.cancel();
        if (reason)
            *reason = why;
        throw ovRefused(problemSavingMessage(path, why));
    }
    return path;
}
