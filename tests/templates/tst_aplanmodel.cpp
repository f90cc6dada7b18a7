/*
 * Exercises APlanModel, the table that sets envelope shares across up to eight in-plan templates,
 * through a TestShell whose document each test fills with BudgetFixture envelopes and with
 * templates built by planTemplate and addLine. Each test fills the document before makeModel, and
 * edits then go through setData and stay in the model until apply writes them back to the
 * document. The amount checks turn on three things: conversion between a template's own frequency
 * and the view's span, the bound on storable amounts, and refusals the model keeps rather than
 * shows in a box. Modal notices and dialogs are answered by whenModal handlers armed before the
 * call that opens them.
 */
#include "templates/aplanmodel.h"

#include "foundation/ovformula.h"
#include "foundation/ovmoney.h"
#include "model/velmoradata.h"
#include "model/envelopelist.h"
#include "model/xdata.h"
#include "model/xtemplatelist.h"
#include "shell/messageboxdialog.h"
#include "templates/xtemplatenewdialog.h"

#include <QApplication>
#include <QColor>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <QTemporaryDir>

#include <memory>

#include "tests/support/budgetfixture.h"
#include "tests/support/keptrefusal.h"
#include "tests/support/messageboxlog.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"
#include "tests/templates/planfrequencies.h"

namespace {

using testsupport::BudgetFixture;
using testsupport::whenModal;

// Application-scope setting that decides whether the Altered Amount notice opens; init turns it
// on, and tests that must not meet a modal turn it off.
const QString tweaksKey = QStringLiteral("APlanModel.showTweaks");
const QString tweaksTitle = QStringLiteral("Altered Amount");
// The exact text the notice must show; setAmount compares it word for word, so any change to the
// model's wording has to be made here as well.
const QString tweaksText = QStringLiteral(
    "The amount you entered will be altered slightly because the frequency of the template doesn't fit "
    "perfectly with the current frequency of the view.\n\nIt may be easier to change the view frequency to "
    "match the template you are editing.");

// A notice as the user saw it, answered with its only button.
struct Notice
{
    // Stays false unless the handler runs, so a test reads false as no notice having opened.
    bool shown = false;
    QString title;
    QString text;
};

// Answers an "Altered Amount" notice if one opens within a few turns of the event loop; the
// caller drains the rest with drainModalAnswers so no answer is left for a later test.
void answerNotice(Notice& notice)
{
    // The handler copies what the user would read before clicking Ok, which answers and closes the
    // box.
    whenModal<MessageBoxDialog>(
        [&notice](MessageBoxDialog* box) {
            notice = {true, box->windowTitle(), box->label->text()};
            box->buttonBox->button(QDialogButtonBox::Ok)->click();
        },
        20);
}

// Gives the event loop forty turns, twice the twenty answerNotice is given, before the test checks
// what was seen.
void drainModalAnswers()
{
    for (int i = 0; i < 40; ++i)
        QCoreApplication::processEvents();
}

// Builds an in-plan template with no lines and a zero amount, so addLine can sum into it; pyto
// takes the name too. The frequency is count times every period spans, so count 1, period 2,
// SpanWeek is fortnightly and count 2, period 1, SpanMonth is twice a month.
XTemplate planTemplate(const QString& name, qint32 type, qint32 count, qint32 period, qint32 span)
{
    XTemplate t;
    t.name = name;
    t.pyto = name;
    t.type = type;
    t.inPlan = true;
    t.count = count;
    t.period = period;
    t.span = span;
    return t;
}

// A line that gives the envelope amount; an envelope transfer's line holds it negated, as
// the data file does.
void addLine(XTemplate& t, qint32 envelope, qint64 amount)
{
    // Line type follows the parent: ActMult gets ActMultKid lines and any other type gets
    // EnvMultKidXfer. Because t.amount gathers the stored line amounts, a transfer template's
    // amount is the negated sum of its shares; checkLines holds apply's output to the same sum
    // rule.
    XTemplate line;
    line.type = t.type == ActMult ? ActMultKid : EnvMultKidXfer;
    line.envelope = envelope;
    line.amount = t.type == ActMult ? amount : -amount;
    t.lines().append(line);
    t.amount += line.amount;
}

} // namespace

// Each test function gets a fresh shell from init, and cleanup releases the model before the shell
// whose document and settings it was built from.
class TestAPlanModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void conversions_data();
    void conversions();
    void totalsAddRoundedConversions();
    void setAmount_data();
    void setAmount();
    void shownFigureKeepsStoredAmount_data();
    void shownFigureKeepsStoredAmount();
    void amountsTheBudgetCannotHold_data();
    void textThatIsNoAmount_data();
    void textThatIsNoAmount();
    void amountsTheBudgetCannotHold();
    void buildTakesThePlan_data();
    void buildTakesThePlan();
    void editingRows();
    void rowKeys();
    void sorts_data();
    void sorts();
    void sortSettings();
    void changingTemplates();
    void createTemplateRefusesPlanNames();
    void updateSpan();
    void applyWritesThePlan();
    void applyKeepsEnvelopeNamedAboveItsClearedRow();
    void sharesTogetherWithinTheBound_data();
    void sharesTogetherWithinTheBound();

private:
    VelmoraData& document() { return shell->document; }
    // Looks up an envelope node by id in the shell's document; id 0 is the root, as
    // buildTakesThePlan and applyWritesThePlan use it.
    EnvelopeNode* envelope(qint32 id) { return document().envelopes.envelopeById(id); }
    int rowOf(const QString& name) const;
    // Section 0 is the Envelope column, 1 the Total, and 2 upward the template columns in
    // model->templates order, as buildTakesThePlan checks through visibleSectionToId.
    QModelIndex cell(const QString& name, int section) const { return model->index(rowOf(name), section); }
    QStringList namedRows() const;
    // The model reads the document and the sort settings when it is made, so tests call this once
    // the document is filled; calling it again destroys the old model.
    void makeModel() { model = std::make_unique<APlanModel>(); }

    // Owns the document every test fills; recreated per test so nothing carries over except
    // application settings.
    std::unique_ptr<testsupport::TestShell> shell;
    std::unique_ptr<APlanModel> model;
};

void TestAPlanModel::init()
{
    shell = std::make_unique<testsupport::TestShell>();
    // Application settings outlive a shell; each test starts from the defaults.
    VelmoraSettings& settings = document().settings;
    // 256 is the Envelope column's sort id (sorts_data sorts by name with it) and 0 is ascending,
    // so rows start in envelope-name order unless a test stores another sort.
    settings.setValue(SettingsScope::Application, QStringLiteral("APlanModel::sortField"), 256);
    settings.setValue(SettingsScope::Application, QStringLiteral("APlanModel::sortOrder"), 0);
    // Notices are on by default; tests that must not meet a modal turn them off.
    settings.setValue(SettingsScope::Application, tweaksKey, true);
}

void TestAPlanModel::cleanup()
{
    // The model goes first because it was built from the shell's document.
    model.reset();
    shell.reset();
}

// Linear search by row name; the first match wins, so when two rows hold one name the earlier is
// found, and -1 comes back when no row holds it.
int TestAPlanModel::rowOf(const QString& name) const
{
    for (int r = 0; r < model->rows.size(); ++r) {
        if (model->rows.at(r).name == name)
            return r;
    }
    return -1;
}

QStringList TestAPlanModel::namedRows() const
{
    // Cleared and spare rows have empty names and are skipped, so the list shows the named rows in
    // their current order.
    QStringList names;
    for (const APlanRow& row : model->rows) {
        if (!row.name.isEmpty())
            names << row.name;
    }
    return names;
}

// Each row gives an amount in hundredths, the template's frequency as count times every period
// units, the view's span, then two expected figures: shown is the amount as the view sees it,
// stored is the same amount typed in the view and turned back into the template's frequency. The
// figures follow from 26 fortnights, 24 half-months, 52 weeks, 12 months and 365 days a year,
// rounded half away from zero.
void TestAPlanModel::conversions_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("view");
    QTest::addColumn<qint64>("shown");
    QTest::addColumn<qint64>("stored");

    // Fortnightly 1,000.00 by month: 100000 × 26 / 12 = 216666.7, shown as 216667; 1,000.00 typed
    // a month is 100000 × 12 / 26 = 46153.8, stored as 46154.
    QTest::newRow("every 2 weeks, by month")
        << qint64(100000) << 1 << 2 << int(SpanWeek) << int(SpanMonth) << qint64(216667) << qint64(46154);
    // Twice a month by year: 50000 × 24 = 1200000 shown; 50000 / 24 = 2083.3, stored as 2083.
    QTest::newRow("twice a month, by year")
        << qint64(50000) << 2 << 1 << int(SpanMonth) << int(SpanYear) << qint64(1200000) << qint64(2083);
    // Monthly by week: 100000 × 12 / 52 = 23076.9 gives 23077; back, 100000 × 52 / 12 = 433333.3
    // gives 433333.
    QTest::newRow("monthly, by week")
        << qint64(100000) << 1 << 1 << int(SpanMonth) << int(SpanWeek) << qint64(23077) << qint64(433333);
    // Daily by year: 1000 × 365 = 365000 shown; 1000 / 365 = 2.74 rounds to 3.
    QTest::newRow("daily, by year") << qint64(1000) << 1 << 1 << int(SpanDay) << int(SpanYear)
                                    << qint64(365000) << qint64(3);
    // The negative row mirrors the positive one, so rounding is symmetric about zero.
    QTest::newRow("payment rounds away from zero")
        << qint64(-100000) << 1 << 2 << int(SpanWeek) << int(SpanMonth) << qint64(-216667) << qint64(-46154);
    // Unit 9 is no known span and counts as once a year: 120000 / 12 = 10000 a month, and 120000 ×
    // 12 = 1440000 back.
    QTest::newRow("unknown unit counts once a year")
        << qint64(120000) << 1 << 1 << 9 << int(SpanMonth) << qint64(10000) << qint64(1440000);
    // A template that never occurs converts to 0 both ways instead of dividing by a zero count of
    // occurrences.
    QTest::newRow("count 0") << qint64(100000) << 0 << 1 << int(SpanMonth) << int(SpanMonth) << qint64(0)
                             << qint64(0);
    QTest::newRow("period 0") << qint64(100000) << 1 << 0 << int(SpanMonth) << int(SpanMonth) << qint64(0)
                              << qint64(0);
}

// convertAmount's flag picks the direction: true maps a template amount into the view's span,
// false maps a view figure back into the template's frequency.
void TestAPlanModel::conversions()
{
    QFETCH(qint64, amount);
    QFETCH(int, count);
    QFETCH(int, period);
    QFETCH(int, unit);
    QFETCH(int, view);
    QFETCH(qint64, shown);
    QFETCH(qint64, stored);

    makeModel();
    // The view span must be set first because convertAmount converts against the model's span.
    model->updateSpan(view);
    const XTemplate t = planTemplate(QStringLiteral("Pay"), ActMult, count, period, unit);
    QCOMPARE(model->convertAmount(amount, t, true), shown);
    QCOMPARE(model->convertAmount(amount, t, false), stored);
}

void TestAPlanModel::totalsAddRoundedConversions()
{
    // Two fortnightly 1,000.00 each show 2,166.67 a month; the totals add the rounded
    // figures (4,333.34), not the exact ones (4,333.33).
    const qint32 food = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    const qint32 rent = BudgetFixture::addEnvelope(document(), QStringLiteral("Rent"));
    XTemplate a = planTemplate(QStringLiteral("A"), ActMult, 1, 2, SpanWeek);
    addLine(a, food, 100000);
    addLine(a, rent, 100000);
    // B is an envelope multiple, so addLine stores Food's line negated, yet B's column sums to a
    // positive 2,166.67 in the footer: the model shows the share, not the stored line.
    XTemplate b = planTemplate(QStringLiteral("B"), EnvMult, 1, 2, SpanWeek);
    addLine(b, food, 100000);
    document().templates.add(a);
    document().templates.add(b);
    makeModel();
    model->updateSpan(SpanMonth);

    // Column 0 is the name, 1 the row total, 2 template A and 3 template B; section 4 has no
    // template and gives no data.
    QCOMPARE(model->data(cell("Food", 0)).toString(), QStringLiteral("Food"));
    QCOMPARE(model->data(cell("Food", 1)).toString(), QStringLiteral("4,333.34"));
    QCOMPARE(model->data(cell("Food", 2), Qt::EditRole).toString(), QStringLiteral("2,166.67"));
    // Rent has no line in B but is a named row, so the cell shows 0.00 rather than nothing.
    QCOMPARE(model->data(cell("Rent", 3)).toString(), QStringLiteral("0.00"));
    QVERIFY(!model->data(cell("Food", 4)).isValid());
    // rowTotal adds the two rounded cells, 216667 + 216667 = 433334 hundredths.
    QCOMPARE(model->rowTotal(rowOf("Food")), qint64(433334));

    QCOMPARE(model->footerData(0, Qt::Horizontal).toString(), QStringLiteral("Total"));
    // Grand total 6,500.01 is Food's 4,333.34 plus Rent's 2,166.67, each a sum of rounded cells.
    QCOMPARE(model->footerData(1, Qt::Horizontal).toString(), QStringLiteral("6,500.01"));
    // A's column holds Food 2,166.67 and Rent 2,166.67.
    QCOMPARE(model->footerData(2, Qt::Horizontal).toString(), QStringLiteral("4,333.34"));
    QCOMPARE(model->footerData(3, Qt::Horizontal).toString(), QStringLiteral("2,166.67"));
    QVERIFY(!model->footerData(4, Qt::Horizontal).isValid());
    // Only horizontal footers exist; a vertical one is invalid.
    QVERIFY(!model->footerData(1, Qt::Vertical).isValid());
    // 0x81 is Qt::AlignLeft | Qt::AlignVCenter for the name column and 0x82 is Qt::AlignRight |
    // Qt::AlignVCenter for figures; section 5 has no template and still gets the figure alignment.
    QCOMPARE(model->footerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 0x81);
    QCOMPARE(model->footerData(5, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 0x82);
    QCOMPARE(model->data(cell("Food", 0), Qt::TextAlignmentRole).toInt(), 0x81);
    QCOMPARE(model->data(cell("Food", 1), Qt::TextAlignmentRole).toInt(), 0x82);
}

void TestAPlanModel::setAmount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("silenced");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("notice");

    // 2,000.00 typed a month for a fortnightly template is 200000 × 12 / 26 = 92307.7, stored as
    // 92308, which shows back as 92308 × 26 / 12 = 200000.7, that is 2,000.01; the change from
    // what was typed raises the notice.
    QTest::newRow("altered") << "2,000.00" << false << qint64(92308) << "2,000.01" << true;
    // Same figures with the setting off: the amount is still altered, only the notice is withheld.
    QTest::newRow("altered, notice silenced") << "2,000.00" << true << qint64(92308) << "2,000.01" << false;
    // 2,166.67 maps to 100000.15, stored as 100000, and back to 216666.7, shown as 2,166.67, the
    // typed figure, so no notice opens.
    QTest::newRow("fits the frequency") << "2,166.67" << false << qint64(100000) << "2,166.67" << false;
    // A leading = makes a formula; the currency sign and thousands separators are read inside it.
    QTest::newRow("formula") << "=$4,333.34/2" << false << qint64(100000) << "2,166.67" << false;
    // Inside a function call the comma separates arguments instead of grouping thousands.
    QTest::newRow("comma between arguments")
        << "=max(1000,2166.67)" << false << qint64(100000) << "2,166.67" << false;
}

void TestAPlanModel::setAmount()
{
    QFETCH(QString, typed);
    QFETCH(bool, silenced);
    QFETCH(qint64, stored);
    QFETCH(QString, shown);
    QFETCH(bool, notice);

    BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    // Pay has no lines, so Food's cell starts at zero and setData gives it a share.
    document().templates.add(planTemplate(QStringLiteral("Pay"), ActMult, 1, 2, SpanWeek));
    document().settings.setValue(SettingsScope::Application, tweaksKey, !silenced);
    makeModel();
    model->updateSpan(SpanMonth);

    Notice seen;
    // Armed before setData, which may open the notice while the test waits on it.
    answerNotice(seen);
    QVERIFY(model->setData(cell("Food", 2), typed, Qt::EditRole));
    drainModalAnswers();

    // amounts[0] is Food's share in the first template column, held in the template's own
    // frequency, not the view's.
    QCOMPARE(model->rows.at(rowOf("Food")).amounts[0], stored);
    QCOMPARE(model->data(cell("Food", 2)).toString(), shown);
    QCOMPARE(seen.shown, notice);
    if (notice) {
        QCOMPARE(seen.title, tweaksTitle);
        QCOMPARE(seen.text, tweaksText);
    }
}

void TestAPlanModel::shownFigureKeepsStoredAmount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("view");
    // One data row per frequency and view pair that forEachFrequencyAndView reports, tagged as it
    // names them.
    forEachFrequencyAndView([](const QString& tag, const PlanFrequency& frequency, int view) {
        QTest::newRow(qPrintable(tag)) << frequency.count << frequency.period << frequency.span << view;
    });
}

// For every frequency and view, typing back the figure a cell shows must keep the stored share and
// raise no notice; awkwardShares gives the envelope names and shares used.
void TestAPlanModel::shownFigureKeepsStoredAmount()
{
    QFETCH(int, count);
    QFETCH(int, period);
    QFETCH(int, span);
    QFETCH(int, view);

    // Envelopes are made and their ids paired with shares first, since addLine needs the ids.
    QList<QPair<qint32, qint64>> shares;
    for (const auto& [name, amount] : awkwardShares())
        shares.append({BudgetFixture::addEnvelope(document(), name), amount});
    XTemplate pay = planTemplate(QStringLiteral("Pay"), ActMult, count, period, span);
    for (const auto& [envelope, amount] : shares)
        addLine(pay, envelope, amount);
    document().templates.add(pay);
    makeModel();
    model->updateSpan(view);

    for (const auto& share : awkwardShares()) {
        const QString& name = share.first;
        const QModelIndex amount = cell(name, 2);
        const QString shown = model->data(amount).toString();
        const qint64 stored = model->rows.at(amount.row()).amounts[0];
        // The plain figure and the same figure as a formula both go through setData; each must
        // leave the stored share and the shown text as they were.
        for (const QString& typed : {shown, QStringLiteral("=") + shown}) {
            Notice seen;
            answerNotice(seen);
            QVERIFY(model->setData(amount, typed, Qt::EditRole));
            drainModalAnswers();
            // On failure the message names the envelope and the text typed.
            QVERIFY2(!seen.shown, qPrintable(name + QLatin1Char(' ') + typed));
            QCOMPARE(model->rows.at(amount.row()).amounts[0], stored);
            QCOMPARE(model->data(amount).toString(), shown);
        }
    }
}

// A typed amount is refused when it, or what it comes to in the template's own frequency,
// lies beyond what the budget may hold; the cell keeps its amount and the user is told.
void TestAPlanModel::amountsTheBudgetCannotHold_data()
{
    QTest::addColumn<qint32>("count");
    QTest::addColumn<qint32>("span");
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<qint64>("stored");

    // The bound 9,999,999,999,999.99 is 999999999999999 hundredths; exactly the bound is stored.
    QTest::newRow("at the bound") << 1 << int(SpanMonth) << int(SpanMonth) << "9,999,999,999,999.99" << false
                                  << qint64(999999999999999);
    // On the negative side, one hundredth past the bound is refused and Food keeps its 400.00,
    // that is 40000.
    QTest::newRow("one hundredth past the bound")
        << 1 << int(SpanMonth) << int(SpanMonth) << "-10,000,000,000,000" << true << qint64(40000);
    // 1e14 fits in 64 bits but lies past the bound.
    QTest::newRow("between the bound and 64 bits")
        << 1 << int(SpanMonth) << int(SpanMonth) << "=1e14" << true << qint64(40000);
    // 1e20 is more hundredths than 64 bits hold and is refused like the others.
    QTest::newRow("beyond 64 bits") << 1 << int(SpanMonth) << int(SpanMonth) << "=1e20" << true
                                    << qint64(40000);
    // A day of a yearly template is a 365th of it.
    QTest::newRow("within the bound once yearly")
        << 1 << int(SpanYear) << int(SpanDay) << "27,000,000,000" << false << qint64(985500000000000);
    // Per day, 27,000,000,000 × 365 = 9,855,000,000,000 a year, within the bound; 30,000,000,000 ×
    // 365 = 10,950,000,000,000 goes past it, so the check is made on the template's own frequency.
    QTest::newRow("beyond the bound once yearly")
        << 1 << int(SpanYear) << int(SpanDay) << "30,000,000,000" << true << qint64(40000);
    // With count 0 any figure converts to 0 and is accepted, so the share becomes 0 and one
    // dataChanged is sent.
    QTest::newRow("a template that never comes")
        << 0 << int(SpanMonth) << int(SpanMonth) << "100" << false << qint64(0);
}

void TestAPlanModel::amountsTheBudgetCannotHold()
{
    QFETCH(qint32, count);
    QFETCH(qint32, span);
    QFETCH(int, view);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(qint64, stored);

    const qint32 food = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    XTemplate pay = planTemplate(QStringLiteral("Pay"), ActMult, count, 1, span);
    addLine(pay, food, 40000);
    document().templates.add(pay);
    // Notices are off so no modal can open during setData.
    document().settings.setValue(SettingsScope::Application, tweaksKey, false);
    makeModel();
    model->updateSpan(view);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    // MessageBoxLog records boxes opened while it lives; a refusal opens none and is kept on the
    // model, where keptRefusal reads it.
    const testsupport::MessageBoxLog boxes;
    QCOMPARE(model->setData(cell("Food", 2), typed, Qt::EditRole), !refused);
    QCOMPARE(boxes.boxes(), QStringList());
    QCOMPARE(testsupport::keptRefusal(*model),
             refused ? QStringList{QStringLiteral("Bad Amount: ") + amountBeyondBoundMessage()}
                     : QStringList());
    QCOMPARE(model->rows.at(rowOf("Food")).amounts[0], stored);
    // A refused edit sends no dataChanged; an accepted one sends exactly one.
    QCOMPARE(changed.size(), refused ? 0 : 1);
}

// Text that reads as no amount is refused with the reason, and the share stays.
void TestAPlanModel::textThatIsNoAmount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "lots" << notAnAmountMessage("lots");
    // Formulas whose result is infinite or not a number count as no amount.
    QTest::newRow("infinity") << "=1/0" << notAnAmountMessage("=1/0");
    QTest::newRow("not a number") << "=0/0" << notAnAmountMessage("=0/0");
    // A comma followed by two digits gets its own message instead of being read as thousands
    // grouping.
    QTest::newRow("decimal comma") << "12,50" << misplacedCommaMessage("12,50");
}

void TestAPlanModel::textThatIsNoAmount()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);

    const qint32 food = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    XTemplate pay = planTemplate(QStringLiteral("Pay"), ActMult, 1, 1, SpanMonth);
    addLine(pay, food, 40000);
    document().templates.add(pay);
    makeModel();
    model->updateSpan(SpanMonth);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    const testsupport::MessageBoxLog boxes;
    QVERIFY(!model->setData(cell("Food", 2), typed, Qt::EditRole));
    QCOMPARE(boxes.boxes(), QStringList());
    // The refusal carries the Bad Amount heading before the reason.
    QCOMPARE(testsupport::keptRefusal(*model), QStringList{QStringLiteral("Bad Amount: ") + message});
    QCOMPARE(model->rows.at(rowOf("Food")).amounts[0], qint64(40000));
    QCOMPARE(changed.size(), 0);
}

void TestAPlanModel::buildTakesThePlan_data()
{
    // Whether the root envelope joins the plan, which decides whether it gets the first row.
    QTest::addColumn<bool>("rootInPlan");
    QTest::newRow("root out of the plan") << false;
    QTest::newRow("root in the plan") << true;
}

void TestAPlanModel::buildTakesThePlan()
{
    QFETCH(bool, rootInPlan);

    // Pre-order: root, Zeta, Alpha, Mid, Beta; Alpha is out of the plan, Mid lies below it.
    const qint32 zeta = BudgetFixture::addEnvelope(document(), QStringLiteral("Zeta"));
    const qint32 alpha = BudgetFixture::addEnvelope(document(), QStringLiteral("Alpha"), zeta);
    // Alpha out of the plan gets no row, yet Mid below it still gets one.
    envelope(alpha)->setData(EnvelopeColumn::InPlan, false);
    const qint32 mid = BudgetFixture::addEnvelope(document(), QStringLiteral("Mid"), alpha);
    const qint32 beta = BudgetFixture::addEnvelope(document(), QStringLiteral("Beta"));
    // Envelope 0 is the root.
    envelope(0)->setData(EnvelopeColumn::InPlan, rootInPlan);

    // Templates are added T9 down to T0, yet the columns come out T0 to T7, so column order does
    // not follow the order of adding; T8 and T9 get no column.
    for (int i = 9; i >= 0; --i) {
        XTemplate t = planTemplate(QStringLiteral("T%1").arg(i), ActMult, 1, 1, SpanMonth);
        // T0 gives Mid 123.45; T7 gives the root 5.00, seen only when the root has a row.
        if (i == 0)
            addLine(t, mid, 12345);
        if (i == 7)
            addLine(t, 0, 500);
        document().templates.add(t);
    }
    // Replacing T1 with an envelope multiple puts Beta's share in column 1; addLine stores the
    // line as 700 and the row shows it back as -700.
    XTemplate side = planTemplate(QStringLiteral("T1"), EnvMult, 1, 1, SpanMonth);
    addLine(side, beta, -700);
    document().templates.replace(QStringLiteral("T1"), side);
    // An out-of-plan template never gets a column, so 8 of the 11 stored templates do.
    XTemplate outside = planTemplate(QStringLiteral("Off"), ActMult, 1, 1, SpanMonth);
    outside.inPlan = false;
    document().templates.add(outside);

    // Built in tree order, so the rows show the walk.
    document().settings.setValue(SettingsScope::Application, QStringLiteral("APlanModel::sortField"), 258);
    makeModel();

    QCOMPARE(model->templates.size(), 8);
    // Ten columns: Envelope, Total and eight template sections.
    QCOMPARE(model->columnCount(), 10);
    // Order can be sorted on but has no visible section.
    QCOMPARE(model->idToSection(APlanColumnId::Order), -1);
    QCOMPARE(model->visibleSectionToId(0), int(APlanColumnId::Envelope));
    QCOMPARE(model->visibleSectionToId(1), int(APlanColumnId::Total));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Envelope"));
    QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("Total"));
    for (int k = 0; k < 8; ++k) {
        // Template sections map to ids 0 to 7, each the template's index in model->templates.
        QCOMPARE(model->visibleSectionToId(2 + k), k);
        QCOMPARE(model->headerData(2 + k, Qt::Horizontal).toString(), QStringLiteral("T%1").arg(k));
    }
    // 132 is Qt::AlignHCenter | Qt::AlignVCenter for template headers.
    QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 132);
    QVERIFY(!model->headerData(0, Qt::Vertical).isValid());

    QStringList expected{QStringLiteral("Zeta"), QStringLiteral("Mid"), QStringLiteral("Beta")};
    if (rootInPlan)
        expected.prepend(QStringLiteral("Envelopes"));
    const int n = int(expected.size());
    // One hundred spare unnamed rows follow the envelope rows.
    QCOMPARE(model->rowCount(), n + 100);
    QCOMPARE(model->envelopeRowCount(), n);
    for (int r = 0; r < model->rowCount(); ++r) {
        const APlanRow& row = model->rows.at(r);
        // Under the Order sort row r holds order r + 1: tree rows first in walk order, spare rows
        // after.
        QCOMPARE(row.order, r + 1);
        if (r < n) {
            QCOMPARE(row.name, expected.at(r));
            QCOMPARE(row.envelopeId, document().envelopes.envelopeByName(row.name)->id);
        } else {
            QCOMPARE(row.envelopeId, -1);
            QVERIFY(row.name.isEmpty());
            // Spare rows hold no shares.
            QCOMPARE(row.amounts[7], qint64(0));
        }
    }
    QCOMPARE(model->rows.at(rowOf("Mid")).amounts[0], qint64(12345));
    QCOMPARE(model->rows.at(rowOf("Beta")).amounts[1], qint64(-700));
    // Zeta has no line in T0, so its share is 0.
    QCOMPARE(model->rows.at(rowOf("Zeta")).amounts[0], qint64(0));
    if (rootInPlan)
        QCOMPARE(model->rows.at(0).amounts[7], qint64(500));

    // Every Envelope cell takes a name; amounts only on named rows, never the Total.
    const int named = rowOf("Beta");
    // The first spare row sits just after the n envelope rows.
    const int spare = n;
    const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    QCOMPARE(model->flags(model->index(spare, 0)), editable);
    QCOMPARE(model->flags(model->index(spare, 2)), Qt::ItemIsEnabled);
    QCOMPARE(model->flags(model->index(named, 9)), editable);
    QCOMPARE(model->flags(model->index(named, 1)), Qt::ItemIsEnabled);
    // An index one past the last row gets only ItemIsEnabled and, below, no data.
    QCOMPARE(model->flags(model->index(model->rowCount(), 0)), Qt::ItemIsEnabled);
    QVERIFY(!model->data(model->index(spare, 0)).isValid());
    QVERIFY(!model->data(model->index(model->rowCount(), 0)).isValid());
    // A spare row's amount cell still answers ForegroundRole with black.
    QCOMPARE(model->data(model->index(spare, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
}

void TestAPlanModel::editingRows()
{
    const qint32 food = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    BudgetFixture::addEnvelope(document(), QStringLiteral("Rent"));
    XTemplate pay = planTemplate(QStringLiteral("Pay"), ActMult, 1, 1, SpanMonth);
    addLine(pay, food, 40000);
    document().templates.add(pay);
    makeModel();
    const int foodRow = rowOf("Food");
    // The name sort from init puts Food and Rent first; row 2 is the first spare, order 3 in the
    // tree walk.
    const int spare = 2;
    QCOMPARE(model->rows.at(spare).order, 3);

    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);

    // Naming a spare row puts it first in the Order sort; the text is trimmed.
    QVERIFY(model->setData(model->index(spare, 0), QStringLiteral("  Gifts "), Qt::EditRole));
    QCOMPARE(model->rows.at(spare).name, QStringLiteral("Gifts"));
    // Order -1 sorts before every tree row, whose orders start at 1.
    QCOMPARE(model->rows.at(spare).order, -1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), spare);
    QVERIFY(model->flags(model->index(spare, 2)) & Qt::ItemIsEditable);

    // Renaming a named row keeps its place in the Order sort.
    QVERIFY(model->setData(model->index(spare, 0), QStringLiteral("Presents"), Qt::EditRole));
    QCOMPARE(model->rows.at(spare).order, -1);

    // A blank-only name clears the row: its amounts go, it shows nothing and moves last.
    QVERIFY(model->setData(model->index(foodRow, 0), QStringLiteral("   "), Qt::EditRole));
    const APlanRow& cleared = model->rows.at(foodRow);
    QVERIFY(cleared.name.isEmpty());
    // 1000 sorts after every spare row's order.
    QCOMPARE(cleared.order, 1000);
    QCOMPARE(cleared.amounts[0], qint64(0));
    // The envelope id stays, so apply can still act on the envelope the cleared row stood for, as
    // applyWritesThePlan checks.
    QCOMPARE(cleared.envelopeId, food);
    QVERIFY(!model->data(model->index(foodRow, 1)).isValid());
    QCOMPARE(model->flags(model->index(foodRow, 2)), Qt::ItemIsEnabled);

    // Edits re-sort nothing and reset nothing.
    QCOMPARE(rowOf("Presents"), spare);
    QCOMPARE(reset.size(), 0);
    // Three name edits, one dataChanged each.
    QCOMPARE(changed.size(), 3);

    // Only the edit role, and only where the flags allow.
    QVERIFY(!model->setData(cell("Rent", 2), QStringLiteral("5"), Qt::DisplayRole));
    // The Total cell is never editable.
    QVERIFY(!model->setData(cell("Rent", 1), QStringLiteral("5"), Qt::EditRole));
    // Section 3 has no template, since Pay is the only one.
    QVERIFY(!model->setData(cell("Rent", 3), QStringLiteral("5"), Qt::EditRole));
    // The spare row after the renamed one is unnamed, so its amounts take no edit.
    QVERIFY(!model->setData(model->index(spare + 1, 2), QStringLiteral("5"), Qt::EditRole));
    QVERIFY(!model->setData(model->index(model->rowCount(), 0), QStringLiteral("X"), Qt::EditRole));
    // Refused edits send nothing.
    QCOMPARE(changed.size(), 3);
}

void TestAPlanModel::rowKeys()
{
    BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    makeModel();
    const int food = rowOf("Food");
    // A named row's key is its name, and rowOfKey finds it again.
    QCOMPARE(model->rowKey(food).toString(), QStringLiteral("Food"));
    QCOMPARE(model->rowOfKey(model->rowKey(food)), food);
    // An unnamed row's key is APLANROW: followed by its row number.
    QCOMPARE(model->rowKey(12).toString(), QStringLiteral("APLANROW:12"));
    QCOMPARE(model->rowOfKey(model->rowKey(12)), 12);
    // Text after the number does not stop the row being found.
    QCOMPARE(model->rowOfKey(QStringLiteral("APLANROW:7:x")), 7);
    // No number, or one too large to read as a row, gives row 0.
    QCOMPARE(model->rowOfKey(QStringLiteral("APLANROW")), 0);
    QCOMPARE(model->rowOfKey(QStringLiteral("APLANROW:99999999999")), 0);
    // A name no row holds gives rowCount, one past the last row.
    QCOMPARE(model->rowOfKey(QStringLiteral("Nowhere")), model->rowCount());
}

void TestAPlanModel::sorts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");

    // Xtra was named in a spare row with a negative share; Gas was cleared.
    const QStringList byName{"Car", "Food", "Rent", "Xtra"};
    // Monthly totals: Xtra -50.00, Rent 243.33, Food 533.33, Car 560.00.
    const QStringList byTotal{"Xtra", "Rent", "Food", "Car"};
    // Template A alone: Xtra -50, Food 100, Rent 200, Car 300.
    const QStringList byFirst{"Xtra", "Food", "Rent", "Car"};
    // Template B by month: Rent 43.33, Car 260.00, Food 433.33, with Xtra's absent share counted
    // as zero and sorting lowest.
    const QStringList bySecond{"Xtra", "Rent", "Car", "Food"};
    // Takes its list by value, so reversing leaves the original list for the ascending rows.
    auto reversed = [](QStringList list) {
        std::reverse(list.begin(), list.end());
        return list;
    };
    // 256 sorts by envelope name and 257 by total; small ids pick template columns 0 and 1.
    QTest::newRow("envelope, ascending") << 256 << 0 << byName;
    QTest::newRow("envelope, descending") << 256 << 1 << reversed(byName);
    QTest::newRow("total, ascending") << 257 << 0 << byTotal;
    QTest::newRow("total, descending") << 257 << 1 << reversed(byTotal);
    QTest::newRow("first template, ascending") << 0 << 0 << byFirst;
    QTest::newRow("first template, descending") << 0 << 1 << reversed(byFirst);
    QTest::newRow("second template, ascending") << 1 << 0 << bySecond;
    QTest::newRow("second template, descending") << 1 << 1 << reversed(bySecond);
}

void TestAPlanModel::sorts()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, expected);

    const qint32 car = BudgetFixture::addEnvelope(document(), QStringLiteral("Car"));
    const qint32 food = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    const qint32 gas = BudgetFixture::addEnvelope(document(), QStringLiteral("Gas"));
    const qint32 rent = BudgetFixture::addEnvelope(document(), QStringLiteral("Rent"));
    // Monthly shares 300, 100, 200; weekly 60, 100, 10, which a month makes 260, 433.33 and
    // 43.33: the totals order differs from each template's.
    XTemplate monthly = planTemplate(QStringLiteral("A"), ActMult, 1, 1, SpanMonth);
    addLine(monthly, car, 30000);
    addLine(monthly, food, 10000);
    addLine(monthly, gas, 90000);
    addLine(monthly, rent, 20000);
    XTemplate weekly = planTemplate(QStringLiteral("B"), ActMult, 1, 1, SpanWeek);
    addLine(weekly, car, 6000);
    addLine(weekly, food, 10000);
    addLine(weekly, rent, 1000);
    document().templates.add(monthly);
    document().templates.add(weekly);
    makeModel();
    model->updateSpan(SpanMonth);
    // Clearing Gas leaves its row unnamed, so it drops out of the named rows.
    QVERIFY(model->setData(cell("Gas", 0), QString(), Qt::EditRole));
    // Row 10 is a spare row after the four envelope rows, now named Xtra.
    QVERIFY(model->setData(model->index(10, 0), QStringLiteral("Xtra"), Qt::EditRole));
    // -50 in template A makes Xtra's share, and its total, the lowest.
    QVERIFY(model->setData(cell("Xtra", 2), QStringLiteral("-50"), Qt::EditRole));

    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    model->sortById(column, Qt::SortOrder(order));
    // sortById resets the model once; the row count stays 104, since naming a spare row adds no
    // row.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model->rowCount(), 104);
    for (int r = 0; r < 4; ++r)
        QCOMPARE(model->rows.at(r).name, expected.at(r));
    for (int r = 4; r < model->rowCount(); ++r)
        QVERIFY2(model->rows.at(r).name.isEmpty(), qPrintable(QStringLiteral("row %1").arg(r)));
    if (column == 257)
        QCOMPARE(model->rows.at(rowOf("Food")).total, qint64(53333));

    // Order ignores the names: named-since rows, the tree, the spare rows, the cleared ones.
    model->sortById(APlanColumnId::Order, Qt::AscendingOrder);
    QCOMPARE(model->rows.first().name, QStringLiteral("Xtra"));
    // Car is the first tree row.
    QCOMPARE(model->rows.at(1).name, QStringLiteral("Car"));
    // Gas, cleared, carries order 1000 and comes last.
    QCOMPARE(model->rows.last().envelopeId, gas);
    for (int r = 1; r < model->rowCount(); ++r)
        QVERIFY(model->rows.at(r - 1).order < model->rows.at(r).order);
    model->sortById(APlanColumnId::Order, Qt::DescendingOrder);
    QCOMPARE(model->rows.first().envelopeId, gas);
    QCOMPARE(model->rows.last().name, QStringLiteral("Xtra"));
}

void TestAPlanModel::sortSettings()
{
    VelmoraSettings& settings = document().settings;
    const QString fieldKey = QStringLiteral("APlanModel::sortField");
    const QString orderKey = QStringLiteral("APlanModel::sortOrder");
    BudgetFixture::addEnvelope(document(), QStringLiteral("Car"));
    BudgetFixture::addEnvelope(document(), QStringLiteral("Rent"));
    BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));

    // The stored sort orders the first build and is what the header shows.
    settings.setValue(SettingsScope::Application, fieldKey, 256);
    settings.setValue(SettingsScope::Application, orderKey, 1);
    makeModel();
    QCOMPARE(namedRows(), (QStringList{"Rent", "Food", "Car"}));
    // sortIndicator reports view section 0, the Envelope column, with the stored order.
    QCOMPARE(model->sortIndicator(), qMakePair(0, Qt::DescendingOrder));

    model->sortById(APlanColumnId::Order, Qt::AscendingOrder);
    // Once the model is gone the settings hold the last sort: 258 is Order, 0 ascending.
    model.reset();
    QCOMPARE(settings.value(SettingsScope::Application, fieldKey, -1).toInt(), 258);
    QCOMPARE(settings.value(SettingsScope::Application, orderKey, -1).toInt(), 0);

    // A stored column this table does not have sorts by envelope name instead.
    settings.setValue(SettingsScope::Application, fieldKey, 999);
    makeModel();
    QCOMPARE(namedRows(), (QStringList{"Car", "Food", "Rent"}));
    model.reset();
    // The fallback is written back as 256.
    QCOMPARE(settings.value(SettingsScope::Application, fieldKey, -1).toInt(), 256);
}

void TestAPlanModel::changingTemplates()
{
    const qint32 food = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    const qint32 rent = BudgetFixture::addEnvelope(document(), QStringLiteral("Rent"));
    // Nine templates, all out of the plan, so the model starts with no columns; Ti gives Food 1.00
    // × (i + 1) and Rent 10.00 × (i + 1).
    for (int i = 0; i < 9; ++i) {
        XTemplate t = planTemplate(QStringLiteral("T%1").arg(i), ActMult, 1, 1, SpanMonth);
        t.inPlan = false;
        addLine(t, food, 100 * (i + 1));
        addLine(t, rent, 1000 * (i + 1));
        document().templates.add(t);
    }
    makeModel();
    QVERIFY(model->templates.isEmpty());
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString());
    // With no template column, no amount cell can be edited.
    QCOMPARE(model->flags(cell("Food", 2)), Qt::ItemIsEnabled);
    // A spare row named before the template arrives has nothing in it yet.
    QVERIFY(model->setData(model->index(5, 0), QStringLiteral("Food"), Qt::EditRole));
    // Row 5 now names Food, as Food's own row does.
    const int twin = 5;
    // Rent's row is cleared but keeps Rent's id at row 1.
    QVERIFY(model->setData(cell("Rent", 0), QString(), Qt::EditRole));
    const int clearedRent = 1;
    QCOMPARE(model->rows.at(clearedRent).envelopeId, rent);

    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    // addTemplate takes a template from the document by name; each addition resets the model.
    for (int i = 0; i < 8; ++i)
        model->addTemplate(QStringLiteral("T%1").arg(i));
    QCOMPARE(reset.size(), 8);
    QCOMPARE(model->templates.size(), 8);
    QCOMPARE(model->headerData(9, Qt::Horizontal).toString(), QStringLiteral("T7"));
    const int foodRow = rowOf("Food");
    // amounts[k] follows template column k: T0 gives 100, T7 gives 800.
    QCOMPARE(model->rows.at(foodRow).amounts[0], qint64(100));
    QCOMPARE(model->rows.at(foodRow).amounts[7], qint64(800));
    // A row named for an envelope shows its shares, however it came to name it; rows that
    // name no envelope stay empty: the spare ones and the cleared one.
    QCOMPARE(model->rows.at(twin).amounts[0], qint64(100));
    QCOMPARE(model->rows.at(clearedRent).amounts[0], qint64(0));
    QCOMPARE(model->rows.at(50).amounts[3], qint64(0));

    // A ninth does nothing.
    model->addTemplate(QStringLiteral("T8"));
    // Eight columns are the most; the ninth is ignored without a reset.
    QCOMPARE(model->templates.size(), 8);
    QCOMPARE(reset.size(), 8);

    // Removing shifts the later columns left and empties the last.
    model->removeTemplate(QStringLiteral("T2"));
    QCOMPARE(reset.size(), 9);
    QCOMPARE(model->templates.size(), 7);
    QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("T3"));
    QCOMPARE(model->headerData(9, Qt::Horizontal).toString(), QString());
    const APlanRow& row = model->rows.at(foodRow);
    // After T2 goes, the columns hold T0, T1, T3 to T7: index 1 keeps 200, index 2 gets T3's 400,
    // index 6 gets T7's 800.
    QCOMPARE(row.amounts[1], qint64(200));
    QCOMPARE(row.amounts[2], qint64(400));
    QCOMPARE(row.amounts[6], qint64(800));
    QCOMPARE(row.amounts[7], qint64(0));
    // The emptied last section takes no edit and shows nothing.
    QCOMPARE(model->flags(model->index(foodRow, 9)), Qt::ItemIsEnabled);
    QVERIFY(!model->data(model->index(foodRow, 9)).isValid());

    // Neither a name the plan lacks nor one the document lacks changes anything.
    model->removeTemplate(QStringLiteral("T2"));
    model->addTemplate(QStringLiteral("Nope"));
    // Neither call resets the model.
    QCOMPARE(reset.size(), 9);

    // T8, still in the document, fills the freed eighth column: 9 × 100 = 900.
    model->addTemplate(QStringLiteral("T8"));
    QCOMPARE(reset.size(), 10);
    QCOMPARE(model->rows.at(foodRow).amounts[7], qint64(900));

    // removeAllTemplates empties the columns and zeroes every share with one reset.
    model->removeAllTemplates();
    QCOMPARE(reset.size(), 11);
    QVERIFY(model->templates.isEmpty());
    for (const APlanRow& r : model->rows) {
        for (qint64 amount : r.amounts)
            QCOMPARE(amount, qint64(0));
    }
    // The document is untouched until the plan is applied.
    QCOMPARE(document().templates.names(true), QStringList());
}

void TestAPlanModel::createTemplateRefusesPlanNames()
{
    document().accounts.insertAccount(0, Checking, 0);
    BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    document().templates.add(planTemplate(QStringLiteral("Stored"), ActMult, 1, 1, SpanMonth));
    makeModel();
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);

    bool amountShown = true;
    // The dialog createTemplate opens hides its amount field; the handler names the template and
    // presses Ok.
    whenModal<XTemplateNewDialog>([&amountShown](XTemplateNewDialog* dialog) {
        amountShown = dialog->findChild<QLineEdit*>(QStringLiteral("editAmount"))->isVisibleTo(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Bonus"));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    model->createTemplate();
    QVERIFY(!amountShown);
    QCOMPARE(reset.size(), 1);
    // The new template becomes index 1 after Stored, with no shares yet, and lives only in the
    // model.
    QCOMPARE(model->templates.size(), 2);
    QCOMPARE(model->templates.at(1).name, QStringLiteral("Bonus"));
    QCOMPARE(model->rows.at(rowOf("Food")).amounts[1], qint64(0));
    QVERIFY(!document().templates.contains(QStringLiteral("Bonus")));

    // The plan's own, not yet stored, names are taken as well as the document's.
    QStringList refused;
    // Each refused name opens a QMessageBox from inside Ok's click, so a handler is armed before
    // each click; after both, reject closes the dialog without a template.
    whenModal<XTemplateNewDialog>([&refused](XTemplateNewDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("name"));
        auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        for (const QString& taken : {QStringLiteral("Bonus"), QStringLiteral("Stored")}) {
            whenModal<QMessageBox>([&refused](QMessageBox* box) {
                refused << box->text();
                box->button(QMessageBox::Ok)->click();
            });
            name->setText(taken);
            ok->click();
        }
        dialog->reject();
    });
    model->createTemplate();
    QCOMPARE(refused, QStringList(2, QStringLiteral("The Template must have a unique name.")));
    // A rejected dialog leaves the model without a reset and with two templates.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model->templates.size(), 2);
}

void TestAPlanModel::updateSpan()
{
    const qint32 food = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    XTemplate pay = planTemplate(QStringLiteral("Pay"), ActMult, 1, 1, SpanMonth);
    addLine(pay, food, 120000);
    document().templates.add(pay);
    makeModel();
    // A new model views by month.
    QCOMPARE(model->span, qint32(SpanMonth));
    QCOMPARE(model->data(cell("Food", 2)).toString(), QStringLiteral("1,200.00"));

    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // The year view shows 1,200.00 × 12.
    model->updateSpan(SpanYear);
    QCOMPARE(model->data(cell("Food", 2)).toString(), QStringLiteral("14,400.00"));
    // After 7 and then -1 the span still reads SpanYear, yet each of the three calls sends a
    // dataChanged.
    model->updateSpan(7);
    model->updateSpan(-1);
    QCOMPARE(model->span, qint32(SpanYear));
    QCOMPARE(changed.size(), 3);
    // Each dataChanged covers the whole table, from row 0 column 0 to the last row and column 9.
    for (const QList<QVariant>& args : changed) {
        QCOMPARE(args.at(0).toModelIndex(), model->index(0, 0));
        QCOMPARE(args.at(1).toModelIndex(), model->index(model->rowCount() - 1, 9));
    }
    // Changing the view alters only what is shown; the stored share stays 1,200.00.
    QCOMPARE(model->rows.at(rowOf("Food")).amounts[0], qint64(120000));
}

void TestAPlanModel::applyWritesThePlan()
{
    const qint32 account = document().accounts.insertAccount(0, Checking, 0);
    const qint32 food = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    const qint32 rent = BudgetFixture::addEnvelope(document(), QStringLiteral("Rent"));
    const qint32 car = BudgetFixture::addEnvelope(document(), QStringLiteral("Car"));
    const qint32 gas = BudgetFixture::addEnvelope(document(), QStringLiteral("Gas"));
    const qint32 fun = BudgetFixture::addEnvelope(document(), QStringLiteral("Fun"));
    // Fun is out of the plan and gets no row until one is named for it.
    envelope(fun)->setData(EnvelopeColumn::InPlan, false);

    XTemplateList& store = document().templates;
    // An account multiple every two weeks and a monthly envelope multiple.
    XTemplate pay = planTemplate(QStringLiteral("A Pay"), ActMult, 1, 2, SpanWeek);
    pay.account = account;
    addLine(pay, food, 40000);
    addLine(pay, rent, 20000);
    store.add(pay);
    // A transfer from the root, envelope 0, giving Car 50.00, Food 10.00 and Gas 30.00.
    XTemplate side = planTemplate(QStringLiteral("B Side"), EnvMult, 1, 1, SpanMonth);
    side.envelope = 0;
    addLine(side, car, 5000);
    addLine(side, food, 1000);
    addLine(side, gas, 3000);
    store.add(side);
    XTemplate old = planTemplate(QStringLiteral("C Old"), ActMult, 1, 1, SpanMonth);
    addLine(old, food, 7000);
    store.add(old);
    // D1 to D5 fill the columns, so with A, B and C the model takes eight and E Ninth gets none.
    for (int i = 1; i <= 5; ++i)
        store.add(planTemplate(QStringLiteral("D%1").arg(i), ActMult, 1, 1, SpanMonth));
    XTemplate ninth = planTemplate(QStringLiteral("E Ninth"), ActMult, 1, 1, SpanMonth);
    addLine(ninth, gas, 9000);
    store.add(ninth);
    // Other stays out of the plan and out of the model.
    XTemplate other = planTemplate(QStringLiteral("Other"), ActMult, 1, 1, SpanMonth);
    other.inPlan = false;
    addLine(other, rent, 4000);
    store.add(other);

    makeModel();
    model->updateSpan(SpanMonth);
    QCOMPARE(namedRows(), (QStringList{"Car", "Food", "Gas", "Rent"}));
    // Removing C Old frees a column, which the new Bonus takes at section 9.
    model->removeTemplate(QStringLiteral("C Old"));
    whenModal<XTemplateNewDialog>([](XTemplateNewDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Bonus"));
        dialog->accept();
    });
    model->createTemplate();
    QCOMPARE(model->templates.size(), 8);
    const int paySection = 2;
    const int sideSection = 3;
    const int bonusSection = 9;

    auto edit = [this](int row, int section, const QString& text) {
        QVERIFY(model->setData(model->index(row, section), text, Qt::EditRole));
    };
    // Food: 2,166.67 a month is 1,000.00 every two weeks.
    edit(rowOf("Food"), paySection, QStringLiteral("2,166.67"));
    // 10.00 in Bonus, a monthly template, is stored as typed.
    edit(rowOf("Food"), bonusSection, QStringLiteral("10.00"));
    // Rent's row named Food as well would stand for Food twice, which OK refuses; cleared
    // instead, it takes Rent out of the plan and its line away.
    const int rentRow = rowOf("Rent");
    edit(rentRow, 0, QStringLiteral("Food"));
    // The refusal quotes the envelope two rows would stand for.
    QVERIFY(model->refusal().contains(QStringLiteral("\"Food\"")));
    edit(rentRow, 0, QString());
    // Clearing the row lifts the refusal at once.
    QVERIFY(model->refusal().isEmpty());
    // Renaming a named row renames its envelope on apply.
    edit(rowOf("Car"), 0, QStringLiteral("Auto"));
    edit(rowOf("Gas"), 0, QString());
    // Row 4 is the first spare row after the four envelope rows; its trimmed name is new, so apply
    // makes an envelope.
    edit(4, 0, QStringLiteral(" Gifts "));
    edit(4, sideSection, QStringLiteral("25"));
    // Fun exists but is out of the plan; a row named for it brings it in.
    edit(5, 0, QStringLiteral(" Fun "));
    edit(5, paySection, QStringLiteral("433.33"));
    // 433.33 a month is 43333 × 12 / 26 = 19999.8, stored as 20000 in the fortnightly Pay.
    QCOMPARE(model->rows.at(5).amounts[0], qint64(20000));

    // Cleared here so the flag checked at the end comes from apply.
    document().setModified(false);
    // Counts envelope-list reloads during apply.
    QSignalSpy reloaded(&document().envelopes, &EnvelopeList::reloaded);
    model->apply();

    // Envelopes: one new, first under the root; the plan flags follow the rows.
    QCOMPARE(reloaded.size(), 1);
    // childEnvelope(0, 0) is the root's first child.
    const EnvelopeNode* gifts = document().envelopes.childEnvelope(0, 0);
    QCOMPARE(gifts->name, QStringLiteral("Gifts"));
    // The root, five envelopes and Gifts.
    QCOMPARE(document().envelopes.count(), 7);
    QCOMPARE(envelope(car)->name, QStringLiteral("Auto"));
    QCOMPARE(envelope(rent)->name, QStringLiteral("Rent"));
    struct Flag
    {
        qint32 id;
        bool inPlan;
    };
    // Rent and Gas leave the plan with their cleared rows; Fun and the new Gifts join it.
    for (const Flag& f : {Flag{0, false}, Flag{food, true}, Flag{rent, false}, Flag{car, true},
                          Flag{gas, false}, Flag{fun, true}, Flag{gifts->id, true}})
        QVERIFY2(envelope(f.id)->inPlan == f.inPlan, qPrintable(envelope(f.id)->name));

    // Lines the plan wrote are described "Allocation" or "Transfer"; the lines it only gave a
    // new amount keep their texts, which here are none.
    struct Line
    {
        qint32 envelope;
        qint64 amount;
        QString text;
    };
    // Requires the other kind of kid list to be empty, each line to match in order, and the
    // template amount to equal the sum of its lines.
    auto checkLines = [](const XTemplate& t, qint32 type, const QList<Line>& expected) {
        const QList<XTemplate>& lines = t.lines();
        QVERIFY((t.type == ActMult ? t.envKidList : t.actKidList).isEmpty());
        QCOMPARE(lines.size(), expected.size());
        qint64 sum = 0;
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(lines.at(i).type, type);
            QCOMPARE(lines.at(i).pyto, expected.at(i).text);
            QCOMPARE(lines.at(i).envelope, expected.at(i).envelope);
            QCOMPARE(lines.at(i).amount, expected.at(i).amount);
            sum += expected.at(i).amount;
        }
        QCOMPARE(t.amount, sum);
    };

    const XTemplate newPay = store.get(QStringLiteral("A Pay"));
    QVERIFY(newPay.inPlan);
    QCOMPARE(newPay.type, qint32(ActMult));
    QCOMPARE(newPay.account, account);
    // Account and frequency come through unchanged.
    QCOMPARE(newPay.period, 2);
    // Food's line takes the typed share; Fun's is new, after the lines the plan kept.
    checkLines(newPay, ActMultKid, {{food, 100000, QString()}, {fun, 20000, QStringLiteral("Allocation")}});

    const XTemplate newSide = store.get(QStringLiteral("B Side"));
    QVERIFY(newSide.inPlan);
    QCOMPARE(newSide.type, qint32(EnvMult));
    // Gas's cleared row takes its line away; Car and Food keep theirs, in their places. The
    // lines hold what the root gives, the negation of what each envelope receives.
    checkLines(
        newSide, EnvMultKidXfer,
        {{car, -5000, QString()}, {food, -1000, QString()}, {gifts->id, -2500, QStringLiteral("Transfer")}});

    // Bonus, made only in the plan, is stored on apply with the account inserted above.
    const XTemplate bonus = store.get(QStringLiteral("Bonus"));
    QVERIFY(bonus.inPlan);
    QCOMPARE(bonus.account, account);
    checkLines(bonus, ActMultKid, {{food, 1000, QStringLiteral("Allocation")}});

    // D1 to D5 had no shares and stay in the plan with no lines.
    for (int i = 1; i <= 5; ++i) {
        const XTemplate empty = store.get(QStringLiteral("D%1").arg(i));
        QVERIFY(empty.inPlan);
        checkLines(empty, ActMultKid, {});
    }

    // Out of the plan, lines kept: the removed one and the outsider. The one without a
    // column stays as it was, in the plan.
    const XTemplate newOld = store.get(QStringLiteral("C Old"));
    QVERIFY(!newOld.inPlan);
    QCOMPARE(newOld.actKidList.size(), 1);
    QCOMPARE(newOld.amount, qint64(7000));
    const XTemplate newNinth = store.get(QStringLiteral("E Ninth"));
    QVERIFY(newNinth.inPlan);
    QCOMPARE(newNinth.actKidList.size(), 1);
    QCOMPARE(newNinth.actKidList.at(0).envelope, gas);
    QCOMPARE(newNinth.amount, qint64(9000));
    QVERIFY(!store.get(QStringLiteral("Other")).inPlan);
    QCOMPARE(store.get(QStringLiteral("Other")).amount, qint64(4000));

    // Eleven templates in all with Bonus; nine are in the plan.
    QCOMPARE(store.names(false).size(), 11);
    QCOMPARE(store.names(true),
             (QStringList{"A Pay", "B Side", "Bonus", "D1", "D2", "D3", "D4", "D5", "E Ninth"}));
    // apply marks the document modified.
    QVERIFY(document().modified);
}

void TestAPlanModel::applyKeepsEnvelopeNamedAboveItsClearedRow()
{
    // The user clears Food's row, names a spare row Food and sorts: the cleared row ends up
    // below the one that now stands for Food, and Food must stay in the plan.
    const qint32 food = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    const qint32 rent = BudgetFixture::addEnvelope(document(), QStringLiteral("Rent"));
    XTemplate pay = planTemplate(QStringLiteral("Pay"), ActMult, 1, 1, SpanMonth);
    pay.account = document().accounts.insertAccount(0, Checking, 0);
    addLine(pay, food, 10000);
    document().templates.add(pay);
    makeModel();
    // Food's row, row 0 under the name sort, is cleared.
    QVERIFY(model->setData(cell("Food", 0), QString(), Qt::EditRole));
    // Row 2 is the first spare row, now named Food.
    QVERIFY(model->setData(model->index(2, 0), QStringLiteral("Food"), Qt::EditRole));
    // cell now finds the spare row, the only one named Food.
    QVERIFY(model->setData(cell("Food", 2), QStringLiteral("50"), Qt::EditRole));
    model->sortById(APlanColumnId::Envelope, Qt::AscendingOrder);
    QCOMPARE(model->rows.at(0).name, QStringLiteral("Food"));
    // The cleared row still holds Food's id, two rows below the named one.
    QCOMPARE(model->rows.at(2).envelopeId, food);

    model->apply();
    QVERIFY(envelope(food)->inPlan);
    // Rent was never touched and stays in.
    QVERIFY(envelope(rent)->inPlan);
    const XTemplate stored = document().templates.get(QStringLiteral("Pay"));
    QCOMPARE(stored.actKidList.size(), 1);
    QCOMPARE(stored.actKidList.at(0).envelope, food);
    // Pay's one line carries the typed 50.00, that is 5000 hundredths.
    QCOMPARE(stored.amount, qint64(5000));
}

// Every share may lie within the bound and the template's total still beyond it, once the
// plan adds them up with the template's other shares: OK refuses such a plan with the
// template's name, stores nothing, and the budget saves and opens again as it was.
void TestAPlanModel::sharesTogetherWithinTheBound_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<qint64>("foodBefore");
    QTest::addColumn<QString>("food");
    QTest::addColumn<QString>("rent");
    QTest::addColumn<bool>("refused");

    const QString bound = QStringLiteral("9,999,999,999,999.99");
    // Food already holds 400.00, so the bound beside it passes it by 400.00.
    QTest::newRow("income: the bound beside another share")
        << qint32(ActMult) << qint64(40000) << QString() << bound << true;
    QTest::newRow("income: the bound alone") << qint32(ActMult) << qint64(0) << QString() << bound << false;
    // 6e12 + 4e12 = 1e13, one hundredth past the bound.
    QTest::newRow("income: two shares past it together")
        << qint32(ActMult) << qint64(0) << "6,000,000,000,000"
        << "4,000,000,000,000" << true;
    // 6e12 + 3,999,999,999,999.99 is exactly the bound, which is allowed.
    QTest::newRow("income: two shares at it together") << qint32(ActMult) << qint64(0) << "6,000,000,000,000"
                                                       << "3,999,999,999,999.99" << false;
    // Food holds -1.00, so the negative bound beside it goes past the bound on the negative side.
    QTest::newRow("income: the negative bound beside another payment")
        << qint32(ActMult) << qint64(-100) << QString() << "-9,999,999,999,999.99" << true;
    QTest::newRow("transfer: the bound beside another share")
        << qint32(EnvMult) << qint64(40000) << QString() << bound << true;
    // The same sums on a transfer, where the shares are stored negated.
    QTest::newRow("transfer: two shares past it together")
        << qint32(EnvMult) << qint64(0) << "-6,000,000,000,000"
        << "-4,000,000,000,000" << true;
}

void TestAPlanModel::sharesTogetherWithinTheBound()
{
    QFETCH(qint32, type);
    QFETCH(qint64, foodBefore);
    QFETCH(QString, food);
    QFETCH(QString, rent);
    QFETCH(bool, refused);

    const qint32 account = document().accounts.insertAccount(0, Checking, 0);
    const qint32 foodId = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    BudgetFixture::addEnvelope(document(), QStringLiteral("Rent"));
    XTemplate pay = planTemplate(QStringLiteral("Pay"), type, 1, 1, SpanMonth);
    // An income template needs an account; a transfer draws from the root, envelope 0.
    if (type == ActMult)
        pay.account = account;
    else
        pay.envelope = 0;
    if (foodBefore != 0)
        addLine(pay, foodId, foodBefore);
    document().templates.add(pay);
    // The stored template as it was, to compare with after a refused apply.
    const XTemplate before = document().templates.get(QStringLiteral("Pay"));
    makeModel();
    model->updateSpan(SpanMonth);
    if (!food.isEmpty())
        QVERIFY(model->setData(cell("Food", 2), food, Qt::EditRole));
    QVERIFY(model->setData(cell("Rent", 2), rent, Qt::EditRole));

    // Each share alone was accepted; only the template's sum is refused, and refusal reports it
    // before apply.
    const QString refusal = model->refusal();
    if (refused) {
        QCOMPARE(refusal,
                 QStringLiteral("The shares of the template \"Pay\" add up to more than %1 either way, "
                                "the most a template can hold. Lower a share, then press OK again.")
                     .arg(boundText()));
    } else {
        QCOMPARE(refusal, QString());
    }
    // apply runs in every case; when refused it must store nothing and leave Pay equal to before.
    model->apply();
    const XTemplate after = document().templates.get(QStringLiteral("Pay"));
    if (refused)
        QCOMPARE(after, before);
    else
        QVERIFY(after.amount != before.amount);
    // Whatever is stored stays within the bound.
    QVERIFY(isStorableHundredths(after.amount));

    // What is stored is saved and opens again with the same bytes.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plan.vmq"));
    document().save(path);
    VelmoraData reopened;
    reopened.load(path);
    // Saving and loading again must give the same payload.
    QCOMPARE(reopened.payload(), document().payload());
}

// QTEST_MAIN makes the application object that the dialogs and message boxes here need.
QTEST_MAIN(TestAPlanModel)
#include "tst_aplanmodel.moc"
