// A budget's own options through the real main window, from one start to the next: the
// backup options the user set stay the budget's, whether it was made by the start wizard,
// restored from its own backup or copied to a new name; and the settings written at the
// window's close either reach their file or the user is told, the old file kept.

#include "app/configdialog.h"
#include "app/filesession.h"
#include "app/mainwindow.h"
#include "app/startwizarddialog.h"
#include "foundation/ovsafefile.h"
#include "model/settingskeys.h"
#include "panes/accountpropertiesdialog.h"
#include "templates/aplandialog.h"
#include "tests/app/fieldentry.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/messageboxlog.h"
#include "tests/support/testfiles.h"
#include "tests/support/whenmodal.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>

using apptest::typeInto;
using testsupport::BudgetFixture;
using testsupport::contentsOf;
using testsupport::MessageBoxLog;
using testsupport::whenModal;

namespace {

QString storePath()
{
    return QSettings(VelmoraSettings::organisationName, VelmoraSettings::applicationName).fileName();
}

// A start of the program: the window built, set up and shown, the last budget opened.
std::unique_ptr<MainWindow> start()
{
    auto window = std::make_unique<MainWindow>();
    window->init();
    window->show();
    return window;
}

void trigger(MainWindow& window, const char* action)
{
    auto* found = window.findChild<QAction*>(QLatin1String(action));
    QVERIFY2(found, action);
    found->trigger();
}

// File > New on an empty window: the wizard, one account, no income, Finish.
void runWizard(MainWindow& window)
{
    bool finished = false;
    whenModal<StartWizardDialog>(
        [&](StartWizardDialog* wizard) {
            wizard->btnNext->click();
            whenModal<AccountPropertiesDialog>([](AccountPropertiesDialog* dialog) {
                typeInto(dialog->name, QStringLiteral("Checking"));
                typeInto(dialog->startBal, QStringLiteral("100"));
                dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
            });
            wizard->btnAddAccount->click();
            wizard->btnNext->click();
            // The plan the wizard shows on leaving the income page.
            whenModal<APlanDialog>([](APlanDialog* plan) { plan->reject(); });
            wizard->btnNext->click();
            finished = wizard->btnNext->text() == QLatin1String("&Finish");
            wizard->btnNext->click();
        },
        100000);
    trigger(window, "actionFileNew");
    QVERIFY(finished);
    QCOMPARE(BudgetFixture::accountNames(window.document), QStringList{"Checking"});
}

// File > Save As, the name chosen in its dialog; a budget there is replaced.
void saveAs(MainWindow& window, const QString& path)
{
    whenModal<QFileDialog>([path](QFileDialog* dialog) {
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    trigger(window, "actionFileSaveAs");
    QCOMPARE(window.fileSession().currentPath(), path);
    QVERIFY(!window.document.modified);
}

// File > Settings, the Backup page: backups on into the folder, or only looked at.
bool backupPage(MainWindow& window, const QString& folder = QString())
{
    bool shownOn = false;
    whenModal<ConfigDialog>([&](ConfigDialog* dialog) {
        dialog->tabWidget->setCurrentWidget(dialog->tabBck);
        shownOn = dialog->groupBoxBackup->isChecked();
        if (folder.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->groupBoxBackup->setChecked(true);
        dialog->editBackupDirectory->setText(QDir::toNativeSeparators(folder));
        dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    trigger(window, "actionFileSettings");
    return shownOn;
}

QStringList backupsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.backup-*.vmq")}, QDir::Files, QDir::Name);
}

} // namespace

class TestBudgetOptions : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // Every case starts as a first start on this home.
        QFile::remove(storePath());
    }

    void backupOptionsStayTheBudgets_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("made by the wizard") << "wizard";
        QTest::newRow("restored from its backup by Save As over it") << "restored";
        QTest::newRow("copied to a new name") << "copied";
    }

    // Backups turned on for a budget stay on at the next start, Settings shows them on, and
    // the first save after it adds a generation.
    void backupOptionsStayTheBudgets()
    {
        QFETCH(QString, how);
        const QString budget = dir->filePath(QStringLiteral("household.vmq"));
        const QString folder = dir->filePath(QStringLiteral("bak"));
        QVERIFY(QDir().mkpath(folder));
        {
            auto window = start();
            runWizard(*window);
            MessageBoxLog boxes;
            saveAs(*window, budget);
            QVERIFY(!backupPage(*window, folder));
            BudgetFixture::addAccount(window->document, QStringLiteral("Savings"));
            trigger(*window, "actionFileSave");
            QCOMPARE(backupsIn(folder).size(), 1);
            trigger(*window, "actionFileExit");
            QVERIFY(!window->isVisible());
            QCOMPARE(boxes.boxes(), QStringList());
        }

        QString reopened = budget;
        if (how == QLatin1String("restored")) {
            auto window = start();
            QCOMPARE(window->fileSession().currentPath(), budget);
            MessageBoxLog boxes;
            window->openFile(folder + QLatin1Char('/') + backupsIn(folder).first());
            saveAs(*window, budget);
            trigger(*window, "actionFileExit");
            QCOMPARE(boxes.boxes(), QStringList());
        } else if (how == QLatin1String("copied")) {
            reopened = dir->filePath(QStringLiteral("household 2027.vmq"));
            QVERIFY(QFile::copy(budget, reopened));
            auto window = start();
            MessageBoxLog boxes;
            window->openFile(reopened);
            QCOMPARE(window->fileSession().currentPath(), reopened);
            trigger(*window, "actionFileExit");
            QCOMPARE(boxes.boxes(), QStringList());
        }

        auto window = start();
        MessageBoxLog boxes;
        QCOMPARE(window->fileSession().currentPath(), reopened);
        QVERIFY(SettingsKeys::value(window->document.settings, SettingsKeys::BackupOn).toBool());
        QVERIFY(backupPage(*window));
        const QStringList before = backupsIn(folder);
        const QByteArray saved = contentsOf(reopened);
        BudgetFixture::addAccount(window->document, QStringLiteral("Rent"));
        trigger(*window, "actionFileSave");
        QVERIFY(!window->document.modified);
        const QStringList after = backupsIn(folder);
        QCOMPARE(after.size(), before.size() + 1);
        // The newest generation is the budget as it was before this save.
        QCOMPARE(contentsOf(window->fileSession().backupName(1)), saved);
        trigger(*window, "actionFileExit");
        QCOMPARE(boxes.boxes(), QStringList());
    }

    void failedSettingsWriteAtCloseIsTold_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("error");
        QTest::newRow("open: disk full") << int(OvWriteStep::Open) << ENOSPC;
        QTest::newRow("write: disk full") << int(OvWriteStep::Write) << ENOSPC;
        QTest::newRow("write: quota") << int(OvWriteStep::Write) << EDQUOT;
        QTest::newRow("sync: input/output") << int(OvWriteStep::Sync) << EIO;
        QTest::newRow("close: input/output") << int(OvWriteStep::Close) << EIO;
        QTest::newRow("rename: no permission") << int(OvWriteStep::Rename) << EACCES;
    }

    // Exit with a setting changed while the settings file cannot be written: one box says so
    // while the window is there, the old file stays whole and nothing is left beside it.
    void failedSettingsWriteAtCloseIsTold()
    {
        QFETCH(int, step);
        QFETCH(int, error);
        const QString store = storePath();
        {
            auto first = start();
            trigger(*first, "actionFileExit");
        }
        const QByteArray before = contentsOf(store);
        QVERIFY(before.contains("Version=2"));

        auto window = start();
        SettingsKeys::setValue(window->document.settings, SettingsKeys::AutoSave, true);
        QStringList shown;
        {
            MessageBoxLog boxes;
            ovFailSafeWritesAt(OvWriteStep(step), error);
            trigger(*window, "actionFileExit");
            ovFailSafeWritesAt(OvWriteStep::Open, 0);
            shown = boxes.boxes(QStringLiteral("|"));
        }
        QVERIFY(!window->isVisible());
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(
                     QStringLiteral("Settings|Velmora could not save its settings to \"%1\": ")
                         .arg(QDir::toNativeSeparators(store))),
                 qPrintable(shown.first()));
        QVERIFY2(
            shown.first().contains(QStringLiteral("are lost, among them the backup options of any budget")),
            qPrintable(shown.first()));
        QCOMPARE(contentsOf(store), before);
        const QDir folder = QFileInfo(store).dir();
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Velmora.conf")});

        // Told once: the window's end neither writes again nor leaves word for the next start.
        window.reset();
        QCOMPARE(contentsOf(store), before);
        QVERIFY(!QFile::exists(store + QStringLiteral(".unsaved")));
    }

private:
    std::unique_ptr<QTemporaryDir> dir;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestBudgetOptions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_budgetoptions.moc"
