#include "model/velmorasettings.h"

#include "model/userregistry.h"

#include <QDateTime>
#include <QIODevice>
#include <QSettings>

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

// Qt reads a value of a type it does not know as an invalid variant without any error;
// only a stored type number of 0 means the value really was an invalid variant.
bool isInvalidVariantAt(QIODevice *device, qint64 pos)
{
    const qint64 after = device->pos();
    if (!device->seek(pos))
        return false;
    const QByteArray type = device->read(4);
    device->seek(after);
    return type.size() == 4 && type.count('\0') == 4;
}

} // namespace

VelmoraSettings::VelmoraSettings()
    : QObject(nullptr), fileId(0)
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

QString VelmoraSettings::scopedKey(int scope, const QString &key) const
{
    if (scope == SettingsScope::ApplicationPerFile)
        return QString::number(fileId) + QLatin1Char('.') + key;
    return key;
}

QVariant VelmoraSettings::value(int scope, const QString &key, const QVariant &defaultValue) const
{
    const QVariantMap &map = scope == SettingsScope::File ? fileSettings : appSettings;
    const auto it = map.constFind(scopedKey(scope, key));
    return it == map.constEnd() ? defaultValue : it.value();
}

void VelmoraSettings::setValue(int scope, const QString &key, const QVariant &value)
{
    QVariantMap &map = scope == SettingsScope::File ? fileSettings : appSettings;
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

        for (const QString &older : olderOrganisationNames) {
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
    for (const QString &older : olderOrganisationNames)
        deleteUserRegistryTree(QStringLiteral("Software\\") + older + QStringLiteral("\\Velmora"));
}

QDataStream &operator<<(QDataStream &stream, const VelmoraSettings &settings)
{
    // QMap keeps its keys in ascending order of UTF-16 code units, the order of the file.
    stream << sectionVersion << quint32(settings.fileSettings.size());
    for (auto it = settings.fileSettings.cbegin(); it != settings.fileSettings.cend(); ++it)
        stream << it.key() << it.value();
    stream << qint64(settings.fileId);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, VelmoraSettings &settings)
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
    const QIODevice *device = stream.device();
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
        const qint64 valuePos = device && !device->isSequential() ? device->pos() : -1;
        stream >> value;
        if (stream.status() != QDataStream::Ok
            || (!value.isValid() && valuePos >= 0 && !isInvalidVariantAt(stream.device(), valuePos))) {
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
