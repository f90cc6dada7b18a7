// The window and every dialog on the small screens of cheap laptops and netbooks, at the
// desktop's normal and large fonts: each fits the screen's available area with every button
// inside it, and the texts of lists, headers and fields show whole.
//
// The program runs once per screen: "--screen=WIDTHxHEIGHT@DPI" as its first argument (by
// default a 1024 x 600 netbook at 96 dots per inch).

#include "app/configdialog.h"
#include "app/maintabview.h"
#include "app/mainwindow.h"
#include "import/ximportdialog.h"
#include "ledger/xitemdialog.h"
#include "ledger/xledgerpagebase.h"
#include "ledger/xmodel.h"
#include "ledger/xtemplateform.h"
#include "ledger/xtemplatemultview.h"
#include "ledger/xsearchreplacedialog.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"
#include "ledger/xviewconfigdialog.h"
#include "model/xmanager.h"
#include "model/xtemplatelist.h"
#include "panes/accountlistmodel.h"
#include "panes/accountlistview.h"
#include "panes/accountlistwidget.h"
#include "panes/accountpropertiesdialog.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"
#include "panes/envelopepropertiesdialog.h"
#include "reports/accountbalancedialog.h"
#include "reports/envelopeactivitydialog.h"
#include "reports/envelopesummarydialog.h"
#include "templates/aplandialog.h"
#include "templates/xtemplatedialog.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovscreenfit.h"
#include "templates/aplanmodel.h"
#include "tests/app/freshmainwindow.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/offscreenscreen.h"
#include "tests/support/part.h"
#include "tests/support/whenmodal.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using testsupport::BudgetFixture;
using testsupport::part;

Q_DECLARE_METATYPE(std::function<QDialog*(MainWindow*)>)

namespace {

// Lets the layouts settle as the event loop of a running program does: each one asks its
// parent to lay out again through an event of its own.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// The screen this run of the program stands for.
struct ScreenChoice
{
    int width = 1024;
    int height = 600;
    int dpi = 96;
};

ScreenChoice gScreen;

QString nameOf(const QWidget* widget)
{
    const QString name = widget->objectName();
    QString text;
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), name, text);
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1x%2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Whether the widget shows whole: each widget that holds it, up to its window, holds all of
// it. What a scroll area holds needs to lie inside what scrolls: it can be brought into
// sight once the area itself shows whole.
bool shownWhole(QWidget* widget, QWidget* window)
{
    QRect part(QPoint(0, 0), widget->size()); // in the coordinates of w
    for (QWidget* w = widget; w != window;) {
        QWidget* up = w->parentWidget();
        if (!up)
            return false;
        auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget());
        if (area && area->viewport() == up) {
            if (!w->rect().contains(part))
                return false;
            part = area->rect();
            w = area;
            continue;
        }
        part.translate(w->pos());
        if (!up->rect().contains(part))
            return false;
        w = up;
    }
    return window->rect().contains(part);
}

// Every way in which the window leaves the screen's available area, or one of its shown
// buttons lies beyond the window or is cut by what holds it.
QStringList fitProblems(QWidget* window)
{
    QStringList problems;
    const QRect available = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!available.contains(frame))
        problems << QStringLiteral("%1 is %2 on a screen of %3")
                        .arg(nameOf(window), rectText(frame), rectText(available));
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (least.width() > available.width() || least.height() > available.height())
        problems << QStringLiteral("%1 cannot be made smaller than %2x%3")
                        .arg(nameOf(window))
                        .arg(least.width())
                        .arg(least.height());
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->window() != window)
            continue;
        if (!shownWhole(button, window))
            problems << QStringLiteral("%1 at %2 is cut off in the window's %3")
                            .arg(nameOf(button),
                                 rectText(QRect(button->mapTo(window, QPoint(0, 0)), button->size())),
                                 rectText(window->rect()));
    }
    return problems;
}

// An income of the plan, monthly from the account, 250.00 to each envelope; its name heads
// a column of the plan.
void addIncome(VelmoraData& doc, const QString& name, qint32 account, const QList<qint32>& envelopes,
               qint64 each = 25000)
{
    XTemplate income;
    income.name = name;
    income.pyto = name;
    income.inPlan = true;
    income.type = ActMult;
    income.account = account;
    for (const qint32 envelope : envelopes) {
        XTemplate line;
        line.type = ActMultKid;
        line.envelope = envelope;
        line.pyto = QStringLiteral("Allocation");
        line.amount = each;
        income.actKidList.append(line);
        income.amount += line.amount;
    }
    doc.templates.add(income);
}

// The budget of a student: long names, balances of thousands, one of each transaction kind.
void fillBudget(MainWindow& window)
{
    VelmoraData& doc = window.document;
    const qint32 checking = BudgetFixture::addAccount(doc, QStringLiteral("Student Checking"));
    const qint32 savings = BudgetFixture::addAccount(doc, QStringLiteral("Student Savings"), Savings);
    const qint32 rent = BudgetFixture::addEnvelope(doc, QStringLiteral("Rent and Utilities"));
    const qint32 food = BudgetFixture::addEnvelope(doc, QStringLiteral("Groceries"));
    BudgetFixture::addSimple(doc, checking, rent, QDate(2026, 11, 30), 320000,
                             QStringLiteral("University Stipend"));
    BudgetFixture::addSimple(doc, savings, food, QDate(2026, 11, 30), 1234567,
                             QStringLiteral("Beanery Cafe"));
    BudgetFixture::addSplit(doc, checking, QDate(2026, 12, 17), QStringLiteral("Grocery Outlet"),
                            {{rent, -4500}, {food, -12345}});
    // Two incomes of the plan, whose names head its columns.
    for (const QString& name : {QStringLiteral("Beanery Cafe"), QStringLiteral("University Stipend")})
        addIncome(doc, name, checking, {rent, food});
    window.accountListWidget()->listModel->onReloaded();
    doc.setModified(false);
}

std::unique_ptr<MainWindow> shownWindow(const QVariantMap& stored = QVariantMap())
{
    auto window = apptest::freshMainWindow(stored);
    fillBudget(*window);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

qint32 accountId(MainWindow& window, const char* name)
{
    return window.document.accounts.accountByName(QString::fromLatin1(name))->id;
}

qint32 envelopeId(MainWindow& window, const char* name)
{
    return window.document.envelopes.envelopeByName(QString::fromLatin1(name))->id;
}

XTableView* ledgerTable(MainWindow& window)
{
    return window.mainTabView()->currentWidget()->findChild<XTableView*>();
}

// The kind an editor takes once it is shown, as the user chooses it.
const char* const kindOnceShown = "kindOnceShown";

// An editor of the kind, opened on a new transaction of the first account's ledger.
QDialog* editorOfKind(MainWindow* window, XTemplateForm::Kind kind)
{
    window->mainTabView()->openAccountView(accountId(*window, "Student Checking"), XViewFilterMode::ViewAll);
    XTemplate blank;
    blank.type = Simple;
    auto* editor = new XItemDialog(-1, blank, ledgerTable(*window), XDataField::Code, window);
    editor->setProperty(kindOnceShown, int(kind));
    return editor;
}

// A cell's margins around its text, as the item delegate draws it.
int cellMargins(const QWidget* view)
{
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
}

// The figures of the view's amount columns that their cells cut, measured with the view's
// font: each column's own text and width.
QStringList cutFigures(QTableView* view, const QList<int>& columns)
{
    QStringList cut;
    const QFontMetrics metrics(view->font());
    for (const int column : columns) {
        if (view->isColumnHidden(column))
            continue;
        const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QString text = view->model()->index(row, column).data().toString();
            const int wanted = metrics.horizontalAdvance(text) + cellMargins(view);
            if (!text.isEmpty() && wanted > view->columnWidth(column))
                cut << QStringLiteral("\"%1\" in %2 wants %3 of %4")
                           .arg(text, title)
                           .arg(wanted)
                           .arg(view->columnWidth(column));
        }
    }
    return cut;
}

// How the dialog opened away from centred over its opener (moved into the screen); empty
// when it opened there.
QString placeProblem(QDialog* dialog, QWidget* opener)
{
    QRect expected(QPoint(0, 0), dialog->frameGeometry().size());
    const QRect openerPlace = opener->frameGeometry();
    expected.moveCenter(openerPlace.center());
    const QRect screen = dialog->screen()->availableGeometry();
    expected.moveRight(qMin(expected.right(), screen.right()));
    expected.moveBottom(qMin(expected.bottom(), screen.bottom()));
    expected.moveLeft(qMax(expected.left(), screen.left()));
    expected.moveTop(qMax(expected.top(), screen.top()));
    const QPoint off = dialog->frameGeometry().topLeft() - expected.topLeft();
    if (qAbs(off.x()) <= 16 && qAbs(off.y()) <= 16)
        return QString();
    return QStringLiteral("%1 opens at %2 over its opener's %3")
        .arg(nameOf(dialog), rectText(dialog->frameGeometry()), rectText(openerPlace));
}

} // namespace

// Whether the edit shows the whole of its text: with the cursor after the last character,
// the first character is still at the left edge, so nothing has scrolled out of sight.
bool showsWhole(QLineEdit* edit)
{
    edit->end(false);
    edit->grab(); // the edit places its text while it paints
    return edit->cursorPositionAt(QPoint(0, edit->height() / 2)) == 0
           && edit->cursorPositionAt(QPoint(edit->width() - 1, edit->height() / 2)) == edit->text().size();
}

// The columns of the view whose heading, or whose cells, ask for more room than they have.
QStringList cutColumns(QAbstractItemView* view, QHeaderView* header, bool cellsToo, int from = 0)
{
    QStringList cut;
    for (int column = from; column < header->count(); ++column) {
        if (header->isSectionHidden(column) || header->sectionSize(column) == 0)
            continue;
        const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
        if (header->sectionSizeHint(column) > header->sectionSize(column))
            cut << QStringLiteral("heading \"%1\" wants %2 of %3")
                       .arg(title)
                       .arg(header->sectionSizeHint(column))
                       .arg(header->sectionSize(column));
        const int cells = cellsToo ? view->sizeHintForColumn(column) : 0;
        if (cells > header->sectionSize(column))
            cut << QStringLiteral("cells of \"%1\" want %2 of %3")
                       .arg(title)
                       .arg(cells)
                       .arg(header->sectionSize(column));
    }
    return cut;
}

class TestScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        // A desktop of twice the dots per inch draws each pixel of the program as four.
        const int scale = gScreen.dpi / 96;
        QCOMPARE(qRound(screen->devicePixelRatio()), scale);
        QCOMPARE(screen->geometry().size() * scale, QSize(gScreen.width, gScreen.height));
        QCOMPARE(qRound(screen->logicalDotsPerInch() * scale), gScreen.dpi);
        setOvToday(QDate(2026, 12, 17));
    }

    void cleanupTestCase() { setOvToday(QDate()); }

    void mainWindowFits_data()
    {
        QTest::addColumn<bool>("tabbed");
        QTest::addColumn<int>("ledgers"); // 0 none, 1 account, 2 envelope, 3 both
        QTest::newRow("lists only") << true << 0;
        QTest::newRow("account ledger") << true << 1;
        QTest::newRow("envelope ledger") << true << 2;
        QTest::newRow("both ledgers") << true << 3;
        QTest::newRow("lists stacked, both ledgers") << false << 3;
    }

    // The window stays on the screen with every button, balance and total in reach,
    // whatever ledger it shows.
    void mainWindowFits()
    {
        QFETCH(bool, tabbed);
        QFETCH(int, ledgers);
        auto window = shownWindow({{QStringLiteral("MainWindow.tabMode"), tabbed}});
        QVERIFY(window);
        if (ledgers & 1)
            window->mainTabView()->openAccountView(accountId(*window, "Student Checking"),
                                                   XViewFilterMode::ViewAll);
        if (ledgers & 2)
            window->mainTabView()->openEnvelopeView(envelopeId(*window, "Rent and Utilities"),
                                                    XViewFilterMode::ViewAll);
        settle();

        for (int i = 0; i < window->mainTabView()->count(); ++i) {
            window->mainTabView()->setCurrentIndex(i);
            settle();
            const QStringList problems = fitProblems(window.get());
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

            // The ledger's balance shows whole, inside the window.
            auto* balance = part<QLabel>(window->mainTabView()->currentWidget(), "balanceAmount");
            QVERIFY(!balance->text().isEmpty());
            QVERIFY2(balance->width() >= balance->sizeHint().width(), qPrintable(balance->text()));
            QVERIFY(shownWhole(balance, window.get()));

            // Its Balance column is in sight or a sideways scroll away.
            XTableView* table = ledgerTable(*window);
            const int column = XModel::fieldColumn(XDataField::Balance);
            QVERIFY(!table->isColumnHidden(column));
            const int right = table->columnViewportPosition(column) + table->columnWidth(column);
            QVERIFY2(right <= table->viewport()->width()
                         || (table->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
                             && table->horizontalScrollBar()->maximum() > 0),
                     qPrintable(QStringLiteral("the Balance column ends at %1 of %2")
                                    .arg(right)
                                    .arg(table->viewport()->width())));
        }
        if (ledgers == 0) {
            const QStringList problems = fitProblems(window.get());
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        }
    }

    void listsShowTheirTexts_data()
    {
        QTest::addColumn<bool>("accounts");
        QTest::addColumn<bool>("withLedger");
        QTest::newRow("accounts") << true << false;
        QTest::newRow("envelopes") << false << false;
        QTest::newRow("accounts beside a ledger") << true << true;
        QTest::newRow("envelopes beside a ledger") << false << true;
    }

    // The lists keep every balance whole before their names, and their names whole too while
    // the list area is short of the most it takes from a ledger: half the window, and never
    // the room the ledger needs for its dates and amounts.
    void listsShowTheirTexts()
    {
        QFETCH(bool, accounts);
        QFETCH(bool, withLedger);
        auto window = shownWindow();
        QVERIFY(window);
        if (withLedger)
            window->mainTabView()->openAccountView(accountId(*window, "Student Checking"),
                                                   XViewFilterMode::ViewAll);
        QTreeView* list = accounts ? static_cast<QTreeView*>(window->accountListWidget()->listView)
                                   : static_cast<QTreeView*>(window->envelopeListWidget()->view);
        window->findChild<QTabWidget*>(QStringLiteral("listTabs"))->setCurrentIndex(accounts ? 0 : 1);
        settle();
        QVERIFY(list->isVisible());
        list->expandAll();
        settle();
        const QStringList cut = cutColumns(list, list->header(), true, 1);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));

        const auto* splitter = window->findChild<QSplitter*>(QStringLiteral("mainSplitter"));
        QVERIFY(splitter);
        const auto* ledgers = window->findChild<QWidget*>(QStringLiteral("docFrame"));
        QVERIFY(ledgers);
        const int listArea = splitter->sizes().value(0);
        const int both = splitter->width() - splitter->handleWidth();
        // The ledger's own room holds its dates and amounts whole.
        int ledgerRoom = ledgers->minimumSizeHint().width();
        if (withLedger) {
            XTableView* table = ledgerTable(*window);
            ledgerRoom = qMax(ledgerRoom, table->wantedWidth() + ledgers->width() - table->width());
        }
        const int most = qMin(both / 2, both - ledgerRoom);
        const int names = static_cast<QAbstractItemView*>(list)->sizeHintForColumn(0);
        const int room = list->header()->sectionSize(0);
        if (listArea < most)
            QVERIFY2(names <= room,
                     qPrintable(QStringLiteral("names want %1 of %2 in a list area of %3 of %4")
                                    .arg(names)
                                    .arg(room)
                                    .arg(listArea)
                                    .arg(splitter->width())));
        else
            QCOMPARE(list->textElideMode(), Qt::ElideRight);
    }

    void ledgerCellsWhole_data()
    {
        QTest::addColumn<bool>("accountLedger");
        QTest::newRow("account ledger") << true;
        QTest::newRow("envelope ledger") << false;
    }

    // A ledger's Date column holds its dates whole, and its amount columns the balances of
    // the budget (12,345.67 among them); Payable To gives up the room down to its heading's.
    void ledgerCellsWhole()
    {
        QFETCH(bool, accountLedger);
        auto window = shownWindow();
        QVERIFY(window);
        if (accountLedger)
            window->mainTabView()->openAccountView(accountId(*window, "Student Savings"),
                                                   XViewFilterMode::ViewAll);
        else
            window->mainTabView()->openEnvelopeView(envelopeId(*window, "Rent and Utilities"),
                                                    XViewFilterMode::ViewAll);
        settle();
        XTableView* table = ledgerTable(*window);
        const int column = XModel::fieldColumn(XDataField::Date);
        const int cells = static_cast<QAbstractItemView*>(table)->sizeHintForColumn(column);
        QVERIFY2(
            cells <= table->columnWidth(column),
            qPrintable(QStringLiteral("dates want %1 of %2").arg(cells).arg(table->columnWidth(column))));
        // Payable To gives up its room to them, but not below the room of its heading.
        const int payee = XModel::fieldColumn(XDataField::Pyto);
        QHeaderView* header = table->horizontalHeader();
        QVERIFY2(header->sectionSizeHint(payee) <= header->sectionSize(payee),
                 qPrintable(QStringLiteral("\"Payable To\" wants %1 of %2")
                                .arg(header->sectionSizeHint(payee))
                                .arg(header->sectionSize(payee))));
    }

    void planHeadingsWhole_data()
    {
        QTest::addColumn<QStringList>("more"); // incomes beside the budget's two
        QTest::newRow("the budget's incomes") << QStringList();
        QTest::newRow("eight incomes of long names") << QStringList{
            "Teaching Assistant Stipend", "Weekend Barista Shifts", "Scholarship Installment",
            "Summer Internship Pay",      "Tutoring Sessions",      "Birthday Money from Grandma"};
    }

    // Each income's name heads its column of the plan whole; what the plan cannot show at
    // once is a sideways scroll away, and the plan still fits the screen.
    void planHeadingsWhole()
    {
        QFETCH(QStringList, more);
        auto window = shownWindow();
        QVERIFY(window);
        VelmoraData& doc = window->document;
        const qint32 checking = accountId(*window, "Student Checking");
        for (const QString& name : more)
            addIncome(doc, name, checking, {envelopeId(*window, "Groceries")});
        APlanDialog plan(window.get());
        plan.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plan));
        settle();
        auto* view = plan.findChild<QTableView*>();
        QVERIFY(view);
        const QStringList cut = cutColumns(view, view->horizontalHeader(), false);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        const int last = view->model()->columnCount() - 1;
        const int right = view->columnViewportPosition(last) + view->columnWidth(last);
        QVERIFY2(right <= view->viewport()->width()
                     || (view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
                         && view->horizontalScrollBar()->maximum() > 0),
                 qPrintable(QStringLiteral("the last column ends at %1 of %2")
                                .arg(right)
                                .arg(view->viewport()->width())));
        const QStringList problems = fitProblems(&plan);
        plan.hide();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void planFiguresWhole_data()
    {
        QTest::addColumn<int>("span");
        QTest::newRow("View by Month") << int(SpanMonth);
        QTest::newRow("View by Year") << int(SpanYear);
    }

    // The plan's amounts, its Total column and its totals row of four and five digits show
    // whole in their cells, at the view's font.
    void planFiguresWhole()
    {
        QFETCH(int, span);
        auto window = shownWindow();
        QVERIFY(window);
        VelmoraData& doc = window->document;
        addIncome(doc, QStringLiteral("Salary"), accountId(*window, "Student Checking"),
                  {envelopeId(*window, "Rent and Utilities"), envelopeId(*window, "Groceries")}, 102500);
        APlanDialog plan(window.get());
        plan.cbSpan->setCurrentIndex(span);
        plan.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plan));
        settle();
        auto* view = plan.findChild<QTableView*>();
        QVERIFY(view);
        QList<int> amounts;
        for (int column = 1; column < view->model()->columnCount(); ++column)
            amounts << column;
        QStringList cut = cutFigures(view, amounts);
        // The totals row under the table, a space on either side of each figure.
        auto* model = qobject_cast<APlanModel*>(view->model());
        QVERIFY(model);
        const QFontMetrics metrics(view->font());
        const int space = metrics.horizontalAdvance(QLatin1Char(' '));
        for (const int column : amounts) {
            const QString text = model->footerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            if (metrics.horizontalAdvance(text) + 2 * space > view->columnWidth(column))
                cut << QStringLiteral("total \"%1\" wants %2 of %3")
                           .arg(text)
                           .arg(metrics.horizontalAdvance(text) + 2 * space)
                           .arg(view->columnWidth(column));
        }
        plan.hide();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        // The figures are those of the plan: 1,525.00 a month to each envelope.
        QCOMPARE(model->footerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 span == SpanYear ? QStringLiteral("36,600.00") : QStringLiteral("3,050.00"));
    }

    void ledgerFiguresWhole_data()
    {
        QTest::addColumn<bool>("accountLedger");
        QTest::newRow("account ledger") << true;
        QTest::newRow("envelope ledger") << false;
    }

    // A ledger of four- and five-digit balances, negative ones among them, opens with every
    // amount whole and its Balance column in sight: the text columns give way first, then
    // the window grows as far as its screen allows.
    void ledgerFiguresWhole()
    {
        QFETCH(bool, accountLedger);
        auto window = shownWindow();
        QVERIFY(window);
        VelmoraData& doc = window->document;
        const qint32 checking = accountId(*window, "Student Checking");
        const qint32 food = envelopeId(*window, "Groceries");
        BudgetFixture::addSimple(doc, checking, food, QDate(2026, 12, 18), -2388888,
                                 QStringLiteral("Tuition and Fees for the Spring Term"));
        if (accountLedger)
            window->mainTabView()->openAccountView(checking, XViewFilterMode::ViewAll);
        else
            window->mainTabView()->openEnvelopeView(food, XViewFilterMode::ViewAll);
        settle();
        XTableView* table = ledgerTable(*window);
        QList<int> amounts;
        for (const XDataField field : {XDataField::Payment, XDataField::Deposit, XDataField::Balance})
            amounts << XModel::fieldColumn(field);
        const QStringList cut = cutFigures(table, amounts);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        const int column = XModel::fieldColumn(XDataField::Balance);
        const int right = table->columnViewportPosition(column) + table->columnWidth(column);
        const int room = ovScreenRoom(window.get()).width();
        QVERIFY2(right <= table->viewport()->width() || window->frameGeometry().width() >= room,
                 qPrintable(QStringLiteral("the Balance column ends at %1 of %2 in a window of %3 of %4")
                                .arg(right)
                                .arg(table->viewport()->width())
                                .arg(window->frameGeometry().width())
                                .arg(room)));
        const QStringList problems = fitProblems(window.get());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The window grows for a ledger once: narrowed by hand afterwards, it keeps the user's
    // width while the budget changes, until another ledger is shown.
    void userWidthStandsBesideALedger()
    {
        auto window = shownWindow();
        QVERIFY(window);
        VelmoraData& doc = window->document;
        const qint32 checking = accountId(*window, "Student Checking");
        window->mainTabView()->openAccountView(checking, XViewFilterMode::ViewAll);
        settle();
        // The user has placed the splitter too, so the lists do not widen the window either.
        auto* splitter = window->findChild<QSplitter*>(QStringLiteral("mainSplitter"));
        QVERIFY(splitter);
        emit splitter->splitterMoved(splitter->sizes().value(0), 1);
        const int narrowed = qMax(window->width() - 100, window->minimumSizeHint().width());
        QVERIFY(narrowed < window->width());
        window->resize(narrowed, window->height());
        settle();
        QCOMPARE(window->width(), narrowed);
        BudgetFixture::addSimple(doc, checking, envelopeId(*window, "Groceries"), QDate(2026, 12, 18),
                                 -2388888, QStringLiteral("Tuition"));
        settle();
        QCOMPARE(window->width(), narrowed);
    }

    void editorFitsItsKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("backToSimple");
        QTest::newRow("turned into Transfer") << int(XTemplateForm::Kind::Transfer) << 0 << false;
        QTest::newRow("turned into a split of eight lines")
            << int(XTemplateForm::Kind::AccountMultiple) << 8 << false;
        QTest::newRow("a split of eight lines, then Simple again")
            << int(XTemplateForm::Kind::AccountMultiple) << 8 << true;
    }

    // The Simple editor turned into another kind takes the size that kind needs, within
    // the screen: every field shows without scrolling sideways, a split's lines show, and
    // the form is not stretched with gaps when it is Simple again.
    void editorFitsItsKind()
    {
        QFETCH(int, kind);
        QFETCH(int, lines);
        QFETCH(bool, backToSimple);
        auto window = shownWindow();
        QVERIFY(window);
        std::unique_ptr<QDialog> dialog(editorOfKind(window.get(), XTemplateForm::Kind::Simple));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        settle();
        part<QComboBox>(dialog.get(), "xType")->setCurrentIndex(kind);
        settle();
        auto* editor = static_cast<XItemDialog*>(dialog.get());
        for (int i = 0; i < lines; ++i) {
            editor->actMultView->addMultItem(OvMoney::fromRaw(-1000 * (i + 1)));
            settle();
        }
        if (backToSimple) {
            part<QComboBox>(dialog.get(), "xType")->setCurrentIndex(int(XTemplateForm::Kind::Simple));
            settle();
            lines = 0;
        }
        QStringList problems = fitProblems(dialog.get());
        auto* area = dialog->findChild<QScrollArea*>();
        QVERIFY(area);
        // The form is not stretched past what it holds, with gaps between its fields.
        if (area->verticalScrollBar()->maximum() == 0
            && area->widget()->height() > area->widget()->sizeHint().height())
            problems << QStringLiteral("the form is stretched to %1 from %2")
                            .arg(area->widget()->height())
                            .arg(area->widget()->sizeHint().height());
        if (area->horizontalScrollBar()->maximum() > 0)
            problems << QStringLiteral("the form scrolls sideways by %1 in %2")
                            .arg(area->horizontalScrollBar()->maximum())
                            .arg(rectText(dialog->geometry()));
        for (QWidget* field : dialog->findChildren<QWidget*>()) {
            if ((!qobject_cast<QLineEdit*>(field) && !qobject_cast<QComboBox*>(field))
                || !field->isVisibleTo(dialog.get()) || qobject_cast<QLineEdit*>(field->parentWidget())
                || qobject_cast<QComboBox*>(field->parentWidget())
                || qobject_cast<QAbstractItemView*>(field->parentWidget()->parentWidget()))
                continue;
            const QRect place(field->mapTo(area->widget(), QPoint(0, 0)), field->size());
            if (place.right() >= area->viewport()->width())
                problems << QStringLiteral("%1 ends at %2 of %3")
                                .arg(nameOf(field))
                                .arg(place.right() + 1)
                                .arg(area->viewport()->width());
        }
        if (lines > 0) {
            QTableView* split = editor->actMultView;
            const int shown = split->viewport()->height() / split->rowHeight(0);
            // Every line shows, or the editor takes the whole height of the screen and the
            // table scrolls.
            if (shown < lines && dialog->height() < ovScreenRoom(dialog.get()).height())
                problems << QStringLiteral("the split shows %1 lines of %2").arg(shown).arg(lines);
        }
        dialog->hide();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void dialogsOpenOverTheirOpener_data()
    {
        using Make = std::function<QDialog*(MainWindow*)>;
        QTest::addColumn<Make>("make");
        QTest::newRow("editor") << Make([](MainWindow* w) {
            w->mainTabView()->openAccountView(accountId(*w, "Student Checking"), XViewFilterMode::ViewAll);
            XTemplate blank;
            blank.type = Simple;
            XTableView* ledger = ledgerTable(*w);
            return new XItemDialog(-1, blank, ledger, XDataField::Code, ledger);
        });
        QTest::newRow("settings") << Make([](MainWindow* w) { return new ConfigDialog(0, w); });
        QTest::newRow("import's options") << Make([](MainWindow* w) { return new XImportDialog(w); });
        QTest::newRow("allocation plan") << Make([](MainWindow* w) { return new APlanDialog(w); });
        QTest::newRow("ledger's filter") << Make([](MainWindow* w) -> QDialog* {
            w->mainTabView()->openAccountView(accountId(*w, "Student Checking"), XViewFilterMode::ViewAll);
            return nullptr;
        });
    }

    // A dialog opens centred over the window that opened it, as far as its screen allows.
    void dialogsOpenOverTheirOpener()
    {
        QFETCH(std::function<QDialog*(MainWindow*)>, make);
        auto window = shownWindow();
        QVERIFY(window);
        // Away from the screen's middle, where a dialog placed by the screen alone would be.
        const QRect room = ovScreenRoom(window.get());
        window->resize(room.width() / 2, room.height() / 2);
        window->move(room.topLeft() + QPoint(room.width() / 2 - 1, room.height() / 2 - 1));
        settle();
        std::unique_ptr<QDialog> dialog(make(window.get()));
        settle();
        if (!dialog) {
            // The ledger's filter button runs its dialog itself, modally.
            auto* page = qobject_cast<XLedgerPageBase*>(window->mainTabView()->currentWidget());
            QVERIFY(page);
            QString where = QStringLiteral("the filter dialog did not open");
            testsupport::whenModal<XViewConfigDialog>([&](XViewConfigDialog* filter) {
                settle();
                where = placeProblem(filter, window.get());
                filter->reject();
            });
            page->onViewConfig();
            QVERIFY2(where.isEmpty(), qPrintable(where));
            return;
        }
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        settle();
        // The window of the ledger that opened the editor, or of the command.
        const QString where = placeProblem(dialog.get(), dialog->parentWidget()->window());
        dialog->hide();
        QVERIFY2(where.isEmpty(), qPrintable(where));
    }

    void dateFieldsShowWideDates_data()
    {
        using Make = std::function<QDialog*(MainWindow*)>;
        QTest::addColumn<Make>("make");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("starting balance") << Make([](MainWindow* w) {
            static AccountProperties properties;
            properties = AccountProperties();
            return new AccountPropertiesDialog(&properties, true, w);
        }) << QStringList{"startDate"};
        QTest::newRow("editor, simple")
            << Make([](MainWindow* w) { return editorOfKind(w, XTemplateForm::Kind::Simple); })
            << QStringList{"date"};
        QTest::newRow("editor, transfer") << Make([](MainWindow* w) {
            QDialog* editor = editorOfKind(w, XTemplateForm::Kind::Transfer);
            part<QComboBox>(editor, "xType")->setCurrentIndex(int(XTemplateForm::Kind::Transfer));
            return editor;
        }) << QStringList{"date", "xferDateTo"};
        QTest::newRow("view filter") << Make([](MainWindow* w) {
            static XViewFilterData filter;
            filter = XViewFilterData();
            return new XViewConfigDialog(&filter, w);
        }) << QStringList{"editDay", "editDateFrom", "editDateTo"};
        QTest::newRow("account balance report") << Make([](MainWindow* w) {
            return new AccountBalanceDialog(w->accountListWidget()->listView->model(), w);
        }) << QStringList{"editDate"};
        QTest::newRow("envelope activity report") << Make([](MainWindow* w) {
            return new EnvelopeActivityDialog(w->envelopeListWidget()->view->model(), w);
        }) << QStringList{"editFrom", "editTo"};
    }

    // Every date field shows the widest date of the year whole: a long month name and a
    // two-digit day.
    void dateFieldsShowWideDates()
    {
        QFETCH(std::function<QDialog*(MainWindow*)>, make);
        QFETCH(QStringList, fields);
        auto window = shownWindow();
        QVERIFY(window);
        std::unique_ptr<QDialog> dialog(make(window.get()));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        settle();
        QStringList cut;
        for (const QString& name : fields) {
            auto* field = dialog->findChild<QLineEdit*>(name);
            QVERIFY2(field, qPrintable(name));
            for (int month = 1; month <= 12; ++month) {
                field->setText(writeDateField(QDate(2026, month, 28)));
                if (!showsWhole(field))
                    cut << QStringLiteral("%1 cuts %2 (%3 wide)")
                               .arg(name, field->text())
                               .arg(field->width());
            }
        }
        dialog->hide();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    void dialogsFit_data()
    {
        using Make = std::function<QDialog*(MainWindow*)>;
        QTest::addColumn<Make>("make");
        for (int page = 0; page < 5; ++page)
            QTest::addRow("settings, page %d", page)
                << Make([page](MainWindow* w) { return new ConfigDialog(page, w); });
        QTest::newRow("import") << Make([](MainWindow* w) { return new XImportDialog(w); });
        QTest::newRow("import, account chosen") << Make([](MainWindow* w) {
            auto* dialog = new XImportDialog(w);
            dialog->comboAct->setCurrentIndex(1);
            return dialog;
        });
        const struct
        {
            const char* name;
            XTemplateForm::Kind kind;
        } kinds[] = {
            {"simple", XTemplateForm::Kind::Simple},
            {"transfer", XTemplateForm::Kind::Transfer},
            {"account multiple", XTemplateForm::Kind::AccountMultiple},
            {"envelope multiple", XTemplateForm::Kind::EnvelopeMultiple},
        };
        for (const auto& k : kinds) {
            const XTemplateForm::Kind kind = k.kind;
            QTest::addRow("editor, %s", k.name)
                << Make([kind](MainWindow* w) { return editorOfKind(w, kind); });
            QTest::addRow("template editor, %s", k.name) << Make([kind](MainWindow* w) {
                static XTemplate tmpl;
                tmpl = XTemplate();
                tmpl.type = Simple;
                auto* editor = new XTemplateDialog(&tmpl, w);
                editor->setProperty(kindOnceShown, int(kind));
                return editor;
            });
        }
        QTest::newRow("allocation plan") << Make([](MainWindow* w) { return new APlanDialog(w); });
        QTest::newRow("new account") << Make([](MainWindow* w) {
            static AccountProperties properties;
            properties = AccountProperties();
            return new AccountPropertiesDialog(&properties, true, w);
        });
        QTest::newRow("account properties") << Make([](MainWindow* w) {
            static AccountProperties properties;
            properties =
                AccountProperties{QStringLiteral("Student Checking"), Checking, QString(), QString()};
            return new AccountPropertiesDialog(&properties, false, w);
        });
        QTest::newRow("envelope properties") << Make([](MainWindow* w) {
            static EnvelopeProperties properties;
            properties = EnvelopeProperties();
            properties.name = QStringLiteral("Rent and Utilities");
            return new EnvelopePropertiesDialog(&properties, false, w);
        });
        QTest::newRow("account balance report") << Make([](MainWindow* w) {
            return new AccountBalanceDialog(w->accountListWidget()->listView->model(), w);
        });
        QTest::newRow("envelope activity report") << Make([](MainWindow* w) {
            return new EnvelopeActivityDialog(w->envelopeListWidget()->view->model(), w);
        });
        QTest::newRow("envelope summary report") << Make([](MainWindow* w) {
            return new EnvelopeSummaryDialog(w->envelopeListWidget()->view->model(), w);
        });
        QTest::newRow("view filter") << Make([](MainWindow* w) {
            static XViewFilterData filter;
            filter = XViewFilterData();
            return new XViewConfigDialog(&filter, w);
        });
        QTest::newRow("search and replace") << Make([](MainWindow* w) {
            static XSearchReplaceInfo info;
            info = XSearchReplaceInfo();
            return new XSearchReplaceDialog(w, &info);
        });
    }

    // Every dialog fits the screen's available area, its buttons inside it; what does not
    // fit scrolls.
    void dialogsFit()
    {
        QFETCH(std::function<QDialog*(MainWindow*)>, make);
        auto window = shownWindow();
        QVERIFY(window);
        std::unique_ptr<QDialog> dialog(make(window.get()));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        settle();
        if (dialog->property(kindOnceShown).isValid()) {
            part<QComboBox>(dialog.get(), "xType")->setCurrentIndex(dialog->property(kindOnceShown).toInt());
            settle();
        }
        QStringList problems = fitProblems(dialog.get());
        // What holds the fields is no stop of Tab: no press of it lands on nothing.
        for (QAbstractScrollArea* area : dialog->findChildren<QAbstractScrollArea*>()) {
            if (area->isVisibleTo(dialog.get()) && (area->focusPolicy() & Qt::TabFocus)
                && !qobject_cast<QAbstractItemView*>(area) && !area->inherits("QTextEdit")
                && !area->inherits("QPlainTextEdit"))
                problems << QStringLiteral("%1 takes the focus by Tab").arg(nameOf(area));
        }
        dialog->hide();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char** argv)
{
    QList<char*> arguments(argv, argv + argc);
    if (argc > 1 && qstrncmp(argv[1], "--screen=", 9) == 0) {
        if (std::sscanf(argv[1] + 9, "%dx%d@%d", &gScreen.width, &gScreen.height, &gScreen.dpi) != 3)
            return 2;
        arguments.removeAt(1);
    }
    int count = int(arguments.size());
    QTemporaryDir config;
    if (!testsupport::useOffscreenScreen(config.path(), gScreen.width, gScreen.height, gScreen.dpi))
        return 1;
    // As the program itself starts: a desktop of large fonts keeps whole device pixels.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    QApplication app(count, arguments.data());
    Q_INIT_RESOURCE(velmora);
    TestScreenFit test;
    return QTest::qExec(&test, count, arguments.data());
}

#include "tst_screenfit.moc"
