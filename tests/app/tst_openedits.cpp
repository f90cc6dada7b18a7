// What the user typed and has not yet left: an open ledger cell, an unfinished field of the
// transaction editor, a split line's cell. Every command finishes the edit first, as if the
// user had left it, and stores what the user saw, or refuses the edit and runs nothing.
// Also Return in a split line, an emptied split, a new transfer's second date and the
// ledger's Delete on a split's line.

#include "app/maintabview.h"
#include "app/mainwindow.h"
#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "ledger/xaccountview.h"
#include "panes/accountlistview.h"
#include "panes/accountlistwidget.h"
#include "ledger/xenvelopeview.h"
#include "ledger/xitemdialog.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "model/velmoradata.h"
#include "templates/xtemplatedialog.h"
#include "tests/ledger/celledit.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/whenmodal.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString emptySplitText = QStringLiteral(
    "A split needs at least one line with an amount. Add a line and give it an amount, or choose "
    "another kind of transaction.");

// Answers every message box while it lives, with Save, Yes or OK, whichever the box has first,
// and a file dialog with the path given; records each box's title and text.
class Answerer
{
public:
    explicit Answerer(QString saveAsPath = QString())
        : path(std::move(saveAsPath))
    {
        QObject::connect(&poll, &QTimer::timeout, [this]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                dialog->selectFile(path);
                static_cast<QDialog*>(dialog)->accept();
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            titles << box->windowTitle();
            texts << box->text();
            for (QMessageBox::StandardButton b : {QMessageBox::Save, QMessageBox::Yes, QMessageBox::Ok}) {
                if (QAbstractButton* button = box->button(b)) {
                    QTimer::singleShot(0, button, &QAbstractButton::click);
                    return;
                }
            }
            QTimer::singleShot(0, box->buttons().value(0), &QAbstractButton::click);
        });
        poll.start(0);
    }

    QStringList titles;
    QStringList texts;

private:
    QString path;
    QTimer poll;
};

// Moves the activation as a window manager does while it lives: a window shown is made
// active, and the window under it when it goes, so that the focus leaves the field that
// opened a box and comes back to it.
class WindowManager : public QObject
{
public:
    explicit WindowManager(QWidget* main)
        : main(main)
    {
        qApp->installEventFilter(this);
    }
    ~WindowManager() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show)
            QApplication::setActiveWindow(box);
        else if (box && event->type() == QEvent::Hide)
            QApplication::setActiveWindow(main);
        return false;
    }

private:
    QWidget* main;
};

// Every record of a store, field by field (the records' padding holds no data).
QStringList storeBytes(const VelmoraData& doc)
{
    QStringList records;
    for (qint32 xid = 0; xid < doc.manager.slotCount(); ++xid) {
        const XData& d = doc.manager.data(xid);
        records << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
                       .arg(d.xid)
                       .arg(d.type)
                       .arg(d.account)
                       .arg(d.envelope)
                       .arg(d.mom)
                       .arg(d.counterpart)
                       .arg(d.date.toString(Qt::ISODate))
                       .arg(d.actCleared)
                       .arg(d.envCleared)
                       .arg(d.amount)
                       .arg(XData::text(d.pyto),
                            XData::text(d.code) + QLatin1Char('|') + XData::text(d.memo));
    }
    return records;
}

QStringList fileStoreBytes(const QString& path)
{
    VelmoraData copy;
    copy.load(path);
    return storeBytes(copy);
}

QLineEdit* openCellEditor(QAbstractItemView* view)
{
    for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Types into a cell as a user does: the first key opens the editor, the rest go into it.
void typeIntoCell(QAbstractItemView* view, const QModelIndex& index, const QString& text)
{
    view->setFocus(Qt::OtherFocusReason);
    view->setCurrentIndex(index);
    QTest::keyClick(view, text.at(0).toLatin1());
    QLineEdit* editor = openCellEditor(view);
    QVERIFY(editor);
    QTest::keyClicks(editor, text.mid(1));
    QCOMPARE(editor->text(), text);
}

// Types into a form field without leaving it.
void typeIntoField(QLineEdit* field, const QString& text)
{
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    QTest::keyClicks(field, text);
}

} // namespace

class TestOpenEdits : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QTemporaryDir> dir;
    MainTabView* tabs = nullptr;
    QString path;
    qint32 cash = -1;
    qint32 bank = -1;
    qint32 food = -1;
    qint32 rent = -1;
    qint32 pay = -1;
    qint32 market = -1;
    qint32 baker = -1;

    VelmoraData& doc() { return window->document; }

    qint32 simple(qint32 account, qint32 envelope, int day, qint64 amount, const QString& pyto)
    {
        return testsupport::BudgetFixture::addSimple(doc(), account, envelope, QDate(2024, 6, day), amount,
                                                     pyto);
    }

    // A split of Cash: line types and amounts, each line in its own envelope or account.
    qint32 split(const QList<std::tuple<qint32, qint32, qint64>>& lines)
    {
        XTemplate t;
        t.type = ActMult;
        t.account = cash;
        t.date = QDate(2024, 6, 4);
        t.pyto = QStringLiteral("Split");
        for (const auto& [type, node, amount] : lines) {
            XTemplate line;
            line.type = type;
            if (type == ActMultKid)
                line.envelope = node;
            else
                line.account = node;
            line.amount = amount;
            t.amount += amount;
            t.actKidList.append(line);
        }
        return doc().manager.createItem(t)->xid();
    }

    XTableView* openAccount(qint32 id)
    {
        tabs->openAccountView(id, XViewFilterMode::ViewAll);
        return qobject_cast<XAccountView*>(tabs->currentWidget())->tableView;
    }

    XTableView* openEnvelope(qint32 id)
    {
        tabs->openEnvelopeView(id, XViewFilterMode::ViewAll);
        return qobject_cast<XEnvelopeView*>(tabs->currentWidget())->tableView;
    }

    static XModel* modelOf(XTableView* view)
    {
        return qobject_cast<XModel*>(static_cast<QTableView*>(view)->model());
    }

    static QModelIndex cellOf(XTableView* view, qint32 xid, XDataField field)
    {
        qint64 row = 0;
        if (!modelOf(view)->rows.find(xid, row))
            return QModelIndex();
        return modelOf(view)->index(int(row), XModel::fieldColumn(field));
    }

    // The transaction editor as the ledger opens it, shown and active.
    std::unique_ptr<XItemDialog> openEditor(XTableView* view, qint32 xid, XTemplateType kind = Simple)
    {
        XTemplate tmpl = modelOf(view)->newTemplate;
        if (xid == -1)
            tmpl.type = kind;
        auto dialog = std::make_unique<XItemDialog>(xid, tmpl, view, XDataField::Code, window.get());
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        if (!QTest::qWaitForWindowActive(dialog.get()))
            qWarning("the editor did not become active");
        return dialog;
    }

    static void clickButton(QDialogButtonBox* box, QDialogButtonBox::StandardButton which)
    {
        QTest::mouseClick(box->button(which), Qt::LeftButton);
    }

private slots:
    void init()
    {
        setOvToday(QDate(2024, 6, 15));
        dir = std::make_unique<QTemporaryDir>();
        path = dir->filePath(QStringLiteral("budget.vmq"));
        window = std::make_unique<MainWindow>();
        window->init();
        doc().settings.appSettings.clear();
        AccountList& accounts = doc().accounts;
        cash = accounts.insertAccount(0, Cash, 0);
        accounts.accountById(cash)->setName(QStringLiteral("Cash"));
        bank = accounts.insertAccount(0, Checking, 1);
        accounts.accountById(bank)->setName(QStringLiteral("Bank"));
        EnvelopeList& envelopes = doc().envelopes;
        food = envelopes.insertEnvelope(0, 0);
        envelopes.envelopeById(food)->setName(QStringLiteral("Food"));
        rent = envelopes.insertEnvelope(0, 1);
        envelopes.envelopeById(rent)->setName(QStringLiteral("Rent"));
        pay = simple(cash, food, 1, 10000, QStringLiteral("Pay"));
        market = simple(cash, food, 2, -2500, QStringLiteral("Market"));
        baker = simple(cash, food, 3, -1000, QStringLiteral("Baker"));
        window->fileSession().setCurrentPath(path);
        QVERIFY(window->saveFile(false));
        doc().setModified(false);
        tabs = window->mainTabView();
        window->resize(1200, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        // A cell editor still open would commit into a document already gone.
        tabs->closeAllTabs();
        window.reset();
        dir.reset();
        setOvToday(QDate());
    }

    // An amount typed into a ledger cell whose editor is still open, then a command: the
    // amount is stored, and what the command writes is what the ledger showed.
    void ledgerCellBeforeCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("writesFile");
        QTest::newRow("close") << "close" << QStringList{"Save File?"} << true;
        QTest::newRow("Ctrl+S") << "save" << QStringList() << true;
        QTest::newRow("F5") << "refresh" << QStringList() << false;
        QTest::newRow("filter button") << "filter" << QStringList() << false;
        QTest::newRow("Ctrl+Return opens the editor") << "editor" << QStringList() << false;
        QTest::newRow("Print > Copy Ledger to Clipboard") << "copy" << QStringList() << false;
    }

    void ledgerCellBeforeCommand()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, boxes);
        QFETCH(bool, writesFile);
        openAccount(bank);
        XTableView* view = openAccount(cash);
        typeIntoCell(view, cellOf(view, market, XDataField::Payment), QStringLiteral("30"));

        const QString target =
            command == QLatin1String("saveAs") ? dir->filePath(QStringLiteral("as.vmq")) : path;
        Answerer answers(target);
        QLineEdit* editor = openCellEditor(view);
        if (command == QLatin1String("close")) {
            QVERIFY(window->close());
        } else if (command == QLatin1String("save")) {
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        } else if (command == QLatin1String("saveAs")) {
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (command == QLatin1String("editor")) {
            QString shown;
            testsupport::whenModal<XItemDialog>([&shown](XItemDialog* d) {
                shown = d->payment->text();
                d->reject();
            });
            QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
            QCOMPARE(shown, QStringLiteral("30.00"));
        } else if (command == QLatin1String("filter")) {
            QTest::mouseClick(tabs->currentWidget()->findChild<QToolButton*>(QStringLiteral("btnAll")),
                              Qt::LeftButton);
        } else if (command == QLatin1String("copy")) {
            QTimer::singleShot(0, []() {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                menu->actions().value(3)->trigger();
                menu->close();
            });
            QTest::mouseClick(tabs->currentWidget()->findChild<QToolButton*>(QStringLiteral("btnPrint")),
                              Qt::LeftButton);
            QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("30.00")));
        } else {
            QTest::keyClick(editor, Qt::Key_F5);
        }
        QTest::qWait(20);

        QCOMPARE(answers.titles, boxes);
        QCOMPARE(doc().manager.data(market).amount, qint64(-3000));
        if (writesFile) {
            QCOMPARE(fileStoreBytes(target), storeBytes(doc()));
            QVERIFY(!doc().modified);
        }
    }

    // A name typed over an account's in the pane, its editor still open, then Ctrl+S: the
    // file holds the new name.
    void paneRenameBeforeSave()
    {
        QAbstractItemView* tree = window->accountListWidget()->listView;
        QAbstractItemModel* names = tree->model();
        const QModelIndexList found =
            names->match(names->index(0, 0), Qt::DisplayRole, QStringLiteral("Cash"), 1,
                         Qt::MatchRecursive | Qt::MatchStartsWith);
        QCOMPARE(found.size(), 1);
        tree->setFocus(Qt::OtherFocusReason);
        tree->setCurrentIndex(found.first());
        tree->edit(found.first());
        QLineEdit* editor = openCellEditor(tree);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Wallet"));
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(doc().accounts.accountById(cash)->name, QStringLiteral("Wallet"));
        VelmoraData copy;
        copy.load(path);
        QCOMPARE(copy.accounts.accountById(cash)->name, QStringLiteral("Wallet"));
        QVERIFY(!doc().modified);
    }

    // A text the cell refuses, then a command: the command does not run, the message says
    // why, and the editor stays open with the text for the user to mend or undo.
    void refusedCellStopsCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("close") << "close";
        QTest::newRow("Ctrl+S") << "save";
        QTest::newRow("Save As") << "saveAs";
        QTest::newRow("Revert") << "revert";
        QTest::newRow("F5") << "refresh";
        QTest::newRow("tab switch") << "tab";
        QTest::newRow("Ctrl+W") << "closeTab";
    }

    void refusedCellStopsCommand()
    {
        QFETCH(QString, command);
        openAccount(bank);
        XTableView* view = openAccount(cash);
        // A change a Save would write and a Revert would undo.
        doc().manager.item(baker)->setField(XDataField::Pyto, QStringLiteral("Bakery"));
        typeIntoCell(view, cellOf(view, market, XDataField::Date), QStringLiteral("no date"));
        const QStringList fileBefore = fileStoreBytes(path);

        Answerer answers(dir->filePath(QStringLiteral("as.vmq")));
        QLineEdit* editor = openCellEditor(view);
        if (command == QLatin1String("close")) {
            QVERIFY(!window->close());
        } else if (command == QLatin1String("save")) {
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        } else if (command == QLatin1String("saveAs")) {
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (command == QLatin1String("revert")) {
            window->doFileRevert();
        } else if (command == QLatin1String("refresh")) {
            QTest::keyClick(editor, Qt::Key_F5);
        } else if (command == QLatin1String("tab")) {
            QTabBar* bar = tabs->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        } else {
            QTest::keyClick(editor, Qt::Key_W, Qt::ControlModifier);
        }
        QTest::qWait(20);

        // One box, naming what is wrong with the date.
        QCOMPARE(answers.titles, QStringList{"Transaction Error"});
        QCOMPARE(answers.texts, QStringList{notADateMessage(QStringLiteral("no date"))});
        QVERIFY(window->isVisible());
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(fileStoreBytes(path), fileBefore);
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("as.vmq"))));
        QCOMPARE(doc().manager.item(baker)->getField(XDataField::Pyto).toString(), QStringLiteral("Bakery"));
        QCOMPARE(doc().manager.item(market)->getField(XDataField::Date).toDate(), QDate(2024, 6, 2));
        QLineEdit* still = openCellEditor(view);
        QVERIFY(still);
        QCOMPARE(still->text(), QStringLiteral("no date"));
    }

    // A deposit typed over a payment in the editor, the field not left, then a button that
    // takes no focus: the button acts on the deposit.
    void editorButtonsTakeTheTypedAmount_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("Next") << "next" << QStringList{"Transaction Changed"};
        QTest::newRow("Prev") << "prev" << QStringList{"Transaction Changed"};
        QTest::newRow("New") << "new" << QStringList{"Transaction Changed"};
        QTest::newRow("Clone") << "clone" << QStringList();
    }

    void editorButtonsTakeTheTypedAmount()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, boxes);
        XTableView* view = openAccount(cash);
        auto d = openEditor(view, market);
        typeIntoField(d->deposit, QStringLiteral("40"));
        Answerer answers;
        QToolButton* b = button == QLatin1String("next")   ? d->buttonNext
                         : button == QLatin1String("prev") ? d->buttonPrev
                         : button == QLatin1String("new")  ? d->buttonNew
                                                           : d->buttonClone;
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::qWait(20);
        QCOMPARE(answers.titles, boxes);
        if (button == QLatin1String("clone")) {
            QVERIFY(d->xid != market && d->xid != -1);
            QCOMPARE(doc().manager.data(d->xid).amount, qint64(4000));
            QCOMPARE(doc().manager.data(market).amount, qint64(-2500));
        } else {
            QCOMPARE(doc().manager.data(market).amount, qint64(4000));
        }
    }

    // An amount typed into a split line's cell, the editor open, then Add Item: the new line
    // makes up what the typed amount leaves of the total.
    void addItemTakesTheOpenCell()
    {
        XTableView* view = openAccount(cash);
        const qint32 xid = split({{ActMultKid, food, -3000}});
        auto d = openEditor(view, xid);
        XTemplateMultView* lines = d->actMultView;
        typeIntoCell(lines, lines->model->index(0, 3), QStringLiteral("12"));
        QToolButton* add = d->btnAddActMultItem->isVisible() ? d->btnAddActMultItem : d->btnAddActMultEnvItem;
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(d->actKidList.size(), 2);
        QCOMPARE(d->actKidList.at(0).amount, qint64(-1200));
        QCOMPARE(d->actKidList.at(1).amount, qint64(-1800));
        Answerer answers;
        clickButton(d->buttonBox, QDialogButtonBox::Close);
        QCOMPARE(answers.titles, QStringList());
        const XTemplate stored(*doc().manager.item(xid));
        QCOMPARE(stored.actKidList.size(), 2);
        QCOMPARE(stored.amount, qint64(-3000));
    }

    // Return in a split line's cell ends that cell and moves on; it never saves the
    // transaction or accepts the template, however often it is pressed.
    void returnInSplitLineMovesOn_data()
    {
        QTest::addColumn<bool>("templateEditor");
        QTest::newRow("transaction editor") << false;
        QTest::newRow("template editor") << true;
    }

    void returnInSplitLineMovesOn()
    {
        QFETCH(bool, templateEditor);
        XTableView* view = openAccount(cash);
        XTemplate pattern;
        pattern.type = ActMult;
        pattern.name = QStringLiteral("Pattern");
        pattern.account = cash;
        std::unique_ptr<QDialog> dialog;
        XTemplateMultView* lines = nullptr;
        QList<XTemplate>* kept = nullptr;
        if (templateEditor) {
            auto editor = std::make_unique<XTemplateDialog>(&pattern, window.get());
            lines = editor->actMultView;
            kept = &editor->actLines;
            dialog = std::move(editor);
            dialog->show();
            QApplication::setActiveWindow(dialog.get());
            QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        } else {
            auto editor = openEditor(view, -1, ActMult);
            lines = editor->actMultView;
            kept = &editor->actKidList;
            dialog = std::move(editor);
        }
        QToolButton* add = dialog->findChild<QToolButton*>(QStringLiteral("btnAddActMultItem"));
        if (!add->isVisible())
            add = dialog->findChild<QToolButton*>(QStringLiteral("btnAddActMultEnvItem"));
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(kept->size(), 1);
        const QStringList before = storeBytes(doc());
        Answerer answers;
        typeIntoCell(lines, lines->model->index(0, 2), QStringLiteral("Rent"));
        celledit::leaveEditor(lines, QModelIndex(), celledit::ByReturn);
        QCOMPARE(kept->value(0).envelope, rent);
        QCOMPARE(lines->currentIndex(), lines->model->index(0, 3));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(lines, Qt::Key_Return);
        QTest::qWait(20);
        QCOMPARE(answers.titles, QStringList());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), 0);
        QCOMPARE(storeBytes(doc()), before);
        QCOMPARE(pattern.actKidList.size(), 0);
    }

    // A new split line's envelope typed as a name that is no envelope, then a way out of the
    // cell: one box says why, nothing is stored (the line is not booked to the top envelope),
    // and the cell keeps the typed text with the focus in it; Escape then gives the line the
    // envelope it had.
    void refusedSplitNameStaysInItsCell_data()
    {
        QTest::addColumn<QString>("ending");
        // Whether the box and the button take the focus as under a window manager; without
        // it the click leaves the cell's editor open and unfinished.
        QTest::addColumn<bool>("activation");
        QTest::newRow("Save & Close") << "close" << true;
        QTest::newRow("Save & Close, the editor left open") << "close" << false;
        QTest::newRow("Save & New") << "new" << true;
        QTest::newRow("Return") << "return" << true;
        QTest::newRow("Tab") << "tab" << true;
        QTest::newRow("Return, then Escape") << "escape" << true;
    }

    void refusedSplitNameStaysInItsCell()
    {
        QFETCH(QString, ending);
        QFETCH(bool, activation);
        XTableView* view = openAccount(cash);
        auto d = openEditor(view, -1, ActMult);
        XTemplateMultView* lines = d->actMultView;
        QToolButton* add = d->btnAddActMultItem->isVisible() ? d->btnAddActMultItem : d->btnAddActMultEnvItem;
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(d->actKidList.size(), 1);
        typeIntoCell(lines, lines->model->index(0, 3), QStringLiteral("15"));
        celledit::leaveEditor(lines, QModelIndex(), celledit::ByReturn);
        QCOMPARE(d->actKidList.value(0).amount, qint64(-1500));
        const QString had = lines->model->index(0, 2).data().toString();
        const qint32 hadEnvelope = d->actKidList.value(0).envelope;
        const QStringList before = storeBytes(doc());
        const qint64 topBalance = doc().envelopes.envelopeById(0)->ownBalance;

        Answerer answers;
        std::optional<WindowManager> manager;
        if (activation)
            manager.emplace(d.get());
        typeIntoCell(lines, lines->model->index(0, 2), QStringLiteral("Fod"));
        QLineEdit* cell = openCellEditor(lines);
        if (ending == QLatin1String("close"))
            clickButton(d->buttonBox, QDialogButtonBox::Close);
        else if (ending == QLatin1String("new"))
            clickButton(d->buttonBox, QDialogButtonBox::Ok);
        else if (ending == QLatin1String("tab"))
            QTest::keyClick(cell, Qt::Key_Tab);
        else
            QTest::keyClick(cell, Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(answers.titles, QStringList{"Transaction Error"});
        QVERIFY2(answers.texts.value(0).contains(QStringLiteral("\"Fod\"")),
                 qPrintable(answers.texts.value(0)));
        QVERIFY(d->isVisible());
        QCOMPARE(storeBytes(doc()), before);
        QCOMPARE(doc().envelopes.envelopeById(0)->ownBalance, topBalance);
        // The box has gone; its opener is active again.
        QApplication::setActiveWindow(d.get());
        QLineEdit* still = openCellEditor(lines);
        QVERIFY(still);
        QCOMPARE(still->text(), QStringLiteral("Fod"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(still));
        QCOMPARE(lines->currentIndex(), lines->model->index(0, 2));
        // No list of names opens over the cell once the box has gone.
        QTest::qWait(20);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        if (ending != QLatin1String("escape"))
            return;
        // The key goes where the keyboard's keys go: to a list open over the cell, if any.
        QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                          : QApplication::focusWidget(),
                        Qt::Key_Escape);
        QTest::qWait(20);
        QCOMPARE(answers.titles.size(), 1);
        QVERIFY(d->isVisible());
        QCOMPARE(openCellEditor(lines), nullptr);
        QCOMPARE(lines->model->index(0, 2).data().toString(), had);
        QCOMPARE(d->actKidList.value(0).envelope, hadEnvelope);
    }

    // A split left with no line, or only with lines of nothing, is not stored.
    void emptySplitIsRefused_data()
    {
        QTest::addColumn<bool>("deleteLines");
        QTest::newRow("every line deleted") << true;
        QTest::newRow("every line 0.00") << false;
    }

    void emptySplitIsRefused()
    {
        QFETCH(bool, deleteLines);
        XTableView* view = openAccount(cash);
        const qint32 xid = split({{ActMultKid, food, -2000}, {ActMultKid, rent, -1200}});
        auto d = openEditor(view, xid);
        XTemplateMultView* lines = d->actMultView;
        for (int row = 1; row >= 0; --row) {
            if (deleteLines) {
                lines->setCurrentIndex(lines->model->index(row, 1));
                QTest::mouseClick(d->btnDelActMultItem, Qt::LeftButton);
            } else {
                typeIntoCell(lines, lines->model->index(row, 3), QStringLiteral("0"));
                celledit::leaveEditor(lines, QModelIndex(), celledit::ByTab);
            }
        }
        const QStringList before = storeBytes(doc());
        Answerer answers;
        clickButton(d->buttonBox, QDialogButtonBox::Close);
        QTest::qWait(20);
        QCOMPARE(answers.texts, QStringList{emptySplitText});
        QVERIFY(d->isVisible());
        QCOMPARE(storeBytes(doc()), before);
    }

    // A new transfer whose first date is typed before its amount: the second side takes the
    // same date, unless the user gave it one.
    void transferSecondDateFollows_data()
    {
        QTest::addColumn<bool>("accounts");
        QTest::addColumn<QDate>("secondTyped");
        QTest::addColumn<QDate>("second");
        QTest::newRow("accounts") << true << QDate() << QDate(2024, 6, 4);
        QTest::newRow("envelopes") << false << QDate() << QDate(2024, 6, 4);
        QTest::newRow("second typed") << true << QDate(2024, 6, 10) << QDate(2024, 6, 10);
    }

    void transferSecondDateFollows()
    {
        QFETCH(bool, accounts);
        QFETCH(QDate, secondTyped);
        QFETCH(QDate, second);
        XTableView* view = openAccount(cash);
        auto d = openEditor(view, -1, Xfer);
        // Only the pair of the row's kind is ticked.
        if (d->cbAccountXfer->isChecked() != accounts)
            QTest::mouseClick(d->cbAccountXfer, Qt::LeftButton);
        if (d->cbEnvelopeXfer->isChecked() == accounts)
            QTest::mouseClick(d->cbEnvelopeXfer, Qt::LeftButton);
        QCOMPARE(d->cbAccountXfer->isChecked(), accounts);
        QCOMPARE(d->cbEnvelopeXfer->isChecked(), !accounts);
        d->xferAccountFrom->setText(QStringLiteral("Cash"));
        d->xferAccountTo->setText(QStringLiteral("Bank"));
        d->xferEnvelopeFrom->setText(QStringLiteral("Food"));
        d->xferEnvelopeTo->setText(QStringLiteral("Rent"));
        if (secondTyped.isValid()) {
            typeIntoField(d->xferDateTo, writeDateField(secondTyped));
            QTest::keyClick(d->xferDateTo, Qt::Key_Tab);
        }
        typeIntoField(d->date, writeDateField(QDate(2024, 6, 4)));
        QTest::keyClick(d->date, Qt::Key_Tab);
        typeIntoField(d->payment, QStringLiteral("10"));
        QTest::keyClick(d->payment, Qt::Key_Tab);
        Answerer answers;
        clickButton(d->buttonBox, QDialogButtonBox::Close);
        QTest::qWait(20);
        QCOMPARE(answers.texts.join("; "), QString());
        QVERIFY(d->xid != -1);
        const XTemplate stored(*doc().manager.item(d->xid));
        QCOMPARE(stored.date, QDate(2024, 6, 4));
        QCOMPARE(stored.date2, second);
    }

    // The ledger's Delete on one line of a split deletes the whole split, as the editor
    // does, and its question says so.
    void ledgerDeleteOfASplitLine_data()
    {
        QTest::addColumn<bool>("envelopeLedger");
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("envelope ledger, Ctrl+Delete") << true << false;
        QTest::newRow("envelope ledger, context menu") << true << true;
        QTest::newRow("transfer account's ledger, Ctrl+Delete") << false << false;
    }

    void ledgerDeleteOfASplitLine()
    {
        QFETCH(bool, envelopeLedger);
        QFETCH(bool, byMenu);
        const qint32 xid =
            split({{ActMultKid, food, -2000}, {ActMultKid, rent, -700}, {ActMultKidXfer, bank, -500}});
        const XTemplate whole(*doc().manager.item(xid));
        XTableView* view = envelopeLedger ? openEnvelope(rent) : openAccount(bank);
        qint32 lineXid = -1;
        for (const XTemplate& line : whole.actKidList)
            if (line.type == (envelopeLedger ? ActMultKid : ActMultKidXfer)
                && (!envelopeLedger || line.envelope == rent))
                lineXid = line.xid;
        QVERIFY(lineXid != -1);
        view->setFocus(Qt::OtherFocusReason);
        view->setCurrentIndex(cellOf(view, lineXid, XDataField::Pyto));
        Answerer answers;
        if (byMenu) {
            QTimer::singleShot(0, []() {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                menu->actions().value(0)->trigger();
                menu->close();
            });
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                    view->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(view->viewport(), &event);
        } else {
            QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
        }
        QTest::qWait(20);
        QCOMPARE(answers.titles, QStringList{"Confirm Delete"});
        QCOMPARE(answers.texts,
                 QStringList{"This row is one line of a split of 3 lines totalling -32.00. Are you sure you "
                             "would like to delete the whole split with all its lines?"});
        for (qint32 record :
             {xid, whole.actKidList.at(0).xid, whole.actKidList.at(1).xid, whole.actKidList.at(2).xid})
            QCOMPARE(doc().manager.data(record).type, 0);
    }
};

QTEST_MAIN(TestOpenEdits)
#include "tst_openedits.moc"
