// Keys typed on a cell that cannot be edited, in every table whose cells open an editor by
// typing (both ledgers, the split-line table, the allocation plan) and in the template list
// on the same base: a key that begins another row's text does not move the current cell
// there, and neither it, a digit after it nor Return changes anything.
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "ledger/xviewconfig.h"
#include "model/envelopelist.h"
#include "model/xmanager.h"
#include "model/xtemplatelist.h"
#include "templates/aplanmodel.h"
#include "templates/aplanview.h"
#include "templates/xtemplatelistmodel.h"
#include "templates/xtemplatelistview.h"

#include <QApplication>
#include <QLocale>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

#include "tests/ledger/celledit.h"
#include "tests/ledger/ledgerbudget.h"
#include "tests/support/messageboxlog.h"

namespace {

// Which view a data row opens; stored in the data table as int.
enum class Table {
    AccountLedger,
    EnvelopeLedger,
    LockedLedger,
    AccountLines,
    EnvelopeLines,
    Plan,
    TemplateList
};

// The type column of a split line, which the table keeps hidden.
constexpr int lineTypeColumn = 0;

// Every text a model shows, row by row.
QString shownTexts(const QAbstractItemModel* model)
{
    // Joins cells with "|" and rows with newlines, so one string comparison detects any changed
    // text.
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace

class TestTableKeys : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and dropped in cleanup, so every row starts from the same records.
    std::unique_ptr<LedgerBudget> budget;
    // Ids of the three records made in init; -1 until then.
    qint32 deposit = -1;
    qint32 split = -1;
    qint32 payment = -1;

    std::unique_ptr<QWidget> window;
    // Kept here because the ledger model holds a pointer to it for as long as the view lives.
    std::unique_ptr<XViewConfig> config;
    // The split-line model works on this list directly, so it is compared before and after the
    // keys.
    QList<XTemplate> lines;
    QAbstractItemView* view = nullptr;

    LedgerBudget& b() { return *budget; }

    void host(QAbstractItemView* table)
    {
        // Stores the table in view, which the test reads, then sizes the window and makes it
        // active so key clicks reach the focused widget.
        view = table;
        (new QVBoxLayout(window.get()))->addWidget(table);
        window->resize(1200, 500);
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // The ledger of Checking or of Food, every column shown; the cell is the record's.
    QModelIndex openLedger(int side, qint32 record, int column)
    {
        config = std::make_unique<XViewConfig>(LedgerSide(side), side == 0 ? b().checking : b().food,
                                               XViewFilterMode::ViewAll);
        auto* model = new XModel(config.get(), window.get());
        model->refresh(true);
        auto* table = new XTableView(model, window.get());
        host(table);
        // Unhides every column but the last, so the cell asked for is visible.
        for (int c = 0; c < model->columnCount() - 1; ++c)
            table->setColumnHidden(c, false);
        qint64 row = 0;
        // Fills row with the record's position; a missing record gives an invalid index, which the
        // test rejects.
        if (!model->rows.find(record, row))
            return QModelIndex();
        return model->index(int(row), column);
    }

    // A split-line table over two lines; the cell is the second line's.
    QModelIndex openLines(int viewType, int column)
    {
        lines.clear();
        // For an account table the lines are a transfer to Savings and a plain line to Rent; for
        // an envelope table both are transfers to Rent, each of -1000.
        for (const qint32 type : {viewType == ActMult ? ActMultKidXfer : EnvMultKidXfer,
                                  viewType == ActMult ? ActMultKid : EnvMultKidXfer}) {
            XTemplate line;
            line.type = type;
            if (type == ActMultKidXfer)
                line.account = b().savings;
            else
                line.envelope = b().rent;
            line.amount = -1000;
            lines << line;
        }
        auto* model = new XTemplateMultModel(viewType, &lines, window.get());
        host(new XTemplateMultView(model, viewType, window.get()));
        // Row 1 is the second line; the column passed by open is the hidden type column.
        return model->index(1, column);
    }

    // The plan of one income template over Food and Rent; the cell is Rent's total.
    QModelIndex openPlan()
    {
        EnvelopeList& envelopes = b().doc.envelopes;
        XTemplate pay;
        pay.name = QStringLiteral("Pay");
        pay.type = ActMult;
        pay.inPlan = true;
        pay.count = 1;
        pay.period = 1;
        pay.span = SpanMonth;
        for (const auto& [envelope, amount] :
             {std::pair{b().food, qint64(10000)}, std::pair{b().rent, qint64(25000)}}) {
            // Both envelopes are put in the plan so each gets a row in the plan model.
            envelopes.envelopeById(envelope)->setData(EnvelopeColumn::InPlan, true);
            XTemplate line;
            line.type = ActMultKid;
            line.envelope = envelope;
            line.amount = amount;
            pay.actKidList << line;
            // The template's amount grows by each line's, 10000 then 25000.
            pay.amount += amount;
        }
        b().doc.templates.add(pay);
        auto* model = new APlanModel(window.get());
        host(new APlanView(model, window.get()));
        for (int row = 0; row < model->rows.size(); ++row) {
            if (model->rows.at(row).name == QLatin1String("Rent"))
                return model->index(row, model->idToSection(APlanColumnId::Total));
        }
        return QModelIndex();
    }

    // The template list of "Pay" and "Rent"; the cell is Rent's name.
    QModelIndex openTemplateList()
    {
        for (const char* name : {"Pay", "Rent"}) {
            XTemplate t;
            t.name = QString::fromLatin1(name);
            t.type = Simple;
            t.account = b().checking;
            t.envelope = b().rent;
            b().doc.templates.add(t);
        }
        auto* model = new XTemplateListModel(window.get());
        host(new XTemplateListView(model, window.get()));
        // Keys "P1" are typed here, and "P" begins "Pay", the other row.
        return model->index(model->rowOfKey(QStringLiteral("Rent")), 0);
    }

    QModelIndex open(Table table, const QString& cell)
    {
        // A fresh window per call; the view and model made next are its children.
        window = std::make_unique<QWidget>();
        // Maps a data row's cell name to its record and field; splitLine() runs here, so init must
        // already have made the split.
        const QMap<QString, QPair<qint32, XDataField>> ledgerCells{
            {"split's payment", {split, XDataField::Payment}},
            {"split's deposit", {split, XDataField::Deposit}},
            {"split's envelope", {split, XDataField::Envelope}},
            {"split's details", {split, XDataField::OtherSide}},
            {"payment's balance", {payment, XDataField::Balance}},
            {"split line's date", {splitLine(), XDataField::Date}},
            {"split line's code", {splitLine(), XDataField::Code}},
            {"deposit's payment", {deposit, XDataField::Payment}},
            {"payment's payee", {payment, XDataField::Pyto}},
            {"payment's code", {payment, XDataField::Code}},
        };
        // Non-ledger tables pass an empty cell name; the default pair this yields is not used by
        // their cases.
        const auto [record, field] = ledgerCells.value(cell);
        switch (table) {
        case Table::AccountLedger:
            return openLedger(0, record, XModel::fieldColumn(field));
        case Table::EnvelopeLedger:
            return openLedger(1, record, XModel::fieldColumn(field));
        case Table::LockedLedger:
            // Set before the model is built so this ledger is made locked.
            b().doc.settings.setValue(SettingsScope::Application, QStringLiteral("XModel.locked"), true);
            return openLedger(0, record, XModel::fieldColumn(field));
        case Table::AccountLines:
            return openLines(ActMult, lineTypeColumn);
        case Table::EnvelopeLines:
            return openLines(EnvMult, lineTypeColumn);
        case Table::Plan:
            return openPlan();
        case Table::TemplateList:
            return openTemplateList();
        }
        return QModelIndex();
    }

    // The split's line in Food.
    qint32 splitLine()
    {
        // Reads the split's item as a template and returns the xid of its line to Food, or -1 when
        // none is found.
        for (const XTemplate& line : XTemplate(*b().item(split)).actKidList) {
            if (line.envelope == b().food)
                return line.xid;
        }
        return -1;
    }

    // Every record of the store, byte for byte.
    QList<XTemplate> templates()
    {
        QList<XTemplate> all;
        const XTemplateList& store = b().doc.templates;
        // Each template is fetched by name so the lists before and after the keys can be compared.
        for (const QString& name : store.names(false))
            all << store.get(name);
        return all;
    }

private slots:
    void initTestCase() { Q_INIT_RESOURCE(velmora); }

    // Checking: a deposit of 1,000.00, a split payment of 79.97 over Food and Rent, and a
    // payment of 120.00 from Groceries, so that each column holds texts that begin alike.
    void init()
    {
        // A fixed locale keeps the separators in amounts and dates the same, so the first typed
        // key matches the texts it is meant to.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        budget = std::make_unique<LedgerBudget>();
        deposit = b().simple(b().checking, b().food, QDate(2024, 6, 1), 100000, "Salary", "100");
        split = b().accountMultiple(b().checking, QDate(2024, 6, 2),
                                    {{ActMultKid, b().food, -5000}, {ActMultKid, b().rent, -2997}}, "Market");
        payment = b().simple(b().checking, b().groceries, QDate(2024, 6, 3), -12000, "Shop", "150");
    }

    void cleanup()
    {
        // The window goes first, taking the views and models that point at config and lines, then
        // config, then the budget they read.
        window.reset();
        view = nullptr;
        config.reset();
        budget.reset();
    }

    void readOnlyCellKeys_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("keys"); // a key that begins another row's text, then a digit

        // Cells named "" belong to tables whose cell is fixed by the matching open function.
        const auto row = [](const char* name, Table table, const char* cell, const char* keys) {
            QTest::newRow(name) << int(table) << QString::fromLatin1(cell) << QString::fromLatin1(keys);
        };
        row("account ledger, split's payment", Table::AccountLedger, "split's payment", "10");
        row("account ledger, split's deposit", Table::AccountLedger, "split's deposit", "10");
        row("account ledger, split's envelope", Table::AccountLedger, "split's envelope", "F1");
        row("account ledger, split's details", Table::AccountLedger, "split's details", "G1");
        row("account ledger, balance", Table::AccountLedger, "payment's balance", "90");
        row("envelope ledger, split line's date", Table::EnvelopeLedger, "split line's date", "61");
        row("envelope ledger, split line's code", Table::EnvelopeLedger, "split line's code", "10");
        row("locked ledger, payment", Table::LockedLedger, "deposit's payment", "10");
        row("locked ledger, payee", Table::LockedLedger, "payment's payee", "M1");
        row("locked ledger, code", Table::LockedLedger, "payment's code", "10");
        row("account split lines, type", Table::AccountLines, "", "T1");
        row("envelope split lines, type", Table::EnvelopeLines, "", "T1");
        row("allocation plan, total", Table::Plan, "", "10");
        row("template list, name", Table::TemplateList, "", "P1");
    }

    void readOnlyCellKeys()
    {
        QFETCH(int, table);
        QFETCH(QString, cell);
        QFETCH(QString, keys);

        const QModelIndex start = open(Table(table), cell);
        QVERIFY(start.isValid());
        // The view must hold focus on the start cell so the key clicks go to it.
        view->setCurrentIndex(start);
        view->setFocus();
        QCOMPARE(view->currentIndex(), start);
        // The key would find another row by its text; the cell itself opens no editor.
        const QModelIndexList others =
            view->model()->match(view->model()->index(0, start.column()), Qt::DisplayRole, keys.left(1), -1);
        // Shows there is another row that a keyboard search could jump to, so the unchanged
        // current index below is meaningful.
        QVERIFY(std::any_of(others.cbegin(), others.cend(),
                            [&start](const QModelIndex& i) { return i.row() != start.row(); }));
        // Snapshots of the shown texts, store bytes, templates and split lines are taken before
        // any key, and each is compared afterwards.
        const QString shownBefore = shownTexts(view->model());
        const QByteArray storedBefore = b().storeBytes();
        const QList<XTemplate> templatesBefore = templates();
        const QList<XTemplate> linesBefore = lines;
        // Records any message box shown while the keys are sent; none may appear.
        testsupport::MessageBoxLog boxes;

        // Keys are sent to whatever widget has focus, so an editor opened by a key would receive
        // the next one.
        for (const QChar key : keys)
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        QCOMPARE(view->currentIndex(), start);
        QVERIFY(!celledit::editing(view));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Lets queued reactions to Return run before the checks.
        QCoreApplication::processEvents();
        QVERIFY(!celledit::editing(view));
        QCOMPARE(shownTexts(view->model()), shownBefore);
        QCOMPARE(b().storeBytes(), storedBefore);
        QVERIFY(templates() == templatesBefore);
        QVERIFY(lines == linesBefore);
        QCOMPARE(boxes.boxes(), QStringList());
    }
};

QTEST_MAIN(TestTableKeys)
#include "tst_tablekeys.moc"
