#include "app/configdialog.h"

#include "foundation/ovrefusalbox.h"
#include "foundation/ovscreenfit.h"
#include "foundation/ovintvalidator.h"
#include "model/settingskeys.h"
#include "shell/filedialogfolder.h"
#include "shell/mainwindowface.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>

#include <vector>

namespace {

using SettingsKeys::Key;

// A check box or radio button bound to one application-wide key.
struct BoolOption
{
    QAbstractButton* control;
    Key key;
    ConfigDialog::Page page;
};

// Every boolean option outside the Backup page, in the order in which they are read. The
// stacked-lists button is missing on purpose: it is the opposite of "MainWindow.tabMode".
std::vector<BoolOption> boolOptions(ConfigDialog* d)
{
    using namespace SettingsKeys;
    constexpr ConfigDialog::Page app = ConfigDialog::AppPage;
    constexpr ConfigDialog::Page act = ConfigDialog::AccountPage;
    constexpr ConfigDialog::Page env = ConfigDialog::EnvelopePage;
    constexpr ConfigDialog::Page search = ConfigDialog::SearchPage;
    return {
        {d->checkBoxAutoOpen, AutoOpen, app},
        {d->checkBoxAutoSave, AutoSave, app},
        {d->checkBoxAutoUpdate, AutoUpdate, app},
        {d->checkBoxLockLedgers, LockLedgers, app},
        {d->rdoXTableAsc, SortLedgerAscending, app},
        {d->rdoXTableDesc, SortLedgerDescending, app},
        {d->checkBoxAutoFillDisplay, AutoFillDisplay, app},
        {d->rdoTabMode, TabMode, app},
        {d->checkBoxCheckpointImport, ImportCheckpoint, app},
        {d->checkBoxExportCombineAmounts, ExportCombineAmounts, app},
        {d->checkBoxExportRunningTotal, ExportRunningTotal, app},

        {d->checkBoxActListAlternateColors, AccountListAlternateColors, act},
        {d->checkBoxActListDisplayBalance, AccountListDisplayBalance, act},
        {d->checkBoxActListDisplayRecBalance, AccountListDisplayRecBalance, act},
        {d->checkBoxActDisplayCode, AccountLedgerDisplayCode, act},
        {d->checkBoxActDisplayDate, AccountLedgerDisplayDate, act},
        {d->checkBoxActDisplayMemo, AccountLedgerDisplayMemo, act},
        {d->checkBoxActDisplayAccount, AccountLedgerDisplayAccount, act},
        {d->checkBoxActDisplayDetails, AccountLedgerDisplayDetails, act},
        {d->checkBoxActDisplayActClr, AccountLedgerDisplayActClr, act},
        {d->checkBoxActDisplayEnvClr, AccountLedgerDisplayEnvClr, act},
        {d->checkBoxActDisplayPayment, AccountLedgerDisplayPayment, act},
        {d->checkBoxActDisplayDeposit, AccountLedgerDisplayDeposit, act},
        {d->checkBoxActDisplayBalance, AccountLedgerDisplayBalance, act},
        {d->cbEnableMultActXfer, EnableMultActXfer, act},

        {d->checkBoxEnvListAlternateColors, EnvelopeListAlternateColors, env},
        {d->checkBoxEnvListDisplayBalance, EnvelopeListDisplayBalance, env},
        {d->checkBoxEnvListDisplayRecBalance, EnvelopeListDisplayRecBalance, env},
        {d->checkBoxEnvListDisplayWatchdogs, EnvelopeListDisplayWatchdogs, env},
        {d->checkBoxEnvListWatchdogWarnings, EnvelopeListWatchdogWarnings, env},
        {d->checkBoxEnvListBundleWarnings, EnvelopeListBundleWarnings, env},
        {d->checkBoxEnvDisplayCode, EnvelopeLedgerDisplayCode, env},
        {d->checkBoxEnvDisplayDate, EnvelopeLedgerDisplayDate, env},
        {d->checkBoxEnvDisplayMemo, EnvelopeLedgerDisplayMemo, env},
        {d->checkBoxEnvDisplayEnvelope, EnvelopeLedgerDisplayEnvelope, env},
        {d->checkBoxEnvDisplayDetails, EnvelopeLedgerDisplayDetails, env},
        {d->checkBoxEnvDisplayActClr, EnvelopeLedgerDisplayActClr, env},
        {d->checkBoxEnvDisplayEnvClr, EnvelopeLedgerDisplayEnvClr, env},
        {d->checkBoxEnvDisplayPayment, EnvelopeLedgerDisplayPayment, env},
        {d->checkBoxEnvDisplayDeposit, EnvelopeLedgerDisplayDeposit, env},
        {d->checkBoxEnvDisplayBalance, EnvelopeLedgerDisplayBalance, env},

        {d->rdoBing, SearchBing, search},
        {d->rdoYahoo, SearchYahoo, search},
        {d->rdoGoogle, SearchGoogle, search},
    };
}

VelmoraSettings& store()
{
    return document().settings;
}

QVariant stored(Key key)
{
    return SettingsKeys::value(store(), key);
}

// Sets the page's options to their built-in defaults, the controls only.
void setPageDefaults(ConfigDialog* d, ConfigDialog::Page page)
{
    for (const BoolOption& option : boolOptions(d)) {
        if (option.page == page)
            option.control->setChecked(SettingsKeys::defaultValue(option.key).toBool());
    }
}

} // namespace

ConfigDialog::ConfigDialog(int page, QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    ovFitDialogToScreen(this, buttonBox);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Check boxes and short fields have no use for more room; a dialog of one size is
    // offered neither resizing nor maximising by the window manager.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    if (page >= 0 && page < tabWidget->count())
        tabWidget->setCurrentIndex(page);

    connect(buttonBox, SIGNAL(helpRequested()), this, SLOT(onHelpRequested()));
    connect(buttonAppDefaults, SIGNAL(clicked()), this, SLOT(appDefaults()));
    connect(buttonActDefaults, SIGNAL(clicked()), this, SLOT(actDefaults()));
    connect(buttonEnvDefaults, SIGNAL(clicked()), this, SLOT(envDefaults()));
    connect(buttonBackupDirectory, SIGNAL(clicked()), this, SLOT(backupDirectory()));

    const QString autoSaveMins = stored(SettingsKeys::AutoSaveMins).toString();
    const QString autoUpdateDays = stored(SettingsKeys::AutoUpdateDays).toString();

    // A validator formats its field when it is attached; attaching it first lets the stored
    // text be shown as it was stored, even outside the range, until the user edits it.
    new OvIntValidator(editAutoSaveMins, 1, 1000);
    new OvIntValidator(editAutoUpdateDays, 1, 365);

    for (const BoolOption& option : boolOptions(this)) {
        const bool value = stored(option.key).toBool();
        option.control->setChecked(value);
        if (option.control == rdoTabMode)
            rdoStackMode->setChecked(!value);
    }
    editAutoSaveMins->setText(autoSaveMins);
    editAutoSaveMins->setEnabled(checkBoxAutoSave->isChecked());
    editAutoUpdateDays->setText(autoUpdateDays);
    editAutoUpdateDays->setEnabled(checkBoxAutoUpdate->isChecked());

    // The backup options belong to the data file open in the main window.
    groupBoxBackup->setChecked(stored(SettingsKeys::BackupOn).toBool());
    const QString depth = QString::number(SettingsKeys::backupDepth(store()));
    const QString directory = stored(SettingsKeys::BackupDirectory).toString();
    new OvIntValidator(editBackupDepth, SettingsKeys::minBackupDepth, SettingsKeys::maxBackupDepth);
    editBackupDepth->setText(depth);
    editBackupDirectory->setText(QDir::toNativeSeparators(directory));
}

ConfigDialog::~ConfigDialog() = default;

void ConfigDialog::accept()
{
    using namespace SettingsKeys;
    // Backups on without a folder they can go to would make every save fail. Only a folder
    // chosen now is looked at: the one already set may be on a stick that is not plugged in,
    // which each save asks about, and must not keep other settings from being kept.
    const QString folder = QDir::fromNativeSeparators(editBackupDirectory->text().trimmed());
    const bool chosenNow =
        !stored(BackupOn).toBool()
        || folder != QDir::fromNativeSeparators(stored(BackupDirectory).toString().trimmed());
    if (groupBoxBackup->isChecked()) {
        const QFileInfo info(folder);
        if (folder.isEmpty() || !QDir::isAbsolutePath(folder)
            || (chosenNow && (!info.isDir() || !info.isWritable()))) {
            ovShowRefusal(this, {windowTitle(),
                                 tr("Automatic backups need a backup folder that exists and can be written. "
                                    "Choose one with the button beside the folder, or turn backups off.")});
            editBackupDirectory->setFocus();
            return;
        }
    }
    VelmoraSettings& settings = store();
    for (const BoolOption& option : boolOptions(this))
        setValue(settings, option.key, option.control->isChecked());
    // The number fields are stored as typed: their readers convert them.
    setValue(settings, AutoSaveMins, editAutoSaveMins->text());
    setValue(settings, AutoUpdateDays, editAutoUpdateDays->text());
    setValue(settings, BackupOn, groupBoxBackup->isChecked());
    setValue(settings, BackupDepth, editBackupDepth->text());
    setValue(settings, BackupDirectory, editBackupDirectory->text());
    QDialog::accept();
}

void ConfigDialog::appDefaults()
{
    setPageDefaults(this, AppPage);
    rdoStackMode->setChecked(false);
    editAutoSaveMins->setText(SettingsKeys::defaultValue(SettingsKeys::AutoSaveMins).toString());
    editAutoUpdateDays->setText(SettingsKeys::defaultValue(SettingsKeys::AutoUpdateDays).toString());
}

void ConfigDialog::actDefaults()
{
    setPageDefaults(this, AccountPage);
}

void ConfigDialog::envDefaults()
{
    setPageDefaults(this, EnvelopePage);
}

void ConfigDialog::backupDirectory()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Backup Directory"),
                                                             fileDialogFolder(editBackupDirectory->text()),
                                                             QFileDialog::ShowDirsOnly);
    if (!chosen.isEmpty())
        editBackupDirectory->setText(QDir::toNativeSeparators(chosen));
}

void ConfigDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Settings"));
}
