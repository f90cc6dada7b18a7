// The main window's file commands: New, Open, Save, Save As, Revert, the checkpoints, the
// import entry, the settings dialog, the backups, the automatic save and closing.

#include "app/mainwindow.h"

#include "app/configdialog.h"
#include "app/filetypeof.h"
#include "app/maintabview.h"
#include "app/startwizarddialog.h"
#include "import/importfile.h"
#include "templates/xtemplatelistview.h"
#include "templates/xtemplatelistwidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The wait cursor for as long as the object lives, whichever way the command ends.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Marks a save as running; a save nested in another (Save As calling Save) keeps the mark
// of the outer one until that ends.
class SaveMark
{
public:
    explicit SaveMark(bool& flag)
        : flag(flag)
        , before(flag)
    {
        flag = true;
    }
    ~SaveMark() { flag = before; }
    SaveMark(const SaveMark&) = delete;
    SaveMark& operator=(const SaveMark&) = delete;

private:
    bool& flag;
    bool before;
};

} // namespace

QDateTime MainWindow::clockNow() const
{
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

QString MainWindow::takeSnapshot()
{
    const QString path = document.saveSnapshot();
    snapshotPaths.append(path);
    return path;
}

void MainWindow::forgetCheckpoint()
{
    checkpointFile.clear();
    checkpointTime = QDateTime();
    checkpointModified = false;
}

// A snapshot that fails to load may leave part of a budget behind. Kept under the current
// path, the next save (or auto-save) would write it over the user's file, so the document
// is emptied and everything that points at a file is forgotten before the user is told.
void MainWindow::discardAfterFailedLoad(const QString& title, const QString& message)
{
    document.clear();
    currentPath.clear();
    revertSnapshotPath.clear();
    forgetCheckpoint();
    wizardOnNew = false;
    updateTitle();
    document.setModified(false);
    lastCleanTime = clockNow();
    QMessageBox::warning(this, title, message, QMessageBox::Ok);
}

bool MainWindow::askToSave(const QString& text)
{
    const int answer = QMessageBox::question(this, tr("Save File?"), text,
                                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                             QMessageBox::NoButton);
    if (answer == QMessageBox::Save)
        return saveFile(true);
    return answer == QMessageBox::Discard;
}

void MainWindow::doFileNew()
{
    if (document.modified
        && !askToSave(tr("File has changed. Would you like to save the changes before creating "
                         "a new one?")))
        return;

    mainTabView()->closeAllTabs();
    document.clear();
    currentPath.clear();
    revertSnapshotPath.clear();
    // A checkpoint of the budget just closed must not be restorable into the new one.
    forgetCheckpoint();
    updateTitle();
    document.setModified(false);
    lastCleanTime = clockNow();

    StartWizardDialog wizard(this);
    if (wizardOnNew)
        wizard.exec();
    else
        wizard.reject();
    wizardOnNew = true;
}

void MainWindow::doFileOpen()
{
    openFileWithPrompt(QString());
}

void MainWindow::openFileWithPrompt(const QString& path)
{
    QString chosen = path;
    if (chosen.isEmpty()) {
        chosen = QFileDialog::getOpenFileName(this, tr("Open File"), QString(), tr("Velmora Files (*.vmq)"));
        if (chosen.isEmpty())
            return;
    }
    if (document.modified
        && !askToSave(tr("File has changed. Would you like to save the changes before opening "
                         "another file?")))
        return;
    openFile(chosen);
}

void MainWindow::openFile(const QString& requested)
{
    // A copy: the caller may pass currentPath itself, which is emptied below.
    const QString path = requested;
    mainTabView()->closeAllTabs();
    WaitCursor cursor;

    const int kind = fileTypeOf(path);
    currentPath.clear();
    // The checkpoint belongs to the budget being closed; restored under the new path it
    // would overwrite the newly opened file at the next save.
    forgetCheckpoint();

    QString error;
    try {
        switch (kind) {
        case FileTypeData:
            document.load(path);
            revertSnapshotPath = takeSnapshot();
            currentPath = path;
            break;
        case FileTypeMissing:
            error = tr("File \"%1\" does not exist.").arg(path);
            break;
        default:
            // Statement and other files are not budgets; opening one is refused like a
            // file of no known kind rather than silently keeping the old budget pathless.
            error = tr("\"%1\" is an unknown file type.").arg(path);
            break;
        }
    } catch (const QString& message) {
        error = message;
    } catch (...) {
        error = tr("Unknown error opening \"%1\".").arg(path);
    }

    if (!error.isEmpty()) {
        currentPath.clear();
        document.clear();
        revertSnapshotPath.clear();
        wizardOnNew = false;
        QMessageBox::warning(nullptr, tr("Error Loading File"), error, QMessageBox::Ok);
    }

    updateTitle();
    document.setModified(false);
    backupDone = false;
    lastCleanTime = clockNow();
    migrateBackupOptions();
}

// The backup options were once application-wide; a file opened for the first time takes
// them over as its own, after which each file keeps its own.
void MainWindow::migrateBackupOptions()
{
    VelmoraSettings& settings = document.settings;
    const QString newBackup = QStringLiteral("AppSettings.newBackup");
    if (settings.value(SettingsScope::ApplicationPerFile, newBackup, false).toBool())
        return;
    const QString on = QStringLiteral("AppSettings.backupOn");
    const QString depth = QStringLiteral("AppSettings.backupDepth");
    const QString directory = QStringLiteral("AppSettings.backupDirectory");
    settings.setValue(SettingsScope::ApplicationPerFile, on,
                      settings.value(SettingsScope::Application, on, false).toBool());
    settings.setValue(SettingsScope::ApplicationPerFile, depth,
                      settings.value(SettingsScope::Application, depth, 5).toInt());
    settings.setValue(SettingsScope::ApplicationPerFile, directory,
                      settings.value(SettingsScope::Application, directory, QString()).toString());
    settings.setValue(SettingsScope::ApplicationPerFile, newBackup, true);
}

void MainWindow::doFileSave()
{
    saveFile(true);
}

void MainWindow::doFileSaveAs()
{
    saveFileAs();
}

bool MainWindow::saveFile(bool withBackup)
{
    if (currentPath.isEmpty())
        return saveFileAs();

    SaveMark mark(saveInProgress);
    WaitCursor cursor;
    QString error;
    bool result = false;
    try {
        if (withBackup && !rotateBackups()) {
            error = tr("Velmora encountered an error while creating a backup of your file. Check "
                       "to make sure the backup directory is available. The old copy of your file "
                       "has not been overwritten and your changes have not been saved.");
        } else {
            document.save(currentPath);
            lastCleanTime = clockNow();
            result = true;
        }
    } catch (const QString& message) {
        error = message;
    }

    if (!result) {
        QMessageBox::warning(this, tr("Error"), error, QMessageBox::Ok);
        // Only once the box is closed, so that the automatic save waits a whole interval.
        lastCleanTime = clockNow();
    }
    return result;
}

bool MainWindow::saveFileAs()
{
    SaveMark mark(saveInProgress);
    QString path =
        QFileDialog::getSaveFileName(this, tr("Save File"), currentPath, tr("Velmora Files (*.vmq)"));
    if (path.isEmpty())
        return false;

    // The dialog leaves a typed name as it is, and a budget without the data suffix could
    // never be opened again.
    if (QFileInfo(path).suffix().compare(QLatin1String("vmq"), Qt::CaseInsensitive) != 0) {
        path += QLatin1String(".vmq");
        // The dialog asked about replacing the name as typed, not about this one.
        if (QFileInfo::exists(path)
            && QMessageBox::question(
                   this, tr("Save File"),
                   tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes)
            return false;
    }

    currentPath = path;
    updateTitle();
    return saveFile(false);
}

bool MainWindow::rotateBackups()
{
    const VelmoraSettings& settings = document.settings;
    const bool on =
        settings.value(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupOn"), false)
            .toBool();
    const int depth =
        settings.value(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupDepth"), 5)
            .toInt();
    const QString directory = settings
                                  .value(SettingsScope::ApplicationPerFile,
                                         QStringLiteral("AppSettings.backupDirectory"), QString())
                                  .toString();

    if (!on || backupDone || currentPath.isEmpty())
        return true;
    // An empty folder would mean the working folder, wherever that is: not a backup.
    if (directory.trimmed().isEmpty()) {
        backupDone = false;
        return false;
    }

    const QString folder = QDir(directory).absolutePath();
    const QString base = QFileInfo(currentPath).completeBaseName();
    const auto nameOf = [&](int generation) {
        return QStringLiteral("%1/%2.backup-%3.vmq").arg(folder, base).arg(generation);
    };

    bool result = false;
    for (int i = depth; i >= 1; --i) {
        const QString newer = nameOf(i);
        if (i == depth)
            QFile::remove(newer);
        if (i == 1)
            result = QFile::copy(currentPath, newer);
        else
            QFile::rename(nameOf(i - 1), newer);
    }
    backupDone = result;
    return result;
}

void MainWindow::autoSaveCheck()
{
    const VelmoraSettings& settings = document.settings;
    if (!settings.value(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), false).toBool())
        return;
    // The idle tick keeps running inside a save's file dialog and error box.
    if (saveInProgress)
        return;
    const QDateTime now = clockNow();
    if (!document.modified) {
        lastCleanTime = now;
        return;
    }
    const int minutes = settings
                            .value(SettingsScope::Application, QStringLiteral("AppSettings.autoSaveMins"),
                                   QStringLiteral("5"))
                            .toInt();
    if (minutes > 0 && !currentPath.isEmpty()
        && (lastCleanTime.isNull() || lastCleanTime.addSecs(qint64(minutes) * 60) < now))
        saveFile(true);
}

void MainWindow::doFileRevert()
{
    if (QMessageBox::question(this, tr("Revert"),
                              tr("Are you sure you want to revert the file and discard all "
                                 "changes?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;

    mainTabView()->closeAllTabs();
    if (!revertSnapshotPath.isEmpty()) {
        try {
            document.load(revertSnapshotPath);
            // The file on disk may have been saved since it was opened.
            document.setModified(true);
        } catch (const QString& message) {
            discardAfterFailedLoad(tr("Revert"), message);
        }
    } else {
        document.setModified(false);
        doFileNew();
    }
}

void MainWindow::doFileCreateCheckpoint()
{
    checkpointModified = document.modified;
    try {
        checkpointFile = takeSnapshot();
        checkpointTime = clockNow();
        document.setModified(checkpointModified);
    } catch (const QString& message) {
        document.setModified(checkpointModified);
        forgetCheckpoint();
        QMessageBox::warning(this, tr("Create Checkpoint"), message, QMessageBox::Ok);
    }
}

void MainWindow::doFileRestoreCheckpoint()
{
    if (checkpointFile.isEmpty()) {
        QMessageBox::warning(this, tr("Restore Checkpoint"), tr("There is no checkpoint to restore."),
                             QMessageBox::Ok);
        return;
    }
    if (QMessageBox::question(this, tr("Restore Checkpoint"),
                              tr("Are you sure you want to restore the last checkpoint and "
                                 "discard all changes?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;

    mainTabView()->closeAllTabs();
    const QDateTime clean = lastCleanTime;
    try {
        document.load(checkpointFile);
        document.setModified(checkpointTime < clean || checkpointModified);
    } catch (const QString& message) {
        discardAfterFailedLoad(tr("Restore Checkpoint"), message);
    }
}

// The checkpoint is taken before the import and kept even when the import is then
// refused or cancelled, so Restore Checkpoint always undoes what the import did.
void MainWindow::doFileImport()
{
    if (document.settings.value(SettingsScope::Application, "Import.Checkpoint", true).toBool())
        doFileCreateCheckpoint();
    importFile(QString());
}

void MainWindow::importFileByPath(const QString& path)
{
    if (document.settings.value(SettingsScope::Application, "Import.Checkpoint", true).toBool())
        doFileCreateCheckpoint();
    importFile(path);
}

void MainWindow::runConfigDialog(int page)
{
    ConfigDialog dialog(page, this);
    if (dialog.exec() == QDialog::Accepted) {
        emit updateSettings();
        applyTabMode();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    const bool autoSave =
        document.settings.value(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), false)
            .toBool()
        && !currentPath.isEmpty();
    if (document.modified) {
        const bool goOn =
            autoSave ? saveFile(true)
                     : askToSave(tr("File has changed. Would you like to save the changes before exiting?"));
        if (!goOn) {
            event->ignore();
            return;
        }
    }

    saveWindowState();
    templatePane->view->saveSettings();
    QMainWindow::closeEvent(event);

    // The temporary folder is shared with other programs and other runs: only the
    // snapshots this run wrote are ours to delete.
    for (const QString& path : std::as_const(snapshotPaths))
        QFile::remove(path);
    snapshotPaths.clear();
}
