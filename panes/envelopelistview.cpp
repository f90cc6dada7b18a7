#include "panes/envelopelistview.h"

#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "model/settingskeys.h"
#include "model/xfilter.h"
#include "model/xtemplate.h"
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistwidget.h"
#include "panes/envelopepropertiesdialog.h"
#include "panes/envelopeselectdialog.h"
#include "shell/maintabviewface.h"
#include "shell/mainwindowface.h"
#include "shell/messageboxdialog.h"
#include "shell/selectdatedialog.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>

namespace {

const int watchdogColumnWidth = 31;

const QString keyWatchdogWarnings = SettingsKeys::name(SettingsKeys::EnvelopeListWatchdogWarnings);

EnvelopeList& envelopeTree()
{
    return document().envelopes;
}

} // namespace

EnvelopeListView::EnvelopeListView(QWidget* parent)
    : TreeListView(QStringLiteral("EnvelopeListView"),
                   {SettingsKeys::EnvelopeListDisplayBalance, SettingsKeys::EnvelopeListDisplayRecBalance,
                    SettingsKeys::EnvelopeListAlternateColors},
                   2, parent)
{
    setUpView(QStringLiteral("envelopeView"));
    connect(&envelopeTree(), &EnvelopeList::reloaded, this, [this]() { treeReloaded = true; });
}

EnvelopeListView::~EnvelopeListView() = default;

EnvelopeListModel* EnvelopeListView::paneModel() const
{
    return qobject_cast<EnvelopeListModel*>(model());
}

void EnvelopeListView::loadSettings()
{
    TreeListView::loadSettings();
    displayWatchdogs =
        SettingsKeys::value(document().settings, SettingsKeys::EnvelopeListDisplayWatchdogs).toBool();
}

void EnvelopeListView::saveSettings()
{
    TreeListView::saveSettings();
    SettingsKeys::setValue(document().settings, SettingsKeys::EnvelopeListDisplayWatchdogs, displayWatchdogs);
}

// The visible columns fill the viewport exactly: the watchdog column keeps its fixed width,
// the two money columns are equally wide, and the name takes the rest.
void EnvelopeListView::applyColumnWidths()
{
    double total = colWidthLabel;
    if (displayBalance)
        total += colWidthMoney;
    if (displayRecBalance)
        total += colWidthMoney;
    const int width = viewport()->width();
    resizing = true;
    const int share = total > 0 ? int(width * colWidthMoney / total) : 0;
    int money = share;
    if (displayBalance)
        money = int(moneyWidth(share, 2));
    if (displayRecBalance)
        money = qMax(money, int(moneyWidth(share, 3)));
    int label = width;
    if (displayBalance)
        label -= money;
    if (displayRecBalance)
        label -= money;
    if (displayWatchdogs)
        label -= watchdogColumnWidth;
    setColumnWidth(0, label);
    setColumnWidth(1, watchdogColumnWidth);
    setColumnWidth(2, money);
    setColumnWidth(3, money);
    setColumnHidden(2, !displayBalance);
    setColumnHidden(3, !displayRecBalance);
    setColumnHidden(1, !displayWatchdogs);
    resizing = false;
}

void EnvelopeListView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // The watchdog column sorts by balance.
    const QString column = current.column() == 1
                               ? tr("Balance")
                               : model()->headerData(current.column(), Qt::Horizontal).toString();
    QMenu menu(tr("Menu"), this);
    menu.addAction(tr("&Insert Envelope"), this, &EnvelopeListView::onInsertEnvelope);
    menu.addAction(tr("&Delete Envelope"), this, &EnvelopeListView::onDeleteEnvelope);
    menu.addSeparator();
    menu.addAction(tr("Sort by %0 &Ascending").arg(column), this, &EnvelopeListView::doSortAscending);
    menu.addAction(tr("Sort by %0 &Descending").arg(column), this, &EnvelopeListView::doSortDescending);
    menu.addSeparator();
    menu.addAction(tr("&Zero Out"), this, &EnvelopeListView::onZeroEnvelopes);
    menu.addSeparator();
    menu.addAction(tr("&Edit Properties"), this, &EnvelopeListView::doEditProperties);
    menu.exec(event->globalPos());
}

void EnvelopeListView::onInsertEnvelope()
{
    setFocus(Qt::OtherFocusReason);
    EnvelopeListModel* envelopes = paneModel();
    if (!envelopes)
        return;
    if (!selectionModel()->hasSelection())
        setCurrentIndex(envelopes->index(0, 0));
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const qint32 parentId = TreeListModel::idOf(selected.first());
    if (envelopes->newEnvelope(parentId)) {
        const QModelIndex parentIndex = envelopes->indexOfId(parentId);
        expand(parentIndex);
        setCurrentIndex(parentIndex);
    }
}

void EnvelopeListView::onDeleteEnvelope()
{
    setFocus(Qt::OtherFocusReason);
    EnvelopeListModel* envelopes = paneModel();
    const QList<qint32> ids = selectedIds();
    if (!envelopes || ids.isEmpty())
        return;
    if (ids.contains(0)) {
        ovShowRefusal(this, {tr("Cannot Delete Envelope"), tr("You cannot delete the Root Envelope.")});
        return;
    }
    envelopes->deleteEnvelopes(ids);
    envelopes->restoreExpanded(this);
}

void EnvelopeListView::doEditProperties()
{
    setFocus(Qt::OtherFocusReason);
    forEachSelectedUntilCancel([](qint32 id) {
        EnvelopeProperties properties = envelopeTree().envelopeById(id)->properties();
        EnvelopePropertiesDialog dialog(&properties, false, gMainWindow);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The dialog may have run for long; look the envelope up again.
        envelopeTree().envelopeById(id)->setProperties(properties);
        return true;
    });
}

void EnvelopeListView::sortSelected(Qt::SortOrder order)
{
    setFocus(Qt::OtherFocusReason);
    EnvelopeListModel* envelopes = paneModel();
    if (!envelopes)
        return;
    const int column = currentIndex().column();
    // Sorting the root sorts every level; another envelope sorts its own children.
    for (const qint32 id : selectedIds())
        envelopes->sortGroup(id, column, order, id == 0);
}

void EnvelopeListView::doSortAscending()
{
    sortSelected(Qt::AscendingOrder);
}

void EnvelopeListView::doSortDescending()
{
    sortSelected(Qt::DescendingOrder);
}

void EnvelopeListView::onPrint()
{
    QMenu menu;
    menu.addAction(tr("Envelope Activity..."))->setData(1);
    menu.addAction(tr("Envelope Summary..."))->setData(2);
    connect(&menu, &QMenu::triggered, this, &EnvelopeListView::doPrintAction);
    QWidget* button = this;
    if (EnvelopeListWidget* pane = gMainWindow->envelopeListWidget())
        button = pane->buttonEnvPrintMenu;
    execMenuAtCorner(&menu, button);
}

void EnvelopeListView::doPrintAction(QAction* action)
{
    switch (action->data().toInt()) {
    case 1:
        gMainWindow->runPaneReport(PaneReport::EnvelopeActivity, model(), this);
        break;
    case 2:
        gMainWindow->runPaneReport(PaneReport::EnvelopeSummary, model(), this);
        break;
    default:
        break;
    }
}

void EnvelopeListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    const QModelIndexList selected =
        selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty())
        return;
    gMainWindow->tabView()->openEnvelopeView(TreeListModel::idOf(selected.first()), XViewFilterMode::ViewAll);
}

// Every envelope's reference balance follows its balance on every tick, whether or not an
// alert is shown, so an envelope alerts only when it falls below its limit and again on
// each further fall.
void EnvelopeListView::doIdleAction()
{
    if (QApplication::activeModalWidget())
        return;
    bool showAlerts = true;
    treeReloaded = false;
    // Backwards through the pre-order positions: the last envelope first, the root last.
    for (int n = envelopeTree().count() - 1; n >= 0; --n) {
        // An alert's event loop may have changed the tree under the walk.
        if (n >= envelopeTree().count())
            continue;
        EnvelopeNode* node = envelopeTree().envelopeAt(n);
        if (!node->checkWatchdog(true) || !showAlerts
            || !MessageBoxDialog::shouldDisplay(keyWatchdogWarnings))
            continue;
        // The alert shows plain text, so the name shows as the user typed it.
        const QString text = tr("%0 has triggered a watchdog. The new balance is %1.")
                                 .arg(node->name, OvMoney(node->balance()).formatMoney(Separators));
        MessageBoxDialog alert(keyWatchdogWarnings, tr("Watchdog Alert"), text,
                               QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        const int answer = alert.exec();
        // A budget read while the alert was open replaced every envelope.
        if (treeReloaded)
            return;
        if (answer != QDialog::Accepted)
            showAlerts = false;
    }
}

bool EnvelopeListView::prepareZeroOut(XTemplate* zeroOut)
{
    setFocus(Qt::OtherFocusReason);
    const QDate today = ovToday();
    const QDate proposed = today.day() == today.daysInMonth() ? today : today.addDays(-today.day());
    const QDate asOf = SelectDateDialog::getDate(this, proposed, QStringLiteral("As of:"));
    if (!asOf.isValid())
        return false;
    const QList<qint32> ids = selectedIds();
    if (ids.isEmpty())
        return false;

    const qint32 counter = EnvelopeSelectDialog::selectEnvelope(
        model(), 0,
        tr("When Zeroing Out Envelopes, you must select an Envelope to Transfer Money to or from. Please "
           "Select an Envelope."));
    if (counter < 0)
        return false;

    struct Entry
    {
        qint32 id;
        qint64 sum;
        int depth;
    };
    QList<Entry> work;
    const EnvelopeList& tree = envelopeTree();
    for (const qint32 id : ids) {
        XFilterZeroOut filter(id, asOf);
        const EnvelopeNode* node = tree.envelopeById(id);
        work.append(Entry{id, document().manager.sum(filter), node->depth()});
        if (node->contains(counter)) {
            ovShowRefusal(this, {tr("Zero Out Error"),
                                 tr("You cannot Zero Out an Envelope against itself or a Descendant.")});
            return false;
        }
    }
    // Deepest first; envelopes of equal depth keep the order of the selection. Each line
    // empties its envelope's own records, so a selected envelope and one of its
    // descendants each get the line of their own records.
    std::stable_sort(work.begin(), work.end(),
                     [](const Entry& a, const Entry& b) { return a.depth > b.depth; });

    *zeroOut = XTemplate();
    zeroOut->type = EnvMult;
    zeroOut->code = tr("xfer");
    zeroOut->date = asOf;
    zeroOut->envelope = counter;
    zeroOut->pyto = tr("Zero Out Envelopes");
    // An envelope can have held more as of the date than it holds now, and the envelopes
    // together more than one transaction can move; the editor would only refuse the amount
    // at Save, naming nothing the user typed.
    OvExactSum total;
    for (const Entry& entry : work) {
        if (entry.sum == 0)
            continue;
        XTemplate line;
        line.type = EnvMultKidXfer;
        line.amount = entry.sum;
        line.envelope = entry.id;
        line.pyto = tr("Zero Out Envelope");
        total.add(entry.sum);
        if (!isStorableHundredths(entry.sum) || !total.storable()) {
            ovShowRefusal(this, {tr("Zero Out"),
                                 tr("As of %1 the selected envelopes hold more than %2 either way, more than "
                                    "one transaction can move. Zero Out fewer envelopes at a time, or as of "
                                    "another date.")
                                     .arg(writeDateField(asOf), boundText())});
            return false;
        }
        zeroOut->envKidList.append(line);
    }
    zeroOut->amount = total.result();
    // An editor with no line could store nothing; the user is told why nothing opens.
    if (zeroOut->envKidList.isEmpty()) {
        QMessageBox::information(this, tr("Zero Out"),
                                 tr("The selected envelopes already hold 0.00 as of %1. There is nothing "
                                    "to move.")
                                     .arg(writeDateField(asOf)));
        return false;
    }
    return true;
}

// Nothing is stored here: the editor shows the prepared transaction, and the user saves,
// changes or cancels it there.
void EnvelopeListView::onZeroEnvelopes()
{
    // The questions on the way open dialogs, which would end a ledger edit unasked.
    if (!gMainWindow->finishOpenEdit())
        return;
    XTemplate zeroOut;
    if (!prepareZeroOut(&zeroOut))
        return;
    gMainWindow->editNewTransaction(zeroOut, this);
}
