/*
 * Exercises the main window's tab view of ledger pages. Each test gets a new shown and active
 * MainWindow from init, whose document holds two accounts, one group and one envelope added
 * through its account and envelope lists, and cleanup destroys that window again. Pages are opened
 * with openAccountView and openEnvelopeView. The tests then check the tab count, the tab texts,
 * the current index and which widget holds keyboard focus. Tests that raise a dialog register a
 * whenModal handler before the call that opens it, and that handler answers the modal widget it
 * receives.
 */
#include "app/maintabview.h"
#include "app/mainwindow.h"
#include "ledger/xaccountview.h"
#include "ledger/xenvelopeview.h"
#include "ledger/xtableview.h"
#include "panes/accountselectdialog.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <memory>

#include "tests/support/part.h"
#include "tests/support/whenmodal.h"

using testsupport::whenModal;

// The tab view inside a real main window, over a small budget: the accounts "Cash" and
// "Checking Account", the group "Banks", and the envelope "Food".
class TestMainTabView : public QObject
{
    Q_OBJECT

private:
    // Owns the window; reset in cleanup so no page or setting carries from one test into the next.
    std::unique_ptr<MainWindow> window;
    // Borrowed from the window and not owned; it dangles between cleanup and the next init.
    MainTabView* tabs = nullptr;
    // Each id stays -1 until init stores what insertAccount or insertEnvelope returned.
    qint32 cash = -1;
    qint32 checking = -1;
    qint32 group = -1;
    qint32 food = -1;

    // Opening, closing and clicking pages move keyboard focus, so most tests compare against this.
    QWidget* focused() const { return QApplication::focusWidget(); }

private slots:
    // Checking is inserted with the group's id as its first argument, which places it under Banks;
    // askForAccount relies on that shape when it walks the selection tree.
    void init()
    {
        window = std::make_unique<MainWindow>();
        window->init();
        AccountList& accounts = window->document.accounts;
        cash = accounts.insertAccount(0, Cash, 0);
        accounts.accountById(cash)->setName(QStringLiteral("Cash"));
        group = accounts.insertAccount(0, Group, 1);
        accounts.accountById(group)->setName(QStringLiteral("Banks"));
        checking = accounts.insertAccount(group, Checking, 0);
        accounts.accountById(checking)->setName(QStringLiteral("Checking Account"));
        food = window->document.envelopes.insertEnvelope(0, 0);
        window->document.envelopes.envelopeById(food)->setName(QStringLiteral("Food"));
        // The focus checks only mean something in an active window, so the test waits for
        // activation and fails if it never comes.
        tabs = window->mainTabView();
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // Destroying the window also destroys every page the test opened.
    void cleanup() { window.reset(); }

    void construction()
    {
        QVERIFY(tabs->isMovable());
        QVERIFY(tabs->tabsClosable());
        QCOMPARE(tabs->iconSize(), QSize(25, 25));
        QCOMPARE(tabs->elideMode(), Qt::ElideRight);
        QCOMPARE(tabs->tabPosition(), QTabWidget::North);
        QVERIFY(!tabs->documentMode());
    }

    // paddedTabText pads names shorter than ten characters with trailing spaces up to ten: "Cash"
    // has 4, so it gets 6 spaces; names of ten or more come back unchanged.
    void tabText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << "Cash"
                               << "Cash      ";
        QTest::newRow("ten") << "0123456789"
                             << "0123456789";
        QTest::newRow("long") << "Checking Account"
                              << "Checking Account";
    }

    void tabText()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(MainTabView::paddedTabText(name), text);
    }

    // Three opens in a row create three pages in call order, each titled with the padded name.
    void openFindsTheOpenPage()
    {
        tabs->openAccountView(cash, XViewFilterMode::ViewAll);
        tabs->openEnvelopeView(food, XViewFilterMode::ViewAll);
        tabs->openAccountView(checking, XViewFilterMode::ViewAll);
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Cash      "));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Food      "));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Checking Account"));
        QVERIFY(!tabs->tabIcon(0).isNull());
        QVERIFY(!tabs->tabIcon(1).isNull());

        // Asking again brings the open page forward with its filter.
        tabs->openAccountView(cash, XViewFilterMode::ViewPending);
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->currentIndex(), 0);
        auto* page = qobject_cast<XAccountView*>(tabs->widget(0));
        QVERIFY(page);
        QCOMPARE(page->getId(), cash);
        QCOMPARE(page->filterMode(), XViewFilterMode::ViewPending);
        QCOMPARE(focused(), page->tableView);

        // Mode 0 keeps the filter the page has.
        tabs->openAccountView(cash, XViewFilterMode::ViewAll);
        // Passing ViewAll here does not reset the filter, so this call cannot be used to clear
        // one.
        QCOMPARE(page->filterMode(), XViewFilterMode::ViewPending);

        // An envelope and an account with the same id are different pages.
        QCOMPARE(food, cash);
        tabs->openEnvelopeView(food, XViewFilterMode::ViewAll);
        QCOMPARE(tabs->count(), 3);
        // Index 1 is the Food page, so the envelope page was found rather than the Cash page.
        QCOMPARE(tabs->currentIndex(), 1);
    }

    // With pages Cash, Food and Checking: closing the middle page leaves Checking at index 1 in
    // focus, closing the last one moves focus to the new last index 1, and closing the first
    // focuses the new index 0; index 5 matches no page, so nothing closes.
    void closeFocus_data()
    {
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("focusedAfter");
        QTest::newRow("middle") << 1 << 1;
        QTest::newRow("last") << 2 << 1;
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("no page") << 5 << -1;
    }

    void closeFocus()
    {
        QFETCH(int, closed);
        QFETCH(int, focusedAfter);
        tabs->openAccountView(cash, XViewFilterMode::ViewAll);
        tabs->openEnvelopeView(food, XViewFilterMode::ViewAll);
        tabs->openAccountView(checking, XViewFilterMode::ViewAll);
        // Taken before closing so the deletion can be seen afterwards; for index 5 it starts out
        // null.
        QPointer<QWidget> page = tabs->widget(closed);
        tabs->onCloseTab(closed);
        if (focusedAfter < 0) {
            QCOMPARE(tabs->count(), 3);
            return;
        }
        QCOMPARE(tabs->count(), 2);
        QVERIFY(page.isNull()); // deleted, not just removed
        QWidget* expected = tabs->widget(focusedAfter);
        // Focus is expected on the surviving page's focus proxy, not on the page widget itself.
        QCOMPARE(focused(), expected->focusProxy());
    }

    // Escape with or without Shift, Ctrl+W and Ctrl+F4 close the current page; adding Shift to
    // Ctrl+W, a bare W or Alt+F4 leave it open.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+Escape") << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+F4") << int(Qt::Key_F4) << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Shift+W")
            << int(Qt::Key_W) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("W") << int(Qt::Key_W) << int(Qt::NoModifier) << false;
        QTest::newRow("Alt+F4") << int(Qt::Key_F4) << int(Qt::AltModifier) << false;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        tabs->openAccountView(cash, XViewFilterMode::ViewAll);
        tabs->openEnvelopeView(food, XViewFilterMode::ViewAll);
        // The event goes straight to the tab view, so the result depends on how the view itself
        // handles the key.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QApplication::sendEvent(tabs, &press);
        QCOMPARE(tabs->count(), closes ? 1 : 2);
    }

    // Pages are deleted, not just removed; a second call on an empty view changes nothing.
    void closeAll()
    {
        tabs->openAccountView(cash, XViewFilterMode::ViewAll);
        tabs->openEnvelopeView(food, XViewFilterMode::ViewAll);
        QPointer<QWidget> first = tabs->widget(0);
        tabs->closeAllTabs();
        QCOMPARE(tabs->count(), 0);
        QVERIFY(first.isNull());
        tabs->closeAllTabs();
        QCOMPARE(tabs->count(), 0);
    }

    // QTabWidget reports -1 when a click hits no tab; that call must leave focus where the click
    // on tab 0 put it.
    void tabBarClick()
    {
        tabs->openAccountView(cash, XViewFilterMode::ViewAll);
        tabs->openEnvelopeView(food, XViewFilterMode::ViewAll);
        auto* first = qobject_cast<XAccountView*>(tabs->widget(0));
        tabs->onTabBarClicked(0);
        QCOMPARE(focused(), first->tableView);
        tabs->onTabBarClicked(-1);
        QCOMPARE(focused(), first->tableView);
    }

    void askForAccount_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("tabsAfter");
        QTest::newRow("cancelled") << false << 0;
        QTest::newRow("chosen") << true << 1;
    }

    // The handler walks the tree: the top row holds Cash at row 0 and Banks at row 1, and Banks'
    // first child must carry Checking's id. The title is recorded before the cast so that a
    // different kind of modal still fails the title check.
    void askForAccount()
    {
        QFETCH(bool, accept);
        QFETCH(int, tabsAfter);
        QString title;
        QString prompt;
        const qint32 wanted = checking;
        whenModal([&, accept, wanted](QWidget* modal) {
            title = modal->windowTitle();
            auto* dialog = qobject_cast<AccountSelectDialog*>(modal);
            if (!dialog)
                return;
            prompt = dialog->label->text();
            auto* model = dialog->accountView->model();
            const QModelIndex banks = model->index(1, 0, model->index(0, 0));
            dialog->accountView->setCurrentIndex(model->index(0, 0, banks));
            QVERIFY(model->index(0, 0, banks).internalId() == quintptr(wanted));
            dialog->buttonBox->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        // The View menu action raises the dialog through the window rather than through a direct
        // call on the tab view.
        testsupport::part<QAction>(window.get(), "actionViewOpenAccount")->trigger();
        QCOMPARE(title, QStringLiteral("Select Account"));
        QCOMPARE(prompt, QStringLiteral("Please Select an Account."));
        QCOMPARE(tabs->count(), tabsAfter);
        if (accept)
            QCOMPARE(qobject_cast<XAccountView*>(tabs->widget(0))->getId(), checking);
    }

    // Each handler registers the next one before the click that raises the next modal, because
    // that modal blocks until it is answered; the order of the entries in seen shows the sequence
    // of dialogs.
    void groupIsRefused()
    {
        QStringList seen;
        whenModal<AccountSelectDialog>([&](AccountSelectDialog* dialog) {
            dialog->accountView->setCurrentIndex(dialog->accountView->model()->index(0, 0));
            whenModal<QMessageBox>([&](QMessageBox* message) {
                seen << message->windowTitle() << message->text();
                message->button(QMessageBox::Ok)->click();
                // The selection dialog stays open; cancel it.
                whenModal<AccountSelectDialog>([&](AccountSelectDialog* still) {
                    seen << still->windowTitle();
                    still->reject();
                });
            });
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        // An id of -1 makes the tab view ask for an account, which raises the selection dialog
        // answered above.
        tabs->openAccountView(-1, XViewFilterMode::ViewAll);
        QCOMPARE(seen, (QStringList{"Invalid Account",
                                    "You have selected an Account Group. You must select an Account.",
                                    "Select Account"}));
        // Refusing the group and then cancelling opens no page.
        QCOMPARE(tabs->count(), 0);
    }

    // This test registers no resources, so the background picture cannot load: the view
    // then paints its colour alone instead of scaling by a picture of no width.
    void backgroundWithoutPicture()
    {
        // Checks the premise, since with the picture loaded the pixel check would test a different
        // paint path.
        QVERIFY(!QFile::exists(QStringLiteral(":/Images/backgnd.png")));
        tabs->resize(400, 300);
        const QImage image = tabs->grab().toImage();
        // A point below the tab bar; with no page open, only the view's background is painted
        // there.
        QCOMPARE(image.pixelColor(200, 250), QColor(250, 250, 252));
    }
};

int main(int argc, char** argv)
{
    // The directory lives until main returns, and the variable is set before QApplication exists,
    // so the whole run reads and writes settings in an empty place.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    TestMainTabView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_maintabview.moc"
