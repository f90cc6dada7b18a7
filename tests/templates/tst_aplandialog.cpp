/*
 * Drives the allocation plan dialog through its model, view, totals strip, menus and its file,
 * print and clipboard outputs, and checks what it writes back to the budget document and to
 * application settings. Each test gets a new TestShell in init, seeds settings and document
 * through the helpers, builds APlanDialog with no parent, and then acts on the model directly or
 * through the view's editors and tool buttons. A modal dialog or popup menu opened from the test's
 * own stack is answered by whenModal or whenMenu, and the answer has to be armed before the call
 * that blocks. cleanup turns the event loop before dropping the shell, so answers still queued get
 * to run while the shell exists.
 */
#include "templates/aplandialog.h"

#include "model/envelopelist.h"
#include "model/xdata.h"
#include "model/xtemplatelist.h"
#include "shell/reportframe.h"
#include "shell/printpreviewdialog.h"
#include "templates/aplanfooter.h"
#include "templates/aplanmodel.h"
#include "templates/aplanview.h"
#include "templates/xtemplatelistmodel.h"
#include "templates/xtemplatelistview.h"
#include "templates/xtemplatenewdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDataStream>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "tests/ledger/celledit.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/pdfpages.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmenu.h"
#include "tests/support/whenmodal.h"
#include "tests/templates/planfrequencies.h"

namespace {

using testsupport::BudgetFixture;
using testsupport::MenuSeen;
using testsupport::whenMenu;
using testsupport::whenModal;

// Settings keys the dialog reads and writes; init stores a known value under each, and tests
// compare against those values after OK, Cancel or an export.
const QString sizeKey = QStringLiteral("APlanDialog.size");
const QString spanKey = QStringLiteral("APlanDialog.span");
const QString exportDirKey = QStringLiteral("Default.ExportDir");
const QString exportFileKey = QStringLiteral("APlanDialog.ExportFileName");
const QString envelopeWidthKey = QStringLiteral("APlanView::EnvelopeWidth");
const QString amountWidthKey = QStringLiteral("APlanView::AmountWidth");
// The size init stores; loadSettings and settingsStoredOnOkOnly expect the dialog at this size
// unless a row stores another.
const QSize storedSize(760, 480);

// Lets answers that never found their dialog or menu run out before the next test.
void drainAnswers()
{
    // Each turn gives queued singleShot answers a chance to run; it is a fixed number of turns,
    // not a wait for any condition.
    for (int i = 0; i < 120; ++i)
        QCoreApplication::processEvents();
}

// count and period 1 with the given span make the template recur once per span, as planFrequencies
// describes "monthly" and "yearly"; pyto takes the name too.
XTemplate planTemplate(const QString& name, qint32 type, bool inPlan, qint32 span = SpanMonth)
{
    XTemplate t;
    t.name = name;
    t.pyto = name;
    t.type = type;
    t.inPlan = inPlan;
    t.count = 1;
    t.period = 1;
    t.span = span;
    return t;
}

// A line that gives the envelope amount; an envelope transfer's line holds it negated, as
// the data file does.
void addLine(XTemplate& t, qint32 envelope, qint64 amount)
{
    // Worked case: Bonus is EnvMult, so addLine(bonus, food, 120000) stores a line of -120000 and
    // bonus.amount becomes -120000, which okWritesPlanCancelKeepsDocument reads back; an ActMult
    // line keeps the amount as given.
    XTemplate line;
    line.type = t.type == ActMult ? ActMultKid : EnvMultKidXfer;
    line.envelope = envelope;
    line.amount = t.type == ActMult ? amount : -amount;
    t.lines().append(line);
    // Keeps the template's amount equal to the sum of its lines' amounts, the same rule
    // incomeTemplate keeps by hand.
    t.amount += line.amount;
}

// A monthly and a yearly income template, as TestAPlanDialog::incomeTemplate reads them.
// Vacation is outside the plan; Bonus's Savings line is an account transfer.
QStringList payLinesBefore()
{
    // Each entry is parsed by incomeTemplate as name, amount in hundredths, then an optional memo,
    // so "Rent 10000 first half" is 100.00 to Rent with memo "first half"; the two Rent lines let
    // a test see what one typed share does to both.
    return {"Food 40000 Weekly shop", "Vacation 25000", "Rent 10000 first half", "Rent 5000 second half"};
}

QStringList bonusLinesBefore()
{
    // Bonus is read yearly, so in the month view Food's 10000 shows as 8.33 (10000 / 12 is about
    // 833 hundredths), the figure the formula row of okChangesOnlyTypedShares types back.
    return {"Food 10000", "Savings 50000"};
}

QAction* entry(QObject* parent, int code)
{
    // The data is the code doPrintAction acts on; printMenu shows the menu's codes: 1 print, 2
    // preview, 3 export, 4 copy to clipboard. The parent owns the action, so nothing deletes it
    // here.
    auto* action = new QAction(parent);
    action->setData(code);
    return action;
}

// Names the new income template "Fresh" and accepts it.
void createFresh(XTemplateNewDialog* create)
{
    // Relies on the new-template form having a QLineEdit with object name "name".
    create->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Fresh"));
    // accept() is virtual, so whatever the dialog does on accepting still runs, as if OK had been
    // pressed.
    create->accept();
}

OvFormWeaver::RectInfo tableCell(int page, int row, int column)
{
    OvFormWeaver::RectInfo cell;
    cell.page = page;
    // Rect 2 is the plan's table, as printAnswers checks through its type TypeTable; rows there
    // run from 1, the heading, to 70, the totals.
    cell.rectIndex = 2;
    cell.row = row;
    cell.column = column;
    return cell;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // Tests set count to zero before an action and check afterwards that it grew.
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes the paint on, so counting never changes what is drawn.
        return false;
    }
};

} // namespace

// QtTest runs the private slots in declaration order; each _data slot fills the rows that its
// same-named test fetches.
class TestAPlanDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void editAPlanRunsTheDialog();
    void loadSettings_data();
    void loadSettings();
    void settingsStoredOnOkOnly_data();
    void settingsStoredOnOkOnly();
    void okWritesPlanCancelKeepsDocument_data();
    void okWritesPlanCancelKeepsDocument();

    void clipboardText_data();
    void clipboardText();
    void exportCsv();
    void outputsTakeEveryNamedRow();
    void exportWritesNothing_data();
    void exportWritesNothing();
    void printAnswers_data();
    void printAnswers();
    void printToPdf();
    void printMenu();

    void addMenu_data();
    void addMenu();
    void addGoesStraightToNewTemplate_data();
    void addGoesStraightToNewTemplate();
    void removeMenu_data();
    void removeMenu();
    void removeAllTakesUnshown_data();
    void removeAllTakesUnshown();
    void restoreOrder();

    void tabMovesWithoutEditor_data();
    void tabMovesWithoutEditor();
    void doubleClickEditsOnlyEditableCells_data();
    void doubleClickEditsOnlyEditableCells();
    void widthsRestored();
    void footerFollowsTheModel();
    void longHeadingsScrollSideways_data();
    void longHeadingsScrollSideways();

    void untouchedCellsKeepTemplates_data();
    void untouchedCellsKeepTemplates();
    void okChangesOnlyTypedShares_data();
    void okChangesOnlyTypedShares();
    void buttonsTakeTheOpenCell_data();
    void buttonsTakeTheOpenCell();

private:
    // Every helper reaches the document through shell, so these work only between init and
    // cleanup.
    VelmoraData& document() { return shell->document; }
    VelmoraSettings& settings() { return document().settings; }
    // Application scope, because those settings outlive a shell, as init notes.
    QVariant stored(const QString& key) { return settings().value(SettingsScope::Application, key); }
    void store(const QString& key, const QVariant& value)
    {
        settings().setValue(SettingsScope::Application, key, value);
    }
    // Food and Rent in the plan; "Bonus \"Q4\"" once a year and "Pay" monthly.
    void twoTemplatePlan();
    // Envelopes E000, E001, ... in the plan; "Pay" gives 1.00 to each.
    void planOfRows(int rows);
    // Both find the dialog's model and view by type and return null if the dialog has none.
    static APlanModel* modelOf(APlanDialog& dialog) { return dialog.findChild<APlanModel*>(); }
    static APlanView* viewOf(APlanDialog& dialog) { return dialog.findChild<APlanView*>(); }
    static int rowNamed(APlanModel* model, const QString& name);
    static QStringList namedRows(APlanModel* model);
    static QStringList planNames(APlanModel* model);
    static QLineEdit* openEditor(APlanView* view);
    static void typeInto(APlanView* view, const QModelIndex& index, const QString& text);
    QString documentState();
    QMap<QString, QByteArray> templateBytes();
    static QString linesOf(const XTemplate& t);
    XTemplate incomeTemplate(const QString& name, qint32 span, const QStringList& lines);

    // Made anew in init and reset in cleanup, so each test starts with a new document and with
    // shell state such as helpTopics empty.
    std::unique_ptr<testsupport::TestShell> shell;
};

void TestAPlanDialog::initTestCase()
{
    // Registers the application's compiled resources once, so icons and the ":/Forms/letter.svg"
    // form resolve in every test.
    Q_INIT_RESOURCE(velmora);
}

void TestAPlanDialog::init()
{
    // The shell comes before any store(), since store() writes through document().settings.
    shell = std::make_unique<testsupport::TestShell>();
    // Application settings outlive a shell; each test starts from the same ones.
    store(sizeKey, storedSize);
    store(spanKey, int(SpanMonth));
    store(exportDirKey, QString());
    store(exportFileKey, QStringLiteral("/aplan.csv"));
    store(envelopeWidthKey, 100.0);
    store(amountWidthKey, 50.0);
    // Fixed sort settings and notice switch, so row order and prompts do not depend on an earlier
    // test.
    store(QStringLiteral("APlanModel::sortField"), 256);
    store(QStringLiteral("APlanModel::sortOrder"), 0);
    store(QStringLiteral("APlanModel.showTweaks"), true);
    // Cleared so clipboard comparisons see only what the test itself copied.
    QApplication::clipboard()->clear();
}

void TestAPlanDialog::cleanup()
{
    // Drained first, while the shell still exists.
    drainAnswers();
    shell.reset();
}

void TestAPlanDialog::twoTemplatePlan()
{
    // Sorted by name the plan's columns are Bonus "Q4" (column 2) then Pay (column 3), after
    // Envelope and Total; in the month view Food is 100.00 + 200.00 = 300.00 and Rent 0.00 +
    // 1,500.00.
    const qint32 food = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    const qint32 rent = BudgetFixture::addEnvelope(document(), QStringLiteral("Rent"));
    XTemplate bonus = planTemplate(QStringLiteral("Bonus \"Q4\""), EnvMult, true, SpanYear);
    // Envelope 0 on the multiple itself; the envelopes are carried by its lines.
    bonus.envelope = 0;
    addLine(bonus, food, 120000);
    XTemplate pay = planTemplate(QStringLiteral("Pay"), ActMult, true);
    // An account multiple is given an account, and Checking is created here for it.
    pay.account = BudgetFixture::addAccount(document(), QStringLiteral("Checking"));
    addLine(pay, food, 20000);
    addLine(pay, rent, 150000);
    document().templates.add(bonus);
    document().templates.add(pay);
}

void TestAPlanDialog::planOfRows(int rows)
{
    XTemplate pay = planTemplate(QStringLiteral("Pay"), ActMult, true);
    // Each envelope E000, E001, ... gets a 1.00 line, so the plan's total is rows × 1.00: 137 rows
    // give 137.00.
    for (int i = 0; i < rows; ++i)
        addLine(pay,
                BudgetFixture::addEnvelope(document(), QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0'))),
                100);
    document().templates.add(pay);
}

int TestAPlanDialog::rowNamed(APlanModel* model, const QString& name)
{
    // Linear scan over named and spare rows alike; the first match wins and -1 means none.
    for (int r = 0; r < model->rows.size(); ++r) {
        if (model->rows.at(r).name == name)
            return r;
    }
    return -1;
}

QStringList TestAPlanDialog::namedRows(APlanModel* model)
{
    QStringList names;
    for (const APlanRow& row : model->rows) {
        // Spare rows have empty names and are skipped, leaving the named rows in the model's
        // order.
        if (!row.name.isEmpty())
            names << row.name;
    }
    return names;
}

QStringList TestAPlanDialog::planNames(APlanModel* model)
{
    QStringList names;
    // The model's templates list gives the plan's column order.
    for (const XTemplate& t : model->templates)
        names << t.name;
    return names;
}

QLineEdit* TestAPlanDialog::openEditor(APlanView* view)
{
    // The cell editor is a QLineEdit in the viewport; the first visible one is taken, and null
    // means no cell is being edited.
    for (QLineEdit* edit : view->viewport()->findChildren<QLineEdit*>()) {
        if (edit->isVisible())
            return edit;
    }
    return nullptr;
}

// Opens the cell's editor, types the text over what it shows and leaves with Return.
void TestAPlanDialog::typeInto(APlanView* view, const QModelIndex& index, const QString& text)
{
    // The current index is set first, so the edit opens at the intended cell and leaving by Return
    // starts from it.
    view->setCurrentIndex(index);
    view->edit(index);
    QLineEdit* editor = openEditor(view);
    QVERIFY(editor);
    // selectAll so the typed text replaces the shown figure instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    celledit::leaveEditor(view, index, celledit::ByReturn);
}

// Every stored template as the data file holds it.
QMap<QString, QByteArray> TestAPlanDialog::templateBytes()
{
    QMap<QString, QByteArray> bytes;
    const XTemplateList& store = document().templates;
    for (const QString& name : store.names(false)) {
        // bytes[name] inserts an empty array for the stream to write into; the whole template,
        // lines included, is serialised, so any changed field shows in a byte comparison.
        QDataStream out(&bytes[name], QIODevice::WriteOnly);
        out << store.get(name);
    }
    return bytes;
}

// A template's amount and lines as text, to show where a stored one differs.
QString TestAPlanDialog::linesOf(const XTemplate& t)
{
    // Amount first, then one group per line of both kid lists, so a QCOMPARE of two results shows
    // which line's type, envelope, account, amount, pyto or memo differs.
    QStringList parts{QString::number(t.amount)};
    for (const XTemplate& line : t.actKidList + t.envKidList)
        parts << QStringLiteral("%1:%2:%3:%4:%5:%6")
                     .arg(line.type)
                     .arg(line.envelope)
                     .arg(line.account)
                     .arg(line.amount)
                     .arg(line.pyto, line.memo);
    return parts.join(QLatin1String(" | "));
}

// An account multiple on "Checking" with lines "<name> <hundredths> [memo]": an envelope's
// line described by its name, or the account-transfer line from "Savings"; a leading "+" marks
// a line the plan writes, described "Allocation" and without a memo.
XTemplate TestAPlanDialog::incomeTemplate(const QString& name, qint32 span, const QStringList& lines)
{
    // Specs are split on single spaces: parts[0] name, parts[1] amount, the rest memo; a name or
    // account missing from the document would be dereferenced as null, so tests add them first.
    XTemplate t = planTemplate(name, ActMult, true, span);
    t.account = document().accounts.accountByName(QStringLiteral("Checking"))->id;
    for (const QString& spec : lines) {
        const QStringList parts = spec.split(QLatin1Char(' '));
        QString what = parts.at(0);
        XTemplate line;
        // Example: "+Gifts 2500" becomes a 25.00 line to Gifts with pyto "Allocation" and no memo,
        // whatever words follow.
        if (what.startsWith(QLatin1Char('+'))) {
            what.remove(0, 1);
            line.pyto = QStringLiteral("Allocation");
        } else {
            line.pyto = what;
            if (parts.size() > 2)
                line.memo = parts.mid(2).join(QLatin1Char(' '));
        }
        // Savings is the one name that becomes an account-transfer line; any other name is looked
        // up as an envelope.
        if (what == QLatin1String("Savings")) {
            line.type = ActMultKidXfer;
            line.account = document().accounts.accountByName(what)->id;
        } else {
            line.type = ActMultKid;
            line.envelope = document().envelopes.envelopeByName(what)->id;
        }
        // toLongLong gives 0 for text that is no number, so a mistyped spec yields a zero line
        // rather than a failure.
        line.amount = parts.at(1).toLongLong();
        // Appended to actKidList directly, with the amount summed here, rather than through
        // addLine.
        t.actKidList.append(line);
        t.amount += line.amount;
    }
    return t;
}

// The templates and envelopes as text, to see that nothing changed.
QString TestAPlanDialog::documentState()
{
    // One line per template with name, inPlan, amount and each line's type, envelope, amount and
    // pyto, then one per envelope with id, name and inPlan; memos and accounts are left out.
    QStringList lines;
    const XTemplateList& store = document().templates;
    for (const QString& name : store.names(false)) {
        const XTemplate t = store.get(name);
        QStringList parts{name, QString::number(t.inPlan), QString::number(t.amount)};
        for (const XTemplate& line : t.actKidList + t.envKidList)
            parts << QStringLiteral("%1:%2:%3:%4")
                         .arg(line.type)
                         .arg(line.envelope)
                         .arg(line.amount)
                         .arg(line.pyto);
        lines << parts.join(QLatin1Char(' '));
    }
    EnvelopeList& envelopes = document().envelopes;
    for (int i = 0; i < envelopes.count(); ++i) {
        const EnvelopeNode* node = envelopes.envelopeAt(i);
        lines << QStringLiteral("envelope %1 %2 %3").arg(node->id).arg(node->name).arg(node->inPlan);
    }
    return lines.join(QLatin1Char('\n'));
}

void TestAPlanDialog::form()
{
    // The bare form is checked first, to see the designer size apart from what the dialog does
    // with the stored size.
    QDialog bare;
    Ui::APlanDialog ui;
    ui.setupUi(&bare);
    QCOMPARE(bare.size(), QSize(813, 589));

    APlanDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Allocation Plan"));
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    QVERIFY(!dialog.windowIcon().isNull());

    const QList<QPair<QToolButton*, QString>> buttons{
        {dialog.btnAdd, QStringLiteral("Add or Create Template")},
        {dialog.btnRemove, QStringLiteral("Remove Template")},
        {dialog.btnUnsort, QStringLiteral("Restore Envelope List Sort Order")},
        {dialog.btnPrint, QStringLiteral("Print or Export Allocation Plan")}};
    // The tool buttons show icons only, so tooltip and icon carry the meaning; a missing icon
    // fails with the tip named.
    for (const auto& [button, tip] : buttons) {
        QCOMPARE(button->toolTip(), tip);
        QVERIFY2(!button->icon().isNull(), qPrintable(tip));
        QCOMPARE(button->iconSize(), QSize(24, 24));
        QVERIFY(button->text().isEmpty());
    }
    QStringList spans;
    for (int i = 0; i < dialog.cbSpan->count(); ++i)
        spans << dialog.cbSpan->itemText(i);
    QCOMPARE(spans, QStringList({"View by Day", "View by Week", "View by Month", "View by Year"}));
    QCOMPARE(dialog.buttonBox->standardButtons(),
             QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);

    // nextInFocusChain follows tab order, so each pair checks one step from Add through Remove,
    // Unsort and Print to the span box.
    const QList<QWidget*> tabOrder{dialog.btnAdd, dialog.btnRemove, dialog.btnUnsort, dialog.btnPrint,
                                   dialog.cbSpan};
    for (int i = 0; i + 1 < tabOrder.size(); ++i)
        QCOMPARE(tabOrder.at(i)->nextInFocusChain(), tabOrder.at(i + 1));

    // The table above its totals strip, between the tool row and the buttons.
    QCOMPARE(dialog.layoutTable->count(), 2);
    QCOMPARE(dialog.layoutTable->itemAt(0)->widget(), viewOf(dialog));
    QVERIFY(qobject_cast<APlanFooter*>(dialog.layoutTable->itemAt(1)->widget()));
    // The model is parented to the dialog, so it is deleted with it.
    QCOMPARE(modelOf(dialog)->parent(), &dialog);

    // The help button goes through the shell, which records each requested topic in helpTopics.
    dialog.buttonBox->button(QDialogButtonBox::Help)->click();
    QCOMPARE(shell->helpTopics, QStringList{QStringLiteral("Allocation_Plan")});
}

void TestAPlanDialog::editAPlanRunsTheDialog()
{
    // The list view becomes the dialog's parent, which the test reads back from the answer.
    XTemplateListModel listModel;
    XTemplateListView listView(&listModel, nullptr);
    QObject* parent = nullptr;
    bool modal = false;
    // Armed before onEditAPlan because the modal call blocks; the answer reads what it needs and
    // rejects so the call returns.
    whenModal<APlanDialog>([&](APlanDialog* dialog) {
        parent = dialog->parent();
        modal = dialog->isModal();
        dialog->reject();
    });
    listView.onEditAPlan();
    QCOMPARE(parent, &listView);
    QVERIFY(modal);
}

void TestAPlanDialog::loadSettings_data()
{
    // span is a QVariant so a row can store text; index is both the expected box index and the
    // model's span.
    QTest::addColumn<QVariant>("span");
    QTest::addColumn<int>("index");
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<bool>("screenDefault");

    QTest::newRow("day") << QVariant(0) << 0 << QVariant(storedSize) << false;
    QTest::newRow("week") << QVariant(1) << 1 << QVariant(storedSize) << false;
    QTest::newRow("month") << QVariant(2) << 2 << QVariant(storedSize) << false;
    QTest::newRow("year") << QVariant(3) << 3 << QVariant(storedSize) << false;
    // A damaged store: the box keeps its first entry and the plan follows it.
    QTest::newRow("span out of range") << QVariant(7) << 0 << QVariant(storedSize) << false;
    QTest::newRow("span no number") << QVariant(QStringLiteral("x")) << 0 << QVariant(storedSize) << false;
    // No stored size, or an invalid one such as 0 × -4, falls back to two thirds of the first
    // screen.
    QTest::newRow("no size stored") << QVariant(2) << 2 << QVariant() << true;
    QTest::newRow("empty size") << QVariant(2) << 2 << QVariant(QSize(0, -4)) << true;
}

void TestAPlanDialog::loadSettings()
{
    QFETCH(QVariant, span);
    QFETCH(int, index);
    QFETCH(QVariant, size);
    QFETCH(bool, screenDefault);

    // Stored before construction, since the dialog reads its settings as it is built.
    store(spanKey, span);
    store(sizeKey, size);
    APlanDialog dialog(nullptr);
    QCOMPARE(dialog.cbSpan->currentIndex(), index);
    QCOMPARE(modelOf(dialog)->span, index);
    if (screenDefault) {
        const QRect screen = QGuiApplication::screens().first()->geometry();
        // Integer division: a 1920 × 1080 screen gives 1280 × 720.
        QCOMPARE(dialog.size(), QSize(screen.width() * 2 / 3, screen.height() * 2 / 3));
    } else {
        QCOMPARE(dialog.size(), storedSize);
    }
}

void TestAPlanDialog::settingsStoredOnOkOnly_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("chosenSpan");
    QTest::addColumn<int>("storedSpan");
    QTest::addColumn<bool>("sizeStored");

    // Each OK row picks a span other than the stored month, so a store that did not happen would
    // fail.
    QTest::newRow("OK, by year") << "ok" << int(SpanYear) << int(SpanYear) << true;
    QTest::newRow("OK, by day") << "ok" << int(SpanDay) << int(SpanDay) << true;
    QTest::newRow("OK, by week") << "ok" << int(SpanWeek) << int(SpanWeek) << true;
    // Cancel and Escape also pick year and resize, yet expect month and 760 × 480 to remain
    // stored.
    QTest::newRow("Cancel") << "cancel" << int(SpanYear) << int(SpanMonth) << false;
    QTest::newRow("Escape") << "escape" << int(SpanYear) << int(SpanMonth) << false;
}

void TestAPlanDialog::settingsStoredOnOkOnly()
{
    QFETCH(QString, how);
    QFETCH(int, chosenSpan);
    QFETCH(int, storedSpan);
    QFETCH(bool, sizeStored);

    BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    APlanDialog dialog(nullptr);
    dialog.show();
    // Shown and exposed before resizing, so the size compared is the one the window really has.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.cbSpan->setCurrentIndex(chosenSpan);
    const QSize chosenSize(700, 450);
    dialog.resize(chosenSize);
    QCOMPARE(dialog.size(), chosenSize);

    if (how == QLatin1String("ok"))
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    else if (how == QLatin1String("cancel"))
        dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
    else
        QTest::keyClick(&dialog, Qt::Key_Escape);

    // result() tells how the dialog closed; Escape has to reject just as Cancel does.
    QCOMPARE(dialog.result(), how == QLatin1String("ok") ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(stored(spanKey).toInt(), storedSpan);
    QCOMPARE(stored(sizeKey).toSize(), sizeStored ? chosenSize : storedSize);
}

void TestAPlanDialog::okWritesPlanCancelKeepsDocument_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestAPlanDialog::okWritesPlanCancelKeepsDocument()
{
    QFETCH(bool, accept);

    twoTemplatePlan();
    // Cleared so that afterwards modified shows that OK marked the document and Cancel did not.
    document().setModified(false);
    // Snapshot of templates and envelopes; after Cancel the text has to be identical.
    const QString before = documentState();
    const qint32 food = document().envelopes.envelopeByName(QStringLiteral("Food"))->id;

    APlanDialog dialog(nullptr);
    APlanModel* model = modelOf(dialog);
    // Pay is the second template column; a spare row names a new envelope.
    QVERIFY(model->setData(model->index(rowNamed(model, QStringLiteral("Food")), 3), QStringLiteral("250")));
    // Renaming in column 0 renames the envelope on OK, so Rent is gone and Housing carries its
    // 150000 line.
    QVERIFY(
        model->setData(model->index(rowNamed(model, QStringLiteral("Rent")), 0), QStringLiteral("Housing")));
    // The last row is a spare one; naming it adds the envelope Fun on OK, and 5 in Pay's column
    // becomes a 500 line described "Allocation".
    const int spare = int(model->rows.size()) - 1;
    QVERIFY(model->setData(model->index(spare, 0), QStringLiteral("Fun")));
    QVERIFY(model->setData(model->index(rowNamed(model, QStringLiteral("Fun")), 3), QStringLiteral("5")));
    // Removing a template takes it out of the plan only; its lines stay, as the bonus checks below
    // show.
    model->removeTemplate(QStringLiteral("Bonus \"Q4\""));

    dialog.buttonBox->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();

    if (!accept) {
        QCOMPARE(documentState(), before);
        QVERIFY(!document().modified);
        return;
    }
    EnvelopeList& envelopes = document().envelopes;
    QVERIFY(envelopes.hasName(QStringLiteral("Housing")));
    QVERIFY(!envelopes.hasName(QStringLiteral("Rent")));
    const qint32 fun = envelopes.envelopeByName(QStringLiteral("Fun"))->id;
    const qint32 housing = envelopes.envelopeByName(QStringLiteral("Housing"))->id;

    const XTemplate pay = document().templates.get(QStringLiteral("Pay"));
    QVERIFY(pay.inPlan);
    // 250 typed for Food replaces its 200.00: 25000 + 150000 + 500 = 175500.
    QCOMPARE(pay.amount, qint64(25000 + 150000 + 500));
    QCOMPARE(pay.actKidList.size(), 3);
    // Each line's amount and description: the plan describes only the line it adds.
    QMap<qint32, QString> lines;
    for (const XTemplate& line : pay.actKidList) {
        QCOMPARE(line.type, qint32(ActMultKid));
        lines.insert(line.envelope, QStringLiteral("%1 %2").arg(line.amount).arg(line.pyto));
    }
    // The two existing lines end in a space because addLine never sets a pyto.
    QCOMPARE(lines, (QMap<qint32, QString>{{food, "25000 "}, {housing, "150000 "}, {fun, "500 Allocation"}}));
    // Removed from the plan: out of it, its lines as they were.
    const XTemplate bonus = document().templates.get(QStringLiteral("Bonus \"Q4\""));
    QVERIFY(!bonus.inPlan);
    // -120000 is the negated envelope-transfer line addLine stored, left as it was.
    QCOMPARE(bonus.amount, qint64(-120000));
    QVERIFY(document().modified);
}

void TestAPlanDialog::clipboardText_data()
{
    QTest::addColumn<bool>("withPlan");
    QTest::addColumn<QString>("text");

    // Month view: the yearly bonus shows a twelfth; six template columns stay empty.
    QTest::newRow("two templates") << true
                                   << "Envelope\tTotal\tBonus \"Q4\"\tPay\t\t\t\t\t\t\n"
                                      "Food\t300.00\t100.00\t200.00\t\t\t\t\t\t\n"
                                      "Rent\t1,500.00\t0.00\t1,500.00\t\t\t\t\t\t\n"
                                      "Total\t1,800.00\t100.00\t1,700.00\t\t\t\t\t\t\n";
    // With no template each of the eight template columns is empty, so eight tabs follow Total.
    QTest::newRow("empty plan") << false
                                << "Envelope\tTotal\t\t\t\t\t\t\t\t\n"
                                   "Total\t0.00\t\t\t\t\t\t\t\t\n";
}

void TestAPlanDialog::clipboardText()
{
    QFETCH(bool, withPlan);
    QFETCH(QString, text);

    if (withPlan)
        twoTemplatePlan();
    APlanDialog dialog(nullptr);
    // Code 4 copies the plan to the clipboard, as printMenu's entries show.
    dialog.doPrintAction(entry(&dialog, 4));
    QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), text);
}

void TestAPlanDialog::exportCsv()
{
    const qint32 food = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    // Names with double quotes check the CSV quoting: each " turns into ' inside the quoted field.
    const qint32 rent = BudgetFixture::addEnvelope(document(), QStringLiteral("Rent \"Home\""));
    XTemplate pay = planTemplate(QStringLiteral("Pay \"Main\""), ActMult, true);
    addLine(pay, food, 123450);
    addLine(pay, rent, 200000);
    document().templates.add(pay);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("plan.csv"));

    APlanDialog dialog(nullptr);
    QString title;
    QStringList filters;
    QStringList proposed;
    whenModal<QFileDialog>([&](QFileDialog* files) {
        title = files->windowTitle();
        filters = files->nameFilters();
        proposed = files->selectedFiles();
        files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
    });
    // Code 3 exports; the answer above chooses the file and accepts.
    dialog.doPrintAction(entry(&dialog, 3));

    QCOMPARE(title, QStringLiteral("Open File for Export"));
    QCOMPARE(filters, QStringList{QStringLiteral("CSV Text (*.csv)")});
    QCOMPARE(proposed, QStringList{QStringLiteral("/aplan.csv")});

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // One template column is used, so seven of the eight stay as empty quoted fields.
    const QByteArray empty7 = QByteArray(",\"\"").repeated(7);
    const QByteArray expected = "\"Envelope\",\"Total\",\"Pay 'Main'\"" + empty7 + "\n"
                                + "\"Food\",\"1,234.50\",\"1,234.50\"" + empty7 + "\n"
                                + "\"Rent 'Home'\",\"2,000.00\",\"2,000.00\"" + empty7 + "\n"
                                + "\"Total\",\"3,234.50\",\"3,234.50\"" + empty7 + "\n";
    QCOMPARE(file.readAll(), expected);

    // Both export keys are expected to hold the directory, not the file path.
    const QString directory = QDir(dir.path()).absolutePath();
    QCOMPARE(stored(exportDirKey).toString(), directory);
    QCOMPARE(stored(exportFileKey).toString(), directory);

    // The next export starts in that directory.
    QString startDirectory;
    // This second file dialog is rejected, so nothing is written; only its starting directory
    // matters.
    whenModal<QFileDialog>([&](QFileDialog* files) {
        startDirectory = files->directory().absolutePath();
        static_cast<QDialog*>(files)->reject();
    });
    dialog.doPrintAction(entry(&dialog, 3));
    QCOMPARE(startDirectory, directory);
}

// A name typed into a spare row further down, below empty ones, is one of the plan's rows
// in every output, in the view's order, and the totals are those of the rows shown.
void TestAPlanDialog::outputsTakeEveryNamedRow()
{
    twoTemplatePlan();
    APlanDialog dialog(nullptr);
    APlanModel* model = modelOf(dialog);
    QCOMPARE(namedRows(model), (QStringList{QStringLiteral("Food"), QStringLiteral("Rent")}));
    // Rows 2 and 3 are spare below Food and Rent; naming row 4 leaves empty rows above it.
    const int spare = 4;
    QVERIFY(model->rows.at(2).name.isEmpty() && model->rows.at(spare).name.isEmpty());
    QVERIFY(model->setData(model->index(spare, 0), QStringLiteral("Gifts")));
    // 50 in Pay's column adds 50.00 for Gifts: the totals become 1,800.00 + 50.00 = 1,850.00 and
    // Pay's 1,700.00 + 50.00 = 1,750.00.
    QVERIFY(model->setData(model->index(spare, 3), QStringLiteral("50")));

    const QList<QStringList> lines{
        {"Envelope", "Total", "Bonus \"Q4\"", "Pay"}, {"Food", "300.00", "100.00", "200.00"},
        {"Rent", "1,500.00", "0.00", "1,500.00"},     {"Gifts", "50.00", "0.00", "50.00"},
        {"Total", "1,850.00", "100.00", "1,750.00"},
    };
    QString text;
    QByteArray csv;
    for (const QStringList& fields : lines) {
        // Six extra tabs for the six empty template columns; the CSV gets six empty quoted fields
        // the same way.
        text += fields.join(QLatin1Char('\t')) + QString(6, QLatin1Char('\t')) + QLatin1Char('\n');
        QStringList quoted;
        for (const QString& field : fields)
            quoted << QLatin1Char('"') + QString(field).replace(QLatin1Char('"'), QLatin1Char('\''))
                          + QLatin1Char('"');
        csv += (quoted.join(QLatin1Char(',')) + QStringLiteral(",\"\"").repeated(6) + QLatin1Char('\n'))
                   .toUtf8();
    }

    dialog.doPrintAction(entry(&dialog, 4));
    QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("plan.csv"));
    whenModal<QFileDialog>([&](QFileDialog* files) {
        files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
    });
    dialog.doPrintAction(entry(&dialog, 3));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), csv);

    // On paper: the three rows under the header, then empty body rows, then the totals.
    for (int r = 0; r < 4; ++r) {
        // Rows 2 to 4 of page 1 hold the three named rows in view order and row 5 is empty, so the
        // gap above Gifts in the model leaves no gap on paper.
        for (int c = 1; c <= 4; ++c) {
            OvFormWeaver::RectInfo cell = tableCell(1, r + 2, c);
            dialog.getTableRectInfo(cell);
            QCOMPARE(cell.text, r < 3 ? lines.at(r + 1).at(c - 1) : QString());
        }
    }
    for (int c = 1; c <= 4; ++c) {
        // Row 70 is the page's totals row.
        OvFormWeaver::RectInfo totals = tableCell(1, 70, c);
        dialog.getTableRectInfo(totals);
        QCOMPARE(totals.text, lines.last().at(c - 1));
    }
}

void TestAPlanDialog::exportWritesNothing_data()
{
    QTest::addColumn<bool>("chooseFile");
    QTest::addColumn<QString>("warning");

    // A cancelled file dialog shows no warning, so the expected title is empty.
    QTest::newRow("file dialog cancelled") << false << QString();
    QTest::newRow("file not writable") << true << QStringLiteral("Export to File");
}

void TestAPlanDialog::exportWritesNothing()
{
    QFETCH(bool, chooseFile);
    QFETCH(QString, warning);

    twoTemplatePlan();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The subdirectory "missing" is never created, so writing plan.csv there fails and the dialog
    // warns.
    const QString path = dir.filePath(QStringLiteral("missing/plan.csv"));
    // Stored beforehand so the test can see that a failed or cancelled export leaves both keys
    // alone.
    const QString earlier = dir.path() + QStringLiteral("/earlier");
    store(exportDirKey, earlier);
    store(exportFileKey, earlier);

    APlanDialog dialog(nullptr);
    QString seenWarning;
    whenModal<QFileDialog>([&](QFileDialog* files) {
        if (!chooseFile) {
            static_cast<QDialog*>(files)->reject();
            return;
        }
        // Armed inside the file-dialog answer, so it starts polling only once a file is chosen;
        // the same test row is still running, so it is not dropped.
        whenModal<QMessageBox>([&](QMessageBox* box) {
            seenWarning = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
    });
    dialog.doPrintAction(entry(&dialog, 3));

    QCOMPARE(seenWarning, warning);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(stored(exportDirKey).toString(), earlier);
    QCOMPARE(stored(exportFileKey).toString(), earlier);
}

void TestAPlanDialog::printAnswers_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");

    // Row counts around the 68 body rows a page holds: 68 fits one page, 69 needs two and 137 = 2
    // × 68 + 1 needs three; an empty plan still prints one page.
    QTest::newRow("empty plan") << 0 << 1;
    QTest::newRow("one full page") << 68 << 1;
    QTest::newRow("one row over") << 69 << 2;
    QTest::newRow("two pages and a row") << 137 << 3;
}

void TestAPlanDialog::printAnswers()
{
    QFETCH(int, rows);
    QFETCH(int, pages);

    planOfRows(rows);
    APlanDialog dialog(nullptr);
    APlanModel* model = modelOf(dialog);
    QCOMPARE(model->envelopeRowCount(), rows);

    OvFormWeaver::DocInfo doc;
    dialog.getDocInfo(doc);
    QCOMPARE(doc.pageCount, pages);

    OvFormWeaver::PageInfo page;
    // Asks for the last page; the form is the letter form there too.
    page.page = pages;
    dialog.getPageInfo(page);
    QCOMPARE(page.form, QStringLiteral(":/Forms/letter.svg"));

    OvFormWeaver::RectInfo title;
    title.page = 1;
    title.rectIndex = 1;
    dialog.getRectInfo(title);
    QCOMPARE(title.text, QStringLiteral("Allocation Plan - View by Month"));
    OvFormWeaver::RectInfo table;
    table.page = 1;
    table.rectIndex = 2;
    dialog.getRectInfo(table);
    QCOMPARE(table.type, int(OvFormWeaver::TypeTable));
    // 70 table rows: the heading, 68 body rows and the totals.
    QCOMPARE(table.rows, 70);
    // The Envelope column is 50 wide, then nine columns of 25: Total and eight template columns.
    QCOMPARE(table.columnWidths, (QList<int>{50, 25, 25, 25, 25, 25, 25, 25, 25, 25}));

    // rows × 100 hundredths: 137 rows total 137.00, shown in both Total and Pay.
    const QString total = ReportFrame::money(qint64(rows) * 100);
    for (int p = 1; p <= pages; ++p) {
        OvFormWeaver::RectInfo header = tableCell(p, 1, 3);
        dialog.getTableRectInfo(header);
        QCOMPARE(header.text, QStringLiteral("Pay"));
        QCOMPARE(header.flags, 0x204);
        QCOMPARE(header.fillColor, QColor(Qt::lightGray));

        // The whole plan's totals close every page.
        const QStringList expectedTotals{QStringLiteral("Total"), total, total, QString()};
        // Column 4, the first unused template column, has no total.
        for (int c = 1; c <= 4; ++c) {
            OvFormWeaver::RectInfo totals = tableCell(p, 70, c);
            dialog.getTableRectInfo(totals);
            QCOMPARE(totals.type, int(OvFormWeaver::TypeText));
            QCOMPARE(totals.text, expectedTotals.at(c - 1));
            QCOMPARE(totals.flags, c == 1 ? 1 : 2);
            QCOMPARE(totals.fillColor, QColor(Qt::lightGray));
            QCOMPARE(totals.textColor, QColor(Qt::black));
        }
    }

    // The last page starts with the row after the previous pages' 68 each.
    const int first = (pages - 1) * 68;
    // With 137 rows the last page starts at index 136, so its first name is E136; 69 rows give
    // E068.
    OvFormWeaver::RectInfo name = tableCell(pages, 2, 1);
    dialog.getTableRectInfo(name);
    QCOMPARE(name.text, rows == 0 ? QString() : QStringLiteral("E%1").arg(first, 3, 10, QLatin1Char('0')));
    QCOMPARE(name.type, int(OvFormWeaver::TypeText));
    QCOMPARE(name.flags, 0x201);
    QCOMPARE(name.fillColor, QColor(Qt::lightGray));
    OvFormWeaver::RectInfo amount = tableCell(pages, 2, 3);
    dialog.getTableRectInfo(amount);
    QCOMPARE(amount.text, rows == 0 ? QString() : QStringLiteral("1.00"));
    QCOMPARE(amount.flags, 2);
    QCOMPARE(amount.fillColor, QColor(Qt::white));

    // Past the plan's end the cells are painted empty, grey in the first two columns.
    for (int c = 1; c <= 3; ++c) {
        OvFormWeaver::RectInfo blank = tableCell(pages, 69, c);
        dialog.getTableRectInfo(blank);
        // With exactly 68 rows, row 69 of page 1 holds the last envelope, E067, not a blank.
        if (rows == 68) {
            QCOMPARE(blank.text, c == 1 ? QStringLiteral("E067") : QStringLiteral("1.00"));
            continue;
        }
        QCOMPARE(blank.type, int(OvFormWeaver::TypeText));
        QVERIFY(blank.text.isEmpty());
        QCOMPARE(blank.fillColor, c <= 2 ? QColor(Qt::lightGray) : QColor(Qt::white));
    }
}

void TestAPlanDialog::printToPdf()
{
    // 137 rows, so the PDF has to have three pages, like the printAnswers row of that size.
    planOfRows(137);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("plan.pdf"));

    APlanDialog dialog(nullptr);
    bool answered = false;
    whenModal<QPrintDialog>([&](QPrintDialog* printDialog) {
        answered = true;
        // Print to a PDF file of our own instead of a printer.
        if (auto* printers = printDialog->findChild<QComboBox*>(QStringLiteral("printers")))
            printers->setCurrentIndex(printers->count() - 1);
        // Both lookups are by object name; if either child is absent the dialog is accepted as it
        // stands.
        if (auto* file = printDialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            file->setText(pdf);
        printDialog->accept();
    });
    dialog.doPrintAction(entry(&dialog, 1));

    // answered shows the print dialog did appear; the page count shows the output reached the
    // file.
    QVERIFY(answered);
    QCOMPARE(testsupport::pdfPageCount(pdf), 3);
}

void TestAPlanDialog::printMenu()
{
    twoTemplatePlan();
    APlanDialog dialog(nullptr);

    // Its entriesWithData lists each entry as text=data and separators as "-", as the expected
    // lists show.
    MenuSeen seen;
    QString previewTitle;
    QObject* previewParent = nullptr;
    // The preview is modal on the dialog's stack, so its answer is armed before the menu is
    // opened.
    whenModal<PrintPreviewDialog>([&](PrintPreviewDialog* preview) {
        previewTitle = preview->windowTitle();
        previewParent = preview->parent();
        preview->reject();
    });
    // Choosing Preview Plan leads to the preview answered above.
    whenMenu(seen, QStringLiteral("Preview Plan"));
    dialog.btnPrint->click();
    QCOMPARE(seen.entriesWithData,
             QStringList({"Print Plan=1", "Preview Plan=2", "Export Plan=3", "Copy Plan to Clipboard=4"}));
    QCOMPARE(previewTitle, QStringLiteral("Print Preview"));
    QCOMPARE(previewParent, &dialog);

    MenuSeen again;
    // A second click on the same button opens the menu again, with a new record.
    whenMenu(again, QStringLiteral("Copy Plan to Clipboard"));
    dialog.btnPrint->click();
    QVERIFY(again.shown);
    QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("Envelope\tTotal\tBonus")));
}

void TestAPlanDialog::addMenu_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("plan");

    QTest::newRow("a multiple") << "Bonus" << QStringList{"Zed", "Bonus"};
    QTest::newRow("a new template") << "Add New Template..." << QStringList{"Zed", "Fresh"};
    QTest::newRow("closed") << QString() << QStringList{"Zed"};
}

void TestAPlanDialog::addMenu()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, plan);

    // Offered: the multiples outside the plan, in code-unit order (capitals first).
    XTemplateList& store = document().templates;
    // Lower-case "pay" sorts after "Bonus" because ordering is by code unit; Groceries (Simple)
    // and Move (Xfer) are not expected in the menu.
    store.add(planTemplate(QStringLiteral("pay"), ActMult, false));
    store.add(planTemplate(QStringLiteral("Zed"), ActMult, true));
    store.add(planTemplate(QStringLiteral("Bonus"), EnvMult, false));
    store.add(planTemplate(QStringLiteral("Apple"), ActMult, false));
    store.add(planTemplate(QStringLiteral("Groceries"), Simple, false));
    store.add(planTemplate(QStringLiteral("Move"), Xfer, false));

    APlanDialog dialog(nullptr);
    MenuSeen seen;
    whenMenu(seen, choice);
    // The new-template dialog opens from that choice, so its answer is armed only for that row.
    if (choice == QLatin1String("Add New Template..."))
        whenModal<XTemplateNewDialog>(createFresh);
    dialog.btnAdd->click();

    // Each row sees the same entries, since they depend only on the stored templates.
    QCOMPARE(seen.entriesWithData,
             QStringList({"Apple=1", "Bonus=1", "pay=1", "-", "Add New Template...=2"}));
    // A template added from the menu joins the end of the plan, after Zed; closing the menu adds
    // nothing.
    QCOMPARE(planNames(modelOf(dialog)), plan);
}

void TestAPlanDialog::addGoesStraightToNewTemplate_data()
{
    QTest::addColumn<bool>("withTemplates");
    QTest::newRow("no templates at all") << false;
    QTest::newRow("every multiple in the plan") << true;
}

void TestAPlanDialog::addGoesStraightToNewTemplate()
{
    QFETCH(bool, withTemplates);

    QStringList plan;
    if (withTemplates) {
        XTemplateList& store = document().templates;
        store.add(planTemplate(QStringLiteral("Pay"), ActMult, true));
        store.add(planTemplate(QStringLiteral("Gift"), EnvMult, true));
        store.add(planTemplate(QStringLiteral("Groceries"), Simple, false));
        store.add(planTemplate(QStringLiteral("Move"), Xfer, false));
        plan << QStringLiteral("Gift") << QStringLiteral("Pay");
    }

    APlanDialog dialog(nullptr);
    MenuSeen seen;
    bool created = false;
    // No choice and 30 tries: no menu is expected, and one that did appear would show in
    // seen.shown.
    whenMenu(seen, QString(), 30);
    whenModal<XTemplateNewDialog>([&](XTemplateNewDialog* create) {
        created = true;
        createFresh(create);
    });
    dialog.btnAdd->click();

    QVERIFY(created);
    QVERIFY(!seen.shown);
    // plan << appends Fresh in place, so the expectation is the existing columns followed by the
    // new one.
    QCOMPARE(planNames(modelOf(dialog)), plan << QStringLiteral("Fresh"));
}

void TestAPlanDialog::removeMenu_data()
{
    QTest::addColumn<bool>("withPlan");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("plan");

    // With no template the menu still offers the separator and Remove All.
    QTest::newRow("empty plan") << false << QString() << QStringList{"-", "Remove All Templates=2"}
                                << QStringList();
    QTest::newRow("one template") << true << "Bonus \"Q4\""
                                  << QStringList{"Bonus \"Q4\"=1", "Pay=1", "-", "Remove All Templates=2"}
                                  << QStringList{"Pay"};
    QTest::newRow("all templates") << true << "Remove All Templates"
                                   << QStringList{"Bonus \"Q4\"=1", "Pay=1", "-", "Remove All Templates=2"}
                                   << QStringList();
}

void TestAPlanDialog::removeMenu()
{
    QFETCH(bool, withPlan);
    QFETCH(QString, choice);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, plan);

    if (withPlan)
        twoTemplatePlan();
    APlanDialog dialog(nullptr);
    MenuSeen seen;
    whenMenu(seen, choice);
    dialog.btnRemove->click();
    QCOMPARE(seen.entriesWithData, entries);
    QCOMPARE(planNames(modelOf(dialog)), plan);
}

void TestAPlanDialog::removeAllTakesUnshown_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("eight, all shown") << 8;
    QTest::newRow("nine, one without a column") << 9;
    QTest::newRow("eleven, three without a column") << 11;
}

// Remove All Templates empties the plan of every template, also of those the plan had no
// column for; saved and read again, the next plan shows none, and each template keeps
// its lines.
void TestAPlanDialog::removeAllTakesUnshown()
{
    QFETCH(int, count);
    const qint32 food = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    const qint32 checking = BudgetFixture::addAccount(document(), QStringLiteral("Checking"));
    // Each template gets a distinct amount 1000 + i, so each can be told apart after reloading:
    // Income 10 has to read 1010.
    for (int i = 0; i < count; ++i) {
        XTemplate t = planTemplate(QStringLiteral("Income %1").arg(i), ActMult, true);
        t.account = checking;
        addLine(t, food, 1000 + i);
        document().templates.add(t);
    }
    {
        APlanDialog dialog(nullptr);
        // The plan shows at most eight template columns, so nine or eleven templates still give
        // eight names.
        QCOMPARE(planNames(modelOf(dialog)).size(), 8);
        MenuSeen seen;
        whenMenu(seen, QStringLiteral("Remove All Templates"));
        dialog.btnRemove->click();
        QVERIFY(seen.shown);
        QVERIFY(planNames(modelOf(dialog)).isEmpty());
        // OK writes the emptied plan back, templates without a column included.
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.vmq"));
    // Saved and loaded again, so the check covers what was stored and not only what is in memory.
    document().save(path);
    document().load(path);
    const XTemplateList& store = document().templates;
    // names(true) is empty, so no template is left in the plan, while names(false) still holds all
    // count of them.
    QCOMPARE(store.names(true), QStringList());
    QCOMPARE(store.names(false).size(), count);
    for (int i = 0; i < count; ++i) {
        const XTemplate t = store.get(QStringLiteral("Income %1").arg(i));
        // Each keeps the one line and amount it had.
        QCOMPARE(t.amount, qint64(1000 + i));
        QCOMPARE(t.actKidList.size(), 1);
    }
    APlanDialog next(nullptr);
    QCOMPARE(planNames(modelOf(next)), QStringList());
}

void TestAPlanDialog::restoreOrder()
{
    BudgetFixture::addEnvelope(document(), QStringLiteral("Rent"));
    BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    BudgetFixture::addEnvelope(document(), QStringLiteral("Car"));
    {
        APlanDialog dialog(nullptr);
        APlanModel* model = modelOf(dialog);
        // Opened in name order, from the sort settings init stores.
        QCOMPARE(namedRows(model), QStringList({"Car", "Food", "Rent"}));
        dialog.btnUnsort->click();
        // Unsort brings back the order the envelopes were added in.
        QCOMPARE(namedRows(model), QStringList({"Rent", "Food", "Car"}));
        // Row 3, after the three named rows, is a spare row with no envelope id.
        QCOMPARE(model->rows.at(3).envelopeId, -1);
    }
    // The tree order is the sort the next plan opens in.
    QCOMPARE(stored(QStringLiteral("APlanModel::sortField")).toInt(), int(APlanColumnId::Order));
    // Opened after the first dialog is gone, so its order comes from the stored settings.
    APlanDialog reopened(nullptr);
    QCOMPARE(namedRows(modelOf(reopened)), QStringList({"Rent", "Food", "Car"}));
}

void TestAPlanDialog::tabMovesWithoutEditor_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("nextColumn");
    QTest::addColumn<QString>("kept");

    // Tab from column 0 lands on column 1, Total; from a template amount on the next or previous
    // column.
    QTest::newRow("Tab from a name") << 0 << int(Qt::Key_Tab) << "Groceries" << 1 << "Groceries";
    // The formula =70+5 is worked out to 75.00 on leaving the cell.
    QTest::newRow("Tab from an amount") << 3 << int(Qt::Key_Tab) << "=70+5" << 4 << "75.00";
    QTest::newRow("Backtab from an amount") << 3 << int(Qt::Key_Backtab) << "80" << 2 << "80.00";
}

void TestAPlanDialog::tabMovesWithoutEditor()
{
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(int, nextColumn);
    QFETCH(QString, kept);

    twoTemplatePlan();
    APlanDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    APlanView* view = viewOf(dialog);
    APlanModel* model = modelOf(dialog);
    const QModelIndex start = model->index(rowNamed(model, QStringLiteral("Food")), column);
    view->setCurrentIndex(start);
    view->edit(start);
    QLineEdit* editor = openEditor(view);
    QVERIFY(editor);
    // setText replaces the whole text at once, without key clicks.
    editor->setText(typed);

    // Backtab is sent with Shift, as a keyboard produces it.
    QTest::keyClick(editor, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    // The closed editor is deleted later; delivering deferred deletes first lets openEditor see it
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(model->data(start).toString(), kept);
    QCOMPARE(view->currentIndex(), model->index(start.row(), nextColumn));
    QVERIFY(!openEditor(view));
}

void TestAPlanDialog::doubleClickEditsOnlyEditableCells_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("opens");

    QTest::newRow("envelope name") << "Rent" << 0 << true;
    QTest::newRow("template amount") << "Rent" << 2 << true;
    // A spare row's name can be typed, to add an envelope, but not its amounts.
    QTest::newRow("spare row name") << QString() << 0 << true;
    QTest::newRow("Total") << "Rent" << 1 << false;
    // Column 5 lies past the two template columns 2 and 3, so no template stands behind it.
    QTest::newRow("template column without a template") << "Rent" << 5 << false;
    QTest::newRow("spare row amount") << QString() << 2 << false;
}

void TestAPlanDialog::doubleClickEditsOnlyEditableCells()
{
    QFETCH(QString, row);
    QFETCH(int, column);
    QFETCH(bool, opens);

    twoTemplatePlan();
    APlanDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    APlanView* view = viewOf(dialog);
    APlanModel* model = modelOf(dialog);
    // Another cell is selected beforehand: the double-click must not open that one.
    view->setCurrentIndex(model->index(rowNamed(model, QStringLiteral("Food")), 0));
    QVERIFY(view->selectionModel()->hasSelection());

    // The first spare row is at envelopeRowCount(), right after the named rows.
    const QModelIndex target =
        model->index(row.isEmpty() ? model->envelopeRowCount() : rowNamed(model, row), column);
    // Double-click at the cell's centre in viewport coordinates, which visualRect returns.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(target).center());

    QCOMPARE(openEditor(view) != nullptr, opens);
    if (opens)
        QCOMPARE(view->currentIndex(), target);
}

void TestAPlanDialog::widthsRestored()
{
    twoTemplatePlan();
    int resized = 0;
    int amount = 0;
    {
        APlanDialog dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QHeaderView* header = viewOf(dialog)->horizontalHeader();
        // Unchanged weights: the Envelope column twice each amount column, up to rounding; it
        // takes what the nine amount columns leave, so it gathers up to a pixel from each.
        QVERIFY2(qAbs(header->sectionSize(0) - 2 * header->sectionSize(1)) <= 9,
                 qPrintable(QStringLiteral("%1 %2").arg(header->sectionSize(0)).arg(header->sectionSize(1))));
        // As the user drags the border.
        header->resizeSection(0, header->sectionSize(0) + 60);
        // Read before the dialog closes, to compare with the sizes after reopening.
        resized = header->sectionSize(0);
        amount = header->sectionSize(1);
        QVERIFY(resized > 2 * amount + 2);
        // Rejecting still stores the widths, as the checks below expect; only span and size wait
        // for OK.
        dialog.reject();
    }
    // Widths are stored as weights: the dragged Envelope weight grows past 100 while the amount
    // weight stays 50.
    QVERIFY(stored(envelopeWidthKey).toDouble() > 100.0);
    QCOMPARE(stored(amountWidthKey).toDouble(), 50.0);

    APlanDialog reopened(nullptr);
    reopened.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reopened));
    QHeaderView* header = viewOf(reopened)->horizontalHeader();
    // One pixel of rounding is allowed from turning weights back into pixels.
    QVERIFY(qAbs(header->sectionSize(0) - resized) <= 1);
    QVERIFY(qAbs(header->sectionSize(1) - amount) <= 1);
}

void TestAPlanDialog::footerFollowsTheModel()
{
    twoTemplatePlan();
    APlanDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    APlanModel* model = modelOf(dialog);
    auto* footer = dialog.findChild<APlanFooter*>();
    QHeaderView* header = viewOf(dialog)->horizontalHeader();
    // The totals strip has the header's height so the two line up.
    QCOMPARE(footer->height(), header->height());
    PaintCounter paints;
    footer->installEventFilter(&paints);

    // Month view: Pay's column total is 200.00 + 1,500.00.
    QCOMPARE(model->footerData(3, Qt::Horizontal).toString(), QStringLiteral("1,700.00"));
    dialog.cbSpan->setCurrentIndex(SpanYear);
    QCOMPARE(model->span, int(SpanYear));
    // Year view: Bonus is 1,200.00 a year, and Pay's 1,700.00 a month is 20,400.00.
    QCOMPARE(model->footerData(2, Qt::Horizontal).toString(), QStringLiteral("1,200.00"));
    QCOMPARE(model->footerData(3, Qt::Horizontal).toString(), QStringLiteral("20,400.00"));
    // Switching the span has to repaint the footer.
    QVERIFY(paints.count > 0);

    // The column separators sit right of each header section, also after a resize.
    auto separatorAt = [footer](int x) {
        // Separators are light grey; the pixel is sampled halfway down the strip at x.
        return footer->grab().toImage().pixelColor(x, footer->height() / 2) == QColor(Qt::lightGray);
    };
    // The first separator stands at the right border of column 0, its width from the left edge.
    QVERIFY(separatorAt(header->sectionSize(0)));
    paints.count = 0;
    // Widening column 1 by 30 pixels moves its border; the footer has to repaint and draw it
    // there.
    header->resizeSection(1, header->sectionSize(1) + 30);
    QVERIFY(paints.count > 0);
    QVERIFY(separatorAt(header->sectionSize(0) + header->sectionSize(1)));
}

void TestAPlanDialog::longHeadingsScrollSideways_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QSize>("size");
    QTest::newRow("two long names, room to spare")
        << QStringList{"Beanery Cafe", "University Stipend"} << QSize(1200, 480);
    QTest::newRow("two long names, narrow plan")
        << QStringList{"Beanery Cafe", "University Stipend"} << QSize(420, 400);
    QStringList eight;
    for (int i = 1; i <= 8; ++i)
        eight << QStringLiteral("Teaching Assistant Stipend %1").arg(i);
    // Eight long names at the stored 760 × 480 size, so the columns cannot all fit.
    QTest::newRow("eight long names") << eight << storedSize;
}

// A template's heading shows whole however long the name: its column takes the room of
// the heading, and the plan scrolls sideways to the rest, its totals following the columns.
void TestAPlanDialog::longHeadingsScrollSideways()
{
    QFETCH(QStringList, names);
    QFETCH(QSize, size);
    const qint32 food = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    const qint32 account = BudgetFixture::addAccount(document(), QStringLiteral("Checking"));
    for (const QString& name : names) {
        XTemplate income = planTemplate(name, ActMult, true);
        income.account = account;
        addLine(income, food, 10000);
        document().templates.add(income);
    }
    // The size comes from settings, so storing it before construction sets the dialog's width.
    store(sizeKey, size);
    APlanDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    APlanView* view = viewOf(dialog);
    QHeaderView* header = view->horizontalHeader();
    int right = 0;
    QStringList cut;
    for (int section = 0; section < header->count(); ++section) {
        // Hidden sections take no room and are not checked.
        if (header->isSectionHidden(section))
            continue;
        right = qMax(right, header->sectionPosition(section) + header->sectionSize(section));
        // A section narrower than its size hint would cut the heading; each one is listed in the
        // failure message.
        if (header->sectionSizeHint(section) > header->sectionSize(section))
            cut << QStringLiteral("\"%1\" wants %2 of %3")
                       .arg(modelOf(dialog)->headerData(section, Qt::Horizontal).toString())
                       .arg(header->sectionSizeHint(section))
                       .arg(header->sectionSize(section));
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));

    // The last column is in sight or a sideways scroll away.
    QScrollBar* sideways = view->horizontalScrollBar();
    // If everything fits there is nothing to scroll, and the test ends here.
    if (right <= view->viewport()->width())
        return;
    QVERIFY(view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
    QVERIFY(sideways->maximum() > 0);
    // Scrolled fully right; processEvents lets the view and footer follow.
    sideways->setValue(sideways->maximum());
    QCoreApplication::processEvents();
    const int last = modelOf(dialog)->columnCount() - 1;
    // sectionViewportPosition includes the scroll offset, so the edge is where the column shows.
    const int edge = header->sectionViewportPosition(last) + header->sectionSize(last);
    QVERIFY2(edge <= view->viewport()->width(), qPrintable(QString::number(edge)));

    // The totals' separators stand at the header's section borders as they are scrolled.
    auto* footer = dialog.findChild<APlanFooter*>();
    const QImage strip = footer->grab().toImage();
    // The border between the last two columns, in viewport coordinates.
    const int border = header->sectionViewportPosition(last - 1) + header->sectionSize(last - 1);
    QCOMPARE(strip.pixelColor(border, footer->height() / 2), QColor(Qt::lightGray));
}

void TestAPlanDialog::untouchedCellsKeepTemplates_data()
{
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("ending");

    // Indexed by celledit's Ending values, so the ByReturn to ByClickElsewhere loop relies on them
    // being 0, 1 and 2.
    static const char* const endings[] = {"Return", "Tab", "click"};
    // 6 frequencies × 4 views × 3 endings give 72 rows.
    forEachFrequencyAndView([](const QString& tag, const PlanFrequency& frequency, int view) {
        for (int ending = celledit::ByReturn; ending <= celledit::ByClickElsewhere; ++ending)
            QTest::newRow(qPrintable(tag + QStringLiteral(", ") + QLatin1String(endings[ending])))
                << QString::fromLatin1(frequency.name) << view << ending;
    });
}

void TestAPlanDialog::untouchedCellsKeepTemplates()
{
    QFETCH(QString, frequency);
    QFETCH(int, view);
    QFETCH(int, ending);

    // A template of every frequency; the row's own is the one whose cells are opened.
    QList<QPair<qint32, qint64>> shares;
    // Food 100.00, Rent 123.45 and Car 50.00, figures some views cannot carry back exactly.
    for (const auto& [name, amount] : awkwardShares())
        shares.append({BudgetFixture::addEnvelope(document(), name), amount});
    // One template per frequency, each with the same three lines, so each column holds the awkward
    // shares.
    for (const PlanFrequency& f : planFrequencies()) {
        XTemplate t = planTemplate(QString::fromLatin1(f.name), ActMult, true, f.span);
        t.count = f.count;
        t.period = f.period;
        for (const auto& [envelope, amount] : shares)
            addLine(t, envelope, amount);
        // A memo on one line, so a rewrite that dropped memos would change the bytes.
        t.actKidList.first().memo = QStringLiteral("Weekly shop");
        document().templates.add(t);
    }
    // A notice would only stop the test; what is stored is what counts here.
    store(QStringLiteral("APlanModel.showTweaks"), false);
    const QMap<QString, QByteArray> before = templateBytes();

    APlanDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.cbSpan->setCurrentIndex(view);
    APlanView* planView = viewOf(dialog);
    APlanModel* model = modelOf(dialog);
    // Template columns start at 2; a frequency missing from the plan gives indexOf -1 and section
    // 1, which the next check rejects.
    const int section = int(planNames(model).indexOf(frequency)) + 2;
    QVERIFY(section >= 2);
    // An editor left as it was hands nothing to the model at all.
    QSignalSpy written(model, &QAbstractItemModel::dataChanged);
    for (const auto& share : awkwardShares()) {
        const int row = rowNamed(model, share.first);
        const QModelIndex cell = model->index(row, section);
        planView->setCurrentIndex(cell);
        planView->edit(cell);
        QVERIFY(openEditor(planView));
        // Leaves the editor by the row's ending without changing its text.
        celledit::leaveEditor(planView, model->index(row, 1), celledit::Ending(ending));
    }
    // No dataChanged at all: opening and leaving a cell must not write even an equal value.
    QCOMPARE(written.size(), 0);
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QMap<QString, QByteArray> after = templateBytes();
    QCOMPARE(after.keys(), before.keys());
    // Compared one template at a time, so a failure names the one that changed.
    for (const QString& name : before.keys())
        QVERIFY2(after.value(name) == before.value(name), qPrintable(name));
}

void TestAPlanDialog::okChangesOnlyTypedShares_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("payLines");
    QTest::addColumn<QStringList>("bonusLines");

    const QStringList pay = payLinesBefore();
    const QStringList bonus = bonusLinesBefore();

    // An empty plan name means nothing is typed, and OK has to leave both templates byte for byte
    // as they were.
    QTest::newRow("nothing typed") << ""
                                   << ""
                                   << "" << pay << bonus;
    QTest::newRow("Pay: Food typed, its texts kept")
        << "Pay"
        << "Food"
        << "450"
        << QStringList{"Food 45000 Weekly shop", "Vacation 25000", "Rent 10000 first half",
                       "Rent 5000 second half"}
        << bonus;
    // Rent's two lines, 100.00 and 50.00, come to 150.00; typing 200 keeps only the first, now
    // 20000, with its memo.
    QTest::newRow("Pay: Rent typed, its two lines become the first")
        << "Pay"
        << "Rent"
        << "200" << QStringList{"Food 40000 Weekly shop", "Vacation 25000", "Rent 20000 first half"} << bonus;
    // Zero removes the line rather than keeping a zero amount.
    QTest::newRow("Pay: Food set to zero loses its line")
        << "Pay"
        << "Food"
        << "0" << QStringList{"Vacation 25000", "Rent 10000 first half", "Rent 5000 second half"} << bonus;
    QTest::newRow("Pay: a new envelope's row adds its line")
        << "Pay"
        << "Gifts"
        << "25" << (QStringList(pay) << "+Gifts 2500") << bonus;
    // Bonus is yearly: 10 typed in the month view is 10 × 12 = 120.00, so Food's line becomes
    // 12000.
    QTest::newRow("Bonus: Food typed, in the month view")
        << "Bonus"
        << "Food"
        << "10" << pay << QStringList{"Food 12000", "Savings 50000"};
    // Bonus has no Rent line; 5 a month becomes a new 60.00 line described "Allocation".
    QTest::newRow("Bonus: Rent gets a line")
        << "Bonus"
        << "Rent"
        << "5" << pay << QStringList{"Food 10000", "Savings 50000", "+Rent 6000"};
    // =8.33 equals the shown twelfth of 100.00, so Bonus keeps its exact 10000 rather than 8.33 ×
    // 12 = 99.96.
    QTest::newRow("Bonus: the shown figure typed as a formula") << "Bonus"
                                                                << "Food"
                                                                << "=8.33" << pay << bonus;
}

void TestAPlanDialog::okChangesOnlyTypedShares()
{
    QFETCH(QString, plan);
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QStringList, payLines);
    QFETCH(QStringList, bonusLines);

    BudgetFixture::addAccount(document(), QStringLiteral("Checking"));
    BudgetFixture::addAccount(document(), QStringLiteral("Savings"));
    BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    const qint32 vacation = BudgetFixture::addEnvelope(document(), QStringLiteral("Vacation"));
    // Vacation is taken out of the plan, yet Pay's Vacation line has to come through OK unchanged.
    document().envelopes.envelopeById(vacation)->setData(EnvelopeColumn::InPlan, false);
    BudgetFixture::addEnvelope(document(), QStringLiteral("Rent"));
    const QStringList pay = payLinesBefore();
    const QStringList bonus = bonusLinesBefore();
    document().templates.add(incomeTemplate(QStringLiteral("Pay"), SpanMonth, pay));
    document().templates.add(incomeTemplate(QStringLiteral("Bonus"), SpanYear, bonus));
    // Both templates have to be valid before the dialog opens, so any later difference comes from
    // the dialog.
    QVERIFY(document()
                .templates.get(QStringLiteral("Pay"))
                .validate(document().accounts, document().envelopes)
                .valid);
    QVERIFY(document()
                .templates.get(QStringLiteral("Bonus"))
                .validate(document().accounts, document().envelopes)
                .valid);
    const QMap<QString, QByteArray> before = templateBytes();
    // Cleared after setup so modified reflects only what OK did.
    document().setModified(false);

    APlanDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    APlanView* view = viewOf(dialog);
    APlanModel* model = modelOf(dialog);
    if (!plan.isEmpty()) {
        int r = rowNamed(model, row);
        if (r < 0) {
            // The first spare row, below the named ones.
            r = model->envelopeRowCount();
            // Naming the spare row first gives the new envelope a row to type its share into.
            typeInto(view, model->index(r, 0), row);
            QCOMPARE(model->rows.at(r).name, row);
        }
        // The column is the template's place in the plan + 2, after Envelope and Total.
        typeInto(view, model->index(r, int(planNames(model).indexOf(plan)) + 2), typed);
    }
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    const QMap<QString, QByteArray> after = templateBytes();
    QCOMPARE(after.keys(), before.keys());
    const QList<XTemplate> wanted{incomeTemplate(QStringLiteral("Pay"), SpanMonth, payLines),
                                  incomeTemplate(QStringLiteral("Bonus"), SpanYear, bonusLines)};
    // Each expected template is built by incomeTemplate like the stored ones, so both text and
    // bytes can be compared.
    for (const XTemplate& expected : wanted) {
        QCOMPARE(linesOf(document().templates.get(expected.name)), linesOf(expected));
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << expected;
        QVERIFY2(after.value(expected.name) == bytes, qPrintable(expected.name));
    }
    // A plan OK that changed nothing leaves the budget as it was, so closing asks nothing.
    const bool unchanged = payLines == pay && bonusLines == bonus;
    // The bytes have to equal the snapshot only when no line changed.
    if (unchanged)
        QVERIFY(after == before);
    // The document is marked modified exactly when a line changed.
    QCOMPARE(document().modified, !unchanged);
}

// Creates the application and runs the test slots; the moc include supplies the Q_OBJECT code of
// this file's class.
QTEST_MAIN(TestAPlanDialog)
#include "tst_aplandialog.moc"

// A share typed into a plan cell whose editor is still open, then a tool button, which takes
// no focus: the button acts on the typed share, as after leaving the cell.
void TestAPlanDialog::buttonsTakeTheOpenCell_data()
{
    QTest::addColumn<QString>("choice");
    QTest::newRow("Print > Copy Plan to Clipboard") << "Copy Plan to Clipboard";
    // An empty choice clicks Restore Order instead of opening the Print menu.
    QTest::newRow("Restore Order") << "";
}

void TestAPlanDialog::buttonsTakeTheOpenCell()
{
    QFETCH(QString, choice);
    twoTemplatePlan();
    APlanDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    APlanView* view = viewOf(dialog);
    APlanModel* model = modelOf(dialog);
    const QModelIndex cell =
        model->index(rowNamed(model, QStringLiteral("Food")), int(planNames(model).indexOf("Pay")) + 2);
    view->setCurrentIndex(cell);
    view->edit(cell);
    QLineEdit* editor = openEditor(view);
    QVERIFY(editor);
    editor->selectAll();
    // 7 is typed while the editor stays open; the tool button is then clicked without moving
    // focus.
    QTest::keyClicks(editor, QStringLiteral("7"));

    MenuSeen seen;
    if (!choice.isEmpty()) {
        whenMenu(seen, choice);
        // mouseClick sends press and release through the event system, as a user's click does.
        QTest::mouseClick(dialog.btnPrint, Qt::LeftButton);
    } else {
        QTest::mouseClick(dialog.btnUnsort, Qt::LeftButton);
    }
    // Waits until the editor has closed, which the button's action is expected to bring about.
    QTRY_VERIFY(!celledit::editing(view));
    const int row = rowNamed(model, QStringLiteral("Food"));
    // Food's share in Pay reads 7.00 whichever button was used.
    QCOMPARE(model->index(row, cell.column()).data().toString(), QStringLiteral("7.00"));
    if (!choice.isEmpty()) {
        const QString copied = QApplication::clipboard()->text(QClipboard::Clipboard);
        QApplication::clipboard()->clear();
        // A second copy after the editor closed; the first, made while it was open, has to match,
        // so the typed share was taken before copying.
        dialog.doPrintAction(entry(&dialog, 4));
        QCOMPARE(copied, QApplication::clipboard()->text(QClipboard::Clipboard));
    }
}
