#ifndef VELMORASETTINGS_H
#define VELMORASETTINGS_H

#include <QDataStream>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The scope of a setting: the first argument of VelmoraSettings::value and setValue,
// a plain int. Any other value behaves as Application.
namespace SettingsScope {
enum Scope : int {
    Application = 0,       // per-user store, the key itself
    File = 1,              // inside the data file
    ApplicationPerFile = 2 // per-user store, the key prefixed with the file id
};
}

// The one store of options of the program. The application map lives in the per-user
// settings store and is read once at construction and written back at destruction;
// the file map travels inside the data file.
class VelmoraSettings : public QObject
{
    Q_OBJECT

public:
    // Whether the application map comes from the per-user store and goes back to it; a
    // detached one does neither, for a document that only checks what it reads.
    enum class Store { PerUser, Detached };

    explicit VelmoraSettings(Store store = Store::PerUser);
    ~VelmoraSettings() override;

    QVariant value(int scope, const QString& key, const QVariant& defaultValue = QVariant()) const;
    void setValue(int scope, const QString& key, const QVariant& value);

    // An empty file map and a new file id, for a new document. No signal.
    void resetFileSettings();

    void loadAppSettings();
    void migrateAppSettings();

    // The parts of every per-user settings location, and the older organisations whose
    // settings are taken over once.
    static const QString applicationName;
    static const QString organisationName;
    static const QString group;
    static const QStringList olderOrganisationNames;

    qint64 fileId;
    QVariantMap appSettings;
    QVariantMap fileSettings;

signals:
    void modifiedApp();
    void modifiedData();

private:
    Store backing;

    QString scopedKey(int scope, const QString& key) const;
    static qint64 newFileId();
};

// The file-settings section of the data file: version, the file map, the file id.
QDataStream& operator<<(QDataStream& stream, const VelmoraSettings& settings);
QDataStream& operator>>(QDataStream& stream, VelmoraSettings& settings);

#endif // VELMORASETTINGS_H
