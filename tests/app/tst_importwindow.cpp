/*
 * Drives the main window's File > Import action against statement files and against a ledger
 * exported to CSV, then checks the transactions that end up in the accounts. Before each test,
 * init creates a fixed clock, a temporary directory holding a budget file with one account,
 * "Checking", and a fresh main window that opens that file. cleanup tears these down in reverse
 * order. hostileStatements seeds and saves cleared rows, places a statement file, answers the
 * import dialogs, compares rows before and after, and rereads the saved file.
 * ledgerExportReadsBack exports Checking under a given default locale and imports the file into a
 * second account, expecting identical rows.
 */
#include "app/mainwindow.h"
#include "foundation/ovdatefield.h"
#include "ledger/xaccountview.h"
#include "ledger/xtableprint.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "model/velmoradata.h"
#include "model/xtemplate.h"
#include "tests/app/freshmainwindow.h"
#include "tests/import/hostilestatements.h"
#include "tests/import/importanswerer.h"
#include "tests/support/answerdialogs.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/localesample.h"
#include "tests/support/whenmodal.h"

// Hostile statement files taken through the real main window's File > Import, on a budget
// opened from its data file: each is refused with its message or imported as stated, the
// budget keeps its cleared history, and what the window then saves opens again.
class TestImportWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hostileStatements_data();
    void hostileStatements();
    void ledgerExportReadsBack_data();
    void ledgerExportReadsBack();

private:
    // The account's transactions, "date|payee|amount" or "date|payee|state", sorted.
    static QStringList rows(VelmoraData& document, bool clearedState);
    void addCleared(const QDate& date, const QString& payee, qint64 amount);

    // Created first in init and reset last in cleanup, so it outlives the window.
    std::unique_ptr<testsupport::FixedClock> clock;
    // Holds the budget, statement and ledger files; it is reset after the window, so files stay in
    // place while the window closes.
    std::unique_ptr<QTemporaryDir> files;
    std::unique_ptr<MainWindow> window;
    // Path of the budget that init writes and the window opens; hostileStatements checks the
    // current path against it and rereads it at the end.
    QString budget;
};

void TestImportWindow::init()
{
    clock = std::make_unique<testsupport::FixedClock>(QDate(2024, 6, 30));
    files = std::make_unique<QTemporaryDir>();
    // The budget's only account is "Checking", which every helper and test addresses by name.
    budget = testsupport::BudgetFixture::writeFile(files->filePath(QStringLiteral("budget.vmq")),
                                                   {QStringLiteral("Checking")});
    window = apptest::freshMainWindow({{QStringLiteral("AppSettings.autoUpdate"), false}});
    window->openFile(budget);
}

void TestImportWindow::cleanup()
{
    // Reset in reverse order of creation: the window goes before the directory holding its open
    // budget, and the clock goes last.
    window.reset();
    files.reset();
    clock.reset();
}

// Looks the account up by name on each call, so the same helper works on the window's document and
// on a separately loaded one.
QStringList TestImportWindow::rows(VelmoraData& document, bool clearedState)
{
    return importtest::accountRows(
        document.manager, document.accounts.accountByName(QStringLiteral("Checking"))->id, clearedState);
}

// Writes to the window's live document only; hostileStatements saves afterwards so the file
// carries these rows too.
void TestImportWindow::addCleared(const QDate& date, const QString& payee, qint64 amount)
{
    VelmoraData& document = window->document;
    importtest::addCleared(document.manager, document.accounts.accountByName(QStringLiteral("Checking"))->id,
                           date, payee, amount);
}

void TestImportWindow::hostileStatements_data()
{
    // Columns and rows come from the shared hostile set: name, kind, bytes, the boxes expected
    // after Options, and the rows expected to be added.
    importtest::addHostileColumns();
}

void TestImportWindow::hostileStatements()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, seen);
    QFETCH(QStringList, added);
    // Precondition: init's openFile made the fixture the current file; otherwise the save and
    // reread below would use another file.
    QCOMPARE(window->currentPath(), budget);
    // One cleared row far older than the fixed date and one ten days before it; their cleared
    // states, captured below, must survive the import.
    addCleared(QDate(2010, 3, 1), QStringLiteral("OLD RENT"), -77700);
    addCleared(QDate(2024, 6, 20), QStringLiteral("LATER"), -777);
    // Saved before importing, so the final reread can only match if the file already held these
    // rows.
    QVERIFY(window->saveFile(false));
    const QStringList before = rows(window->document, false);
    const QStringList states = rows(window->document, true);

    const QString path = files->filePath(name);
    // The kind decides how the bytes are placed at the path; the existence check later also
    // accepts a symbolic link.
    PLACE_HOSTILE_STATEMENT(kind, path, bytes);
    auto* import = window->findChild<QAction*>(QStringLiteral("actionFileImport"));
    QVERIFY(import);
    QStringList shown;
    {
        // Fills the options dialog: the target is Checking, and delete-file is ticked, so the
        // file's survival checked below shows the import kept it.
        importtest::Answerer answers([](XImportDialog* dialog) {
            dialog->comboAct->setCurrentText(QStringLiteral("Checking"));
            dialog->checkboxDeleteFile->setChecked(true);
        });
        // Queued before trigger, so the file dialog that the action opens receives this path.
        answers.chooseFile(path);
        import->trigger();
        // Read while the answerer is alive; its scope ends before the checks run.
        shown = answers.seen();
    }
    // The first two windows are always "Import Data" and "Options"; what follows is normalised
    // with the path before comparing.
    QCOMPARE(shown.mid(0, 2), (QStringList{"Import Data", "Options"}));
    QCOMPARE(importtest::shownAfterOptions(shown.mid(2)), importtest::expectedBoxes(seen, path));

    // An import only adds rows: the expectation is the earlier rows plus this data row's
    // additions, sorted the way rows() sorts them.
    QStringList expected = before + added;
    expected.sort();
    QCOMPARE(rows(window->document, false), expected);
    // Each earlier "date|payee|state" must still be present; containment allows for the rows the
    // import added.
    for (const QString& state : states)
        QVERIFY2(rows(window->document, true).contains(state), qPrintable(state));
    // A refused file stays, and so does one with a line that was left out.
    QVERIFY(QFileInfo(path).isSymLink() || QFileInfo::exists(path));

    // What the window saves now, the next start opens, with the same transactions.
    QVERIFY(window->saveFile(false));
    // A separate document loads the saved file, the way the next start would.
    VelmoraData reread;
    reread.load(budget);
    QCOMPARE(rows(reread, false), expected);
}

// A ledger exported in the user's locale imports into another account with every date,
// payee and amount as it was, through File > Import with the order of day and month the
// locale writes ticked as the user would tick it.
void TestImportWindow::ledgerExportReadsBack_data()
{
    QTest::addColumn<QLocale>("locale");
    for (const char* name : {"ar_EG", "ar_SA", "fa_IR", "bn_BD", "ne_NP", "hu_HU", "sv_SE", "en_GB", "en_US"})
        QTest::newRow(name) << QLocale(QString::fromLatin1(name));
    for (const QLocale& locale : testsupport::localeSample())
        QTest::newRow(qPrintable(locale.name() + QLatin1Char(' ') + locale.bcp47Name())) << locale;
}

void TestImportWindow::ledgerExportReadsBack()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    // Decides the reverse-dates tick, as a user reading this locale's dates would.
    const bool dayFirst = dateOrderText() == QLatin1String("day first");
    VelmoraData& document = window->document;
    // Dates cover year-end, leap day, a day over 12, and 5 January, whose day and month could
    // swap. Amounts are -100 times the day: 5 January gives -500.
    for (const QDate& date : {QDate(2023, 12, 31), QDate(2024, 1, 5), QDate(2024, 2, 29), QDate(2024, 6, 13)})
        addCleared(date, QStringLiteral("Shop %1").arg(date.day()), -100 * date.day());
    // Added after the rows, so the Copy account starts empty and receives only the import.
    const qint32 copy = testsupport::BudgetFixture::addAccount(document, QStringLiteral("Copy"));
    XAccountView* page =
        apptest::accountPage(*window, document.accounts.accountByName(QStringLiteral("Checking"))->id);
    QVERIFY(page);
    const QString path = files->filePath(QStringLiteral("ledger.csv"));
    // Queued before exportCsv opens its save dialog, so the export lands in the temporary
    // directory.
    testsupport::answerFileDialog(path);
    QVERIFY(XTablePrint(*page->tableView).exportCsv(window.get()));

    auto* import = window->findChild<QAction*>(QStringLiteral("actionFileImport"));
    QVERIFY(import);
    QStringList shown;
    {
        importtest::Answerer answers([dayFirst](XImportDialog* dialog) {
            dialog->comboAct->setCurrentText(QStringLiteral("Copy"));
            dialog->checkboxReverseDates->setChecked(dayFirst);
        });
        answers.chooseFile(path);
        import->trigger();
        shown = answers.seen();
    }
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const QStringList exported = rows(document, false);
    QStringList imported = importtest::accountRows(document.manager, copy, false);
    // On an empty import, the failure message lists the dialog titles that were shown.
    QVERIFY2(!imported.isEmpty(), qPrintable(shown.join(QLatin1String(" | "))));
    QCOMPARE(imported, exported);
}

QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
