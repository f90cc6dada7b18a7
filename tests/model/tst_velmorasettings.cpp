/*
 * Exercises the settings store in its main areas. It covers application, per-file and
 * application-per-file values with the signals their changes raise, and file ids taken from the
 * program clock. It covers loading the QSettings store by version, a one-time move from older
 * organisations' stores, bytes written exactly as QSettings writes them, and keeping a damaged,
 * unreadable or unwritable store from being lost. It also checks the QDataStream section that
 * carries a file's own settings: its layout, duplicate keys, corrupt or truncated input and stream
 * versions. init clears every store before each test, and plant, soundStore and section build the
 * inputs that the results are compared with.
 */
#include "model/velmorasettings.h"

#include "foundation/ovdate.h"
#include "foundation/ovsafefile.h"
#include "tests/support/syscallfaults.h"
#include "tests/support/testfiles.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

using testsupport::contentsOf;
using testsupport::writeBytes;

// Every QSettings location of this test lives in a fresh folder of its own, so that
// neither the real per-user store nor other tests running beside it are touched.
class TestVelmoraSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void scopes_data();
    void scopes();
    void equalValueIgnored();
    void perFileKeysAfterReset();
    void fileIdFromClock();
    void fileIdFromProgramClock();
    void loadVersion_data();
    void loadVersion();
    void migration_data();
    void migration();
    void writtenAsTheSettingsClassWrites_data();
    void writtenAsTheSettingsClassWrites();
    void damagedStore_data();
    void damagedStore();
    void failedWriteKeepsTheStore_data();
    void failedWriteKeepsTheStore();
    void failedReadAtStart_data();
    void failedReadAtStart();

    void streamRoundTrip();
    void streamLayout();
    void streamVersionOne();
    void streamDuplicateKey();
    void streamCorrupt_data();
    void streamCorrupt();
    void streamTruncated();
    void streamVersions_data();
    void streamVersions();

private:
    static void plant(const QString& organisation, const QVariant& version, const QVariant& bits);
    static QString storePath();
    // Options of every kind the store keeps, as the settings class writes them.
    static QVariantMap richMap();
    static QByteArray soundStore();
    static QByteArray section(const VelmoraSettings& settings);

    QString configDir;
};

void TestVelmoraSettings::initTestCase()
{
    // Set before the first QSettings object: Qt fixes the user path on first use.
    configDir = QDir(QDir::tempPath()).absoluteFilePath(QStringLiteral("velmorasettings-config"));
    QVERIFY(QDir().mkpath(configDir));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir));

    // These probes stop the run if any store would still resolve outside the test folder, before
    // anything is cleared or written.
    QSettings probe(VelmoraSettings::organisationName, VelmoraSettings::applicationName);
    QVERIFY2(probe.fileName().startsWith(configDir + QLatin1Char('/')), qPrintable(probe.fileName()));
    for (const QString& older : VelmoraSettings::olderOrganisationNames) {
        QSettings old(older, VelmoraSettings::applicationName);
        QVERIFY2(old.fileName().startsWith(configDir + QLatin1Char('/')), qPrintable(old.fileName()));
    }
}

void TestVelmoraSettings::init()
{
    // Clears the current store and every older organisation's store, so that the load and
    // migration tests start from nothing.
    QStringList organisations = VelmoraSettings::olderOrganisationNames;
    organisations << VelmoraSettings::organisationName;
    for (const QString& organisation : organisations) {
        QSettings store(organisation, VelmoraSettings::applicationName);
        store.clear();
    }
}

// Writes Version and Bits under the Settings group as an earlier run would have. An invalid
// QVariant leaves that key out, which is how the rows with a missing key are made.
void TestVelmoraSettings::plant(const QString& organisation, const QVariant& version, const QVariant& bits)
{
    QSettings store(organisation, VelmoraSettings::applicationName);
    store.beginGroup(QStringLiteral("Settings"));
    if (version.isValid())
        store.setValue(QStringLiteral("Version"), version);
    if (bits.isValid())
        store.setValue(QStringLiteral("Bits"), bits);
}

QString TestVelmoraSettings::storePath()
{
    // The file QSettings uses for the current organisation, inside the test folder.
    return QSettings(VelmoraSettings::organisationName, VelmoraSettings::applicationName).fileName();
}

QVariantMap TestVelmoraSettings::richMap()
{
    // All 256 byte values, so the writer meets every byte it may have to escape.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    // Covers a byte array, a bool, plain text, an application-per-file key prefixed with a file
    // id, text with non-Latin letters and control characters, a nested map, a date, a list holding
    // an empty string, and a double.
    return {{QStringLiteral("MainWindow.state"), everyByte},
            {QStringLiteral("MainWindow.tabMode"), true},
            {QStringLiteral("AppSettings.autoSaveMins"), QStringLiteral("5")},
            {QStringLiteral("1700000000123.AppSettings.backupDirectory"),
             QStringLiteral(" /home/ana/Back ups; \"old\", a=b\\c ")},
            {QStringLiteral("ReportFont"), QStringLiteral("Ærø Ǆ 日本 \t\n")},
            {QStringLiteral("AppSettings.budgetIds"),
             QVariantMap{{QStringLiteral("/b/c.vmq"), qlonglong(1700000000999LL)}}},
            {QStringLiteral("AppSettings.autoUpdateLastCheck"), QDate(2026, 12, 16)},
            {QStringLiteral("Import.list"), QStringList{QStringLiteral("a,b"), QString()}},
            {QStringLiteral("Report.ratio"), 0.25}};
}

QByteArray TestVelmoraSettings::soundStore()
{
    // Plants the rich map at version 2 and returns the file's bytes as the reference for a sound
    // store. The store stays on disk, and the damage, failed-read and failed-write tests start
    // from it.
    plant(VelmoraSettings::organisationName, 2, richMap());
    return contentsOf(storePath());
}

QByteArray TestVelmoraSettings::section(const VelmoraSettings& settings)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Stream version 12, the one the reading tests set. The byte order is big-endian, which
    // streamLayout checks byte by byte.
    out.setVersion(12);
    out.setByteOrder(QDataStream::BigEndian);
    out << settings;
    return bytes;
}

void TestVelmoraSettings::scopes_data()
{
    // Scope 0 keeps a key in appSettings and 1 in fileSettings. Scope 2 keeps it in appSettings,
    // prefixed with the file id and a dot. The last two rows show that any other number acts as
    // scope 0.
    QTest::addColumn<int>("scope");
    QTest::addColumn<bool>("fileMap");
    QTest::addColumn<bool>("prefixed");

    QTest::newRow("application") << 0 << false << false;
    QTest::newRow("file") << 1 << true << false;
    QTest::newRow("application per file") << 2 << false << true;
    QTest::newRow("unknown scope 7") << 7 << false << false;
    QTest::newRow("negative scope") << -1 << false << false;
}

void TestVelmoraSettings::scopes()
{
    QFETCH(int, scope);
    QFETCH(bool, fileMap);
    QFETCH(bool, prefixed);

    VelmoraSettings settings;
    QSignalSpy app(&settings, &VelmoraSettings::modifiedApp);
    QSignalSpy data(&settings, &VelmoraSettings::modifiedData);
    const QString key = QStringLiteral("Report.lastTab");

    // Before any write, the given default of 42 comes back.
    QCOMPARE(settings.value(scope, key, 42), QVariant(42));
    settings.setValue(scope, key, QStringLiteral("balances"));
    QCOMPARE(settings.value(scope, key, 42), QVariant(QStringLiteral("balances")));

    // For scope 2 the stored key is, e.g., "1700000000123.Report.lastTab" when fileId is
    // 1700000000123.
    const QString stored = prefixed ? QString::number(settings.fileId) + QLatin1Char('.') + key : key;
    const QVariantMap& expected = fileMap ? settings.fileSettings : settings.appSettings;
    const QVariantMap& other = fileMap ? settings.appSettings : settings.fileSettings;
    QCOMPARE(expected.keys(), QStringList{stored});
    QVERIFY(other.isEmpty());
    // A write to the file map raises modifiedData; every other scope raises modifiedApp, once per
    // changing write.
    QCOMPARE(app.count(), fileMap ? 0 : 1);
    QCOMPARE(data.count(), fileMap ? 1 : 0);

    // The same key in the other maps is another setting.
    const QVariant stored42 = QVariant(QStringLiteral("balances"));
    // A scope-7 or negative-scope value is found under scope 0, because it landed in the same map
    // under the same key.
    QCOMPARE(settings.value(0, key, 42), !fileMap && !prefixed ? stored42 : QVariant(42));
    QCOMPARE(settings.value(1, key, 42), fileMap ? stored42 : QVariant(42));
    QCOMPARE(settings.value(2, key, 42), prefixed ? stored42 : QVariant(42));
    // Keys are matched case-sensitively, so the lower-case key is not found.
    QCOMPARE(settings.value(scope, key.toLower(), 42), QVariant(42));
}

void TestVelmoraSettings::equalValueIgnored()
{
    VelmoraSettings settings;
    QSignalSpy app(&settings, &VelmoraSettings::modifiedApp);
    QSignalSpy data(&settings, &VelmoraSettings::modifiedData);

    // Writing the value already stored raises no signal: two writes of 2 give one signal, and the
    // write of 3 gives a second.
    settings.setValue(1, QStringLiteral("Import.skip"), 2);
    settings.setValue(1, QStringLiteral("Import.skip"), 2);
    QCOMPARE(data.count(), 1);
    settings.setValue(1, QStringLiteral("Import.skip"), 3);
    QCOMPARE(data.count(), 2);
    QCOMPARE(settings.value(1, QStringLiteral("Import.skip"), 0), QVariant(3));

    settings.setValue(2, QStringLiteral("AppSettings.backupOn"), true);
    settings.setValue(2, QStringLiteral("AppSettings.backupOn"), true);
    settings.setValue(0, QStringLiteral("MainWindow.tabMode"), 1);
    settings.setValue(0, QStringLiteral("MainWindow.tabMode"), 1);
    // One modifiedApp signal for each of the two keys, with the repeats ignored; the file count
    // stays at 2.
    QCOMPARE(app.count(), 2);
    QCOMPARE(data.count(), 2);
}

void TestVelmoraSettings::perFileKeysAfterReset()
{
    const QString key = QStringLiteral("AppSettings.backupOn");
    QString oldKey;
    {
        VelmoraSettings settings;
        settings.setValue(1, QStringLiteral("Import.skip"), 2);
        settings.setValue(2, key, false);
        QCOMPARE(settings.value(2, key, true), QVariant(false));
        // The key carries the old id. After the reset the new id makes scope 2 look under a
        // different key, so the old value is no longer found.
        oldKey = QString::number(settings.fileId) + QLatin1Char('.') + key;

        QSignalSpy app(&settings, &VelmoraSettings::modifiedApp);
        QSignalSpy data(&settings, &VelmoraSettings::modifiedData);
        const qint64 oldId = settings.fileId;
        // The reset draws a new id and empties the file map, but keeps the old prefixed key in
        // appSettings and raises no signal.
        settings.resetFileSettings();
        QVERIFY(settings.fileId != oldId);
        QVERIFY(settings.fileSettings.isEmpty());
        QCOMPARE(settings.value(2, key, true), QVariant(true));
        QCOMPARE(settings.appSettings.value(oldKey), QVariant(false));
        QCOMPARE(app.count() + data.count(), 0);
    }

    // The old file's key stays in the store for good.
    QSettings store(VelmoraSettings::organisationName, VelmoraSettings::applicationName);
    store.beginGroup(QStringLiteral("Settings"));
    // Read back from disk once the object is gone: version 2, the old prefixed key kept, and no
    // file-scope key in the application store.
    QCOMPARE(store.value(QStringLiteral("Version")).toInt(), 2);
    const QVariantMap bits = store.value(QStringLiteral("Bits")).toMap();
    QCOMPARE(bits.value(oldKey), QVariant(false));
    QVERIFY(!bits.contains(QStringLiteral("Import.skip")));
}

void TestVelmoraSettings::fileIdFromClock()
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    VelmoraSettings first;
    VelmoraSettings second;
    first.resetFileSettings();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(second.fileId >= before);
    // The ids are bounded by the wall clock around the constructions. The margin of 1000 ms leaves
    // room for ids moved past the clock to keep them apart.
    QVERIFY(first.fileId <= after + 1000);
    // Ids handed out in the same millisecond still differ.
    QVERIFY(second.fileId != first.fileId);
}

void TestVelmoraSettings::loadVersion_data()
{
    QTest::addColumn<QVariant>("version");
    QTest::addColumn<QVariant>("bits");
    QTest::addColumn<bool>("loaded");

    // Versions 1 and 2 load, -1 loads too, and so does the text "2". A version of 3 or 0, or none
    // at all, loads nothing, and Bits must be a map.
    const QVariantMap map{{QStringLiteral("MainWindow.tabMode"), 2},
                          {QStringLiteral("AppSettings.autoSaveMins"), QStringLiteral("5")}};
    QTest::newRow("version 2") << QVariant(2) << QVariant(map) << true;
    QTest::newRow("version 1") << QVariant(1) << QVariant(map) << true;
    QTest::newRow("version -1 passes the signed test") << QVariant(-1) << QVariant(map) << true;
    QTest::newRow("version as text") << QVariant(QStringLiteral("2")) << QVariant(map) << true;
    QTest::newRow("version 3") << QVariant(3) << QVariant(map) << false;
    QTest::newRow("version 0") << QVariant(0) << QVariant(map) << false;
    QTest::newRow("version missing") << QVariant() << QVariant(map) << false;
    QTest::newRow("bits not a map") << QVariant(2) << QVariant(17) << false;
    QTest::newRow("bits missing") << QVariant(2) << QVariant() << false;
}

void TestVelmoraSettings::loadVersion()
{
    QFETCH(QVariant, version);
    QFETCH(QVariant, bits);
    QFETCH(bool, loaded);

    plant(VelmoraSettings::organisationName, version, bits);
    {
        VelmoraSettings settings;
        // A version that is not accepted, or Bits that are not a map, gives an empty map rather
        // than a partial one.
        QCOMPARE(settings.appSettings, loaded ? bits.toMap() : QVariantMap());
        // A change during the run, so that the store has something of this run to hold at the end.
        settings.setValue(0, QStringLiteral("Run.marker"), true);
    }

    QSettings store(VelmoraSettings::organisationName, VelmoraSettings::applicationName);
    store.beginGroup(QStringLiteral("Settings"));
    // Whatever was planted, the store ends at version 2 with what was loaded plus the run's
    // marker; a map that was not loaded is not kept.
    QCOMPARE(store.value(QStringLiteral("Version")), QVariant(2));
    QVariantMap expected = loaded ? bits.toMap() : QVariantMap();
    expected.insert(QStringLiteral("Run.marker"), true);
    QCOMPARE(store.value(QStringLiteral("Bits")).toMap(), expected);
}

void TestVelmoraSettings::migration_data()
{
    QTest::addColumn<bool>("inBrenvale");
    QTest::addColumn<bool>("inOrvanet");
    QTest::addColumn<bool>("inCurrent");
    QTest::addColumn<QString>("result");

    // When both older stores exist, Orvanet's is taken. Any current store rules out migration
    // entirely.
    QTest::newRow("nothing anywhere") << false << false << false << "";
    QTest::newRow("Brenvale only") << true << false << false << "Brenvale";
    QTest::newRow("Orvanet only") << false << true << false << "Orvanet";
    QTest::newRow("both: Orvanet wins") << true << true << false << "Orvanet";
    QTest::newRow("current present: no migration") << true << true << true << "current";
}

void TestVelmoraSettings::migration()
{
    QFETCH(bool, inBrenvale);
    QFETCH(bool, inOrvanet);
    QFETCH(bool, inCurrent);
    QFETCH(QString, result);

    // Each planted map names its origin, so the loaded map shows which store was taken; the shared
    // key is the same in all of them.
    auto mapOf = [](const QString& name) {
        return QVariantMap{{QStringLiteral("Origin"), name}, {QStringLiteral(".shared"), 1}};
    };
    if (inBrenvale)
        plant(QStringLiteral("Brenvale"), 1, mapOf(QStringLiteral("Brenvale")));
    if (inOrvanet)
        plant(QStringLiteral("Orvanet"), 2, mapOf(QStringLiteral("Orvanet")));
    if (inCurrent)
        plant(VelmoraSettings::organisationName, 2, mapOf(QStringLiteral("current")));

    // Held through a unique_ptr so that it can be ended before the second start below.
    auto settings = std::make_unique<VelmoraSettings>();
    QCOMPARE(settings->appSettings, result.isEmpty() ? QVariantMap() : mapOf(result));

    for (const QString& older : VelmoraSettings::olderOrganisationNames) {
        QSettings old(older, VelmoraSettings::applicationName);
        // Any older name other than Brenvale is treated here as Orvanet's store.
        const bool planted = older == QLatin1String("Brenvale") ? inBrenvale : inOrvanet;
        // A migrated location is cleared completely; without a migration it stays.
        QCOMPARE(old.allKeys().isEmpty(), !planted || !inCurrent);
    }
    if (!result.isEmpty() && !inCurrent) {
        // Copied before the run ends, with the version of today's program.
        QSettings store(VelmoraSettings::organisationName, VelmoraSettings::applicationName);
        store.beginGroup(QStringLiteral("Settings"));
        QCOMPARE(store.value(QStringLiteral("Version")), QVariant(2));
        QCOMPARE(store.value(QStringLiteral("Bits")).toMap(), mapOf(result));
    }

    // The next start migrates nothing more, even from settings planted again.
    settings.reset();
    // The late Brenvale map must not appear on the next start, whatever the first run found.
    plant(QStringLiteral("Brenvale"), 1, mapOf(QStringLiteral("late")));
    VelmoraSettings again;
    QCOMPARE(again.appSettings, result.isEmpty() ? QVariantMap() : mapOf(result));
}

void TestVelmoraSettings::writtenAsTheSettingsClassWrites_data()
{
    QTest::addColumn<QVariantMap>("bits");
    QTest::addColumn<QString>("locale");
    QTest::newRow("nothing") << QVariantMap() << "C";
    QTest::newRow("every kind of option") << richMap() << "C";
    QTest::newRow("every kind of option, German") << richMap() << "de_DE";
    QTest::newRow("a text of spaces, quotes and escapes")
        << QVariantMap{{QStringLiteral(" "), QStringLiteral("\\x41\"\\0 ")}} << "C";
}

// The store's own writer makes the bytes the settings class makes, so that files of either
// read the same, and they read back through both.
void TestVelmoraSettings::writtenAsTheSettingsClassWrites()
{
    QFETCH(QVariantMap, bits);
    QFETCH(QString, locale);
    // The German row runs the read and the rewrite under another default locale, so the bytes must
    // not depend on it.
    QLocale::setDefault(QLocale(locale));
    const QString path = storePath();
    // Removed first so that QSettings writes a fresh file rather than editing earlier content.
    QFile::remove(path);
    plant(VelmoraSettings::organisationName, 2, bits);
    const QByteArray written = contentsOf(path);
    {
        VelmoraSettings settings;
        QCOMPARE(settings.appSettings, bits);
        // writeAppSettings writes the same map again, and the file must come out byte for byte as
        // QSettings wrote it.
        QVERIFY(settings.writeAppSettings());
    }
    // The locale is restored before any check that could return early.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(contentsOf(path), written);
    // The store's own output is opened by path as an INI file, and QSettings must read the same
    // map and version back.
    QSettings store(path, QSettings::IniFormat);
    QCOMPARE(store.value(QStringLiteral("Settings/Bits")).toMap(), bits);
    QCOMPARE(store.value(QStringLiteral("Settings/Version")).toInt(), 2);
}

void TestVelmoraSettings::damagedStore_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("damaged");

    const QByteArray sound = soundStore();
    QVERIFY(sound.contains("Version=2"));
    // bitsAt and bitsEnd bound the Bits line. The rich map makes that line over 200 bytes long,
    // enough room to cut or change bytes in its middle.
    const qsizetype bitsAt = sound.indexOf("Bits=");
    const qsizetype bitsEnd = sound.indexOf('\n', bitsAt);
    QVERIFY(bitsAt > 0 && bitsEnd > bitsAt + 200);

    QTest::newRow("sound") << sound << false;
    // Empty or blank input is an empty store, not damage.
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("blank lines") << QByteArray("\n\n") << false;
    // A newer version is not damage. It loads nothing, because no Version=2 line is left.
    QTest::newRow("a newer version") << QByteArray(sound).replace("Version=2", "Version=3") << false;
    QTest::newRow("version not a number") << QByteArray("[Settings]\nVersion=two\n") << true;
    QTest::newRow("the map not a map") << QByteArray("[Settings]\nVersion=2\nBits=hello\n") << true;
    // The map's stored value loses bytes before its end, which is still there.
    QByteArray cut = sound;
    // Removes 40 bytes from the middle of the value. For a line from 100 to 700, the cut starts at
    // 100 + 600 / 2 = 400.
    cut.remove(bitsAt + (bitsEnd - bitsAt) / 2, 40);
    QTest::newRow("a value cut short") << cut << true;
    // Bytes in the middle of the map's value changed, as a failing disk changes them.
    QByteArray flipped = sound;
    // XOR with 0x81 changes the top and bottom bit of eight bytes, starting a third of the way
    // into the value.
    for (qsizetype at = bitsAt + (bitsEnd - bitsAt) / 3; at < bitsAt + (bitsEnd - bitsAt) / 3 + 8; ++at)
        flipped[at] = char(flipped.at(at) ^ 0x81);
    QTest::newRow("flipped bytes") << flipped << true;
    QTest::newRow("truncated at half its length") << sound.left(sound.size() / 2) << true;
    // left(bitsEnd + 1) keeps everything up to and including the newline of the Bits line.
    QTest::newRow("truncated after the map") << sound.left(bitsEnd + 1) << true;
    // What the settings class reads without a word: a version with no map, one of two maps,
    // a group written twice.
    QTest::newRow("the map's line removed") << QByteArray(sound).remove(bitsAt, bitsEnd + 1 - bitsAt) << true;
    // Inserts a second Bits line right after the first.
    QTest::newRow("a second map") << QByteArray(sound).insert(bitsEnd + 1,
                                                              "Bits=@Variant(\\0\\0\\0\\b\\0\\0\\0\\0)\n")
                                  << true;
    QTest::newRow("a second group") << sound + QByteArray("\n[Settings]\nVersion=2\n") << true;
    // An editor's byte order mark, which the settings class reads past.
    QTest::newRow("a byte order mark") << QByteArray("\xEF\xBB\xBF") + sound << false;
}

// A damaged store is kept aside as it was, named once at the start, and the defaults are
// used; what the run sets is then written afresh.
void TestVelmoraSettings::damagedStore()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, damaged);
    const QString path = storePath();
    const QDir folder = QFileInfo(path).dir();
    // Aside copies left by earlier rows are removed, so the count of one below belongs to this
    // row.
    for (const QString& old : folder.entryList({QStringLiteral("Velmora.conf.*")}, QDir::Files))
        QVERIFY(QFile::remove(folder.filePath(old)));
    writeBytes(path, contents);

    {
        VelmoraSettings settings;
        // Aside copies are named after the store with a "damaged-" suffix.
        const QStringList aside = folder.entryList({QStringLiteral("Velmora.conf.damaged-*")}, QDir::Files);
        if (damaged) {
            QVERIFY2(settings.storeProblem().contains(QStringLiteral("is damaged and could not be read")),
                     qPrintable(settings.storeProblem()));
            QCOMPARE(aside.size(), 1);
            // The message names the aside copy so that the user can find it.
            QVERIFY(settings.storeProblem().contains(aside.first()));
            // The aside copy holds the damaged bytes exactly as they were on disk.
            QCOMPARE(contentsOf(folder.filePath(aside.first())), contents);
            QCOMPARE(settings.appSettings, QVariantMap());
        } else {
            QCOMPARE(settings.storeProblem(), QString());
            QCOMPARE(aside, QStringList());
            // The sound store, and the one with a byte order mark, load the rich map; input
            // without a Version=2 line loads nothing.
            const bool loaded = contents.contains("Version=2");
            QCOMPARE(settings.appSettings, loaded ? richMap() : QVariantMap());
        }
        settings.setValue(0, QStringLiteral("Run.marker"), true);
    }
    QSettings store(VelmoraSettings::organisationName, VelmoraSettings::applicationName);
    store.beginGroup(QStringLiteral("Settings"));
    QCOMPARE(store.value(QStringLiteral("Version")).toInt(), 2);
    // The store is written afresh after damage and holds this run's marker.
    QCOMPARE(store.value(QStringLiteral("Bits")).toMap().value(QStringLiteral("Run.marker")), QVariant(true));
    // Told once: the next start finds nothing wrong.
    VelmoraSettings again;
    QCOMPARE(again.storeProblem(), QString());
}

void TestVelmoraSettings::failedReadAtStart_data()
{
    QTest::addColumn<int>("fault");
    // An opens value of -1 keeps the failure for every read; 1 lets only the first open or read
    // fail.
    QTest::addColumn<int>("opens");
    QTest::newRow("every read fails") << int(testsupport::ReadFault::ReadFails) << -1;
    QTest::newRow("reads end early") << int(testsupport::ReadFault::ShortContent) << -1;
    // A passing error of the disk: only the first read of the file fails.
    QTest::newRow("the first open fails") << int(testsupport::ReadFault::OpenFails) << 1;
    QTest::newRow("the first read fails") << int(testsupport::ReadFault::ReadFails) << 1;
    QTest::newRow("the first read ends early") << int(testsupport::ReadFault::ShortContent) << 1;
}

// A store the disk does not give back in full at the start is no empty store: the user is
// told, or its values are the ones a full read gives, and the sound file is never written
// over with less.
void TestVelmoraSettings::failedReadAtStart()
{
    QFETCH(int, fault);
    QFETCH(int, opens);
    // The sound store is planted first, so a failed or short read stands against a full file.
    const QByteArray sound = soundStore();
    const QString path = storePath();
    const QDir folder = QFileInfo(path).dir();
    // As another run left it: a time of its own, so that nothing this process read before
    // stands for it.
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // An hour ahead of now, a time no earlier read in this process can match.
        QVERIFY(
            file.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
    }
    bool told = false;
    {
        testsupport::FailedReads failing(folder.absolutePath(), QStringLiteral("Velmora.conf"),
                                         testsupport::ReadFault(fault), opens);
        VelmoraSettings settings;
        // told means the store reported that it could not read. A lasting failure must be told;
        // after a passing one, a retried full read is also accepted.
        told = settings.storeProblem().contains(QStringLiteral("cannot read its settings"));
        if (opens < 0)
            QVERIFY2(told, qPrintable(settings.storeProblem()));
        else
            QVERIFY2(told || settings.appSettings == richMap(),
                     qPrintable(settings.storeProblem() + QStringLiteral(" / keys read: ")
                                + QString::number(settings.appSettings.size())));
        settings.setValue(0, QStringLiteral("Run.marker"), true);
        // A change followed by an explicit write, which must not replace a file that could not be
        // read with the marker alone.
        settings.writeAppSettings();
    }
    // When told, the file must still hold exactly the planted bytes.
    if (told)
        QCOMPARE(contentsOf(path), sound);
    // No aside copy or other file is left, since a failed read is not treated as damage.
    QCOMPARE(folder.entryList({QStringLiteral("Velmora.conf.*")}, QDir::Files), QStringList());
    // Read again once the disk answers, it is all there.
    VelmoraSettings again;
    QCOMPARE(again.storeProblem(), QString());
    QVariantMap expected = richMap();
    // Only after a full read does the marker end up on top of the rich map.
    if (!told)
        expected.insert(QStringLiteral("Run.marker"), true);
    QCOMPARE(again.appSettings, expected);
}

void TestVelmoraSettings::failedWriteKeepsTheStore_data()
{
    // Each row makes the safe write fail at one step with one errno value.
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("error");
    QTest::newRow("open: no room") << int(OvWriteStep::Open) << ENOSPC;
    QTest::newRow("open: no permission") << int(OvWriteStep::Open) << EACCES;
    QTest::newRow("write: disk full") << int(OvWriteStep::Write) << ENOSPC;
    QTest::newRow("write: quota") << int(OvWriteStep::Write) << EDQUOT;
    QTest::newRow("sync: disk full") << int(OvWriteStep::Sync) << ENOSPC;
    QTest::newRow("sync: input/output") << int(OvWriteStep::Sync) << EIO;
    QTest::newRow("close: input/output") << int(OvWriteStep::Close) << EIO;
    QTest::newRow("rename: no permission") << int(OvWriteStep::Rename) << EACCES;
}

// The write at the end fails at one step: the file stays as it was, nothing is left beside
// it but the note, and the next start says what was lost.
void TestVelmoraSettings::failedWriteKeepsTheStore()
{
    QFETCH(int, step);
    QFETCH(int, error);
    const QString path = storePath();
    const QDir folder = QFileInfo(path).dir();
    // Every file in the folder, hidden ones included, is removed, so the listings below can
    // require exactly the store and, later, its note.
    for (const QString& old : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        QVERIFY(QFile::remove(folder.filePath(old)));
    const QByteArray before = soundStore();

    {
        VelmoraSettings settings;
        QCOMPARE(settings.storeProblem(), QString());
        settings.setValue(0, QStringLiteral("Run.marker"), true);
        // Makes the writes from here on fail at the row's step.
        ovFailSafeWritesAt(OvWriteStep(step), error);
        // At the window's close: no success claimed, the words for its box, nothing changed.
        settings.writeAppSettings();
        // The message gives the store's path in native separators, then the reason and what was
        // lost.
        const QString problem = settings.writeProblem();
        QVERIFY2(problem.startsWith(QStringLiteral("Velmora could not save its settings to \"%1\": ")
                                        .arg(QDir::toNativeSeparators(path))),
                 qPrintable(problem));
        QVERIFY2(problem.contains(QStringLiteral("the backup options of any budget")), qPrintable(problem));
        // The failed write left the earlier bytes untouched, with no temporary file beside them.
        QCOMPARE(contentsOf(path), before);
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Velmora.conf")});
        // A change after it is written, or tried, at the very end, when no window is left.
        settings.setValue(0, QStringLiteral("Run.later"), true);
    }
    // Called with error 0 before the next start, whose reads and removals must run unhindered.
    ovFailSafeWritesAt(OvWriteStep::Open, 0);
    QCOMPARE(contentsOf(path), before);
    const QStringList left = folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // The write at the end of the object's life also failed: the store keeps its bytes, and a
    // .unsaved note lies beside it.
    QCOMPARE(left, (QStringList{QStringLiteral("Velmora.conf"), QStringLiteral("Velmora.conf.unsaved")}));

    VelmoraSettings next;
    const QString told = next.storeProblem();
    QVERIFY2(
        told.startsWith(QStringLiteral("When Velmora last closed, it could not save its settings to \"%1\": ")
                            .arg(QDir::toNativeSeparators(path))),
        qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("the backup options of any budget")), qPrintable(told));
    // The next start reads the old map, without Run.marker or Run.later, and says what was lost.
    QCOMPARE(next.appSettings, richMap());
    // The note is removed once it has been read, so the user is told only once.
    QVERIFY(!QFile::exists(path + QStringLiteral(".unsaved")));
}

void TestVelmoraSettings::fileIdFromProgramClock()
{
    // The id is the program's clock in milliseconds; with the clock fixed, ids still differ.
    const QDateTime moment(QDate(2093, 1, 2), QTime(3, 4, 5, 600));
    setOvNow(moment);
    VelmoraSettings first;
    VelmoraSettings second;
    // The clock is handed back before the checks, so a failing check does not leave it fixed.
    setOvNow(QDateTime());
    // The first id is the fixed moment in milliseconds. The second, drawn in the same fixed
    // millisecond, is one more.
    QCOMPARE(first.fileId, moment.toMSecsSinceEpoch());
    QCOMPARE(second.fileId, moment.toMSecsSinceEpoch() + 1);
}

void TestVelmoraSettings::streamRoundTrip()
{
    VelmoraSettings written;
    written.fileId = 1700000000123;
    written.setValue(1, QStringLiteral("Import.3.delimiter"), QStringLiteral(";"));
    written.setValue(1, QStringLiteral("Import.3.skip"), 2);
    written.setValue(1, QStringLiteral("Import.3.swap"), true);
    written.setValue(1, QStringLiteral("Report.from"), QDate(2024, 1, 31));
    written.setValue(1, QStringLiteral("Report.ratio"), 0.25);
    written.setValue(1, QStringLiteral("Report.amount"), qlonglong(-123456789012LL));
    written.setValue(1, QStringLiteral("Report.list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    written.setValue(1, QStringLiteral("Report.empty"), QString());
    // An invalid QVariant must also come back as such.
    written.setValue(1, QStringLiteral("Report.none"), QVariant());
    const QByteArray bytes = section(written);

    VelmoraSettings read;
    // A stale value in the reading object must be gone after the read, so the section replaces the
    // map rather than merging into it.
    read.setValue(1, QStringLiteral("Stale"), 1);
    QDataStream in(bytes);
    in.setVersion(12);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    QCOMPARE(read.fileSettings, written.fileSettings);
    QCOMPARE(read.fileId, written.fileId);
    // The types are compared one by one as well, because QVariant equality can hold across numeric
    // types, e.g. int 2 against qlonglong 2.
    for (auto it = written.fileSettings.cbegin(); it != written.fileSettings.cend(); ++it)
        QCOMPARE(read.fileSettings.value(it.key()).metaType(), it.value().metaType());
}

void TestVelmoraSettings::streamLayout()
{
    VelmoraSettings settings;
    // Every byte of this id differs, so their order shows in the hex.
    settings.fileId = 0x0102030405060708LL;
    settings.fileSettings.insert(QStringLiteral("b"), 1);
    settings.fileSettings.insert(QStringLiteral("B"), 2);
    settings.fileSettings.insert(QStringLiteral("a"), 3);
    const QByteArray bytes = section(settings);

    // The section starts with version 2 as a qint32 and the key count 3 as a quint32, each 4 bytes
    // big-endian, and ends with the 8-byte file id.
    QCOMPARE(bytes.left(8).toHex(), QByteArray("0000000200000003"));
    QCOMPARE(bytes.right(8).toHex(), QByteArray("0102030405060708"));

    // Keys follow in ascending order of UTF-16 units: "B" (0x42) before "a" and "b".
    QDataStream in(bytes.mid(8));
    in.setVersion(12);
    QStringList keys;
    for (int i = 0; i < 3; ++i) {
        QString key;
        QVariant value;
        in >> key >> value;
        keys << key;
    }
    QCOMPARE(keys, (QStringList{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b")}));
}

void TestVelmoraSettings::streamVersionOne()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        // A version 1 section has the count and the pairs but no file id after them.
        out << qint32(1) << quint32(1) << QStringLiteral("Import.skip") << QVariant(4);
    }
    VelmoraSettings settings;
    settings.fileId = 99;
    QDataStream in(bytes);
    in.setVersion(12);
    in >> settings;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    // So the file id already held, 99, is kept.
    QCOMPARE(settings.fileId, qint64(99));
    QCOMPARE(settings.fileSettings, (QVariantMap{{QStringLiteral("Import.skip"), 4}}));
}

void TestVelmoraSettings::streamDuplicateKey()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        // Two records with key k. The later value, 2, must win, and the file id 5 still follows
        // them.
        out << qint32(2) << quint32(2) << QStringLiteral("k") << QVariant(1) << QStringLiteral("k")
            << QVariant(2) << qint64(5);
    }
    VelmoraSettings settings;
    QDataStream in(bytes);
    in.setVersion(12);
    in >> settings;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(settings.fileSettings, (QVariantMap{{QStringLiteral("k"), 2}}));
    QCOMPARE(settings.fileId, qint64(5));
}

void TestVelmoraSettings::streamCorrupt_data()
{
    QTest::addColumn<QByteArray>("bytes");

    auto build = [](auto writer) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        writer(out);
        return bytes;
    };
    QTest::newRow("huge count") << build([](QDataStream& out) {
        // A count far beyond the bytes present.
        out << qint32(2) << quint32(0xFFFFFFF0u) << QStringLiteral("k") << QVariant(1) << qint64(1);
    });
    QTest::newRow("count one too many") << build([](QDataStream& out) {
        // A count of 2 with one pair, so the second key has to be read from the id's 8 bytes.
        out << qint32(2) << quint32(2) << QStringLiteral("k") << QVariant(1) << qint64(1);
    });
    QTest::newRow("unknown variant type") << build([](QDataStream& out) {
        // A variant type number that no registered type has.
        out << qint32(2) << quint32(1) << QStringLiteral("k") << quint32(0x7FFFFFF0u) << qint8(0) << qint64(1)
            << qint64(1);
    });
    QTest::newRow("huge key") << build([](QDataStream& out) {
        // A key length of about 2 GB with nothing behind it.
        out << qint32(2) << quint32(1) << quint32(0x7FFFFFF0u) << qint64(1) << qint64(1);
    });
    QTest::newRow("odd key length") << build([](QDataStream& out) {
        // A key length of 3 bytes, which does not make whole UTF-16 units.
        out << qint32(2) << quint32(1) << quint32(3) << qint8(0) << qint8(0x41) << qint8(0) << QVariant(1)
            << qint64(1);
    });
    // An empty map with no file id after it.
    QTest::newRow("no file id") << build([](QDataStream& out) { out << qint32(2) << quint32(0); });
    QTest::newRow("empty") << QByteArray();
}

void TestVelmoraSettings::streamCorrupt()
{
    QFETCH(QByteArray, bytes);
    VelmoraSettings settings;
    settings.fileId = 77;
    settings.fileSettings.insert(QStringLiteral("Stale"), 1);
    QDataStream in(bytes);
    in.setVersion(12);
    in >> settings;
    // Every corrupt section leaves the stream in error, the map emptied even of its stale entry,
    // and the file id as it was.
    QVERIFY(in.status() != QDataStream::Ok);
    QVERIFY(settings.fileSettings.isEmpty());
    QCOMPARE(settings.fileId, qint64(77));
}

void TestVelmoraSettings::streamTruncated()
{
    VelmoraSettings written;
    written.fileId = 123456789;
    written.fileSettings.insert(QStringLiteral("Import.delimiter"), QStringLiteral(";"));
    written.fileSettings.insert(QStringLiteral("Report.from"), QDate(2024, 1, 31));
    written.fileSettings.insert(QStringLiteral("Report.list"), QStringList{QStringLiteral("x")});
    const QByteArray bytes = section(written);

    // Every prefix shorter than the full section, from 0 bytes up to one byte short, must fail.
    for (int size = 0; size < bytes.size(); ++size) {
        VelmoraSettings read;
        // The id drawn at construction, which a failed read must keep.
        const qint64 id = read.fileId;
        QDataStream in(bytes.left(size));
        in.setVersion(12);
        in >> read;
        QVERIFY2(in.status() != QDataStream::Ok, qPrintable(QString::number(size)));
        QVERIFY(read.fileSettings.isEmpty());
        QCOMPARE(read.fileId, id);
    }
}

void TestVelmoraSettings::streamVersions_data()
{
    QTest::addColumn<int>("version");
    // One row for each stream version from 1 to 12.
    for (int v = 1; v <= 12; ++v)
        QTest::addRow("stream %d", v) << v;
}

void TestVelmoraSettings::streamVersions()
{
    // Each stream version as Qt itself writes it: from 7 the values are read back, the text
    // included; below 7 (Qt 3's layouts) the section is refused untouched.
    QFETCH(int, version);
    QVariantMap map;
    map.insert(QStringLiteral("Import.3.delimiter"), QStringLiteral(";"));
    map.insert(QStringLiteral("Import.3.skip"), 2);
    map.insert(QStringLiteral("Import.3.swap"), true);
    map.insert(QStringLiteral("Report.from"), QDate(2024, 1, 31));
    map.insert(QStringLiteral("Report.at"), QDateTime(QDate(2024, 1, 31), QTime(8, 9, 10)));
    map.insert(QStringLiteral("Report.ratio"), 0.25);
    map.insert(QStringLiteral("Report.total"), qlonglong(-123456789012LL));
    map.insert(QStringLiteral("Report.list"), QStringList{QStringLiteral("a"), QString()});
    map.insert(QStringLiteral("Report.nested"),
               QVariantList{1, QStringLiteral("x"), QVariantMap{{QStringLiteral("k"), QByteArray("v")}}});
    map.insert(QStringLiteral("Report.none"), QVariant());
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(version);
        // Written by hand with the row's version, so that QString and QVariant are laid out as Qt
        // writes them for that version.
        out << qint32(2) << quint32(map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out << it.key() << it.value();
        out << qint64(4242);
    }

    VelmoraSettings settings;
    settings.fileId = 77;
    QDataStream in(bytes);
    in.setVersion(version);
    in >> settings;
    if (version < 7) {
        QVERIFY(in.status() != QDataStream::Ok);
        QVERIFY(settings.fileSettings.isEmpty());
        QCOMPARE(settings.fileId, qint64(77));
        return;
    }
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    // From version 7 on, the whole map and the id 4242 come back, and the stream ends there.
    QCOMPARE(settings.fileId, qint64(4242));
    QCOMPARE(settings.fileSettings, map);
}

QTEST_GUILESS_MAIN(TestVelmoraSettings)
#include "tst_velmorasettings.moc"
