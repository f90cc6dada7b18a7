#include "app/mainwindow.h"
#include "foundation/ovformula.h"
#include "ledger/xaccountview.h"
#include "ledger/xitemdialog.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultdelegate.h"
#include "ledger/xtemplatemultview.h"
#include "model/envelopelist.h"
#include "model/velmoradata.h"
#include "panes/accountlistmodel.h"
#include "panes/accountlistview.h"
#include "panes/accountlistwidget.h"
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"
#include "panes/treelistmodel.h"
#include "templates/aplandialog.h"
#include "templates/aplanmodel.h"
#include "templates/aplanview.h"
#include "templates/xtemplatedialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>

#include "tests/app/fieldentry.h"
#include "tests/app/freshmainwindow.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/messageboxlog.h"

using testsupport::BudgetFixture;

namespace {

// Types the refused text where the row's model takes it and answers the view that asked.
using Refuse = std::function<const QWidget*(MainWindow&)>;

} // namespace

Q_DECLARE_METATYPE(Refuse)

// A text that an item model refuses is told in one box over the view it was typed into:
// the ledger, a template's split lines, the account and envelope panes and the allocation
// plan. The box stays with the view the user is looking at, also inside a dialog; what the
// transaction editor and the template editor refuse of their forms opens over the editor.
class TestRefusalBoxes : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        clock = std::make_unique<testsupport::FixedClock>(QDate(2024, 6, 15));
        window = apptest::freshMainWindow({{QStringLiteral("AppSettings.autoUpdate"), false}});
        VelmoraData& doc = window->document;
        checking = BudgetFixture::addAccount(doc, QStringLiteral("Checking"));
        BudgetFixture::addAccount(doc, QStringLiteral("Savings"));
        food = BudgetFixture::addEnvelope(doc, QStringLiteral("Food"));
        rent = BudgetFixture::addEnvelope(doc, QStringLiteral("Rent"));
        BudgetFixture::addSimple(doc, checking, food, QDate(2024, 6, 1), -1000, QStringLiteral("Shop"));
        doc.setModified(false);
        // Room for every pane, so that an editor opened in one is on show.
        window->resize(1600, 1200);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        keptEditor.reset();
        window.reset();
        clock.reset();
    }

    void shownOverTheAskingView_data()
    {
        QTest::addColumn<Refuse>("refuse");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");

        const QString noEnvelope = QStringLiteral(
            "\"Nowhere\" is not an envelope. Pick one from the list, or press Escape to keep the "
            "envelope it has.");
        QTest::newRow("ledger cell (transactions)") << Refuse([this](MainWindow& w) -> const QWidget* {
            XTableView* ledger = apptest::accountPage(w, checking)->tableView;
            apptest::typeIntoCell(
                ledger, cellOf(static_cast<QAbstractItemView*>(ledger)->model(), XDataField::Envelope),
                QStringLiteral("Nowhere"));
            return ledger;
        }) << QStringLiteral("Transaction Error") << noEnvelope;
        QTest::newRow("split line (template editor)") << Refuse([this](MainWindow& w) -> const QWidget* {
            XTemplate pattern;
            pattern.type = ActMult;
            pattern.name = QStringLiteral("Pattern");
            pattern.account = checking;
            XTemplateDialog editor(&pattern, &w);
            XTemplateMultView* lines = editor.actMultView;
            if (!showActive(&editor))
                return nullptr;
            auto* add = editor.findChild<QToolButton*>(QStringLiteral("btnAddActMultItem"));
            if (!add || !add->isVisible())
                add = editor.findChild<QToolButton*>(QStringLiteral("btnAddActMultEnvItem"));
            QTest::mouseClick(add, Qt::LeftButton);
            // Column 2 holds the line's envelope. A new line keeps the refused name in its
            // editor, which Escape then leaves.
            const QModelIndex cell = lines->model->index(0, 2);
            lines->setFocus(Qt::OtherFocusReason);
            lines->setCurrentIndex(cell);
            lines->edit(cell);
            auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            if (!field)
                return nullptr;
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, QStringLiteral("Nowhere"));
            // A name list open over the editor takes the first Return; the commit follows once
            // the editor has seen the key.
            const auto* cells = dynamic_cast<const XTemplateMultDelegate*>(lines->itemDelegate());
            if (!cells)
                return nullptr;
            const bool listOpen = QApplication::activePopupWidget() != nullptr;
            celledit::press(Qt::Key_Return);
            if (listOpen)
                celledit::press(Qt::Key_Return);
            QTest::qWaitFor([&] { return cells->refused(field); }, 30000);
            QTest::keyClick(field, Qt::Key_Escape);
            editor.done(QDialog::Rejected);
            return lines;
        }) << QStringLiteral("Transaction Error") << noEnvelope;
        QTest::newRow("account pane (rename)") << Refuse([this](MainWindow& w) -> const QWidget* {
            AccountListView* pane = w.accountListWidget()->listView;
            pane->expandAll();
            apptest::typeIntoCell(pane, static_cast<TreeListModel*>(pane->model())->indexOfId(checking),
                                  QStringLiteral("Savings"));
            return pane;
        }) << QStringLiteral("Unable to Change Account Name")
                                               << QStringLiteral(
                                                      "You must enter a unique, non-blank Account name.");
        // The window keeps the envelope pane out of sight here; a pane of its own, shown alone,
        // is the same pane.
        QTest::newRow("envelope pane (rename)")
            << Refuse([this](MainWindow&) -> const QWidget* {
                   EnvelopeListWidget own(nullptr);
                   own.resize(800, 600);
                   EnvelopeListView* pane = own.view;
                   pane->expandAll();
                   if (!showActive(&own))
                       return nullptr;
                   apptest::typeIntoCell(pane, own.model->indexOfId(food), QStringLiteral("Rent"));
                   return pane;
               })
            << QStringLiteral("Unable to Change Envelope Name")
            << QStringLiteral("You must enter a unique, non-blank Envelope name.");
        QTest::newRow("allocation plan cell") << Refuse([this](MainWindow& w) -> const QWidget* {
            addPlanIncome(w.document);
            APlanDialog plan(&w);
            auto* view = plan.findChild<APlanView*>();
            APlanModel* model = plan.findChild<APlanModel*>();
            if (!view || !model || !showActive(&plan))
                return nullptr;
            // Section 2 is the first template's column, "Pay".
            apptest::typeIntoCell(view, model->index(rowOf(model, "Food"), 2), QStringLiteral("lots"));
            plan.done(QDialog::Rejected);
            return view;
        }) << QStringLiteral("Bad Amount") << notAnAmountMessage(QStringLiteral("lots"));

        // The editors' own refusals: a name field read, a kind's check, a split with nothing
        // to book; each box comes up over the editor that asked.
        QTest::newRow("transaction editor (envelope name)")
            << Refuse([this](MainWindow& w) -> const QWidget* {
                   XItemDialog& editor = kept(std::make_unique<XItemDialog>(simple(), &w));
                   editor.simpleEnvelope->setText(QStringLiteral("Nowhere"));
                   return saveAndClose(editor);
               })
            << QStringLiteral("Transaction Error") << noEnvelope;
        QTest::newRow("transaction editor (transfer to itself)")
            << Refuse([this](MainWindow& w) -> const QWidget* {
                   return saveAndClose(kept(std::make_unique<XItemDialog>(transferToItself(), &w)));
               })
            << QStringLiteral("Transaction Error") << QStringLiteral("Accounts must be different.");
        QTest::newRow("transaction editor (split without lines)")
            << Refuse([this](MainWindow& w) -> const QWidget* {
                   XTemplate split;
                   split.type = ActMult;
                   split.account = checking;
                   split.date = QDate(2024, 6, 15);
                   return saveAndClose(kept(std::make_unique<XItemDialog>(split, &w)));
               })
            << QStringLiteral("Transaction Error")
            << QStringLiteral("A split needs at least one line with an amount. Add a line and give it an "
                              "amount, or choose another kind of transaction.");
        QTest::newRow("transaction editor (from a ledger)")
            << Refuse([this](MainWindow& w) -> const QWidget* {
                   XTableView* ledger = apptest::accountPage(w, checking)->tableView;
                   XItemDialog& editor =
                       kept(std::make_unique<XItemDialog>(-1, simple(), ledger, XDataField::Code, &w));
                   editor.simpleEnvelope->setText(QStringLiteral("Nowhere"));
                   return saveAndClose(editor);
               })
            << QStringLiteral("Transaction Error") << noEnvelope;
        QTest::newRow("template editor (account name)") << Refuse([this](MainWindow& w) -> const QWidget* {
            pattern = simple();
            pattern.name = QStringLiteral("Pattern");
            XTemplateDialog& editor = kept(std::make_unique<XTemplateDialog>(&pattern, &w));
            if (!showActive(&editor))
                return nullptr;
            editor.findChild<QLineEdit*>(QStringLiteral("simpleAccount"))->setText(QStringLiteral("Nowhere"));
            editor.accept();
            return &editor;
        }) << QStringLiteral("Template Error") << QStringLiteral("Bad Account specified.");
        QTest::newRow("template editor (transfer to itself)")
            << Refuse([this](MainWindow& w) -> const QWidget* {
                   pattern = transferToItself();
                   pattern.name = QStringLiteral("Pattern");
                   XTemplateDialog& editor = kept(std::make_unique<XTemplateDialog>(&pattern, &w));
                   if (!showActive(&editor))
                       return nullptr;
                   editor.accept();
                   return &editor;
               })
            << QStringLiteral("Transaction Error") << QStringLiteral("Accounts must be different.");
    }

    void shownOverTheAskingView()
    {
        QFETCH(Refuse, refuse);
        QFETCH(QString, title);
        QFETCH(QString, text);
        testsupport::MessageBoxLog log;
        const QWidget* asking = refuse(*window);
        QVERIFY(asking);
        QTest::qWait(0);
        QCOMPARE(log.boxes(QStringLiteral("|")), QStringList{title + QLatin1Char('|') + text});
        QVERIFY2(log.parents().at(0).first == asking,
                 qPrintable(QStringLiteral("shown over: ") + log.parents().at(0).second));
    }

private:
    // A payment from Checking to Food, as the editors are given one.
    XTemplate simple() const
    {
        XTemplate t;
        t.type = Simple;
        t.account = checking;
        t.envelope = food;
        t.date = QDate(2024, 6, 15);
        t.amount = -500;
        return t;
    }

    XTemplate transferToItself() const
    {
        XTemplate t;
        t.type = Xfer;
        t.account = t.account2 = checking;
        t.date = t.date2 = QDate(2024, 6, 15);
        t.amount = -500;
        return t;
    }

    // Keeps an editor until the row's check is done, so that the box's parent can be compared
    // with it.
    template <typename Dialog>
    Dialog& kept(std::unique_ptr<Dialog> dialog)
    {
        Dialog& shown = *dialog;
        keptEditor = std::move(dialog);
        return shown;
    }

    // Saves the editor's form as its Save & Close button does, the editor shown as the active
    // window; the editor, or null when it could not be shown.
    static const QWidget* saveAndClose(XItemDialog& editor)
    {
        if (!showActive(&editor))
            return nullptr;
        editor.buttonBox->button(QDialogButtonBox::Close)->click();
        return &editor;
    }

    static QModelIndex cellOf(QAbstractItemModel* model, XDataField field)
    {
        int column = 0;
        while (XModel::columnField(column) != field)
            ++column;
        return model->index(0, column);
    }

    // Shows a dialog without its own event loop, as the active window, for keys to reach it.
    static bool showActive(QWidget* dialog)
    {
        dialog->show();
        QApplication::setActiveWindow(dialog);
        return QTest::qWaitForWindowActive(dialog);
    }

    static int rowOf(const APlanModel* model, const char* envelope)
    {
        int row = 0;
        while (row < model->rows.size() && model->rows.at(row).name != QLatin1String(envelope))
            ++row;
        return row;
    }

    // An income "Pay" in the plan, with Food and Rent in it.
    void addPlanIncome(VelmoraData& doc) const
    {
        for (const qint32 envelope : {food, rent})
            doc.envelopes.envelopeById(envelope)->setData(EnvelopeColumn::InPlan, true);
        XTemplate pay;
        pay.type = ActMult;
        pay.name = QStringLiteral("Pay");
        pay.pyto = QStringLiteral("Pay");
        pay.account = checking;
        pay.inPlan = true;
        doc.templates.add(pay);
    }

    std::unique_ptr<testsupport::FixedClock> clock;
    std::unique_ptr<MainWindow> window;
    // The editor of the row, and the template the template editor edits.
    std::unique_ptr<QDialog> keptEditor;
    XTemplate pattern;
    qint32 checking = -1;
    qint32 food = -1;
    qint32 rent = -1;
};

QTEST_MAIN(TestRefusalBoxes)
#include "tst_refusalboxes.moc"
