/*
 * Tests AccountListModel, the tree model over the document's account list; each test creates a new
 * shell that holds the document. init builds a fixed tree of groups and accounts and books three
 * transactions before creating the model, so every test starts from the same balances. cleanup
 * destroys the model before the shell and resets today and the locale. The cases cover cell roles
 * and formats, headers, indexes and flags, the drag payload and drops, sorting, renames, creating
 * accounts through the properties dialog, and the expanded state stored on nodes. One run under
 * QAbstractItemModelTester checks the change notifications.
 */
#include "panes/accountlistmodel.h"
#include "panes/accountpropertiesdialog.h"

#include "foundation/ovdate.h"
#include "model/xitem.h"
#include "model/xtemplate.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "tests/support/budgetfixture.h"
#include "tests/support/keptrefusal.h"
#include "tests/support/messageboxlog.h"
#include "tests/support/modeltesterlog.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

using testsupport::BudgetFixture;
using testsupport::whenModal;

namespace {

AccountList& accounts()
{
    return document().accounts;
}

qint32 idNamed(const QString& name)
{
    // Returns the id of the account with this exact name, which must exist.
    return accounts().accountByName(name)->id;
}

qint32 addAccount(const QString& parent, qint32 type, const QString& name)
{
    // An empty parent name means the root, whose id is 0.
    return BudgetFixture::addAccount(document(), name, type, parent.isEmpty() ? 0 : idNamed(parent));
}

void book(const QString& account, qint64 amount, bool cleared)
{
    // Books one transaction into the account against envelope 0, dated before the test's fixed
    // today, with actCleared 3 when cleared and 1 otherwise. Only cleared bookings reach the
    // cleared column, as the Savings cent shows.
    XTemplate t;
    t.type = 2;
    t.account = idNamed(account);
    t.envelope = 0;
    t.amount = amount;
    t.actCleared = cleared ? 3 : 1;
    t.date = QDate(2025, 1, 2);
    document().manager.createItem(t);
}

// The names of a node's children in row order, blank-separated.
QString childrenOf(const QString& name)
{
    // An empty name stands for the root, id 0. Names are collected in the list's row order.
    const AccountNode* node = name.isEmpty() ? accounts().accountById(0) : accounts().accountByName(name);
    QStringList names;
    for (int row = 0; row < node->childCount(); ++row)
        names << accounts().childAccount(node->id, row)->name;
    return names.join(QLatin1Char(' '));
}

QByteArray payload(const QList<qint32>& ids)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, which matches the model's own drag bytes as
    // dragBytes checks them.
    out << qint32(ids.size());
    for (const qint32 id : ids)
        out << id;
    return bytes;
}

QImage imageOf(const QIcon& icon)
{
    // Icons are compared by their pixels at one size, because QIcon has no value equality.
    return icon.pixmap(QSize(24, 24)).toImage();
}

// Collects what QAbstractItemModelTester reports. The models announce every change as a
// dataChanged of two invalid indexes, which the tester reports as its first check of
// dataChanged; anything else it says is a fault of the model.
} // namespace

class TestAccountListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void underTester();
    void cells_data();
    void cells();
    void headers();
    void indexesAndFlags();
    void dragBytes();
    void drops_data();
    void drops();
    void persistentIndexesFollowADrop();
    void sorting_data();
    void sorting();
    void renames_data();
    void renames();
    void newAccount_data();
    void newAccount();
    void newAccountUnderNoGroup();
    void expandedFlags();

private:
    std::unique_ptr<testsupport::TestShell> shell;
    std::unique_ptr<AccountListModel> model;
    QModelIndex at(const QString& name, int column = 0) const
    {
        return model->indexOfId(name.isEmpty() ? 0 : idNamed(name), column);
    }
};

void TestAccountListModel::init()
{
    // A fixed today makes the date of the opening-balance item in newAccount predictable.
    setOvToday(QDate(2025, 6, 26));
    shell = std::make_unique<testsupport::TestShell>();
    // Accounts
    //   Banks: Checking 1,234,567.80 cleared; Savings -0.01 not cleared
    //   Cards (empty group)
    //   Visa -50.00 cleared, Wallet, PayPal, Broker
    addAccount(QString(), Group, "Banks");
    addAccount("Banks", Checking, "Checking");
    addAccount("Banks", Savings, "Savings");
    addAccount(QString(), Group, "Cards");
    addAccount(QString(), CreditCard, "Visa");
    addAccount(QString(), Cash, "Wallet");
    addAccount(QString(), ECash, "PayPal");
    addAccount(QString(), Investment, "Broker");
    book("Checking", 123456780, true);
    book("Savings", -1, false);
    book("Visa", -5000, true);
    // The model is created after the tree is built and the items booked, so it starts from the
    // full tree.
    model = std::make_unique<AccountListModel>();
}

void TestAccountListModel::cleanup()
{
    // The model is destroyed before the shell that holds the document it shows. The locale is
    // reset because sorting changes the default.
    model.reset();
    shell.reset();
    setOvToday(QDate());
    QLocale::setDefault(QLocale::c());
}

void TestAccountListModel::underTester()
{
    // The log outlives the inner scope, so the tester and the view are destroyed before its
    // messages are read.
    const testsupport::ModelTesterLog testerLog;
    {
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
        QTreeView view;
        view.setModel(model.get());
        view.show();
        view.expandAll();

        // whenModal answers the properties dialog that newAccount opens, naming the account and
        // giving it a start balance.
        whenModal<AccountPropertiesDialog>([](AccountPropertiesDialog* dialog) {
            dialog->name->setText("Cash Box");
            dialog->startBal->setText("20");
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        QVERIFY(model->newAccount(idNamed("Banks"), Cash));
        std::unique_ptr<QMimeData> dragged(model->mimeData({at("Visa"), at("Checking")}));
        QVERIFY(model->dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, at("Cards")));
        model->sort(0, Qt::DescendingOrder);
        model->sort(1, Qt::AscendingOrder);
        // Column 7 does not exist, and sorting by it must still leave consistent notifications.
        model->sort(7, Qt::AscendingOrder);
        QVERIFY(model->setData(at("Wallet"), "Purse"));
        book("Purse", 700, false);
        // Clearing the list leaves the root with no rows; this is the last change the tester sees.
        accounts().clear();
        QCOMPARE(model->rowCount(at(QString())), 0);
    }
    QVERIFY(!testerLog.texts().isEmpty());
    // Any message other than the expected dataChanged complaint fails, with that message as the
    // text.
    for (const QString& message : testerLog.texts())
        QVERIFY2(message.contains("topLeft.isValid()"), qPrintable(message));
}

void TestAccountListModel::cells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("red");
    QTest::addColumn<QString>("image");

    QTest::newRow("root name") << "" << 0 << "Accounts" << false << ":/Images/actgrp.png";
    // The root's balance sums every account: 1,234,567.80 - 0.01 - 50.00 = 1,234,517.79. Its
    // cleared balance drops Savings' uncleared cent: 1,234,567.80 - 50.00 = 1,234,517.80.
    QTest::newRow("root sums all") << "" << 1 << "1,234,517.79" << false << "";
    QTest::newRow("root cleared") << "" << 2 << "1,234,517.80" << false << "";
    QTest::newRow("group name") << "Banks" << 0 << "Banks" << false << ":/Images/actgrp.png";
    QTest::newRow("group sums its subtree") << "Banks" << 1 << "1,234,567.79" << false << "";
    // A group with no children shows 0.00 rather than an empty cell.
    QTest::newRow("empty group") << "Cards" << 1 << "0.00" << false << "";
    QTest::newRow("thousands") << "Checking" << 1 << "1,234,567.80" << false << "";
    QTest::newRow("checking icon") << "Checking" << 0 << "Checking" << false << ":/Images/check.png";
    // Only negative amounts get a foreground colour, and -0.01 is enough to get it.
    QTest::newRow("a cent below zero is red") << "Savings" << 1 << "-0.01" << true << "";
    QTest::newRow("uncleared leaves zero") << "Savings" << 2 << "0.00" << false << "";
    QTest::newRow("savings icon") << "Savings" << 0 << "Savings" << false << ":/Images/savings.png";
    QTest::newRow("negative cleared is red") << "Visa" << 2 << "-50.00" << true << "";
    QTest::newRow("credit icon") << "Visa" << 0 << "Visa" << false << ":/Images/credit.png";
    QTest::newRow("cash icon") << "Wallet" << 0 << "Wallet" << false << ":/Images/cash.png";
    QTest::newRow("ecash icon") << "PayPal" << 0 << "PayPal" << false << ":/Images/ecash.png";
    QTest::newRow("investment icon") << "Broker" << 0 << "Broker" << false << ":/Images/invest.png";
}

void TestAccountListModel::cells()
{
    QFETCH(QString, name);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, red);
    QFETCH(QString, image);

    const QModelIndex index = at(name, column);
    // The display and edit roles give the same formatted text.
    QCOMPARE(index.data(Qt::DisplayRole).toString(), text);
    QCOMPARE(index.data(Qt::EditRole).toString(), text);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    QCOMPARE(foreground.isValid(), red);
    if (red)
        QCOMPARE(foreground.value<QColor>(), QColor(Qt::red));
    const QVariant decoration = index.data(Qt::DecorationRole);
    QCOMPARE(decoration.isValid(), !image.isEmpty());
    if (!image.isEmpty())
        QCOMPARE(imageOf(decoration.value<QIcon>()), imageOf(QIcon(image)));
    // Names are left-aligned and amounts right-aligned, and both are centred vertically.
    const int alignment =
        column == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(index.data(Qt::TextAlignmentRole).toInt(), alignment);
    // The model sets nothing else.
    QVERIFY(!index.data(Qt::FontRole).isValid());
    QVERIFY(!index.data(Qt::ToolTipRole).isValid());
    QVERIFY(!index.data(Qt::BackgroundRole).isValid());
    // Column 3 lies past the three columns, so its index is invalid and gives no data.
    QVERIFY(!model->index(index.row(), 3, index.parent()).data().isValid());
}

void TestAccountListModel::headers()
{
    const QStringList texts{"Account", "Balance", "Cleared"};
    for (int section = 0; section < 3; ++section) {
        QCOMPARE(model->headerData(section, Qt::Horizontal).toString(), texts.at(section));
        // Every header is centred. Vertical headers and section 3 give nothing.
        QCOMPARE(model->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignCenter));
        QVERIFY(!model->headerData(section, Qt::Vertical).isValid());
    }
    QVERIFY(!model->headerData(3, Qt::Horizontal).isValid());
    QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::FontRole).isValid());
}

void TestAccountListModel::indexesAndFlags()
{
    // The top level holds a single row, the root account, and its index's internal id is 0.
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->index(0, 0).internalId(), quintptr(0));
    QVERIFY(!model->index(1, 0).isValid());
    QVERIFY(!model->index(0, 3).isValid());
    QVERIFY(!model->index(-1, 0).isValid());
    QCOMPARE(model->rowCount(at("Banks")), 2);
    // Only column 0 has children, so a parent in the balance column yields no rows.
    QCOMPARE(model->rowCount(at("Banks", 1)), 0);
    QVERIFY(!model->index(2, 0, at("Banks")).isValid());
    QCOMPARE(model->index(1, 2, at("Banks")), at("Savings", 2));
    QCOMPARE(at("Savings", 2).parent(), at("Banks"));
    QCOMPARE(at("Banks").parent(), at(QString()));
    QVERIFY(!at(QString()).parent().isValid());

    const Qt::ItemFlags basic = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The area outside every item accepts drops; the drop cases with no parent index rely on this.
    QCOMPARE(model->flags(QModelIndex()), Qt::ItemIsDropEnabled);
    QCOMPARE(model->flags(at(QString())), basic | Qt::ItemIsEditable | Qt::ItemIsDropEnabled);
    // Amount columns are never editable. The root is editable and accepts drops, but it is never
    // draggable.
    QCOMPARE(model->flags(at(QString(), 1)), basic | Qt::ItemIsDropEnabled);
    QCOMPARE(model->flags(at("Cards")),
             basic | Qt::ItemIsDragEnabled | Qt::ItemIsEditable | Qt::ItemIsDropEnabled);
    // A plain account can be dragged and renamed but takes no drops.
    QCOMPARE(model->flags(at("Visa")), basic | Qt::ItemIsDragEnabled | Qt::ItemIsEditable);
    QCOMPARE(model->flags(at("Visa", 2)), basic | Qt::ItemIsDragEnabled);
    QCOMPARE(model->supportedDropActions(), Qt::MoveAction);
    QCOMPARE(model->supportedDragActions(), Qt::MoveAction);
    // A view's own removal of dragged rows after a move must find nothing to do.
    QVERIFY(!model->removeRows(0, 1, at("Banks")));
    // Inserting and moving rows through the generic API are refused as well; the tree changes only
    // through drops and newAccount.
    QVERIFY(!model->insertRows(0, 1, at("Banks")));
    QVERIFY(!model->moveRows(at("Banks"), 0, 1, at(QString()), 0));
}

void TestAccountListModel::dragBytes()
{
    QCOMPARE(model->mimeTypes(), QStringList{"velmora_mime_accounts"});
    // An empty selection gives no MIME data at all.
    QVERIFY(!model->mimeData({}));

    // Big-endian: the count, then the id.
    QCOMPARE(idNamed("Visa"), 5);
    const QByteArray visa = QByteArray::fromHex("0000000100000005");
    // Three columns of one row give a single id.
    std::unique_ptr<QMimeData> row(model->mimeData({at("Visa"), at("Visa", 1), at("Visa", 2)}));
    QCOMPARE(row->formats(), QStringList{"velmora_mime_accounts"});
    QCOMPARE(row->data("velmora_mime_accounts"), visa);

    std::unique_ptr<QMimeData> two(model->mimeData({at("Broker"), at("Visa"), at("Broker", 1)}));
    // Each id appears once, in the order its first index was given.
    QCOMPARE(two->data("velmora_mime_accounts"), payload({idNamed("Broker"), idNamed("Visa")}));
}

void TestAccountListModel::drops_data()
{
    QTest::addColumn<QStringList>("dragged");
    QTest::addColumn<QByteArray>("bytes"); // instead of the dragged names, when not empty
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("target"); // "" is the invalid index
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("groupAfter"); // the children of G
    QTest::addColumn<QString>("rootAfter");

    const QString mime = "velmora_mime_accounts";
    const int move = Qt::MoveAction;
    const QString g = "A B C D E H";
    // g and root list the children of G and of the root when nothing moves; refusals expect them
    // unchanged.
    const QString root = "Banks Cards Visa Wallet PayPal Broker G Z";
    auto add = [&](const char* tag, const QStringList& dragged, const QString& target, int row, bool accepted,
                   const QString& groupAfter, const QString& rootAfter) {
        QTest::newRow(tag) << dragged << QByteArray() << mime << move << target << row << accepted
                           << groupAfter << rootAfter;
    };
    // Row 2 of G is the slot before C, counted among the children before the dragged rows leave. A
    // and D land there in the order they were dragged.
    add("A and D between B and C", {"A", "D"}, "G", 2, true, "B A D C E H", root);
    add("D then A between B and C", {"D", "A"}, "G", 2, true, "B D A C E H", root);
    // Dropping on a group with row -1 puts the rows first among its children. Only G's remaining
    // children are checked here, not H's.
    add("onto a group: its first children", {"C", "E"}, "H", -1, true, "A B D H", root);
    // Row 6 equals G's child count, so the rows go to the end. Row 7, in the refusals below, lies
    // past the end.
    add("to the end of the group", {"A", "B"}, "G", 6, true, "C D E H A B", root);
    add("on empty space: the root's first", {"B", "D"}, "", -1, true, "A C E H", "B D " + root);
    // With no parent index, row 1 places E second among the root's children, after Banks. Rows -1
    // and 0 place the rows first.
    add("just below the root row", {"E"}, "", 1, true, "A B C D H",
        "Banks E Cards Visa Wallet PayPal Broker G Z");
    add("from elsewhere", {"Visa", "A"}, "G", 1, true, "Visa A B C D E H",
        "Banks Cards Wallet PayPal Broker G Z");
    // Moving a group takes its whole subtree with it.
    add("a group with its children", {"H"}, "", 0, true, "A B C D E", "H " + root);

    // Refusals change nothing.
    add("onto an account", {"A"}, "Z", -1, false, g, root);
    add("into itself", {"G"}, "G", -1, false, g, root);
    add("into its own descendant", {"G"}, "H", -1, false, g, root);
    add("the root", {"Accounts"}, "G", 0, false, g, root);
    add("row past the children", {"A"}, "G", 7, false, g, root);
    QTest::newRow("copy") << QStringList{"A"} << QByteArray() << mime << int(Qt::CopyAction) << "G" << 0
                          << false << g << root;
    QTest::newRow("another format") << QStringList{"A"} << QByteArray() << "velmora_mime_envelopes" << move
                                    << "G" << 0 << false << g << root;
    auto raw = [&](const char* tag, const QByteArray& bytes) {
        QTest::newRow(tag) << QStringList() << bytes << mime << move << "G" << 0 << false << g << root;
    };
    raw("count the bytes cannot hold", QByteArray::fromHex("000000030000000e"));
    raw("huge count", QByteArray::fromHex("7fffffff0000000e"));
    raw("negative count", QByteArray::fromHex("ffffffff0000000e"));
    raw("empty list", QByteArray::fromHex("00000000"));
    raw("no count", QByteArray::fromHex("0000"));
    raw("trailing bytes", QByteArray::fromHex("000000010000000e00"));
    raw("unknown id", payload({9999}));
    // Empty bytes make drops() build the payload from the names; with no names, it writes A's id
    // twice, which must be refused.
    raw("id twice", QByteArray());
}

void TestAccountListModel::drops()
{
    QFETCH(QStringList, dragged);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(int, action);
    QFETCH(QString, target);
    QFETCH(int, row);
    QFETCH(bool, accepted);
    QFETCH(QString, groupAfter);
    QFETCH(QString, rootAfter);

    // G: A B C D E H, H: F, then the account Z at the root's end.
    addAccount(QString(), Group, "G");
    // init runs again before every data row, so this tree is built fresh each time.
    for (const char* name : {"A", "B", "C", "D", "E"})
        addAccount("G", Checking, name);
    addAccount("G", Group, "H");
    addAccount("H", Savings, "F");
    addAccount(QString(), Checking, "Z");

    if (bytes.isEmpty()) {
        QList<qint32> ids;
        for (const QString& name : dragged)
            ids << idNamed(name);
        if (dragged.isEmpty())
            ids << idNamed("A") << idNamed("A");
        bytes = payload(ids);
    }
    QMimeData data;
    data.setData(format, bytes);
    QSignalSpy about(model.get(), &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy changed(model.get(), &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    const QModelIndex parent = target.isEmpty() ? QModelIndex() : at(target);

    // A successful drop is announced as one layout change and never as a reset. A refusal emits
    // neither.
    QCOMPARE(model->dropMimeData(&data, Qt::DropAction(action), row, 0, parent), accepted);
    QCOMPARE(childrenOf("G"), groupAfter);
    QCOMPARE(childrenOf(QString()), rootAfter);
    QCOMPARE(about.count(), accepted ? 1 : 0);
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    QCOMPARE(reset.count(), 0);
}

void TestAccountListModel::persistentIndexesFollowADrop()
{
    const QPersistentModelIndex checking(at("Checking", 1));
    const QPersistentModelIndex visa(at("Visa", 2));
    const QPersistentModelIndex wallet(at("Wallet"));
    // Visa and Checking go into the empty Cards group in the order they were dragged.
    std::unique_ptr<QMimeData> dragged(model->mimeData({at("Visa"), at("Checking")}));
    QVERIFY(model->dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, at("Cards")));
    QCOMPARE(childrenOf("Cards"), QString("Visa Checking"));
    QCOMPARE(QModelIndex(checking), at("Checking", 1));
    QCOMPARE(QModelIndex(visa), at("Visa", 2));
    QCOMPARE(QModelIndex(wallet), at("Wallet"));
    QCOMPARE(checking.parent(), at("Cards"));
    // Visa has left the root, so Wallet moves up from row 3 to row 2, and its persistent index
    // follows.
    QCOMPARE(wallet.row(), 2);
}

void TestAccountListModel::sorting_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("rootAfter");
    QTest::addColumn<QString>("nestedAfter");

    // Balances (cleared): Banks 1,234,567.79 (1,234,567.80), Cards 0, Visa -50 (-50), Wallet 0.01
    // (0.01), PayPal 0.02 (0.02), Broker 0.03 (0.03), apple 10 (10), cherry 20.04 (0.04), Zeta 3 (1)
    // with b 1 (1) and A 2 (0).
    // Names compare by UTF-16 code units: capitals first.
    const int up = Qt::AscendingOrder;
    const int down = Qt::DescendingOrder;
    // Name order uses plain code-unit comparison, capitals first, and it applies to Zeta's
    // children as well as the root's.
    QTest::newRow("name") << 0 << up << "Banks Broker Cards PayPal Visa Wallet Zeta apple cherry"
                          << "A b";
    QTest::newRow("name descending") << 0 << down << "cherry apple Zeta Wallet Visa PayPal Cards Broker Banks"
                                     << "b A";
    // Ascending balance runs from Visa at -50 up to Banks; inside Zeta, b at 1 comes before A at
    // 2.
    QTest::newRow("balance") << 1 << up << "Visa Cards Wallet PayPal Broker Zeta apple cherry Banks"
                             << "b A";
    QTest::newRow("cleared") << 2 << down << "Banks apple Zeta cherry Broker PayPal Wallet Cards Visa"
                             << "b A";
    // An unknown column keeps the current order, but the sort still emits its layout signals once.
    QTest::newRow("no such column") << 5 << up << "Banks Cards Visa Wallet PayPal Broker apple Zeta cherry"
                                    << "b A";
}

void TestAccountListModel::sorting()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QString, rootAfter);
    QFETCH(QString, nestedAfter);

    // A locale that collates "apple" before "Banana", as the account list must not.
    QLocale::setDefault(QLocale("en_US"));
    addAccount(QString(), Checking, "apple");
    addAccount(QString(), Group, "Zeta");
    addAccount("Zeta", Checking, "b");
    addAccount("Zeta", Checking, "A");
    addAccount(QString(), Checking, "cherry");
    book("Wallet", 1, true);
    book("PayPal", 2, true);
    book("Broker", 3, true);
    book("apple", 1000, true);
    book("cherry", 2000, false);
    // cherry gets 20.00 uncleared and 0.04 cleared, so the balance column and the cleared column
    // place it differently.
    book("cherry", 4, true);
    book("b", 100, true);
    book("A", 200, false);

    QSignalSpy about(model.get(), &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy changed(model.get(), &QAbstractItemModel::layoutChanged);
    // The persistent index on apple's balance cell must follow its row through the sort.
    const QPersistentModelIndex apple(at("apple", 1));
    model->sort(column, Qt::SortOrder(order));
    QCOMPARE(childrenOf(QString()), rootAfter);
    QCOMPARE(childrenOf("Zeta"), nestedAfter);
    QCOMPARE(about.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(QModelIndex(apple), at("apple", 1));
}

void TestAccountListModel::renames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QString>("nameAfter");

    const int edit = Qt::EditRole;
    QTest::newRow("new name") << "Visa" << 0 << edit << "Mastercard" << true << false << "Mastercard";
    QTest::newRow("trimmed") << "Visa" << 0 << edit << " Card  " << true << false << "Card";
    // Names compare case-sensitively, so wallet does not collide with Wallet.
    QTest::newRow("other case") << "Visa" << 0 << edit << "wallet" << true << false << "wallet";
    // Blanks are trimmed before the comparison, so the account's own name with blanks is accepted.
    QTest::newRow("own name with blanks") << "Visa" << 0 << edit << "  Visa " << true << false << "Visa";
    QTest::newRow("the root") << "" << 0 << edit << "Everything" << true << false << "Everything";
    QTest::newRow("empty") << "Visa" << 0 << edit << "" << false << true << "Visa";
    QTest::newRow("blank") << "Visa" << 0 << edit << "   " << false << true << "Visa";
    // A name must also differ from every group's name and from the root's name.
    QTest::newRow("a group's name") << "Visa" << 0 << edit << "Banks" << false << true << "Visa";
    QTest::newRow("the root's name") << "Visa" << 0 << edit << "Accounts" << false << true << "Visa";
    // A wrong role or a wrong column is refused without a warning.
    QTest::newRow("display role") << "Visa" << 0 << int(Qt::DisplayRole) << "Card" << false << false
                                  << "Visa";
    QTest::newRow("balance column") << "Visa" << 1 << edit << "Card" << false << false << "Visa";
}

void TestAccountListModel::renames()
{
    QFETCH(QString, name);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(bool, warned);
    QFETCH(QString, nameAfter);

    const qint32 id = name.isEmpty() ? 0 : idNamed(name);
    // The model shows no box; it keeps the refusal for the view that asked.
    const testsupport::MessageBoxLog boxes;
    QCOMPARE(model->setData(model->indexOfId(id, column), value, role), ok);
    QCOMPARE(boxes.boxes(), QStringList());
    const QStringList warning{
        "Unable to Change Account Name: You must enter a unique, non-blank Account name."};
    // keptRefusal reads back the warning the model stored.
    QCOMPARE(testsupport::keptRefusal(*model), warned ? warning : QStringList());
    QCOMPARE(accounts().accountById(id)->name, nameAfter);
}

void TestAccountListModel::newAccount_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("startBalance"); // null: left as shown
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("amount");

    QTest::newRow("cancelled") << int(Checking) << false << QString() << QString() << qint64(0);
    QTest::newRow("at zero") << int(Checking) << true << QString() << "New Account" << qint64(0);
    // The start balance field evaluates the expression: 100 + 25.5 gives 125.50, stored as 12550
    // hundredths.
    QTest::newRow("formula") << int(Savings) << true << "100+25.5"
                             << "New Account" << qint64(12550);
    QTest::newRow("group") << int(Group) << true << QString() << "New Account Group" << qint64(0);
}

void TestAccountListModel::newAccount()
{
    QFETCH(int, type);
    QFETCH(bool, accept);
    QFETCH(QString, startBalance);
    QFETCH(QString, name);
    QFETCH(qint64, amount);

    const qint32 banks = idNamed("Banks");
    const QString before = childrenOf("Banks");
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    QString proposed;
    bool startShown = false;
    // The handler records the proposed name and whether the start-balance part is visible. It then
    // fills in the start balance when one is given and clicks OK or Cancel.
    whenModal<AccountPropertiesDialog>([&](AccountPropertiesDialog* dialog) {
        proposed = dialog->name->text();
        startShown = !dialog->startInfo->isHidden();
        if (!startBalance.isNull())
            dialog->startBal->setText(startBalance);
        dialog->buttonBox->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    QCOMPARE(model->newAccount(banks, type), accept);
    QCOMPARE(proposed, type == Group ? QString("New Account Group") : QString("New Account"));
    QCOMPARE(startShown, type != Group);
    QCOMPARE(reset.count(), 0);
    XManager& manager = document().manager;
    // init booked three items, so slotCount stays at 3 unless an opening balance was booked.
    const qint32 booked = manager.slotCount();
    if (!accept) {
        QCOMPARE(childrenOf("Banks"), before);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(booked, 3);
        return;
    }
    // The new node becomes the first child of Banks, announced as a single row inserted at row 0.
    QCOMPARE(childrenOf("Banks"), name + " " + before);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).value<QModelIndex>(), at("Banks"));
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 0);
    const AccountNode* node = accounts().childAccount(banks, 0);
    QCOMPARE(int(node->data(1).toInt()), type);
    QCOMPARE(node->balance(), amount);
    QCOMPARE(booked, amount ? 4 : 3);
    if (amount) {
        // The opening item takes slot 3, right after init's three.
        XItem* opening = manager.item(3);
        QCOMPARE(opening->getField(XDataField::Type).toString(), QString("S"));
        QCOMPARE(opening->getField(XDataField::Account).toInt(), node->id);
        QCOMPARE(opening->getField(XDataField::Envelope).toInt(), 0);
        // Its date is the fixed today set in init.
        QCOMPARE(opening->getField(XDataField::Date).toDate(), QDate(2025, 6, 26));
        QCOMPARE(opening->getField(XDataField::Code).toString(), QString("start"));
        QCOMPARE(opening->getField(XDataField::Pyto).toString(), QString("Starting Balance"));
        // The root envelope takes the opening balance: 125.50 beside the fixture's own.
        QCOMPARE(document().envelopes.envelopeById(0)->balance(), 123456780 - 1 - 5000 + amount);
    }
}

void TestAccountListModel::newAccountUnderNoGroup()
{
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsAboutToBeInserted);
    bool asked = false;
    // A dialog appearing would set asked; neither call below may open one.
    whenModal<QDialog>(
        [&asked](QDialog* dialog) {
            asked = true;
            dialog->reject();
        },
        20);
    // Visa is an account, not a group, and 9999 names nothing. Both calls must fail before any
    // dialog or row insertion.
    QVERIFY(!model->newAccount(idNamed("Visa"), Checking));
    QVERIFY(!model->newAccount(9999, Checking));
    // Pending events are processed so that a dialog opened late would still be seen.
    for (int i = 0; i < 40; ++i)
        QCoreApplication::processEvents();
    QVERIFY(!asked);
    QCOMPARE(inserted.count(), 0);
    // A refused call must not leave the model's updating flag set.
    QVERIFY(!model->updating);
}

void TestAccountListModel::expandedFlags()
{
    QTreeView view;
    view.setModel(model.get());
    connect(&view, &QTreeView::expanded, model.get(), &AccountListModel::expanded);
    connect(&view, &QTreeView::collapsed, model.get(), &AccountListModel::collapsed);
    // The stored state marks Cards collapsed before any view shows it. modified is cleared so the
    // checks below see only what restoreExpanded does.
    accounts().accountByName("Cards")->collapse();
    document().setModified(false);

    model->restoreExpanded(&view);
    QVERIFY(view.isExpanded(at(QString())));
    QVERIFY(view.isExpanded(at("Banks")));
    QVERIFY(!view.isExpanded(at("Cards")));
    // Showing what is stored is no change of the document.
    QVERIFY(!document().modified);

    // The user's expand and collapse reach the model through the connections above and are written
    // back to the nodes, which marks the document modified.
    view.collapse(at("Banks"));
    QVERIFY(!accounts().accountByName("Banks")->isExpanded());
    view.expand(at("Cards"));
    QVERIFY(accounts().accountByName("Cards")->isExpanded());
    QVERIFY(document().modified);
}

int main(int argc, char** argv)
{
    // A QApplication, rather than a core one, is needed for the views, dialogs and pixmaps. The
    // resource holds the images the icon cells are compared against.
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(velmora);
    TestAccountListModel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accountlistmodel.moc"
