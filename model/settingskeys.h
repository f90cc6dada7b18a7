#ifndef SETTINGSKEYS_H
#define SETTINGSKEYS_H

#include <QString>
#include <QVariant>

class VelmoraSettings;

// Every option that more than one place reads or writes, each with the scope it lives in
// and its default, written once in one table. Readers convert the value themselves: a
// number field the settings dialog stores as typed text reads back with toInt. A class's
// own state that only it reads (its column widths, its sort column) keeps its key there.
namespace SettingsKeys {

enum Key : int {
    // Window state
    WindowState,
    WindowGeometry,
    MainSplitterState,
    MainSplitterGeometry,
    ListSplitterState,
    ListSplitterGeometry,
    ListTabs0,
    ListTabs1,
    ListTabs2,
    FileName,
    TabMode,
    UserGuid,

    // Application page of the settings dialog
    AutoOpen,
    AutoSave,
    AutoSaveMins,
    AutoUpdate,
    AutoUpdateDays,
    LockLedgers,
    SortLedgerAscending,
    SortLedgerDescending,
    AutoFillDisplay,
    ImportCheckpoint,
    ExportCombineAmounts,
    ExportRunningTotal,

    // Accounts page
    AccountListAlternateColors,
    AccountListDisplayBalance,
    AccountListDisplayRecBalance,
    AccountLedgerDisplayCode,
    AccountLedgerDisplayDate,
    AccountLedgerDisplayMemo,
    AccountLedgerDisplayAccount,
    AccountLedgerDisplayDetails,
    AccountLedgerDisplayActClr,
    AccountLedgerDisplayEnvClr,
    AccountLedgerDisplayPayment,
    AccountLedgerDisplayDeposit,
    AccountLedgerDisplayBalance,
    EnableMultActXfer,

    // Envelopes page
    EnvelopeListAlternateColors,
    EnvelopeListDisplayBalance,
    EnvelopeListDisplayRecBalance,
    EnvelopeListDisplayWatchdogs,
    EnvelopeListWatchdogWarnings,
    EnvelopeListBundleWarnings,
    EnvelopeLedgerDisplayCode,
    EnvelopeLedgerDisplayDate,
    EnvelopeLedgerDisplayMemo,
    EnvelopeLedgerDisplayEnvelope,
    EnvelopeLedgerDisplayDetails,
    EnvelopeLedgerDisplayActClr,
    EnvelopeLedgerDisplayEnvClr,
    EnvelopeLedgerDisplayPayment,
    EnvelopeLedgerDisplayDeposit,
    EnvelopeLedgerDisplayBalance,

    // Backup page: the open file's own options, and the application-wide ones a file takes
    // over the first time it is opened
    BackupOn,
    BackupDepth,
    BackupDirectory,
    NewBackup,
    AppBackupOn,
    AppBackupDepth,
    AppBackupDirectory,
    // Where the budget of a file id lives, and the ids given to copies of a budget opened
    // at other paths, so that each copy keeps options and backups of its own
    BudgetPath,
    BudgetIds,

    // Search page
    SearchBing,
    SearchGoogle,
    SearchYahoo,

    // The update check's own record
    AutoUpdateLastCheck,

    // Messages the user can silence
    APlanShowTweaks,
    ImportCheckpointInformation,

    // Options no page of the settings dialog shows
    SortAutocompletes,
    ReportFont,

    KeyCount
};

// The stored key, such as "AppSettings.autoSave".
QString name(Key key);
// SettingsScope::Application, File or ApplicationPerFile.
int scope(Key key);
QVariant defaultValue(Key key);

QVariant value(const VelmoraSettings& settings, Key key);
void setValue(VelmoraSettings& settings, Key key, const QVariant& value);

// The number of backup generations the settings dialog allows.
constexpr int minBackupDepth = 1;
constexpr int maxBackupDepth = 100;
// The open file's backup depth, as the settings dialog's field would make it: a stored
// value beyond the range (an edited or older settings file) is the nearest end of it, one
// that is no number the lowest.
int backupDepth(const VelmoraSettings& settings);

} // namespace SettingsKeys

#endif // SETTINGSKEYS_H
