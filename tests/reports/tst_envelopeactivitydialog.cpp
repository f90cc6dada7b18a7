/*
 * Drives the envelope activity report dialog over a test shell holding one account, three
 * envelopes and four records. It checks the rows the dialog computes and copies, its date ranges
 * and averages, its stored choices, its printing answers and its plan selection. init fixes today,
 * the locale and the dialog's stored settings before building the fixture and the envelope model,
 * and cleanup undoes them. choose sets the selection, a custom range and the average through the
 * dialog's widgets. copied runs onCopy and reads the clipboard, so most tests compare one
 * tab-separated text.
 */
#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "model/xtemplate.h"
#include "panes/envelopelistmodel.h"
#include "reports/envelopeactivitydialog.h"
#include "shell/reportframe.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QtTest>

#include <memory>

#include "tests/support/answerdialogs.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/messageboxlog.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

using testsupport::BudgetFixture;

class TestEnvelopeActivityDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void computeRows_data();
    void computeRows();
    void averagesRoundEachColumn();
    void nullDatesAndReversedRange();
    void ranges_data();
    void ranges();
    void storedRangeAndEscape();
    void typingSwitchesToCustom();
    void printAnswers_data();
    void printAnswers();
    void balancesOnPaperAndInCopy();
    void selectAllocPlan();

private:
    void book(qint32 envelope, qint64 amount, const QDate& date);
    void transfer(qint32 from, qint32 to, qint64 amount, const QDate& date);
    void choose(EnvelopeActivityDialog& dialog, const QList<qint32>& ids, const QDate& from, const QDate& to,
                int average = 0);
    QString copied(EnvelopeActivityDialog& dialog);

    std::unique_ptr<testsupport::TestShell> shell;
    std::unique_ptr<EnvelopeListModel> model;
    // Ids of the fixture's account and envelopes, assigned in init; -1 until then.
    qint32 account = -1;
    qint32 food = -1;
    qint32 fun = -1;
    qint32 snacks = -1;
};

void TestEnvelopeActivityDialog::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    setOvToday(QDate(2024, 3, 15));
    shell = std::make_unique<testsupport::TestShell>();
    VelmoraSettings& settings = shell->document.settings;
    // The stored choices are what a first use sees: nothing selected, range 4 (This Month), every
    // column box ticked and no averaging.
    settings.setValue(SettingsScope::ApplicationPerFile, QStringLiteral("EnvelopeActivityDialog.selected"),
                      QByteArray());
    settings.setValue(SettingsScope::Application, QStringLiteral("EnvelopeActivityDialog.dateRange"), 4);
    for (const char* box :
         {"cbAllocs", "cbExpenses", "cbXfersIn", "cbXfersOut", "cbAllIn", "cbAllOut", "cbStart", "cbEnd"})
        settings.setValue(SettingsScope::Application,
                          QStringLiteral("EnvelopeActivityDialog.") + QLatin1String(box), true);
    settings.setValue(SettingsScope::Application, QStringLiteral("EnvelopeActivityDialog.average"), 0);

    AccountList& accounts = shell->document.accounts;
    account = accounts.insertAccount(0, Checking, 0);
    food = BudgetFixture::addEnvelope(shell->document, QStringLiteral("Food"));
    // Snacks sits under Food in the envelope tree.
    snacks = BudgetFixture::addEnvelope(shell->document, QStringLiteral("Snacks"), food);
    fun = BudgetFixture::addEnvelope(shell->document, QStringLiteral("\"Fun\""));
    // Amounts are in hundredths. 5.00 arrives before March, so it only ever shows in Start. Then
    // 100.00 comes in on 5 March, 30.00 goes out of Snacks on 10 March, and 20.00 moves from Food
    // to Fun on today, 15 March.
    book(food, 500, QDate(2024, 2, 28));
    book(food, 10000, QDate(2024, 3, 5));
    book(snacks, -3000, QDate(2024, 3, 10));
    transfer(food, fun, 2000, QDate(2024, 3, 15));
    model = std::make_unique<EnvelopeListModel>();
}

void TestEnvelopeActivityDialog::cleanup()
{
    model.reset();
    shell.reset();
    setOvToday(QDate());
    QLocale::setDefault(QLocale::c());
}

// Adds a record of type 2 on the fixture account. In the reports a positive amount shows as Alloc
// and a negative one as Expense.
void TestEnvelopeActivityDialog::book(qint32 envelope, qint64 amount, const QDate& date)
{
    XTemplate t;
    t.type = 2;
    t.account = account;
    t.envelope = envelope;
    t.date = date;
    t.amount = amount;
    shell->document.manager.createItem(t);
}

void TestEnvelopeActivityDialog::transfer(qint32 from, qint32 to, qint64 amount, const QDate& date)
{
    // Adds a record of type 1 with no account; both of its dates fall on the same day.
    XTemplate t;
    // The first side of a transfer receives the amount, the second gives it.
    t.type = 1;
    t.envelope = to;
    t.envelope2 = from;
    t.date = date;
    t.date2 = date;
    t.amount = amount;
    shell->document.manager.createItem(t);
}

void TestEnvelopeActivityDialog::choose(EnvelopeActivityDialog& dialog, const QList<qint32>& ids,
                                        const QDate& from, const QDate& to, int average)
{
    // Clears the selection and selects exactly ids. Then it switches the range to custom, index 0,
    // before typing both dates, and picks the average by index.
    dialog.envelopeView->clearSelection();
    EnvelopeActivityDialog::selectIds(dialog.envelopeView, ids);
    dialog.cmbRange->setCurrentIndex(0);
    dialog.editFrom->setText(writeDateField(from));
    dialog.editTo->setText(writeDateField(to));
    dialog.cmbAverage->setCurrentIndex(average);
}

QString TestEnvelopeActivityDialog::copied(EnvelopeActivityDialog& dialog)
{
    // When onCopy refuses the range, the clipboard keeps whatever it held before.
    dialog.onCopy();
    return QApplication::clipboard()->text();
}

// Each row gives a range over the fixture and the text copied for Food, Snacks and Fun.
void TestEnvelopeActivityDialog::computeRows_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("expected");
    const QString header =
        QStringLiteral("Envelope\tAlloc\tExpense\tX-In\tX-Out\tAll-In\tAll-Out\tStart\tEnd\n");
    // Food in March: Alloc 100.00, Expense 30.00 from its child Snacks and X-Out 20.00, so All-Out
    // is 30.00 + 20.00 = 50.00. Start is 5.00 from 28 February, and End is 5.00 + 100.00 - 50.00 =
    // 55.00. Rows follow the tree, not the order chosen.
    QTest::newRow("March") << QDate(2024, 3, 1) << QDate(2024, 3, 31)
                           << header
                                  + "Food\t100.00\t30.00\t0.00\t20.00\t100.00\t50.00\t5.00\t55.00\n"
                                    "Snacks\t0.00\t30.00\t0.00\t0.00\t0.00\t30.00\t0.00\t-30.00\n"
                                    "\"Fun\"\t0.00\t0.00\t20.00\t0.00\t20.00\t0.00\t0.00\t20.00\n";
    // A record on the first or last day counts; the day before goes into Start; the day
    // after counts nowhere.
    QTest::newRow("from on the deposit")
        << QDate(2024, 3, 5) << QDate(2024, 3, 10)
        << header
               + "Food\t100.00\t30.00\t0.00\t0.00\t100.00\t30.00\t5.00\t75.00\n"
                 "Snacks\t0.00\t30.00\t0.00\t0.00\t0.00\t30.00\t0.00\t-30.00\n"
                 "\"Fun\"\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\n";
    // Nothing moves from 6 to 9 March, so Food's Start and End are both 5.00 + 100.00 = 105.00.
    QTest::newRow("a day after the deposit")
        << QDate(2024, 3, 6) << QDate(2024, 3, 9)
        << header
               + "Food\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t105.00\t105.00\n"
                 "Snacks\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\n"
                 "\"Fun\"\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\n";
}

void TestEnvelopeActivityDialog::computeRows()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, expected);
    EnvelopeActivityDialog dialog(model.get(), shell.get());
    // Parent and child both chosen: the child's records count in both rows.
    choose(dialog, {fun, snacks, food}, from, to);
    QCOMPARE(copied(dialog), expected);
}

void TestEnvelopeActivityDialog::averagesRoundEachColumn()
{
    // A zero amount on 20 March, which changes none of the figures.
    book(food, 0, QDate(2024, 3, 20));
    EnvelopeActivityDialog dialog(model.get(), shell.get());
    // Average index 3, with the root, id 0, chosen too. The root's All-In is 100.00 + 20.00 =
    // 120.00, and 120.00 × 30/31 = 116.13. Its End is 5.00 + 120.00 - 50.00 = 75.00.
    choose(dialog, {food, 0}, QDate(2024, 3, 1), QDate(2024, 3, 31), 3);
    // Month over 31 days: each flow times 30/31; All-Out is rounded once on its sum
    // (48.39), not the sum of the rounded parts (48.38); Start and End are never scaled.
    // The root covers every record naming an envelope, both ends of the transfer too.
    QCOMPARE(copied(dialog),
             QStringLiteral("Envelope\tAlloc\tExpense\tX-In\tX-Out\tAll-In\tAll-Out\tStart\tEnd\n"
                            "Envelopes\t96.77\t29.03\t19.35\t19.35\t116.13\t48.39\t5.00\t75.00\n"
                            "Food\t96.77\t29.03\t0.00\t19.35\t96.77\t48.39\t5.00\t55.00\n"));
}

void TestEnvelopeActivityDialog::nullDatesAndReversedRange()
{
    // A range that is not the one on screen shows no figure: an empty end or a reversed
    // range is refused with one box before anything is copied.
    EnvelopeActivityDialog dialog(model.get(), shell.get());
    const struct
    {
        QDate from;
        QDate to;
        QString told;
    } cases[] = {
        {QDate(), QDate(2024, 3, 31), QStringLiteral("Envelope Activity: From is empty.")},
        {QDate(2024, 3, 1), QDate(), QStringLiteral("Envelope Activity: To is empty.")},
        {QDate(2024, 3, 31), QDate(2024, 3, 1),
         QStringLiteral("Envelope Activity: The range ends before it starts")},
    };
    // The dialog is reused. Each case puts a sentinel on the clipboard, and a fresh MessageBoxLog
    // counts only that case's boxes.
    for (const auto& c : cases) {
        const QString sentinel = QStringLiteral("nothing copied");
        QApplication::clipboard()->setText(sentinel);
        testsupport::MessageBoxLog log;
        choose(dialog, {food}, c.from, c.to, 3);
        QCOMPARE(copied(dialog), sentinel);
        // Each refusal shows exactly one box, and its text starts with the expected words.
        QCOMPARE(log.boxes().size(), 1);
        QVERIFY2(log.boxes().first().startsWith(c.told), qPrintable(log.boxes().first()));
    }
}

// Each row sets today and a range by index and gives the From and To dates it fills. Weeks run
// Sunday to Saturday, "to date" ranges end today, and "last" ranges cover the whole previous
// period.
void TestEnvelopeActivityDialog::ranges_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("range");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("this week on a Sunday")
        << QDate(2024, 3, 17) << 1 << QDate(2024, 3, 17) << QDate(2024, 3, 23);
    QTest::newRow("this week on a Saturday")
        << QDate(2024, 3, 23) << 1 << QDate(2024, 3, 17) << QDate(2024, 3, 23);
    QTest::newRow("this week to date") << QDate(2024, 3, 20) << 2 << QDate(2024, 3, 17) << QDate(2024, 3, 20);
    // On Wednesday 20 March the week began on Sunday the 17th, so last week runs from 10 to 16
    // March.
    QTest::newRow("last week") << QDate(2024, 3, 20) << 3 << QDate(2024, 3, 10) << QDate(2024, 3, 16);
    QTest::newRow("this month") << QDate(2024, 2, 10) << 4 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("this month to date") << QDate(2024, 2, 10) << 5 << QDate(2024, 2, 1) << QDate(2024, 2, 10);
    QTest::newRow("last month on 31 March")
        << QDate(2024, 3, 31) << 6 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("this quarter") << QDate(2024, 5, 31) << 7 << QDate(2024, 4, 1) << QDate(2024, 6, 30);
    QTest::newRow("this quarter to date")
        << QDate(2024, 5, 31) << 8 << QDate(2024, 4, 1) << QDate(2024, 5, 31);
    // In January, the last quarter is October to December of the year before.
    QTest::newRow("last quarter in January")
        << QDate(2024, 1, 20) << 9 << QDate(2023, 10, 1) << QDate(2023, 12, 31);
    QTest::newRow("this year") << QDate(2024, 5, 31) << 10 << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    QTest::newRow("this year to date") << QDate(2024, 5, 31) << 11 << QDate(2024, 1, 1) << QDate(2024, 5, 31);
    QTest::newRow("last year") << QDate(2024, 5, 31) << 12 << QDate(2023, 1, 1) << QDate(2023, 12, 31);
}

void TestEnvelopeActivityDialog::ranges()
{
    QFETCH(QDate, today);
    QFETCH(int, range);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    setOvToday(today);
    EnvelopeActivityDialog dialog(model.get(), shell.get());
    dialog.cmbRange->setCurrentIndex(range);
    QCOMPARE(readDateField(dialog.editFrom->text()), from);
    QCOMPARE(readDateField(dialog.editTo->text()), to);
}

void TestEnvelopeActivityDialog::storedRangeAndEscape()
{
    {
        // First use: "This Month" around today, nothing selected, every box ticked.
        EnvelopeActivityDialog dialog(model.get(), shell.get());
        QCOMPARE(dialog.cmbRange->currentIndex(), 4);
        QCOMPARE(readDateField(dialog.editFrom->text()), QDate(2024, 3, 1));
        QCOMPARE(readDateField(dialog.editTo->text()), QDate(2024, 3, 31));
        QVERIFY(dialog.selectedEnvelopeIds().isEmpty());
        // Accept stores a custom June 2023 range, Fun and Food, average 2 and the End box
        // unticked.
        choose(dialog, {fun, food}, QDate(2023, 6, 1), QDate(2023, 6, 30), 2);
        dialog.cbEnd->setChecked(false);
        dialog.accept();
    }
    // Today moves to August; a custom range must ignore it.
    setOvToday(QDate(2024, 8, 1));
    {
        // A stored custom range comes back with its dates.
        EnvelopeActivityDialog dialog(model.get(), shell.get());
        QCOMPARE(dialog.cmbRange->currentIndex(), 0);
        QCOMPARE(readDateField(dialog.editFrom->text()), QDate(2023, 6, 1));
        // Ids come back in tree order, Food before Fun, though they were chosen the other way.
        QCOMPARE(dialog.selectedEnvelopeIds(), QList<qint32>({food, fun}));
        QVERIFY(!dialog.cbEnd->isChecked());
        QCOMPARE(dialog.cmbAverage->currentIndex(), 2);
        // Escape stores nothing.
        dialog.cmbRange->setCurrentIndex(12);
        dialog.onSelectNone();
        dialog.reject();
    }
    {
        EnvelopeActivityDialog dialog(model.get(), shell.get());
        QCOMPARE(dialog.cmbRange->currentIndex(), 0);
        QCOMPARE(dialog.selectedEnvelopeIds(), QList<qint32>({food, fun}));
        // Any other stored range is recomputed around today.
        dialog.cmbRange->setCurrentIndex(6);
        dialog.accept();
    }
    // The range was picked in August, but on 10 November last month, index 6, becomes 1 to 31
    // October.
    setOvToday(QDate(2024, 11, 10));
    EnvelopeActivityDialog dialog(model.get(), shell.get());
    QCOMPARE(dialog.cmbRange->currentIndex(), 6);
    QCOMPARE(readDateField(dialog.editFrom->text()), QDate(2024, 10, 1));
    QCOMPARE(readDateField(dialog.editTo->text()), QDate(2024, 10, 31));
}

void TestEnvelopeActivityDialog::typingSwitchesToCustom()
{
    EnvelopeActivityDialog dialog(model.get(), shell.get());
    dialog.show();
    dialog.cmbRange->setCurrentIndex(10);
    dialog.editTo->setText(QStringLiteral("4/1/2024"));
    // Finishing an edit of To while on This Year switches the range to custom and keeps the typed
    // date.
    emit dialog.editTo->editingFinished();
    QCOMPARE(dialog.cmbRange->currentIndex(), 0);
    QCOMPARE(readDateField(dialog.editTo->text()), QDate(2024, 4, 1));
}

void TestEnvelopeActivityDialog::printAnswers_data()
{
    QTest::addColumn<int>("envelopes");
    QTest::addColumn<int>("pages");
    QTest::newRow("64") << 64 << 1;
    QTest::newRow("65") << 65 << 2;
}

void TestEnvelopeActivityDialog::printAnswers()
{
    QFETCH(int, envelopes);
    QFETCH(int, pages);
    // The root and the three envelopes of the fixture count too.
    for (int i = 4; i < envelopes; ++i)
        BudgetFixture::addEnvelope(shell->document, QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')));
    EnvelopeActivityDialog dialog(model.get(), shell.get());
    dialog.onSelectAll();
    // compute is called directly, so the page count and cells come from the computed rows without
    // any copy.
    dialog.compute();
    QCOMPARE(dialog.selectedEnvelopeIds().size(), envelopes);
    OvFormWeaver::DocInfo doc;
    dialog.getDocInfo(doc);
    // At 64 rows a page, 64 envelopes fit on one page and 65 need two.
    QCOMPARE(doc.pageCount, pages);

    OvFormWeaver::RectInfo cell;
    cell.page = pages;
    cell.row = 2;
    cell.column = 1;
    dialog.getTableRectInfo(cell);
    // Table row 2 of the last page is that page's first data row. On page 1 that is the root; on
    // page 2 it is data row 64, the 65th envelope, E064.
    QCOMPARE(cell.text, pages == 1 ? QStringLiteral("Envelopes") : QStringLiteral("E064"));
    cell = OvFormWeaver::RectInfo();
    cell.page = 1;
    cell.row = 1;
    cell.column = 2;
    dialog.getTableRectInfo(cell);
    QCOMPARE(cell.text, QStringLiteral("Alloc"));
    QCOMPARE(cell.flags, 0x44);

    OvFormWeaver::RectInfo table;
    table.rectIndex = 2;
    dialog.getRectInfo(table);
    // A name column 50 wide and eight columns of 25, since every box is ticked.
    QCOMPARE(table.columnWidths, QList<int>({50, 25, 25, 25, 25, 25, 25, 25, 25}));
}

void TestEnvelopeActivityDialog::balancesOnPaperAndInCopy()
{
    // A -1,254.50 record on 1 January makes Fun's March Start -1,254.50, and the 20.00 transfer in
    // makes its End -1,234.50.
    book(fun, -125450, QDate(2024, 1, 1));
    EnvelopeActivityDialog dialog(model.get(), shell.get());
    // Only Start and End stay ticked.
    for (QCheckBox* box : {dialog.cbAllocs, dialog.cbExpenses, dialog.cbXfersIn, dialog.cbXfersOut,
                           dialog.cbAllIn, dialog.cbAllOut})
        box->setChecked(false);
    choose(dialog, {fun}, QDate(2024, 3, 1), QDate(2024, 3, 31));
    QCOMPARE(copied(dialog), QStringLiteral("Envelope\tStart\tEnd\n\"Fun\"\t-1,254.50\t-1,234.50\n"));

    OvFormWeaver::RectInfo cell;
    cell.page = 1;
    cell.row = 2;
    cell.column = 2;
    dialog.getTableRectInfo(cell);
    // On paper a negative amount is shown in parentheses. The copy and the CSV use a minus sign,
    // and the CSV also turns the name's double quotes into single quotes.
    QCOMPARE(cell.text, QStringLiteral("(1,254.50)"));
    QCOMPARE(cell.flags, int(OvFormWeaver::AlignRight));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("activity.csv"));
    testsupport::answerFileDialog(path);
    dialog.onExport();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
             QByteArray("\"Envelope\",\"Start\",\"End\"\n\"'Fun'\",\"-1,254.50\",\"-1,234.50\"\n"));
}

void TestEnvelopeActivityDialog::selectAllocPlan()
{
    EnvelopeList& envelopes = shell->document.envelopes;
    // Every envelope is taken out of the plan, then only Snacks and Fun are put back in.
    for (int i = 0; i < envelopes.count(); ++i)
        envelopes.envelopeAt(i)->inPlan = false;
    envelopes.envelopeById(snacks)->inPlan = true;
    envelopes.envelopeById(fun)->inPlan = true;
    EnvelopeActivityDialog dialog(model.get(), shell.get());
    dialog.onSelectAll();
    // Select all comes first, so the result shows that the plan choice replaces the selection
    // rather than adding to it; ids come back in tree order.
    dialog.onSelectAllocPlan();
    QCOMPARE(dialog.selectedEnvelopeIds(), QList<qint32>({snacks, fun}));
}

QTEST_MAIN(TestEnvelopeActivityDialog)
#include "tst_envelopeactivitydialog.moc"
