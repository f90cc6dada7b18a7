// The main window's file commands: New, Open, Save, Save As, Revert, the checkpoints, the
// import entry, the settings dialog, the automatic save and closing. What they keep about
// the open file lives in its FileSession.

#include "app/mainwindow.h"

#include "app/configdialog.h"
#include "app/filetypeof.h"
#include "app/maintabview.h"
#include "app/startwizarddialog.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "import/importfile.h"
#include "ledger/xcelldelegate.h"
#include "model/settingskeys.h"
#include "shell/filedialogfolder.h"
#include "templates/xtemplatelistview.h"
#include "templates/xtemplatelistwidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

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

} // namespace

bool MainWindow::askToSave(const QString& text, bool offerSaveAs)
{
    QMessageBox box(QMessageBox::Question, tr("Save File?"), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    // As the question box of the toolkit does it: Save is the default, Escape is Cancel.
    box.setDefaultButton(QMessageBox::Save);
    // The toolkit's Discard has no key of its own on every desktop.
    box.button(QMessageBox::Discard)->setText(tr("&Discard"));
    // After the file itself could not be written, another place may well be writable.
    QPushButton* saveAs = offerSaveAs ? box.addButton(tr("Save &As..."), QMessageBox::AcceptRole) : nullptr;
    box.exec();
    if (saveAs && box.clickedButton() == saveAs)
        return saveFileAs();
    const QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
    if (answer == QMessageBox::Save)
        return saveFile(true);
    return answer == QMessageBox::Discard;
}

// Each file command first finishes what the user is typing and has not left yet: it belongs
// to the budget the command acts on.
void MainWindow::doFileNew()
{
    if (!XCellDelegate::finishEditing(this))
        return;
    if (document.modified
        && !askToSave(tr("File has changed. Would you like to save the changes before creating "
                         "a new one?")))
        return;

    mainTabView()->closeAllTabs();
    document.clear();
    session.forgetFile();
    autoSavePaused = false;
    // A checkpoint of the budget just closed must not be restorable into the new one.
    session.forgetCheckpoint();
    updateTitle();
    document.setModified(false);
    session.markClean();

    StartWizardDialog wizard(this);
    if (wizardNext)
        wizard.exec();
    else
        wizard.reject();
    wizardNext = true;
}

void MainWindow::doFileOpen()
{
    if (!XCellDelegate::finishEditing(this))
        return;
    openFileWithPrompt(QString());
}

void MainWindow::openFileWithPrompt(const QString& path)
{
    QString chosen = path;
    if (chosen.isEmpty()) {
        chosen = QFileDialog::getOpenFileName(this, tr("Open File"), fileDialogFolder(),
                                              tr("Velmora Files (*.vmq)"));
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
    // A copy: the caller may pass the session's own path, which is emptied below.
    const QString path = requested;
    mainTabView()->closeAllTabs();
    WaitCursor cursor;

    const int kind = fileTypeOf(path);
    session.setCurrentPath(QString());
    autoSavePaused = false;
    // The checkpoint belongs to the budget being closed; restored under the new path it
    // would overwrite the newly opened file at the next save.
    session.forgetCheckpoint();

    QString error;
    bool readOnSecondTry = false;
    try {
        switch (kind) {
        case FileTypeData:
            session.open(path);
            break;
        case FileTypeMissing:
            error = tr("File \"%1\" does not exist.").arg(path);
            break;
        case FileTypeUnreadable: {
            // The disk may have failed only the first read: a file that reads now is opened,
            // and the user told; one that does not says why.
            const QString problem = fileReadProblem(path);
            if (problem.isEmpty() && fileTypeOf(path) == FileTypeData) {
                session.open(path);
                readOnSecondTry = true;
                break;
            }
            error = tr("\"%1\" could not be read: %2 Nothing has been changed in the file. If it is on a "
                       "removable disk or a network folder, check that it is connected, then open it again.")
                        .arg(path, problem.isEmpty() ? tr("The disk reported an error at the first read, and "
                                                          "the second read did not give a Velmora budget.")
                                                     : problem);
            break;
        }
        default:
            // Statement and other files are not budgets; opening one is refused like a
            // file of no known kind rather than silently keeping the old budget pathless.
            error = tr("\"%1\" is an unknown file type.").arg(path);
            break;
        }
    } catch (const OvRefusal& refusal) {
        error = refusal.text;
    } catch (...) {
        error = tr("Unknown error opening \"%1\".").arg(path);
    }

    if (!error.isEmpty()) {
        session.forgetFile();
        document.clear();
        wizardNext = false;
        ovShowRefusal(this, {tr("Error Loading File"), error});
    } else if (session.revertUnavailable()) {
        ovShowRefusal(this, {tr("Open File"),
                             tr("\"%1\" is open, but Velmora could not keep a copy of it as it was "
                                "opened, because it cannot write in the temporary folder. Revert and "
                                "Restore Checkpoint are not available for this budget; everything else "
                                "works as usual. To have them, make sure the temporary folder exists and "
                                "has room, then open the file again.")
                                 .arg(path)});
    } else if (readOnSecondTry) {
        ovShowRefusal(this, {tr("Open File"),
                             tr("\"%1\" could not be read at the first try, but it read in full on a second "
                                "try and is open. Its disk may be failing or loosely connected: keep a copy "
                                "of the budget on another disk (File > Save As).")
                                 .arg(path)});
    }

    if (error.isEmpty() && !document.templates.namesReadTwice().isEmpty()) {
        QStringList names;
        for (const QString& name : document.templates.namesReadTwice())
            names << QLatin1Char('"') + name + QLatin1Char('"');
        ovShowRefusal(this, {tr("Open File"),
                             tr("\"%1\" is open, but it held more than one template named %2: only the last "
                                "of each is kept, so the others are not in the budget. The file may be "
                                "damaged. Check these templates before you save the budget.")
                                 .arg(path, names.join(QStringLiteral(", ")))});
    }

    updateTitle();
    document.setModified(false);
    session.resetBackups();
    session.markClean();
    session.migrateBackupOptions();
}

void MainWindow::doFileSave()
{
    if (!XCellDelegate::finishEditing(this))
        return;
    saveFile(true);
}

void MainWindow::doFileSaveAs()
{
    if (!XCellDelegate::finishEditing(this))
        return;
    saveFileAs();
}

MainWindow::ChangedFileAnswer MainWindow::askAboutChangedFile()
{
    const FileSession::PathChange change = session.pathChange();
    QString text;
    switch (change) {
    case FileSession::PathChange::BecameLink:
        text = tr("\"%1\" has been replaced by a link since this window opened or last saved it. "
                  "Overwrite puts this budget in place of the link and leaves the file it points to as "
                  "it is. Do you want to overwrite it, save this budget under another name, or cancel?");
        break;
    case FileSession::PathChange::BecameFolder:
        text = tr("\"%1\" is now a folder, not the budget this window opened or last saved. Do you "
                  "want to save this budget under another name, or cancel?");
        break;
    case FileSession::PathChange::Gone:
        text = tr("\"%1\" is no longer there: the file, or the disk or network folder it is on, has gone "
                  "away since this window opened or last saved it. Nothing has been written. To save "
                  "this budget there, connect the disk or folder again and save again; or save it under "
                  "another name now.");
        break;
    default:
        text = tr("\"%1\" was changed by another window or program since this window opened or last "
                  "saved it. Do you want to overwrite it, save this budget under another name, or "
                  "cancel?");
        break;
    }
    QMessageBox box(QMessageBox::Warning, tr("Save File"), text.arg(session.currentPath()),
                    QMessageBox::Cancel, this);
    // A folder cannot be written over without throwing away whatever it holds, and where the
    // file is gone a write would land in the bare folder a disk left behind.
    const bool noOverwrite =
        change == FileSession::PathChange::BecameFolder || change == FileSession::PathChange::Gone;
    QPushButton* overwrite =
        noOverwrite ? nullptr : box.addButton(tr("&Overwrite"), QMessageBox::DestructiveRole);
    QPushButton* saveAs = box.addButton(tr("Save &As..."), QMessageBox::AcceptRole);
    // Nothing is lost by a hasty Enter.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (overwrite && box.clickedButton() == overwrite)
        return ChangedFileAnswer::Overwrite;
    if (box.clickedButton() == saveAs)
        return ChangedFileAnswer::SaveAs;
    return ChangedFileAnswer::Cancel;
}

bool MainWindow::saveFile(bool withBackup)
{
    if (session.currentPath().isEmpty())
        return saveFileAs();

    FileSession::SaveMark mark(session);
    // Another window on the same budget, or another program, may have saved over the file;
    // writing now would silently throw its changes away.
    if (session.changedOnDisk()) {
        switch (askAboutChangedFile()) {
        case ChangedFileAnswer::Overwrite:
            break;
        case ChangedFileAnswer::SaveAs:
            return saveFileAs();
        case ChangedFileAnswer::Cancel:
            return false;
        }
    }
    return writeFile(withBackup);
}

// Writes the budget to the current path, with this opening's backups first when asked;
// shows the error of a failed save.
bool MainWindow::writeFile(bool withBackup, bool automatic)
{
    FileSession::SaveMark mark(session);
    WaitCursor cursor;
    QString error;
    bool result = false;
    bool backupPlaced = true;
    try {
        // A budget that cannot be written (a read-only disk, a write-protected folder) is
        // refused before anything else: no question about a backup of a save that cannot be.
        const QString unwritable = session.writeRefusal();
        if (!unwritable.isEmpty())
            throw ovRefused(VelmoraData::problemSavingMessage(session.currentPath(), unwritable));
        // The backup is only a copy until the save has written: a save refused because the
        // budget would not open again leaves every generation as it was.
        FileSession::BackupResult backup =
            withBackup ? session.prepareBackup() : FileSession::BackupResult::Done;
        if (backup == FileSession::BackupResult::FolderUnwritable && automatic) {
            pauseAutoSave(tr("no backup could be made in the backup folder \"%1\". %2")
                              .arg(session.backupFolder(), session.backupProblem()));
            return false;
        }
        // A stick that is not plugged in, or a full one, must not keep the budget itself from
        // being saved: the user decides, knowing why.
        if (backup == FileSession::BackupResult::FolderUnwritable && askToSaveWithoutBackup())
            backup = FileSession::BackupResult::Done;
        else if (backup == FileSession::BackupResult::FolderUnwritable)
            return false;
        switch (backup) {
        case FileSession::BackupResult::Done:
            session.save();
            session.markClean();
            result = true;
            backupPlaced = session.commitBackup();
            break;
        case FileSession::BackupResult::NoFolder:
            error = tr("Velmora could not make a backup of your file: backups are on for this budget, but "
                       "no backup folder is set. Choose one in the settings, or turn backups off. Your "
                       "changes have not been saved, and no backup has been changed.");
            break;
        case FileSession::BackupResult::FileUnreadable:
            error = tr("Velmora could not make a backup of your file: \"%1\" could not be read. It may "
                       "have been moved, deleted or replaced. Your changes have not been saved, and no "
                       "backup has been changed. Use Save As to save this budget under another name.")
                        .arg(session.currentPath());
            break;
        case FileSession::BackupResult::FolderUnwritable:
            break;
        }
    } catch (const OvRefusal& refusal) {
        error = refusal.text;
    }
    session.dropBackup();

    if (!backupPlaced) {
        ovShowRefusal(
            this,
            {tr("Error"), tr("Your budget has been saved, but its backup could not be put in place in the "
                             "backup folder \"%1\", so the older backups there are as they were. The "
                             "budget as it was before this save is kept there as \"%2\". Check that the "
                             "folder can still be written; the next opening of the file makes a new backup.")
                              .arg(session.backupFolder(), QFileInfo(session.keptBackup()).fileName())});
    }
    if (result && !automatic)
        autoSavePaused = false;
    if (!result) {
        ovShowRefusal(this, {tr("Error"), error});
        // Only once the box is closed, so that the automatic save waits a whole interval.
        session.markClean();
    }
    return result;
}

bool MainWindow::askToSaveWithoutBackup()
{
    QMessageBox box(QMessageBox::Warning, tr("Save File"),
                    tr("Velmora could not make a backup of \"%1\" in the backup folder \"%2\". %3\n\n"
                       "Do you want to save the budget without a backup this time? The backups already "
                       "there stay as they are. To keep backups again, make sure the folder is there and "
                       "has room (a removable disk plugged in), or choose another one in the settings.")
                        .arg(session.currentPath(), session.backupFolder(), session.backupProblem()),
                    QMessageBox::Cancel, this);
    QPushButton* save = box.addButton(tr("Save &Without Backup"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    const bool saveIt = box.clickedButton() == save;
    if (!saveIt)
        session.markClean();
    return saveIt;
}

void MainWindow::pauseAutoSave(const QString& why)
{
    autoSavePaused = true;
    session.markClean();
    ovShowRefusal(this, {tr("Automatic Save"),
                         tr("Velmora has stopped saving \"%1\" automatically: %2\n\nYour changes are not "
                            "saved yet. Automatic saving starts again once you save the budget yourself "
                            "(File > Save).")
                             .arg(session.currentPath(), why)});
}

bool MainWindow::saveFileAs()
{
    FileSession::SaveMark mark(session);
    QString path = QFileDialog::getSaveFileName(
        this, tr("Save File"), fileDialogFolder(session.currentPath()), tr("Velmora Files (*.vmq)"));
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

    // The window keeps its file until the new one is written: after a Save As that could
    // not write, its title and later saves still name the file it had.
    const FileSession::Place before = session.place();
    session.setCurrentPath(path);
    updateTitle();
    if (writeFile(false)) {
        session.claimSavedPath();
        // The file first opened is no longer this window's: Revert goes back to this one.
        session.revertToSaved();
        return true;
    }
    session.setPlace(before);
    updateTitle();
    return false;
}

void MainWindow::autoSaveCheck()
{
    if (autoSavePaused || !session.autoSaveDue())
        return;
    // Nobody is asked what to do with a file changed elsewhere, or gone; it is left alone,
    // and the user is told once, as Save asks what to do.
    const FileSession::PathChange change = session.pathChange();
    if (change == FileSession::PathChange::Gone) {
        pauseAutoSave(tr("the file is no longer there: it, or the disk or network folder it is on, has gone "
                         "away since this window opened or last saved it, and nothing was written. Save "
                         "again once it is back, or use Save As to save it elsewhere."));
        return;
    }
    if (change != FileSession::PathChange::None) {
        qWarning("Auto-save skipped: \"%s\" was changed by another window or program since this window "
                 "opened or last saved it.",
                 qUtf8Printable(session.currentPath()));
        pauseAutoSave(tr("the file was changed by another window or program since this window opened or "
                         "last saved it. Save asks whether to overwrite it or save under another name."));
        return;
    }
    writeFile(true, true);
}

void MainWindow::doFileRevert()
{
    if (!XCellDelegate::finishEditing(this))
        return;
    if (QMessageBox::question(this, tr("Revert"),
                              tr("Are you sure you want to revert the file and discard all "
                                 "changes?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;

    if (session.revertUnavailable()) {
        ovShowRefusal(this, {tr("Revert"),
                             tr("Revert is not available for this budget: Velmora could not keep a copy of "
                                "it as it was opened. Nothing has been changed.")});
        return;
    }
    mainTabView()->closeAllTabs();
    if (!session.revertSnapshotPath().isEmpty()) {
        try {
            WaitCursor cursor;
            session.revert();
        } catch (const OvRefusal&) {
            // The budget is as it was; the copy stays, so a later Revert says the same
            // rather than starting a new budget.
            ovShowRefusal(this,
                          {tr("Revert"), tr("The file as it was opened could not be read back. Nothing has "
                                            "been changed.")});
        }
    } else {
        document.setModified(false);
        doFileNew();
    }
}

void MainWindow::doFileCreateCheckpoint()
{
    if (!XCellDelegate::finishEditing(this))
        return;
    // As long as a save of the whole budget can take; the box is shown under it, as a
    // save's is.
    WaitCursor cursor;
    try {
        session.createCheckpoint();
    } catch (const OvRefusal& refusal) {
        ovShowRefusal(this, {tr("Create Checkpoint"), refusal.text});
    }
}

void MainWindow::doFileRestoreCheckpoint()
{
    if (!XCellDelegate::finishEditing(this))
        return;
    if (session.checkpointPath().isEmpty()) {
        ovShowRefusal(this, {tr("Restore Checkpoint"), tr("There is no checkpoint to restore.")});
        return;
    }
    if (QMessageBox::question(this, tr("Restore Checkpoint"),
                              tr("Are you sure you want to restore the last checkpoint and "
                                 "discard all changes?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;

    mainTabView()->closeAllTabs();
    try {
        WaitCursor cursor;
        session.restoreCheckpoint();
    } catch (const OvRefusal&) {
        ovShowRefusal(this, {tr("Restore Checkpoint"),
                             tr("The checkpoint could not be read and has been discarded. Nothing has "
                                "been changed.")});
    }
}

// The checkpoint is taken when an import is about to change the budget, never for a try
// that is refused, cancelled or finds nothing new, so Restore Checkpoint undoes the last
// import that changed something. An import that was to be guarded by a checkpoint does not
// go on without one.
bool MainWindow::takeCheckpointForImport()
{
    if (!SettingsKeys::value(document.settings, SettingsKeys::ImportCheckpoint).toBool())
        return true;
    WaitCursor cursor;
    try {
        session.createCheckpoint();
        return true;
    } catch (const OvRefusal& refusal) {
        ovShowRefusal(this, {tr("Create Checkpoint"),
                             refusal.text + QLatin1Char(' ') + tr("The statement has not been imported.")});
        return false;
    }
}

void MainWindow::doFileImport()
{
    if (!XCellDelegate::finishEditing(this))
        return;
    importFile(QString(), [this] { return takeCheckpointForImport(); });
}

void MainWindow::importFileByPath(const QString& path)
{
    importFile(path, [this] { return takeCheckpointForImport(); });
}

static_assert(int(ConfigPage::Application) == ConfigDialog::AppPage
                  && int(ConfigPage::Accounts) == ConfigDialog::AccountPage
                  && int(ConfigPage::Envelopes) == ConfigDialog::EnvelopePage,
              "the face numbers its settings pages as the dialog's tabs");

void MainWindow::runConfigDialog(ConfigPage page)
{
    if (!finishOpenEdit())
        return;
    ConfigDialog dialog(int(page), this);
    if (dialog.exec() == QDialog::Accepted) {
        // The backup options are now the ones the user set for this budget: its own, never
        // replaced by the options once kept for every budget.
        SettingsKeys::setValue(document.settings, SettingsKeys::NewBackup, true);
        // Kept now, not only at a close that a crash or a dead battery may never reach.
        VelmoraSettings& settings = document.settings;
        if (!settings.writeAppSettings() && !settings.writeProblem().isEmpty())
            ovShowRefusal(this, {tr("Settings"), settings.writeProblem()});
        emit updateSettings();
        applyTabMode();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A cell the user is still typing in counts as a change; a text it refuses keeps the
    // window open.
    if (!XCellDelegate::finishEditing(this)) {
        event->ignore();
        return;
    }
    const bool autoSave = SettingsKeys::value(document.settings, SettingsKeys::AutoSave).toBool()
                          && !session.currentPath().isEmpty();
    if (document.modified) {
        const QString question = tr("File has changed. Would you like to save the changes before exiting?");
        // An automatic save that fails leaves the choice to the user, as without one: a
        // budget that cannot be written must not keep the window from closing.
        const bool goOn = (autoSave && saveFile(true)) || askToSave(question, autoSave);
        if (!goOn) {
            event->ignore();
            return;
        }
    }

    saveWindowState();
    templatePane->view->saveSettings();
    // Written while the window can still say that they could not be.
    VelmoraSettings& settings = document.settings;
    if (!settings.writeAppSettings() && !settings.writeProblem().isEmpty())
        ovShowRefusal(this, {tr("Settings"), settings.writeProblem()});
    QMainWindow::closeEvent(event);
    session.removeSnapshots();
}
