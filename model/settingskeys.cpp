/*
 * Maps each SettingsKeys::Key to its stored name, its scope and its default, and reads or writes
 * values through a VelmoraSettings object using those three. The entries sit in one array indexed
 * by the key's number, built on first use and kept for the life of the program. So every lookup is
 * a single index rather than a search. value() hands the entry's default to the settings object,
 * so a key with nothing stored reads as that default. backupDepth() goes through value() and then
 * clamps the result into the dialog's range.
 */
#include "model/settingskeys.h"

#include "model/velmorasettings.h"

#include <QDate>

#include <array>

namespace SettingsKeys {

namespace {

// One row of the table: the key it describes, the SettingsScope value it is stored under, its
// stored name, and the value read while nothing is stored.
struct Entry
{
    // The name is made a string once: ledgers and panes read some keys at every repaint.
    Entry(Key key, int scope, const char* name, const QVariant& defaultValue)
        : key(key)
        , scope(scope)
        , name(QString::fromLatin1(name))
        , defaultValue(defaultValue)
    {}

    Key key;
    // Two keys may share a name when their scopes differ. BackupOn and AppBackupOn are both
    // "AppSettings.backupOn", one under ApplicationPerFile and one under Application.
    int scope;
    QString name;
    QVariant defaultValue;
};

using Table = std::array<Entry, KeyCount>;

// Rows must follow the Key enum's order, because entry() finds a row by the key's number; the loop
// below checks this in debug builds only.
Table buildTable()
{
    constexpr int app = SettingsScope::Application;
    constexpr int perFile = SettingsScope::ApplicationPerFile;
    const Table table = {{
        {WindowState, app, "MainWindow.state", QByteArray()},
        {WindowGeometry, app, "MainWindow.geometry", QByteArray()},
        {MainSplitterState, app, "MainWindow.mainSplitterState", QByteArray()},
        {MainSplitterGeometry, app, "MainWindow.mainSplitterGeometry", QByteArray()},
        {ListSplitterState, app, "MainWindow.listSplitterState", QByteArray()},
        {ListSplitterGeometry, app, "MainWindow.listSplitterGeometry", QByteArray()},
        {ListTabs0, app, "MainWindow.listTabs0", 0},
        {ListTabs1, app, "MainWindow.listTabs1", 1},
        {ListTabs2, app, "MainWindow.listTabs2", 2},
        {FileName, app, "MainWindow.filename", QString()},
        {TabMode, app, "MainWindow.tabMode", true},
        {UserGuid, app, "UserGUID", QString()},

        {AutoOpen, app, "AppSettings.autoOpen", true},
        {AutoSave, app, "AppSettings.autoSave", false},
        {AutoSaveMins, app, "AppSettings.autoSaveMins", QStringLiteral("5")},
        {AutoUpdate, app, "AppSettings.autoUpdate", true},
        {AutoUpdateDays, app, "AppSettings.autoUpdateDays", 1},
        {LockLedgers, app, "XModel.locked", false},
        {SortLedgerAscending, app, "XModel.sortXTableAsc", false},
        {SortLedgerDescending, app, "XModel.sortXTableDesc", true},
        {AutoFillDisplay, app, "AutoFillDialog.display", true},
        {ImportCheckpoint, app, "Import.Checkpoint", true},
        {ExportCombineAmounts, app, "Export.CombineAmounts", true},
        {ExportRunningTotal, app, "Export.RunningTotal", false},

        {AccountListAlternateColors, app, "AccountListView.alternateColors", false},
        {AccountListDisplayBalance, app, "AccountListView.displayBalance", true},
        {AccountListDisplayRecBalance, app, "AccountListView.displayRecBalance", false},
        {AccountLedgerDisplayCode, app, "XActTable.displayCode", true},
        {AccountLedgerDisplayDate, app, "XActTable.displayDate", true},
        {AccountLedgerDisplayMemo, app, "XActTable.displayMemo", false},
        {AccountLedgerDisplayAccount, app, "XActTable.displayAccount", false},
        {AccountLedgerDisplayDetails, app, "XActTable.displayDetails", true},
        {AccountLedgerDisplayActClr, app, "XActTable.displayActClr", true},
        {AccountLedgerDisplayEnvClr, app, "XActTable.displayEnvClr", false},
        {AccountLedgerDisplayPayment, app, "XActTable.displayPayment", true},
        {AccountLedgerDisplayDeposit, app, "XActTable.displayDeposit", true},
        {AccountLedgerDisplayBalance, app, "XActTable.displayBalance", true},
        {EnableMultActXfer, app, "AccountSettings.enableMultActXfer", false},

        {EnvelopeListAlternateColors, app, "EnvelopeListView.alternateColors", false},
        {EnvelopeListDisplayBalance, app, "EnvelopeListView.displayBalance", true},
        {EnvelopeListDisplayRecBalance, app, "EnvelopeListView.displayRecBalance", false},
        {EnvelopeListDisplayWatchdogs, app, "EnvelopeListView.displayWatchdogs", true},
        {EnvelopeListWatchdogWarnings, app, "EnvelopeListView.watchdogWarnings", true},
        {EnvelopeListBundleWarnings, app, "EnvelopeListView.bundleWarnings", true},
        {EnvelopeLedgerDisplayCode, app, "XEnvTable.displayCode", true},
        {EnvelopeLedgerDisplayDate, app, "XEnvTable.displayDate", true},
        {EnvelopeLedgerDisplayMemo, app, "XEnvTable.displayMemo", false},
        {EnvelopeLedgerDisplayEnvelope, app, "XEnvTable.displayEnvelope", false},
        {EnvelopeLedgerDisplayDetails, app, "XEnvTable.displayDetails", true},
        {EnvelopeLedgerDisplayActClr, app, "XEnvTable.displayActClr", false},
        {EnvelopeLedgerDisplayEnvClr, app, "XEnvTable.displayEnvClr", true},
        {EnvelopeLedgerDisplayPayment, app, "XEnvTable.displayPayment", true},
        {EnvelopeLedgerDisplayDeposit, app, "XEnvTable.displayDeposit", true},
        {EnvelopeLedgerDisplayBalance, app, "XEnvTable.displayBalance", true},

        {BackupOn, perFile, "AppSettings.backupOn", false},
        {BackupDepth, perFile, "AppSettings.backupDepth", 5},
        {BackupDirectory, perFile, "AppSettings.backupDirectory", QString()},
        {NewBackup, perFile, "AppSettings.newBackup", false},
        {AppBackupOn, app, "AppSettings.backupOn", false},
        {AppBackupDepth, app, "AppSettings.backupDepth", 5},
        {AppBackupDirectory, app, "AppSettings.backupDirectory", QString()},
        {BudgetPath, perFile, "AppSettings.budgetPath", QString()},
        {BudgetIds, app, "AppSettings.budgetIds", QVariantMap()},

        {SearchBing, app, "Search.Bing", false},
        {SearchGoogle, app, "Search.Google", true},
        {SearchYahoo, app, "Search.Yahoo", false},

        // A null date while no check was ever recorded: the update check then counts from
        // the program's build date, which only the shell knows.
        {AutoUpdateLastCheck, app, "AppSettings.autoUpdateLastCheck", QDate()},

        {APlanShowTweaks, app, "APlanModel.showTweaks", true},
        {ImportCheckpointInformation, app, "ImportCheckpoint.information", true},

        {SortAutocompletes, app, "AppSettings.sortAutocompletes", false},
        {ReportFont, app, "AppSettings.reportFont", QStringLiteral("Helvetica")},
    }};
    // The table is indexed by key: an entry out of place is a mistake made here.
    for (int i = 0; i < KeyCount; ++i)
        Q_ASSERT(table[size_t(i)].key == Key(i));
    return table;
}

// The table is a function-local static, so it is built once, on the first call, and every later
// call reuses it. For example, entry(WindowState) is table[0], named "MainWindow.state".
const Entry& entry(Key key)
{
    static const Table table = buildTable();
    // Callers must pass a key from 0 to KeyCount - 1. This is asserted only in debug builds; a
    // release build indexes the array without a check.
    Q_ASSERT(key >= 0 && key < KeyCount);
    return table[size_t(key)];
}

} // namespace

QString name(Key key)
{
    // Returns the QString made once in the table, so no Latin-1 conversion happens per call.
    return entry(key).name;
}

int scope(Key key)
{
    return entry(key).scope;
}

QVariant defaultValue(Key key)
{
    return entry(key).defaultValue;
}

QVariant value(const VelmoraSettings& settings, Key key)
{
    const Entry& e = entry(key);
    // An unset key reads as the table's default. For instance, AutoSaveMins reads as the text "5",
    // which readers convert themselves.
    return settings.value(e.scope, e.name, e.defaultValue);
}

void setValue(VelmoraSettings& settings, Key key, const QVariant& value)
{
    const Entry& e = entry(key);
    // Stores the value under the entry's scope and name as given; nothing here checks it against
    // the type of the default.
    settings.setValue(e.scope, e.name, value);
}

int backupDepth(const VelmoraSettings& settings)
{
    bool ok = false;
    // Reading as a 64-bit number lets a large stored value be bounded before it is narrowed to
    // int. For example, 5000000000 becomes 100 rather than a wrapped int.
    const qlonglong depth = value(settings, BackupDepth).toLongLong(&ok);
    // A value that does not convert, such as the text "abc", gives the lowest depth, 1.
    if (!ok)
        return minBackupDepth;
    // Clamps the depth to the dialog's range: 0 becomes 1, 250 becomes 100, and the default 5
    // stays 5.
    return int(qBound(qlonglong(minBackupDepth), depth, qlonglong(maxBackupDepth)));
}

} // namespace SettingsKeys
