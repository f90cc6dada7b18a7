// Budgets on the disks people really use: a folder two people share, a USB stick whose file
// system has no modes and numbers its files anew, a backup folder on a stick that is not
// plugged in, a sync folder, another user's link in a backup folder, a budget that cannot be
// read, and a program killed at every step of a save with backups or right after a change to
// its settings. Kills are played by children of the test program.

#include "app/configdialog.h"
#include "app/filesession.h"
#include "app/mainwindow.h"
#include "foundation/ovsafefile.h"
#include "model/settingskeys.h"
#include "tests/app/freshmainwindow.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/syscallfaults.h"
#include "tests/support/answerdialogs.h"
#include "tests/support/testfiles.h"
#include "tests/support/whenmodal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using apptest::setBackups;
using testsupport::BudgetFixture;
using testsupport::contentsOf;
using testsupport::modeOf;
using testsupport::subfolder;
using testsupport::writeBytes;

namespace {

const QString saveWithoutBackup = QStringLiteral("Save Without Backup");

void setAutoSave(MainWindow& window)
{
    VelmoraSettings& s = window.document.settings;
    s.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), true);
    s.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSaveMins"), QStringLiteral("1"));
}

gid_t groupOf(const QString& path)
{
    struct stat s = {};
    ::stat(QFile::encodeName(path).constData(), &s);
    return s.st_gid;
}

// Answers every modal window while it lives: a box with the button labelled `answer`, else
// OK, else Cancel; any other dialog is rejected. Each box is kept as "title|text".
class Answers : public QObject
{
public:
    explicit Answers(const QString& answer = QString())
        : answer(answer)
    {
        connect(&timer, &QTimer::timeout, this, &Answers::poll);
        timer.start(0);
    }

    QStringList seen;
    QStringList titles() const
    {
        QStringList t;
        for (const QString& s : seen)
            t << s.section(QLatin1Char('|'), 0, 0);
        return t;
    }

private:
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == last)
            return;
        last = w;
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            seen << w->windowTitle() + QStringLiteral("|dialog");
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            return;
        }
        seen << box->windowTitle() + QLatin1Char('|') + box->text();
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* b : box->buttons())
            if (!answer.isEmpty() && b->text().remove(QLatin1Char('&')) == answer)
                chosen = b;
        if (!chosen)
            chosen = box->button(QMessageBox::Ok);
        if (!chosen)
            chosen = box->button(QMessageBox::Cancel);
        chosen->click();
    }

    QString answer;
    QTimer timer;
    QPointer<QWidget> last;
};

// Every file of the folder, hidden ones too.
QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

void say(const QString& line)
{
    fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    fflush(stdout);
}

} // namespace

// The children: the test program started again with DISKUSE_CHILD naming the role.
namespace child {

// One save with backups, with the process ended at the given step of its writes.
int saveKilledAt(const QString& path, const QString& folder, int step)
{
    MainWindow window;
    window.openFile(path);
    if (window.fileSession().currentPath() != path)
        return 4;
    setBackups(window, 3, folder);
    BudgetFixture::addAccount(window.document, QStringLiteral("Killed save"));
    Answers boxes;
    ovEndProcessAtWriteStep(step);
    const bool saved = window.saveFile(true);
    ovEndProcessAtWriteStep(0);
    say(QStringLiteral("saved=%1").arg(int(saved)));
    for (const QString& box : boxes.seen)
        say(box);
    return 0;
}

// Turns backups and the automatic save on in File > Settings, then ends as a crash does:
// no close, no destructor.
int settingsThenKill(const QString& path, const QString& folder)
{
    MainWindow window;
    window.init();
    window.openFile(path);
    if (window.fileSession().currentPath() != path)
        return 4;
    testsupport::whenModal<ConfigDialog>([folder](ConfigDialog* dialog) {
        dialog->findChild<QGroupBox*>(QStringLiteral("groupBoxBackup"))->setChecked(true);
        dialog->findChild<QLineEdit*>(QStringLiteral("editBackupDirectory"))->setText(folder);
        dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxAutoSave"))->setChecked(true);
        dialog->accept();
    });
    window.runConfigDialog(ConfigPage::Application);
    say(QStringLiteral("stored"));
    std::_Exit(0);
}

} // namespace child

class TestDiskUse : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;

    QString budget(const QString& name = QStringLiteral("home.vmq"))
    {
        return BudgetFixture::writeFile(dir->filePath(name), {QStringLiteral("Start")});
    }

    std::unique_ptr<MainWindow> openWindow(const QString& path)
    {
        auto window = apptest::freshMainWindow();
        window->openFile(path);
        return window;
    }

    // Runs a child role; its exit code, and its output lines in *lines.
    int runChild(const QString& role, const QStringList& args, QStringList* lines = nullptr)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISKUSE_CHILD"), role);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), args);
        if (!process.waitForFinished(120000))
            return -1;
        if (lines)
            *lines = QString::fromUtf8(process.readAllStandardOutput())
                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (process.exitStatus() != QProcess::NormalExit)
            return -2;
        return process.exitCode();
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }
    void cleanup() { dir.reset(); }

    // Whether the file changed follows what it holds: a new inode number, a moved time or
    // the same bytes written back ask nothing, at Save or at the automatic save; other
    // bytes of the same size ask.
    void changedOnlyInName_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("changed");
        for (const bool automatic : {false, true}) {
            const char* how = automatic ? "auto-save" : "Save";
            QTest::addRow("new inode, same bytes (%s)", how) << "inode" << automatic << false;
            QTest::addRow("time moved (%s)", how) << "time" << automatic << false;
            QTest::addRow("same bytes written back (%s)", how) << "rewrite" << automatic << false;
            QTest::addRow("other bytes, same size (%s)", how) << "other" << automatic << true;
        }
    }
    void changedOnlyInName()
    {
        QFETCH(QString, change);
        QFETCH(bool, automatic);
        QFETCH(bool, changed);
        const QString path = budget();
        const QByteArray bytes = contentsOf(path);
        auto window = openWindow(path);
        if (automatic)
            setAutoSave(*window);
        BudgetFixture::addAccount(window->document, QStringLiteral("Mine"));
        if (change == QLatin1String("inode")) {
            // As a FAT driver gives a file a new number when its cache is dropped.
            const QString copy = dir->filePath(QStringLiteral("copy"));
            writeBytes(copy, bytes);
            QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0);
        } else if (change == QLatin1String("time")) {
            const struct timeval times[2] = {{1000000, 0}, {1000000, 0}};
            QVERIFY(::utimes(QFile::encodeName(path).constData(), times) == 0);
        } else if (change == QLatin1String("rewrite")) {
            writeBytes(path, bytes);
            const struct timeval times[2] = {{2000000, 0}, {2000000, 0}};
            QVERIFY(::utimes(QFile::encodeName(path).constData(), times) == 0);
        } else {
            QByteArray other = bytes;
            other[other.size() - 1] = char(other.back() ^ 0x5a);
            writeBytes(path, other);
        }
        const QByteArray before = contentsOf(path);
        Answers boxes(QStringLiteral("Cancel"));
        if (automatic) {
            testsupport::FixedClock clock(QDateTime::currentDateTime().addSecs(3600));
            if (changed)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Auto-save skipped")));
            window->autoSaveCheck();
        } else {
            QCOMPARE(window->saveFile(true), !changed);
        }
        if (!changed) {
            QCOMPARE(boxes.seen, QStringList());
            QVERIFY(BudgetFixture::accountNamesIn(path).contains(QStringLiteral("Mine")));
            QVERIFY(!window->document.modified);
        } else {
            QCOMPARE(boxes.titles(), QStringList{automatic ? "Automatic Save" : "Save File"});
            QCOMPARE(contentsOf(path), before);
        }
    }

    // A budget of a folder two people share stays theirs: the save keeps its group and
    // mode, and so do its backups.
    void sharedGroupKept()
    {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to a group it is not in");
        const QString path = budget();
        const QString backups = subfolder(*dir, QStringLiteral("bak"));
        QVERIFY(::chown(QFile::encodeName(path).constData(), 0, 65534) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0660) == 0);
        auto window = openWindow(path);
        setBackups(*window, 2, backups);
        BudgetFixture::addAccount(window->document, QStringLiteral("Mine"));
        Answers boxes;
        QVERIFY(window->saveFile(true));
        QCOMPARE(boxes.seen, QStringList());
        QCOMPARE(groupOf(path), gid_t(65534));
        QCOMPARE(modeOf(path), mode_t(0660));
        const QString first = window->fileSession().backupName(1);
        QCOMPARE(groupOf(first), gid_t(65534));
        QCOMPARE(modeOf(first), mode_t(0660));
    }

    // Two people of one household, each with their own login, keep one budget in a folder
    // of their group and save it in turn: each save makes its generation beside the budget or
    // in a shared backup folder and asks nothing, though the other person made the backups
    // there. Played by root: after each save the files become the other person's (nobody,
    // whose own group is the budget's).
    void householdSavesInTurn_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("beside");
        for (const int mask : {002, 022})
            for (const bool beside : {true, false})
                QTest::addRow("umask %03o, backups %s", mask,
                              beside ? "beside the budget" : "in a shared folder")
                    << mask << beside;
    }
    void householdSavesInTurn()
    {
        QFETCH(int, mask);
        QFETCH(bool, beside);
        if (::geteuid() != 0)
            QSKIP("only root can play a second person");
        const gid_t household = 65534;
        const auto sharedFolder = [&](const QString& name) {
            const QString folder = subfolder(*dir, name);
            ::chown(QFile::encodeName(folder).constData(), 0, household);
            ::chmod(QFile::encodeName(folder).constData(), 02775);
            return folder;
        };
        const QString home = sharedFolder(QStringLiteral("household"));
        const QString path =
            BudgetFixture::writeFile(home + QStringLiteral("/home.vmq"), {QStringLiteral("Start")});
        QVERIFY(::chown(QFile::encodeName(path).constData(), 0, household) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0660) == 0);
        const QString backups = beside ? home : sharedFolder(QStringLiteral("household backups"));
        const mode_t before = ::umask(mode_t(mask));
        QString previous = QStringLiteral("Start");
        for (int turn = 1; turn <= 4; ++turn) {
            auto window = openWindow(path);
            setBackups(*window, 3, backups);
            const QString name = QStringLiteral("Turn %1").arg(turn);
            BudgetFixture::addAccount(window->document, name);
            Answers boxes;
            QVERIFY(window->saveFile(true));
            QCOMPARE(boxes.seen, QStringList());
            QVERIFY(BudgetFixture::accountNamesIn(path).contains(name));
            const QString newest = window->fileSession().backupName(1);
            const QStringList kept = BudgetFixture::accountNamesIn(newest);
            QVERIFY2(kept.contains(previous) && !kept.contains(name),
                     qPrintable(kept.join(QLatin1Char(','))));
            QCOMPARE(groupOf(newest), household);
            QCOMPARE(modeOf(newest), mode_t(0660));
            for (int generation = 1; generation <= 3; ++generation)
                QCOMPARE(QFileInfo::exists(window->fileSession().backupName(generation)), generation <= turn);
            // The other person's turn: what this one saved is theirs now.
            for (const QString& file : filesIn(backups))
                ::chown(QFile::encodeName(backups + QLatin1Char('/') + file).constData(), 65534, household);
            previous = name;
        }
        ::umask(before);
    }

    // A budget on a stick whose lock switch is on cannot be saved: the save is refused with
    // the reason before any question about its backup, and no backup is made.
    void readOnlyStick_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("save") << false;
        QTest::newRow("auto-save") << true;
    }
    void readOnlyStick()
    {
        QFETCH(bool, automatic);
        const QString stick = subfolder(*dir, QStringLiteral("stick"));
        const QString path =
            BudgetFixture::writeFile(stick + QStringLiteral("/home.vmq"), {QStringLiteral("Start")});
        const QString backups = subfolder(*dir, QStringLiteral("stick/backups"));
        auto window = openWindow(path);
        setBackups(*window, 2, backups);
        BudgetFixture::addAccount(window->document, QStringLiteral("Mine"));
        if (automatic)
            setAutoSave(*window);
        const QByteArray before = contentsOf(path);
        Answers boxes(saveWithoutBackup);
        {
            testsupport::ReadOnlyDisk locked(stick);
            if (automatic) {
                testsupport::FixedClock clock(QDateTime::currentDateTime().addSecs(3600));
                window->autoSaveCheck();
            } else {
                QVERIFY(!window->saveFile(true));
            }
        }
        QCOMPARE(boxes.titles(), QStringList{"Error"});
        QVERIFY2(boxes.seen.first().contains(QStringLiteral("The disk is read-only.")),
                 qPrintable(boxes.seen.first()));
        QVERIFY(window->document.modified);
        QCOMPARE(contentsOf(path), before);
        QCOMPARE(filesIn(backups), QStringList());
    }

    // A budget on a disk mounted on a folder of the user's (a stick, a network or cloud
    // folder) that goes away while the window is open, or a file removed under the window:
    // Save and the automatic save write nothing in the bare folder and ask, naming the
    // place; once the disk is back the budget there is the one saved before, and the
    // window's changes are saved when the user saves again.
    void budgetsDiskGoesAway_data()
    {
        QTest::addColumn<QString>("gone");
        QTest::addColumn<bool>("automatic");
        for (const bool automatic : {false, true}) {
            const char* how = automatic ? "auto-save" : "save";
            QTest::addRow("disk unmounted, %s", how) << "disk" << automatic;
            QTest::addRow("file removed, %s", how) << "file" << automatic;
        }
    }
    void budgetsDiskGoesAway()
    {
        QFETCH(QString, gone);
        QFETCH(bool, automatic);
        const QString mount = subfolder(*dir, QStringLiteral("mnt"));
        const QString path =
            BudgetFixture::writeFile(mount + QStringLiteral("/home.vmq"), {QStringLiteral("Start")});
        auto window = openWindow(path);
        setBackups(*window, 2, mount);
        BudgetFixture::addAccount(window->document, QStringLiteral("Saved before"));
        QVERIFY(window->saveFile(true));
        const QByteArray saved = contentsOf(path);
        const QStringList onDisk = filesIn(mount);
        BudgetFixture::addAccount(window->document, QStringLiteral("Mine"));
        // The disk goes: the mount point stays behind, empty.
        const QString away = dir->filePath(QStringLiteral("away"));
        QVERIFY(QDir().rename(mount, away));
        if (gone == QLatin1String("disk"))
            QVERIFY(QDir().mkpath(mount));
        if (automatic)
            setAutoSave(*window);
        {
            Answers boxes;
            if (automatic) {
                testsupport::FixedClock clock(QDateTime::currentDateTime().addSecs(3600));
                window->autoSaveCheck();
            } else {
                QVERIFY(!window->saveFile(true));
            }
            QCOMPARE(boxes.seen.size(), 1);
            QCOMPARE(boxes.titles(), QStringList{automatic ? "Automatic Save" : "Save File"});
            QVERIFY2(boxes.seen.first().contains(path)
                         && boxes.seen.first().contains(QStringLiteral("no longer there")),
                     qPrintable(boxes.seen.first()));
        }
        QVERIFY(window->document.modified);
        QCOMPARE(filesIn(mount), QStringList());
        // The disk is back.
        QVERIFY(QDir(mount).removeRecursively() || !QFileInfo::exists(mount));
        QVERIFY(QDir().rename(away, mount));
        QCOMPARE(contentsOf(path), saved);
        QCOMPARE(filesIn(mount), onDisk);
        Answers boxes;
        QVERIFY(window->saveFile(true));
        QCOMPARE(boxes.seen, QStringList());
        QVERIFY(BudgetFixture::accountNamesIn(path).contains(QStringLiteral("Mine")));
        QVERIFY(!window->document.modified);
    }

    // The guess is wrong for a user who removed the file on purpose: Save As puts the budget
    // back under the same name.
    void removedOnPurposeSavedAsAgain()
    {
        const QString path = budget();
        auto window = openWindow(path);
        BudgetFixture::addAccount(window->document, QStringLiteral("Mine"));
        QVERIFY(QFile::remove(path));
        {
            Answers boxes(QStringLiteral("Cancel"));
            QVERIFY(!window->saveFile(true));
            QCOMPARE(boxes.titles(), QStringList{"Save File"});
        }
        testsupport::answerFileDialog(path);
        QVERIFY(window->saveFileAs());
        QVERIFY(BudgetFixture::accountNamesIn(path).contains(QStringLiteral("Mine")));
    }

    // Backups kept on a stick that is not plugged in: File > Settings keeps a change that
    // does not touch the backup folder; choosing a new folder that does not exist is refused.
    void settingsWithTheBackupStickAway()
    {
        const QString path = budget();
        const QString stick = subfolder(*dir, QStringLiteral("stick"));
        auto window = openWindow(path);
        setBackups(*window, 2, stick + QStringLiteral("/backups"));
        QVERIFY(QDir(stick).removeRecursively());
        const auto run = [&](const std::function<void(ConfigDialog*)>& change) {
            ConfigDialog dialog(ConfigDialog::AppPage, window.get());
            change(&dialog);
            Answers boxes;
            dialog.accept();
            return dialog.result() == QDialog::Accepted ? QStringLiteral("accepted")
                                                        : boxes.seen.join(QLatin1Char('\n'));
        };
        QCOMPARE(run([](ConfigDialog* dialog) {
                     dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxAutoSave"))->setChecked(true);
                     dialog->findChild<QLineEdit*>(QStringLiteral("editAutoSaveMins"))
                         ->setText(QStringLiteral("7"));
                 }),
                 QStringLiteral("accepted"));
        QCOMPARE(SettingsKeys::value(window->document.settings, SettingsKeys::AutoSaveMins).toString(),
                 QStringLiteral("7"));
        const QString other = dir->filePath(QStringLiteral("no such folder"));
        const QString refused = run([&](ConfigDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("editBackupDirectory"))->setText(other);
        });
        QVERIFY2(refused.contains(QStringLiteral("Automatic backups need a backup folder")),
                 qPrintable(refused));
        QCOMPARE(SettingsKeys::value(window->document.settings, SettingsKeys::BackupDirectory).toString(),
                 stick + QStringLiteral("/backups"));
    }

    // A budget named with characters a FAT or exFAT stick refuses, with its backups on such a
    // stick: the backups take names the stick takes, and no save asks about them.
    void backupNamesOnFat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a colon") << "Bills: 2027.vmq";
        QTest::newRow("a question mark") << "Ours?.vmq";
        QTest::newRow("every refused character") << "a:b?c*d<e>f|g\"h\\i.vmq";
    }
    void backupNamesOnFat()
    {
        QFETCH(QString, name);
        const QString path = budget(name);
        const QString stick = subfolder(*dir, QStringLiteral("stick"));
        QStringList names;
        for (int opening = 1; opening <= 2; ++opening) {
            auto window = openWindow(path);
            setBackups(*window, 2, stick);
            BudgetFixture::addAccount(window->document, QStringLiteral("Opening %1").arg(opening));
            ovTakeFolderAsFat(stick);
            Answers boxes;
            const bool saved = window->saveFile(true);
            names << window->fileSession().backupName(1);
            ovTakeFolderAsFat(QString());
            QVERIFY(saved);
            QCOMPARE(boxes.seen, QStringList());
        }
        QCOMPARE(filesIn(stick).size(), 2);
        for (const QString& backup : names) {
            QVERIFY2(QFileInfo::exists(backup), qPrintable(backup));
            QVERIFY2(
                !QFileInfo(backup).fileName().contains(QRegularExpression(QStringLiteral("[:?*<>|\"\\\\]"))),
                qPrintable(backup));
        }
        // The budget itself keeps its name; a folder that takes every character leaves them.
        QVERIFY(QFileInfo::exists(path));
        auto window = openWindow(path);
        setBackups(*window, 2, stick);
        QCOMPARE(QFileInfo(window->fileSession().backupName(1))
                     .completeBaseName()
                     .section(QLatin1Char('.'), 0, -3),
                 QFileInfo(path).completeBaseName());
    }

    // A budget kept to its owner keeps its backups so, whatever the umask.
    void privateBudgetsBackups()
    {
        const QString path = budget();
        const QString backups = subfolder(*dir, QStringLiteral("bak"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        const mode_t mask = ::umask(022);
        QStringList names;
        for (int opening = 1; opening <= 2; ++opening) {
            auto window = openWindow(path);
            setBackups(*window, 3, backups);
            BudgetFixture::addAccount(window->document, QStringLiteral("Opening %1").arg(opening));
            QVERIFY(window->saveFile(true));
            names = {window->fileSession().backupName(1), window->fileSession().backupName(2)};
        }
        ::umask(mask);
        QCOMPARE(modeOf(path), mode_t(0600));
        for (const QString& name : names) {
            QVERIFY2(QFileInfo::exists(name), qPrintable(name));
            QCOMPARE(modeOf(name), mode_t(0600));
        }
    }

    // A stick whose file system has no modes refuses to set one; the budget and its backups
    // are saved all the same.
    void fileSystemWithoutModes()
    {
        const QString path = budget();
        const QString backups = subfolder(*dir, QStringLiteral("bak"));
        auto window = openWindow(path);
        setBackups(*window, 2, backups);
        BudgetFixture::addAccount(window->document, QStringLiteral("Mine"));
        Answers boxes;
        {
            testsupport::FailedModes noModes(ENOSYS);
            QVERIFY(window->saveFile(true));
        }
        QCOMPARE(boxes.seen, QStringList());
        QVERIFY(BudgetFixture::accountNamesIn(path).contains(QStringLiteral("Mine")));
        QCOMPARE(BudgetFixture::accountNamesIn(window->fileSession().backupName(1)), QStringList{"Start"});
    }

    // A backup folder on a stick that is not plugged in, or a full one: Save asks whether to
    // save without a backup, naming the folder and the reason; the automatic save says once
    // why it stopped and waits for a save by hand.
    void backupFolderMissingOrFull_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("answer");
        for (const char* answer : {"Save Without Backup", "Cancel", "auto-save"}) {
            QTest::addRow("folder missing, %s", answer) << "missing"
                                                        << "The folder does not exist." << answer;
            QTest::addRow("disk full, %s", answer) << "full"
                                                   << "The disk is full." << answer;
        }
    }
    void backupFolderMissingOrFull()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        QFETCH(QString, answer);
        const QString path = budget();
        const QString stick = subfolder(*dir, QStringLiteral("stick"));
        const QString backups = stick + QStringLiteral("/backups");
        QVERIFY(QDir().mkpath(backups));
        auto window = openWindow(path);
        setBackups(*window, 2, backups);
        writeBytes(window->fileSession().backupName(1), "generation 1");
        if (failure == QLatin1String("missing"))
            QVERIFY(QDir(stick).removeRecursively());
        const QStringList kept = filesIn(backups);
        const QByteArray before = contentsOf(path);
        BudgetFixture::addAccount(window->document, QStringLiteral("Mine"));
        const bool automatic = answer == QLatin1String("auto-save");
        if (automatic)
            setAutoSave(*window);

        std::unique_ptr<testsupport::FailedWrites> full;
        if (failure == QLatin1String("full"))
            full = std::make_unique<testsupport::FailedWrites>(backups, ENOSPC, 0);
        Answers boxes(answer);
        bool saved = false;
        if (automatic) {
            testsupport::FixedClock clock(QDateTime::currentDateTime().addSecs(3600));
            window->autoSaveCheck();
            // Once: the next turn of the automatic save is silent.
            clock.set(QDateTime::currentDateTime().addSecs(7200));
            window->autoSaveCheck();
            saved = !window->document.modified;
        } else {
            saved = window->saveFile(true);
        }
        full.reset();
        QCOMPARE(boxes.seen.size(), 1);
        const QString box = boxes.seen.first();
        QCOMPARE(box.section(QLatin1Char('|'), 0, 0),
                 automatic ? QStringLiteral("Automatic Save") : QStringLiteral("Save File"));
        QVERIFY2(box.contains(backups) && box.contains(reason), qPrintable(box));
        QVERIFY2(!box.contains(QStringLiteral("Make room there")) || failure == QLatin1String("full"),
                 qPrintable(box));
        QCOMPARE(saved, answer == saveWithoutBackup);
        if (saved)
            QVERIFY(BudgetFixture::accountNamesIn(path).contains(QStringLiteral("Mine")));
        else
            QCOMPARE(contentsOf(path), before);
        QCOMPARE(filesIn(backups), kept);
        // Without a backup this time only: with the folder back, the next opening's save
        // makes one.
        if (saved) {
            QVERIFY(QDir().mkpath(backups));
            auto next = openWindow(path);
            setBackups(*next, 2, backups);
            BudgetFixture::addAccount(next->document, QStringLiteral("Later"));
            QVERIFY(next->saveFile(true));
            QVERIFY(BudgetFixture::accountNamesIn(next->fileSession().backupName(1))
                        .contains(QStringLiteral("Mine")));
        }
    }

    // A setting changed in File > Settings outlives a crash right after it.
    void settingsSurviveAKill()
    {
        const QString path = budget();
        const QString backups = subfolder(*dir, QStringLiteral("bak"));
        QStringList lines;
        QCOMPARE(runChild(QStringLiteral("settings"), {path, backups}, &lines), 0);
        QVERIFY2(lines.contains(QStringLiteral("stored")), qPrintable(lines.join(QLatin1Char('\n'))));
        VelmoraData document;
        document.load(path);
        QVERIFY(SettingsKeys::value(document.settings, SettingsKeys::BackupOn).toBool());
        QCOMPARE(SettingsKeys::value(document.settings, SettingsKeys::BackupDirectory).toString(), backups);
        QVERIFY(SettingsKeys::value(document.settings, SettingsKeys::AutoSave).toBool());
    }

    // A budget the disk cannot read is named as unreadable, with the system's reason.
    void unreadableBudget_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("opens");
        QTest::newRow("open fails") << int(testsupport::ReadFault::OpenFails) << -1;
        QTest::newRow("read fails") << int(testsupport::ReadFault::ReadFails) << -1;
        QTest::newRow("open fails once") << int(testsupport::ReadFault::OpenFails) << 1;
        QTest::newRow("read fails once") << int(testsupport::ReadFault::ReadFails) << 1;
    }
    void unreadableBudget()
    {
        QFETCH(int, fault);
        QFETCH(int, opens);
        const QString path = budget();
        auto window = apptest::freshMainWindow();
        Answers boxes;
        {
            testsupport::FailedReads failing(dir->path(), QStringLiteral(".vmq"),
                                             testsupport::ReadFault(fault), opens);
            window->openFile(path);
        }
        QCOMPARE(boxes.seen.size(), 1);
        // A passing error: the second read gives the budget, which opens, and the user is told.
        if (opens == 1) {
            QCOMPARE(window->fileSession().currentPath(), path);
            QVERIFY2(boxes.seen.first().startsWith(QStringLiteral("Open File|")),
                     qPrintable(boxes.seen.first()));
            QVERIFY2(boxes.seen.first().contains(QStringLiteral("second try")),
                     qPrintable(boxes.seen.first()));
            return;
        }
        const QString box = boxes.seen.first();
        QVERIFY2(
            box.startsWith(QStringLiteral("Error Loading File|\"%1\" could not be read: The disk reported an "
                                          "input/output error")
                               .arg(path)),
            qPrintable(box));
        QVERIFY(!box.contains(QStringLiteral("unknown file type")));
        QVERIFY(window->fileSession().currentPath().isEmpty());
    }

    // Another user's link at a backup's name leads no copy anywhere: the save says why and
    // offers to go on without the backup; the file the link points to is left alone.
    void plantedLinkInBackupFolder_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("answer");
        QTest::newRow("link at the copy's name, cancelled") << 0 << "link"
                                                            << "Cancel";
        QTest::newRow("link at the copy's name, saved without") << 0 << "link" << saveWithoutBackup;
        QTest::newRow("link at the newest generation") << 1 << "link"
                                                       << "Cancel";
        QTest::newRow("another user's file at the copy's name") << 0 << "other"
                                                                << "Cancel";
    }
    void plantedLinkInBackupFolder()
    {
        QFETCH(int, generation);
        QFETCH(QString, planted);
        QFETCH(QString, answer);
        if (planted == QLatin1String("other") && ::geteuid() != 0)
            QSKIP("only root can make a file of another user");
        const QString path = budget();
        const QString shared = subfolder(*dir, QStringLiteral("shared"));
        const QString victim = subfolder(*dir, QStringLiteral("home")) + QStringLiteral("/private.txt");
        writeBytes(victim, "private");
        auto window = openWindow(path);
        setBackups(*window, 2, shared);
        const QString name = window->fileSession().backupName(generation);
        if (planted == QLatin1String("link")) {
            QVERIFY(QFile::link(victim, name));
        } else {
            writeBytes(name, "theirs");
            QVERIFY(::chown(QFile::encodeName(name).constData(), 65534, 65534) == 0);
        }
        BudgetFixture::addAccount(window->document, QStringLiteral("Mine"));
        Answers boxes(answer);
        QCOMPARE(window->saveFile(true), answer == saveWithoutBackup);
        QCOMPARE(contentsOf(victim), QByteArray("private"));
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY2(boxes.seen.first().contains(planted == QLatin1String("link")
                                                 ? QStringLiteral("A link stands at")
                                                 : QStringLiteral("another user")),
                 qPrintable(boxes.seen.first()));
        QCOMPARE(QFileInfo(name).isSymLink(), planted == QLatin1String("link"));
        if (planted == QLatin1String("other"))
            QCOMPARE(contentsOf(name), QByteArray("theirs"));
    }

    // A name that fits the budget's folder fits its backups: they are named shorter.
    void longNameWithBackups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("231 bytes") << QString(227, QLatin1Char('b')) + QStringLiteral(".vmq");
        QTest::newRow("255 bytes") << QString(251, QLatin1Char('b')) + QStringLiteral(".vmq");
        QTest::newRow("250 bytes of two-byte letters")
            << QString(123, QChar(0x00e9)) + QStringLiteral(".vmq");
        QTest::newRow("letters beyond the first plane")
            << QString::fromUcs4(std::u32string(61, U'\U0001F4B0').c_str()) + QStringLiteral(".vmq");
    }
    void longNameWithBackups()
    {
        QFETCH(QString, name);
        const QString path = budget(name);
        const QString backups = subfolder(*dir, QStringLiteral("bak"));
        QStringList versions{QStringLiteral("Start")};
        for (int opening = 1; opening <= 2; ++opening) {
            auto window = openWindow(path);
            setBackups(*window, 2, backups);
            BudgetFixture::addAccount(window->document, QStringLiteral("Opening %1").arg(opening));
            Answers boxes;
            QVERIFY(window->saveFile(true));
            QCOMPARE(boxes.seen, QStringList());
            const QString first = window->fileSession().backupName(1);
            QVERIFY(QFile::encodeName(QFileInfo(first).fileName()).size() <= 255);
            QVERIFY(QFileInfo(window->fileSession().backupName(0)).fileName().startsWith(name.left(20)));
            QCOMPARE(BudgetFixture::accountNamesIn(first).size(), opening);
        }
        QCOMPARE(filesIn(backups).size(), 2);
    }

    // Killed at each step of a save with backups, then started again: the budget opens with
    // its old or its new contents, every backup opens, and the next save leaves nothing of
    // the killed one behind, no generation missing and the budget before the killed save
    // among the backups.
    void killInsideRotation()
    {
        const QString path = budget();
        const QString backups = subfolder(*dir, QStringLiteral("bak"));
        // Three generations from three earlier openings.
        for (int opening = 1; opening <= 3; ++opening) {
            auto window = openWindow(path);
            setBackups(*window, 3, backups);
            BudgetFixture::addAccount(window->document, QStringLiteral("Opening %1").arg(opening));
            QVERIFY(window->saveFile(true));
        }
        const QByteArray start = contentsOf(path);
        QMap<QString, QByteArray> generations;
        for (const QString& name : filesIn(backups))
            generations.insert(name, contentsOf(backups + QLatin1Char('/') + name));
        QCOMPARE(generations.size(), 3);
        const QStringList startNames = BudgetFixture::accountNamesIn(path);

        int step = 1;
        for (;; ++step) {
            QVERIFY2(step < 60, "the save never finished");
            // Back to the state before the save.
            writeBytes(path, start);
            for (const QString& name : filesIn(backups))
                QFile::remove(backups + QLatin1Char('/') + name);
            for (const QString& name : filesIn(dir->path()))
                if (name.startsWith(QLatin1String(".velmora-")))
                    QFile::remove(dir->filePath(name));
            for (auto it = generations.cbegin(); it != generations.cend(); ++it)
                writeBytes(backups + QLatin1Char('/') + it.key(), it.value());

            QStringList lines;
            const int status =
                runChild(QStringLiteral("rotate"), {path, backups, QString::number(step)}, &lines);
            QVERIFY2(status == 86 || status == 0, qPrintable(QStringLiteral("step %1: %2 %3")
                                                                 .arg(step)
                                                                 .arg(status)
                                                                 .arg(lines.join(QLatin1Char('\n')))));
            const QString at = QStringLiteral("killed at step %1").arg(step);

            const QStringList names = BudgetFixture::accountNamesIn(path);
            QStringList saved = startNames;
            saved << QStringLiteral("Killed save");
            saved.sort();
            QVERIFY2(names == startNames || names == saved,
                     qPrintable(at + QStringLiteral(": ") + names.join(QLatin1Char(','))));
            for (const QString& name : filesIn(backups))
                if (!name.startsWith(QLatin1Char('.')))
                    QVERIFY2(!BudgetFixture::accountNamesIn(backups + QLatin1Char('/') + name)
                                  .value(0)
                                  .startsWith(QLatin1String("unreadable")),
                             qPrintable(at + QStringLiteral(": ") + name));

            // Started again, the next save.
            auto window = openWindow(path);
            QCOMPARE(window->fileSession().currentPath(), path);
            setBackups(*window, 3, backups);
            BudgetFixture::addAccount(window->document, QStringLiteral("After"));
            Answers boxes;
            QVERIFY2(window->saveFile(true), qPrintable(at));
            QVERIFY2(boxes.seen.isEmpty(),
                     qPrintable(at + QStringLiteral(": ") + boxes.seen.join(QLatin1Char('\n'))));
            QStringList expected;
            QList<QByteArray> held;
            for (int g = 1; g <= 3; ++g) {
                const QString name = window->fileSession().backupName(g);
                expected << QFileInfo(name).fileName();
                held << contentsOf(name);
            }
            expected.sort();
            QCOMPARE(filesIn(backups), expected);
            QVERIFY2(held.contains(start),
                     qPrintable(at + QStringLiteral(": the budget before the killed save is gone")));
            for (const QString& name : filesIn(dir->path()))
                QVERIFY2(!name.startsWith(QLatin1String(".velmora-")),
                         qPrintable(at + QStringLiteral(": ") + name));
            if (status == 0)
                break;
        }
        // The kills fell inside the save: the copy, the budget and the rotation.
        QVERIFY(step > 10);
    }

    // What killed writes left beside the budget, its backups and the settings goes at the
    // next opening and start; nothing else there does.
    void leftoversOfKilledWrites()
    {
        const QString path = budget();
        const QString backups = subfolder(*dir, QStringLiteral("bak"));
        const QString settingsFolder =
            QFileInfo(
                QSettings(VelmoraSettings::organisationName, VelmoraSettings::applicationName).fileName())
                .absolutePath();
        QVERIFY(QDir().mkpath(settingsFolder));
        {
            auto window = openWindow(path);
            setBackups(*window, 2, backups);
        }
        for (const QString& where : {dir->path(), backups, settingsFolder}) {
            writeBytes(where + QStringLiteral("/.velmora-k1lled00.part"), "a whole budget");
            writeBytes(where + QStringLiteral("/.velmora-notours.part"), "someone's");
        }
        {
            VelmoraSettings settings;
            QVERIFY(!QFileInfo::exists(settingsFolder + QStringLiteral("/.velmora-k1lled00.part")));
        }
        auto window = openWindow(path);
        // The backup folder at the first save of the opening, where the budget's options say
        // where it is.
        setBackups(*window, 2, backups);
        BudgetFixture::addAccount(window->document, QStringLiteral("Mine"));
        QVERIFY(window->saveFile(true));
        for (const QString& where : {dir->path(), backups, settingsFolder}) {
            QVERIFY2(!QFileInfo::exists(where + QStringLiteral("/.velmora-k1lled00.part")),
                     qPrintable(where));
            QVERIFY2(QFileInfo::exists(where + QStringLiteral("/.velmora-notours.part")), qPrintable(where));
        }
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString role = qEnvironmentVariable("DISKUSE_CHILD");
    if (!role.isEmpty()) {
        const QStringList args = QCoreApplication::arguments();
        if (role == QLatin1String("rotate") && args.size() == 4)
            return child::saveKilledAt(args.at(1), args.at(2), args.at(3).toInt());
        if (role == QLatin1String("settings") && args.size() == 3)
            return child::settingsThenKill(args.at(1), args.at(2));
        return 9;
    }
    TestDiskUse test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_diskuse.moc"
