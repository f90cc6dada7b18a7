// A cleared or pending mark belongs to one account's side of a record. It stays while that
// side's account, amount and date stay; a change of one of them asks once, naming the sides
// concerned, and Yes takes the mark off those sides alone. Each case of the table runs
// through every path that can make the change: the ledger cell, the transaction editor,
// auto-fill in the ledger and in the editor, and search and replace.
#include "foundation/ovdatefield.h"
#include "foundation/ovmoney.h"
#include "ledger/xitemdialog.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "ledger/xviewconfig.h"
#include "model/xmanager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QtTest>

#include <functional>
#include <memory>

#include "tests/ledger/ledgerbudget.h"
#include "tests/support/whenmodal.h"

namespace {

// Answers every message box while it lives with the button given, and records each box as
// "title|text".
class BoxAnswers
{
public:
    explicit BoxAnswers(QMessageBox::StandardButton answer)
        : answer(answer)
    {
        arm(seen, alive, answer);
    }
    ~BoxAnswers() { *alive = false; }
    BoxAnswers(const BoxAnswers&) = delete;
    BoxAnswers& operator=(const BoxAnswers&) = delete;

    QStringList titles() const
    {
        QStringList out;
        for (const QString& box : *seen)
            out << box.section(QLatin1Char('|'), 0, 0);
        return out;
    }
    QString texts() const { return seen->join(QLatin1Char('\n')); }

private:
    static void arm(const std::shared_ptr<QStringList>& seen, const std::shared_ptr<bool>& alive,
                    QMessageBox::StandardButton answer)
    {
        testsupport::whenModal<QMessageBox>(
            [seen, alive, answer](QMessageBox* box) {
                if (!*alive)
                    return;
                seen->append(box->windowTitle() + QLatin1Char('|') + box->text());
                arm(seen, alive, answer);
                QAbstractButton* button = box->button(answer);
                if (!button)
                    button = box->button(QMessageBox::Ok);
                if (!button)
                    button = box->buttons().first();
                button->click();
            },
            1 << 30);
    }

    QMessageBox::StandardButton answer;
    std::shared_ptr<QStringList> seen = std::make_shared<QStringList>();
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    emit field->editingFinished();
}

// The transaction of a case, with the records whose account side carries the mark.
struct Shape
{
    qint32 xid = -1;
    // The marked sides, by name: "Checking" (the record in Checking), "Savings" (the transfer's
    // or the split's side in Savings).
    QMap<QString, qint32> sides;
    QMap<QString, qint32> lines; // a split's envelope lines, by envelope name
};

// Marks the transaction's account sides, as a reconciliation leaves them: the split and its
// Savings line, both sides of a transfer.
void mark(LedgerBudget& b, qint32 xid, int state)
{
    XTemplate t(*b.item(xid));
    t.actCleared = t.actCleared2 = state;
    for (XTemplate& line : t.actKidList)
        if (line.type == ActMultKidXfer)
            line.actCleared = state;
    b.doc.manager.updateFromTemplate(t);
}

// "Mart Big", Checking and Food, -25.50 on 5 June.
Shape simpleShape(LedgerBudget& b, int state)
{
    Shape s;
    s.xid = b.simple(b.checking, b.food, QDate(2024, 6, 5), -2550, "Mart Big");
    s.sides.insert("Checking", s.xid);
    mark(b, s.xid, state);
    return s;
}

// "Split Mart" of Checking on 3 June: Food -50.00, Rent -30.25 and 20.00 to Savings; the
// split and its Savings side marked.
Shape splitShape(LedgerBudget& b, int state)
{
    Shape s;
    s.xid = b.accountMultiple(
        b.checking, QDate(2024, 6, 3),
        {{ActMultKid, b.food, -5000}, {ActMultKid, b.rent, -3025}, {ActMultKidXfer, b.savings, -2000}},
        "Split Mart");
    s.sides.insert("Checking", s.xid);
    for (const XIndexItem& row : b.item(s.xid)->kids()) {
        const XData& d = b.data(row.xid);
        if (d.type == ActMultKidXfer)
            s.sides.insert("Savings", row.xid);
        else
            s.lines.insert(d.envelope == b.food ? "Food" : "Rent", row.xid);
    }
    mark(b, s.xid, state);
    return s;
}

// "Move" of 95.62 from Checking to Savings on 4 June, both sides marked.
Shape transferShape(LedgerBudget& b, int state)
{
    Shape s;
    s.xid = b.transfer(b.checking, b.savings, -1, -1, QDate(2024, 6, 4), 9562, "Move");
    s.sides.insert("Checking", s.xid);
    s.sides.insert("Savings", b.data(s.xid).counterpart);
    mark(b, s.xid, state);
    return s;
}

Shape makeShape(LedgerBudget& b, const QString& shape, int state)
{
    if (shape == QLatin1String("split"))
        return splitShape(b, state);
    if (shape == QLatin1String("transfer"))
        return transferShape(b, state);
    return simpleShape(b, state);
}

const QDate later(2024, 6, 7);
const QDate earlier(2024, 6, 1);

// A cell edit: the ledger it is typed in, the record ("" the transaction, "Food" a split's
// line), the field and the text.
struct CellEdit
{
    LedgerSide side;
    QString record;
    XDataField field;
    QString text;
};

std::optional<CellEdit> cellEdit(const QString& shape, const QString& change)
{
    const LedgerSide acc = LedgerSide::Account;
    const QString day = writeDateField(later);
    if (shape == QLatin1String("simple")) {
        if (change == QLatin1String("account"))
            return CellEdit{acc, "", XDataField::Account, "Savings"};
        if (change == QLatin1String("amount"))
            return CellEdit{acc, "", XDataField::Payment, "30"};
        if (change == QLatin1String("date"))
            return CellEdit{acc, "", XDataField::Date, day};
        if (change == QLatin1String("envelope"))
            return CellEdit{acc, "", XDataField::Envelope, "Rent"};
        if (change == QLatin1String("payee"))
            return CellEdit{acc, "", XDataField::Pyto, "Mart Small"};
    } else if (shape == QLatin1String("split")) {
        if (change == QLatin1String("account"))
            return CellEdit{acc, "", XDataField::Account, "Card"};
        if (change == QLatin1String("amount"))
            return CellEdit{LedgerSide::Envelope, "Food", XDataField::Payment, "60"};
        if (change == QLatin1String("date"))
            return CellEdit{acc, "", XDataField::Date, day};
        if (change == QLatin1String("envelope"))
            return CellEdit{LedgerSide::Envelope, "Food", XDataField::Envelope, "Produce"};
        if (change == QLatin1String("payee"))
            return CellEdit{acc, "", XDataField::Pyto, "Split Big"};
    } else {
        if (change == QLatin1String("amount"))
            return CellEdit{acc, "", XDataField::Payment, "100"};
        if (change == QLatin1String("date"))
            return CellEdit{acc, "", XDataField::Date, day};
        if (change == QLatin1String("date back"))
            return CellEdit{acc, "", XDataField::Date, writeDateField(earlier)};
        if (change == QLatin1String("payee"))
            return CellEdit{acc, "", XDataField::Pyto, "Moved"};
    }
    return std::nullopt;
}

// Types the change into the editor's form; false when the editor cannot make it.
bool editorChange(LedgerBudget& b, XItemDialog& d, const Shape& s, const QString& shape,
                  const QString& change)
{
    const bool split = shape == QLatin1String("split");
    const bool transfer = shape == QLatin1String("transfer");
    if (change == QLatin1String("account")) {
        type(split      ? d.actMultAccount
             : transfer ? d.xferAccountFrom
                        : d.simpleAccount,
             split      ? "Card"
             : transfer ? "Card"
                        : "Savings");
    } else if (change == QLatin1String("amount")) {
        if (split) {
            for (XTemplate& line : d.actKidList)
                if (line.xid == s.lines.value("Food"))
                    line.amount = -6000;
            d.actMultView->model->refresh(true, true);
        } else {
            type(d.payment, transfer ? "100" : "30");
        }
    } else if (change == QLatin1String("date")) {
        type(d.date, writeDateField(later));
    } else if (change == QLatin1String("envelope")) {
        if (split) {
            for (XTemplate& line : d.actKidList)
                if (line.xid == s.lines.value("Food"))
                    line.envelope = b.produce;
            d.actMultView->model->refresh(true, true);
        } else if (!transfer) {
            type(d.simpleEnvelope, "Rent");
        } else {
            return false;
        }
    } else if (change == QLatin1String("payee")) {
        type(d.pyto, split ? "Split Big" : transfer ? "Moved" : "Mart Small");
    } else if (change == QLatin1String("kind") && !split) {
        if (transfer) {
            d.xType->setCurrentIndex(0);
            type(d.simpleEnvelope, "Food");
        } else {
            // Into a transfer to Savings that keeps the Checking side as it is.
            d.xType->setCurrentIndex(1);
            d.cbAccountXfer->setChecked(true);
            const QSignalBlocker asTyped(d.xferAccountTo);
            d.xferAccountTo->setText(QStringLiteral("Savings"));
        }
    } else {
        return false;
    }
    return true;
}

// The figure of an amount as the question writes it.
QString money(qint64 amount)
{
    return OvMoney::fromRaw(amount).formatMoney(Separators);
}

QList<qint64> clearedBalances(LedgerBudget& b)
{
    QList<qint64> out;
    for (const qint32 id : {b.checking, b.savings, b.card})
        out << b.doc.accounts.accountById(id)->clearedBalance();
    return out;
}

int accountIndex(LedgerBudget& b, qint32 account)
{
    return account == b.checking ? 0 : account == b.savings ? 1 : 2;
}

} // namespace

class TestClearedMarks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void changeOfMarkedRecord_data();
    void changeOfMarkedRecord();
    void deleteNamesMarkedSides_data();
    void deleteNamesMarkedSides();
};

void TestClearedMarks::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestClearedMarks::changeOfMarkedRecord_data()
{
    QTest::addColumn<QString>("path"); // "cell", "editor", "ledger auto-fill", "editor auto-fill", "replace"
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("changed");   // the marked sides the change reaches
    QTest::addColumn<QStringList>("removed");   // the sides the change removes
    QTest::addColumn<QString>("unmarkedTitle"); // the question asked of an unmarked record

    // What each change reaches, by path and shape. The account side of a split or a
    // transfer in Savings moves with the date only when its deposit would come before the
    // payment; a split's envelope lines carry no account mark.
    struct Case
    {
        const char* path;
        const char* shape;
        const char* change;
        QStringList changed;
        QStringList removed;
        const char* unmarkedTitle;
    };
    const QStringList none;
    const QStringList checking{"Checking"};
    const QStringList both{"Checking", "Savings"};
    const QList<Case> cases{
        {"cell", "simple", "account", checking, none, ""},
        {"cell", "simple", "amount", checking, none, ""},
        {"cell", "simple", "date", checking, none, ""},
        {"cell", "simple", "envelope", none, none, ""},
        {"cell", "simple", "payee", none, none, ""},
        {"cell", "split", "account", checking, none, ""},
        {"cell", "split", "amount", checking, none, ""},
        {"cell", "split", "date", both, none, ""},
        {"cell", "split", "envelope", none, none, ""},
        {"cell", "split", "payee", none, none, ""},
        {"cell", "transfer", "amount", both, none, ""},
        {"cell", "transfer", "date", both, none, ""},
        {"cell", "transfer", "date back", checking, none, ""},
        {"cell", "transfer", "payee", none, none, ""},
        {"editor", "simple", "account", checking, none, ""},
        {"editor", "simple", "amount", checking, none, ""},
        {"editor", "simple", "date", checking, none, ""},
        {"editor", "simple", "envelope", none, none, ""},
        {"editor", "simple", "payee", none, none, ""},
        {"editor", "simple", "kind", none, none, ""},
        {"editor", "split", "account", checking, none, ""},
        {"editor", "split", "amount", checking, none, ""},
        {"editor", "split", "date", both, none, ""},
        {"editor", "split", "envelope", none, none, ""},
        {"editor", "split", "payee", none, none, ""},
        {"editor", "transfer", "account", checking, none, ""},
        {"editor", "transfer", "amount", both, none, ""},
        {"editor", "transfer", "date", both, none, ""},
        {"editor", "transfer", "payee", none, none, ""},
        {"editor", "transfer", "kind", none, {"Savings"}, "Other Accounts Change"},
        {"ledger auto-fill", "simple", "envelope", none, none, ""},
        {"ledger auto-fill", "simple", "amount", checking, none, ""},
        {"editor auto-fill", "simple", "envelope", none, none, ""},
        {"editor auto-fill", "simple", "amount", checking, none, ""},
        {"replace", "simple", "payee", none, none, ""},
        {"replace", "split", "payee", none, none, ""},
        {"replace", "transfer", "payee", none, none, ""},
    };
    const QList<QPair<int, const char*>> states{
        {Pending, "pending"}, {Cleared, "cleared"}, {NotCleared, "unmarked"}};
    for (const Case& c : cases) {
        for (const auto& [state, stateName] : states) {
            const bool asks = state != NotCleared && !(c.changed.isEmpty() && c.removed.isEmpty());
            for (const bool yes : {true, false}) {
                // No is only worth a row where there is a question to say it to.
                if (!yes && !asks)
                    continue;
                QTest::addRow("%s, %s %s, %s%s", c.path, stateName, c.shape, c.change, yes ? "" : ", No")
                    << QString(c.path) << QString(c.shape) << state << QString(c.change) << yes << c.changed
                    << c.removed << QString(c.unmarkedTitle);
            }
        }
    }
}

void TestClearedMarks::changeOfMarkedRecord()
{
    QFETCH(QString, path);
    QFETCH(QString, shape);
    QFETCH(int, state);
    QFETCH(QString, change);
    QFETCH(bool, yes);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, removed);
    QFETCH(QString, unmarkedTitle);

    LedgerBudget b;
    // The past transaction auto-fill copies: the same payee's payment from Rent, of the
    // same amount or another.
    const qint32 past = b.simple(b.checking, b.rent, QDate(2024, 5, 1),
                                 change == QLatin1String("amount") ? -7000 : -2550, "Mart Big Past");
    const Shape s = makeShape(b, shape, state);
    for (const qint32 side : s.sides)
        QCOMPARE(b.data(side).actCleared, qint32(state));
    const QByteArray storeBefore = b.storeBytes();
    const QList<qint64> clearedBefore = clearedBalances(b);
    QMap<QString, XData> sidesBefore;
    for (auto it = s.sides.cbegin(); it != s.sides.cend(); ++it)
        sidesBefore.insert(it.key(), b.data(it.value()));

    std::unique_ptr<BoxAnswers> boxes;
    if (path == QLatin1String("cell")) {
        const std::optional<CellEdit> edit = cellEdit(shape, change);
        QVERIFY(edit);
        Ledger ledger(edit->side, edit->side == LedgerSide::Account ? b.checking : b.food);
        const qint32 xid = edit->record.isEmpty() ? s.xid : s.lines.value(edit->record);
        const QModelIndex cell = ledger.cell(xid, edit->field);
        QVERIFY(cell.isValid());
        boxes = std::make_unique<BoxAnswers>(yes ? QMessageBox::Yes : QMessageBox::No);
        ledger.model.setData(cell, edit->text);
        drainEvents();
    } else if (path == QLatin1String("editor") || path == QLatin1String("editor auto-fill")) {
        b.doc.settings.setValue(SettingsScope::Application, QStringLiteral("AutoFillDialog.display"), false);
        b.doc.settings.setValue(SettingsScope::Application, QStringLiteral("AutoFillDialog.option"), 2);
        Ledger ledger(LedgerSide::Account, b.checking);
        XItemDialog d(s.xid, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        if (path == QLatin1String("editor"))
            QVERIFY(editorChange(b, d, s, shape, change));
        else
            d.onCompleterSelected(past);
        boxes = std::make_unique<BoxAnswers>(yes ? QMessageBox::Yes : QMessageBox::No);
        d.buttonBox->button(QDialogButtonBox::Close)->click();
        drainEvents();
        QCOMPARE(d.isVisible(), !yes);
        if (!yes)
            d.done(QDialog::Rejected);
    } else if (path == QLatin1String("ledger auto-fill")) {
        b.doc.settings.setValue(SettingsScope::Application, QStringLiteral("AutoFillDialog.display"), false);
        b.doc.settings.setValue(SettingsScope::Application, QStringLiteral("AutoFillDialog.option"), 2);
        Ledger ledger(LedgerSide::Account, b.checking);
        ledger.view.setCurrentIndex(ledger.cell(s.xid, XDataField::Pyto));
        boxes = std::make_unique<BoxAnswers>(yes ? QMessageBox::Yes : QMessageBox::No);
        ledger.view.onXCompleterSelected(past);
        drainEvents();
    } else {
        XSearchReplaceInfo info;
        info.find = QStringLiteral("Mart");
        info.replace = QStringLiteral("Shop");
        info.inPyto = true;
        Ledger ledger(LedgerSide::Account, b.checking);
        boxes = std::make_unique<BoxAnswers>(yes ? QMessageBox::Yes : QMessageBox::No);
        b.doc.manager.replaceAll(ledger.model.rows, info);
        drainEvents();
    }

    const bool marked = state != NotCleared;
    const bool asks = marked && !(changed.isEmpty() && removed.isEmpty());
    QStringList titles;
    if (asks)
        titles << QStringLiteral("Transaction Cleared.");
    else if (!unmarkedTitle.isEmpty())
        titles << unmarkedTitle;
    QCOMPARE(boxes->titles(), titles);
    // The question names the account and the amount of every side whose mark goes.
    if (asks) {
        for (const QString& side : changed + removed) {
            QVERIFY2(boxes->texts().contains(side + QLatin1String(": ")), qPrintable(boxes->texts()));
            QVERIFY2(boxes->texts().contains(money(sidesBefore.value(side).amount)),
                     qPrintable(boxes->texts()));
        }
    }
    if (!yes) {
        QCOMPARE(b.storeBytes(), storeBefore);
        return;
    }

    // The marks on every side: gone where the side's account, amount or date changed, kept
    // everywhere else. The cleared balances lose the sides whose marks went, and only those.
    QList<qint64> clearedAfter = clearedBefore;
    for (auto it = s.sides.cbegin(); it != s.sides.cend(); ++it) {
        const XData& before = sidesBefore.value(it.key());
        const XData& now = b.data(it.value());
        if (removed.contains(it.key())) {
            QVERIFY(now.isFree() || now.xid != before.xid || now.type != Xfer);
        } else {
            const bool goes = changed.contains(it.key());
            QCOMPARE(now.actCleared, goes ? qint32(NotCleared) : qint32(state));
            if (!goes && marked) {
                QCOMPARE(now.account, before.account);
                QCOMPARE(now.amount, before.amount);
                QCOMPARE(now.date, before.date);
            }
        }
        if (marked && (changed.contains(it.key()) || removed.contains(it.key())))
            clearedAfter[accountIndex(b, before.account)] -= before.amount;
    }
    QCOMPARE(clearedBalances(b), clearedAfter);
}

void TestClearedMarks::deleteNamesMarkedSides_data()
{
    QTest::addColumn<QString>("path"); // "ledger" or "editor"
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("state");

    for (const char* path : {"ledger", "editor"})
        for (const char* shape : {"simple", "split", "transfer"})
            for (const auto& [state, name] : QList<QPair<int, const char*>>{
                     {Pending, "pending"}, {Cleared, "cleared"}, {NotCleared, "unmarked"}})
                QTest::addRow("%s, %s %s", path, name, shape) << path << shape << state;
}

// Deleting a transaction takes its marked sides off their statements: the one question of
// the delete names each of them, with its account and amount, and the cleared balances lose
// them.
void TestClearedMarks::deleteNamesMarkedSides()
{
    QFETCH(QString, path);
    QFETCH(QString, shape);
    QFETCH(int, state);

    LedgerBudget b;
    const Shape s = makeShape(b, shape, state);
    QMap<QString, XData> sidesBefore;
    for (auto it = s.sides.cbegin(); it != s.sides.cend(); ++it)
        sidesBefore.insert(it.key(), b.data(it.value()));
    QList<qint64> clearedAfter = clearedBalances(b);
    Ledger ledger(LedgerSide::Account, b.checking);
    BoxAnswers boxes(QMessageBox::Ok);
    if (path == QLatin1String("ledger")) {
        ledger.view.setCurrentIndex(ledger.cell(s.xid, XDataField::Pyto));
        ledger.view.deleteXItem();
    } else {
        XItemDialog d(s.xid, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.onDelete();
        d.done(QDialog::Rejected);
    }
    drainEvents();
    QCOMPARE(boxes.titles(), QStringList{QStringLiteral("Confirm Delete")});
    const bool marked = state != NotCleared;
    QCOMPARE(boxes.texts().contains(QLatin1String("cleared or pending records go with it")), marked);
    for (auto it = sidesBefore.cbegin(); it != sidesBefore.cend(); ++it) {
        if (!marked)
            continue;
        QVERIFY2(boxes.texts().contains(it.key() + QLatin1String(": ")), qPrintable(boxes.texts()));
        QVERIFY2(boxes.texts().contains(money(it.value().amount)), qPrintable(boxes.texts()));
        clearedAfter[accountIndex(b, it.value().account)] -= it.value().amount;
    }
    QVERIFY(b.data(s.xid).isFree());
    QCOMPARE(clearedBalances(b), clearedAfter);
}

QTEST_MAIN(TestClearedMarks)
#include "tst_clearedmarks.moc"
