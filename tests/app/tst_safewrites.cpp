// Every writer of the budget through the real window, with a failure injected at each step of
// its write in turn: the budget's save, Save As over another budget, the backup made before a
// save, and a checkpoint of a clean and of a changed budget. Beside the table: a folder that
// cannot be synced after the new file is in place, a backup that cannot be put in place, a
// checkpoint that cannot be read back, a name near the file system's limit, and what a clean
// budget's checkpoint costs.

#include "app/filesession.h"
#include "app/mainwindow.h"
#include "import/ximportdialog.h"
#include "model/settingskeys.h"
#include "shell/exportwriter.h"
#include "tests/app/freshmainwindow.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/safewritetable.h"
#include "tests/support/syscallfaults.h"
#include "tests/support/testfiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using testsupport::BudgetFixture;
using testsupport::ReadFault;
using testsupport::SafeWriteOutcome;

namespace {

// The next rename onto a name that ends so fails with EIO; empty lets every rename through.
QByteArray gFailedRenameTo;

using testsupport::contentsOf;
using testsupport::subfolder;
using testsupport::writeBytes;
constexpr auto accountsIn = &BudgetFixture::accountNamesIn;

// Answers the window's modal windows while it lives: a file dialog picks the path, a box is
// answered Yes where it asks, else OK, and kept as "title|text", with whether a wait cursor
// was up when it came.
class Answerer : public QObject
{
public:
    explicit Answerer(const QString& chosen = QString())
        : chosen(chosen)
    {
        connect(&timer, &QTimer::timeout, this, &Answerer::poll);
        timer.start(0);
    }

    QStringList boxes;
    QList<bool> underWaitCursor;
    // Other dialogs, rejected: an import's own dialog.
    QStringList dialogs;

private:
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == last)
            return;
        last = w;
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            // Accepting asks about a file already there in a box of its own, which this
            // poll must be free to answer.
            QTimer::singleShot(0, dialog, [dialog, path = chosen] {
                // The dialog's list shows where a link leads, so a link is typed by its
                // name, as the user would.
                auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (QFileInfo(path).isSymLink() && edit) {
                    dialog->setDirectory(QFileInfo(path).absolutePath());
                    edit->setText(QFileInfo(path).fileName());
                } else {
                    dialog->selectFile(path);
                }
                static_cast<QDialog*>(dialog)->accept();
            });
            return;
        }
        // The import's options are accepted for an account of the budget: the checkpoint is
        // taken once the import is about to change the budget, after them.
        if (auto* options = qobject_cast<XImportDialog*>(w)) {
            QTimer::singleShot(0, options, [options] {
                options->comboAct->setCurrentIndex(options->comboAct->count() - 1);
                options->buttonBox->button(QDialogButtonBox::Ok)->click();
            });
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            dialogs << w->windowTitle();
            qobject_cast<QDialog*>(w)->reject();
            return;
        }
        boxes << box->windowTitle() + QLatin1Char('|') + box->text();
        const QCursor* cursor = QApplication::overrideCursor();
        underWaitCursor << (cursor && cursor->shape() == Qt::WaitCursor);
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        QAbstractButton* chosen = yes ? yes : box->button(QMessageBox::Ok);
        // The question whether to save without a backup is declined.
        (chosen ? chosen : box->button(QMessageBox::Cancel))->click();
    }

    QString chosen;
    QTimer timer;
    QPointer<QWidget> last;
};

} // namespace

extern "C" int rename(const char* from, const char* to)
{
    if (!gFailedRenameTo.isEmpty() && QByteArray(to).endsWith(gFailedRenameTo)) {
        // Once: the rename that takes the move back goes through.
        gFailedRenameTo.clear();
        errno = EIO;
        return -1;
    }
    return int(syscall(SYS_rename, from, to));
}

class TestSafeWrites : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;

    // The backups of the open budget: generations 1 to depth, each with bytes of its own.
    static QStringList writeGenerations(MainWindow& window, const QString& into, int depth)
    {
        apptest::setBackups(window, depth, into);
        QStringList names;
        for (int g = 1; g <= depth; ++g) {
            names << window.fileSession().backupName(g);
            writeBytes(names.last(), "generation " + QByteArray::number(g));
        }
        return names;
    }

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { dir.reset(); }

    void everyWriterUnderEveryFailure_data()
    {
        testsupport::addSafeWriteColumns();
        for (const char* writer :
             {"budget save", "Save As", "backup rotation", "checkpoint of a clean budget",
              "checkpoint of a changed budget", "checkpoint before an import"})
            testsupport::addSafeWriteRows(QString::fromLatin1(writer));
    }

    // Old contents intact, nothing left behind, the user told why, no success claimed.
    void everyWriterUnderEveryFailure()
    {
        QFETCH(QString, writer);
        const QString budgets = subfolder(*dir, QStringLiteral("budgets"));
        const QString backups = subfolder(*dir, QStringLiteral("backups"));
        const QString path = BudgetFixture::writeFile(budgets + QStringLiteral("/home.vmq"), {"Cash"});
        const QString other = BudgetFixture::writeFile(budgets + QStringLiteral("/other.vmq"), {"Other"});
        auto window = std::make_unique<MainWindow>();
        window->openFile(path);
        QVERIFY(!window->fileSession().currentPath().isEmpty());
        if (writer == QLatin1String("backup rotation"))
            writeGenerations(*window, backups, 3);
        if (writer != QLatin1String("checkpoint of a clean budget"))
            BudgetFixture::addAccount(window->document, QStringLiteral("Unsaved"));
        const bool modifiedBefore = window->document.modified;
        const QString snapshots = QFileInfo(window->fileSession().revertSnapshotPath()).absolutePath();
        QVERIFY(!window->fileSession().revertSnapshotPath().isEmpty());

        if (writer.startsWith(QLatin1String("checkpoint"))) {
            const bool import = writer.endsWith(QLatin1String("import"));
            const QString statement = dir->filePath(QStringLiteral("bank.csv"));
            writeBytes(statement, "Date,Amount,Payee\n2025-01-02,-5.00,Shop\n");
            SettingsKeys::setValue(window->document.settings, SettingsKeys::ImportCheckpoint, true);
            testsupport::expectFailedSafeWrite({snapshots, budgets}, [&] {
                Answerer answers;
                if (import)
                    window->importFileByPath(statement);
                else
                    window->doFileCreateCheckpoint();
                // The import the checkpoint was to guard goes no further.
                if (!answers.dialogs.isEmpty())
                    return SafeWriteOutcome{true, answers.boxes << answers.dialogs};
                // The box came while the wait cursor was still up; in the middle of an import,
                // which waits for its answer, it shows the ordinary pointer over it.
                if (answers.underWaitCursor != QList<bool>{!import})
                    return SafeWriteOutcome{true, answers.boxes << QStringLiteral("(no wait cursor)")};
                return SafeWriteOutcome{!window->fileSession().checkpointPath().isEmpty()
                                            || window->document.modified != modifiedBefore,
                                        answers.boxes};
            });
            return;
        }
        testsupport::expectFailedSafeWrite({budgets, backups}, [&] {
            Answerer answers(other);
            const bool saved =
                writer == QLatin1String("Save As") ? window->saveFileAs() : window->saveFile(true);
            return SafeWriteOutcome{saved || !window->document.modified, answers.boxes};
        });
        if (QTest::currentTestFailed())
            return;
        // The window still names the file it had, and a later save without the failure
        // goes through.
        QCOMPARE(window->fileSession().currentPath(), path);
        Answerer answers;
        QVERIFY(window->saveFile(true));
        QCOMPARE(answers.boxes, QStringList());
        QCOMPARE(accountsIn(path), (QStringList{"Cash", "Unsaved"}));
    }

    // Save As and an export onto a name where a link stands: another user's link, planted in
    // a shared or sticky folder, and a link that names nothing are refused with the reason
    // and the file they lead to is left as it was; a link of the user's own is written through.
    void chosenNameIsALink_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("link");
        for (const char* writer : {"save as", "export"})
            for (const char* link : {"other", "dangling", "own"})
                QTest::addRow("%s, %s link", writer, link) << writer << link;
    }
    void chosenNameIsALink()
    {
        QFETCH(QString, writer);
        QFETCH(QString, link);
        if (link == QLatin1String("other") && ::geteuid() != 0)
            QSKIP("only root can give a link to another user");
        const QString suffix =
            writer == QLatin1String("export") ? QStringLiteral(".csv") : QStringLiteral(".vmq");
        const QString victim = dir->filePath(QStringLiteral("private") + suffix);
        writeBytes(victim, "private");
        const QString nowhere = dir->filePath(QStringLiteral("nowhere") + suffix);
        const QString named = subfolder(*dir, QStringLiteral("shared")) + QStringLiteral("/chosen") + suffix;
        QVERIFY(QFile::link(link == QLatin1String("dangling") ? nowhere : victim, named));
        if (link == QLatin1String("other"))
            QVERIFY(::lchown(QFile::encodeName(named).constData(), 65534, 65534) == 0);
        const QString path =
            BudgetFixture::writeFile(dir->filePath(QStringLiteral("home.vmq")), {QStringLiteral("Cash")});
        auto window = apptest::freshMainWindow();
        window->openFile(path);
        BudgetFixture::addAccount(window->document, QStringLiteral("Mine"));
        bool written = false;
        Answerer answers(named);
        if (writer == QLatin1String("export")) {
            written =
                ExportWriter::exportCsv(window.get(), QStringLiteral("LinkTest"), QStringLiteral("rows"),
                                        [](ExportWriter& rows) { rows.addTexts({QStringLiteral("row")}); });
        } else {
            written = window->saveFileAs();
        }
        const bool own = link == QLatin1String("own");
        QCOMPARE(written, own);
        QVERIFY(QFileInfo(named).isSymLink());
        QVERIFY(!QFileInfo::exists(nowhere));
        if (own) {
            QVERIFY(contentsOf(victim) != QByteArray("private"));
            return;
        }
        QCOMPARE(contentsOf(victim), QByteArray("private"));
        const QString box = answers.boxes.value(answers.boxes.size() - 1);
        QVERIFY2(box.contains(link == QLatin1String("other")
                                  ? QStringLiteral("Another user's link")
                                  : QStringLiteral("A link that leads to no file")),
                 qPrintable(answers.boxes.join(QLatin1Char('\n'))));
        if (writer == QLatin1String("save as"))
            QCOMPARE(window->fileSession().currentPath(), path);
    }

    void newFileSyncOrCloseFails_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("fdatasync EIO") << 1;
        QTest::newRow("fdatasync ENOSPC") << 2;
        QTest::newRow("close EIO") << 3;
        QTest::newRow("close EDQUOT") << 4;
    }

    // The new budget file cannot be brought to the disk or closed, the failure coming from
    // the system itself rather than the writer's seam: no save is claimed, the user is told
    // why, and the file there is as it was.
    void newFileSyncOrCloseFails()
    {
        QFETCH(int, step);
        const QString budgets = subfolder(*dir, QStringLiteral("budgets"));
        const QString path = BudgetFixture::writeFile(budgets + QStringLiteral("/home.vmq"), {"Cash"});
        const QByteArray before = contentsOf(path);
        auto window = std::make_unique<MainWindow>();
        window->openFile(path);
        BudgetFixture::addAccount(window->document, QStringLiteral("Unsaved"));
        Answerer answers;
        const int error = step == 1 || step == 3 ? EIO : step == 2 ? ENOSPC : EDQUOT;
        bool saved = false;
        {
            testsupport::FailedWrites failing(QFileInfo(budgets).canonicalFilePath(), step <= 2 ? error : 0,
                                              step >= 3 ? error : 0);
            saved = window->saveFile(true);
        }
        QVERIFY2(!saved, "a save whose file could not be synced or closed was claimed");
        QVERIFY(window->document.modified);
        QCOMPARE(answers.boxes.size(), 1);
        QVERIFY2(answers.boxes.first().contains(testsupport::safeWriteReason(error)),
                 qPrintable(answers.boxes.first()));
        QCOMPARE(contentsOf(path), before);
        QCOMPARE(QDir(budgets).entryList(QDir::Files | QDir::Hidden), QStringList{"home.vmq"});
    }

    // Once the new budget has its name, a folder that cannot be synced is no failed save: no
    // box, no question about a file changed elsewhere at the next save, and the state before
    // the save is in the newest backup.
    void folderSyncFailureAfterTheSave()
    {
        const QString budgets = subfolder(*dir, QStringLiteral("budgets"));
        const QString backups = subfolder(*dir, QStringLiteral("backups"));
        const QString path = BudgetFixture::writeFile(budgets + QStringLiteral("/home.vmq"), {"Cash"});
        auto window = std::make_unique<MainWindow>();
        window->openFile(path);
        writeGenerations(*window, backups, 2);
        BudgetFixture::addAccount(window->document, QStringLiteral("First"));
        Answerer answers;
        testsupport::failFolderSyncs(EIO);
        const bool saved = window->saveFile(true);
        testsupport::failFolderSyncs(0);
        QVERIFY(saved);
        QVERIFY(!window->document.modified);
        QCOMPARE(answers.boxes, QStringList());
        QCOMPARE(accountsIn(path), (QStringList{"Cash", "First"}));
        QCOMPARE(accountsIn(window->fileSession().backupName(1)), QStringList{"Cash"});
        QCOMPARE(contentsOf(window->fileSession().backupName(2)), QByteArray("generation 1"));
        BudgetFixture::addAccount(window->document, QStringLiteral("Second"));
        QVERIFY(window->saveFile(true));
        QCOMPARE(answers.boxes, QStringList());
        QCOMPARE(accountsIn(path), (QStringList{"Cash", "First", "Second"}));
    }

    // The new backup cannot take its place after the save: every generation stays as it was,
    // and the budget before the save is kept under a name the box gives.
    void backupThatCannotBePlaced()
    {
        const QString budgets = subfolder(*dir, QStringLiteral("budgets"));
        const QString backups = subfolder(*dir, QStringLiteral("backups"));
        const QString path = BudgetFixture::writeFile(budgets + QStringLiteral("/home.vmq"), {"Cash"});
        auto window = std::make_unique<MainWindow>();
        window->openFile(path);
        const QStringList names = writeGenerations(*window, backups, 3);
        BudgetFixture::addAccount(window->document, QStringLiteral("New"));
        Answerer answers;
        // The older generations have moved on when the copy is to take the first one's name.
        gFailedRenameTo = ".backup-1.vmq";
        const bool saved = window->saveFile(true);
        gFailedRenameTo.clear();
        QVERIFY(saved);
        QCOMPARE(accountsIn(path), (QStringList{"Cash", "New"}));
        QCOMPARE(contentsOf(names.at(0)), QByteArray("generation 1"));
        QCOMPARE(contentsOf(names.at(1)), QByteArray("generation 2"));
        QCOMPARE(contentsOf(names.at(2)), QByteArray("generation 3"));
        const QString kept = window->fileSession().keptBackup();
        QCOMPARE(accountsIn(kept), QStringList{"Cash"});
        QStringList present =
            QDir(backups).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        QStringList wanted = {QFileInfo(names.at(0)).fileName(), QFileInfo(names.at(1)).fileName(),
                              QFileInfo(names.at(2)).fileName(), QFileInfo(kept).fileName()};
        present.sort();
        wanted.sort();
        QCOMPARE(present, wanted);
        QCOMPARE(answers.boxes.size(), 1);
        QVERIFY2(answers.boxes.first().startsWith(
                     QStringLiteral("Error|Your budget has been saved, but its backup")),
                 qPrintable(answers.boxes.first()));
        QVERIFY2(answers.boxes.first().contains(QFileInfo(kept).fileName()),
                 qPrintable(answers.boxes.first()));
    }

    void longNames_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("249 bytes") << 249;
        QTest::newRow("255 bytes") << 255;
    }

    // A budget whose name is near the file system's limit saves in place.
    void longNames()
    {
        QFETCH(int, length);
        const QString name = QString(length - 4, QLatin1Char('b')) + QStringLiteral(".vmq");
        const QString path = BudgetFixture::writeFile(dir->filePath(name), {"Cash"});
        auto window = std::make_unique<MainWindow>();
        window->openFile(path);
        BudgetFixture::addAccount(window->document, QStringLiteral("New"));
        Answerer answers;
        QVERIFY(window->saveFile(true));
        QCOMPARE(answers.boxes, QStringList());
        QCOMPARE(accountsIn(path), (QStringList{"Cash", "New"}));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    void checkpointThatCannotBeReadBack_data()
    {
        QTest::addColumn<QString>("taking");
        QTest::addColumn<int>("fault");
        const std::pair<const char*, ReadFault> faults[] = {{"EIO at open", ReadFault::OpenFails},
                                                            {"EIO at read", ReadFault::ReadFails},
                                                            {"short content", ReadFault::ShortContent}};
        for (const char* taking : {"Create Checkpoint, clean", "Create Checkpoint, changed", "File > Import"})
            for (const auto& [name, fault] : faults)
                QTest::addRow("%s: %s", taking, name) << QString::fromLatin1(taking) << int(fault);
    }

    // A checkpoint whose copy cannot be read back could not be restored: it is removed and not
    // taken, the box says why (under the wait cursor; over it, with the ordinary pointer, in an
    // import, whose boxes wait for the user), the import it was to guard does not
    // start, and the budget stays as it was.
    void checkpointThatCannotBeReadBack()
    {
        QFETCH(QString, taking);
        QFETCH(int, fault);
        const bool import = taking == QLatin1String("File > Import");
        const QString path = BudgetFixture::writeFile(dir->filePath(QStringLiteral("home.vmq")), {"Cash"});
        auto window = std::make_unique<MainWindow>();
        window->openFile(path);
        QVERIFY(!window->fileSession().revertSnapshotPath().isEmpty());
        if (!taking.endsWith(QLatin1String("clean")))
            BudgetFixture::addAccount(window->document, QStringLiteral("Unsaved"));
        const QString statement = dir->filePath(QStringLiteral("bank.csv"));
        writeBytes(statement, "Date,Amount,Payee\n2025-01-02,-5.00,Shop\n");
        SettingsKeys::setValue(window->document.settings, SettingsKeys::ImportCheckpoint, true);
        const QString snapshots = QFileInfo(window->fileSession().revertSnapshotPath()).absolutePath();
        const QStringList snapshotsBefore = QDir(snapshots).entryList(QDir::Files | QDir::Hidden);
        const QByteArray before = window->document.payload();
        const qint32 slotsBefore = window->document.manager.slotCount();
        const bool modifiedBefore = window->document.modified;

        Answerer answers;
        int opens = 0;
        {
            testsupport::FailedReads failed(snapshots, QStringLiteral(".vmq"), ReadFault(fault));
            if (import)
                window->importFileByPath(statement);
            else
                window->doFileCreateCheckpoint();
            opens = failed.opensSeen();
        }
        QVERIFY2(opens > 0, "the checkpoint was not read back");
        const QString readBack = QStringLiteral(
            "No checkpoint can be taken: the copy Velmora wrote in the temporary folder could not be "
            "read back. Make sure the temporary folder is on a working disk, then try again.");
        const QString told =
            import ? readBack + QStringLiteral(" The statement has not been imported.") : readBack;
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("Create Checkpoint|") + told});
        QCOMPARE(answers.underWaitCursor, QList<bool>{!import});
        QCOMPARE(answers.dialogs, QStringList());
        QVERIFY(window->fileSession().checkpointPath().isEmpty());
        QCOMPARE(QDir(snapshots).entryList(QDir::Files | QDir::Hidden), snapshotsBefore);
        // An import's accepted options are kept in the budget; nothing else changes.
        if (import)
            QCOMPARE(window->document.manager.slotCount(), slotsBefore);
        else
            QCOMPARE(window->document.payload(), before);
        QCOMPARE(window->document.modified, modifiedBefore);
        answers.boxes.clear();
        window->doFileRestoreCheckpoint();
        QCOMPARE(answers.boxes,
                 QStringList{QStringLiteral("Restore Checkpoint|There is no checkpoint to restore.")});
        window->document.setModified(false);
    }

    // A clean budget's checkpoint is a copy of its file, taken under the wait cursor, and
    // restores as a written one does: the same budget, counted as one more opening.
    void cleanCheckpointIsACopyOfTheFile()
    {
        const QString path = BudgetFixture::writeFile(dir->filePath(QStringLiteral("home.vmq")), {"Cash"});
        auto window = std::make_unique<MainWindow>();
        window->openFile(path);
        const qint32 opened = window->document.sessionCount;
        window->doFileCreateCheckpoint();
        const QString checkpoint = window->fileSession().checkpointPath();
        QVERIFY(!checkpoint.isEmpty());
        QCOMPARE(contentsOf(checkpoint), contentsOf(path));
        QCOMPARE(QFile::permissions(checkpoint) & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());
        BudgetFixture::addAccount(window->document, QStringLiteral("Imported"));
        {
            Answerer answers;
            window->doFileRestoreCheckpoint();
            QCOMPARE(answers.boxes.size(), 1);
        }
        QCOMPARE(BudgetFixture::accountNames(window->document), QStringList{"Cash"});
        QVERIFY(!window->document.modified);
        QCOMPARE(window->document.sessionCount, opened + 1);

        // A changed budget is written out whole.
        BudgetFixture::addAccount(window->document, QStringLiteral("Changed"));
        window->doFileCreateCheckpoint();
        QVERIFY(contentsOf(window->fileSession().checkpointPath()) != contentsOf(path));
        QVERIFY(window->document.modified);
        window->document.setModified(false);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestSafeWrites test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_safewrites.moc"
