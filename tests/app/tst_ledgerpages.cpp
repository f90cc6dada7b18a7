/*
 * Exercises the account and envelope ledger pages and their XTableView inside a shown MainWindow.
 * init pins "today" to 15 June 2024, builds and shows the window, clears application settings,
 * inserts the accounts Cash and Bank and the envelopes Food, Produce under Food, and Rent, then
 * adds three simple Cash/Food transactions on June 1–3. Their ids are kept in xids, and cleanup
 * destroys the window and resets the date. Helpers open pages through the main tab view and read
 * columns or cleared states back from the model and the document. The tests cover column layout
 * and stored widths, keys and mouse clicks, new and delete with their dialogs, web search
 * addresses, balance labels and tabs, filter modes, and closing on deletion.
 */
#include "app/mainwindow.h"
#include "app/maintabview.h"
#include "ledger/xaccountview.h"
#include "ledger/xenvelopeview.h"
#include "ledger/xitemdialog.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "model/xmanager.h"
#include "panes/accountlistmodel.h"
#include "panes/accountlistwidget.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "foundation/ovdate.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/urlrecorder.h"
#include "tests/support/whenmodal.h"

using testsupport::whenModal;

// The ledger pages and their table inside a real main window, over a small budget: the
// accounts "Cash" and "Bank", the envelopes "Food" > "Produce" and "Rent", and three
// simple transactions in Cash and Food.
class TestLedgerPages : public QObject
{
    Q_OBJECT

private:
    // Recreated by every init, so no page or setting carries over between tests.
    std::unique_ptr<MainWindow> window;
    // Taken from the window after init fills the document; every page is opened through it.
    MainTabView* tabs = nullptr;
    // The ids of the accounts and envelopes stay -1 until init inserts them.
    qint32 cash = -1;
    qint32 bank = -1;
    qint32 food = -1;
    qint32 produce = -1;
    qint32 rent = -1;
    // Insertion order: Pay (June 1, +10000), Market (June 2, -2500), Baker (June 3, -1000). This
    // is also the ledger's date order, so index i is row i.
    QList<qint32> xids;

    VelmoraData& doc() { return window->document; }

    // The amount is in hundredths: 10000 shows as 100.00, so the three rows give the 65.00 balance
    // checked later.
    qint32 simple(qint32 account, qint32 envelope, int day, qint64 amount, const QString& pyto)
    {
        return testsupport::BudgetFixture::addSimple(doc(), account, envelope, QDate(2024, 6, day), amount,
                                                     pyto);
    }

    // Null if the current tab is not an account view. Otherwise pending events run once before the
    // page is returned, unlike openEnvelope.
    XAccountView* openAccount(qint32 id)
    {
        tabs->openAccountView(id, XViewFilterMode::ViewAll);
        auto* page = qobject_cast<XAccountView*>(tabs->currentWidget());
        if (page)
            QTest::qWait(0);
        return page;
    }

    XEnvelopeView* openEnvelope(qint32 id)
    {
        tabs->openEnvelopeView(id, XViewFilterMode::ViewAll);
        return qobject_cast<XEnvelopeView*>(tabs->currentWidget());
    }

    // The view's own model member hides the item view's accessor of the same name.
    static QAbstractItemModel* table(XTableView* view) { return static_cast<QTableView*>(view)->model(); }

    // Visible column indexes in ascending order, counted over the underlying model's columns.
    static QList<int> shownColumns(XTableView* view)
    {
        QList<int> shown;
        for (int c = 0; c < table(view)->columnCount(); ++c)
            if (!view->isColumnHidden(c))
                shown << c;
        return shown;
    }

    // Read from the document, not the view, so it reflects what was stored.
    int clearedState(qint32 xid, XDataField field)
    {
        return doc().manager.item(xid)->getField(field).toInt();
    }

private slots:
    void init()
    {
        // Cleanup passes a null date to undo this.
        setOvToday(QDate(2024, 6, 15));
        window = std::make_unique<MainWindow>();
        window->init();
        // Starts each test from empty application settings, so column, width and search keys come
        // only from the test's own setValue calls.
        doc().settings.appSettings.clear();
        AccountList& accounts = doc().accounts;
        cash = accounts.insertAccount(0, Cash, 0);
        accounts.accountById(cash)->setName(QStringLiteral("Cash"));
        bank = accounts.insertAccount(0, Checking, 1);
        accounts.accountById(bank)->setName(QStringLiteral("Bank"));
        EnvelopeList& envelopes = doc().envelopes;
        food = envelopes.insertEnvelope(0, 0);
        envelopes.envelopeById(food)->setName(QStringLiteral("Food"));
        // Produce is inserted under Food; envelopePageFollowsDescendants relies on the Food page
        // counting it.
        produce = envelopes.insertEnvelope(food, 0);
        envelopes.envelopeById(produce)->setName(QStringLiteral("Produce"));
        rent = envelopes.insertEnvelope(0, 1);
        envelopes.envelopeById(rent)->setName(QStringLiteral("Rent"));
        xids.clear();
        // Balance 10000 - 2500 - 1000 = 6500, shown as 65.00 on both the Cash and Food pages.
        xids << simple(cash, food, 1, 10000, QStringLiteral("Pay"));
        xids << simple(cash, food, 2, -2500, QStringLiteral("Market"));
        xids << simple(cash, food, 3, -1000, QStringLiteral("Baker"));
        tabs = window->mainTabView();
        window->resize(1200, 700);
        // Shown and made active, so key clicks reach the table and focusWidget checks hold.
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        window.reset();
        setOvToday(QDate());
    }

    // Default columns of both kinds; the other side's label column never shows, whatever
    // the settings say.
    void defaultColumns_data()
    {
        QTest::addColumn<bool>("envelopeLedger");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<int>>("shown");
        // The two lists differ only in 8 versus 9; keys() treats column 8 as the account-side
        // cleared cell.
        const QList<int> account{0, 1, 2, 7, 8, 10, 11, 12};
        const QList<int> envelope{0, 1, 2, 7, 9, 10, 11, 12};
        QTest::newRow("account") << false << QString() << account;
        QTest::newRow("envelope") << true << QString() << envelope;
        QTest::newRow("account ignores envelope column") << false << "XActTable.displayEnvelope" << account;
        QTest::newRow("envelope ignores account column") << true << "XEnvTable.displayAccount" << envelope;
        // Turning on the account column adds 5 to the account list; the envelope row above shows
        // the reverse key has no effect.
        QTest::newRow("account column")
            << false << "XActTable.displayAccount" << QList<int>{0, 1, 2, 5, 7, 8, 10, 11, 12};
    }

    void defaultColumns()
    {
        QFETCH(bool, envelopeLedger);
        QFETCH(QString, key);
        QFETCH(QList<int>, shown);
        // Only rows that name a key set it to true; the others keep the defaults.
        if (!key.isEmpty())
            doc().settings.setValue(SettingsScope::Application, key, true);
        XTableView* view = envelopeLedger ? openEnvelope(food)->tableView : openAccount(cash)->tableView;
        QCOMPARE(shownColumns(view), shown);
        // Payable To takes what the others leave of the viewport, but never less than the
        // room of its heading ("Payable To/Description" in an envelope ledger).
        int others = 0;
        // Sums the widths of every shown column except Payable To (2). Column 2 must then equal
        // the larger of its heading hint and the viewport width minus that sum.
        for (int c : shown)
            others += c == 2 ? 0 : view->columnWidth(c);
        QCOMPARE(view->columnWidth(2),
                 qMax(view->horizontalHeader()->sectionSizeHint(2), view->viewport()->width() - others));
    }

    void memoWidenedStoresItsWidth()
    {
        // Room for Payable To to give up beyond its heading.
        window->resize(1600, 700);
        // Memo (column 3) is turned on, so it is laid out and has a width to widen.
        doc().settings.setValue(SettingsScope::Application, QStringLiteral("XActTable.displayMemo"), true);
        XTableView* view = openAccount(cash)->tableView;
        const int memo = view->columnWidth(3);
        const int pyto = view->columnWidth(2);
        QVERIFY(memo > 0);
        // Widens Memo by half, e.g. 100 to 150 pixels.
        view->horizontalHeader()->resizeSection(3, memo * 3 / 2);
        const double stored =
            doc()
                .settings.value(SettingsScope::Application, QStringLiteral("XActTable.colWidthMemo"))
                .toDouble();
        // The stored width is 360 scaled by the same ratio: 100 widened to 150 gives 540.0.
        // Integer division makes the ratio match the resize exactly.
        QVERIFY2(qAbs(stored - 360.0 * (memo * 3 / 2) / memo) < 1e-9, qPrintable(QString::number(stored)));
        // The added Memo width is taken from Payable To.
        QVERIFY(view->columnWidth(2) < pyto);
        // Laying out again after a settings change stores nothing.
        doc().settings.appSettings.remove(QStringLiteral("XActTable.colWidthCode"));
        emit window->updateSettings();
        QVERIFY(!doc().settings.appSettings.contains(QStringLiteral("XActTable.colWidthCode")));
    }

    void narrowWindowKeepsMinimumWidths()
    {
        XTableView* view = openAccount(cash)->tableView;
        // The window is shrunk first and its events run, then the view itself goes to 120 pixels,
        // narrower than the sum of the minimum widths.
        window->resize(150, 400);
        QTest::qWait(0);
        view->resize(120, 300);
        // Each shown column must keep at least the header's minimum section size, so the table
        // scrolls rather than collapsing columns.
        const int minimum = view->horizontalHeader()->minimumSectionSize();
        for (int c : shownColumns(view))
            QVERIFY2(view->columnWidth(c) >= minimum, qPrintable(QString::number(c)));
    }

    // Keys on a ledger of the three transactions, rows in date order.
    void keys_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("startColumn");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("endRow");
        QTest::addColumn<int>("endColumn");
        // The state written on row 0's transaction, which starts at 1; Ctrl+X flips it to 2
        // wherever the cursor sits.
        QTest::addColumn<int>("clearedRow0"); // the account side of the first row afterwards
        const int ctrl = int(Qt::ControlModifier);
        // On the cleared cell, Ctrl+X also moves down a row; on column 2 the cursor stays.
        // Ctrl+Home goes to 0,0, and Ctrl+End goes to the last row in the same column.
        QTest::newRow("ctrl+x on cleared cell moves down") << 0 << 8 << int(Qt::Key_X) << ctrl << 1 << 8 << 2;
        QTest::newRow("ctrl+x elsewhere stays") << 0 << 2 << int(Qt::Key_X) << ctrl << 0 << 2 << 2;
        QTest::newRow("ctrl+home") << 2 << 2 << int(Qt::Key_Home) << ctrl << 0 << 0 << 1;
        QTest::newRow("ctrl+end keeps field") << 0 << 10 << int(Qt::Key_End) << ctrl << 2 << 10 << 1;
        // Return moves one cell right (1,0 to 1,1), and F5 leaves the cursor where it was.
        QTest::newRow("return moves to next cell") << 1 << 0 << int(Qt::Key_Return) << 0 << 1 << 1 << 1;
        QTest::newRow("f5 keeps the cell") << 1 << 2 << int(Qt::Key_F5) << 0 << 1 << 2 << 1;
    }

    void keys()
    {
        QFETCH(int, startRow);
        QFETCH(int, startColumn);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, endRow);
        QFETCH(int, endColumn);
        QFETCH(int, clearedRow0);
        XAccountView* page = openAccount(cash);
        XTableView* view = page->tableView;
        // The index is built from the underlying model via table(), since the view's model member
        // hides that accessor.
        view->setCurrentIndex(table(view)->index(startRow, startColumn));
        QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(view->currentIndex().row(), endRow);
        QCOMPARE(view->currentIndex().column(), endColumn);
        // The transaction is taken from the page model's first row, so the check follows whichever
        // transaction the ledger shows first.
        QCOMPARE(clearedState(page->model->rows.at(0).xid, XDataField::ActClr), clearedRow0);
        // No cell editor took the focus.
        QCOMPARE(QApplication::focusWidget(), view);
    }

    // New transactions open the editor on the ledger's starting template, with whole rows
    // selected while it runs and single cells again afterwards.
    void newTransactionOpensTheEditor_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("type");
        // Action 0 means Ctrl+Insert. Codes 4 and 5 go to the context menu handler as the action's
        // data and are expected to start transfer and multiple templates.
        QTest::newRow("ctrl+insert") << 0 << int(Simple);
        QTest::newRow("menu transfer") << 4 << int(Xfer);
        QTest::newRow("menu multiple") << 5 << int(ActMult);
    }

    void newTransactionOpensTheEditor()
    {
        QFETCH(int, action);
        QFETCH(int, type);
        XTableView* view = openAccount(cash)->tableView;
        int seenType = -1;
        qint32 seenAccount = -1;
        bool rows = false;
        // Runs while the editor is modal: it records the template and the selection mode, then
        // rejects, so no transaction is added.
        whenModal<XItemDialog>([&](XItemDialog* dialog) {
            seenType = dialog->baseTemplate.type;
            seenAccount = dialog->baseTemplate.account;
            rows = view->selectionBehavior() == QAbstractItemView::SelectRows;
            dialog->reject();
        });
        if (action == 0) {
            QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
        } else {
            // doContextMenu reads only the code in the action's data; the action is never placed
            // in a menu.
            QAction item;
            item.setData(action);
            view->doContextMenu(&item);
        }
        QCOMPARE(seenType, type);
        QCOMPARE(seenAccount, cash);
        QVERIFY(rows);
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectItems);
        // The model carries XModel::blankRows rows beyond the transactions; subtracting them
        // leaves the original three after the reject.
        QCOMPARE(table(view)->rowCount() - XModel::blankRows, 3);
    }

    void emptyLedgerKeysDoNothing()
    {
        // Bank has no transactions, so nothing is current; Ctrl+Home and Ctrl+End must leave that
        // unchanged.
        XTableView* view = openAccount(bank)->tableView;
        QCOMPARE(view->currentXid(), -1);
        const QModelIndex before = view->currentIndex();
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view->currentIndex(), before);
        QCOMPARE(view->currentXid(), -1);
        QCOMPARE(QApplication::focusWidget(), view);
    }

    void toggleWritesOwnSide_data()
    {
        QTest::addColumn<bool>("envelopeLedger");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Traces of the own side: 1 becomes 2, 2 becomes 1, and 3 becomes 1. The other side keeps
        // the 1 the fixture gave it.
        QTest::newRow("account 1 to 2") << false << 1 << 2;
        QTest::newRow("account 2 to 1") << false << 2 << 1;
        QTest::newRow("account 3 to 1") << false << 3 << 1;
        QTest::newRow("envelope 1 to 2") << true << 1 << 2;
        QTest::newRow("envelope 3 to 1") << true << 3 << 1;
    }

    void toggleWritesOwnSide()
    {
        QFETCH(bool, envelopeLedger);
        QFETCH(int, from);
        QFETCH(int, to);
        const XDataField own = envelopeLedger ? XDataField::EnvClr : XDataField::ActClr;
        const XDataField other = envelopeLedger ? XDataField::ActClr : XDataField::EnvClr;
        // The state is set before the page opens, so the view starts from it.
        doc().manager.item(xids[1])->setField(own, from);
        XTableView* view = envelopeLedger ? openEnvelope(food)->tableView : openAccount(cash)->tableView;
        view->selectXItem(xids[1], XDataField::Pyto, QAbstractItemView::EnsureVisible);
        view->toggleCleared();
        QCOMPARE(clearedState(xids[1], own), to);
        QCOMPARE(clearedState(xids[1], other), 1);
        // A double-click on the own cleared cell toggles it back instead of editing.
        const QModelIndex cell = table(view)->index(1, XModel::fieldColumn(own));
        view->setCurrentIndex(cell);
        const QPoint at = view->visualRect(cell).center();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // A second toggle: 2 goes back to 1, and 1 goes to 2.
        QCOMPARE(clearedState(xids[1], own), to == 1 ? 2 : 1);
    }

    void deleteReselects_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("selectedRow");
        // Deleting middle row 1 leaves row 1 current (now Baker). Deleting last row 2 selects the
        // new last row, 1. Cancel keeps all three with row 1 current. Column 2 stays current in
        // every case.
        QTest::newRow("middle keeps row") << 1 << "Ok" << 2 << 1;
        QTest::newRow("last selects new last") << 2 << "Ok" << 2 << 1;
        QTest::newRow("cancel keeps all") << 1 << "Cancel" << 3 << 1;
    }

    void deleteReselects()
    {
        QFETCH(int, row);
        QFETCH(QString, button);
        QFETCH(int, remaining);
        QFETCH(int, selectedRow);
        XTableView* view = openAccount(cash)->tableView;
        view->setCurrentIndex(table(view)->index(row, 2));
        QString title;
        QString text;
        // Records the confirmation's title and text, then clicks the button the data row names.
        whenModal<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            box->button(button == "Ok" ? QMessageBox::Ok : QMessageBox::Cancel)->click();
        });
        view->deleteXItem();
        QCOMPARE(title, QStringLiteral("Confirm Delete"));
        QCOMPARE(text, QStringLiteral("Are you sure you would like to delete the selected transaction?"));
        QCOMPARE(table(view)->rowCount() - XModel::blankRows, remaining);
        QCOMPARE(view->currentIndex().row(), selectedRow);
        QCOMPARE(view->currentIndex().column(), 2);
    }

    void deleteOnlyTransactionSelectsNothing()
    {
        // Bank's only transaction; opening the page makes it current.
        const qint32 only = simple(bank, rent, 4, -500, QStringLiteral("Landlord"));
        XTableView* view = openAccount(bank)->tableView;
        QCOMPARE(view->currentXid(), only);
        whenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
        // After the single row goes, no transaction is current and no index is selected.
        view->deleteXItem();
        QCOMPARE(view->currentXid(), -1);
        QVERIFY(!view->selectedIndex().isValid());
        // Nothing selected: delete asks nothing.
        view->deleteXItem();
    }

    // A record left in an account that has become a group: the store refuses, the user is
    // told, and the selection stays.
    void refusedByTheStore()
    {
        XAccountView* page = openAccount(cash);
        XTableView* view = page->tableView;
        view->selectXItem(xids[1], XDataField::Pyto, QAbstractItemView::EnsureVisible);
        // Cash becomes a group after its row is selected, so the store refuses the cleared-state
        // write that follows.
        AccountProperties p;
        p.name = QStringLiteral("Cash");
        p.type = Group;
        doc().accounts.accountById(cash)->setProperties(p);
        QStringList texts;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        view->toggleCleared();
        QCOMPARE(texts, QStringList{QStringLiteral("XItem cannot be in Account Group")});
        QCOMPARE(view->currentXid(), xids[1]);
        // The refused write leaves the stored state at the fixture's 1.
        QCOMPARE(clearedState(xids[1], XDataField::ActClr), 1);
    }

    void webAddress_data()
    {
        // Yahoo wins over Bing; Google is used when neither is set, even with all three off. The
        // payee is trimmed and percent-encoded, so " a&b #c+d " becomes q=a%26b%20%23c%2Bd, and
        // Yahoo takes the query as p.
        QTest::addColumn<QString>("payee");
        QTest::addColumn<bool>("bing");
        QTest::addColumn<bool>("yahoo");
        QTest::addColumn<bool>("google");
        QTest::addColumn<QString>("address");
        QTest::newRow("escaped") << " a&b #c+d " << false << false << true
                                 << "https://www.google.com/search?q=a%26b%20%23c%2Bd";
        QTest::newRow("address text is a query")
            << "http://x" << false << false << true << "https://www.google.com/search?q=http%3A%2F%2Fx";
        QTest::newRow("no engine") << "http://x" << false << false << false
                                   << "https://www.google.com/search?q=http%3A%2F%2Fx";
        QTest::newRow("bing") << "a b" << true << false << false << "https://www.bing.com/search?q=a%20b";
        QTest::newRow("yahoo over bing")
            << "a b" << true << true << false << "https://search.yahoo.com/search?p=a%20b";
    }

    void webAddress()
    {
        QFETCH(QString, payee);
        QFETCH(bool, bing);
        QFETCH(bool, yahoo);
        QFETCH(bool, google);
        QFETCH(QString, address);
        VelmoraSettings& s = doc().settings;
        s.setValue(SettingsScope::Application, QStringLiteral("Search.Bing"), bing);
        s.setValue(SettingsScope::Application, QStringLiteral("Search.Yahoo"), yahoo);
        s.setValue(SettingsScope::Application, QStringLiteral("Search.Google"), google);
        doc().manager.item(xids[2])->setField(XDataField::Pyto, payee);
        XTableView* view = openAccount(cash)->tableView;
        // Records each URL the view asks to open, so the test can read the address without a
        // browser.
        testsupport::UrlRecorder recorder;
        view->onSearchWWW(); // the last row is current after opening
        QCOMPARE(recorder.urls.size(), 1);
        QCOMPARE(QString::fromLatin1(recorder.urls.first().toEncoded()), address);
        // With no current index and no selection, a second search opens nothing, so the count
        // stays 1.
        view->setCurrentIndex(QModelIndex());
        view->selectionModel()->clearSelection();
        view->onSearchWWW();
        QCOMPARE(recorder.urls.size(), 1);
    }

    void balanceLabelAndTab()
    {
        XAccountView* page = openAccount(cash);
        // 100.00 - 25.00 - 10.00 = 65.00 in black. A -1,299.56 row then gives -1,234.56 in red,
        // with a group separator.
        QCOMPARE(page->balanceAmount->text(),
                 QStringLiteral("<font color='black'>Account Balance: 65.00</font>"));
        simple(cash, food, 5, -129956, QStringLiteral("Car"));
        QCOMPARE(page->balanceAmount->text(),
                 QStringLiteral("<font color='red'>Account Balance: -1,234.56</font>"));
        // Mode 2 shows the cleared balance, and selects the first row's own cleared cell.
        doc().manager.item(xids[0])->setField(XDataField::ActClr, 3);
        page->onViewPending();
        QCOMPARE(page->balanceAmount->text(), QStringLiteral("<font color='black'>Cleared: 100.00</font>"));
        QCOMPARE(page->tableView->currentIndex().column(), 8);
        page->onViewAll();
        QVERIFY(page->balanceAmount->text().contains(QStringLiteral("Account Balance: ")));

        AccountProperties p;
        p.name = QStringLiteral("Wallet");
        p.type = Savings;
        doc().accounts.accountById(cash)->setProperties(p);
        // The tab text is padded with spaces to ten characters: "Wallet" plus four. Longer names,
        // as on the envelope page, show unpadded.
        const int index = tabs->indexOf(page);
        QCOMPARE(tabs->tabText(index), QStringLiteral("Wallet    "));
        QCOMPARE(page->labelAccountName->text(), QStringLiteral("Wallet"));
        // A name with markup in it shows as written.
        p.name = QStringLiteral("<b>Wallet</b> <img src=\"/etc/none.png\">");
        doc().accounts.accountById(cash)->setProperties(p);
        QCOMPARE(page->labelAccountName->text(), p.name);
        QCOMPARE(page->labelAccountName->textFormat(), Qt::PlainText);
        p.name = QStringLiteral("Wallet");
        doc().accounts.accountById(cash)->setProperties(p);
        // After the type change the tab icon is the one the account list model gives Cash.
        QCOMPARE(tabs->tabIcon(index).cacheKey(),
                 window->accountListWidget()->listModel->accountIcon(cash).cacheKey());
        // Another account's rename leaves the page alone.
        QVERIFY(doc().accounts.accountById(bank)->setData(AccountColumn::Name, QStringLiteral("Other")));
        QCOMPARE(tabs->tabText(index), QStringLiteral("Wallet    "));
    }

    void envelopePageFollowsDescendants()
    {
        XEnvelopeView* page = openEnvelope(food);
        // All three transactions are in Food: 65.00.
        QCOMPARE(page->balanceAmount->text(),
                 QStringLiteral("<font color='black'>Envelope Balance: 65.00</font>"));
        // -70.00 in Produce brings Food to 65.00 - 70.00 = -5.00, because the page counts the
        // child envelope.
        simple(cash, produce, 6, -7000, QStringLiteral("Farm"));
        QCOMPARE(page->balanceAmount->text(),
                 QStringLiteral("<font color='red'>Envelope Balance: -5.00</font>"));
        const int index = tabs->indexOf(page);
        const qint64 icon = tabs->tabIcon(index).cacheKey();
        QVERIFY(doc().envelopes.envelopeById(produce)->setData(EnvelopeColumn::Name, QStringLiteral("Veg")));
        // Renaming the child leaves the parent's tab as "Food" padded to ten characters.
        QCOMPARE(tabs->tabText(index), QStringLiteral("Food      "));
        QVERIFY(doc().envelopes.envelopeById(food)->setData(EnvelopeColumn::Name,
                                                            QStringLiteral("Groceries and Veg")));
        QCOMPARE(tabs->tabText(index), QStringLiteral("Groceries and Veg"));
        QCOMPARE(page->labelEnvelopeName->text(), QStringLiteral("Groceries and Veg"));
        QCOMPARE(page->labelEnvelopeName->textFormat(), Qt::PlainText);
        // Renaming keeps the icon; only the text changes.
        QCOMPARE(tabs->tabIcon(index).cacheKey(), icon);
    }

    void filterModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("applied");
        // Modes 1, 7 and -1 apply nothing: the quick filter keeps its text and the focus stays
        // put. Mode 2 clears the text and focuses the table.
        QTest::newRow("1") << 1 << false;
        QTest::newRow("7") << 7 << false;
        QTest::newRow("-1") << -1 << false;
        QTest::newRow("2") << 2 << true;
    }

    void filterModes()
    {
        QFETCH(int, mode);
        QFETCH(bool, applied);
        XAccountView* page = openAccount(cash);
        page->editQuickFilter->setText(QStringLiteral("Pay"));
        page->editQuickFilter->setFocus();
        page->setFilterMode(XViewFilterMode(mode));
        QCOMPARE(page->editQuickFilter->text().isEmpty(), applied);
        QCOMPARE(QApplication::focusWidget() == page->tableView, applied);

        // A page built with a mode that applies nothing stays empty.
        auto* empty = new XAccountView(bank, XViewFilterMode(mode), tabs);
        if (!applied)
            QCOMPARE(empty->model->rows.size(), qsizetype(0));
        delete empty;
    }

    void quickFilterAndKeys()
    {
        XAccountView* page = openAccount(cash);
        // Ctrl+Q moves the focus to the quick filter. Typing narrows the ledger to Market and
        // makes it current, while the focus stays in the box.
        QTest::keyClick(page->tableView, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), page->editQuickFilter);
        QTest::keyClicks(page->editQuickFilter, QStringLiteral("Market"));
        QCOMPARE(page->model->rows.size(), qsizetype(1));
        QCOMPARE(QApplication::focusWidget(), page->editQuickFilter);
        QCOMPARE(page->tableView->currentXid(), xids[1]);
        page->editQuickFilter->setSelection(0, 0);
        // With the selection emptied, Ctrl+Shift+Q must not select the text, while plain Ctrl+Q
        // selects all of it.
        QTest::keyClick(page->tableView, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(page->editQuickFilter->selectedText(), QString());
        QTest::keyClick(page->tableView, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(page->editQuickFilter->selectedText(), QStringLiteral("Market"));
        // A filter button empties the box without filtering by it again.
        page->btnAll->click();
        QCOMPARE(page->editQuickFilter->text(), QString());
        QCOMPARE(page->model->rows.size(), qsizetype(3));
        // After btnAll all three rows return, and the last row, Baker, is current.
        QCOMPARE(page->tableView->currentXid(), xids[2]);
    }

    void filterAndQuickFilterOfEitherPage_data()
    {
        QTest::addColumn<bool>("envelopePage");
        QTest::addColumn<XDataField>("clearedField");
        QTest::newRow("account") << false << XDataField::ActClr;
        QTest::newRow("envelope") << true << XDataField::EnvClr;
    }

    // The two pages run one filter and quick filter, each on its own form's widgets; a
    // filter of cleared states selects the cleared cell of the page's own side.
    void filterAndQuickFilterOfEitherPage()
    {
        QFETCH(bool, envelopePage);
        QFETCH(XDataField, clearedField);
        // Held as the shared base for the common checks; the widgets come from the concrete page,
        // which owns its own form.
        XLedgerPageBase* page = nullptr;
        QLineEdit* edit = nullptr;
        QToolButton* pending = nullptr;
        if (envelopePage) {
            XEnvelopeView* envelope = openEnvelope(food);
            page = envelope;
            edit = envelope->editQuickFilter;
            pending = envelope->btnPending;
        } else {
            XAccountView* account = openAccount(cash);
            page = account;
            edit = account->editQuickFilter;
            pending = account->btnPending;
        }
        QVERIFY(page);
        // The pending button sets ViewPending, makes the page side's cleared column current, and
        // gives the table the focus.
        pending->click();
        QCOMPARE(page->filterMode(), XViewFilterMode::ViewPending);
        QCOMPARE(page->tableView->currentIndex().column(), XModel::fieldColumn(clearedField));
        QCOMPARE(QApplication::focusWidget(), page->tableView);

        QTest::keyClick(page->tableView, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, QStringLiteral("Market"));
        QCOMPARE(page->model->rows.size(), qsizetype(1));
        QCOMPARE(page->tableView->currentXid(), xids[1]);
    }

    void closesOnDeletion_data()
    {
        QTest::addColumn<bool>("envelopePage");
        QTest::newRow("account") << false;
        QTest::newRow("envelope") << true;
    }

    void closesOnDeletion()
    {
        QFETCH(bool, envelopePage);
        // The QPointer becomes null once the page is deleted, which is how the closing is
        // observed.
        QPointer<QWidget> page = envelopePage ? static_cast<QWidget*>(openEnvelope(rent))
                                              : static_cast<QWidget*>(openAccount(bank));
        QVERIFY(page);
        QCOMPARE(tabs->count(), 1);
        if (envelopePage) {
            // Deleting another envelope leaves the Rent page open; only deleting Rent itself
            // closes it, taking the tab count from 1 to 0.
            doc().envelopes.deleteEnvelope(produce, rent);
            QVERIFY(page);
            doc().envelopes.deleteEnvelope(rent, food);
        } else {
            doc().accounts.deleteAccount(bank);
        }
        QVERIFY(!page);
        QCOMPARE(tabs->count(), 0);
    }
};

QTEST_MAIN(TestLedgerPages)
#include "tst_ledgerpages.moc"
