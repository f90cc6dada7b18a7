// What a save leaves behind when it cannot write, whose backups a save rotates, what a file-size
// limit and a settings store that cannot be kept do to a running window, and where Revert goes
// after Save As. Read-only files and folders are tried in a child that runs as an unprivileged
// user (the tests may run as root, which no permission stops); a file-size limit in a child of
// its own.

#include "app/configdialog.h"
#include "app/filesession.h"
#include "app/mainwindow.h"
#include "import/ximportdialog.h"
#include "app/velmoraapplication.h"
#include "model/settingskeys.h"
#include "tests/app/freshmainwindow.h"
#include "tests/model/budgetwriter.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/testfiles.h"
#include "tests/support/unansweredboxes.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using apptest::setBackups;
using testsupport::BudgetFixture;

namespace {

constexpr uid_t unprivileged = 65534;

using testsupport::contentsOf;
using testsupport::subfolder;
using testsupport::writeBytes;
constexpr auto accountsIn = &BudgetFixture::accountNamesIn;

// Answers every box of the window: OK where there is one, else the button labelled `answer`;
// each box is kept as "title|text|buttons".
class BoxAnswerer : public QObject
{
    testsupport::UnansweredBoxes::Answering answering;

public:
    explicit BoxAnswerer(const QString& answer = QString())
        : answer(answer)
    {
        connect(&timer, &QTimer::timeout, this, &BoxAnswerer::poll);
        timer.start(0);
    }

    QStringList seen;

private:
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == last)
            return;
        last = w;
        // The import's options are accepted for the budget's last account: the checkpoint is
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
            seen << w->windowTitle() + QStringLiteral("|dialog");
            qobject_cast<QDialog*>(w)->reject();
            return;
        }
        QStringList labels;
        QAbstractButton* chosen = box->button(QMessageBox::Ok);
        for (QAbstractButton* b : box->buttons()) {
            const QString label = b->text().remove(QLatin1Char('&'));
            labels << label;
            if (!chosen && label == answer)
                chosen = b;
        }
        seen << box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|')
                    + labels.join(QLatin1Char(','));
        if (!chosen)
            chosen = box->button(QMessageBox::Cancel);
        chosen->click();
    }

    QString answer;
    QTimer timer;
    QPointer<QWidget> last;
};

void say(const QStringList& lines)
{
    for (const QString& line : lines)
        fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    fflush(stdout);
}

} // namespace

// The children: the test program started again with SAVESAFETY_CHILD naming the role.
namespace child {

// Three openings, each with a save that cannot write the budget.
int failingSaves(const QString& path, const QString& folder, int depth, qint64 limit)
{
    for (int opening = 1; opening <= 3; ++opening) {
        MainWindow window;
        window.openFile(path);
        setBackups(window, depth, folder);
        // A name that does not compress away: the new file is larger than the old one.
        BudgetFixture::addAccount(
            window.document,
            QStringLiteral("opening %1 %2").arg(opening).arg(QUuid::createUuid().toString()));
        if (limit > 0) {
            rlimit rl{rlim_t(limit), rlim_t(limit)};
            if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
                return 5;
        }
        BoxAnswerer boxes;
        const bool saved = window.saveFile(true);
        say(boxes.seen);
        say({QStringLiteral("saved=%1").arg(int(saved))});
        if (limit > 0) {
            rlimit rl{RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &rl);
        }
        window.document.setModified(false);
    }
    return 0;
}

// Closing a window whose automatic save cannot write the budget.
int closeWithAutoSave(const QString& path, const QString& answer)
{
    MainWindow window;
    window.init();
    window.openFile(path);
    SettingsKeys::setValue(window.document.settings, SettingsKeys::AutoSave, true);
    BudgetFixture::addAccount(window.document, QStringLiteral("Unsaved"));
    window.show();
    BoxAnswerer boxes(answer);
    const bool closed = window.close();
    say(boxes.seen);
    say({QStringLiteral("closed=%1").arg(int(closed))});
    window.document.setModified(false);
    return 0;
}

// A window started on a settings store that cannot be kept: what it says at the start,
// then one option changed before it closes.
int settingsStore()
{
    {
        MainWindow window;
        BoxAnswerer boxes;
        window.startIdleAction();
        QCoreApplication::processEvents();
        say(boxes.seen);
        SettingsKeys::setValue(window.document.settings, SettingsKeys::AutoSave, true);
    }
    return 0;
}

// The program's own application object under a file-size limit smaller than the budget:
// open, Save, Create Checkpoint and an import that the checkpoint was to guard.
int underFileSizeLimit(const QString& path, const QString& statement, qint64 limit)
{
    rlimit rl{rlim_t(limit), rlim_t(limit)};
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
        return 5;
    MainWindow window;
    BoxAnswerer boxes;
    window.openFile(path);
    BudgetFixture::addAccount(window.document, QStringLiteral("Unsaved"));
    say({QStringLiteral("save=%1").arg(int(window.saveFile(true)))});
    window.doFileCreateCheckpoint();
    SettingsKeys::setValue(window.document.settings, SettingsKeys::ImportCheckpoint, true);
    window.importFileByPath(statement);
    say(boxes.seen);
    say({QStringLiteral("modified=%1").arg(int(window.document.modified))});
    window.document.setModified(false);
    return 0;
}

} // namespace child

class TestSaveSafety : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;

    // A folder the unprivileged child owns.
    QString ownedFolder(const QString& name)
    {
        const QString path = subfolder(*dir, name);
        if (::chown(QFile::encodeName(path).constData(), unprivileged, unprivileged) != 0)
            qWarning("chown failed");
        return path;
    }

    // Runs a child role, as the unprivileged user when asked; its output lines.
    QStringList runChild(const QString& role, const QStringList& args, bool dropPrivileges)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SAVESAFETY_CHILD"), role);
        const QString home = ownedFolder(QStringLiteral("home"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("TMPDIR"), ownedFolder(QStringLiteral("tmp")));
        for (const auto& [key, value] : childEnvironment)
            env.insert(key, value);
        QProcess process;
        process.setProcessEnvironment(env);
        QStringList all = args;
        if (dropPrivileges && ::geteuid() == 0) {
            all.prepend(QCoreApplication::applicationFilePath());
            all = QStringList{QStringLiteral("--reuid=%1").arg(unprivileged),
                              QStringLiteral("--regid=%1").arg(unprivileged),
                              QStringLiteral("--clear-groups"), QStringLiteral("--")}
                  + all;
            process.start(QStringLiteral("setpriv"), all);
        } else {
            process.start(QCoreApplication::applicationFilePath(), all);
        }
        if (!process.waitForFinished(240000))
            return {QStringLiteral("child did not end")};
        QStringList lines =
            QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines << QStringLiteral("exit=%1,%2").arg(int(process.exitStatus())).arg(process.exitCode());
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            qWarning("%s", process.readAllStandardError().right(3000).constData());
        return lines;
    }

    std::vector<std::pair<QString, QString>> childEnvironment;

    // Why read-only files cannot be tried here, if they cannot: as root, only a child that runs
    // as the unprivileged user meets them, and that user must reach the test program, the
    // folder the child works in and the leak checker's list; a checkout under a folder closed
    // to others stops it.
    QString whyNoUnprivilegedChild() const
    {
        if (::geteuid() != 0)
            return QString();
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            return QStringLiteral("running as root without setpriv: a read-only file would not stop a write");
        QList<QPair<QString, QString>> needs = {
            {QCoreApplication::applicationFilePath(), QStringLiteral("-x")},
            {dir->path(), QStringLiteral("-x")}};
        const QString leakOptions = qEnvironmentVariable("LSAN_OPTIONS");
        const int at = leakOptions.indexOf(QLatin1String("suppressions="));
        if (at >= 0)
            needs.append({leakOptions.mid(at + 13).section(QLatin1Char(':'), 0, 0), QStringLiteral("-r")});
        for (const auto& [path, mode] : needs) {
            const int status = QProcess::execute(QStringLiteral("setpriv"),
                                                 {QStringLiteral("--reuid=%1").arg(unprivileged),
                                                  QStringLiteral("--regid=%1").arg(unprivileged),
                                                  QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                                  QStringLiteral("test"), mode, path});
            if (status != 0)
                return QStringLiteral(
                           "the unprivileged user (uid %1) cannot reach %2, which its child needs: "
                           "the checkout lies in a folder closed to that user")
                    .arg(unprivileged)
                    .arg(path);
        }
        return QString();
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        ::chmod(QFile::encodeName(dir->path()).constData(), 0755);
        childEnvironment.clear();
    }
    void cleanup()
    {
        // Everything the children made read-only can go again.
        QProcess::execute(QStringLiteral("chmod"),
                          {QStringLiteral("-R"), QStringLiteral("u+w"), dir->path()});
        dir.reset();
    }

    void failedSaveChangesNoBackup_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("depth");
        for (const int depth : {1, 3}) {
            for (const char* failure :
                 {"budget read-only", "budget folder read-only", "disk too small for the new file"})
                QTest::addRow("%s, depth %d", failure, depth) << QString::fromLatin1(failure) << depth;
        }
    }

    // Three openings whose saves all fail leave every generation's bytes as they were.
    void failedSaveChangesNoBackup()
    {
        QFETCH(QString, failure);
        QFETCH(int, depth);
        // A file-size limit stops the write of any user; read-only files need the child.
        const bool sizeLimit = failure == QLatin1String("disk too small for the new file");
        if (const QString why = sizeLimit ? QString() : whyNoUnprivilegedChild(); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QString budgetFolder = ownedFolder(QStringLiteral("budget"));
        const QString backupFolder = ownedFolder(QStringLiteral("bak"));
        const QString path = budgetFolder + QStringLiteral("/home.vmq");
        const QByteArray bytes = BudgetWriter::realistic(300).file();
        writeBytes(path, bytes);
        ::chown(QFile::encodeName(path).constData(), unprivileged, unprivileged);
        // Generations of earlier openings, under the names this budget's backups take.
        QStringList names;
        {
            VelmoraData document;
            document.load(path);
            for (int g = 1; g <= depth; ++g) {
                const QString name =
                    QStringLiteral("home.%1.backup-%2.vmq").arg(document.settings.fileId).arg(g);
                writeBytes(backupFolder + QLatin1Char('/') + name, "generation " + QByteArray::number(g));
                ::chown(QFile::encodeName(backupFolder + QLatin1Char('/') + name).constData(), unprivileged,
                        unprivileged);
                names << name;
            }
        }
        qint64 limit = 0;
        if (failure == QLatin1String("budget read-only"))
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        else if (failure == QLatin1String("budget folder read-only"))
            QVERIFY(::chmod(QFile::encodeName(budgetFolder).constData(), 0555) == 0);
        else
            limit = bytes.size() + 1; // the copy fits, the larger new budget does not

        const QStringList lines =
            runChild(QStringLiteral("failing saves"),
                     {path, backupFolder, QString::number(depth), QString::number(limit)}, limit == 0);
        QVERIFY2(lines.contains(QStringLiteral("exit=0,0")), qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines.filter(QStringLiteral("saved=0")).size(), 3);
        QCOMPARE(lines.filter(QStringLiteral("Error|Problem saving")).size(), 3);
        QCOMPARE(contentsOf(path), bytes);
        for (int g = 1; g <= depth; ++g)
            QCOMPARE(contentsOf(backupFolder + QLatin1Char('/') + names.at(g - 1)),
                     "generation " + QByteArray::number(g));
        QStringList present = QDir(backupFolder).entryList(QDir::Files);
        present.sort();
        QCOMPARE(present, names);
    }

    // Two budgets of one name, the second a copy of the first at another path, with one
    // backup folder and saved in turn: each generation holds its own budget's last state.
    void budgetsOfOneNameKeepTheirOwnBackups()
    {
        const QString backupFolder = dir->filePath(QStringLiteral("bak"));
        QVERIFY(QDir().mkpath(backupFolder));
        QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("2025"))));
        QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("2026"))));
        const QString a = dir->filePath(QStringLiteral("2025/budget.vmq"));
        const QString b = dir->filePath(QStringLiteral("2026/budget.vmq"));
        BudgetFixture::writeFile(a, {QStringLiteral("Start")});
        QVERIFY(QFile::copy(a, b));

        // Each budget's states, oldest first, its accounts joined by commas.
        QMap<QString, QStringList> expected;
        expected[a] << accountsIn(a).join(QLatin1Char(','));
        expected[b] << accountsIn(b).join(QLatin1Char(','));
        for (int round = 1; round <= 3; ++round) {
            for (const QString& path : {a, b}) {
                auto window = std::make_unique<MainWindow>();
                window->openFile(path);
                // The copy starts with the backup options the user set for the budget it was
                // copied from; its generations stay its own (below).
                if (path == b && round == 1)
                    QVERIFY(SettingsKeys::value(window->document.settings, SettingsKeys::BackupOn).toBool());
                setBackups(*window, 2, backupFolder);
                BudgetFixture::addAccount(window->document,
                                          QStringLiteral("%1 %2").arg(path == a ? "A" : "B").arg(round));
                BoxAnswerer boxes;
                QVERIFY(window->saveFile(true));
                QCOMPARE(boxes.seen, QStringList());
                expected[path] << accountsIn(path).join(QLatin1Char(','));
            }
        }
        // Each budget keeps two generations: the states before its last two saves.
        QStringList states;
        const QStringList files = QDir(backupFolder).entryList(QDir::Files);
        for (const QString& file : files)
            states << accountsIn(backupFolder + QLatin1Char('/') + file).join(QLatin1Char(','));
        states.sort();
        QStringList wanted;
        for (const QString& path : {a, b}) {
            const QStringList& s = expected[path];
            wanted << s.at(s.size() - 2) << s.at(s.size() - 3);
        }
        wanted.sort();
        QCOMPARE(states, wanted);
        // And the budget at the first path still has its own options.
        auto window = std::make_unique<MainWindow>();
        window->openFile(a);
        QVERIFY(SettingsKeys::value(window->document.settings, SettingsKeys::BackupOn).toBool());
        QCOMPARE(accountsIn(a).size(), 4);
        QCOMPARE(accountsIn(b).size(), 4);
    }

    void backupNamesKeepTheFileName_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("%1 %2") << "100%1 %2";
        QTest::newRow("%3") << "%3";
        QTest::newRow("all three") << "a%1b%2c%3";
    }

    void backupNamesKeepTheFileName()
    {
        QFETCH(QString, base);
        const QString folder = subfolder(*dir, QStringLiteral("bak"));
        const QString path = BudgetFixture::writeFile(dir->filePath(base + QStringLiteral(".vmq")), {"Cash"});
        auto window = std::make_unique<MainWindow>();
        window->openFile(path);
        setBackups(*window, 3, folder);
        BudgetFixture::addAccount(window->document, QStringLiteral("More"));
        QVERIFY(window->saveFile(true));
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY2(files.at(0).startsWith(base + QLatin1Char('.')), qPrintable(files.at(0)));
        QVERIFY2(files.at(0).endsWith(QStringLiteral(".backup-1.vmq")), qPrintable(files.at(0)));
        QCOMPARE(accountsIn(folder + QLatin1Char('/') + files.at(0)), QStringList{"Cash"});
    }

    // The program's application object under a low file-size limit: the window lives on,
    // says what failed, and keeps its changes.
    void fileSizeLimitFailsLikeAFullDisk()
    {
        const QString path = dir->filePath(QStringLiteral("large.vmq"));
        const QByteArray bytes = BudgetWriter::realistic(20000).file();
        writeBytes(path, bytes);
        const QString statement = dir->filePath(QStringLiteral("bank.csv"));
        writeBytes(statement, "Date,Amount,Payee\n2025-01-02,-5.00,Shop\n");
        const QStringList lines =
            runChild(QStringLiteral("limit"), {path, statement, QString::number(bytes.size() / 2)}, false);
        const QString all = lines.join(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("exit=0,0")), qPrintable(all));
        QVERIFY2(lines.contains(QStringLiteral("save=0")), qPrintable(all));
        QVERIFY2(!lines.filter(QStringLiteral("Error|Problem saving")).isEmpty(), qPrintable(all));
        const QString noCheckpoint = QStringLiteral(
            "No checkpoint can be taken: Velmora cannot write in the temporary folder. The file would be "
            "larger than the system allows here. Make sure it exists and has room, then try again.");
        QVERIFY2(lines.contains(QStringLiteral("Create Checkpoint|%1|OK").arg(noCheckpoint)),
                 qPrintable(all));
        QVERIFY2(lines.contains(QStringLiteral("Create Checkpoint|%1 The statement has not been imported.|OK")
                                    .arg(noCheckpoint)),
                 qPrintable(all));
        // The import went no further than its options: nothing booked.
        QVERIFY2(lines.filter(QStringLiteral("|dialog")).isEmpty(), qPrintable(all));
        QVERIFY(lines.contains(QStringLiteral("modified=1")));
        QCOMPARE(contentsOf(path), bytes);
    }

    void closingWhenTheAutomaticSaveFails_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("discard") << "Discard" << true;
        QTest::newRow("cancel") << "Cancel" << false;
        QTest::newRow("save as") << "Save As..." << false;
    }

    // A read-only budget with auto-save on: the save's error, then the usual question.
    void closingWhenTheAutomaticSaveFails()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        if (const QString why = whyNoUnprivilegedChild(); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QString folder = ownedFolder(QStringLiteral("budget"));
        const QString path = BudgetFixture::writeFile(folder + QStringLiteral("/ro.vmq"), {"Cash"});
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        const QByteArray before = contentsOf(path);
        const QStringList lines = runChild(QStringLiteral("close"), {path, answer}, true);
        const QString all = lines.join(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("exit=0,0")), qPrintable(all));
        QVERIFY2(!lines.filter(QStringLiteral("Error|Problem saving")).isEmpty(), qPrintable(all));
        const QString question = QStringLiteral(
            "Save File?|File has changed. Would you like to save the changes before exiting?|");
        const QStringList asked = lines.filter(question);
        QVERIFY2(!asked.isEmpty(), qPrintable(all));
        for (const char* button : {"Save", "Discard", "Cancel", "Save As..."})
            QVERIFY2(asked.first()
                         .section(QLatin1Char('|'), 2)
                         .split(QLatin1Char(','))
                         .contains(QLatin1String(button)),
                     qPrintable(asked.first()));
        // Save As shows its dialog, which the child cancels: the window stays.
        if (answer == QLatin1String("Save As..."))
            QVERIFY2(lines.contains(QStringLiteral("Save File|dialog")), qPrintable(all));
        QVERIFY2(lines.contains(QStringLiteral("closed=%1").arg(int(closed))), qPrintable(all));
        QCOMPARE(contentsOf(path), before);
    }

    void settingsThatCannotBeKept_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said");
        QTest::newRow("read-only file") << "read-only file"
                                        << "cannot be written";
        QTest::newRow("read-only folder, no file yet") << "read-only folder"
                                                       << "cannot be written";
        QTest::newRow("a folder in its place") << "folder"
                                               << "Velmora cannot read its settings";
        QTest::newRow("damaged: no map") << "no map"
                                         << "is damaged and could not be read";
        QTest::newRow("damaged: version") << "version"
                                          << "is damaged and could not be read";
        QTest::newRow("damaged: a value cut short") << "cut"
                                                    << "is damaged and could not be read";
        QTest::newRow("damaged: flipped bytes") << "flipped"
                                                << "is damaged and could not be read";
        QTest::newRow("damaged: truncated at half its length") << "truncated"
                                                               << "is damaged and could not be read";
    }

    // A sound settings file as the program writes it, then damaged as named: a stretch of its
    // map's value gone, bytes in it changed, or the file cut at half its length.
    QByteArray damagedStore(const QString& damage)
    {
        const QString path = dir->filePath(QStringLiteral("sound.conf"));
        {
            QSettings store(path, QSettings::IniFormat);
            store.beginGroup(QStringLiteral("Settings"));
            store.setValue(QStringLiteral("Version"), 2);
            store.setValue(QStringLiteral("Bits"),
                           QVariantMap{{QStringLiteral("1700000000123.AppSettings.backupOn"), true},
                                       {QStringLiteral("1700000000123.AppSettings.backupDirectory"),
                                        QStringLiteral("/home/ana/backups")},
                                       {QStringLiteral("MainWindow.state"), QByteArray(300, '\x7f')}});
        }
        QByteArray bytes = contentsOf(path);
        const qsizetype from = bytes.indexOf("Bits=");
        const qsizetype length = bytes.indexOf('\n', from) - from;
        if (damage == QLatin1String("cut"))
            bytes.remove(from + length / 2, 20);
        else if (damage == QLatin1String("flipped"))
            for (qsizetype at = from + length / 3; at < from + length / 3 + 8; ++at)
                bytes[at] = char(bytes.at(at) ^ 0x81);
        else
            bytes.truncate(bytes.size() / 2);
        return bytes;
    }

    // Named once at the start; a damaged file is kept aside, a store that cannot be written
    // is left as it was.
    void settingsThatCannotBeKept()
    {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        const bool readOnly = damage.startsWith(QLatin1String("read-only"));
        if (const QString why = readOnly ? whyNoUnprivilegedChild() : QString(); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QString home = ownedFolder(QStringLiteral("home"));
        const QString folder = home + QStringLiteral("/.config/Velmora");
        QVERIFY(QDir().mkpath(folder));
        ::chown(QFile::encodeName(home + QStringLiteral("/.config")).constData(), unprivileged, unprivileged);
        ::chown(QFile::encodeName(folder).constData(), unprivileged, unprivileged);
        const QString file = folder + QStringLiteral("/Velmora.conf");
        QByteArray before;
        if (damage == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else if (damage != QLatin1String("read-only folder")) {
            before = damage == QLatin1String("no map")    ? QByteArray("[Settings]\nVersion=2\nBits=hello\n")
                     : damage == QLatin1String("version") ? QByteArray("[Settings]\nVersion=two\n")
                     : readOnly
                         ? QByteArray("[Settings]\nBits=@Variant(\\0\\0\\0\\b\\0\\0\\0\\0)\nVersion=2\n")
                         : damagedStore(damage);
            writeBytes(file, before);
            ::chown(QFile::encodeName(file).constData(), unprivileged, unprivileged);
        }
        if (damage == QLatin1String("read-only file"))
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0444) == 0);
        if (damage == QLatin1String("read-only folder"))
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);

        childEnvironment = {{QStringLiteral("HOME"), home},
                            {QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config")}};
        const QStringList lines = runChild(QStringLiteral("settings"), {}, readOnly);
        const QString all = lines.join(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("exit=0,0")), qPrintable(all));
        const QStringList boxes = lines.filter(QStringLiteral("Settings|"));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(said), qPrintable(all));
        QVERIFY2(boxes.first().contains(QDir::toNativeSeparators(file)), qPrintable(all));
        QVERIFY2(boxes.first().contains(QStringLiteral("backup")), qPrintable(all));

        if (readOnly) {
            QCOMPARE(contentsOf(file), before);
        } else if (damage == QLatin1String("folder")) {
            QVERIFY(QFileInfo(file).isDir());
        } else {
            const QStringList aside =
                QDir(folder).entryList({QStringLiteral("Velmora.conf.damaged-*")}, QDir::Files);
            QCOMPARE(aside.size(), 1);
            QCOMPARE(contentsOf(folder + QLatin1Char('/') + aside.first()), before);
            QVERIFY2(boxes.first().contains(aside.first()), qPrintable(all));
            // The new store holds what this run set.
            QSettings store(file, QSettings::IniFormat);
            QVERIFY(store.value(QStringLiteral("Settings/Bits"))
                        .toMap()
                        .value(QStringLiteral("AppSettings.autoSave"))
                        .toBool());
        }
    }

    // After Save As the window's file is the one saved there: Revert goes back to it, and the
    // next Save leaves what Save As wrote as it was, plus the new changes.
    void revertAfterSaveAs()
    {
        const QString first = BudgetFixture::writeFile(dir->filePath(QStringLiteral("first.vmq")), {"Cash"});
        const QString second = dir->filePath(QStringLiteral("second.vmq"));
        auto window = std::make_unique<MainWindow>();
        window->openFile(first);
        BudgetFixture::addAccount(window->document, QStringLiteral("Saved there"));
        {
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                dialog->selectFile(second);
                static_cast<QDialog*>(dialog)->accept();
            });
            QVERIFY(window->saveFileAs());
        }
        BudgetFixture::addAccount(window->document, QStringLiteral("Not saved"));
        {
            BoxAnswerer boxes(QStringLiteral("Yes"));
            window->doFileRevert();
            QCOMPARE(boxes.seen.size(), 1);
        }
        QCOMPARE(BudgetFixture::accountNames(window->document), (QStringList{"Cash", "Saved there"}));
        QCOMPARE(window->fileSession().currentPath(), second);
        QVERIFY(window->saveFile(true));
        QCOMPARE(accountsIn(second), (QStringList{"Cash", "Saved there"}));
        QCOMPARE(accountsIn(first), QStringList{"Cash"});
    }

    void settingsRefuseBackupsWithoutAFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("relative") << "relative" << false;
        QTest::newRow("a folder") << "bak" << true;
    }

    void settingsRefuseBackupsWithoutAFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, accepted);
        QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("bak"))));
        writeBytes(dir->filePath(QStringLiteral("file")), "x");
        QString typed = folder;
        if (folder == QLatin1String("missing") || folder == QLatin1String("file")
            || folder == QLatin1String("bak"))
            typed = dir->filePath(folder);
        auto window = std::make_unique<MainWindow>();
        window->init();
        ConfigDialog dialog(ConfigDialog::BackupPage, window.get());
        dialog.groupBoxBackup->setChecked(true);
        dialog.editBackupDirectory->setText(typed);
        BoxAnswerer boxes;
        dialog.accept();
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        if (accepted) {
            QCOMPARE(boxes.seen, QStringList());
            QVERIFY(SettingsKeys::value(window->document.settings, SettingsKeys::BackupOn).toBool());
        } else {
            QCOMPARE(boxes.seen.size(), 1);
            QVERIFY2(boxes.seen.first().contains(
                         QStringLiteral("Automatic backups need a backup folder that exists "
                                        "and can be written.")),
                     qPrintable(boxes.seen.first()));
            QVERIFY(!SettingsKeys::value(window->document.settings, SettingsKeys::BackupOn).toBool());
        }
    }
};

int main(int argc, char** argv)
{
    const QString role = qEnvironmentVariable("SAVESAFETY_CHILD");
    if (!role.isEmpty()) {
        // The program's own application object, with what it does at the start.
        VelmoraApplication app(argc, argv);
        const testsupport::UnansweredBoxes noWaits;
        const QStringList args = QCoreApplication::arguments();
        if (role == QLatin1String("failing saves") && args.size() == 5)
            return child::failingSaves(args.at(1), args.at(2), args.at(3).toInt(), args.at(4).toLongLong());
        if (role == QLatin1String("close") && args.size() == 3)
            return child::closeWithAutoSave(args.at(1), args.at(2));
        if (role == QLatin1String("settings"))
            return child::settingsStore();
        if (role == QLatin1String("limit") && args.size() == 4)
            return child::underFileSizeLimit(args.at(1), args.at(2), args.at(3).toLongLong());
        return 9;
    }
    QApplication app(argc, argv);
    TestSaveSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savesafety.moc"
