#ifndef VELMORASETTINGS_H
#define VELMORASETTINGS_H

#include <QDataStream>
#include <QSettings>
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
    // A new file id alone, for a budget that must no longer share the per-file options of
    // the one it was copied from. No signal.
    void renewFileId();

    void loadAppSettings();
    void migrateAppSettings();

    // What keeps the per-user store from being read or written, in words for the user and
    // with what it means for the options; empty when it works. A damaged store is moved
    // aside before anything is written there, and one that can be neither read nor moved
    // aside is never written.
    const QString& storeProblem() const { return problem; }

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
    bool writeBack = true;
    QString problem;

    // Looks at the store before it is read: whether it can be read and written, and
    // whether what it holds is settings at all.
    void checkStore(QSettings& store);

    QString scopedKey(int scope, const QString& key) const;
    static qint64 newFileId();
};

// The file-settings section of the data file: version, the file map, the file id.
QDataStream& operator<<(QDataStream& stream, const VelmoraSettings& settings);
QDataStream& operator>>(QDataStream& stream, VelmoraSettings& settings);

#endif // VELMORASETTINGS_H
