#include "app/maintabview.h"
#include "app/mainwindow.h"
#include "foundation/ovstepwatch.h"
#include "ledger/xsearchreplacedialog.h"
#include "ledger/xtableview.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "model/velmoradata.h"
#include "shell/waitcursor.h"
#include "tests/app/freshmainwindow.h"
#include "tests/import/importanswerer.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"

namespace {

bool waitCursorShown()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// How often something happened, and how often under the wait cursor.
struct Tally
{
    int seen = 0;
    int waited = 0;
    void note()
    {
        ++seen;
        if (waitCursorShown())
            ++waited;
    }
};

// Notes the cursor at each modal window that shows: the dialogs and boxes that wait for the
// user.
class ShownWindows : public QObject
{
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow() && widget->isModal())
            shapes << widget->windowTitle() + QLatin1Char('=')
                          + QString::number(QApplication::overrideCursor()
                                                ? int(QApplication::overrideCursor()->shape())
                                                : -1);
        return false;
    }
    QStringList shapes;
};

} // namespace

// The long steps of the window run under the wait cursor for the whole step, and what asks the
// user on the way shows the ordinary pointer: a seam counts the cursor at each opening of a
// file and each query of the store, the store's signals at each booking or change.
class TestWaitCursor : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        clock = std::make_unique<testsupport::FixedClock>(QDate(2024, 6, 30));
        files = std::make_unique<QTemporaryDir>();
        budget =
            testsupport::BudgetFixture::writeFile(files->filePath(QStringLiteral("budget.vmq")),
                                                  {QStringLiteral("Checking"), QStringLiteral("Savings")});
        window = apptest::freshMainWindow({{QStringLiteral("AppSettings.autoUpdate"), false}});
        window->openFile(budget);
        ovWatchSteps([this](OvStep step, const QString& what) {
            if (step == OvStep::StoreQuery)
                queries.note();
            else if (what == statement)
                statementReads.note();
        });
    }

    void cleanup()
    {
        ovWatchSteps({});
        window.reset();
        files.reset();
        clock.reset();
        queries = statementReads = Tally();
    }

    // File > Import: from the statement's reading to its last booking; the options dialog
    // before it and the boxes after show the pointer, and nothing is left behind.
    void importUnderTheWaitCursor()
    {
        statement = files->filePath(QStringLiteral("statement.csv"));
        QFile file(statement);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Date,Description,Amount\n"
                   "06/15/2024,CORNER COFFEE,-3.50\n"
                   "06/16/2024,SALARY,1000.00\n"
                   "06/17/2024,BOOK SHOP,-25.00\n");
        file.close();

        Tally bookings;
        VelmoraData& document = window->document;
        connect(&document.manager, &XManager::xItemCreated, this, [&bookings] { bookings.note(); });
        connect(&document.manager, &XManager::xItemChanged, this, [&bookings] { bookings.note(); });
        ShownWindows shown;
        auto* import = window->findChild<QAction*>(QStringLiteral("actionFileImport"));
        QVERIFY(import);
        {
            importtest::Answerer answers(
                [](XImportDialog* dialog) { dialog->comboAct->setCurrentText(QStringLiteral("Checking")); });
            answers.chooseFile(statement);
            import->trigger();
        }
        QVERIFY(statementReads.seen > 0);
        QCOMPARE(statementReads.waited, statementReads.seen);
        QVERIFY(bookings.seen >= 3);
        QCOMPARE(bookings.waited, bookings.seen);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Each window that waited for the user showed the pointer, or no cursor of the
        // program's own.
        QVERIFY(!shown.shapes.isEmpty());
        for (const QString& s : shown.shapes)
            QVERIFY2(!s.endsWith(QLatin1Char('=') + QString::number(int(Qt::WaitCursor))), qPrintable(s));
    }

    // A ledger opened for the first time reads and orders its rows under the wait cursor; the
    // cursor is gone once the page shows.
    void firstLedgerOpening_data()
    {
        QTest::addColumn<bool>("account");
        QTest::newRow("account ledger") << true;
        QTest::newRow("envelope ledger") << false;
    }

    void firstLedgerOpening()
    {
        QFETCH(bool, account);
        VelmoraData& document = window->document;
        MainTabView* tabs = window->mainTabView();
        const qint32 checking = document.accounts.accountByName(QStringLiteral("Checking"))->id;
        const qint32 envelope = testsupport::BudgetFixture::addEnvelope(document, QStringLiteral("Food"));
        const auto open = [&] {
            if (account)
                tabs->openAccountView(checking, XViewFilterMode::ViewAll);
            else
                tabs->openEnvelopeView(envelope, XViewFilterMode::ViewAll);
        };
        const int pages = tabs->count();
        open();
        QCOMPARE(tabs->count(), pages + 1);
        QVERIFY(queries.seen > 0);
        QCOMPARE(queries.waited, queries.seen);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Replace All writes every changed record under the wait cursor; the dialog before it and
    // the count after show the pointer.
    void replaceAllUnderTheWaitCursor()
    {
        VelmoraData& document = window->document;
        const qint32 checking = document.accounts.accountByName(QStringLiteral("Checking"))->id;
        for (int i = 0; i < 5; ++i)
            testsupport::BudgetFixture::addSimple(document, checking, 0, QDate(2024, 6, 1 + i), -100 - i,
                                                  QStringLiteral("Corner Shop %1").arg(i));
        XAccountView* page = apptest::accountPage(*window, checking);
        QVERIFY(page);
        Tally writes;
        connect(&document.manager, &XManager::xItemChanged, this, [&writes] { writes.note(); });
        ShownWindows shown;
        testsupport::whenModal<XSearchReplaceDialog>([](XSearchReplaceDialog* dialog) {
            dialog->edFindText->setText(QStringLiteral("corner shop"));
            dialog->edReplaceText->setText(QStringLiteral("Grocer"));
            dialog->accept();
            testsupport::whenModal<QMessageBox>([](QMessageBox* box) { box->accept(); });
        });
        page->tableView->onSearchReplace();
        QCOMPARE(writes.seen, 5);
        QCOMPARE(writes.waited, writes.seen);
        QCOMPARE(shown.shapes.size(), 2);
        for (const QString& s : shown.shapes)
            QVERIFY2(!s.endsWith(QLatin1Char('=') + QString::number(int(Qt::WaitCursor))), qPrintable(s));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A question asked under the wait cursor shows the pointer while it is open, and the wait
    // cursor again once it is answered.
    void questionShowsThePointer()
    {
        int during = -1;
        bool after = false;
        {
            const WaitCursor cursor;
            testsupport::whenModal<QMessageBox>([&during](QMessageBox* box) {
                during = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
                box->accept();
            });
            QMessageBox::question(window.get(), QStringLiteral("Question"), QStringLiteral("Go on?"));
            after = waitCursorShown();
        }
        QCOMPARE(during, int(Qt::ArrowCursor));
        QVERIFY(after);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

private:
    std::unique_ptr<testsupport::FixedClock> clock;
    std::unique_ptr<QTemporaryDir> files;
    std::unique_ptr<MainWindow> window;
    QString budget;
    QString statement;
    Tally queries;
    Tally statementReads;
};

QTEST_MAIN(TestWaitCursor)
#include "tst_waitcursor.moc"
