/*
 * Tests the settings dialog against the settings store reached through document(), using a table
 * of 49 options that gives each control's key, scope, page, default and a differing value.
 * Data-driven cases pass a row index into that table. The helpers shown and setShown read and
 * drive controls by object name, and storeAll and stored write and read each key in its own scope.
 * One MainWindow, built once, parents every dialog, and init empties the application map before
 * each case, so every case stores only what it sets up. Per-file backup keys follow the store's
 * fileId, which backupPerFile changes and then restores.
 */
#include "app/configdialog.h"
#include "app/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

#include "tests/support/urlrecorder.h"
#include "tests/support/whenmodal.h"

namespace {

using testsupport::whenModal;

// Returns a reference to the one store that every helper and case reads and writes, so values
// stored by a dialog are seen by the checks that follow it.
VelmoraSettings& store()
{
    return document().settings;
}

// One key of the dialog: its control, scope, page, default and a value that differs from
// it. Within each group of radio buttons the other values select exactly one button.
struct Option
{
    // Object name of the control, looked up with findChild by shown and setShown.
    const char* control;
    // Settings key without any file prefix; the scope decides where it is kept.
    const char* key;
    // App or PerFile; passed unchanged to the store's setValue and value.
    int scope;
    // Page whose Defaults button resets this control; defaults() compares it with its row's page
    // number.
    int page;
    // What the control shows when nothing is stored, and what its Defaults button restores.
    QVariant defaultValue;
    // Differs from the default and keeps the type the dialog stores, a bool for buttons and a
    // QString for fields; store() compares the type as well as the value.
    QVariant otherValue;
};

// Short names for the two scopes used by the table and by the cases.
constexpr int App = SettingsScope::Application;
constexpr int PerFile = SettingsScope::ApplicationPerFile;

const QList<Option>& options()
{
    // Built once as a function-local static, so row indexes stay the same in every case. Radio
    // groups are set so that the other values check exactly one button: Asc true clears Desc, Bing
    // true clears Google and Yahoo stays false. The tab-mode group's other button, rdoStackMode,
    // has no row because it stores no key of its own. The backup rows are the only PerFile ones.
    static const QList<Option> list = {
        {"checkBoxAutoOpen", "AppSettings.autoOpen", App, ConfigDialog::AppPage, true, false},
        {"checkBoxAutoSave", "AppSettings.autoSave", App, ConfigDialog::AppPage, false, true},
        {"editAutoSaveMins", "AppSettings.autoSaveMins", App, ConfigDialog::AppPage, QStringLiteral("5"),
         QStringLiteral("12")},
        {"checkBoxAutoUpdate", "AppSettings.autoUpdate", App, ConfigDialog::AppPage, true, false},
        {"editAutoUpdateDays", "AppSettings.autoUpdateDays", App, ConfigDialog::AppPage, QStringLiteral("1"),
         QStringLiteral("30")},
        {"checkBoxLockLedgers", "XModel.locked", App, ConfigDialog::AppPage, false, true},
        {"checkBoxAutoFillDisplay", "AutoFillDialog.display", App, ConfigDialog::AppPage, true, false},
        {"rdoXTableAsc", "XModel.sortXTableAsc", App, ConfigDialog::AppPage, false, true},
        {"rdoXTableDesc", "XModel.sortXTableDesc", App, ConfigDialog::AppPage, true, false},
        {"rdoTabMode", "MainWindow.tabMode", App, ConfigDialog::AppPage, true, false},
        {"checkBoxCheckpointImport", "Import.Checkpoint", App, ConfigDialog::AppPage, true, false},
        {"checkBoxExportRunningTotal", "Export.RunningTotal", App, ConfigDialog::AppPage, false, true},
        {"checkBoxExportCombineAmounts", "Export.CombineAmounts", App, ConfigDialog::AppPage, true, false},

        {"checkBoxActListAlternateColors", "AccountListView.alternateColors", App, ConfigDialog::AccountPage,
         false, true},
        {"checkBoxActListDisplayBalance", "AccountListView.displayBalance", App, ConfigDialog::AccountPage,
         true, false},
        {"checkBoxActListDisplayRecBalance", "AccountListView.displayRecBalance", App,
         ConfigDialog::AccountPage, false, true},
        {"checkBoxActDisplayCode", "XActTable.displayCode", App, ConfigDialog::AccountPage, true, false},
        {"checkBoxActDisplayDate", "XActTable.displayDate", App, ConfigDialog::AccountPage, true, false},
        {"checkBoxActDisplayMemo", "XActTable.displayMemo", App, ConfigDialog::AccountPage, false, true},
        {"checkBoxActDisplayAccount", "XActTable.displayAccount", App, ConfigDialog::AccountPage, false,
         true},
        {"checkBoxActDisplayDetails", "XActTable.displayDetails", App, ConfigDialog::AccountPage, true,
         false},
        {"checkBoxActDisplayActClr", "XActTable.displayActClr", App, ConfigDialog::AccountPage, true, false},
        {"checkBoxActDisplayEnvClr", "XActTable.displayEnvClr", App, ConfigDialog::AccountPage, false, true},
        {"checkBoxActDisplayPayment", "XActTable.displayPayment", App, ConfigDialog::AccountPage, true,
         false},
        {"checkBoxActDisplayDeposit", "XActTable.displayDeposit", App, ConfigDialog::AccountPage, true,
         false},
        {"checkBoxActDisplayBalance", "XActTable.displayBalance", App, ConfigDialog::AccountPage, true,
         false},
        {"cbEnableMultActXfer", "AccountSettings.enableMultActXfer", App, ConfigDialog::AccountPage, false,
         true},

        {"checkBoxEnvListAlternateColors", "EnvelopeListView.alternateColors", App,
         ConfigDialog::EnvelopePage, false, true},
        {"checkBoxEnvListDisplayBalance", "EnvelopeListView.displayBalance", App, ConfigDialog::EnvelopePage,
         true, false},
        {"checkBoxEnvListDisplayRecBalance", "EnvelopeListView.displayRecBalance", App,
         ConfigDialog::EnvelopePage, false, true},
        {"checkBoxEnvListDisplayWatchdogs", "EnvelopeListView.displayWatchdogs", App,
         ConfigDialog::EnvelopePage, true, false},
        {"checkBoxEnvListWatchdogWarnings", "EnvelopeListView.watchdogWarnings", App,
         ConfigDialog::EnvelopePage, true, false},
        {"checkBoxEnvListBundleWarnings", "EnvelopeListView.bundleWarnings", App, ConfigDialog::EnvelopePage,
         true, false},
        {"checkBoxEnvDisplayCode", "XEnvTable.displayCode", App, ConfigDialog::EnvelopePage, true, false},
        {"checkBoxEnvDisplayDate", "XEnvTable.displayDate", App, ConfigDialog::EnvelopePage, true, false},
        {"checkBoxEnvDisplayMemo", "XEnvTable.displayMemo", App, ConfigDialog::EnvelopePage, false, true},
        {"checkBoxEnvDisplayEnvelope", "XEnvTable.displayEnvelope", App, ConfigDialog::EnvelopePage, false,
         true},
        {"checkBoxEnvDisplayDetails", "XEnvTable.displayDetails", App, ConfigDialog::EnvelopePage, true,
         false},
        {"checkBoxEnvDisplayActClr", "XEnvTable.displayActClr", App, ConfigDialog::EnvelopePage, false, true},
        {"checkBoxEnvDisplayEnvClr", "XEnvTable.displayEnvClr", App, ConfigDialog::EnvelopePage, true, false},
        {"checkBoxEnvDisplayPayment", "XEnvTable.displayPayment", App, ConfigDialog::EnvelopePage, true,
         false},
        {"checkBoxEnvDisplayDeposit", "XEnvTable.displayDeposit", App, ConfigDialog::EnvelopePage, true,
         false},
        {"checkBoxEnvDisplayBalance", "XEnvTable.displayBalance", App, ConfigDialog::EnvelopePage, true,
         false},

        {"groupBoxBackup", "AppSettings.backupOn", PerFile, ConfigDialog::BackupPage, false, true},
        {"editBackupDepth", "AppSettings.backupDepth", PerFile, ConfigDialog::BackupPage, QStringLiteral("5"),
         QStringLiteral("7")},
        // A folder that exists and can be written: backups on need one.
        {"editBackupDirectory", "AppSettings.backupDirectory", PerFile, ConfigDialog::BackupPage, QString(),
         QDir::toNativeSeparators(QDir::tempPath())},

        {"rdoBing", "Search.Bing", App, ConfigDialog::SearchPage, false, true},
        {"rdoGoogle", "Search.Google", App, ConfigDialog::SearchPage, true, false},
        {"rdoYahoo", "Search.Yahoo", App, ConfigDialog::SearchPage, false, false},
    };
    // A reference to the static list, valid for the whole run.
    return list;
}

// What a control shows: the check mark as a bool, a field's text as a string.
QVariant shown(ConfigDialog& dialog, const char* name)
{
    // A missing name gives a null widget, every cast then fails, and the invalid QVariant returned
    // fails any QCOMPARE against a real default.
    QWidget* widget = dialog.findChild<QWidget*>(QLatin1String(name));
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->isChecked();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->isChecked();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    return QVariant();
}

// Sets a control as the user would leave it.
void setShown(ConfigDialog& dialog, const char* name, const QVariant& value)
{
    // True values are set with click() rather than setChecked so that the dialog's handlers run
    // and radio groups clear their siblings.
    QWidget* widget = dialog.findChild<QWidget*>(QLatin1String(name));
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        box->setChecked(value.toBool());
    else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // A checked radio cannot be cleared by clicking it, so false radios are left to their
        // sibling's true value. The exception is rdoTabMode, whose sibling has no row and is
        // clicked directly; checked check boxes are clicked to clear them.
        if (value.toBool())
            button->click();
        else if (button == dialog.rdoTabMode)
            dialog.rdoStackMode->click();
        else if (button->isChecked() && !button->autoExclusive())
            button->click();
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(value.toString());
}

// Writes all 49 keys, each in its own scope; true picks the other values so that loading and
// Defaults can be told apart from an empty store.
void storeAll(bool other)
{
    for (const Option& o : options())
        store().setValue(o.scope, QLatin1String(o.key), other ? o.otherValue : o.defaultValue);
}

// Reads one option back from the scope it belongs to.
QVariant stored(const Option& o)
{
    return store().value(o.scope, QLatin1String(o.key));
}

} // namespace

// Each private slot is a case run by QtTest; slots ending in _data supply the rows for the slot of
// the same name.
class TestConfigDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void window();
    void pages_data();
    void pages();
    void load_data();
    void load();
    void store_data();
    void store();
    void cancelStoresNothing();
    void defaults_data();
    void defaults();
    void validators_data();
    void validators();
    void storedTextOutOfRange();
    void storedBackupDepthIsClamped_data();
    void storedBackupDepthIsClamped();
    void disabledFieldsStillStored();
    void backupPerFile();
    void backupDirectoryChooser();
    void help();

private:
    // Parent of every dialog in every case; created once in initTestCase and kept until the object
    // is destroyed.
    std::unique_ptr<MainWindow> mainWindow;
    // Shared by the _data slots of load and store: one row per option, named by its key, holding
    // its index.
    void optionTable();
};

void TestConfigDialog::initTestCase()
{
    // Built once rather than per case, so anything kept on the window itself carries over between
    // cases.
    mainWindow = std::make_unique<MainWindow>();
}

void TestConfigDialog::init()
{
    ::store().appSettings.clear();
}

void TestConfigDialog::optionTable()
{
    QTest::addColumn<int>("row");
    // Rows are named by key, so a failing row shows which setting broke.
    for (int i = 0; i < options().size(); ++i)
        QTest::newRow(options().at(i).key) << i;
}

void TestConfigDialog::window()
{
    ConfigDialog dialog(ConfigDialog::AppPage, mainWindow.get());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Velmora Settings"));
    QVERIFY(dialog.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    const QStringList tabs = {"Application", "Accounts", "Envelopes", "Backup", "Search"};
    QCOMPARE(dialog.tabWidget->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i)
        QCOMPARE(dialog.tabWidget->tabText(i), tabs.at(i));
    // Ties the table to the 49 keys that store() expects after OK, so a control added to the
    // dialog must also be added here.
    QCOMPARE(options().size(), 49);
    // The directory field is never editable, even with backups on; it changes only through the
    // chooser (see backupDirectoryChooser).
    QVERIFY(!dialog.editBackupDirectory->isEnabled());
    // In button text a doubled ampersand shows one literal ampersand instead of marking a shortcut
    // key.
    QCOMPARE(dialog.checkBoxExportCombineAmounts->text(),
             QStringLiteral("Combine CSV Payment && Deposit Columns"));
}

void TestConfigDialog::pages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("tab");
    QTest::newRow("0") << 0 << "tabApp";
    QTest::newRow("1") << 1 << "tabAct";
    QTest::newRow("2") << 2 << "tabEnv";
    QTest::newRow("3") << 3 << "tabBck";
    QTest::newRow("4") << 4 << "tabWWW";
    // Out-of-range page numbers, both above and below the valid range, open the Application tab.
    QTest::newRow("7") << 7 << "tabApp";
    QTest::newRow("-1") << -1 << "tabApp";
}

void TestConfigDialog::pages()
{
    QFETCH(int, page);
    QFETCH(QString, tab);
    ConfigDialog dialog(page, mainWindow.get());
    // Tabs are identified by object name, not by index, so reordering the tabs fails this case.
    QCOMPARE(dialog.tabWidget->currentWidget()->objectName(), tab);
}

void TestConfigDialog::load_data()
{
    optionTable();
}

// With nothing stored every control shows its default; with every key stored the controls
// show the stored values.
void TestConfigDialog::load()
{
    QFETCH(int, row);
    const Option& o = options().at(row);
    {
        ConfigDialog dialog(ConfigDialog::AppPage, mainWindow.get());
        // The first dialog is built with the store empty and closed at the end of the block,
        // before storeAll gives every key its other value.
        QCOMPARE(shown(dialog, o.control), o.defaultValue);
        // tabMode defaults to true, so rdoStackMode starts unchecked; once tabMode is stored as
        // false, the stacked button is shown checked instead.
        QCOMPARE(dialog.rdoStackMode->isChecked(), false);
    }
    storeAll(true);
    ConfigDialog dialog(ConfigDialog::AppPage, mainWindow.get());
    QCOMPARE(shown(dialog, o.control), o.otherValue);
    QCOMPARE(dialog.rdoStackMode->isChecked(), true);
}

void TestConfigDialog::store_data()
{
    optionTable();
}

// Every control changed and OK: every key holds the new value, booleans as booleans and
// the fields' texts as strings; the stacked-lists button stores nothing of its own.
void TestConfigDialog::store()
{
    QFETCH(int, row);
    const Option& o = options().at(row);
    {
        ConfigDialog dialog(ConfigDialog::AppPage, mainWindow.get());
        for (const Option& each : options())
            setShown(dialog, each.control, each.otherValue);
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    const QVariant value = stored(o);
    QCOMPARE(value, o.otherValue);
    // Catches a field stored as a number; for example, editAutoSaveMins must store the QString
    // "12", not the int 12.
    QCOMPARE(value.typeId(), o.otherValue.typeId());
    // One key per option: rdoStackMode and the Defaults buttons add nothing, and the three
    // per-file keys count once each.
    QCOMPARE(::store().appSettings.size(), 49);

    // Reopened and confirmed at once, the dialog writes back what it read.
    const QVariantMap before = ::store().appSettings;
    ConfigDialog again(ConfigDialog::AppPage, mainWindow.get());
    again.accept();
    // Accepting unchanged must leave the map identical, so loading and storing are exact inverses
    // for every key.
    QCOMPARE(::store().appSettings, before);
}

void TestConfigDialog::cancelStoresNothing()
{
    storeAll(true);
    const QVariantMap before = ::store().appSettings;
    ConfigDialog dialog(ConfigDialog::AppPage, mainWindow.get());
    for (const Option& o : options())
        setShown(dialog, o.control, o.defaultValue);
    // Defaults buttons change only the controls; Cancel must still leave the map as it was.
    dialog.buttonAppDefaults->click();
    dialog.buttonActDefaults->click();
    dialog.buttonEnvDefaults->click();
    dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(::store().appSettings, before);
}

void TestConfigDialog::defaults_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("Application") << 0;
    QTest::newRow("Accounts") << 1;
    QTest::newRow("Envelopes") << 2;
}

// A Defaults button resets the controls of its own page only and stores nothing; OK then
// stores those defaults beside what the other pages showed.
void TestConfigDialog::defaults()
{
    QFETCH(int, page);
    storeAll(true);
    const QVariantMap before = ::store().appSettings;
    ConfigDialog dialog(ConfigDialog::AppPage, mainWindow.get());
    // Indexed by the row's page number, which is also compared with each option's page, so 0, 1
    // and 2 must equal the Application, Accounts and Envelopes page values.
    QPushButton* buttons[] = {dialog.buttonAppDefaults, dialog.buttonActDefaults, dialog.buttonEnvDefaults};
    buttons[page]->click();
    // A Defaults click alone writes nothing; only OK does.
    QCOMPARE(::store().appSettings, before);
    for (const Option& o : options())
        QCOMPARE(shown(dialog, o.control), o.page == page ? o.defaultValue : o.otherValue);
    if (page == 0) {
        QVERIFY(!dialog.rdoStackMode->isChecked());
        // The number fields follow their check boxes.
        QVERIFY(!dialog.editAutoSaveMins->isEnabled());
        QVERIFY(dialog.editAutoUpdateDays->isEnabled());
    }
    // Stores the reset page beside the other values still shown on the untouched pages.
    dialog.accept();
    for (const Option& o : options())
        QCOMPARE(stored(o), o.page == page ? o.defaultValue : o.otherValue);
}

void TestConfigDialog::validators_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // Limits shown by the rows: minutes 1 to 1000, days 1 to 365, depth 1 to 100. After Return, a
    // value out of range or not a number becomes the nearest limit, for example 2000 becomes 1000
    // and "soon" becomes 1.
    QTest::newRow("minutes 0") << "editAutoSaveMins"
                               << "0"
                               << "1";
    QTest::newRow("minutes 2000") << "editAutoSaveMins"
                                  << "2000"
                                  << "1000";
    QTest::newRow("minutes not a number") << "editAutoSaveMins"
                                          << "soon"
                                          << "1";
    QTest::newRow("minutes in range") << "editAutoSaveMins"
                                      << "45"
                                      << "45";
    QTest::newRow("days 0") << "editAutoUpdateDays"
                            << "0"
                            << "1";
    QTest::newRow("days 366") << "editAutoUpdateDays"
                              << "366"
                              << "365";
    QTest::newRow("days 365") << "editAutoUpdateDays"
                              << "365"
                              << "365";
    QTest::newRow("depth 0") << "editBackupDepth"
                             << "0"
                             << "1";
    QTest::newRow("depth 101") << "editBackupDepth"
                               << "101"
                               << "100";
    QTest::newRow("depth -3") << "editBackupDepth"
                              << "-3"
                              << "1";
}

void TestConfigDialog::validators()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    ::store().setValue(App, QStringLiteral("AppSettings.autoSave"), true);
    ::store().setValue(PerFile, QStringLiteral("AppSettings.backupOn"), true);
    ::store().setValue(PerFile, QStringLiteral("AppSettings.backupDirectory"), QDir::tempPath());
    ConfigDialog dialog(ConfigDialog::AppPage, mainWindow.get());
    auto* edit = dialog.findChild<QLineEdit*>(field);
    QVERIFY(edit && edit->isEnabled());
    // Selecting all first makes the typed text replace the stored value instead of being inserted
    // into it.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    // Return is what makes the field correct its text; the comparison below depends on that.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), expected);
    dialog.accept();
    // Maps the field under test to the key it stores.
    const QString key = field == "editAutoSaveMins"     ? "AppSettings.autoSaveMins"
                        : field == "editAutoUpdateDays" ? "AppSettings.autoUpdateDays"
                                                        : "AppSettings.backupDepth";
    QCOMPARE(::store().value(field == "editBackupDepth" ? 2 : 0, key), QVariant(expected));
}

// A stored text is shown and stored back as it was, even outside the range, until edited.
void TestConfigDialog::storedTextOutOfRange()
{
    ::store().setValue(App, QStringLiteral("AppSettings.autoSaveMins"), QStringLiteral("2000"));
    ConfigDialog dialog(ConfigDialog::AppPage, mainWindow.get());
    // The stored 2000 is shown as is; the minutes field corrects only what the user types, unlike
    // the depth field in storedBackupDepthIsClamped.
    QCOMPARE(dialog.editAutoSaveMins->text(), QStringLiteral("2000"));
    dialog.accept();
    QCOMPARE(::store().value(App, QStringLiteral("AppSettings.autoSaveMins")),
             QVariant(QStringLiteral("2000")));
}

void TestConfigDialog::storedBackupDepthIsClamped_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0") << QVariant(0) << "1";
    QTest::newRow("negative") << QVariant(QStringLiteral("-3")) << "1";
    QTest::newRow("not a number") << QVariant(QStringLiteral("many")) << "1";
    QTest::newRow("above the most") << QVariant(250) << "100";
    // Also beyond the range of an int, and still shown as the upper limit 100.
    QTest::newRow("huge") << QVariant(QStringLiteral("99999999999")) << "100";
    QTest::newRow("in range") << QVariant(QStringLiteral("7")) << "7";
}

// The backup depth outside the field's range (an edited or older settings file) is shown,
// and stored back at OK, as the nearest depth the field allows.
void TestConfigDialog::storedBackupDepthIsClamped()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    ::store().setValue(PerFile, QStringLiteral("AppSettings.backupDepth"), stored);
    ConfigDialog dialog(ConfigDialog::BackupPage, mainWindow.get());
    // The depth field is corrected when it loads, so an out-of-range value never reaches the user.
    QCOMPARE(dialog.editBackupDepth->text(), shown);
    dialog.accept();
    // Stored back as text even when the stored value was the int 0, so after OK the key holds the
    // QString "1".
    QCOMPARE(::store().value(PerFile, QStringLiteral("AppSettings.backupDepth")), QVariant(shown));
}

void TestConfigDialog::disabledFieldsStillStored()
{
    ::store().setValue(App, QStringLiteral("AppSettings.autoSave"), true);
    ::store().setValue(App, QStringLiteral("AppSettings.autoSaveMins"), QStringLiteral("9"));
    ::store().setValue(App, QStringLiteral("AppSettings.autoUpdateDays"), QStringLiteral("3"));
    ::store().setValue(PerFile, QStringLiteral("AppSettings.backupOn"), true);
    ::store().setValue(PerFile, QStringLiteral("AppSettings.backupDirectory"), QStringLiteral("/srv/keep"));
    ConfigDialog dialog(ConfigDialog::AppPage, mainWindow.get());
    // With autoSave and backups on, their number fields start enabled, while the directory field
    // stays read-only.
    QVERIFY(dialog.editAutoSaveMins->isEnabled());
    QVERIFY(dialog.editBackupDepth->isEnabled());
    QVERIFY(dialog.buttonBackupDirectory->isEnabled());
    QVERIFY(!dialog.editBackupDirectory->isEnabled());

    // Clicking toggles autoSave from the stored true to false, and autoUpdate from its default
    // true to false.
    dialog.checkBoxAutoSave->click();
    dialog.checkBoxAutoUpdate->click();
    dialog.groupBoxBackup->setChecked(false);
    QVERIFY(!dialog.editAutoSaveMins->isEnabled());
    QVERIFY(!dialog.editAutoUpdateDays->isEnabled());
    QVERIFY(!dialog.editBackupDepth->isEnabled());
    QVERIFY(!dialog.buttonBackupDirectory->isEnabled());
    // Disabling a field keeps its text, so the value returns when the box is ticked again.
    QCOMPARE(dialog.editAutoSaveMins->text(), QStringLiteral("9"));
    dialog.accept();
    // Disabled fields are still written at OK: the minutes and days keep 9 and 3, and the depth,
    // never stored before, gets its default "5".
    QCOMPARE(::store().value(App, QStringLiteral("AppSettings.autoSave")), QVariant(false));
    QCOMPARE(::store().value(App, QStringLiteral("AppSettings.autoSaveMins")), QVariant(QStringLiteral("9")));
    QCOMPARE(::store().value(App, QStringLiteral("AppSettings.autoUpdateDays")),
             QVariant(QStringLiteral("3")));
    QCOMPARE(::store().value(PerFile, QStringLiteral("AppSettings.backupOn")), QVariant(false));
    QCOMPARE(::store().value(PerFile, QStringLiteral("AppSettings.backupDepth")),
             QVariant(QStringLiteral("5")));
    QCOMPARE(::store().value(PerFile, QStringLiteral("AppSettings.backupDirectory")),
             QVariant(QStringLiteral("/srv/keep")));

    // Ticking the group again enables its controls, but the directory stays read-only.
    ConfigDialog again(ConfigDialog::BackupPage, mainWindow.get());
    again.groupBoxBackup->setChecked(true);
    QVERIFY(again.editBackupDepth->isEnabled());
    QVERIFY(!again.editBackupDirectory->isEnabled());
}

// The Backup page belongs to the open data file: another file shows its own options, and
// the application-wide keys of the same names are never read or written.
void TestConfigDialog::backupPerFile()
{
    VelmoraSettings& settings = ::store();
    const qint64 firstFile = settings.fileId;
    // Application-scope keys with the same names as the per-file ones; the checks below show that
    // the Backup page neither reads nor changes them.
    settings.setValue(App, QStringLiteral("AppSettings.backupOn"), true);
    settings.setValue(App, QStringLiteral("AppSettings.backupDepth"), QStringLiteral("9"));
    {
        ConfigDialog dialog(ConfigDialog::BackupPage, mainWindow.get());
        QVERIFY(!dialog.groupBoxBackup->isChecked());
        QCOMPARE(dialog.editBackupDepth->text(), QStringLiteral("5"));
        dialog.groupBoxBackup->setChecked(true);
        dialog.editBackupDepth->setText(QStringLiteral("3"));
        dialog.editBackupDirectory->setText(QDir::tempPath());
        dialog.accept();
    }
    // Per-file keys are kept under the file id followed by a dot, so with fileId 42 the depth is
    // stored as "42.AppSettings.backupDepth".
    QVERIFY(settings.appSettings.contains(QString::number(firstFile)
                                          + QStringLiteral(".AppSettings.backupDepth")));
    QCOMPARE(settings.value(App, QStringLiteral("AppSettings.backupDepth")), QVariant(QStringLiteral("9")));

    // Pretends another file is open; no key with that id exists, so the page shows its defaults.
    settings.fileId = firstFile + 1;
    {
        ConfigDialog dialog(ConfigDialog::BackupPage, mainWindow.get());
        QVERIFY(!dialog.groupBoxBackup->isChecked());
        QCOMPARE(dialog.editBackupDepth->text(), QStringLiteral("5"));
    }
    // Put back because init does not reset fileId, and the options stored above must come back for
    // the first file.
    settings.fileId = firstFile;
    ConfigDialog dialog(ConfigDialog::BackupPage, mainWindow.get());
    QVERIFY(dialog.groupBoxBackup->isChecked());
    QCOMPARE(dialog.editBackupDepth->text(), QStringLiteral("3"));
}

void TestConfigDialog::backupDirectoryChooser()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString picked = root.path() + QStringLiteral("/copies");
    QVERIFY(QDir().mkpath(picked));
    ::store().setValue(PerFile, QStringLiteral("AppSettings.backupOn"), true);
    ::store().setValue(PerFile, QStringLiteral("AppSettings.backupDirectory"), root.path());

    ConfigDialog dialog(ConfigDialog::BackupPage, mainWindow.get());
    // The stored path is shown with the platform's separators.
    QCOMPARE(dialog.editBackupDirectory->text(), QDir::toNativeSeparators(root.path()));

    // Cancelling the chooser keeps the text.
    QString title;
    // The callback takes any modal widget, so the cast check also catches the wrong kind of dialog
    // being opened.
    whenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        QVERIFY(qobject_cast<QFileDialog*>(modal));
        static_cast<QFileDialog*>(modal)->reject();
    });
    dialog.buttonBackupDirectory->click();
    QCOMPARE(title, QStringLiteral("Backup Directory"));
    QCOMPARE(dialog.editBackupDirectory->text(), QDir::toNativeSeparators(root.path()));

    QString startedIn;
    whenModal([&](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        QVERIFY(chooser);
        // Records where the chooser opened; the check below requires the currently shown
        // directory.
        startedIn = chooser->directory().absolutePath();
        QVERIFY(chooser->testOption(QFileDialog::ShowDirsOnly));
        chooser->setDirectory(picked);
        // Both the directory and the selection are set, so accept returns the chosen folder itself
        // rather than one of its entries.
        chooser->selectFile(picked);
        static_cast<QDialog*>(chooser)->accept();
    });
    dialog.buttonBackupDirectory->click();
    QCOMPARE(startedIn, QDir(root.path()).absolutePath());
    QCOMPARE(dialog.editBackupDirectory->text(), QDir::toNativeSeparators(picked));
    dialog.accept();
    // Stores the text the field shows, with native separators, not the path the chooser returned.
    QCOMPARE(::store().value(PerFile, QStringLiteral("AppSettings.backupDirectory")),
             QVariant(QDir::toNativeSeparators(picked)));
}

void TestConfigDialog::help()
{
    // Collects the URLs the dialog asks to open, so the check below can read them.
    testsupport::UrlRecorder recorder;
    ConfigDialog dialog(ConfigDialog::AppPage, mainWindow.get());
    dialog.buttonBox->button(QDialogButtonBox::Help)->click();
    // Help asks for exactly one URL, and it ends with the settings wiki page.
    QCOMPARE(recorder.urls.size(), 1);
    QVERIFY2(recorder.urls.first().toString().endsWith(QStringLiteral("wiki/Settings")),
             qPrintable(recorder.urls.first().toString()));
}

// Creates the application object and runs every private slot of the class in declaration order.
QTEST_MAIN(TestConfigDialog)
#include "tst_configdialog.moc"
