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

    // Writes the application map to the per-user store now, as the destructor does at the
    // end: through the safe writer, so that on any failure the file there stays as it was.
    // False when it could not be written; writeProblem() then says so in words for the user.
    // The destructor writes again only what changed after this call, and leaves a failure of
    // its own to be told at the next start.
    bool writeAppSettings();
    const QString& writeProblem() const { return writeFailure; }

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
    // The start has already said that changes to the settings are lost at the end.
    bool unwritableTold = false;
    QString problem;
    QString storePath;
    // What the last write took, whether or not it could be written, and why it could not.
    bool attempted = false;
    QVariantMap lastAttempt;
    QString writeFailure;
    QString lastReason;
    // Settings taken over from an older location, should they not reach the current one.
    QVariantMap migratedBits;
    // What the one full read of the store's file found, which the map is made from.
    bool readInFull = false;
    QVariant readVersion;
    QVariant readBits;

    // Looks at the store before it is read: whether it can be read and written, and
    // whether what it holds is settings at all.
    void checkStore(QSettings& store);
    // Whether the file's stored values read in full (an empty or missing file does), are
    // damaged, or could not be read at all.
    enum class Reading { InFull, Damaged, Failed };
    // The values in *version and *bits, as read from the whole file (invalid when absent).
    static Reading readsInFull(const QString& path, QVariant* version, QVariant* bits);
    // Where the store's file is, found without opening it.
    static QString expectedStorePath();
    // Whether something other than a file or a folder (a FIFO, a device) is at the path.
    static bool standsNotAsAFile(const QString& path);
    void refuseNotAFile();
    // The file in the current location's place holding these values, written safely.
    bool writeStore(const QVariantMap& bits, QString* reason) const;
    QString noteOfLastEnd() const;
    void tellLastEnd();

    QString scopedKey(int scope, const QString& key) const;
    static qint64 newFileId();
};

// The file-settings section of the data file: version, the file map, the file id.
QDataStream& operator<<(QDataStream& stream, const VelmoraSettings& settings);
QDataStream& operator>>(QDataStream& stream, VelmoraSettings& settings);

#endif // VELMORASETTINGS_H
