/*
 * Drives the main window's file commands (Save, Save As, Open, New, Revert, checkpoints, closing,
 * auto-save, import and the settings dialog) through Qt Test, then checks the boxes shown, the
 * bytes on disk and the window's state afterwards. Each command blocks in its own modal loop, so a
 * ModalScript built before the call answers the dialogs from a zero-interval timer, records every
 * title and text, and the case compares them with the message constants below. The reliability
 * cases start this same executable again as a child process, with an environment variable naming
 * its role; main sends such a child to the functions in the child namespace, and the parent reads
 * their flushed stdout lines. init gives each case a fresh temporary folder, fixNow an optional
 * fixed clock, and cleanup drops both.
 */
#include "app/configdialog.h"
#include "app/mainwindow.h"
#include "app/startwizarddialog.h"
#include "foundation/ovdate.h"
#include "foundation/ovrefusal.h"
#include "tests/app/freshmainwindow.h"
#include "tests/model/budgetwriter.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fifoguard.h"
#include "tests/support/fixedclock.h"
#include "tests/support/part.h"
#include "tests/support/syscallfaults.h"
#include "tests/support/testfiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

using testsupport::BudgetFixture;
using testsupport::contentsOf;
using testsupport::part;
using testsupport::writeBytes;

namespace {

// Expected box texts, compared word for word with what the program shows, so any change to a
// message must be made here too; each %n is filled by the case with the paths it used.
const QString noBackupFolderText = QStringLiteral(
    "Velmora could not make a backup of your file: backups are on for this budget, but no backup "
    "folder is set. Choose one in the settings, or turn backups off. Your changes have not been "
    "saved, and no backup has been changed.");
// %1 is the budget's path; expected when the file is still in place but cannot be opened for
// reading while the backup copy is made.
const QString unreadableFileText = QStringLiteral(
    "Velmora could not make a backup of your file: \"%1\" could not be read. It may have been "
    "moved, deleted or replaced. Your changes have not been saved, and no backup has been changed. "
    "Use Save As to save this budget under another name.");
// A budget file gone from the place the window read or wrote it.
const QString goneFileText = QStringLiteral(
    "\"%1\" is no longer there: the file, or the disk or network folder it is on, has gone away since "
    "this window opened or last saved it. Nothing has been written. To save this budget there, connect "
    "the disk or folder again and save again; or save it under another name now.");
// A backup folder that is missing or full: the save asks whether to go on without a backup.
const QString backupFolderText = QStringLiteral(
    "Velmora could not make a backup of \"%1\" in the backup folder \"%2\". %3\n\nDo you want to save "
    "the budget without a backup this time? The backups already there stay as they are. To keep backups "
    "again, make sure the folder is there and has room (a removable disk plugged in), or choose another "
    "one in the settings.");
// Fills %3 of backupFolderText both for a missing folder and for a plain file standing where the
// folder should be.
const QString noFolderReason = QStringLiteral("The folder does not exist.");
// Expected whether the link leads to another budget or to nothing at all.
const QString linkQuestion = QStringLiteral(
    "\"%1\" has been replaced by a link since this window opened or last saved it. Overwrite puts "
    "this budget in place of the link and leaves the file it points to as it is. Do you want to "
    "overwrite it, save this budget under another name, or cancel?");
// Unlike the link question, it offers no Overwrite, so the case only ever answers Cancel.
const QString folderQuestion = QStringLiteral(
    "\"%1\" is now a folder, not the budget this window opened or last saved. Do you want to save "
    "this budget under another name, or cancel?");
// Expected from openFile when TMPDIR points somewhere no snapshot can be written; the open itself
// still succeeds.
const QString noSnapshotText = QStringLiteral(
    "\"%1\" is open, but Velmora could not keep a copy of it as it was opened, because it cannot "
    "write in the temporary folder. Revert and Restore Checkpoint are not available for this "
    "budget; everything else works as usual. To have them, make sure the temporary folder exists "
    "and has room, then open the file again.");
// Informational box that follows a Yes to Revert when no snapshot was kept at open.
const QString noRevertText =
    QStringLiteral("Revert is not available for this budget: Velmora could not keep a copy of it as it was "
                   "opened. Nothing has been changed.");
const QString noCheckpointText = QStringLiteral(
    "No checkpoint can be taken: Velmora cannot write in the temporary folder. Make sure it exists "
    "and has room, then try again.");
// The three unsaved-changes questions differ only in the command they name; New, Open and closing
// the window are each checked against their own.
const QString newQuestion =
    QStringLiteral("File has changed. Would you like to save the changes before creating a new one?");
const QString openQuestion =
    QStringLiteral("File has changed. Would you like to save the changes before opening another file?");
const QString exitQuestion =
    QStringLiteral("File has changed. Would you like to save the changes before exiting?");
// Asked by a save when the file on disk is no longer what this window last read or wrote;
// Overwrite, Save As... and Cancel are clicked by label.
const QString changedQuestion = QStringLiteral(
    "\"%1\" was changed by another window or program since this window opened or last saved it. "
    "Do you want to overwrite it, save this budget under another name, or cancel?");
// Shown after a confirmed Revert or Restore Checkpoint whose snapshot cannot be loaded; the
// checkpoint text adds that the checkpoint is dropped, so checkpointPath() is empty afterwards.
const QString revertUnreadable =
    QStringLiteral("The file as it was opened could not be read back. Nothing has been changed.");
const QString checkpointUnreadable =
    QStringLiteral("The checkpoint could not be read and has been discarded. Nothing has been changed.");

// Answers the modal dialogs of one command in order: each step gets the dialog that is
// modal when its turn comes, and every dialog's title and text are kept.
class ModalScript : public QObject
{
    Q_OBJECT

public:
    using Step = std::function<void(QWidget*)>;

    // The timer starts here, so a script must exist before the command that opens its first
    // dialog; at interval 0 it fires on every pass of any event loop, the nested loop of a modal
    // exec included. Steps are used front to back, one per new modal widget.
    explicit ModalScript(QList<Step> steps)
        : steps(std::move(steps))
    {
        connect(&timer, &QTimer::timeout, this, &ModalScript::poll);
        timer.start(0);
    }

    // A QVERIFY2 inside the lambda returns from this step only, recording the failure in the
    // running case.
    static Step press(QMessageBox::StandardButton button)
    {
        return [button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY2(box, "expected a message box");
            QAbstractButton* b = box->button(button);
            QVERIFY2(b, "the box lacks the button");
            b->click();
        };
    }

    // Besides selecting the path, checks that the chooser offers the .vmq budget filter; the path
    // may lack the suffix, which is how Save As suffix handling is driven.
    static Step choose(const QString& path)
    {
        return [path](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY2(dialog, "expected a file dialog");
            QVERIFY(dialog->nameFilters().contains(QStringLiteral("Velmora Files (*.vmq)")));
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        };
    }

    // Clicks the box's button whose text, without its mnemonic, is the label.
    static Step click(const QString& label)
    {
        return [label](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY2(box, "expected a message box");
            for (QAbstractButton* b : box->buttons()) {
                if (b->text().remove(QLatin1Char('&')) == label) {
                    b->click();
                    return;
                }
            }
            QFAIL(qPrintable(QStringLiteral("the box lacks %1").arg(label)));
        };
    }

    // Used for file choosers and the start wizard; the widget is cast straight to QDialog.
    static Step reject()
    {
        return [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); };
    }

    // One entry per modal widget seen, in order, whether a step answered it or not; texts is empty
    // for widgets that are not message boxes, and kinds holds the class name, e.g.
    // "StartWizardDialog".
    QStringList titles;
    QStringList texts;
    QStringList kinds;
    // Counts modal widgets that arrived after all steps were used; each is rejected so that the
    // command can still return.
    int unexpected = 0;

private slots:
    // Each tick looks at the active modal widget; one equal to last is skipped, so a dialog is
    // answered once however many ticks pass while it closes.
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == last)
            return;
        last = w;
        titles << w->windowTitle();
        auto* box = qobject_cast<QMessageBox*>(w);
        texts << (box ? box->text() : QString());
        // The meta-object class name lets a case tell the start wizard or the settings dialog
        // apart from message boxes.
        kinds << QString::fromLatin1(w->metaObject()->className());
        // An unplanned dialog is rejected rather than left open, so the case ends and can report
        // unexpected instead of hanging.
        if (steps.isEmpty()) {
            ++unexpected;
            qobject_cast<QDialog*>(w)->reject();
            return;
        }
        steps.takeFirst()(w);
    }

private:
    // Consumed with takeFirst as dialogs appear.
    QList<Step> steps;
    // Owned by the script, so polling stops when the script goes out of scope; cases open a brace
    // block to end a script before a later window's dialogs could reach it.
    QTimer timer;
    // A QPointer becomes null when its widget is deleted, so a new dialog later built at the same
    // address is not mistaken for the old one.
    QPointer<QWidget> last;
};

} // namespace

// The child side of the reliability tests: the test executable run again with
// VELMORA_FILECMD_CHILD set, so that it can be killed or limited without harming the run.
namespace child {

// Accounts named "marker 0", "marker 1"...; the kill test looks for "marker 0" to tell a new
// version of the file from the old one.
void addMarker(MainWindow& window, int i)
{
    BudgetFixture::addAccount(window.document, QStringLiteral("marker %1").arg(i));
}

// Each line is flushed at once: stdout to a pipe is buffered, and a child killed with SIGKILL
// would lose unflushed lines the parent is waiting for.
void say(const QString& line)
{
    fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    fflush(stdout);
}

// Saves new versions over the path, one after another, until it is killed. It tells when
// each save begins and when it has ended, with the time it took.
int saveUntilKilled(const QString& source, const QString& path)
{
    // Built here, inside the child, so the parent's windows and event loop play no part.
    MainWindow window;
    // No box is expected here; one that shows up is reported instead of waited on.
    QTimer timer;
    // A box in this child would block the save loop; the handler prints its title and text joined
    // by '|' and leaves with code 6 via _Exit, which skips destructors and cleanup.
    QObject::connect(&timer, &QTimer::timeout, [&]() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            fputs((box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('\n'))
                      .toUtf8()
                      .constData(),
                  stdout);
            fflush(stdout);
            std::_Exit(6);
        }
    });
    timer.start(0);
    // The large source is read, then the session's path is turned to the small target, so every
    // save below writes the large budget over the target file.
    window.openFile(source);
    window.fileSession().setCurrentPath(path);
    // Tells the parent the open is over; kill timing starts only from the save lines after this.
    say(QStringLiteral("ready"));
    // Marker i-1 is added before save i, so even the first save's file holds "marker 0"; a failed
    // save ends the child with code 3, and each "saved i ms" line gives the elapsed time for that
    // save.
    for (int i = 1;; ++i) {
        addMarker(window, i - 1);
        say(QStringLiteral("saving %1").arg(i));
        QElapsedTimer took;
        took.start();
        if (!window.saveFile(false))
            return 3;
        say(QStringLiteral("saved %1 %2").arg(i).arg(took.elapsed()));
    }
}

// One save under a file-size limit smaller than the budget; prints what the user saw.
int saveWithFullDisk(const QString& how, const QString& path, const QString& other, qint64 limit)
{
    // how is "save", "saveAs", "backup" or anything else for auto-save; other is the Save As
    // target or, for "backup", the backup folder.
    MainWindow window;
    window.openFile(path);
    // Code 4 if the open did not take; the parent requires exit code 0.
    if (window.fileSession().currentPath() != path)
        return 4;
    VelmoraSettings& settings = window.document.settings;
    // Depth 2 matches the two generations the parent writes into the folder before starting this
    // child.
    if (how == QLatin1String("backup")) {
        settings.setValue(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupOn"), true);
        settings.setValue(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupDepth"), 2);
        settings.setValue(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupDirectory"),
                          other);
    }
    // Makes the document modified, so each kind of save has something to write.
    addMarker(window, 0);

    // The limit applies from here on: the file opened above is larger than it.
    signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits are both set to half the budget's size; it is set only after the open,
    // since the file read above is larger than the limit.
    rlimit rl{rlim_t(limit), rlim_t(limit)};
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
        return 5;

    QStringList seen;
    QTimer timer;
    // A file chooser (Save As) is pointed at other and accepted; a message box has its title and
    // text recorded, then OK is pressed, or Cancel when the box has no OK.
    QObject::connect(&timer, &QTimer::timeout, [&]() {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            seen << dialog->windowTitle();
            dialog->selectFile(other);
            static_cast<QDialog*>(dialog)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            seen << box->windowTitle() << box->text();
            // The question about saving without a backup has no OK: it is declined.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->button(QMessageBox::Cancel)->click();
        }
    });
    timer.start(0);

    bool result = true;
    // For auto-save the interval is one minute and the time handed to setOvNow is an hour ahead,
    // well past it; success there is read as the document no longer being modified.
    if (how == QLatin1String("save") || how == QLatin1String("backup")) {
        result = window.saveFile(true);
    } else if (how == QLatin1String("saveAs")) {
        result = window.saveFileAs();
    } else {
        settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), true);
        settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSaveMins"),
                          QStringLiteral("1"));
        setOvNow(QDateTime::currentDateTime().addSecs(3600));
        window.autoSaveCheck();
        result = !window.document.modified;
    }
    // Titles and texts joined by '|', then "result=" and "modified=" as 0 or 1; the parent splits
    // on '|', finds the title and reads the text after it.
    const QString report =
        seen.join(QLatin1Char('|'))
        + QStringLiteral("|result=%1|modified=%2\n").arg(int(result)).arg(int(window.document.modified));
    fputs(report.toUtf8().constData(), stdout);
    fflush(stdout);
    return 0;
}

} // namespace child

// Runs as the Qt Test object; every private slot except init and cleanup is a case, and a name
// ending in _data supplies the rows for the case of the same name.
class TestFileCommands : public QObject
{
    Q_OBJECT

private:
    // A window set up by the test support, used for writers and readers alike so no state carries
    // over between them.
    std::unique_ptr<MainWindow> makeWindow() { return apptest::freshMainWindow(); }

    static QStringList names(MainWindow& window) { return BudgetFixture::accountNames(window.document); }

    // The id a budget file carries, which its backups' names hold.
    static qint64 fileIdOf(const QString& path)
    {
        // Loads the file into a standalone document, away from any window; backupRotation and
        // related cases build expected backup names such as "home.budget.<id>.backup-1.vmq" from
        // it.
        VelmoraData document;
        document.load(path);
        return document.settings.fileId;
    }

    // Another window on the same budget: a document of its own opens the file, adds the
    // account "Theirs" and saves it.
    static void saveFromAnotherDocument(const QString& path)
    {
        // The window's own document is left untouched, so its next save meets a file that changed
        // after it was read.
        VelmoraData other;
        other.load(path);
        BudgetFixture::addAccount(other, QStringLiteral("Theirs"));
        other.save(path);
    }

    // A data file holding the one account named.
    QString makeFile(const QString& fileName, const QString& account)
    {
        // Written into the case's temporary folder; returns the full path.
        return BudgetFixture::writeFile(dir->filePath(fileName), {account});
    }

    // Fixes the program's clock at the moment, for the rest of the case.
    void fixNow(const QDateTime& moment)
    {
        // The first call makes the FixedClock; later calls only move it, so the same clock serves
        // the whole case until cleanup resets it.
        if (clock)
            clock->set(moment);
        else
            clock = std::make_unique<testsupport::FixedClock>(moment);
    }

    // Per-file settings scope; depth is a QVariant so that cases can store strings, negatives and
    // huge numbers as an edited settings file might hold.
    void setBackups(MainWindow& window, bool on, const QVariant& depth, const QString& folder)
    {
        VelmoraSettings& s = window.document.settings;
        s.setValue(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupOn"), on);
        s.setValue(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupDepth"), depth);
        s.setValue(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupDirectory"), folder);
    }

    // A child of its own role, with a settings store of its own so that no window state
    // or per-file option of an earlier child reaches it.
    QProcessEnvironment childEnvironment(const QString& role)
    {
        // HOME and XDG_CONFIG_HOME point at a new folder per child, home-1, home-2 and so on,
        // numbered by children; the folders live inside the case's temporary folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_FILECMD_CHILD"), role);
        const QString home = dir->filePath(QStringLiteral("home-%1").arg(++children));
        QDir().mkpath(home);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        return env;
    }

    // Reads the child's lines into `lines` until one starts with the prefix; false when the
    // child ends first, or says nothing for a minute.
    static bool awaitLine(QProcess& child, const QByteArray& prefix, QList<QByteArray>* lines)
    {
        // Lines already buffered are checked before waiting; readLine keeps the newline, hence
        // trimmed. waitForReadyRead returns false on timeout and also once the child has exited.
        for (;;) {
            while (child.canReadLine()) {
                lines->append(child.readLine().trimmed());
                if (lines->last().startsWith(prefix))
                    return true;
            }
            if (!child.waitForReadyRead(60000))
                return false;
        }
    }

    // Recreated for each case by init, so every file a case writes is removed with it.
    std::unique_ptr<QTemporaryDir> dir;
    // Empty until a case calls fixNow.
    std::unique_ptr<testsupport::FixedClock> clock;
    // Only grows, keeping child settings folders distinct within one case.
    int children = 0;

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup()
    {
        // The clock goes first, then the folder and everything in it.
        clock.reset();
        dir.reset();
    }

    // --- Save and Save As -------------------------------------------------------------

    void saveAsAddsSuffix_data()
    {
        // A suffix is added only when ".vmq" is missing, ignoring case: "home.budget" becomes
        // "home.budget.vmq", while "LOUD.VMQ" is kept as typed.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "plain"
                                   << "plain.vmq";
        QTest::newRow("other suffix") << "home.budget"
                                      << "home.budget.vmq";
        QTest::newRow("data suffix") << "given.vmq"
                                     << "given.vmq";
        QTest::newRow("upper case suffix") << "LOUD.VMQ"
                                           << "LOUD.VMQ";
    }

    void saveAsAddsSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Cash"));
        QVERIFY(window->document.modified);
        bool result = false;
        {
            ModalScript script({ModalScript::choose(dir->filePath(typed))});
            result = window->saveFileAs();
            // Only the chooser appears: the typed names do not exist yet, so no replace question
            // comes.
            QCOMPARE(script.titles, QStringList{"Save File"});
        }
        QVERIFY(result);
        const QString path = dir->filePath(written);
        QCOMPARE(window->fileSession().currentPath(), path);
        QVERIFY(!window->document.modified);
        // The title ends with the base name of the file written.
        QVERIFY(window->windowTitle().endsWith(QFileInfo(path).baseName()));
        // The name as typed must not also have been written; for rows where typed already is the
        // written name the check holds by itself.
        QVERIFY(!QFile::exists(dir->filePath(typed)) || typed == written);

        // A second window reading the file proves the write loads back.
        auto reader = makeWindow();
        reader->openFile(path);
        QCOMPARE(reader->fileSession().currentPath(), path);
        QCOMPARE(names(*reader), QStringList{"Cash"});
    }

    void saveAsCancelledChangesNothing()
    {
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Cash"));
        ModalScript script({ModalScript::reject()});
        QVERIFY(!window->saveFileAs());
        // A cancelled chooser leaves the window without a path, still modified, and the folder
        // without any file.
        QVERIFY(window->fileSession().currentPath().isEmpty());
        QVERIFY(window->document.modified);
        QVERIFY(QDir(dir->path()).entryList(QDir::Files).isEmpty());
    }

    void saveAsAddedSuffixAsksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("keep") << false;
        QTest::newRow("replace") << true;
    }

    void saveAsAddedSuffixAsksBeforeReplacing()
    {
        QFETCH(bool, replace);
        const QString existing = makeFile(QStringLiteral("a.vmq"), QStringLiteral("Old"));
        const QByteArray before = contentsOf(existing);
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("New"));
        // Typing "a" makes "a.vmq", which exists; the replace question comes second, with the
        // title "Save File", and only Yes writes over the old bytes.
        ModalScript script({ModalScript::choose(dir->filePath(QStringLiteral("a"))),
                            ModalScript::press(replace ? QMessageBox::Yes : QMessageBox::No)});
        QCOMPARE(window->saveFileAs(), replace);
        QCOMPARE(script.titles.value(1), QStringLiteral("Save File"));
        QCOMPARE(contentsOf(existing) == before, !replace);
        QCOMPARE(window->document.modified, !replace);
    }

    void saveFailureShowsErrorAndKeepsModified()
    {
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Cash"));
        // A path inside folders that do not exist, so the write fails.
        window->fileSession().setCurrentPath(dir->filePath(QStringLiteral("missing/folder/b.vmq")));
        const QDateTime start(QDate(2026, 3, 1), QTime(9, 0));
        const QDateTime afterBox = start.addSecs(600);
        fixNow(start);
        bool inSaveWhileBox = false;
        // The step records whether the save still counts as in progress while its error box is
        // open, and moves the clock before pressing OK.
        ModalScript script({[&](QWidget* w) {
            inSaveWhileBox = window->fileSession().saveInProgress();
            fixNow(afterBox);
            ModalScript::press(QMessageBox::Ok)(w);
        }});
        QVERIFY(!window->saveFile(true));
        QCOMPARE(script.titles, QStringList{"Error"});
        QVERIFY(script.texts.value(0).startsWith(QStringLiteral("Problem saving")));
        QVERIFY(window->document.modified);
        QVERIFY(inSaveWhileBox);
        QVERIFY(!window->fileSession().saveInProgress());
        // The clean moment is taken after the box, so auto-save waits a whole interval.
        QCOMPARE(window->fileSession().lastCleanTime(), afterBox);
    }

    void saveOverAFileChangedElsewhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("answer");
        QTest::newRow("another window saved, cancel") << "other window"
                                                      << "Cancel";
        QTest::newRow("another window saved, overwrite") << "other window"
                                                         << "Overwrite";
        QTest::newRow("another window saved, save as") << "other window"
                                                       << "Save As...";
        QTest::newRow("replaced behind its back, cancel") << "replaced"
                                                          << "Cancel";
        QTest::newRow("replaced behind its back, overwrite") << "replaced"
                                                             << "Overwrite";
        QTest::newRow("rewritten in place, cancel") << "rewritten"
                                                    << "Cancel";
    }

    // Two windows on one budget, or a file replaced behind the window's back: a save first
    // asks, and writes nothing unless told to overwrite.
    void saveOverAFileChangedElsewhere()
    {
        // Three ways the file changes: another document loads and saves it, a different file is
        // renamed into its place, or the same file is truncated and written over in place.
        QFETCH(QString, change);
        QFETCH(QString, answer);
        const QString path = makeFile(QStringLiteral("shared.vmq"), QStringLiteral("Cash"));
        auto window = makeWindow();
        window->openFile(path);
        if (change == QLatin1String("other window")) {
            saveFromAnotherDocument(path);
        } else {
            const QString theirs =
                BudgetFixture::writeFile(dir->filePath(QStringLiteral("theirs.vmq")),
                                         {QStringLiteral("Cash"), QStringLiteral("Theirs")});
            if (change == QLatin1String("replaced")) {
                QVERIFY(QFile::remove(path));
                QVERIFY(QFile::rename(theirs, path));
            } else {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(contentsOf(theirs));
            }
        }
        // What is on disk after the change; Cancel and Save As must leave exactly these bytes at
        // path.
        const QByteArray theirs = contentsOf(path);
        BudgetFixture::addAccount(window->document, QStringLiteral("Mine"));
        const QString copy = dir->filePath(QStringLiteral("copy.vmq"));

        // Save As... needs a chooser after the question, aimed at copy.
        QList<ModalScript::Step> steps{ModalScript::click(answer)};
        if (answer == QLatin1String("Save As..."))
            steps << ModalScript::choose(copy);
        bool result = false;
        {
            ModalScript script(steps);
            result = window->saveFile(true);
            QCOMPARE(script.titles.value(0), QStringLiteral("Save File"));
            QCOMPARE(script.texts.value(0), changedQuestion.arg(path));
            // No dialog beyond the planned ones: one question, plus the chooser for Save As.
            QCOMPARE(script.titles.size(), steps.size());
        }
        QCOMPARE(result, answer != QLatin1String("Cancel"));
        QCOMPARE(window->document.modified, !result);
        QCOMPARE(contentsOf(path) == theirs, answer != QLatin1String("Overwrite"));
        // Save As moves the window to the copy; Overwrite and Cancel keep the original path.
        const QString written = answer == QLatin1String("Save As...") ? copy : path;
        QCOMPARE(window->fileSession().currentPath(), written);
        if (result) {
            auto reader = makeWindow();
            reader->openFile(written);
            // The written file holds the window's accounts only; "Theirs" from the other writer is
            // gone after Overwrite, since the window's document never had it.
            QCOMPARE(names(*reader), (QStringList{"Cash", "Mine"}));

            // What the window wrote itself is its own: the next save asks nothing.
            BudgetFixture::addAccount(window->document, QStringLiteral("Later"));
            // An empty script: any box here would be recorded in titles and fail the comparison.
            ModalScript script({});
            QVERIFY(window->saveFile(true));
            QCOMPARE(script.titles, QStringList());
        }
    }

    void failedSaveAsKeepsTheWindowsFile_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("an opened budget") << true;
        QTest::newRow("a budget never saved") << false;
    }

    // A Save As that cannot write leaves the path, the title and the next save as they were.
    void failedSaveAsKeepsTheWindowsFile()
    {
        // In the never-saved row the file exists on disk but the window has no path of its own.
        QFETCH(bool, opened);
        const QString path = makeFile(QStringLiteral("kept.vmq"), QStringLiteral("Cash"));
        auto window = makeWindow();
        if (opened)
            window->openFile(path);
        BudgetFixture::addAccount(window->document, QStringLiteral("Mine"));
        const QString title = window->windowTitle();
        const QString unwritable = dir->filePath(QStringLiteral("missing/folder/new.vmq"));
        {
            // The chooser gets a path inside missing folders, so the write fails and an Error box
            // follows.
            ModalScript script({ModalScript::choose(unwritable), ModalScript::press(QMessageBox::Ok)});
            QVERIFY(!window->saveFileAs());
            QCOMPARE(script.titles, (QStringList{"Save File", "Error"}));
        }
        // The path, title and modified flag stay as they were before the failed Save As.
        QCOMPARE(window->fileSession().currentPath(), opened ? path : QString());
        QCOMPARE(window->windowTitle(), title);
        QVERIFY(window->document.modified);
        if (!opened)
            return;
        // The file is still the window's own: the next save writes it without a question.
        ModalScript script({});
        QVERIFY(window->saveFile(true));
        QCOMPARE(script.titles, QStringList());
        VelmoraData reader;
        reader.load(path);
        QCOMPARE(BudgetFixture::accountNames(reader), (QStringList{"Cash", "Mine"}));
    }

    void pathTurnedIntoLinkOrFolder_data()
    {
        QTest::addColumn<QString>("turned");
        QTest::addColumn<QString>("answer");
        QTest::newRow("link to another budget, overwrite") << "link"
                                                           << "Overwrite";
        QTest::newRow("link to another budget, cancel") << "link"
                                                        << "Cancel";
        QTest::newRow("link to nothing, overwrite") << "dangling link"
                                                    << "Overwrite";
        QTest::newRow("folder, cancel") << "folder"
                                        << "Cancel";
    }

    // A link or a folder put where the budget was: the question says so, and Overwrite puts
    // the budget in the link's place without touching what the link leads to.
    void pathTurnedIntoLinkOrFolder()
    {
        // Rows: a link to another budget, a link to a file that does not exist, and a folder in
        // the budget's place.
        QFETCH(QString, turned);
        QFETCH(QString, answer);
        const QString path = makeFile(QStringLiteral("mine.vmq"), QStringLiteral("Cash"));
        const QString other =
            BudgetFixture::writeFile(dir->filePath(QStringLiteral("other.vmq")), {QStringLiteral("Other")});
        const QByteArray otherBytes = contentsOf(other);
        const QString nowhere = dir->filePath(QStringLiteral("nowhere.vmq"));
        auto window = makeWindow();
        window->openFile(path);
        BudgetFixture::addAccount(window->document, QStringLiteral("Mine"));
        // The budget file is removed first, so a link or folder can take its exact path.
        QVERIFY(QFile::remove(path));
        if (turned == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QFile::link(turned == QLatin1String("link") ? other : nowhere, path));

        bool result = false;
        {
            ModalScript script({ModalScript::click(answer)});
            result = window->saveFile(true);
            QCOMPARE(script.titles, QStringList{"Save File"});
            QCOMPARE(script.texts.value(0),
                     (turned == QLatin1String("folder") ? folderQuestion : linkQuestion).arg(path));
        }
        QCOMPARE(result, answer == QLatin1String("Overwrite"));
        // Overwrite must replace the link itself: the budget the link led to keeps its bytes, and
        // no file appears at the dangling link's target.
        QCOMPARE(contentsOf(other), otherBytes);
        QVERIFY(!QFileInfo::exists(nowhere));
        if (!result) {
            QVERIFY(window->document.modified);
            QCOMPARE(QFileInfo(path).isDir(), turned == QLatin1String("folder"));
            return;
        }
        // After an overwrite the path is a regular file holding the window's accounts.
        QVERIFY(!QFileInfo(path).isSymLink());
        VelmoraData reader;
        reader.load(path);
        QCOMPARE(BudgetFixture::accountNames(reader), (QStringList{"Cash", "Mine"}));
    }

    // The automatic save asks nobody: it leaves a file changed elsewhere alone and notes why.
    void autoSaveSkipsAFileChangedElsewhere()
    {
        // Auto-save with a one-minute interval; the file is changed by another document after the
        // window opened it and the window has unsaved edits.
        const QString path = makeFile(QStringLiteral("auto.vmq"), QStringLiteral("Cash"));
        const QDateTime start(QDate(2026, 3, 1), QTime(9, 0));
        fixNow(start);
        auto window = makeWindow();
        VelmoraSettings& settings = window->document.settings;
        settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), true);
        settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSaveMins"),
                          QStringLiteral("1"));
        window->openFile(path);
        BudgetFixture::addAccount(window->document, QStringLiteral("Mine"));
        saveFromAnotherDocument(path);
        const QByteArray theirs = contentsOf(path);

        fixNow(start.addSecs(120));
        // Qt Test fails the case unless this exact warning is logged, and keeps it from printing.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("Auto-save skipped: \"%1\" was changed by another "
                                                       "window or program since this window opened or "
                                                       "last saved it.")
                                            .arg(path)));
        {
            // It says once why it stopped.
            ModalScript script({ModalScript::press(QMessageBox::Ok)});
            window->autoSaveCheck();
            QCOMPARE(script.titles, QStringList{"Automatic Save"});
            QVERIFY2(script.texts.value(0).contains(QStringLiteral("changed by another window or program")),
                     qPrintable(script.texts.value(0)));
        }
        QCOMPARE(contentsOf(path), theirs);
        QVERIFY(window->document.modified);
        // The clean moment moves to the time of the skipped check, even though nothing was
        // written.
        QCOMPARE(window->fileSession().lastCleanTime(), start.addSecs(120));
        // And stays stopped, without another box, until the budget is saved by hand.
        fixNow(start.addSecs(600));
        ModalScript quiet({});
        window->autoSaveCheck();
        QCOMPARE(quiet.titles, QStringList());
        QCOMPARE(contentsOf(path), theirs);
    }

    // --- Backups ----------------------------------------------------------------------

    void backupRotation_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("depth 1") << 1;
        QTest::newRow("depth 3") << 3;
    }

    void backupRotation()
    {
        QFETCH(int, depth);
        // A name with two dots checks that a backup keeps "home.budget" whole and puts the id
        // before ".backup-g".
        const QString path = makeFile(QStringLiteral("home.budget.vmq"), QStringLiteral("v0"));
        const QString folder = dir->filePath(QStringLiteral("bak"));
        QVERIFY(QDir().mkpath(folder));
        const qint64 id = fileIdOf(path);
        const auto backup = [&](int g) {
            return QStringLiteral("%1/home.budget.%2.backup-%3.vmq").arg(folder).arg(id).arg(g);
        };

        // versions[0] is the original; versions[n] is the file after opening n's two saves.
        QList<QByteArray> versions{contentsOf(path)};
        // Each opening is a new window, so each gets its own single backup turn.
        for (int opening = 1; opening <= 4; ++opening) {
            auto window = makeWindow();
            window->openFile(path);
            setBackups(*window, true, depth, folder);
            BudgetFixture::addAccount(window->document, QStringLiteral("v%1").arg(opening));
            QVERIFY(window->saveFile(true));
            QVERIFY(window->fileSession().backupDone());
            // A second save in the same opening makes no new generation.
            BudgetFixture::addAccount(window->document, QStringLiteral("w%1").arg(opening));
            QVERIFY(window->saveFile(true));
            versions << contentsOf(path);

            // Generation g holds the file as it was before the g-th latest opening's saves.
            for (int g = 1; g <= depth + 1; ++g) {
                const int version = opening - g;
                if (g <= depth && version >= 0)
                    QCOMPARE(contentsOf(backup(g)), versions.at(version));
                else
                    QVERIFY2(!QFile::exists(backup(g)), qPrintable(backup(g)));
            }
        }
        // After four openings every depth in the rows is filled, so exactly depth files remain in
        // the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), depth);
    }

    void backupFailureRefusesSave_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QVariant>("depth");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // An empty folder gives an error box with OK.
        QTest::newRow("empty folder") << "" << QVariant(3) << noBackupFolderText << "Error";
        // Declined: the save asks whether to go on without the backup.
        QTest::newRow("missing folder")
            << "nowhere/deeper" << QVariant(3)
            << backupFolderText.arg(QStringLiteral("%1"), QStringLiteral("%2"), noFolderReason)
            << "Save File";
    }

    void backupFailureRefusesSave()
    {
        QFETCH(QString, folder);
        QFETCH(QVariant, depth);
        QFETCH(QString, message);
        QFETCH(QString, title);
        const QString path = makeFile(QStringLiteral("c.vmq"), QStringLiteral("Old"));
        const QByteArray before = contentsOf(path);
        QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("bak"))));
        // The working folder becomes the case folder, so a backup written under an empty or
        // relative folder name would be caught by the "*backup*" check below.
        QDir::setCurrent(dir->path());
        auto window = makeWindow();
        window->openFile(path);
        // An empty folder stays empty; any other name is made absolute inside the case folder.
        setBackups(*window, true, depth, folder.isEmpty() ? folder : dir->filePath(folder));
        BudgetFixture::addAccount(window->document, QStringLiteral("New"));
        {
            // OK for the error box; Cancel declines the question about saving without a backup.
            ModalScript script({ModalScript::press(title == QLatin1String("Error") ? QMessageBox::Ok
                                                                                   : QMessageBox::Cancel)});
            QVERIFY(!window->saveFile(true));
            QCOMPARE(script.titles, QStringList{title});
            QCOMPARE(script.texts, QStringList{message.contains(QLatin1String("%1"))
                                                   ? message.arg(path, dir->filePath(folder))
                                                   : message});
        }
        QCOMPARE(contentsOf(path), before);
        QVERIFY(window->document.modified);
        QVERIFY(!window->fileSession().backupDone());
        // Nothing landed in the working folder either.
        QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("*backup*")}, QDir::Files), QStringList());

        // The next save tries the rotation again.
        const QString good = dir->filePath(QStringLiteral("good"));
        QVERIFY(QDir().mkpath(good));
        setBackups(*window, true, 2, good);
        QVERIFY(window->saveFile(true));
        QCOMPARE(contentsOf(window->fileSession().backupName(1)), before);
        QVERIFY(window->fileSession().backupName(1).startsWith(good + QStringLiteral("/c.")));
    }

    // A budget that would not open again, as a faulty command could leave it: Save writes
    // nothing, turns no backup, says what is wrong, and the budget stays modified.
    void unopenableBudgetIsNotSaved()
    {
        const QString path = makeFile(QStringLiteral("u.vmq"), QStringLiteral("Old"));
        const QByteArray before = contentsOf(path);
        const QString folder = dir->filePath(QStringLiteral("bak"));
        QVERIFY(QDir().mkpath(folder));
        const QString backup = folder + QStringLiteral("/u.backup-1.vmq");
        // A generation with known bytes, to prove the refused save leaves it alone.
        writeBytes(backup, "generation 1");
        auto window = makeWindow();
        window->openFile(path);
        setBackups(*window, true, 2, folder);
        XTemplate pay;
        pay.name = QStringLiteral("Pay");
        pay.type = Simple;
        // The account id just below nextId, i.e. the last one handed out.
        pay.account = window->document.accounts.nextId - 1;
        pay.envelope = 0;
        window->document.templates.add(pay);
        // One hundredth past maxStorableHundredths, a total the file cannot hold, so the budget
        // fails to open again.
        window->document.templates.templates[QStringLiteral("Pay")].amount = maxStorableHundredths + 1;
        const QString problem =
            QStringLiteral(
                "The template \"Pay\" has a total beyond %1 either way, the most Velmora can hold.")
                .arg(boundText());
        {
            ModalScript script({ModalScript::press(QMessageBox::Ok)});
            QVERIFY(!window->saveFile(true));
            QCOMPARE(script.titles, QStringList{"Error"});
            QCOMPARE(script.texts,
                     QStringList{QStringLiteral("Velmora did not save \"%1\", because the budget "
                                                "could not be opened again. %2 Nothing was written: "
                                                "the file and its backups are as they were.")
                                     .arg(path, problem)});
        }
        QCOMPARE(contentsOf(path), before);
        QCOMPARE(contentsOf(backup), QByteArray("generation 1"));
        // Generation 1 was not moved up, so no generation 2 appears.
        QVERIFY(!QFile::exists(folder + QStringLiteral("/u.backup-2.vmq")));
        QVERIFY(!window->fileSession().backupDone());
        QVERIFY(window->document.modified);
    }

    void failedBackupCopyChangesNoBackup_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("depth");
        // Three depths times five failures, fifteen rows, named like "budget file moved, depth 3".
        for (const int depth : {1, 3, 4}) {
            for (const char* failure : {"budget file deleted", "budget file moved", "budget file unreadable",
                                        "backup folder missing", "a file where the backup folder was"})
                QTest::addRow("%s, depth %d", failure, depth) << QString::fromLatin1(failure) << depth;
        }
    }

    // A copy that cannot be made, retried at every save, deletes and moves no generation,
    // and the box names what failed.
    void failedBackupCopyChangesNoBackup()
    {
        QFETCH(QString, failure);
        QFETCH(int, depth);
        const QString path = makeFile(QStringLiteral("e.vmq"), QStringLiteral("Old"));
        const QString folder = dir->filePath(QStringLiteral("bak"));
        QVERIFY(QDir().mkpath(folder));
        const qint64 id = fileIdOf(path);
        const auto backup = [&](int g) {
            return QStringLiteral("%1/e.%2.backup-%3.vmq").arg(folder).arg(id).arg(g);
        };
        // Every kept generation starts with its own text, so any deletion, move or overwrite shows
        // up.
        for (int g = 1; g <= depth; ++g)
            writeBytes(backup(g), "generation " + QByteArray::number(g));

        auto window = makeWindow();
        window->openFile(path);
        // Failures about the folder use "elsewhere", so the filled bak folder stays intact for the
        // checks at the end; the budget-file failures use bak itself.
        const QString usedFolder =
            failure.startsWith(QLatin1String("backup")) || failure.startsWith(QLatin1String("a file"))
                ? dir->filePath(QStringLiteral("elsewhere"))
                : folder;
        setBackups(*window, true, depth, usedFolder);
        QString expected;
        // A budget file gone from its place is asked about before any backup is tried: a save
        // there would write the budget where the user never put it.
        if (failure == QLatin1String("budget file deleted")) {
            QVERIFY(QFile::remove(path));
            expected = goneFileText.arg(path);
        } else if (failure == QLatin1String("budget file moved")) {
            QVERIFY(QFile::rename(path, dir->filePath(QStringLiteral("moved.vmq"))));
            expected = goneFileText.arg(path);
        } else if (failure == QLatin1String("budget file unreadable")) {
            expected = unreadableFileText.arg(path);
        } else {
            // A plain file written at the folder's path takes the folder's place.
            if (failure.startsWith(QLatin1String("a file")))
                writeBytes(usedFolder, "not a folder");
            expected = backupFolderText.arg(path, usedFolder, noFolderReason);
        }
        // A folder that cannot take the copy asks whether to save without it, and a budget
        // file that is gone asks what to do; declined here.
        const bool asked = failure != QLatin1String("budget file unreadable");
        BudgetFixture::addAccount(window->document, QStringLiteral("New"));
        std::unique_ptr<testsupport::FailedReads> unreadable;
        // FailedReads is made after the edits and only for the unreadable row: opening "/e.vmq"
        // under the case folder fails until it is reset.
        if (!asked)
            unreadable = std::make_unique<testsupport::FailedReads>(dir->path(), QStringLiteral("/e.vmq"),
                                                                    testsupport::ReadFault::OpenFails);
        // Depth plus two saves, e.g. five at depth 3: more tries than generations, so a generation
        // moved on each try would have reached past the depth.
        for (int attempt = 0; attempt < depth + 2; ++attempt) {
            ModalScript script({ModalScript::press(asked ? QMessageBox::Cancel : QMessageBox::Ok)});
            QVERIFY(!window->saveFile(true));
            QCOMPARE(script.titles, QStringList{asked ? "Save File" : "Error"});
            QCOMPARE(script.texts, QStringList{expected});
        }
        // Dropped before the checks so contentsOf can read files again.
        unreadable.reset();
        QVERIFY(window->document.modified);
        QVERIFY(!window->fileSession().backupDone());
        QStringList expectedNames;
        for (int g = 1; g <= depth; ++g) {
            QCOMPARE(contentsOf(backup(g)), "generation " + QByteArray::number(g));
            expectedNames << QFileInfo(backup(g)).fileName();
        }
        // No half-made copy is left behind either.
        QCOMPARE(QDir(folder).entryList(QDir::Files), expectedNames);
    }

    void storedBackupDepthIsClamped_data()
    {
        QTest::addColumn<QVariant>("depth");
        QTest::addColumn<int>("used");
        // Rows: 0, -3 and "many" work as 1; "250" and 2^40 as 100; "7" as 7.
        QTest::newRow("0") << QVariant(0) << 1;
        QTest::newRow("negative") << QVariant(-3) << 1;
        QTest::newRow("not a number") << QVariant(QStringLiteral("many")) << 1;
        QTest::newRow("above the most") << QVariant(QStringLiteral("250")) << 100;
        QTest::newRow("huge") << QVariant(qint64(1) << 40) << 100;
        QTest::newRow("in range") << QVariant(QStringLiteral("7")) << 7;
    }

    // A stored depth the settings dialog could not have given (an edited or older settings
    // file) works as the nearest depth it allows.
    void storedBackupDepthIsClamped()
    {
        QFETCH(QVariant, depth);
        QFETCH(int, used);
        const QString path = makeFile(QStringLiteral("d.vmq"), QStringLiteral("Old"));
        const QByteArray before = contentsOf(path);
        const QString folder = dir->filePath(QStringLiteral("bak"));
        QVERIFY(QDir().mkpath(folder));
        const qint64 id = fileIdOf(path);
        const auto backup = [&](int g) {
            return QStringLiteral("%1/d.%2.backup-%3.vmq").arg(folder).arg(id).arg(g);
        };
        // The oldest generation kept goes, and the one past it is never touched.
        writeBytes(backup(used), "oldest");
        // Generation used+1 is past the depth and must keep "beyond"; e.g. "250" left as is would
        // have reached generation 101.
        writeBytes(backup(used + 1), "beyond");
        auto window = makeWindow();
        window->openFile(path);
        setBackups(*window, true, depth, folder);
        BudgetFixture::addAccount(window->document, QStringLiteral("New"));
        ModalScript script({});
        QVERIFY(window->saveFile(true));
        QCOMPARE(script.titles, QStringList());
        // With used 1, generation 1 is overwritten by the new copy; with used > 1 the oldest is
        // dropped and nothing shifts into its place, since the generations below it do not exist.
        QCOMPARE(contentsOf(backup(1)), before);
        if (used > 1)
            QVERIFY(!QFile::exists(backup(used)));
        QCOMPARE(contentsOf(backup(used + 1)), QByteArray("beyond"));
    }

    void backupOptionsMigrateOnce()
    {
        const QString path = makeFile(QStringLiteral("m.vmq"), QStringLiteral("Cash"));
        auto window = makeWindow();
        VelmoraSettings& s = window->document.settings;
        // Backup options stored application-wide, as before per-file options existed.
        s.setValue(SettingsScope::Application, QStringLiteral("AppSettings.backupOn"), true);
        s.setValue(SettingsScope::Application, QStringLiteral("AppSettings.backupDepth"),
                   QStringLiteral("7"));
        s.setValue(SettingsScope::Application, QStringLiteral("AppSettings.backupDirectory"),
                   QStringLiteral("/b"));
        window->openFile(path);
        // On open they are copied into per-file scope; depth "7" becomes the number 7, and
        // newBackup is set to true.
        QCOMPARE(s.value(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupOn")),
                 QVariant(true));
        QCOMPARE(s.value(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupDepth")),
                 QVariant(7));
        QCOMPARE(s.value(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupDirectory")),
                 QVariant("/b"));
        QCOMPARE(s.value(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.newBackup")),
                 QVariant(true));
        // Copying the options does not mark the budget modified.
        QVERIFY(!window->document.modified);

        // Once the file has its own options, the application-wide ones no longer reach it.
        s.setValue(SettingsScope::Application, QStringLiteral("AppSettings.backupOn"), false);
        window->openFile(path);
        QCOMPARE(s.value(SettingsScope::ApplicationPerFile, QStringLiteral("AppSettings.backupOn")),
                 QVariant(true));
    }

    // --- Open and New -----------------------------------------------------------------

    void openGoodFile()
    {
        const QString path = makeFile(QStringLiteral("good.vmq"), QStringLiteral("Cash"));
        auto window = makeWindow();
        // A backup made for an earlier opening allows none for this one.
        const QString folder = dir->filePath(QStringLiteral("bak"));
        QVERIFY(QDir().mkpath(folder));
        // Opening, setting backups and saving makes the one backup allowed for this opening.
        window->openFile(path);
        setBackups(*window, true, 2, folder);
        BudgetFixture::addAccount(window->document, QStringLiteral("Saved"));
        QVERIFY(window->saveFile(true));
        QVERIFY(window->fileSession().backupDone());
        // The file is rewritten so the reopened window must show what is on disk, only "Cash".
        BudgetFixture::writeFile(path, {QStringLiteral("Cash")});
        fixNow(QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
        window->openFile(path);
        QCOMPARE(window->fileSession().currentPath(), path);
        QCOMPARE(names(*window), QStringList{"Cash"});
        QVERIFY(!window->document.modified);
        QVERIFY(!window->fileSession().backupDone());
        // Reopening sets the clean moment from the fixed clock, clears backupDone, and keeps a
        // revert snapshot that is among the session's snapshot paths.
        QCOMPARE(window->fileSession().lastCleanTime(), clock->moment());
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" - good")));
        QVERIFY(QFile::exists(window->fileSession().revertSnapshotPath()));
        QVERIFY(window->fileSession().snapshotPaths().contains(window->fileSession().revertSnapshotPath()));
        // No wait cursor is left behind.
        QVERIFY(!QApplication::overrideCursor());
    }

    void openWithoutTemporaryFolder_data()
    {
        QTest::addColumn<QString>("temp");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a regular file") << "file";
        QTest::newRow("a link to nothing") << "dangling link";
    }

    // A sound budget opens without a usable temporary folder: only Revert and the
    // checkpoints have nowhere to keep their copies, and the user is told so.
    void openWithoutTemporaryFolder()
    {
        QFETCH(QString, temp);
        const QString path = makeFile(QStringLiteral("t.vmq"), QStringLiteral("Cash"));
        auto window = makeWindow();
        const QString unusable = dir->filePath(QStringLiteral("tmp"));
        // Rows: nothing at the path, a plain file there, and a link whose target does not exist.
        if (temp == QLatin1String("file"))
            writeBytes(unusable, "no folder");
        else if (temp == QLatin1String("dangling link"))
            QVERIFY(QFile::link(dir->filePath(QStringLiteral("gone")), unusable));
        const QByteArray before = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(unusable));
        // The guard restores TMPDIR on every exit from the case, a failed QVERIFY included.
        const auto restore = qScopeGuard([&] { qputenv("TMPDIR", before); });
        {
            ModalScript script({ModalScript::press(QMessageBox::Ok)});
            window->openFile(path);
            QCOMPARE(script.titles, QStringList{"Open File"});
            QCOMPARE(script.texts, QStringList{noSnapshotText.arg(path)});
        }
        QCOMPARE(window->fileSession().currentPath(), path);
        QCOMPARE(names(*window), QStringList{"Cash"});
        QVERIFY(!window->document.modified);
        QVERIFY(window->windowTitle().endsWith(QStringLiteral("t")));

        // Edits and saves go on as usual.
        BudgetFixture::addAccount(window->document, QStringLiteral("Later"));
        {
            ModalScript script({});
            QVERIFY(window->saveFile(true));
            QCOMPARE(script.titles, QStringList());
        }
        {
            // Revert first asks Yes or No, then, having no snapshot, shows a second box with the
            // same title.
            ModalScript script({ModalScript::press(QMessageBox::Yes), ModalScript::press(QMessageBox::Ok)});
            window->doFileRevert();
            QCOMPARE(script.titles, (QStringList{"Revert", "Revert"}));
            QCOMPARE(script.texts.value(1), noRevertText);
        }
        // The budget with its later edit stays as it was.
        QCOMPARE(names(*window), (QStringList{"Cash", "Later"}));
        QCOMPARE(window->fileSession().currentPath(), path);
        {
            ModalScript script({ModalScript::press(QMessageBox::Ok)});
            window->doFileCreateCheckpoint();
            QCOMPARE(script.titles, QStringList{"Create Checkpoint"});
            QCOMPARE(script.texts, QStringList{noCheckpointText});
        }
        // No checkpoint is kept and the temporary path was not turned into a folder by the
        // commands.
        QVERIFY(window->fileSession().checkpointPath().isEmpty());
        QVERIFY(!QFileInfo(unusable).isDir());
    }

    void openCurrentPathItself()
    {
        // Start-up hands the window its own current path to open.
        const QString path = makeFile(QStringLiteral("self.vmq"), QStringLiteral("Cash"));
        auto window = makeWindow();
        window->fileSession().setCurrentPath(path);
        ModalScript script({});
        // The same path the session already holds; it opens without any box.
        window->openFile(window->fileSession().currentPath());
        QCOMPARE(script.titles, QStringList());
        QCOMPARE(window->fileSession().currentPath(), path);
        QCOMPARE(names(*window), QStringList{"Cash"});
    }

    void openErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // An empty byte array means no file is written, giving the missing case.
        QTest::newRow("missing") << "gone.vmq" << QByteArray() << "File \"%1\" does not exist.";
        QTest::newRow("unknown suffix")
            << "notes.txt" << QByteArray("x") << "\"%1\" is an unknown file type.";
        QTest::newRow("wrong magic") << "bad.vmq" << QByteArray(64, 'z') << "\"%1\" is an unknown file type.";
        QTest::newRow("statement") << "bank.qif" << QByteArray("!Type:Bank\n")
                                   << "\"%1\" is an unknown file type.";
        // The hex header followed by 40 filler bytes; only "corrupt" in the box text is checked.
        QByteArray corrupt = QByteArray::fromHex("F736C91D0000000C0000001300000003");
        corrupt.append(40, '\x7f');
        QTest::newRow("corrupt") << "corrupt.vmq" << corrupt << "corrupt";
    }

    void openErrors()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = dir->filePath(name);
        // Nothing is written for the missing row.
        if (!bytes.isEmpty())
            writeBytes(path, bytes);
        auto window = makeWindow();
        // A good file opened and checkpointed first, so the failed open must clear path, snapshot
        // and checkpoint.
        window->openFile(makeFile(QStringLiteral("first.vmq"), QStringLiteral("Cash")));
        window->doFileCreateCheckpoint();
        bool waitCursor = false;
        {
            // The step notes whether the wait cursor is set while the error box is up.
            ModalScript script({[&](QWidget* w) {
                waitCursor = QApplication::overrideCursor() != nullptr;
                ModalScript::press(QMessageBox::Ok)(w);
            }});
            window->openFile(path);
            QCOMPARE(script.titles, QStringList{"Error Loading File"});
            if (message.contains(QLatin1String("%1")))
                QCOMPARE(script.texts.value(0), message.arg(path));
            else
                QVERIFY(script.texts.value(0).contains(message));
        }
        QVERIFY(waitCursor);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(window->fileSession().currentPath().isEmpty());
        QVERIFY(window->fileSession().revertSnapshotPath().isEmpty());
        QVERIFY(window->checkpointPath().isEmpty());
        QVERIFY(!window->wizardOnNew());
        // After a failed open the document is empty, clean, and the title has no " - name" part.
        QCOMPARE(window->document.accounts.count(false), 0);
        QVERIFY(!window->document.modified);
        QVERIFY(!window->windowTitle().contains(QLatin1Char('-')));

        // The first New after a failed open builds the default budget without the wizard...
        {
            // The first New after a failed open asks nothing and shows no wizard, giving "New
            // Account" and more than one envelope.
            ModalScript script({});
            window->doFileNew();
            QCOMPARE(script.titles, QStringList());
        }
        QCOMPARE(names(*window), QStringList{"New Account"});
        QVERIFY(window->document.envelopes.count() > 1);
        // ...and the next one shows it again.
        window->document.setModified(false);
        ModalScript script({ModalScript::reject()});
        window->doFileNew();
        QCOMPARE(script.kinds, QStringList{"StartWizardDialog"});
    }

    void newAsksToSave_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveWorks");
        QTest::addColumn<bool>("replaced");
        // Rows: Cancel; Save to a path that cannot be written; Save that works; Discard. replaced
        // tells whether New then goes on.
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << true << false;
        QTest::newRow("save fails") << int(QMessageBox::Save) << false << false;
        QTest::newRow("save") << int(QMessageBox::Save) << true << true;
        QTest::newRow("discard") << int(QMessageBox::Discard) << true << true;
    }

    void newAsksToSave()
    {
        QFETCH(int, answer);
        QFETCH(bool, saveWorks);
        QFETCH(bool, replaced);
        const QString path = makeFile(QStringLiteral("n.vmq"), QStringLiteral("Cash"));
        auto window = makeWindow();
        window->openFile(path);
        window->doFileCreateCheckpoint();
        BudgetFixture::addAccount(window->document, QStringLiteral("Extra"));
        // The path is moved into folders that do not exist, so Save shows an Error box.
        if (!saveWorks)
            window->fileSession().setCurrentPath(dir->filePath(QStringLiteral("no/such/n.vmq")));
        const QString pathBefore = window->fileSession().currentPath();

        QList<ModalScript::Step> steps{ModalScript::press(QMessageBox::StandardButton(answer))};
        if (!saveWorks)
            steps << ModalScript::press(QMessageBox::Ok);
        // The start wizard that New shows is rejected, which still leaves the default budget.
        if (replaced)
            steps << ModalScript::reject();
        ModalScript script(steps);
        window->doFileNew();
        QCOMPARE(script.titles.value(0), QStringLiteral("Save File?"));
        QCOMPARE(script.texts.value(0), newQuestion);
        QCOMPARE(script.unexpected, 0);
        if (replaced) {
            // The old budget's path, revert snapshot and checkpoint are gone, and wizardOnNew is
            // set again.
            QCOMPARE(script.kinds.last(), QStringLiteral("StartWizardDialog"));
            QVERIFY(window->fileSession().currentPath().isEmpty());
            QVERIFY(window->fileSession().revertSnapshotPath().isEmpty());
            QVERIFY(window->checkpointPath().isEmpty());
            QCOMPARE(names(*window), QStringList{"New Account"});
            QVERIFY(window->wizardOnNew());
        } else {
            QCOMPARE(window->fileSession().currentPath(), pathBefore);
            QCOMPARE(names(*window), (QStringList{"Cash", "Extra"}));
            QVERIFY(window->document.modified);
            QVERIFY(!window->checkpointPath().isEmpty());
        }
        // The answer Save wrote the edits to the original file before New replaced the budget.
        if (answer == QMessageBox::Save && saveWorks) {
            auto reader = makeWindow();
            reader->openFile(path);
            QCOMPARE(names(*reader), (QStringList{"Cash", "Extra"}));
        }
    }

    void openWithPrompt_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        // A clean budget gets no question, so its answer column is not used.
        QTest::newRow("clean") << false << 0 << true;
        QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << false;
        QTest::newRow("discard") << true << int(QMessageBox::Discard) << true;
    }

    void openWithPrompt()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, opened);
        const QString first = makeFile(QStringLiteral("first.vmq"), QStringLiteral("First"));
        const QString second = makeFile(QStringLiteral("second.vmq"), QStringLiteral("Second"));
        auto window = makeWindow();
        window->openFile(first);
        window->doFileCreateCheckpoint();
        if (modified)
            BudgetFixture::addAccount(window->document, QStringLiteral("Extra"));
        // The chooser comes first; only a modified budget then gets the save question.
        QList<ModalScript::Step> steps{ModalScript::choose(second)};
        if (modified)
            steps << ModalScript::press(QMessageBox::StandardButton(answer));
        ModalScript script(steps);
        window->doFileOpen();
        QCOMPARE(script.titles.value(0), QStringLiteral("Open File"));
        if (modified) {
            QCOMPARE(script.titles.value(1), QStringLiteral("Save File?"));
            QCOMPARE(script.texts.value(1), openQuestion);
        }
        QCOMPARE(window->fileSession().currentPath(), opened ? second : first);
        // The checkpoint of the first file never follows into the second.
        QCOMPARE(window->checkpointPath().isEmpty(), opened);
    }

    void openDialogCancelled()
    {
        const QString first = makeFile(QStringLiteral("first.vmq"), QStringLiteral("First"));
        auto window = makeWindow();
        window->openFile(first);
        BudgetFixture::addAccount(window->document, QStringLiteral("Extra"));
        ModalScript script({ModalScript::reject()});
        // An empty path makes it show the chooser, which is rejected here.
        window->openFileWithPrompt(QString());
        QCOMPARE(script.titles, QStringList{"Open File"});
        QCOMPARE(window->fileSession().currentPath(), first);
        QVERIFY(window->document.modified);
    }

    // --- Revert and checkpoints -------------------------------------------------------

    void revertAfterSave()
    {
        const QString path = makeFile(QStringLiteral("r.vmq"), QStringLiteral("Cash"));
        auto window = makeWindow();
        window->openFile(path);
        BudgetFixture::addAccount(window->document, QStringLiteral("Later"));
        // Saved, so revert must go back to the file as opened, not as last saved.
        QVERIFY(window->saveFile(true));
        {
            ModalScript script({ModalScript::press(QMessageBox::No)});
            window->doFileRevert();
            QCOMPARE(script.titles, QStringList{"Revert"});
            QCOMPARE(script.texts.value(0),
                     QStringLiteral("Are you sure you want to revert the file and discard all changes?"));
        }
        // No keeps the saved state.
        QCOMPARE(names(*window), (QStringList{"Cash", "Later"}));
        ModalScript script({ModalScript::press(QMessageBox::Yes)});
        window->doFileRevert();
        // Yes drops "Later", though it was saved, and leaves the budget modified with the same
        // path.
        QCOMPARE(names(*window), QStringList{"Cash"});
        QVERIFY(window->document.modified);
        QCOMPARE(window->fileSession().currentPath(), path);
    }

    void revertWithoutFileRunsNew()
    {
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Unsaved"));
        // With no file, Yes runs New, whose wizard is rejected, leaving the default budget.
        ModalScript script({ModalScript::press(QMessageBox::Yes), ModalScript::reject()});
        window->doFileRevert();
        QCOMPARE(script.kinds.value(1), QStringLiteral("StartWizardDialog"));
        QCOMPARE(script.unexpected, 0);
        QCOMPARE(names(*window), QStringList{"New Account"});
    }

    void unreadableSnapshotKeepsTheBudget_data()
    {
        QTest::addColumn<bool>("checkpoint");
        QTest::addColumn<QString>("damage");
        for (const bool checkpoint : {false, true}) {
            for (const char* damage : {"deleted", "truncated", "replaced by a folder"})
                QTest::addRow("%s, snapshot %s", checkpoint ? "restore checkpoint" : "revert", damage)
                    << checkpoint << QString::fromLatin1(damage);
        }
    }

    // A snapshot that can no longer be read (a cleaner emptied the temporary folder) leaves
    // the open budget exactly as it was: records, path and modified flag.
    void unreadableSnapshotKeepsTheBudget()
    {
        // Two rows per command: snapshot deleted, cut to 40 bytes, or replaced by a folder.
        QFETCH(bool, checkpoint);
        QFETCH(QString, damage);
        const QString path = makeFile(QStringLiteral("f.vmq"), QStringLiteral("Cash"));
        auto window = makeWindow();
        window->openFile(path);
        // One edit before and one after the checkpoint, so a load of either snapshot would show in
        // the names.
        BudgetFixture::addAccount(window->document, QStringLiteral("Before checkpoint"));
        window->doFileCreateCheckpoint();
        BudgetFixture::addAccount(window->document, QStringLiteral("After checkpoint"));
        // The checkpoint file for Restore Checkpoint, the open-time snapshot for Revert.
        const QString snapshot =
            checkpoint ? window->checkpointPath() : window->fileSession().revertSnapshotPath();
        if (damage == QLatin1String("truncated")) {
            writeBytes(snapshot, contentsOf(snapshot).left(40));
        } else {
            QVERIFY(QFile::remove(snapshot));
            if (damage != QLatin1String("deleted"))
                QVERIFY(QDir().mkdir(snapshot));
        }
        const QStringList before = names(*window);

        const QString title = checkpoint ? QStringLiteral("Restore Checkpoint") : QStringLiteral("Revert");
        const auto command = [&] {
            if (checkpoint)
                window->doFileRestoreCheckpoint();
            else
                window->doFileRevert();
        };
        {
            // Yes confirms, then a second box with the same title says the copy could not be read.
            ModalScript script({ModalScript::press(QMessageBox::Yes), ModalScript::press(QMessageBox::Ok)});
            command();
            QCOMPARE(script.titles, (QStringList{title, title}));
            QCOMPARE(script.texts.value(1), checkpoint ? checkpointUnreadable : revertUnreadable);
        }
        QCOMPARE(names(*window), before);
        QCOMPARE(window->fileSession().currentPath(), path);
        QVERIFY(window->document.modified);
        // Only the failed restore drops the checkpoint; revert keeps its.
        QVERIFY(window->checkpointPath().isEmpty() == checkpoint);

        // Asked again, the command says so again (a restore: that there is none) and still
        // changes nothing.
        {
            // The restore now has no checkpoint, so a single OK box is expected; revert asks and
            // fails again.
            ModalScript script(checkpoint ? QList<ModalScript::Step>{ModalScript::press(QMessageBox::Ok)}
                                          : QList<ModalScript::Step>{ModalScript::press(QMessageBox::Yes),
                                                                     ModalScript::press(QMessageBox::Ok)});
            command();
            QCOMPARE(script.texts.last(),
                     checkpoint ? QStringLiteral("There is no checkpoint to restore.") : revertUnreadable);
            QCOMPARE(script.unexpected, 0);
        }
        QCOMPARE(names(*window), before);

        // The budget kept is the one the next save writes.
        QVERIFY(window->saveFile(true));
        auto reader = makeWindow();
        reader->openFile(path);
        QCOMPARE(names(*reader), before);
    }

    void reloadOfAFifoIsRefused_data()
    {
        QTest::addColumn<bool>("checkpoint");
        QTest::newRow("revert") << false;
        QTest::newRow("restore checkpoint") << true;
    }

    // A snapshot replaced by a FIFO is refused without being opened, instead of holding the
    // window for ever.
    void reloadOfAFifoIsRefused()
    {
        QFETCH(bool, checkpoint);
        auto window = makeWindow();
        window->openFile(makeFile(QStringLiteral("p.vmq"), QStringLiteral("Cash")));
        window->doFileCreateCheckpoint();
        const QString snapshot =
            checkpoint ? window->checkpointPath() : window->fileSession().revertSnapshotPath();
        QVERIFY(QFile::remove(snapshot));
        // mkfifo with mode 0600 returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(snapshot).constData(), 0600), 0);

        // Should the reload open the FIFO, the guard lets it go so that the test can end.
        testsupport::FifoGuard guard(snapshot);
        const QString title = checkpoint ? QStringLiteral("Restore Checkpoint") : QStringLiteral("Revert");
        {
            ModalScript script({ModalScript::press(QMessageBox::Yes), ModalScript::press(QMessageBox::Ok)});
            if (checkpoint)
                window->doFileRestoreCheckpoint();
            else
                window->doFileRevert();
            QCOMPARE(script.titles, (QStringList{title, title}));
            QCOMPARE(script.texts.value(1), checkpoint ? checkpointUnreadable : revertUnreadable);
        }
        // The guard tells whether anything opened the FIFO during the command.
        QVERIFY2(!guard.opened(), "the reload opened the FIFO");
        QVERIFY(!window->fileSession().currentPath().isEmpty());
        QCOMPARE(names(*window), QStringList{"Cash"});
        QCOMPARE(window->checkpointPath().isEmpty(), checkpoint);
        // The FIFO is removed before the folder goes.
        QFile::remove(snapshot);
    }

    void restoreCheckpointModifiedFlag_data()
    {
        QTest::addColumn<bool>("modifiedAtCheckpoint");
        QTest::addColumn<bool>("savedSince");
        QTest::addColumn<bool>("modifiedAfter");
        // Rows: checkpoint of a modified budget stays modified; of a clean one, clean; clean but
        // saved since, modified, as the file on disk now holds "After".
        QTest::newRow("taken modified") << true << false << true;
        QTest::newRow("taken clean") << false << false << false;
        QTest::newRow("taken clean, saved since") << false << true << true;
    }

    void restoreCheckpointModifiedFlag()
    {
        QFETCH(bool, modifiedAtCheckpoint);
        QFETCH(bool, savedSince);
        QFETCH(bool, modifiedAfter);
        const QString path = makeFile(QStringLiteral("k.vmq"), QStringLiteral("Cash"));
        auto window = makeWindow();
        fixNow(QDateTime(QDate(2026, 4, 1), QTime(10, 0)));
        window->openFile(path);
        if (modifiedAtCheckpoint)
            BudgetFixture::addAccount(window->document, QStringLiteral("Before"));
        // The clock moves a minute between open, checkpoint and save, so each step has its own
        // moment.
        fixNow(clock->moment().addSecs(60));
        window->doFileCreateCheckpoint();
        QCOMPARE(window->document.modified, modifiedAtCheckpoint);
        QVERIFY(QFile::exists(window->checkpointPath()));
        BudgetFixture::addAccount(window->document, QStringLiteral("After"));
        if (savedSince) {
            fixNow(clock->moment().addSecs(60));
            QVERIFY(window->saveFile(true));
        }
        ModalScript script({ModalScript::press(QMessageBox::Yes)});
        window->doFileRestoreCheckpoint();
        QCOMPARE(script.titles, QStringList{"Restore Checkpoint"});
        QCOMPARE(
            script.texts.value(0),
            QStringLiteral("Are you sure you want to restore the last checkpoint and discard all changes?"));
        QCOMPARE(window->document.modified, modifiedAfter);
        QVERIFY(!names(*window).contains(QStringLiteral("After")));
        // The checkpoint is kept after a restore, for a later one.
        QVERIFY(!window->checkpointPath().isEmpty());
    }

    void noCheckpointToRestore_data()
    {
        QTest::addColumn<bool>("failedCreate");
        QTest::newRow("none taken") << false;
        QTest::newRow("create failed") << true;
    }

    void noCheckpointToRestore()
    {
        QFETCH(bool, failedCreate);
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Cash"));
        if (failedCreate) {
            // TMPDIR is put back right after the command, before any check can return from the
            // case.
            const QByteArray tmp = qgetenv("TMPDIR");
            // A plain file where the temporary folder should be: no snapshot can be written.
            const QString notAFolder = dir->filePath(QStringLiteral("plain"));
            writeBytes(notAFolder, "x");
            qputenv("TMPDIR", notAFolder.toLocal8Bit());
            ModalScript script({ModalScript::press(QMessageBox::Ok)});
            window->doFileCreateCheckpoint();
            qputenv("TMPDIR", tmp);
            QCOMPARE(script.titles, QStringList{"Create Checkpoint"});
            QVERIFY(window->document.modified);
        }
        ModalScript script({ModalScript::press(QMessageBox::Ok)});
        window->doFileRestoreCheckpoint();
        QCOMPARE(script.titles, QStringList{"Restore Checkpoint"});
        // Both a checkpoint never taken and one that failed give this box, and the budget keeps
        // "Cash".
        QCOMPARE(script.texts, QStringList{"There is no checkpoint to restore."});
        QCOMPARE(names(*window), QStringList{"Cash"});
    }

    // --- Closing ----------------------------------------------------------------------

    void closing_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("autoSave");
        QTest::addColumn<bool>("withPath");
        QTest::addColumn<bool>("pathWorks");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("titles");
        // Columns: modified, auto-save on, opened from a file, the path writable, the answer to
        // the save question, whether the window closes, and the boxes expected in order.
        QTest::newRow("clean") << false << false << true << true << 0 << true << QStringList();
        QTest::newRow("discard") << true << false << true << true << int(QMessageBox::Discard) << true
                                 << QStringList{"Save File?"};
        QTest::newRow("cancel") << true << false << true << true << int(QMessageBox::Cancel) << false
                                << QStringList{"Save File?"};
        QTest::newRow("save") << true << false << true << true << int(QMessageBox::Save) << true
                              << QStringList{"Save File?"};
        QTest::newRow("save fails") << true << false << true << false << int(QMessageBox::Save) << false
                                    << QStringList{"Save File?", "Error"};
        QTest::newRow("auto-save") << true << true << true << true << 0 << true << QStringList();
        // A failed automatic save leaves the choice to the user.
        QTest::newRow("auto-save fails, cancel") << true << true << true << false << int(QMessageBox::Cancel)
                                                 << false << QStringList{"Error", "Save File?"};
        QTest::newRow("auto-save fails, discard")
            << true << true << true << false << int(QMessageBox::Discard) << true
            << QStringList{"Error", "Save File?"};
        // Auto-save needs a path, so a never-saved budget gets only the question.
        QTest::newRow("auto-save, no path") << true << true << false << true << int(QMessageBox::Discard)
                                            << true << QStringList{"Save File?"};
    }

    void closing()
    {
        QFETCH(bool, modified);
        QFETCH(bool, autoSave);
        QFETCH(bool, withPath);
        QFETCH(bool, pathWorks);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QStringList, titles);
        const QString path = makeFile(QStringLiteral("x.vmq"), QStringLiteral("Cash"));
        auto window = makeWindow();
        window->document.settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"),
                                           autoSave);
        // Shown, so isVisible tells whether close() went through.
        window->show();
        if (withPath)
            window->openFile(path);
        // Empty for rows without a file.
        const QString snapshot = window->fileSession().revertSnapshotPath();
        if (modified)
            BudgetFixture::addAccount(window->document, QStringLiteral("Extra"));
        if (!pathWorks)
            window->fileSession().setCurrentPath(dir->filePath(QStringLiteral("no/such/x.vmq")));
        QList<ModalScript::Step> steps;
        for (const QString& t : titles)
            steps << (t == QLatin1String("Error") ? ModalScript::press(QMessageBox::Ok)
                                                  : ModalScript::press(QMessageBox::StandardButton(answer)));
        ModalScript script(steps);
        QCOMPARE(window->close(), closes);
        QCOMPARE(script.titles, titles);
        const int question = titles.indexOf(QStringLiteral("Save File?"));
        if (question >= 0)
            QCOMPARE(script.texts.value(question), exitQuestion);
        QCOMPARE(window->isVisible(), !closes);
        if (withPath)
            QCOMPARE(QFile::exists(snapshot), !closes);
        // The edit reaches disk only when the window closes with a working path, through auto-save
        // or a Save answer.
        const bool written =
            closes && modified && withPath && pathWorks && (autoSave || answer == QMessageBox::Save);
        auto reader = makeWindow();
        reader->openFile(path);
        QCOMPARE(names(*reader).contains(QStringLiteral("Extra")), written);
    }

    // --- Auto-save --------------------------------------------------------------------

    void autoSave_data()
    {
        QTest::addColumn<QVariant>("minutes");
        QTest::addColumn<int>("elapsedSecs");
        QTest::addColumn<bool>("saves");
        // Five minutes: 299 seconds is too soon, 301 is due; with no stored value it is due by 301
        // seconds; "0" and a non-number never save, even after 100000 seconds.
        QTest::newRow("five, too soon") << QVariant(QStringLiteral("5")) << 299 << false;
        QTest::newRow("five, due") << QVariant(QStringLiteral("5")) << 301 << true;
        QTest::newRow("default, due") << QVariant() << 301 << true;
        QTest::newRow("zero") << QVariant(QStringLiteral("0")) << 100000 << false;
        QTest::newRow("not a number") << QVariant(QStringLiteral("soon")) << 100000 << false;
    }

    void autoSave()
    {
        QFETCH(QVariant, minutes);
        QFETCH(int, elapsedSecs);
        QFETCH(bool, saves);
        const QString path = makeFile(QStringLiteral("a.vmq"), QStringLiteral("Cash"));
        auto window = makeWindow();
        VelmoraSettings& s = window->document.settings;
        s.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), true);
        if (minutes.isValid())
            s.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSaveMins"), minutes);
        const QDateTime start(QDate(2026, 6, 1), QTime(12, 0));
        fixNow(start);
        window->openFile(path);
        BudgetFixture::addAccount(window->document, QStringLiteral("Extra"));
        fixNow(start.addSecs(elapsedSecs));
        window->autoSaveCheck();
        QCOMPARE(!window->document.modified, saves);
        // A save moves the clean moment to the clock; otherwise it stays at the open.
        QCOMPARE(window->fileSession().lastCleanTime(), saves ? clock->moment() : start);
    }

    void autoSaveWaitsForCleanMomentAndRunningSave()
    {
        const QString path = makeFile(QStringLiteral("a.vmq"), QStringLiteral("Cash"));
        auto window = makeWindow();
        window->document.settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"),
                                           true);
        const QDateTime start(QDate(2026, 6, 1), QTime(12, 0));
        fixNow(start);
        window->openFile(path);
        // A clean document moves the clean moment along.
        fixNow(start.addSecs(3600));
        window->autoSaveCheck();
        QCOMPARE(window->fileSession().lastCleanTime(), clock->moment());
        BudgetFixture::addAccount(window->document, QStringLiteral("Extra"));
        // 200 seconds after that moment the default interval has not passed, so the edit stays
        // unsaved.
        fixNow(start.addSecs(3600 + 200));
        window->autoSaveCheck();
        QVERIFY(window->document.modified);

        // While a save's error box is open, the idle tick must not start another save.
        window->fileSession().setCurrentPath(dir->filePath(QStringLiteral("no/such/a.vmq")));
        fixNow(start.addSecs(7200));
        int boxesSeen = 0;
        // Inside the error box a second check runs; it must neither start another save nor show a
        // second box.
        ModalScript script({[&](QWidget* w) {
            ++boxesSeen;
            window->autoSaveCheck();
            ModalScript::press(QMessageBox::Ok)(w);
        }});
        window->autoSaveCheck();
        QCOMPARE(script.titles, QStringList{"Error"});
        QCOMPARE(boxesSeen, 1);
        QCOMPARE(script.unexpected, 0);
    }

    void neverSavedBudgetIsNotAutoSaved()
    {
        auto window = makeWindow();
        window->document.settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"),
                                           true);
        fixNow(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
        BudgetFixture::addAccount(window->document, QStringLiteral("Extra"));
        // A day later the budget with no path is still neither saved nor shown a box.
        fixNow(clock->moment().addDays(1));
        ModalScript script({});
        window->autoSaveCheck();
        QCOMPARE(script.titles, QStringList());
        QVERIFY(window->document.modified);
    }

    // --- Import ---------------------------------------------------------------------

    void importTakesCheckpointFirst_data()
    {
        QTest::addColumn<bool>("checkpointOn");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<bool>("chooserCancelled");
        QTest::newRow("menu, on") << true << false << false;
        QTest::newRow("menu, on, chooser cancelled") << true << false << true;
        QTest::newRow("menu, off") << false << false << false;
        QTest::newRow("posted, on") << true << true << false;
        QTest::newRow("posted, off") << false << true << false;
    }

    // The checkpoint is taken only when an import is about to change the budget: none while
    // the chooser is open, after it was cancelled, or for a file refused for its kind, so that
    // Restore Checkpoint still undoes the last import that changed something.
    void importTakesCheckpointFirst()
    {
        // A .txt statement is refused for its kind whether it comes from the Import menu or by
        // path.
        QFETCH(bool, checkpointOn);
        QFETCH(bool, posted);
        QFETCH(bool, chooserCancelled);
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Cash"));
        window->document.settings.setValue(SettingsScope::Application, QStringLiteral("Import.Checkpoint"),
                                           checkpointOn);
        window->document.setModified(true);
        const QString statement = dir->filePath(QStringLiteral("statement.txt"));
        writeBytes(statement, "date,amount\n");

        bool checkpointWhileChoosing = false;
        bool checkpointBeforeImport = false;
        // The first step handles either the chooser (menu) or, for a posted path, the refusal box
        // at once; the second step takes the refusal box after a chooser.
        ModalScript script({[&](QWidget* w) {
                                if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
                                    checkpointWhileChoosing = !window->checkpointPath().isEmpty();
                                    if (chooserCancelled) {
                                        dialog->reject();
                                        return;
                                    }
                                    dialog->selectFile(statement);
                                    static_cast<QDialog*>(dialog)->accept();
                                    return;
                                }
                                checkpointBeforeImport = !window->checkpointPath().isEmpty();
                                ModalScript::press(QMessageBox::Ok)(w);
                            },
                            [&](QWidget* w) {
                                checkpointBeforeImport = !window->checkpointPath().isEmpty();
                                ModalScript::press(QMessageBox::Ok)(w);
                            }});
        if (posted)
            window->importFileByPath(statement);
        else
            window->doFileImport();

        QVERIFY(!checkpointWhileChoosing);
        QVERIFY(window->document.modified);
        if (chooserCancelled) {
            QCOMPARE(script.titles.size(), 1);
            QVERIFY(window->checkpointPath().isEmpty());
            return;
        }
        // The kind is refused, so no checkpoint may have been taken before or after.
        QCOMPARE(script.texts.last(),
                 QStringLiteral("Bad file type. You can only import CSV, QIF, OFX or QFX files."));
        QVERIFY(!checkpointBeforeImport);
        QVERIFY(window->checkpointPath().isEmpty());
    }

    // --- Settings dialog --------------------------------------------------------------

    void configDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }

    void configDialog()
    {
        QFETCH(bool, accept);
        auto window = makeWindow();
        window->show();
        // Tabs show before the dialog.
        QVERIFY(!part<QTabWidget>(window.get(), "listTabs")->isHidden());
        // Tab mode is switched off in settings before the dialog opens; only accepting applies it.
        window->document.settings.setValue(SettingsScope::Application, QStringLiteral("MainWindow.tabMode"),
                                           false);
        QSignalSpy spy(window.get(), &MainWindow::updateSettings);
        ModalScript script({[&](QWidget* w) {
            auto* dialog = qobject_cast<ConfigDialog*>(w);
            QVERIFY(dialog);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        }});
        window->configEnv();
        QCOMPARE(script.kinds, QStringList{"ConfigDialog"});
        // Accepting emits updateSettings once and swaps the tabs for the splitter; cancelling
        // changes neither.
        QCOMPARE(spy.count(), accept ? 1 : 0);
        QCOMPARE(part<QSplitter>(window.get(), "listSplitter")->isHidden(), !accept);
        QCOMPARE(part<QTabWidget>(window.get(), "listTabs")->isHidden(), accept);
    }

    // --- Reliability ------------------------------------------------------------------

    // A damaged file holding two templates of one name opens with the later one, as before,
    // but the open says which templates were lost, never in silence.
    void templatesOfOneNameAreNamedAtTheOpen()
    {
        // Three templates, "Rent" twice; the later "Rent", -200, is the one kept.
        const BudgetWriter w = BudgetWriter::checkingWithTemplates(
            {{QStringLiteral("Rent"), -100}, {QStringLiteral("Pay"), -100}, {QStringLiteral("Rent"), -200}});
        const QString path = dir->filePath(QStringLiteral("damaged.vmq"));
        writeBytes(path, w.file());
        auto window = makeWindow();
        ModalScript script({ModalScript::press(QMessageBox::Ok)});
        window->openFile(path);
        QCOMPARE(window->fileSession().currentPath(), path);
        QCOMPARE(window->document.templates.get(QStringLiteral("Rent")).amount, qint64(-200));
        QCOMPARE(script.titles, QStringList{"Open File"});
        // The box names the duplicated "Rent" and not "Pay", whose only copy was kept.
        QVERIFY2(script.texts.value(0).contains(QStringLiteral("\"Rent\""))
                     && !script.texts.value(0).contains(QStringLiteral("\"Pay\"")),
                 qPrintable(script.texts.value(0)));
        // A sound file opens without a word.
        ModalScript none({});
        window->openFile(makeFile(QStringLiteral("sound.vmq"), QStringLiteral("Cash")));
        QCOMPARE(none.titles, QStringList());
    }

    // A kill at any moment of a save leaves the old file or a whole new one, never a broken
    // one; and once a save has ended, never the old one again.
    void killDuringSaveLeavesOldOrNew()
    {
        const QString source = dir->filePath(QStringLiteral("big.vmq"));
        // Large enough that a save takes a while; the kills are timed from the child's own
        // word on when its saves begin and how long they take.
        writeBytes(source, BudgetWriter::realistic(20000).file());
        const QString path = makeFile(QStringLiteral("target.vmq"), QStringLiteral("Old"));
        const QByteArray old = contentsOf(path);

        // Sixteen children, one kill each.
        const int kills = 16;
        // How long a save takes in the child, as its first save reports it.
        qint64 saveMs = 0;
        int insideSave = 0;
        for (int k = 0; k < kills; ++k) {
            // Odd kills fall into the first save, over the old file; even ones into the
            // second, over the first new version. The first kill learns the save's length.
            const bool firstSave = k % 2 == 1;
            QProcess process;
            process.setProcessEnvironment(childEnvironment(QStringLiteral("kill")));
            process.start(QCoreApplication::applicationFilePath(), {source, path});
            QVERIFY(process.waitForStarted());
            QList<QByteArray> lines;
            QVERIFY2(awaitLine(process, "ready", &lines), "the child never got ready");
            // Even children let save 1 finish and report its time, which the next odd child also
            // uses; at least 1 ms.
            if (!firstSave) {
                QVERIFY2(awaitLine(process, "saved 1 ", &lines), lines.join('|').constData());
                saveMs = qMax<qint64>(lines.last().split(' ').value(2).toLongLong(), 1);
            }
            QVERIFY2(awaitLine(process, firstSave ? "saving 1" : "saving 2", &lines),
                     lines.join('|').constData());
            // Not a wait for anything: the kill moves through the save from one to the next.
            QTest::qSleep(int(saveMs * (k / 2) / (kills / 2)));
            ::kill(pid_t(process.processId()), SIGKILL);
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(process.exitStatus(), QProcess::CrashExit);
            // Lines the child printed just before dying are collected too.
            while (process.canReadLine())
                lines.append(process.readLine().trimmed());
            // A last line "saving" shows the kill landed while a save ran.
            if (lines.last().startsWith("saving"))
                ++insideSave;
            const bool saved = std::any_of(lines.cbegin(), lines.cend(),
                                           [](const QByteArray& line) { return line.startsWith("saved "); });

            const QByteArray now = contentsOf(path);
            // The old file may remain only if no save had ended.
            if (now == old) {
                QVERIFY2(!saved, qPrintable(QStringLiteral("kill %1 left the old file after a save").arg(k)));
                continue;
            }
            VelmoraData document;
            // Anything else must load whole, hold "marker 0" and keep the large budget's slots.
            try {
                document.load(path);
            } catch (const OvRefusal& refusal) {
                QFAIL(qPrintable(QStringLiteral("kill %1 left a broken file: %2").arg(k).arg(refusal.text)));
            }
            QVERIFY(document.accounts.hasName(QStringLiteral("marker 0")));
            QVERIFY(document.manager.slotCount() >= 20000);
        }
        // The kills must have fallen into saves, not between them.
        QVERIFY(insideSave > 0);
    }

    void fullDiskFailsSave_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // For "backup" the expected text is backupFolderText up to its first quote mark.
        const QString problem = QStringLiteral("Problem saving");
        QTest::newRow("save") << "save" << problem << "Error";
        QTest::newRow("save as") << "saveAs" << problem << "Error";
        // Asked whether to save without the backup, and declined.
        QTest::newRow("backup") << "backup" << backupFolderText.section(QLatin1Char('"'), 0, 0)
                                << "Save File";
        QTest::newRow("auto-save") << "autoSave" << problem << "Error";
    }

    void fullDiskFailsSave()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        QFETCH(QString, title);
        const QString path = dir->filePath(QStringLiteral("full.vmq"));
        // Large, so the half-size limit cuts any write of the budget short.
        const QByteArray bytes = BudgetWriter::realistic(20000).file();
        writeBytes(path, bytes);
        const QString other = how == QLatin1String("backup") ? dir->filePath(QStringLiteral("bak"))
                                                             : dir->filePath(QStringLiteral("other.vmq"));
        // The generation names here carry no id.
        const auto generation = [&](int g) {
            return QStringLiteral("%1/full.backup-%2.vmq").arg(other).arg(g);
        };
        if (how == QLatin1String("backup")) {
            QVERIFY(QDir().mkpath(other));
            // The generations already there survive a copy that the full disk cuts short.
            writeBytes(generation(1), "generation 1");
            writeBytes(generation(2), "generation 2");
        }

        QProcess process;
        process.setProcessEnvironment(childEnvironment(QStringLiteral("full")));
        // Arguments: how, the budget, the Save As target or backup folder, and the limit of half
        // the file's size.
        process.start(QCoreApplication::applicationFilePath(),
                      {how, path, other, QString::number(bytes.size() / 2)});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QStringList seen =
            QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(QLatin1Char('|'));
        // The title must appear, followed by a text starting as expected.
        const int box = seen.indexOf(title);
        QVERIFY2(box >= 0, qPrintable(seen.join(QLatin1Char('|'))));
        QVERIFY2(seen.value(box + 1).startsWith(message), qPrintable(seen.join(QLatin1Char('|'))));
        QVERIFY(seen.contains(QStringLiteral("result=0")));
        QVERIFY(seen.contains(QStringLiteral("modified=1")));
        // The budget file keeps its bytes, Save As leaves no target file, and the backup folder
        // holds only its two generations, unchanged.
        QCOMPARE(contentsOf(path), bytes);
        if (how == QLatin1String("saveAs"))
            QVERIFY(!QFile::exists(other));
        if (how == QLatin1String("backup")) {
            QCOMPARE(contentsOf(generation(1)), QByteArray("generation 1"));
            QCOMPARE(contentsOf(generation(2)), QByteArray("generation 2"));
            QCOMPARE(QDir(other).entryList(QDir::Files),
                     (QStringList{"full.backup-1.vmq", "full.backup-2.vmq"}));
        }
    }
};

#include "tst_filecommands.moc"

int main(int argc, char** argv)
{
    // Made first, since the child functions build main windows.
    QApplication app(argc, argv);
    const QString role = qEnvironmentVariable("VELMORA_FILECMD_CHILD");
    const QStringList args = QCoreApplication::arguments();
    // A child is recognised by its role and argument count; anything else runs the tests with the
    // given arguments, so Qt Test options still apply.
    if (role == QLatin1String("kill") && args.size() == 3)
        return child::saveUntilKilled(args.at(1), args.at(2));
    if (role == QLatin1String("full") && args.size() == 5)
        return child::saveWithFullDisk(args.at(1), args.at(2), args.at(3), args.at(4).toLongLong());
    TestFileCommands test;
    return QTest::qExec(&test, argc, argv);
}
