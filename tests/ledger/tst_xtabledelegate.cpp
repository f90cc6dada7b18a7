#include "ledger/xtabledelegate.h"

#include "foundation/ovdatefield.h"
#include "foundation/ovlineedit.h"
#include "ledger/autofilldialog.h"
#include "ledger/xcompleter.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatescale.h"
#include "ledger/xviewconfig.h"
#include "model/xmanager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLocale>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "tests/ledger/celledit.h"
#include "tests/ledger/ledgerbudget.h"
#include "tests/ledger/scalecases.h"
#include "tests/support/messageboxlog.h"
#include "tests/support/modalanswers.h"
#include "tests/support/whenmodal.h"

using testsupport::ModalAnswers;
using testsupport::whenModal;

#if defined(__SANITIZE_ADDRESS__)
// Freed memory is overwritten, so that Qt's own code, which the sanitizer does not watch,
// fails at once on an editor it uses after deleting it, instead of reading what was left.
extern "C" const char* __asan_default_options()
{
    return "max_free_fill_size=4096:free_fill_byte=190";
}
#endif

Q_DECLARE_METATYPE(QList<qint64>)

namespace {

// The ledger columns the tests type into.
enum Column {
    CodeCol = 0,
    DateCol = 1,
    PytoCol = 2,
    MemoCol = 3,
    AccountCol = 5,
    EnvelopeCol = 6,
    DetailsCol = 7,
    ActClearedCol = 8,
    EnvClearedCol = 9,
    PaymentCol = 10,
    DepositCol = 11,
    BalanceCol = 12
};

// Counts every change signal of the store while it lives.
struct StoreSignals
{
    explicit StoreSignals(XManager& manager)
    {
        const auto note = [this] { ++count; };
        connections << QObject::connect(&manager, &XManager::xItemChanged, note)
                    << QObject::connect(&manager, &XManager::xItemCreated, note)
                    << QObject::connect(&manager, &XManager::xItemDeleted, note)
                    << QObject::connect(&manager, &XManager::bulkChangeEnded, note);
    }
    ~StoreSignals()
    {
        for (const QMetaObject::Connection& c : connections)
            QObject::disconnect(c);
    }
    StoreSignals(const StoreSignals&) = delete;
    StoreSignals& operator=(const StoreSignals&) = delete;

    int count = 0;
    QList<QMetaObject::Connection> connections;
};

// The question of a copy that changes the amount of marked records, naming each.
QString clearedBox(const QString& records)
{
    return QStringLiteral(
               "Transaction Cleared.|Saving this transaction changes these records:\n\n%1\n\nSave it "
               "anyway?")
        .arg(records);
}

} // namespace

// In-place editing of a ledger table over a small budget in a test shell: the cell
// editors, the auto-fill from a picked payee and the Tab keys.
class TestXTableDelegate : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LedgerBudget> budget;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<XViewConfig> config;
    XModel* model = nullptr;
    XTableView* view = nullptr;

    VelmoraData& doc() { return budget->doc; }

    void open(int side, qint32 id)
    {
        window.reset();
        config = std::make_unique<XViewConfig>(LedgerSide(side), id, XViewFilterMode::ViewAll);
        window = std::make_unique<QWidget>();
        model = new XModel(config.get(), window.get());
        model->refresh(true);
        view = new XTableView(model, window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(view);
        window->resize(1200, 500);
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    QModelIndex cell(qint32 xid, int column)
    {
        qint64 row = 0;
        if (!model->rows.find(xid, row))
            return QModelIndex();
        return model->index(int(row), column);
    }

    void select(qint32 xid, int column)
    {
        view->setCurrentIndex(cell(xid, column));
        view->setFocus();
    }

    // The first key opens the editor, as typing into a cell does; the rest go to it.
    OvLineEdit* typeInto(qint32 xid, int column, const QString& text)
    {
        select(xid, column);
        QTest::keyClick(view, text.at(0).toLatin1());
        auto* editor = qobject_cast<OvLineEdit*>(QApplication::focusWidget());
        if (editor && text.size() > 1)
            QTest::keyClicks(editor, text.mid(1));
        return editor;
    }

    // Editors are deleted later, when the edit has ended.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void setAutoFill(int option) { ::setAutoFill(*budget, option); }

    // The lines of a stored multiple, by the envelope each line names.
    QMap<qint32, qint64> linesByEnvelope(qint32 xid)
    {
        const XTemplate t(*budget->item(xid));
        QMap<qint32, qint64> lines;
        for (const XTemplate& line : t.actKidList)
            lines.insert(line.envelope, line.amount);
        return lines;
    }

    // While a message box closes the window may not yet be active again; the focus is
    // the window's own.
    bool focusedOnTable() const { return view->window()->focusWidget() == view; }

    // An editor that the view has let go of is hidden until it is deleted.
    bool editing() const { return celledit::editing(view); }

    // The records the in-place edit cases start from, by name. The simple ones lie in
    // Checking and Food, so that both ledgers list them; "transfer" is a transfer between
    // accounts in the account ledger and between envelopes in the envelope ledger.
    QMap<QString, qint32> storeEditCases(int side)
    {
        LedgerBudget& b = *budget;
        QMap<QString, qint32> xids;
        const auto add = [&](const char* name, const QDate& date, qint64 amount, int actCleared,
                             int envCleared) {
            XTemplate t;
            t.type = Simple;
            t.account = b.checking;
            t.envelope = b.food;
            t.date = date;
            t.amount = amount;
            t.code = QStringLiteral("7");
            // A payee of its own: picking it from the payee list names the row itself.
            t.pyto = QString::fromLatin1(name);
            t.memo = QStringLiteral("Memo");
            t.actCleared = actCleared;
            t.envCleared = envCleared;
            xids.insert(QString::fromLatin1(name), b.store(t));
        };
        add("deposit", QDate(2024, 6, 10), 150000, NotCleared, NotCleared);
        add("cleared payment", QDate(2024, 6, 11), -5000, Cleared, Cleared);
        add("2051 deposit", QDate(2051, 3, 1), 2000, NotCleared, Pending);
        add("1949 payment", QDate(1949, 12, 31), -1000, Pending, NotCleared);
        const qint32 accounts = b.transfer(b.checking, b.savings, -1, -1, QDate(2024, 6, 12), 2500, "Move");
        const qint32 envelopes = b.transfer(-1, -1, b.food, b.rent, QDate(2024, 6, 12), 700, "Shift");
        xids.insert(QStringLiteral("transfer"), side == 0 ? accounts : envelopes);
        return xids;
    }

    // Opens the ledger of Checking or of Food with every column shown.
    void openEditLedger(int side)
    {
        open(side, side == 0 ? budget->checking : budget->food);
        for (int column = 0; column < model->columnCount(); ++column)
            view->setColumnHidden(column, false);
        // The payee list would otherwise complete what the tests type.
        doc().settings.setValue(SettingsScope::Application,
                                QStringLiteral("XCompleterFilter.autoCompleteDepth"), 0);
    }

    // Every record of the store, byte for byte.
    // A record's field as the tests name it: nodes by name, amounts in hundredths.
    QString storedText(qint32 xid, XDataField field)
    {
        const XData& d = budget->data(xid);
        switch (field) {
        case XDataField::Account:
            return doc().accounts.accountById(d.account)->name;
        case XDataField::Envelope:
            return doc().envelopes.envelopeById(d.envelope)->name;
        case XDataField::Date:
            return d.date.toString(Qt::ISODate);
        case XDataField::Payment:
        case XDataField::Deposit:
            return QString::number(d.amount);
        default:
            return budget->item(xid)->getField(field).toString();
        }
    }

private slots:
    // Dates show as a user in the United States sees them, with a two-digit year.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init() { budget = std::make_unique<LedgerBudget>(); }

    void cleanup()
    {
        window.reset();
        view = nullptr;
        model = nullptr;
        config.reset();
        budget.reset();
    }

    // A row filled from a picked split takes the figures every auto-fill path shares.
    void rowScaling_data() { addScaleRows(); }

    void rowScaling()
    {
        QFETCH(qint64, current);
        QFETCH(qint64, picked);
        QFETCH(QList<qint64>, lines);
        QFETCH(qint64, wantAmount);
        QFETCH(QList<qint64>, wantLines);
        QFETCH(bool, refused);
        LedgerBudget& b = *budget;
        const QList<qint32> envelopes{b.food, b.groceries, b.produce, b.rent};
        QVERIFY(lines.size() <= envelopes.size());
        QList<LedgerBudget::Line> split;
        for (int i = 0; i < lines.size(); ++i)
            split.append({ActMultKid, envelopes.at(i), lines.at(i)});
        const qint32 past = b.accountMultiple(b.checking, QDate(2024, 6, 1), split, "Shop");
        QCOMPARE(b.data(past).amount, picked);
        const qint32 row = b.simple(b.checking, b.rent, QDate(2024, 6, 10), current, "Now");
        open(0, b.checking);
        setAutoFill(1);
        select(row, PytoCol);

        ModalAnswers boxes;
        view->onXCompleterSelected(past);

        if (refused) {
            // The row stays the simple one it was.
            QCOMPARE(boxes.list(), QStringList{"Transaction Error|" + scaledPastTheBoundMessage(current)});
            QCOMPARE(b.data(row).type, qint32(Simple));
            QCOMPARE(b.data(row).amount, current);
            QCOMPARE(b.data(past).amount, picked);
            return;
        }
        QCOMPARE(b.data(row).type, qint32(ActMult));
        QCOMPARE(b.data(row).amount, wantAmount);
        QMap<qint32, qint64> want;
        for (int i = 0; i < wantLines.size(); ++i)
            want.insert(envelopes.at(i), wantLines.at(i));
        QCOMPARE(linesByEnvelope(row), want);
        // The picked transaction is left as it was.
        QCOMPARE(b.data(past).amount, picked);
        QCOMPARE(boxes.list(), QStringList());
    }

    // A 50.00 payment filled from a past 20.00 payment split 15.00 and 5.00 in another
    // account. The row keeps its account, date, check number, cleared state and bank data.
    void options_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("cleared");
        QTest::addColumn<qint64>("wantAmount");
        QTest::addColumn<QList<qint64>>("wantLines"); // Groceries, Rent; empty: still simple
        QTest::addColumn<int>("wantCleared");
        QTest::addColumn<int>("wantBoxes");
        const QList<qint64> scaled{-3750, -1250};
        const QList<qint64> copied{-1500, -500};
        QTest::newRow("scale, uncleared")
            << 1 << int(NotCleared) << qint64(-5000) << scaled << int(NotCleared) << 0;
        QTest::newRow("scale, cleared") << 1 << int(Cleared) << qint64(-5000) << scaled << int(Cleared) << 0;
        QTest::newRow("copy, uncleared")
            << 2 << int(NotCleared) << qint64(-2000) << copied << int(NotCleared) << 0;
        QTest::newRow("copy, cleared")
            << 2 << int(Cleared) << qint64(-2000) << copied << int(NotCleared) << 1;
        QTest::newRow("copy, pending")
            << 2 << int(Pending) << qint64(-2000) << copied << int(NotCleared) << 1;
        QTest::newRow("text, uncleared")
            << 3 << int(NotCleared) << qint64(-5000) << QList<qint64>() << int(NotCleared) << 0;
        QTest::newRow("text, cleared")
            << 3 << int(Cleared) << qint64(-5000) << QList<qint64>() << int(Cleared) << 0;
    }

    void options()
    {
        QFETCH(int, option);
        QFETCH(int, cleared);
        QFETCH(qint64, wantAmount);
        QFETCH(QList<qint64>, wantLines);
        QFETCH(int, wantCleared);
        QFETCH(int, wantBoxes);
        LedgerBudget& b = *budget;
        const qint32 past =
            b.accountMultiple(b.savings, QDate(2024, 5, 1),
                              {{ActMultKid, b.groceries, -1500}, {ActMultKid, b.rent, -500}}, "Shop");
        b.item(past)->setField(XDataField::Memo, QStringLiteral("weekly"));
        XTemplate now;
        now.type = Simple;
        now.account = b.checking;
        now.envelope = b.food;
        now.date = QDate(2024, 6, 10);
        now.amount = -5000;
        now.pyto = QStringLiteral("Now");
        now.code = QStringLiteral("101");
        now.actCleared = cleared;
        const qint32 row = b.store(now);
        b.item(row)->setBankDate(QDate(2024, 6, 12));
        b.item(row)->setBankPyto(QStringLiteral("NOW LTD"));
        open(0, b.checking);
        setAutoFill(option);
        select(row, PytoCol);

        ModalAnswers boxes;
        view->onXCompleterSelected(past);

        const XData& d = b.data(row);
        QCOMPARE(d.amount, wantAmount);
        QCOMPARE(d.actCleared, qint32(wantCleared));
        QCOMPARE(d.account, b.checking);
        QCOMPARE(d.date, QDate(2024, 6, 10));
        QCOMPARE(d.bankDate, QDate(2024, 6, 12));
        const XItem* item = b.item(row);
        QCOMPARE(item->getField(XDataField::Pyto).toString(), QStringLiteral("Shop"));
        QCOMPARE(item->getField(XDataField::Code).toString(), QStringLiteral("101"));
        QCOMPARE(XTemplate(*item).bankPyto, QStringLiteral("NOW LTD"));
        if (wantLines.isEmpty()) {
            // Only the payee was taken over.
            QCOMPARE(d.type, qint32(Simple));
            QCOMPARE(d.envelope, b.food);
            QCOMPARE(item->getField(XDataField::Memo).toString(), QString());
        } else {
            QCOMPARE(d.type, qint32(ActMult));
            QMap<qint32, qint64> want{{b.groceries, wantLines.at(0)}, {b.rent, wantLines.at(1)}};
            QCOMPARE(linesByEnvelope(row), want);
            QCOMPARE(item->getField(XDataField::Memo).toString(), QStringLiteral("weekly"));
        }
        const QString mark = cleared == Pending ? QStringLiteral("pending") : QStringLiteral("cleared");
        QCOMPARE(boxes.list(),
                 wantBoxes ? QStringList{clearedBox(QStringLiteral("Checking: the %1 simple transaction "
                                                                   "of -50.00 becomes a split of -20.00. "
                                                                   "It is no longer %1.")
                                                        .arg(mark))}
                           : QStringList());
        QVERIFY(focusedOnTable());
    }

    // A transfer copied into a cleared row: both sides and the transfer lines of a
    // multiple end uncleared; a row without a date takes today's.
    void copiedTransferUnclearsBothSides()
    {
        LedgerBudget& b = *budget;
        const qint32 past = b.transfer(b.savings, b.card, -1, -1, QDate(2024, 5, 1), 2000, "Card bill");
        const qint32 row = b.transfer(b.checking, b.card, -1, -1, QDate(2024, 6, 10), 5000, "Now");
        const qint32 other = b.data(row).counterpart;
        // Only the other side is marked.
        b.item(other)->setField(XDataField::ActClr, int(Pending));
        open(0, b.checking);
        setAutoFill(2);
        select(row, PytoCol);

        ModalAnswers boxes;
        view->onXCompleterSelected(past);

        QCOMPARE(boxes.list(), QStringList{clearedBox(QStringLiteral(
                                   "Card: the pending transfer of 50.00 becomes a transfer of 20.00. It is "
                                   "no longer pending."))});
        QCOMPARE(b.data(row).amount, qint64(-2000));
        QCOMPARE(b.data(row).account, b.checking);
        QCOMPARE(b.data(row).counterpart, other);
        QCOMPARE(b.data(other).account, b.card);
        QCOMPARE(b.data(other).actCleared, qint32(NotCleared));
        QCOMPARE(b.data(row).actCleared, qint32(NotCleared));
    }

    // In an envelope ledger the row keeps its envelope and takes the picked account, which
    // the question of a record moved into another account names; a row without a date takes
    // today's.
    void envelopeLedgerRowWithoutDate()
    {
        LedgerBudget& b = *budget;
        const qint32 past =
            b.simple(b.savings, b.rent, QDate(2024, 5, 1), -2000, "Landlord", QString(), "June");
        XTemplate now;
        now.type = Simple;
        now.account = b.checking;
        now.envelope = b.food;
        now.amount = -5000;
        now.pyto = QStringLiteral("Now");
        const qint32 row = doc().manager.createItem(now)->xid();
        open(1, b.food);
        setAutoFill(2);
        select(row, PytoCol);
        QCOMPARE(view->currentXid(), row);

        ModalAnswers boxes;
        view->onXCompleterSelected(past);

        QCOMPARE(boxes.list(),
                 QStringList{
                     QStringLiteral("Other Accounts Change|Saving this transaction changes these "
                                    "records:\n\nChecking: the simple transaction of -50.00 becomes a "
                                    "simple transaction of -20.00 in Savings, dated %1.\n\nSave it anyway?")
                         .arg(writeDateField(LedgerBudget::today()))});
        const XData& d = b.data(row);
        QCOMPARE(d.envelope, b.food);
        QCOMPARE(d.account, b.savings);
        QCOMPARE(d.amount, qint64(-2000));
        QCOMPARE(d.date, LedgerBudget::today());
        QCOMPARE(b.item(row)->getField(XDataField::Memo).toString(), QStringLiteral("June"));
    }

    void pickOfTheRowItselfDoesNothing()
    {
        LedgerBudget& b = *budget;
        const qint32 row = b.simple(b.checking, b.food, QDate(2024, 6, 10), -5000, "Now");
        open(0, b.checking);
        setAutoFill(2);
        // The dialog would be asked for if the pick went on.
        doc().settings.setValue(SettingsScope::Application, QStringLiteral("AutoFillDialog.display"), true);
        select(row, PytoCol);
        const XData before = b.data(row);

        ModalAnswers modals;
        view->onXCompleterSelected(row);
        // Nor does anything happen without a current row.
        view->clearSelection();
        view->onXCompleterSelected(row + 100);

        QCOMPARE(modals.list(), QStringList());
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&b.data(row)), sizeof(XData)),
                 QByteArray(reinterpret_cast<const char*>(&before), sizeof(XData)));
    }

    // A memo's tooltip shows the memo as it is written: markup stays text and no image is
    // loaded from the disk.
    void memoTooltipIsPlainText()
    {
        LedgerBudget& b = *budget;
        const QString memo = QStringLiteral("<img src=\"/etc/velmora-none.png\"><b>paid</b> & <i>done</i>");
        XTemplate t;
        t.type = Simple;
        t.account = b.checking;
        t.envelope = b.food;
        t.date = QDate(2024, 6, 10);
        t.amount = -500;
        t.pyto = QStringLiteral("Shop");
        t.memo = memo;
        const qint32 xid = b.store(t);
        open(0, b.checking);
        const QModelIndex index = cell(xid, PytoCol);
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), memo);
        const QPoint at = view->visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        const QString shown = QToolTip::text();
        QVERIFY2(shown.contains(QStringLiteral("&lt;img src="))
                     && shown.contains(QStringLiteral("&lt;b&gt;paid")),
                 qPrintable(shown));
        QTextDocument rendered;
        rendered.setHtml(shown);
        QCOMPARE(rendered.toPlainText(), memo);
        QToolTip::hideText();
    }

    // A message the store throws is shown, and the row stays as the store holds it.
    void thrownMessageShown()
    {
        LedgerBudget& b = *budget;
        const qint32 past = b.transfer(b.checking, b.savings, -1, -1, QDate(2024, 5, 1), 2000, "Move");
        const qint32 row = b.simple(b.checking, b.food, QDate(2024, 6, 10), -5000, "Now");
        // Savings has since become a group, which no transaction may name.
        doc().accounts.accountById(b.savings)->type = Group;
        open(0, b.checking);
        setAutoFill(2);
        select(row, PytoCol);
        const XData before = b.data(row);

        ModalAnswers boxes;
        view->onXCompleterSelected(past);

        QCOMPARE(boxes.list(),
                 QStringList{QStringLiteral("Transaction Error|XItem cannot be in Account Group")});
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&b.data(row)), sizeof(XData)),
                 QByteArray(reinterpret_cast<const char*>(&before), sizeof(XData)));
        QCOMPARE(int(model->rows.size()), 2);
        QVERIFY(focusedOnTable());
    }

    // Tab and Shift+Tab commit the editor and move to the next or previous shown cell
    // without opening an editor there.
    void tabKeys_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("back");
        QTest::addColumn<XDataField>("field");
        QTest::addColumn<QVariant>("want");
        QTest::addColumn<int>("endColumn");
        QTest::newRow("tab from the code")
            << int(CodeCol) << "77" << false << XDataField::Code << QVariant("77") << int(DateCol);
        QTest::newRow("tab from the payee skips hidden columns")
            << int(PytoCol) << "Grocer" << false << XDataField::Pyto << QVariant("Grocer") << int(DetailsCol);
        QTest::newRow("shift+tab from the payment") << int(PaymentCol) << "12.5" << true << XDataField::Amount
                                                    << QVariant(qint64(-1250)) << int(ActClearedCol);
        QTest::newRow("shift+tab from the date") << int(DateCol) << "6/20/2024" << true << XDataField::Date
                                                 << QVariant(QDate(2024, 6, 20)) << int(CodeCol);
    }

    void tabKeys()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, back);
        QFETCH(XDataField, field);
        QFETCH(QVariant, want);
        QFETCH(int, endColumn);
        LedgerBudget& b = *budget;
        const qint32 row = b.simple(b.checking, b.food, QDate(2024, 6, 10), -5000, "Now", "100");
        open(0, b.checking);
        // The payee list would otherwise take the keys of the Payable To editor.
        doc().settings.setValue(SettingsScope::Application,
                                QStringLiteral("XCompleterFilter.autoCompleteDepth"), 0);

        OvLineEdit* editor = typeInto(row, column, text);
        QVERIFY(editor);
        QCOMPARE(editor->text(), text);
        if (back)
            QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(editor, Qt::Key_Tab);

        const QVariant got =
            field == XDataField::Amount ? QVariant(b.data(row).amount) : b.item(row)->getField(field);
        QCOMPARE(got, want);
        QCOMPARE(view->currentIndex(), cell(row, endColumn));
        QVERIFY(!editing());
        QVERIFY(focusedOnTable());
        flushDeletes();
        QVERIFY(view->findChildren<OvLineEdit*>().isEmpty());
    }

    // The name lists leave out the groups and the root, and are sorted only when asked
    // to; either way a typed prefix finds its name ("cash" sorts after "Savings").
    void accountNames_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("tree order") << false << QStringList{"Checking", "Savings", "Card", "cash"};
        QTest::newRow("sorted") << true << QStringList{"Card", "Checking", "Savings", "cash"};
    }

    void accountNames()
    {
        QFETCH(bool, sorted);
        QFETCH(QStringList, names);
        LedgerBudget& b = *budget;
        b.addAccount("cash", Cash, b.banks);
        const qint32 row = b.simple(b.checking, b.food, QDate(2024, 6, 10), -5000, "Now");
        doc().settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.sortAutocompletes"),
                                sorted);
        open(1, b.food);

        std::unique_ptr<QWidget> editor(view->itemDelegate()->createEditor(
            view->viewport(), QStyleOptionViewItem(), cell(row, AccountCol)));
        auto* line = qobject_cast<OvLineEdit*>(editor.get());
        QVERIFY(line);
        auto* list = qobject_cast<QStringListModel*>(line->completer()->model());
        QVERIFY(list);
        QCOMPARE(list->stringList(), names);
        line->completer()->setCompletionPrefix(QStringLiteral("cas"));
        QCOMPARE(line->completer()->currentCompletion(), QStringLiteral("cash"));
    }

    // The other side of a simple row is picked from the list that opens with the editor;
    // the pick ends the edit. A transfer's other side opens no editor.
    void detailsEditor()
    {
        LedgerBudget& b = *budget;
        const qint32 row = b.simple(b.checking, b.food, QDate(2024, 6, 10), -5000, "Now");
        const qint32 xfer = b.transfer(b.checking, b.savings, -1, -1, QDate(2024, 6, 11), 1000, "Move");
        open(0, b.checking);

        OvLineEdit* editor = typeInto(row, DetailsCol, QStringLiteral("R"));
        QVERIFY(editor);
        QAbstractItemView* popup = editor->completer()->popup();
        QTRY_VERIFY(popup->isVisible());
        const QModelIndexList found = popup->model()->match(popup->model()->index(0, 0), Qt::DisplayRole,
                                                            QStringLiteral("Rent"), 1, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(found.first()).center());
        QCOMPARE(b.data(row).envelope, b.rent);
        QVERIFY(!editing());
        QVERIFY(focusedOnTable());

        const QString details = cell(xfer, DetailsCol).data().toString();
        QVERIFY(!view->itemDelegate()->createEditor(view->viewport(), QStyleOptionViewItem(),
                                                    cell(xfer, DetailsCol)));
        select(xfer, DetailsCol);
        QTest::keyClick(view, 'S');
        QVERIFY(!editing());
        QCOMPARE(cell(xfer, DetailsCol).data().toString(), details);
    }

    // A payee picked from the Payable To list fills the row after the auto-fill choice,
    // and each editor's completer goes with its editor.
    void payeePickedFromTheList()
    {
        LedgerBudget& b = *budget;
        // An earlier split to "Shop", which the payee list offers and the auto-fill scales.
        b.accountMultiple(b.checking, QDate(2024, 5, 1),
                          {{ActMultKid, b.groceries, -1500}, {ActMultKid, b.rent, -500}}, "Shop");
        const qint32 row = b.simple(b.checking, b.food, QDate(2024, 6, 10), -5000, "Now");
        open(0, b.checking);

        // An edit left with Escape first.
        OvLineEdit* first = typeInto(row, PytoCol, QStringLiteral("x"));
        QVERIFY(first);
        QPointer<XCompleter> firstCompleter = qobject_cast<XCompleter*>(first->completer());
        QVERIFY(firstCompleter);
        if (firstCompleter->popup()->isVisible())
            QTest::keyClick(firstCompleter->popup(), Qt::Key_Escape);
        QTest::keyClick(first, Qt::Key_Escape);
        QTRY_VERIFY(!editing());
        flushDeletes();
        QVERIFY(!firstCompleter);

        OvLineEdit* editor = typeInto(row, PytoCol, QStringLiteral("S"));
        QVERIFY(editor);
        auto* completer = qobject_cast<XCompleter*>(editor->completer());
        QVERIFY(completer);
        QCOMPARE(view->findChildren<XCompleter*>().size(), 1);
        QPointer<XCompleter> second = completer;
        QAbstractItemView* popup = completer->popup();
        QTRY_VERIFY(popup->isVisible());
        const QModelIndexList found = popup->model()->match(popup->model()->index(0, 0), Qt::DisplayRole,
                                                            QStringLiteral("Shop"), 1, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        auto asked = std::make_shared<bool>(false);
        whenModal<AutoFillDialog>([asked](AutoFillDialog* dialog) {
            *asked = true;
            // The dialog stays open a while, as it does for a user: the edit under it ends
            // and its editor goes, while the pick that opened the dialog is still answered.
            QTest::qWait(100);
            dialog->rdoScale->setChecked(true);
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(found.first()).center());

        QTRY_COMPARE(b.data(row).type, qint32(ActMult));
        QVERIFY(*asked);
        QCOMPARE(b.data(row).amount, qint64(-5000));
        QCOMPARE(linesByEnvelope(row), (QMap<qint32, qint64>{{b.groceries, -3750}, {b.rent, -1250}}));
        QCOMPARE(b.item(row)->getField(XDataField::Pyto).toString(), QStringLiteral("Shop"));
        QTRY_VERIFY(!editing());
        QVERIFY(focusedOnTable());
        flushDeletes();
        QVERIFY(!second);
        QVERIFY(view->findChildren<XCompleter*>().isEmpty());
    }

    // A cell opened with Shift+Return and left without typing writes nothing, whatever its
    // text stands for: the empty amount column of a deposit or a payment, an empty
    // cleared mark, a date outside 1950 to 2049.
    void unchangedEditWritesNothing_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("ending");
        const QList<int> simpleColumns{CodeCol,       DateCol,     PytoCol,    MemoCol,
                                       AccountCol,    EnvelopeCol, DetailsCol, ActClearedCol,
                                       EnvClearedCol, PaymentCol,  DepositCol};
        const QList<int> transferColumns{CodeCol,       DateCol,       PytoCol,    MemoCol,
                                         ActClearedCol, EnvClearedCol, PaymentCol, DepositCol};
        const QStringList simple{"deposit", "cleared payment", "2051 deposit", "1949 payment"};
        const char* const ledgers[] = {"account", "envelope"};
        for (int side = 0; side < 2; ++side) {
            for (const QString& record : simple + QStringList{"transfer"}) {
                for (const int column : record == "transfer" ? transferColumns : simpleColumns) {
                    QTest::addRow("%s ledger, %s, column %d", ledgers[side], qPrintable(record), column)
                        << side << record << column << int(celledit::ByReturn);
                }
            }
        }
        // The other ways out of an editor, on the cells whose text stands for something else.
        const struct
        {
            const char* record;
            int column;
        } shown[] = {{"deposit", PaymentCol},
                     {"cleared payment", DepositCol},
                     {"deposit", ActClearedCol},
                     {"2051 deposit", DateCol},
                     {"1949 payment", DateCol}};
        for (const auto& c : shown) {
            for (int side = 0; side < 2; ++side) {
                QTest::addRow("%s ledger, %s, column %d, left by Tab", ledgers[side], c.record, c.column)
                    << side << QString::fromLatin1(c.record) << c.column << int(celledit::ByTab);
                QTest::addRow("%s ledger, %s, column %d, left by a click", ledgers[side], c.record, c.column)
                    << side << QString::fromLatin1(c.record) << c.column << int(celledit::ByClickElsewhere);
            }
        }
    }

    void unchangedEditWritesNothing()
    {
        QFETCH(int, side);
        QFETCH(QString, record);
        QFETCH(int, column);
        QFETCH(int, ending);
        const qint32 xid = storeEditCases(side).value(record);
        openEditLedger(side);
        QVERIFY(cell(xid, column).flags() & Qt::ItemIsEditable);
        const QByteArray before = budget->storeBytes();
        StoreSignals sent(doc().manager);
        ModalAnswers boxes;

        select(xid, column);
        QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(editing());
        celledit::leaveEditor(view, cell(xid, BalanceCol), celledit::Ending(ending));

        QCOMPARE(budget->storeBytes(), before);
        QCOMPARE(sent.count, 0);
        QCOMPARE(boxes.list(), QStringList());
    }

    // A value typed into a cell is stored; the empty amount column of a deposit or a
    // payment takes a typed amount as that side's.
    void typedEditIsStored_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<XDataField>("field");
        QTest::addColumn<QString>("want");
        const char* const ledgers[] = {"account", "envelope"};
        for (int side = 0; side < 2; ++side) {
            const auto row = [&](const char* name, const char* record, int column, const char* typed,
                                 XDataField field, const QString& want) {
                QTest::addRow("%s ledger, %s", ledgers[side], name)
                    << side << record << column << typed << field << want;
            };
            row("code", "deposit", CodeCol, "77", XDataField::Code, "77");
            row("date", "1949 payment", DateCol, "3/2/2051", XDataField::Date, "2051-03-02");
            row("payee", "deposit", PytoCol, "Grocer", XDataField::Pyto, "Grocer");
            row("memo", "deposit", MemoCol, "weekly", XDataField::Memo, "weekly");
            row("account", "deposit", AccountCol, "Savings", XDataField::Account, "Savings");
            row("envelope", "deposit", EnvelopeCol, "Rent", XDataField::Envelope, "Rent");
            if (side == 0)
                row("details", "deposit", DetailsCol, "Rent", XDataField::Envelope, "Rent");
            else
                row("details", "deposit", DetailsCol, "Savings", XDataField::Account, "Savings");
            row("account side marked", "deposit", ActClearedCol, "x", XDataField::ActClr,
                QString::number(Pending));
            row("account side unmarked", "cleared payment", ActClearedCol, "1", XDataField::ActClr,
                QString::number(NotCleared));
            row("envelope side marked", "deposit", EnvClearedCol, "x", XDataField::EnvClr,
                QString::number(Pending));
            row("envelope side unmarked", "cleared payment", EnvClearedCol, "1", XDataField::EnvClr,
                QString::number(NotCleared));
            row("payment of a deposit", "deposit", PaymentCol, "20", XDataField::Payment, "-2000");
            row("deposit of a payment", "cleared payment", DepositCol, "20", XDataField::Deposit, "2000");
            row("payment of a payment", "cleared payment", PaymentCol, "12.5*2", XDataField::Payment,
                "-2500");
            row("deposit of a transfer", "transfer", DepositCol, "30", XDataField::Deposit, "3000");
        }
    }

    void typedEditIsStored()
    {
        QFETCH(int, side);
        QFETCH(QString, record);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(XDataField, field);
        QFETCH(QString, want);
        const qint32 xid = storeEditCases(side).value(record);
        openEditLedger(side);
        // An amount that changes on a cleared row would otherwise ask first.
        ModalAnswers boxes;

        OvLineEdit* editor = typeInto(xid, column, typed);
        QVERIFY(editor);
        celledit::leaveEditor(view, QModelIndex(), celledit::ByReturn);

        QCOMPARE(storedText(xid, field), want);
    }

    // An amount the store refuses, however the edit ends: its message, the cell keeps its
    // amount and the ledger goes on. The box is answered at once, or only after a while as
    // a user reads it, while everything queued behind the key runs under it.
    void refusedAmountKeepsCell_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("answerAfter"); // milliseconds
        const struct
        {
            const char* name;
            int column;
            const char* typed;
        } amounts[] = {{"amount beyond the bound", PaymentCol, "=1e20"},
                       {"balance beyond the bound", DepositCol, "9999999999999.99"}};
        const struct
        {
            const char* name;
            celledit::Ending ending;
        } endings[] = {{"Return", celledit::ByReturn},
                       {"Tab", celledit::ByTab},
                       {"a click", celledit::ByClickElsewhere}};
        for (const auto& a : amounts) {
            for (const auto& e : endings) {
                for (const int delay : {0, 300}) {
                    QTest::addRow("%s, left by %s, answered %s", a.name, e.name, delay ? "later" : "at once")
                        << a.column << QString::fromLatin1(a.typed) << int(e.ending) << delay;
                }
            }
        }
    }

    void refusedAmountKeepsCell()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, ending);
        QFETCH(int, answerAfter);
        LedgerBudget& b = *budget;
        // Payments stand in the Payment column, the deposits in the Deposit column; the
        // second deposit takes the balance past the bound once the first holds the most
        // one amount may.
        const qint32 payment = b.simple(b.checking, b.food, QDate(2024, 6, 10), -12000, "Shop");
        const qint32 deposit = b.simple(b.checking, b.food, QDate(2024, 6, 11), 100000, "Salary");
        b.simple(b.checking, b.food, QDate(2024, 6, 12), 50000, "Bonus");
        const qint32 xid = column == PaymentCol ? payment : deposit;
        open(0, b.checking);
        const QString shown = cell(xid, column).data().toString();
        const QByteArray before = budget->storeBytes();

        // Every box is answered, so that one box too many is seen rather than left open.
        testsupport::MessageBoxLog boxes(answerAfter);
        select(xid, column);
        QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier);
        auto* editor = qobject_cast<OvLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, typed);
        // An editor deleted under the box is still in use once the box returns.
        bool freedUnderBox = false;
        connect(editor, &QObject::destroyed, [&freedUnderBox]() {
            if (QApplication::activeModalWidget())
                freedUnderBox = true;
        });
        celledit::leaveEditor(view, cell(payment, CodeCol), celledit::Ending(ending));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        flushDeletes();

        QVERIFY(!freedUnderBox);

        const QStringList seen = boxes.boxes(QStringLiteral("|"));
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().startsWith(QStringLiteral("Transaction Error|")), qPrintable(seen.first()));
        QCOMPARE(budget->storeBytes(), before);
        QCOMPARE(cell(xid, column).data().toString(), shown);
        // Return and Tab move on to the next cell, as after any edit; a click to the cell hit.
        QCOMPARE(view->currentIndex(),
                 ending == celledit::ByClickElsewhere ? cell(payment, CodeCol) : cell(xid, column + 1));
        QVERIFY(!editing());
        QVERIFY(view->findChildren<OvLineEdit*>().isEmpty());
        // The ledger goes on: the next amount typed is stored.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        OvLineEdit* next = typeInto(payment, PaymentCol, QStringLiteral("7"));
        QVERIFY(next);
        celledit::leaveEditor(view, QModelIndex(), celledit::ByReturn);
        QCOMPARE(b.data(payment).amount, qint64(-700));
    }

    // A date outside 1950 to 2049 edited in place keeps its century: the editor holds the
    // four-digit year.
    void dateEditedInPlace_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QDate>("want");
        QTest::newRow("2051") << "2051 deposit"
                              << "4" << QDate(2051, 4, 1);
        QTest::newRow("1949") << "1949 payment"
                              << "10" << QDate(1949, 10, 31);
    }

    void dateEditedInPlace()
    {
        QFETCH(QString, record);
        QFETCH(QString, month);
        QFETCH(QDate, want);
        const qint32 xid = storeEditCases(0).value(record);
        openEditLedger(0);

        select(xid, DateCol);
        QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier);
        auto* editor = qobject_cast<OvLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // The month is replaced, the rest kept as the editor shows it.
        QTest::keyClick(editor, Qt::Key_Home);
        const qsizetype monthDigits = editor->text().indexOf(QLatin1Char('/'));
        for (qsizetype i = 0; i < monthDigits; ++i)
            QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, month);
        {
            // A new date takes a side's mark: the question comes first and Yes answers it.
            ModalAnswers boxes;
            const bool marked =
                budget->data(xid).actCleared != NotCleared || budget->data(xid).envCleared != NotCleared;
            celledit::leaveEditor(view, QModelIndex(), celledit::ByReturn);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCOMPARE(boxes.list().size(), marked ? 1 : 0);
            if (marked)
                QVERIFY2(boxes.list().first().startsWith(QStringLiteral("Transaction Cleared.|")),
                         qPrintable(boxes.list().first()));
        }

        QCOMPARE(budget->data(xid).date, want);
        QCOMPARE(budget->data(xid).actCleared, qint32(NotCleared));
        QCOMPARE(budget->data(xid).envCleared, qint32(NotCleared));
    }
};

QTEST_MAIN(TestXTableDelegate)
#include "tst_xtabledelegate.moc"
