// The editor and the reports that the panes ask the main window for, run by the real
// window: each opens over the pane's view on the pane's own tree model, and the zero-out's
// editor stores the prepared transfer.
#include "app/mainwindow.h"
#include "ledger/xitemdialog.h"
#include "panes/accountlistview.h"
#include "panes/accountlistwidget.h"
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

#include "tests/app/freshmainwindow.h"
#include "tests/panes/zeroouthelpers.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/whenmodal.h"

using panestest::book;
using panestest::idNamed;
using panestest::sumUpTo;
using testsupport::BudgetFixture;
using testsupport::whenModal;

// Each case runs on a new main window, so a report or transfer left by one row cannot reach the
// next.
class TestPaneDialogs : public QObject
{
    Q_OBJECT

private:
    // Built in init and destroyed in cleanup, so it is empty between cases.
    std::unique_ptr<MainWindow> window;

    // Valid only between init and cleanup, while the window exists.
    VelmoraData& doc() { return window->document; }

private slots:
    void init()
    {
        window = apptest::freshMainWindow();
        // Every case starts with one account named Bank in the new document.
        BudgetFixture::addAccount(doc(), QStringLiteral("Bank"));
    }

    void cleanup() { window.reset(); }

    // pane 0 is the account pane and its print button, pane 1 the envelope pane and the
    // entry of its print menu that carries the data.
    void reports_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("dialog");
        // Rows give the pane (0 account, 1 envelope), the print entry number sent as the action's
        // data, and the report class expected.
        QTest::newRow("account balance") << 0 << 0 << "AccountBalanceDialog";
        QTest::newRow("envelope activity") << 1 << 1 << "EnvelopeActivityDialog";
        QTest::newRow("envelope summary") << 1 << 2 << "EnvelopeSummaryDialog";
    }

    void reports()
    {
        QFETCH(int, pane);
        QFETCH(int, entry);
        QFETCH(QString, dialog);
        // The account pane's list view is cast to QTreeView so that both panes can be compared
        // through the same pointer below.
        QTreeView* view = pane == 0 ? static_cast<QTreeView*>(window->accountListWidget()->listView)
                                    : window->envelopeListWidget()->view;
        QString shown;
        QWidget* parent = nullptr;
        QAbstractItemModel* tree = nullptr;
        // Armed before the trigger so it is in place when the report opens, and it records the
        // report's class, parent and tree model.
        whenModal<QDialog>([&](QDialog* report) {
            shown = QString::fromLatin1(report->metaObject()->className());
            parent = report->parentWidget();
            // The tree stays null when the report has no QTreeView, so the model comparison then
            // fails.
            if (auto* treeView = report->findChild<QTreeView*>())
                tree = treeView->model();
            // Rejecting closes the report, so the trigger below can return.
            report->reject();
        });
        if (pane == 0) {
            window->accountListWidget()->buttonActPrintMenu->click();
        } else {
            // The action's data carries the entry number from the row, 1 for activity and 2 for
            // summary.
            QAction action;
            action.setData(entry);
            window->envelopeListWidget()->view->doPrintAction(&action);
        }
        QCOMPARE(shown, dialog);
        QCOMPARE(parent, static_cast<QWidget*>(view));
        // The report's tree has to show the pane's own model, not a copy.
        QCOMPARE(tree, view->model());
    }

    // The zero-out button runs the whole command: the editor receives the prepared
    // transfer, and Save & Close stores it.
    void zeroOutThroughEditor()
    {
        // Today is pinned to 2024-03-15, so the zero-out works from a fixed date.
        testsupport::FixedClock clock(QDate(2024, 3, 15));
        for (const char* name : {"Groceries", "Fuel", "Savings"})
            BudgetFixture::addEnvelope(doc(), QString::fromLatin1(name));
        book("Groceries", 12000, QDate(2024, 2, 29));
        // The March 1 booking falls after February 29 and is not zeroed, so Groceries ends at
        // 12000 - 1000 - 12000 = -1000.
        book("Groceries", -1000, QDate(2024, 3, 1));
        book("Fuel", -3000);
        book("Savings", 500);
        EnvelopeListWidget* pane = window->envelopeListWidget();
        // Clearing first means only Groceries and Fuel are selected, and Savings takes the money.
        pane->view->clearSelection();
        for (const char* name : {"Groceries", "Fuel"})
            pane->view->selectionModel()->select(pane->model->indexOfId(idNamed(QString::fromLatin1(name))),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        XTemplate received;
        QString title;
        QWidget* parent = nullptr;
        // Savings is given as the answer, and the lambda passed here arms the handler for the
        // transfer editor.
        panestest::answerZeroOut(QStringLiteral("Savings"), nullptr, [&]() {
            whenModal<XItemDialog>([&](XItemDialog* editor) {
                received = editor->baseTemplate;
                title = editor->xType->currentText();
                parent = editor->parentWidget();
                // The Close button of the editor's box is the one that stores the transfer.
                editor->buttonBox->button(QDialogButtonBox::Close)->click();
            });
        });
        pane->buttonZeroEnvelopes->click();
        QCOMPARE(title, QStringLiteral("Multiple Envelope Transfer"));
        QCOMPARE(parent, static_cast<QWidget*>(pane->view));
        QCOMPARE(received.type, qint32(EnvMult));
        QCOMPARE(received.envelope, idNamed(QStringLiteral("Savings")));
        // 12000 from Groceries plus -3000 from Fuel is 9000, the amount that reaches Savings.
        QCOMPARE(received.amount, qint64(9000));
        QCOMPARE(received.envKidList.size(), 2);
        QCOMPARE(received.envKidList.at(0).amount, qint64(12000));
        QCOMPARE(received.envKidList.at(1).amount, qint64(-3000));
        QCOMPARE(sumUpTo("Groceries", QDate(2024, 2, 29)), qint64(0));
        QCOMPARE(sumUpTo("Fuel", QDate(2024, 2, 29)), qint64(0));
        QCOMPARE(doc().envelopes.envelopeByName(QStringLiteral("Groceries"))->balance(), qint64(-1000));
        // Savings held 500, and 500 + 9000 = 9500.
        QCOMPARE(doc().envelopes.envelopeByName(QStringLiteral("Savings"))->balance(), qint64(9500));
    }
};

// Expands to a main that runs each slot of TestPaneDialogs.
QTEST_MAIN(TestPaneDialogs)
#include "tst_panedialogs.moc"
