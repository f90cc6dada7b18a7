#include "app/commandblock.h"
#include "app/mainwindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#include "shell/maintabviewface.h"
#include "tests/import/importanswerer.h"
#include "tests/support/budgetfixture.h"

// A statement file that a second start posts reaches the running window's account at an
// idle tick, through the options dialog and the checkpoint notice.
class TestImportPosted : public QObject
{
    Q_OBJECT

private slots:
    void postedStatementEndsInTheAccount();
    void firstImportsCheckpointIsItsFile();
};

void TestImportPosted::postedStatementEndsInTheAccount()
{
    QVERIFY(CommandBlock::setUp(nullptr));

    auto window = std::make_unique<MainWindow>();
    VelmoraSettings& settings = window->document.settings;
    settings.appSettings.clear();
    settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdate"), false);
    window->init();
    const qint32 account =
        testsupport::BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
    window->document.setModified(false);

    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("posted.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Date,Description,Amount\n06/03/24,COFFEE SHOP,-4.50\n06/04/24,PAYROLL,1200.00\n");
    file.close();

    // What a second start writes into the block before it ends.
    QVERIFY(CommandBlock::post(CommandBlock::Csv, path));
    // The window imports what it took from the block as it always does; the dialogs are
    // answered from the moment the import begins.
    std::optional<importtest::Answerer> answers;
    QString taken;
    window->setPostedFileImport([&](const QString& posted) {
        taken = posted;
        answers.emplace([](XImportDialog* dialog) {
            dialog->comboAct->setCurrentText(QStringLiteral("Checking"));
            dialog->checkboxDeleteFile->setChecked(true);
        });
        window->importFileByPath(posted);
    });
    // The idle timer runs as in the program.
    window->startIdleAction();
    QTRY_VERIFY_WITH_TIMEOUT(answers && answers->seen().size() >= 3, 20000);
    window->idleTimer()->stop();
    const QStringList seen = answers->seen();
    answers.reset();

    QCOMPARE(taken, path);
    QCOMPARE(seen.value(0), QStringLiteral("Options"));
    QCOMPARE(seen.value(1), QStringLiteral("Import Checkpoint"));
    QStringList rows;
    const XManager& manager = window->document.manager;
    for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
        const XData& record = manager.data(xid);
        if (!record.isFree() && record.account == account)
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(record.date.toString(Qt::ISODate), XData::text(record.pyto))
                        .arg(record.amount)
                        .arg(record.imported);
    }
    rows.sort();
    QCOMPARE(rows, (QStringList{"2024-06-03|COFFEE SHOP|-450|1", "2024-06-04|PAYROLL|120000|1"}));
    // The checkpoint was taken first, the account's ledger is open, the file is gone and
    // the command is taken.
    QVERIFY(!window->checkpointPath().isEmpty());
    QCOMPARE(window->tabView()->count(), 1);
    QVERIFY(!QFile::exists(path));
    qint32 command = -1;
    QString postedPath;
    QVERIFY(CommandBlock::read(&command, &postedPath));
    QCOMPARE(command, qint32(CommandBlock::None));
}

// An account's first import stores its options as the dialog closes; the budget on disk is
// still the one open, so the checkpoint is a copy of its file, not the budget written anew
// (and restored, it is the budget as it was, not changed).
void TestImportPosted::firstImportsCheckpointIsItsFile()
{
    auto window = std::make_unique<MainWindow>();
    VelmoraSettings& settings = window->document.settings;
    settings.appSettings.clear();
    settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdate"), false);
    window->init();
    testsupport::BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
    QTemporaryDir files;
    const QString budget = files.filePath(QStringLiteral("budget.vmq"));
    window->document.save(budget);
    window->openFile(budget);
    QVERIFY(!window->document.modified);
    const QString path = files.filePath(QStringLiteral("first.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Date,Description,Amount\n06/03/24,COFFEE SHOP,-4.50\n");
    file.close();
    {
        importtest::Answerer answers(
            [](XImportDialog* dialog) { dialog->comboAct->setCurrentText(QStringLiteral("Checking")); });
        window->importFileByPath(path);
    }
    QVERIFY(window->document.modified);
    QFile written(budget);
    QFile checkpoint(window->checkpointPath());
    QVERIFY(written.open(QIODevice::ReadOnly) && checkpoint.open(QIODevice::ReadOnly));
    QVERIFY2(written.readAll() == checkpoint.readAll(), "the checkpoint is not a copy of the budget's file");
    window->fileSession().restoreCheckpoint();
    QVERIFY(!window->document.modified);
    window->document.setModified(false);
}

QTEST_MAIN(TestImportPosted)
#include "tst_importposted.moc"
