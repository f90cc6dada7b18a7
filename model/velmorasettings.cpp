#include "model/velmorasettings.h"

#include "model/settingsini.h"
#include "model/userregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSettings>
#include <QStandardPaths>
#include <QtEndian>

#include <limits>

#include <sys/stat.h>

#include "foundation/ovdate.h"
#include "foundation/ovregularfile.h"
#include "foundation/ovsafefile.h"

const QString VelmoraSettings::applicationName = QStringLiteral("Velmora");
const QString VelmoraSettings::organisationName = QStringLiteral("Velmora");
const QString VelmoraSettings::group = QStringLiteral("Settings");
const QStringList VelmoraSettings::olderOrganisationNames = {QStringLiteral("Brenvale"),
                                                             QStringLiteral("Orvanet")};

namespace {

const int settingsVersion = 2;
const qint32 sectionVersion = 2;

const QString versionKey = QStringLiteral("Version");
const QString bitsKey = QStringLiteral("Bits");

// Copies one stored value out of the stream, walking its layout, so that Qt builds it from
// the copy afterwards. Qt reserves room for a string, list or map from its stored count
// before reading a byte, so a damaged count would ask for gigabytes; here every length is
// held against the bytes that remain and only bytes that are really there are copied.
// Only the value types that file settings hold are accepted (Qt would read any other as
// an empty value). The layout is Qt's for stream versions 7 to 12: from 8 on, a null flag
// follows the type number.
class StoredValueWalker
{
public:
    StoredValueWalker(QIODevice* device, int streamVersion, QByteArray& copy)
        : device(device)
        , nullFlag(streamVersion >= QDataStream::Qt_4_2)
        , copy(copy)
    {}

    bool value(int depth)
    {
        quint32 type = 0;
        if (depth > maxDepth || !number(type) || (nullFlag && !take(1)))
            return false;
        switch (type) {
        case 0:
            return string(); // an invalid value carries a null string at these versions
        case 1:
            return take(1); // bool
        case 2:             // int
        case 3:
            return take(4); // uint
        case 4:             // qlonglong
        case 5:             // qulonglong
        case 6:
            return take(8); // double
        case 7:
            return take(2); // QChar
        case 8:
            return map(depth);
        case 9:
            return list(depth);
        case 10:
            return string();
        case 11:
            return stringList();
        case 12:
            return byteArray();
        case 14: // QDate: Julian day
        case 15:
            return take(4); // QTime: milliseconds
        case 16:
            return take(9); // QDateTime: date, time and time spec
        default:
            return false;
        }
    }

private:
    static constexpr int maxDepth = 16;
    static constexpr quint32 nullLength = 0xFFFFFFFF;
    static constexpr qint64 step = 64 * 1024;

    // A device that cannot tell its size bounds nothing; the copy still holds only what
    // was really read.
    qint64 remaining() const
    {
        if (device->isSequential())
            return std::numeric_limits<qint64>::max();
        return device->size() - device->pos();
    }

    // Appends the next bytes to the copy, a step at a time, so that a length larger than
    // the data never becomes one allocation.
    bool take(qint64 bytes)
    {
        if (bytes > remaining())
            return false;
        while (bytes > 0) {
            const qint64 chunk = qMin(bytes, step);
            const qsizetype at = copy.size();
            copy.resize(at + chunk);
            if (device->read(copy.data() + at, chunk) != chunk)
                return false;
            bytes -= chunk;
        }
        return true;
    }

    bool number(quint32& result)
    {
        const qsizetype at = copy.size();
        if (!take(4))
            return false;
        result = qFromBigEndian<quint32>(copy.constData() + at);
        return true;
    }

    bool string()
    {
        quint32 length = 0;
        if (!number(length))
            return false;
        return length == nullLength || (length % 2 == 0 && take(length));
    }

    bool byteArray()
    {
        quint32 length = 0;
        if (!number(length))
            return false;
        return length == nullLength || take(length);
    }

    // Every element takes at least `smallest` bytes, which bounds a believable count.
    bool count(quint32& result, qint64 smallest)
    {
        return number(result) && qint64(result) <= remaining() / smallest;
    }

    bool stringList()
    {
        quint32 n = 0;
        if (!count(n, 4))
            return false;
        for (quint32 i = 0; i < n; ++i)
            if (!string())
                return false;
        return true;
    }

    bool list(int depth)
    {
        quint32 n = 0;
        if (!count(n, nullFlag ? 5 : 4))
            return false;
        for (quint32 i = 0; i < n; ++i)
            if (!value(depth + 1))
                return false;
        return true;
    }

    bool map(int depth)
    {
        quint32 n = 0;
        if (!count(n, nullFlag ? 9 : 8))
            return false;
        for (quint32 i = 0; i < n; ++i)
            if (!string() || !value(depth + 1))
                return false;
        return true;
    }

    QIODevice* device;
    bool nullFlag;
    QByteArray& copy;
};

// Reads one stored value: walked and copied first, then built by Qt from the copy, which
// it must read to the last byte.
bool readStoredValue(QDataStream& stream, QVariant& value)
{
    QIODevice* device = stream.device();
    if (!device)
        return false;
    QByteArray copy;
    if (!StoredValueWalker(device, stream.version(), copy).value(0))
        return false;
    QDataStream in(copy);
    in.setVersion(stream.version());
    in.setByteOrder(stream.byteOrder());
    in.setFloatingPointPrecision(stream.floatingPointPrecision());
    in >> value;
    return in.status() == QDataStream::Ok && in.atEnd();
}

} // namespace

VelmoraSettings::VelmoraSettings(Store store)
    : QObject(nullptr)
    , fileId(0)
    , backing(store)
{
    if (backing == Store::PerUser) {
        // A FIFO or a device where the file should be would hold the settings class's first
        // read for ever: it is looked at before anything opens it.
        const QString expected = expectedStorePath();
        if (standsNotAsAFile(expected)) {
            storePath = expected;
            refuseNotAFile();
        } else {
            // Looked at before the migration, which may write there.
            QSettings checked(organisationName, applicationName);
            storePath = checked.fileName();
            if (standsNotAsAFile(storePath))
                refuseNotAFile();
            else
                checkStore(checked);
        }
        // What a write killed half-way left beside the store, the store's own or another's.
        if (writeBack)
            ovRemoveLeftoverParts(QFileInfo(storePath).absolutePath());
        if (writeBack)
            migrateAppSettings();
        loadAppSettings();
        tellLastEnd();
    }
    fileSettings.clear();
    fileId = newFileId();
}

VelmoraSettings::~VelmoraSettings()
{
    if (backing != Store::PerUser || !writeBack)
        return;
    // Written already, or its failure already told while a window could still show it.
    if (attempted && appSettings == lastAttempt)
        return;
    if (writeAppSettings() || writeFailure.isEmpty())
        return;
    // No window is left to say it: the next start does.
    qWarning("%s", qUtf8Printable(writeFailure));
    QFile note(noteOfLastEnd());
    if (note.open(QIODevice::WriteOnly | QIODevice::Truncate))
        note.write(lastReason.toUtf8());
}

bool VelmoraSettings::writeAppSettings()
{
    if (backing != Store::PerUser || !writeBack)
        return true;
    attempted = true;
    lastAttempt = appSettings;
    writeFailure.clear();
    lastReason.clear();
    // A store the start named as one that cannot be written is left as it is, even where its
    // folder would let a new file take its place, and is not named again.
    if (unwritableTold)
        return false;
    if (writeStore(appSettings, &lastReason))
        return true;
    writeFailure = tr("Velmora could not save its settings to \"%1\": %2 The file there is as it was, so "
                      "the changes made to the settings while Velmora ran are lost, among them the backup "
                      "options of any budget. Make room on the disk, or make the file and its folder "
                      "writable, then set them again.")
                       .arg(QDir::toNativeSeparators(storePath), lastReason);
    return false;
}

bool VelmoraSettings::writeStore(const QVariantMap& bits, QString* reason) const
{
    QFileInfo info(storePath);
    // A store kept behind a link is written where the link leads, and the link stays.
    const QString target =
        info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : storePath;
    info = QFileInfo(target);
    QDir().mkpath(info.absolutePath());
    const QByteArray bytes =
        SettingsIni::compose(group, {{bitsKey, QVariant(bits)}, {versionKey, settingsVersion}});
    OvSafeFile file(target);
    // A store its owner keeps to themselves stays so.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    file.setOwnerOnly(info.exists() && !(info.permissions() & others));
    if (file.open()) {
        // A failed write is kept by the device and named by the commit.
        file.device().write(bytes);
        if (file.commit())
            return true;
    }
    *reason = file.errorReason();
    return false;
}

QString VelmoraSettings::noteOfLastEnd() const
{
    return storePath + QStringLiteral(".unsaved");
}

void VelmoraSettings::tellLastEnd()
{
    const QString notePath = noteOfLastEnd();
    if (!QFileInfo::exists(notePath) && !QFileInfo(notePath).isSymLink())
        return;
    QString reason;
    {
        QFile note;
        if (ovOpenRegularFile(notePath, note) == OvRegularFile::Opened)
            reason = QString::fromUtf8(note.read(1024)).trimmed();
    }
    QFile::remove(notePath);
    const QString told =
        tr("When Velmora last closed, it could not save its settings to \"%1\": %2 The file there is as it "
           "was, so the changes made to the settings in that run are lost, among them the backup options of "
           "any budget. Make room on the disk, or make the file and its folder writable, then set them "
           "again.")
            .arg(QDir::toNativeSeparators(storePath), reason);
    problem = problem.isEmpty() ? told : problem + QStringLiteral("\n\n") + told;
}

// Milliseconds since the epoch, by the program's clock. Two ids handed out within the same
// millisecond would let a new document share the per-file options of the one before, so
// ids only grow.
qint64 VelmoraSettings::newFileId()
{
    static qint64 lastId = 0;
    qint64 id = ovNow().toMSecsSinceEpoch();
    if (id <= lastId)
        id = lastId + 1;
    lastId = id;
    return id;
}

QString VelmoraSettings::scopedKey(int scope, const QString& key) const
{
    if (scope == SettingsScope::ApplicationPerFile)
        return QString::number(fileId) + QLatin1Char('.') + key;
    return key;
}

QVariant VelmoraSettings::value(int scope, const QString& key, const QVariant& defaultValue) const
{
    const QVariantMap& map = scope == SettingsScope::File ? fileSettings : appSettings;
    const auto it = map.constFind(scopedKey(scope, key));
    return it == map.constEnd() ? defaultValue : it.value();
}

void VelmoraSettings::setValue(int scope, const QString& key, const QVariant& value)
{
    QVariantMap& map = scope == SettingsScope::File ? fileSettings : appSettings;
    const QString fullKey = scopedKey(scope, key);
    const auto it = map.constFind(fullKey);
    if (it != map.constEnd() && it.value() == value)
        return;
    map.insert(fullKey, value);
    if (scope == SettingsScope::File)
        emit modifiedData();
    else
        emit modifiedApp();
}

void VelmoraSettings::resetFileSettings()
{
    fileSettings.clear();
    fileId = newFileId();
}

void VelmoraSettings::renewFileId()
{
    fileId = newFileId();
}

QString VelmoraSettings::expectedStorePath()
{
    // Where the settings class keeps the store of an organisation and application on this
    // kind of system, without opening it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
           + organisationName + QLatin1Char('/') + applicationName + QStringLiteral(".conf");
}

bool VelmoraSettings::standsNotAsAFile(const QString& path)
{
    // Links followed: a link to a FIFO waits as the FIFO does. A folder is told apart by the
    // look at the store itself.
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode)
           && !S_ISDIR(status.st_mode);
}

void VelmoraSettings::refuseNotAFile()
{
    writeBack = false;
    problem = tr("Velmora cannot read its settings from \"%1\": it is not a regular file (a pipe or a device "
                 "stands there), so Velmora has not opened it and runs with its default settings: backups "
                 "and automatic saving are off for every budget, and no budget is opened at the start. "
                 "Nothing is written there, and changes to the settings made now are lost when Velmora "
                 "closes. Remove what stands there, then start Velmora again.")
                  .arg(QDir::toNativeSeparators(storePath));
}

void VelmoraSettings::checkStore(QSettings& store)
{
    const QString path = store.fileName();
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    const QString unreadable =
        tr("Velmora cannot read its settings from \"%1\", so it runs with its default settings: backups "
           "and automatic saving are off for every budget, and no budget is opened at the start. Nothing "
           "is written there, and changes to the settings made now are lost when Velmora closes.")
            .arg(shown);
    if (info.exists() && (!info.isFile() || !QFile(path).open(QIODevice::ReadOnly))) {
        writeBack = false;
        problem = unreadable;
        return;
    }

    // What the settings class made of the file may be a value cut short, the file's first
    // half, or nothing at all when its read met an error the next read does not: the values
    // and the verdict come from one read of the whole file of our own.
    bool damaged = false;
    if (info.exists()) {
        switch (readsInFull(path, &readVersion, &readBits)) {
        case Reading::InFull:
            readInFull = true;
            break;
        case Reading::Damaged:
            damaged = true;
            break;
        case Reading::Failed:
            writeBack = false;
            problem = unreadable;
            return;
        }
        bool isNumber = false;
        const int number = readVersion.toInt(&isNumber);
        if (readVersion.isValid() && !isNumber)
            damaged = true;
        else if (number >= 1 && number <= settingsVersion && readBits.isValid()
                 && readBits.typeId() != QMetaType::QVariantMap)
            damaged = true;
    }
    if (damaged) {
        // Kept as it is, under a name of its own, for whoever wants to look at it.
        const QString stamp =
            path + QStringLiteral(".damaged-") + ovNow().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        // One kept within the same second keeps its name too.
        QString aside = stamp;
        for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
            aside = stamp + QLatin1Char('-') + QString::number(n);
        if (!QFile::rename(path, aside)) {
            writeBack = false;
            problem = unreadable;
            return;
        }
        problem = tr("The settings file \"%1\" is damaged and could not be read. It has been kept as "
                     "\"%2\", and Velmora runs with its default settings: backups and automatic saving "
                     "are off for every budget until you set them again.")
                      .arg(shown, QDir::toNativeSeparators(aside));
        return;
    }
    unwritableTold = !store.isWritable();
    if (unwritableTold)
        problem = tr("Velmora cannot keep its settings: \"%1\" cannot be written. Changes to the settings "
                     "made now, among them each budget's backup and automatic save options, are lost when "
                     "Velmora closes. Make the file and its folder writable, then start Velmora again.")
                      .arg(shown);
}

VelmoraSettings::Reading VelmoraSettings::readsInFull(const QString& path, QVariant* version, QVariant* bits)
{
    *version = QVariant();
    *bits = QVariant();
    QFile file;
    switch (ovOpenRegularFile(path, file)) {
    case OvRegularFile::Opened:
        break;
    case OvRegularFile::Unreadable:
        return QFileInfo::exists(path) ? Reading::Failed : Reading::InFull;
    case OvRegularFile::NotRegular:
        return Reading::InFull;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() < file.size())
        return Reading::Failed;
    if (bytes.trimmed().isEmpty())
        return Reading::InFull;
    // Every file the store writes holds both values, the version after the map: a file cut
    // short loses the version first, and one that names a version has its map.
    if (SettingsIni::read(bytes, group, versionKey, *version) != SettingsIni::Stored::Read)
        return Reading::Damaged;
    const SettingsIni::Stored map = SettingsIni::read(bytes, group, bitsKey, *bits);
    const int number = version->toInt();
    if (map == SettingsIni::Stored::Absent)
        return number >= 1 && number <= settingsVersion ? Reading::Damaged : Reading::InFull;
    return map == SettingsIni::Stored::Read && bits->typeId() == QMetaType::QVariantMap ? Reading::InFull
                                                                                        : Reading::Damaged;
}

void VelmoraSettings::loadAppSettings()
{
    // A store that cannot be read is not read again.
    if (!writeBack) {
        appSettings.clear();
        return;
    }
    // The values of the one full read; a store with no file holds none.
    const int version = readInFull ? readVersion.toInt() : 0;
    if (version != 0 && !(version > settingsVersion))
        appSettings = readBits.toMap();
    else
        appSettings = migratedBits;
}

void VelmoraSettings::migrateAppSettings()
{
    // The current store's version as the full read found it.
    if (readInFull && readVersion.toInt() != 0)
        return;
    QStringList found;
    QVariant bits;
    for (const QString& older : olderOrganisationNames) {
        QSettings old(older, applicationName);
        old.beginGroup(group);
        if (old.value(versionKey, 0).toInt() == 0)
            continue;
        bits = old.value(bitsKey, 0);
        found << older;
    }
    if (!found.isEmpty()) {
        // The older locations are cleared only once their settings are in the current one;
        // until then this run keeps them, and the next start tries again.
        QString reason;
        if (writeStore(bits.toMap(), &reason)) {
            for (const QString& older : found)
                QSettings(older, applicationName).clear();
            readInFull = true;
            readVersion = settingsVersion;
            readBits = bits.toMap();
        } else {
            migratedBits = bits.toMap();
            qWarning("The settings of an older version could not be taken over into %s: %s",
                     qUtf8Printable(storePath), qUtf8Printable(reason));
        }
    }
    for (const QString& older : olderOrganisationNames)
        deleteUserRegistryTree(QStringLiteral("Software\\") + older + QStringLiteral("\\Velmora"));
}

QDataStream& operator<<(QDataStream& stream, const VelmoraSettings& settings)
{
    // QMap keeps its keys in ascending order of UTF-16 code units, the order of the file.
    stream << sectionVersion << quint32(settings.fileSettings.size());
    for (auto it = settings.fileSettings.cbegin(); it != settings.fileSettings.cend(); ++it)
        stream << it.key() << it.value();
    stream << qint64(settings.fileId);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, VelmoraSettings& settings)
{
    settings.fileSettings.clear();

    // Below stream version 7 Qt lays values out as Qt 3 did (other type numbers, Latin-1
    // strings at version 1); no data file holds such a payload, and the walk above would
    // misread it.
    if (stream.version() < QDataStream::Qt_4_0) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }

    // Any section version is read by the current layout.
    qint32 version = 0;
    quint32 count = 0;
    stream >> version >> count;
    if (stream.status() != QDataStream::Ok)
        return stream;

    // Each entry needs at least a key count (4 bytes) and a variant's type (4 bytes, and a
    // null flag from version 8): a count the remaining bytes cannot hold is damage, not data.
    const QIODevice* device = stream.device();
    if (device && !device->isSequential()) {
        const qint64 remaining = device->size() - device->pos();
        const qint64 smallest = stream.version() >= QDataStream::Qt_4_2 ? 9 : 8;
        if (qint64(count) > remaining / smallest) {
            stream.setStatus(QDataStream::ReadCorruptData);
            return stream;
        }
    }

    QVariantMap map;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QVariant value;
        stream >> key;
        if (stream.status() != QDataStream::Ok || !readStoredValue(stream, value)) {
            stream.setStatus(QDataStream::ReadCorruptData);
            return stream;
        }
        map.insert(key, value);
    }

    if (version > 1) {
        qint64 id = 0;
        stream >> id;
        if (stream.status() != QDataStream::Ok) {
            stream.setStatus(QDataStream::ReadCorruptData);
            return stream;
        }
        settings.fileId = id;
    }
    settings.fileSettings = map;
    return stream;
}
