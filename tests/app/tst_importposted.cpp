#include "app/commandblock.h"
#include "app/filetypeof.h"
#include "app/mainwindow.h"
#include "import/statementkinds.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#include "shell/maintabviewface.h"
#include "tests/import/importanswerer.h"
#include "tests/support/budgetfixture.h"

// A statement file that a second start posts reaches the running window's account at an
// idle tick, through the options dialog and the checkpoint notice; so does one of a kind
// planted beside the rows of the table of statement kinds, read by its own reader.
class TestImportPosted : public QObject
{
    Q_OBJECT

private slots:
    void postedStatementEndsInTheAccount_data();
    void postedStatementEndsInTheAccount();
    void firstImportsCheckpointIsItsFile();
};

namespace {

// The reader of the planted kind: a line "yyyy-MM-dd|payee|hundredths" for each record.
XImportList readBarStatement(const QString& path, bool, StatementSkips*, StatementOutline*,
                             const StatementHistory*)
{
    XImportList items;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return items;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('|');
        if (fields.size() != 3)
            continue;
        XImportItem item;
        item.date = QDate::fromString(QString::fromUtf8(fields.at(0)), Qt::ISODate);
        item.pyto = QString::fromUtf8(fields.at(1));
        item.amount = fields.at(2).toLongLong();
        items.append(item);
    }
    return items;
}

// A fourth kind, numbered after every other sort of file.
constexpr StatementKind barKind{{"vbar"}, &readBarStatement, 8, importtexts::velmoraFoundNoLineDate};

} // namespace

void TestImportPosted::postedStatementEndsInTheAccount_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("planted");
    QTest::addColumn<int>("command");
    QTest::newRow("csv") << "posted.csv"
                         << QByteArray("Date,Description,Amount\n06/03/24,COFFEE SHOP,-4.50\n"
                                       "06/04/24,PAYROLL,1200.00\n")
                         << false << int(CommandBlock::Csv);
    QTest::newRow("a planted fourth kind")
        << "posted.VBAR" << QByteArray("2024-06-03|COFFEE SHOP|-450\n2024-06-04|PAYROLL|120000\n") << true
        << 8;
}

void TestImportPosted::postedStatementEndsInTheAccount()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, planted);
    QFETCH(int, command);
    // Planted before the window, whose poller reads the block on a thread of its own, and
    // let go after it.
    std::optional<PlantedStatementKind> plant;
    if (planted)
        plant.emplace(barKind);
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
    const QString path = files.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // What a second start writes into the block before it ends: the command of the file's
    // kind.
    QCOMPARE(fileTypeOf(path), command);
    QVERIFY(CommandBlock::post(fileTypeOf(path), path));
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
    qint32 left = -1;
    QString postedPath;
    QVERIFY(CommandBlock::read(&left, &postedPath));
    QCOMPARE(left, qint32(CommandBlock::None));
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
