#include "model/velmoradata.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

#include "foundation/ovmoney.h"
#include "model/xfilter.h"

namespace {

const quint32 magicNumber = VelmoraData::fileMagic;
const qint32 payloadStreamVersion = 12;
const qint32 fileVersion = 19;
const qint32 headerVersion = 3;

// zlib cannot expand data by more than about 1032 to 1; a size field claiming more
// than that is damage, and believing it would allocate gigabytes before zlib fails.
const qint64 maxInflateRatio = 1040;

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

// The amount the integrity check compares: a balance in currency units brought back
// to hundredths by the program's one rounding rule.
qint64 hundredthsOf(double units)
{
    return toMoney(units).raw();
}

} // namespace

VelmoraData::VelmoraData()
    : settings()
    , manager(nullptr)
    , envelopes()
    , accounts()
    , templates()
    , created(QDate::currentDate())
{
    static const int typeId = qRegisterMetaType<VelmoraData>("VelmoraData");
    Q_UNUSED(typeId);

    // A transaction may not name a group; the store asks the account tree through this
    // seam so that it needs no knowledge of the tree itself.
    manager.setAccountGroupCheck([this](qint32 id) { return accounts.isGroup(id); });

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
    created = QDate::currentDate();
}

bool VelmoraData::checkIntegrity()
{
    // Several item checks answer a bad record by throwing; here that simply means the
    // budget does not hold together.
    try {
        const qint64 accountTotal = hundredthsOf(accounts.root.data(3).toDouble());
        const qint64 envelopeTotal = hundredthsOf(envelopes.root.balance() / 100.0);

        XFilterAccountDesc accountFilter(&accounts.root);
        XFilterEnvelopeDesc envelopeFilter(&envelopes.root);
        const qint64 accountSum = manager.sum(accountFilter);
        const qint64 envelopeSum = manager.sum(envelopeFilter);

        if (envelopeTotal != envelopeSum || accountTotal != accountSum || accountTotal != envelopeTotal)
            return false;
        if (!manager.validateAll())
            return false;
        return templates.validateAll(accounts, envelopes);
    } catch (const QString&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

QByteArray VelmoraData::payload() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(payloadStreamVersion);
    out.setByteOrder(QDataStream::BigEndian);
    out << manager << envelopes << accounts << settings << templates;
    return bytes;
}

void VelmoraData::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw tr("The file \"%1\" does not appear to be a Velmora data file.").arg(shownPath(path));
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
        throw tr("The file \"%1\" does not appear to be a Velmora data file.").arg(shownPath(path));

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
        throw corrupt;
    }
    if (streamVersion > payloadStreamVersion || version >= 20)
        throw tr(
            "This file was last saved with a newer version of Velmora. Update Velmora to the newer version.");
    // No Qt stream version is below 1; such a header is damage, not an old file.
    if (streamVersion < 1) {
        clear();
        throw corrupt;
    }

    QByteArray compressed;
    in >> compressed;
    if (in.status() != QDataStream::Ok || !device.atEnd() || compressed.size() <= 4) {
        clear();
        throw corrupt;
    }
    const qint64 claimed = (qint64(quint8(compressed[0])) << 24) | (qint64(quint8(compressed[1])) << 16)
                           | (qint64(quint8(compressed[2])) << 8) | qint64(quint8(compressed[3]));
    if (claimed == 0 || claimed > qint64(compressed.size()) * maxInflateRatio) {
        clear();
        throw corrupt;
    }
    const QByteArray bytes = qUncompress(compressed);
    compressed = QByteArray();
    if (bytes.isEmpty()) {
        clear();
        throw corrupt;
    }
    readPayload(bytes, streamVersion, path);
}

void VelmoraData::readPayload(const QByteArray& bytes, int streamVersion, const QString& path)
{
    const QString corrupt = tr("The file \"%1\" is corrupt.").arg(shownPath(path));

    QDataStream in(bytes);
    in.setVersion(streamVersion);
    in.setByteOrder(QDataStream::BigEndian);

    // A reader that meets damage it cannot represent marks the stream corrupt or throws
    // a message of its own; only the three version refusals reach the caller as they are.
    bool failed = false;
    try {
        in >> manager;
        if (in.status() == QDataStream::Ok)
            in >> envelopes;
        if (in.status() == QDataStream::Ok)
            in >> accounts;
        if (in.status() == QDataStream::Ok)
            in >> settings;
        if (in.status() == QDataStream::Ok)
            templates.read(in, accounts, envelopes);
        failed = in.status() != QDataStream::Ok || !in.atEnd();
    } catch (const QString& message) {
        if (isSectionVersionMessage(message))
            throw;
        failed = true;
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed) {
        clear();
        throw corrupt;
    }

    modified = false;
    ++sessionCount;

    if (!checkIntegrity()) {
        clear();
        throw corrupt;
    }
}

void VelmoraData::save(const QString& path)
{
    writeFile(path, false);
    modified = false;
}

QString VelmoraData::problemSavingMessage(const QString& path)
{
    return tr("Problem saving \"%1\". Make sure it is not write protected, or that "
              "the disk is not full. You can also use the Save As option to save it "
              "someplace else.")
        .arg(shownPath(path));
}

void VelmoraData::writeFile(const QString& path, bool ownerOnly)
{
    const QString problem = problemSavingMessage(path);

    const QByteArray compressed = qCompress(payload());

    // The old file stays in place until the new one is complete on disk, so a failure at
    // any point below leaves the user's last good copy untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw problem;
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        throw problem;
    }

    QDataStream out(&file);
    out.setVersion(payloadStreamVersion);
    out.setByteOrder(QDataStream::BigEndian);
    out << magicNumber << payloadStreamVersion << fileVersion << headerVersion << sessionCount << created
        << compressed;

    // The stream can report success while the last buffered bytes never reached the disk,
    // and commit() would then replace the old file with the cut one: flush and check first.
    if (out.status() != QDataStream::Ok || file.error() != QFileDevice::NoError || !file.flush()) {
        file.cancelWriting();
        throw problem;
    }
    if (!file.commit())
        throw problem;
}

QString VelmoraData::saveSnapshot()
{
    const QString folder = QDir::tempPath();
    const QString path =
        folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithBraces) + QLatin1String(".vmq");
    // Qt answers an empty temporary path when TMPDIR names no folder; the snapshot would
    // then land in the root folder, where closing would not look for it.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw problemSavingMessage(path);
    writeFile(path, true);
    modified = false;
    return path;
}
