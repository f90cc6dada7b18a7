#include "model/velmorasettings.h"

#include "model/userregistry.h"

#include <QDateTime>
#include <QIODevice>
#include <QSettings>
#include <QtEndian>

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

// Walks one stored value without building it. Qt reserves room for a string, list or
// map from its stored count before reading a byte, so a damaged count would ask for
// gigabytes; here every length is held against the bytes that remain, and only the value
// types that file settings hold are accepted (Qt would read any other as an empty value).
class StoredValueWalker
{
public:
    explicit StoredValueWalker(QIODevice* device)
        : device(device)
        , end(device->size())
    {}

    bool value(int depth)
    {
        quint32 type = 0;
        if (depth > maxDepth || !number(type) || !skip(1)) // the type, then the null flag
            return false;
        switch (type) {
        case 0:
            return string(); // an invalid value carries a null string at this version
        case 1:
            return skip(1); // bool
        case 2:             // int
        case 3:
            return skip(4); // uint
        case 4:             // qlonglong
        case 5:             // qulonglong
        case 6:
            return skip(8); // double
        case 7:
            return skip(2); // QChar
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
            return skip(4); // QTime: milliseconds
        case 16:
            return skip(9); // QDateTime: date, time and time spec
        default:
            return false;
        }
    }

private:
    static constexpr int maxDepth = 16;
    static constexpr quint32 nullLength = 0xFFFFFFFF;

    qint64 remaining() const { return end - device->pos(); }

    bool skip(qint64 bytes) { return bytes <= remaining() && device->skip(bytes) == bytes; }

    bool number(quint32& result)
    {
        uchar bytes[4];
        if (device->read(reinterpret_cast<char*>(bytes), 4) != 4)
            return false;
        result = qFromBigEndian<quint32>(bytes);
        return true;
    }

    bool string()
    {
        quint32 length = 0;
        if (!number(length))
            return false;
        return length == nullLength || (length % 2 == 0 && skip(length));
    }

    bool byteArray()
    {
        quint32 length = 0;
        if (!number(length))
            return false;
        return length == nullLength || skip(length);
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
        if (!count(n, 5))
            return false;
        for (quint32 i = 0; i < n; ++i)
            if (!value(depth + 1))
                return false;
        return true;
    }

    bool map(int depth)
    {
        quint32 n = 0;
        if (!count(n, 9))
            return false;
        for (quint32 i = 0; i < n; ++i)
            if (!string() || !value(depth + 1))
                return false;
        return true;
    }

    QIODevice* device;
    qint64 end;
};

} // namespace

VelmoraSettings::VelmoraSettings()
    : QObject(nullptr)
    , fileId(0)
{
    migrateAppSettings();
    loadAppSettings();
    fileSettings.clear();
    fileId = newFileId();
}

VelmoraSettings::~VelmoraSettings()
{
    QSettings store(organisationName, applicationName);
    store.beginGroup(group);
    store.setValue(versionKey, settingsVersion);
    store.setValue(bitsKey, QVariant(appSettings));
}

// Milliseconds since the epoch. Two ids handed out within the same millisecond would
// let a new document share the per-file options of the one before, so ids only grow.
qint64 VelmoraSettings::newFileId()
{
    static qint64 lastId = 0;
    qint64 id = QDateTime::currentMSecsSinceEpoch();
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

void VelmoraSettings::loadAppSettings()
{
    QSettings store(organisationName, applicationName);
    store.beginGroup(group);
    const int version = store.value(versionKey, 0).toInt();
    if (version != 0 && !(version > settingsVersion))
        appSettings = store.value(bitsKey, 0).toMap();
    else
        appSettings.clear();
}

void VelmoraSettings::migrateAppSettings()
{
    {
        QSettings current(organisationName, applicationName);
        current.beginGroup(group);
        if (current.value(versionKey, 0).toInt() != 0)
            return;

        for (const QString& older : olderOrganisationNames) {
            QSettings old(older, applicationName);
            old.beginGroup(group);
            if (old.value(versionKey, 0).toInt() == 0)
                continue;
            const QVariant bits = old.value(bitsKey, 0);
            current.setValue(versionKey, settingsVersion);
            current.setValue(bitsKey, bits);
            old.endGroup();
            old.clear();
        }
    }
    // The current location is written back when its object goes above, before the load
    // opens it again.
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

    // Any section version is read by the current layout.
    qint32 version = 0;
    quint32 count = 0;
    stream >> version >> count;
    if (stream.status() != QDataStream::Ok)
        return stream;

    // Each entry needs at least a key count (4 bytes) and a variant's type and null
    // flag (5 bytes): a count the remaining bytes cannot hold is damage, not data.
    const QIODevice* device = stream.device();
    if (device && !device->isSequential()) {
        const qint64 remaining = device->size() - device->pos();
        if (qint64(count) > remaining / 9) {
            stream.setStatus(QDataStream::ReadCorruptData);
            return stream;
        }
    }

    QVariantMap map;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QVariant value;
        stream >> key;
        if (stream.status() == QDataStream::Ok && device && !device->isSequential()) {
            const qint64 valuePos = device->pos();
            const bool fits = StoredValueWalker(stream.device()).value(0);
            if (!fits || !stream.device()->seek(valuePos)) {
                stream.setStatus(QDataStream::ReadCorruptData);
                return stream;
            }
        }
        stream >> value;
        if (stream.status() != QDataStream::Ok) {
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
