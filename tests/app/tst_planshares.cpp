/*
 * Drives one real main window through its template pane, allocation plan, start wizard and
 * properties dialogs, answering each modal window with a handler armed before the call that opens
 * it. Templates are built from compact spec strings by templateOf and stored in the document. A
 * case opens the plan, types into its cells, presses OK, and compares the stored templates byte
 * for byte through their QDataStream form. It then reopens the plan to read its figures and books
 * each valid template through the pane, so the balance changes can be checked against the
 * template's own envelope amounts. The window lives for the whole case, and init clears its
 * document before each test.
 */
#include "app/mainwindow.h"
#include "app/startwizarddialog.h"
#include "ledger/xitemdialog.h"
#include "panes/accountlistmodel.h"
#include "panes/accountlistview.h"
#include "panes/accountlistwidget.h"
#include "panes/accountpropertiesdialog.h"
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"
#include "panes/envelopepropertiesdialog.h"
#include "templates/aplandialog.h"
#include "templates/aplanmodel.h"
#include "templates/aplanview.h"
#include "templates/xtemplatelistview.h"
#include "templates/xtemplatelistwidget.h"
#include "templates/xtemplatenewdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

#include "tests/ledger/celledit.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/whenmodal.h"

// What the allocation plan and the start wizard show for an envelope is what a transaction
// created from the template in the template pane adds to it; the plan writes only what was
// typed, refuses what it cannot write, and an untouched OK changes nothing.

namespace {

using testsupport::whenModal;

// All helpers and tests reach the document through this, so they share the one held by document().
VelmoraData& doc()
{
    return document();
}

// An answer for a message box that may not come gives up within one drain, so that it
// cannot answer a later test's box.
constexpr int answerTries = 20;

// Fifty rounds of event processing let queued work such as closing dialogs and deferred signals
// run before a check reads the result.
void drain()
{
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
}

// Maps "Envelopes" to 0, the root. A name that is not found gives -100, so a misspelled spec
// cannot fall back to the root.
qint32 envelopeId(const QString& name)
{
    if (name == QLatin1String("Envelopes"))
        return 0;
    const EnvelopeNode* node = doc().envelopes.envelopeByName(name);
    return node ? node->id : -100;
}

// A template from "Name=kind[:source][=amount]|Envelope share|...": kind "act" is an account
// multiple on Checking whose lines give each envelope its share; "env" an envelope transfer
// out of source (the root when none is named), whose lines are stored as the data file holds
// them, the negation of what the envelope receives; "simple" gives its amount to source;
// "xfer:A:B" moves between two envelopes, A taking the amount. The amount is the lines' sum
// unless given.
XTemplate templateOf(const QString& spec)
{
    // For example, "Gift=env:Fun|Food 5000" splits into head ["Gift", "env:Fun"], kind ["env",
    // "Fun"] and one line "Food 5000".
    const QStringList parts = spec.split(QLatin1Char('|'));
    const QStringList head = parts.at(0).split(QLatin1Char('='));
    const QStringList kind = head.at(1).split(QLatin1Char(':'));
    XTemplate t;
    t.name = head.at(0);
    t.pyto = t.name;
    t.inPlan = true;
    // Requires an account named Checking, since the result is dereferenced. Envelope transfers and
    // xfer templates then set the account back to -1.
    t.account = doc().accounts.accountByName(QStringLiteral("Checking"))->id;
    if (kind.at(0) == QLatin1String("act")) {
        t.type = ActMult;
    } else if (kind.at(0) == QLatin1String("env")) {
        t.type = EnvMult;
        t.account = -1;
        // With no source named, the transfer comes out of the root, id 0.
        t.envelope = envelopeId(kind.value(1, QStringLiteral("Envelopes")));
    } else if (kind.at(0) == QLatin1String("xfer")) {
        t.type = Xfer;
        t.account = -1;
        t.envelope = envelopeId(kind.value(1));
        t.envelope2 = envelopeId(kind.value(2));
    } else {
        t.type = Simple;
        t.envelope = envelopeId(kind.value(1));
    }
    // Each line is split on a single space, so an envelope name with a space cannot appear in a
    // spec.
    for (const QString& line : parts.mid(1)) {
        const QStringList field = line.split(QLatin1Char(' '));
        const qint64 share = field.at(1).toLongLong();
        XTemplate l;
        l.envelope = envelopeId(field.at(0));
        if (t.type == ActMult) {
            l.type = ActMultKid;
            l.pyto = QStringLiteral("Allocation");
            l.amount = share;
            t.actKidList.append(l);
        } else {
            l.type = EnvMultKidXfer;
            l.pyto = QStringLiteral("Transfer");
            // For example, "Gift=env|Food 5000|Rent 3000" stores kid amounts -5000 and -3000, and
            // the template's amount becomes -8000.
            l.amount = -share;
            t.envKidList.append(l);
        }
        t.amount += l.amount;
    }
    // An explicit amount replaces the sum. "Paycheck=act=100000" has no lines and an amount of
    // 100000.
    if (head.size() > 2)
        t.amount = head.at(2).toLongLong();
    return t;
}

// Comparing these bytes covers every field that the template writes to a stream, not only the ones
// a test names.
QByteArray bytesOf(const XTemplate& t)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << t;
    return bytes;
}

// Keyed by template name, for every name that names(false) returns.
QMap<QString, QByteArray> storedBytes()
{
    QMap<QString, QByteArray> bytes;
    for (const QString& name : doc().templates.names(false))
        bytes.insert(name, bytesOf(doc().templates.get(name)));
    return bytes;
}

// Every envelope's own balance, by name; the root is "Envelopes".
QMap<QString, qint64> balances()
{
    // Uses each node's own balance, keyed by name, so the root appears as "Envelopes".
    QMap<QString, qint64> sums;
    for (int i = 0; i < doc().envelopes.count(); ++i) {
        const EnvelopeNode* node = doc().envelopes.envelopeAt(i);
        sums.insert(node->name, node->ownBalance);
    }
    return sums;
}

// Creates a transaction from the template through the template pane and answers what it
// added to each envelope that it moved, with the messages the editor showed.
QMap<QString, qint64> booked(const QString& name, QStringList& messages)
{
    // Snapshot taken before the editor opens. The difference from after is what the booking moved.
    const QMap<QString, qint64> before = balances();
    XTemplateListView* pane = gMainWindow->templateListWidget()->view;
    pane->selectItem(name, 0);
    // Inside the editor handler, any message box is recorded and accepted, giving up after
    // answerTries. If Close leaves the editor visible, rejecting it keeps the test from waiting
    // forever.
    whenModal<XItemDialog>([&messages](XItemDialog* editor) {
        whenModal<QMessageBox>(
            [&messages](QMessageBox* box) {
                messages << box->text();
                box->accept();
            },
            answerTries);
        editor->buttonBox->button(QDialogButtonBox::Close)->click();
        if (editor->isVisible())
            editor->reject();
    });
    pane->onCreateXItem();
    drain();
    QMap<QString, qint64> moved;
    const QMap<QString, qint64> after = balances();
    // Only keys in after are walked. An envelope missing from before counts as 0, and unchanged
    // envelopes are left out, just as sharesOf leaves out zeros.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (it.value() != before.value(it.key()))
            moved.insert(it.key(), it.value() - before.value(it.key()));
    }
    return moved;
}

// What the template's own lines say each envelope receives.
QMap<QString, qint64> sharesOf(const XTemplate& t)
{
    // Zero amounts are dropped, so the map compares directly with what booked returns.
    QMap<QString, qint64> shares;
    for (int i = 0; i < doc().envelopes.count(); ++i) {
        const EnvelopeNode* node = doc().envelopes.envelopeAt(i);
        const qint64 share = t.envelopeAmount(node->id).raw();
        if (share != 0)
            shares.insert(node->name, share);
    }
    return shares;
}

// Returns -1 for an unknown name, which makes the model index invalid.
int rowNamed(const APlanModel* model, const QString& name)
{
    for (int r = 0; r < model->rows.size(); ++r) {
        if (model->rows.at(r).name == name)
            return r;
    }
    return -1;
}

// Opens the cell's editor, types over what it shows and leaves with Return.
void typeInto(APlanView* view, const QModelIndex& index, const QString& text)
{
    // The plan window is made active so the cell editor can take focus and receive the keys.
    QApplication::setActiveWindow(view->window());
    view->setCurrentIndex(index);
    view->edit(index);
    QLineEdit* editor = nullptr;
    // The last visible line edit in the viewport is taken as the open cell editor.
    for (QLineEdit* edit : view->viewport()->findChildren<QLineEdit*>()) {
        if (edit->isVisible())
            editor = edit;
    }
    QVERIFY(editor);
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // Leaving by Return commits the typed text to the model.
    celledit::leaveEditor(view, index, celledit::ByReturn);
}

// The plan's shown figure for every named row and plan template: "Template/Envelope" to
// the money text.
QMap<QString, QString> shown(const APlanModel* model)
{
    // Rows with no name are spare rows and are skipped. Template k sits in column k + 2, and the
    // keys read like "Pay/Food".
    QMap<QString, QString> cells;
    for (int r = 0; r < model->rows.size(); ++r) {
        if (model->rows.at(r).name.isEmpty())
            continue;
        for (int k = 0; k < model->templates.size(); ++k)
            cells.insert(model->templates.at(k).name + QLatin1Char('/') + model->rows.at(r).name,
                         model->data(model->index(r, k + 2)).toString());
    }
    return cells;
}

} // namespace

class TestPlanShares : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void planEdits_data();
    void planEdits();
    void moreTemplatesThanColumns();
    void transferMadeInThePlan();
    void wizardIncomes_data();
    void wizardIncomes();
    void propertiesUnchanged_data();
    void propertiesUnchanged();

private:
    // Created once in initTestCase and reused by every test, which is why init clears only the
    // document.
    std::unique_ptr<MainWindow> mainWindow;
};

void TestPlanShares::initTestCase()
{
    mainWindow = std::make_unique<MainWindow>();
    // The plan's span setting is set to a month before any plan is opened.
    doc().settings.setValue(SettingsScope::Application, QStringLiteral("APlanDialog.span"), int(SpanMonth));
}

void TestPlanShares::init()
{
    // Each test starts from Checking and the envelopes Food, Fun and Rent, plus the root.
    doc().clear();
    testsupport::BudgetFixture::addAccount(doc(), QStringLiteral("Checking"));
    for (const char* name : {"Food", "Fun", "Rent"})
        testsupport::BudgetFixture::addEnvelope(doc(), QString::fromLatin1(name));
}

void TestPlanShares::planEdits_data()
{
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<QStringList>("outside");
    // "Envelope" names a spare row; "Envelope/Template=text" types into a cell.
    QTest::addColumn<QStringList>("edits");
    // Texts the refusal must hold; empty when OK is to close the plan.
    QTest::addColumn<QStringList>("refusal");
    // The templates as OK leaves them; empty for "as they were".
    QTest::addColumn<QStringList>("after");
    // "Template/Envelope=text" cells the plan shows when opened again.
    QTest::addColumn<QStringList>("cells");

    // Pay gives Food 40000 and Rent 30000, so its amount is 70000.
    const QString pay = QStringLiteral("Pay=act|Food 40000|Rent 30000");
    const QString bonus = QStringLiteral("Bonus=act|Food 10000");
    const QString gift = QStringLiteral("Gift=env|Food 5000|Rent 3000");

    QTest::newRow("an envelope outside the plan named in a spare row shows its shares")
        << QStringList{pay, bonus} << QStringList{"Food"} << QStringList{"Food"} << QStringList()
        << QStringList() << QStringList{"Pay/Food=400.00", "Bonus/Food=100.00", "Pay/Rent=300.00"};
    QTest::newRow("a share typed for it changes only that share")
        << QStringList{pay, bonus} << QStringList{"Food"} << QStringList{"Food", "Food/Pay=450"}
        << QStringList() << QStringList{"Pay=act|Food 45000|Rent 30000", bonus}
        << QStringList{"Pay/Food=450.00", "Bonus/Food=100.00"};
    // "Rent>Fun" renames the Rent row to Fun. Typing 50 for Pay then adds a line of 5000 for Fun.
    QTest::newRow("a row renamed to an envelope outside the plan shows its shares, the other keeps its own")
        << QStringList{pay} << QStringList{"Fun"} << QStringList{"Rent>Fun", "Fun/Pay=50"} << QStringList()
        << QStringList{"Pay=act|Food 40000|Rent 30000|Fun 5000"}
        << QStringList{"Pay/Fun=50.00", "Pay/Food=400.00"};
    QTest::newRow("an envelope transfer shows what it gives each envelope")
        << QStringList{gift} << QStringList() << QStringList() << QStringList() << QStringList()
        << QStringList{"Gift/Food=50.00", "Gift/Rent=30.00", "Gift/Fun=0.00"};
    // Typing 60 for Food gives a spec share of 6000, which is stored as the line -6000.
    QTest::newRow("a share typed for an envelope transfer is what it then gives")
        << QStringList{gift} << QStringList() << QStringList{"Food/Gift=60", "Fun/Gift=5"} << QStringList()
        << QStringList{"Gift=env|Food 6000|Rent 3000|Fun 500"}
        << QStringList{"Gift/Food=60.00", "Gift/Fun=5.00", "Gift/Rent=30.00"};
    QTest::newRow("the envelope a transfer comes from shows what it gives up")
        << QStringList{"Gift=env:Fun|Food 5000"} << QStringList() << QStringList() << QStringList()
        << QStringList() << QStringList{"Gift/Fun=-50.00", "Gift/Food=50.00"};
    QTest::newRow("a share typed for the envelope a transfer comes from is refused")
        << QStringList{"Gift=env:Fun|Food 5000"} << QStringList() << QStringList{"Fun/Gift=20"}
        << QStringList{"\"Gift\"", "\"Fun\""} << QStringList() << QStringList();
    QTest::newRow("an income whose amount is not its lines' sum is refused")
        << QStringList{"Paycheck=act=100000"} << QStringList() << QStringList{"Food/Paycheck=100"}
        << QStringList{"\"Paycheck\"", "\"Food\""} << QStringList() << QStringList();
    QTest::newRow("an income whose amount is not its lines' sum, untouched, stays")
        << QStringList{"Paycheck=act=100000"} << QStringList() << QStringList() << QStringList()
        << QStringList() << QStringList{"Paycheck/Food=0.00"};
    // A trailing "|" on a spec is chopped before parsing, because an empty line would be read as a
    // share.
    QTest::newRow("a share for a simple template is refused")
        << QStringList{"Rent=simple:Rent|", pay} << QStringList()
        << QStringList{"Rent/Rent=20", "Food/Pay=410"} << QStringList{"\"Rent\""} << QStringList()
        << QStringList();
    QTest::newRow("a transfer template shows what each side receives")
        << QStringList{"Move=xfer:Food:Rent=-5000"} << QStringList() << QStringList() << QStringList()
        << QStringList() << QStringList{"Move/Food=-50.00", "Move/Rent=50.00"};
    // Naming Food in a spare row while Food already has a row makes two rows for one envelope.
    QTest::newRow("two rows naming one envelope are refused")
        << QStringList{pay} << QStringList() << QStringList{"Food", "Food/Pay=10"} << QStringList{"\"Food\""}
        << QStringList() << QStringList();
    QTest::newRow("a row renamed to another row's envelope is refused")
        << QStringList{pay} << QStringList() << QStringList{"Rent>Food"} << QStringList{"\"Food\""}
        << QStringList() << QStringList();
}

void TestPlanShares::planEdits()
{
    QFETCH(QStringList, templates);
    QFETCH(QStringList, outside);
    QFETCH(QStringList, edits);
    QFETCH(QStringList, refusal);
    QFETCH(QStringList, after);
    QFETCH(QStringList, cells);

    for (const QString& spec : templates) {
        XTemplate t = templateOf(spec.endsWith(QLatin1Char('|')) ? spec.chopped(1) : spec);
        // A simple template has no lines to sum, so it is given an amount of 25000.
        if (t.type == Simple)
            t.amount = 25000;
        doc().templates.add(t);
    }
    // Envelopes listed as outside are taken out of the plan before it opens.
    for (const QString& name : outside)
        doc().envelopes.envelopeByName(name)->setData(EnvelopeColumn::InPlan, false);
    const QMap<QString, QByteArray> before = storedBytes();
    // Clearing the flag here means any later modified state comes from the plan dialog alone.
    doc().setModified(false);

    QStringList messages;
    bool stayedOpen = false;
    whenModal<APlanDialog>([&](APlanDialog* plan) {
        APlanModel* model = plan->findChild<APlanModel*>();
        APlanView* view = plan->findChild<APlanView*>();
        for (const QString& edit : edits) {
            const QStringList cell = edit.split(QLatin1Char('='));
            // The edits come in three forms: "A>B" renames row A in column 0, a bare name goes
            // into the first spare row, and "Envelope/Template=text" types into that cell.
            if (cell.size() == 1 && cell.at(0).contains(QLatin1Char('>'))) {
                const QStringList names = cell.at(0).split(QLatin1Char('>'));
                typeInto(view, model->index(rowNamed(model, names.at(0)), 0), names.at(1));
                continue;
            }
            if (cell.size() == 1) {
                // The first spare row follows the envelope rows, at index envelopeRowCount().
                typeInto(view, model->index(model->envelopeRowCount(), 0), cell.at(0));
                continue;
            }
            const QStringList where = cell.at(0).split(QLatin1Char('/'));
            int column = -1;
            // The template's column is k + 2. It stays -1 when no template has that name.
            for (int k = 0; k < model->templates.size(); ++k) {
                if (model->templates.at(k).name == where.at(1))
                    column = k + 2;
            }
            typeInto(view, model->index(rowNamed(model, where.at(0)), column), cell.at(1));
        }
        // Armed before OK so a refusal box is recorded and accepted. It gives up after
        // answerTries, so it cannot answer a later test's box.
        whenModal<QMessageBox>(
            [&messages](QMessageBox* box) {
                messages << box->text();
                box->accept();
            },
            answerTries);
        plan->buttonBox->button(QDialogButtonBox::Ok)->click();
        // The plan staying open after OK is taken as the refusal.
        stayedOpen = plan->isVisible();
        if (stayedOpen)
            plan->reject();
    });
    gMainWindow->templateListWidget()->view->onEditAPlan();
    drain();

    // A refusal must come as exactly one message that holds every expected text.
    QCOMPARE(stayedOpen, !refusal.isEmpty());
    if (!refusal.isEmpty()) {
        QCOMPARE(messages.size(), 1);
        for (const QString& text : refusal)
            QVERIFY2(messages.at(0).contains(text), qPrintable(messages.at(0)));
    } else {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    }

    // The stored templates, byte for byte.
    QMap<QString, QByteArray> wanted = before;
    // The expected bytes are the old ones with each "after" spec written over its template.
    for (const QString& spec : after)
        wanted.insert(templateOf(spec).name, bytesOf(templateOf(spec)));
    const QMap<QString, QByteArray> now = storedBytes();
    QCOMPARE(now.keys(), wanted.keys());
    for (const QString& name : wanted.keys())
        QVERIFY2(now.value(name) == wanted.value(name), qPrintable(name));
    // When nothing is written, either because the plan refused or nothing was typed, the document
    // must stay unmodified.
    if (after.isEmpty() && (!refusal.isEmpty() || edits.isEmpty()))
        QVERIFY(!doc().modified);
    // A row named for an envelope puts it back in the plan.
    if (refusal.isEmpty()) {
        for (const QString& edit : edits) {
            if (edit.contains(QLatin1Char('=')))
                continue;
            // The last part of the edit is the envelope named, for example Fun from "Rent>Fun".
            const QString named = edit.section(QLatin1Char('>'), -1);
            QVERIFY2(doc().envelopes.envelopeByName(named)->inPlan, qPrintable(named));
            if (edit.contains(QLatin1Char('>')))
                QVERIFY2(!doc().envelopes.envelopeByName(edit.section(QLatin1Char('>'), 0, 0))->inPlan,
                         qPrintable(edit));
        }
    }

    // The plan opened again shows what each template gives.
    QMap<QString, QString> seen;
    // The plan is reopened only to read its cells, then rejected.
    whenModal<APlanDialog>([&seen](APlanDialog* plan) {
        seen = shown(plan->findChild<APlanModel*>());
        plan->reject();
    });
    gMainWindow->templateListWidget()->view->onEditAPlan();
    drain();
    for (const QString& cell : cells) {
        const QStringList pair = cell.split(QLatin1Char('='));
        // The "<no cell>" default makes a missing cell fail with a readable value.
        QCOMPARE(seen.value(pair.at(0), QStringLiteral("<no cell>")), pair.at(1));
    }

    // And a transaction created from each template adds just that to every envelope.
    for (const QString& name : doc().templates.names(false)) {
        const XTemplate t = doc().templates.get(name);
        // Templates that fail validation are not booked.
        if (!t.validate(doc().accounts, doc().envelopes).valid)
            continue;
        QStringList editorMessages;
        const QMap<QString, qint64> moved = booked(name, editorMessages);
        QVERIFY2(editorMessages.isEmpty(), qPrintable(editorMessages.join(QLatin1Char('\n'))));
        QCOMPARE(moved, sharesOf(t));
        // Each cell the reopened plan showed for this template must match the formatted amount
        // that booking moved.
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            const QStringList key = it.key().split(QLatin1Char('/'));
            if (key.at(0) == name)
                QCOMPARE(OvMoney(moved.value(key.at(1))).formatMoney(Separators), it.value());
        }
    }
}

// With more plan templates than the plan has columns, the ones it cannot show are named and
// left as they are; an untouched OK changes nothing, and no ninth can be added.
void TestPlanShares::moreTemplatesThanColumns()
{
    // Income 1 to Income 9 are plan templates giving Food 100 to 900. Spare below is kept out of
    // the plan.
    for (int i = 1; i <= 9; ++i)
        doc().templates.add(templateOf(QStringLiteral("Income %1=act|Food %2").arg(i).arg(i * 100)));
    doc().templates.add([] {
        XTemplate t = templateOf(QStringLiteral("Spare=act|Rent 100"));
        t.inPlan = false;
        return t;
    }());
    const QMap<QString, QByteArray> before = storedBytes();
    doc().setModified(false);

    QString note;
    QStringList messages;
    int columns = 0;
    whenModal<APlanDialog>([&](APlanDialog* plan) {
        columns = int(plan->findChild<APlanModel*>()->templates.size());
        for (const QLabel* label : plan->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text().contains(QLatin1String("Income 9")))
                note = label->text();
        }
        whenModal<QMessageBox>(
            [&messages](QMessageBox* box) {
                messages << box->text();
                box->accept();
            },
            answerTries);
        // A menu would wait for a choice; none is to be made here.
        QTimer::singleShot(50, [] {
            if (QWidget* menu = QApplication::activePopupWidget())
                menu->close();
        });
        plan->onAdd();
        drain();
        plan->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    gMainWindow->templateListWidget()->view->onEditAPlan();
    drain();

    // Only eight fit. The note names Income 9 but not Income 8, and the refusal to add one
    // mentions "eight".
    QCOMPARE(columns, 8);
    QVERIFY2(!note.isEmpty(), "the plan does not say which template it leaves out");
    QVERIFY(!note.contains(QLatin1String("Income 8")));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).contains(QLatin1String("eight")), qPrintable(messages.at(0)));
    QVERIFY(storedBytes() == before);
    QVERIFY(doc().templates.get(QStringLiteral("Income 9")).inPlan);
    QVERIFY(!doc().modified);
}

// An envelope transfer made with the plan's Add button comes from the root; the shares typed
// for it are what the transaction created from it gives.
void TestPlanShares::transferMadeInThePlan()
{
    whenModal<APlanDialog>([](APlanDialog* plan) {
        whenModal<XTemplateNewDialog>([](XTemplateNewDialog* dialog) {
            // Type index 1 is the envelope transfer, as the EnvMult check below confirms.
            dialog->findChild<QComboBox*>(QStringLiteral("xType"))->setCurrentIndex(1);
            dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Gift"));
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        plan->onAdd();
        APlanModel* model = plan->findChild<APlanModel*>();
        // Exactly one template was added, so column 2 is its column.
        QCOMPARE(model->templates.size(), 1);
        typeInto(plan->findChild<APlanView*>(), model->index(rowNamed(model, QStringLiteral("Food")), 2),
                 QStringLiteral("25"));
        plan->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    gMainWindow->templateListWidget()->view->onEditAPlan();
    drain();

    const XTemplate gift = doc().templates.get(QStringLiteral("Gift"));
    QCOMPARE(gift.type, qint32(EnvMult));
    QCOMPARE(gift.envelope, 0);
    QVERIFY(gift.validate(doc().accounts, doc().envelopes).valid);
    // 25 typed for Food gives Food 2500, taken from the root as -2500.
    QCOMPARE(sharesOf(gift), (QMap<QString, qint64>{{"Envelopes", -2500}, {"Food", 2500}}));
    QStringList messages;
    QCOMPARE(booked(QStringLiteral("Gift"), messages), sharesOf(gift));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

void TestPlanShares::wizardIncomes_data()
{
    // Kind 0 makes a regular income and 1 an envelope transfer, matching the types checked below.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("quit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("income");

    QTest::newRow("regular income, Next") << 0 << false << "1,000.00" << qint64(100000);
    QTest::newRow("regular income, Quit Wizard") << 0 << true << "1,000.00" << qint64(100000);
    QTest::newRow("envelope transfer, Next") << 1 << false << "100.00" << qint64(10000);
    QTest::newRow("envelope transfer, Quit Wizard") << 1 << true << "100.00" << qint64(10000);
    // "3.33" is 333 cents, an amount that does not split evenly into shares.
    QTest::newRow("uneven cents, Quit Wizard") << 0 << true << "3.33" << qint64(333);
}

// The wizard's incomes, split by Next or left by Quit Wizard, are valid with the amount
// typed, the plan shows each default envelope's share, and the transaction created from the
// income adds just that share to each of them.
void TestPlanShares::wizardIncomes()
{
    QFETCH(int, kind);
    QFETCH(bool, quit);
    QFETCH(QString, typed);
    QFETCH(qint64, income);

    // Only Checking is added, so the envelopes the shares reach are the ones the wizard creates.
    doc().clear();
    testsupport::BudgetFixture::addAccount(doc(), QStringLiteral("Checking"));
    QMap<QString, QString> seen;
    auto readPlan = [&seen](APlanDialog* plan) {
        seen = shown(plan->findChild<APlanModel*>());
        plan->reject();
    };
    {
        // The wizard is destroyed when this block ends, before the template is checked.
        StartWizardDialog wizard(mainWindow.get());
        wizard.btnNext->click();
        wizard.btnNext->click();
        // Two Nexts lead to the income page.
        QCOMPARE(wizard.page, int(StartWizardDialog::IncomePage));
        whenModal<XTemplateNewDialog>([&](XTemplateNewDialog* dialog) {
            dialog->findChild<QComboBox*>(QStringLiteral("xType"))->setCurrentIndex(kind);
            dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Income"));
            QLineEdit* amount = dialog->findChild<QLineEdit*>(QStringLiteral("editAmount"));
            amount->setText(typed);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        wizard.btnAddIncome->click();
        // Quitting leaves the plan to be opened from the pane. On the other path the handler is
        // armed before Next, which shows the plan.
        if (quit) {
            wizard.btnCancel->click();
            whenModal<APlanDialog>(readPlan);
            gMainWindow->templateListWidget()->view->onEditAPlan();
        } else {
            whenModal<APlanDialog>(readPlan);
            wizard.btnNext->click();
        }
        drain();
    }

    const XTemplate t = doc().templates.get(QStringLiteral("Income"));
    const XTemplateValidity validity = t.validate(doc().accounts, doc().envelopes);
    QVERIFY2(validity.valid, qPrintable(validity.messages.join(QLatin1Char(' '))));
    QCOMPARE(t.type, kind == 1 ? qint32(EnvMult) : qint32(ActMult));
    // What the template gives the envelopes together is the income typed.
    qint64 given = 0;
    const QMap<QString, qint64> shares = sharesOf(t);
    for (auto it = shares.cbegin(); it != shares.cend(); ++it) {
        if (it.key() != QLatin1String("Envelopes"))
            given += it.value();
    }
    QCOMPARE(given, income);
    // An account income reaches 11 envelopes. A transfer also takes from the root, making 12.
    QCOMPARE(shares.size(), kind == 1 ? 12 : 11);
    if (kind == 1) {
        QCOMPARE(t.envelope, 0);
        QCOMPARE(shares.value(QStringLiteral("Envelopes")), -income);
    }
    // Food gets 9 percent: 100000 gives 9000 and 10000 gives 900. For 333 the expected share is
    // 30, not the 29 that integer division would give.
    QCOMPARE(shares.value(QStringLiteral("Food")), qint64(income == 333 ? 30 : income * 9 / 100));

    QStringList messages;
    const QMap<QString, qint64> moved = booked(QStringLiteral("Income"), messages);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    // Booking must move exactly the template's shares, the root included.
    QCOMPARE(moved, shares);
    for (auto it = moved.cbegin(); it != moved.cend(); ++it) {
        if (it.key() != QLatin1String("Envelopes"))
            QCOMPARE(seen.value(QStringLiteral("Income/") + it.key()),
                     OvMoney(it.value()).formatMoney(Separators));
    }
}

void TestPlanShares::propertiesUnchanged_data()
{
    QTest::addColumn<bool>("envelope");
    QTest::addColumn<QString>("newName");

    // An empty newName means the dialog is confirmed with nothing changed.
    QTest::newRow("envelope, nothing changed") << true << "";
    QTest::newRow("envelope renamed") << true << "Groceries";
    QTest::newRow("account, nothing changed") << false << "";
    QTest::newRow("account renamed") << false << "Current";
}

// OK on a properties dialog marks the budget modified only when something changed.
void TestPlanShares::propertiesUnchanged()
{
    QFETCH(bool, envelope);
    QFETCH(QString, newName);

    // Cleared first, so the check at the end sees only what OK did.
    doc().setModified(false);
    if (envelope) {
        EnvelopeListWidget* pane = gMainWindow->envelopeListWidget();
        pane->view->clearSelection();
        // Food's row is selected alone, so the properties dialog opens for it.
        pane->view->selectionModel()->select(pane->model->indexOfId(envelopeId(QStringLiteral("Food"))),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        whenModal<EnvelopePropertiesDialog>([&newName](EnvelopePropertiesDialog* dialog) {
            if (!newName.isEmpty())
                dialog->name->setText(newName);
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        pane->view->doEditProperties();
    } else {
        AccountListWidget* pane = gMainWindow->accountListWidget();
        const qint32 id = doc().accounts.accountByName(QStringLiteral("Checking"))->id;
        pane->listView->clearSelection();
        pane->listView->selectionModel()->select(pane->listModel->indexOfId(id),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        whenModal<AccountPropertiesDialog>([&newName](AccountPropertiesDialog* dialog) {
            if (!newName.isEmpty())
                dialog->name->setText(newName);
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        pane->listView->doEditProperties();
    }
    drain();
    // The document must count as modified only when a new name was typed.
    QCOMPARE(doc().modified, !newName.isEmpty());
}

// Expands to a main that runs each slot of TestPlanShares.
QTEST_MAIN(TestPlanShares)
#include "tst_planshares.moc"
