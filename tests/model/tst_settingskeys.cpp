/*
 * Checks the table of settings keys from both ends. Every key from 0 up to KeyCount must have a
 * non-empty name, one of the two application scopes, and a scope-and-name pair that no other key
 * shares. Each key must read its default from a fresh detached store and, once written, be found
 * by the plain store call under its own scope and name. A data-driven case pins the name, scope
 * and default of a few keys by hand.
 */
#include "model/settingskeys.h"

#include "model/velmorasettings.h"

#include <QDate>
#include <QSet>
#include <QTest>

// Registers the key enum as a meta type, so that QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(SettingsKeys::Key)

// The table of settings keys: one entry per key, each a distinct stored key of its scope,
// read and written through the store under that name.
class TestSettingsKeys : public QObject
{
    Q_OBJECT

private slots:
    void everyKeyOnce();
    void throughTheStore();
    void keysOutsideTheDialog_data();
    void keysOutsideTheDialog();
};

void TestSettingsKeys::everyKeyOnce()
{
    QSet<QString> seen;
    for (int k = 0; k < SettingsKeys::KeyCount; ++k) {
        const auto key = SettingsKeys::Key(k);
        const QString name = SettingsKeys::name(key);
        const int scope = SettingsKeys::scope(key);
        QVERIFY2(!name.isEmpty(), qPrintable(QString::number(k)));
        QVERIFY2(scope == SettingsScope::Application || scope == SettingsScope::ApplicationPerFile,
                 qPrintable(name));
        // The scope number is joined to the name with a space, so a name reused under the other
        // scope is a separate entry; only a repeat within one scope fails.
        const QString scoped = QString::number(scope) + QLatin1Char(' ') + name;
        QVERIFY2(!seen.contains(scoped), qPrintable(scoped));
        seen.insert(scoped);
    }
}

void TestSettingsKeys::throughTheStore()
{
    for (int k = 0; k < SettingsKeys::KeyCount; ++k) {
        const auto key = SettingsKeys::Key(k);
        // Each key gets a fresh store, so no value written for an earlier key can be read in place
        // of this key's default.
        VelmoraSettings settings(VelmoraSettings::Store::Detached);
        QCOMPARE(SettingsKeys::value(settings, key), SettingsKeys::defaultValue(key));
        // The marker differs for each key, e.g. "set 3" for key 3, so a value landing under
        // another key's name would not compare equal.
        const QVariant marker = QStringLiteral("set %1").arg(k);
        SettingsKeys::setValue(settings, key, marker);
        // The plain store call, given the table's scope and name, must find the very value the
        // table's setter wrote.
        QCOMPARE(settings.value(SettingsKeys::scope(key), SettingsKeys::name(key)), marker);
        QCOMPARE(SettingsKeys::value(settings, key), marker);
    }
}

void TestSettingsKeys::keysOutsideTheDialog_data()
{
    QTest::addColumn<SettingsKeys::Key>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("defaultValue");
    const auto app = [](SettingsKeys::Key key, const char* name, const QVariant& value) {
        QTest::newRow(name) << key << QString::fromLatin1(name) << value;
    };
    app(SettingsKeys::SortAutocompletes, "AppSettings.sortAutocompletes", false);
    app(SettingsKeys::ReportFont, "AppSettings.reportFont", QStringLiteral("Helvetica"));
    app(SettingsKeys::APlanShowTweaks, "APlanModel.showTweaks", true);
    app(SettingsKeys::ImportCheckpointInformation, "ImportCheckpoint.information", true);
    // The default is a null QDate, and it is compared as such through QVariant.
    app(SettingsKeys::AutoUpdateLastCheck, "AppSettings.autoUpdateLastCheck", QDate());
}

void TestSettingsKeys::keysOutsideTheDialog()
{
    QFETCH(SettingsKeys::Key, key);
    QFETCH(QString, name);
    QFETCH(QVariant, defaultValue);
    QCOMPARE(SettingsKeys::name(key), name);
    QCOMPARE(SettingsKeys::scope(key), int(SettingsScope::Application));
    QCOMPARE(SettingsKeys::defaultValue(key), defaultValue);
}

QTEST_APPLESS_MAIN(TestSettingsKeys)
#include "tst_settingskeys.moc"
