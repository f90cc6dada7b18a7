#include "app/configdialog.h"

#include "app/mainwindow.h"
#include "foundation/ovintvalidator.h"

#include <QDir>
#include <QFileDialog>

#include <vector>

namespace {

// The pages that carry boolean options.
enum OptionPage { AppPage = 0, ActPage = 1, EnvPage = 2, SearchPage = 4 };

// A check box or radio button bound to one application-wide key.
struct BoolOption
{
    QAbstractButton* control;
    const char* key;
    bool defaultValue;
    OptionPage page;
};

// Every boolean option outside the Backup page, in the order in which they are read. The
// stacked-lists button is missing on purpose: it is the opposite of "MainWindow.tabMode".
std::vector<BoolOption> boolOptions(ConfigDialog* d)
{
    return {
        {d->checkBoxAutoOpen, "AppSettings.autoOpen", true, AppPage},
        {d->checkBoxAutoSave, "AppSettings.autoSave", false, AppPage},
        {d->checkBoxAutoUpdate, "AppSettings.autoUpdate", true, AppPage},
        {d->checkBoxLockLedgers, "XModel.locked", false, AppPage},
        {d->rdoXTableAsc, "XModel.sortXTableAsc", false, AppPage},
        {d->rdoXTableDesc, "XModel.sortXTableDesc", true, AppPage},
        {d->checkBoxAutoFillDisplay, "AutoFillDialog.display", true, AppPage},
        {d->rdoTabMode, "MainWindow.tabMode", true, AppPage},
        {d->checkBoxCheckpointImport, "Import.Checkpoint", true, AppPage},
        {d->checkBoxExportCombineAmounts, "Export.CombineAmounts", true, AppPage},
        {d->checkBoxExportRunningTotal, "Export.RunningTotal", false, AppPage},

        {d->checkBoxActListAlternateColors, "AccountListView.alternateColors", false, ActPage},
        {d->checkBoxActListDisplayBalance, "AccountListView.displayBalance", true, ActPage},
        {d->checkBoxActListDisplayRecBalance, "AccountListView.displayRecBalance", false, ActPage},
        {d->checkBoxActDisplayCode, "XActTable.displayCode", true, ActPage},
        {d->checkBoxActDisplayDate, "XActTable.displayDate", true, ActPage},
        {d->checkBoxActDisplayMemo, "XActTable.displayMemo", false, ActPage},
        {d->checkBoxActDisplayAccount, "XActTable.displayAccount", false, ActPage},
        {d->checkBoxActDisplayDetails, "XActTable.displayDetails", true, ActPage},
        {d->checkBoxActDisplayActClr, "XActTable.displayActClr", true, ActPage},
        {d->checkBoxActDisplayEnvClr, "XActTable.displayEnvClr", false, ActPage},
        {d->checkBoxActDisplayPayment, "XActTable.displayPayment", true, ActPage},
        {d->checkBoxActDisplayDeposit, "XActTable.displayDeposit", true, ActPage},
        {d->checkBoxActDisplayBalance, "XActTable.displayBalance", true, ActPage},
        {d->cbEnableMultActXfer, "AccountSettings.enableMultActXfer", false, ActPage},

        {d->checkBoxEnvListAlternateColors, "EnvelopeListView.alternateColors", false, EnvPage},
        {d->checkBoxEnvListDisplayBalance, "EnvelopeListView.displayBalance", true, EnvPage},
        {d->checkBoxEnvListDisplayRecBalance, "EnvelopeListView.displayRecBalance", false, EnvPage},
        {d->checkBoxEnvListDisplayWatchdogs, "EnvelopeListView.displayWatchdogs", true, EnvPage},
        {d->checkBoxEnvListWatchdogWarnings, "EnvelopeListView.watchdogWarnings", true, EnvPage},
        {d->checkBoxEnvListBundleWarnings, "EnvelopeListView.bundleWarnings", true, EnvPage},
        {d->checkBoxEnvDisplayCode, "XEnvTable.displayCode", true, EnvPage},
        {d->checkBoxEnvDisplayDate, "XEnvTable.displayDate", true, EnvPage},
        {d->checkBoxEnvDisplayMemo, "XEnvTable.displayMemo", false, EnvPage},
        {d->checkBoxEnvDisplayEnvelope, "XEnvTable.displayEnvelope", false, EnvPage},
        {d->checkBoxEnvDisplayDetails, "XEnvTable.displayDetails", true, EnvPage},
        {d->checkBoxEnvDisplayActClr, "XEnvTable.displayActClr", false, EnvPage},
        {d->checkBoxEnvDisplayEnvClr, "XEnvTable.displayEnvClr", true, EnvPage},
        {d->checkBoxEnvDisplayPayment, "XEnvTable.displayPayment", true, EnvPage},
        {d->checkBoxEnvDisplayDeposit, "XEnvTable.displayDeposit", true, EnvPage},
        {d->checkBoxEnvDisplayBalance, "XEnvTable.displayBalance", true, EnvPage},

        {d->rdoBing, "Search.Bing", false, SearchPage},
        {d->rdoYahoo, "Search.Yahoo", false, SearchPage},
        {d->rdoGoogle, "Search.Google", true, SearchPage},
    };
}

VelmoraSettings& store()
{
    return gMainWindow->document.settings;
}

bool readBool(const char* key, bool defaultValue)
{
    return store().value(SettingsScope::Application, QString::fromLatin1(key), defaultValue).toBool();
}

QString readText(int scope, const char* key, const QVariant& defaultValue)
{
    return store().value(scope, QString::fromLatin1(key), defaultValue).toString();
}

// Sets the page's options to their built-in defaults, the controls only.
void setPageDefaults(ConfigDialog* d, OptionPage page)
{
    for (const BoolOption& option : boolOptions(d)) {
        if (option.page == page)
            option.control->setChecked(option.defaultValue);
    }
}

} // namespace

ConfigDialog::ConfigDialog(int page, QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    if (page >= 0 && page < tabWidget->count())
        tabWidget->setCurrentIndex(page);

    connect(buttonBox, SIGNAL(helpRequested()), this, SLOT(onHelpRequested()));
    connect(buttonAppDefaults, SIGNAL(clicked()), this, SLOT(appDefaults()));
    connect(buttonActDefaults, SIGNAL(clicked()), this, SLOT(actDefaults()));
    connect(buttonEnvDefaults, SIGNAL(clicked()), this, SLOT(envDefaults()));
    connect(buttonBackupDirectory, SIGNAL(clicked()), this, SLOT(backupDirectory()));

    const QString autoSaveMins =
        readText(SettingsScope::Application, "AppSettings.autoSaveMins", QStringLiteral("5"));
    const QString autoUpdateDays =
        readText(SettingsScope::Application, "AppSettings.autoUpdateDays", QStringLiteral("1"));

    // A validator formats its field when it is attached; attaching it first lets the stored
    // text be shown as it was stored, even outside the range, until the user edits it.
    new OvIntValidator(editAutoSaveMins, 1, 1000);
    new OvIntValidator(editAutoUpdateDays, 1, 365);

    for (const BoolOption& option : boolOptions(this)) {
        const bool value = readBool(option.key, option.defaultValue);
        option.control->setChecked(value);
        if (option.control == rdoTabMode)
            rdoStackMode->setChecked(!value);
    }
    editAutoSaveMins->setText(autoSaveMins);
    editAutoSaveMins->setEnabled(checkBoxAutoSave->isChecked());
    editAutoUpdateDays->setText(autoUpdateDays);
    editAutoUpdateDays->setEnabled(checkBoxAutoUpdate->isChecked());

    // The backup options belong to the data file open in the main window.
    groupBoxBackup->setChecked(
        store()
            .value(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupOn"), false)
            .toBool());
    const QString depth = readText(SettingsScope::ApplicationPerFile, "AppSettings.backupDepth", 5);
    const QString directory =
        readText(SettingsScope::ApplicationPerFile, "AppSettings.backupDirectory", QString());
    new OvIntValidator(editBackupDepth, 1, 100);
    editBackupDepth->setText(depth);
    editBackupDirectory->setText(QDir::toNativeSeparators(directory));
}

ConfigDialog::~ConfigDialog() = default;

void ConfigDialog::accept()
{
    VelmoraSettings& settings = store();
    for (const BoolOption& option : boolOptions(this))
        settings.setValue(SettingsScope::Application, QString::fromLatin1(option.key),
                          option.control->isChecked());
    // The number fields are stored as typed: their readers convert them.
    settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSaveMins"),
                      editAutoSaveMins->text());
    settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdateDays"),
                      editAutoUpdateDays->text());
    settings.setValue(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupOn"),
                      groupBoxBackup->isChecked());
    settings.setValue(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupDepth"),
                      editBackupDepth->text());
    settings.setValue(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupDirectory"),
                      editBackupDirectory->text());
    QDialog::accept();
}

void ConfigDialog::appDefaults()
{
    setPageDefaults(this, AppPage);
    rdoStackMode->setChecked(false);
    editAutoSaveMins->setText(QStringLiteral("5"));
    editAutoUpdateDays->setText(QStringLiteral("1"));
}

void ConfigDialog::actDefaults()
{
    setPageDefaults(this, ActPage);
}

void ConfigDialog::envDefaults()
{
    setPageDefaults(this, EnvPage);
}

void ConfigDialog::backupDirectory()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, tr("Backup Directory"), editBackupDirectory->text(), QFileDialog::ShowDirsOnly);
    if (!chosen.isEmpty())
        editBackupDirectory->setText(QDir::toNativeSeparators(chosen));
}

void ConfigDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Settings"));
}
