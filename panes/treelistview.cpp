#include "panes/treelistview.h"

#include "foundation/ovheaderview.h"
#include "foundation/ovrefusaldelegate.h"
#include "model/settingskeys.h"
#include "panes/treelistmodel.h"
#include "shell/mainwindowface.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QVariant>

#include <cmath>

namespace {

const double defaultLabelWeight = 600;
const double defaultMoneyWeight = 250;

// A column weight read back from the settings. A value that is not a finite positive
// number would divide by zero or give infinite widths, so it counts as the fallback.
double weightFrom(const QVariant& value, double fallback)
{
    bool ok = false;
    const double weight = value.toDouble(&ok);
    return ok && std::isfinite(weight) && weight > 0 ? weight : fallback;
}

} // namespace

TreeListView::TreeListView(const QString& prefix, const DisplayKeys& keys, int money, QWidget* parent)
    : QTreeView(parent)
    , keyPrefix(prefix)
    , displayKeys(keys)
    , moneyColumn(money)
{
    OvHeaderView::install(this);
}

TreeListView::~TreeListView() = default;

void TreeListView::setUpView(const QString& objectName)
{
    resizing = false;
    loadSettings();
    setAlternatingRowColors(alternateColors);
    applyColumnWidths();
    setObjectName(objectName);
    setAcceptDrops(true);
    // A rename starts only with a click on the name of a row already selected; a double
    // click opens the ledger instead and F2 does nothing.
    setEditTriggers(QAbstractItemView::SelectedClicked);
    // A refused name is told over this view.
    setItemDelegate(new OvRefusalDelegate(this));
    setDragEnabled(true);
    setDragDropOverwriteMode(false);
    setDragDropMode(QAbstractItemView::InternalMove);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setIconSize(QSize(25, 25));
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setAnimated(false);
    setAllColumnsShowFocus(true);
    setExpandsOnDoubleClick(false);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    header()->setMinimumSectionSize(31);
    header()->setStretchLastSection(false);

    connect(header(), &QHeaderView::sectionResized, this, &TreeListView::sectionResized);
    connect(gMainWindow, &MainWindowFace::updateSettings, this, &TreeListView::updateSettings);
}

QString TreeListView::key(const char* name) const
{
    return keyPrefix + QLatin1Char('.') + QLatin1String(name);
}

void TreeListView::loadSettings()
{
    const VelmoraSettings& settings = document().settings;
    displayBalance = SettingsKeys::value(settings, displayKeys.displayBalance).toBool();
    displayRecBalance = SettingsKeys::value(settings, displayKeys.displayRecBalance).toBool();
    colWidthLabel =
        weightFrom(settings.value(SettingsScope::Application, key("colWidthLabel"), defaultLabelWeight),
                   defaultLabelWeight);
    colWidthMoney =
        weightFrom(settings.value(SettingsScope::Application, key("colWidthMoney"), defaultMoneyWeight),
                   defaultMoneyWeight);
    alternateColors = SettingsKeys::value(settings, displayKeys.alternateColors).toBool();
}

void TreeListView::saveSettings()
{
    VelmoraSettings& settings = document().settings;
    SettingsKeys::setValue(settings, displayKeys.displayBalance, displayBalance);
    SettingsKeys::setValue(settings, displayKeys.displayRecBalance, displayRecBalance);
    settings.setValue(SettingsScope::Application, key("colWidthLabel"), colWidthLabel);
    settings.setValue(SettingsScope::Application, key("colWidthMoney"), colWidthMoney);
    SettingsKeys::setValue(settings, displayKeys.alternateColors, alternateColors);
}

namespace {

// The widest text of the column among the rows under parent and their descendants. Measured
// from the model, not through the view, so that no pending layout of the view runs first.
int widestText(const QAbstractItemModel& model, const QFontMetrics& metrics, int column,
               const QModelIndex& parent)
{
    int widest = 0;
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        widest = qMax(widest, metrics.horizontalAdvance(model.index(row, column, parent).data().toString()));
        const QModelIndex first = model.index(row, 0, parent);
        if (model.hasChildren(first))
            widest = qMax(widest, widestText(model, metrics, column, first));
    }
    return widest;
}

} // namespace

int TreeListView::widestName(const QModelIndex& parent, int depth) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int widest = 0;
    const int rows = model()->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex name = model()->index(row, 0, parent);
        const QAbstractItemDelegate* delegate = itemDelegateForIndex(name);
        const int cell = delegate ? delegate->sizeHint(option, name).width() : 0;
        widest = qMax(widest, depth * indentation() + cell);
        if (model()->hasChildren(name))
            widest = qMax(widest, widestName(name, depth + 1));
    }
    return widest;
}

int TreeListView::wantedWidth() const
{
    if (!model())
        return 0;
    int wanted = qMax(widestName(rootIndex(), rootIsDecorated() ? 1 : 0), header()->sectionSizeHint(0));
    if (displayBalance)
        wanted += int(moneyWidth(0, moneyColumn));
    if (displayRecBalance)
        wanted += int(moneyWidth(0, moneyColumn + 1));
    // Columns of a fixed width (the envelopes' watchdog) keep theirs.
    for (int column = 1; column < header()->count(); ++column) {
        if (column != moneyColumn && column != moneyColumn + 1 && !isColumnHidden(column))
            wanted += columnWidth(column);
    }
    return wanted + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

double TreeListView::moneyWidth(double share, int column) const
{
    // A figure shows whole before a name does.
    if (!model())
        return share;
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    const int figures = widestText(*model(), fontMetrics(), column, rootIndex()) + margins;
    return qMax(share, double(qMax(figures, header()->sectionSizeHint(column))));
}

void TreeListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles)
{
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    // A balance that gained a digit may need a wider column.
    if (topLeft.column() <= moneyColumn + 1 && bottomRight.column() >= moneyColumn && !resizing)
        applyColumnWidths();
}

void TreeListView::applyColumnWidths()
{
    const int shown = int(displayBalance) + int(displayRecBalance);
    const double total = colWidthLabel + colWidthMoney * shown;
    const double width = viewport()->width();
    const double share = width * colWidthMoney / total;
    double money = share;
    if (displayBalance)
        money = moneyWidth(share, moneyColumn);
    if (displayRecBalance)
        money = qMax(money, moneyWidth(share, moneyColumn + 1));
    resizing = true;
    setColumnWidth(0, int(width - money * shown));
    setColumnWidth(moneyColumn, int(money));
    setColumnWidth(moneyColumn + 1, int(money));
    setColumnHidden(moneyColumn, !displayBalance);
    setColumnHidden(moneyColumn + 1, !displayRecBalance);
    resizing = false;
}

void TreeListView::sectionResized(int column, int oldSize, int newSize)
{
    // Hiding or showing a column reports a size of 0; only a drag changes a weight.
    if (resizing || oldSize == 0 || newSize == 0)
        return;
    const double factor = displayBalance || displayRecBalance ? double(newSize) / oldSize : 1.0;
    if (column == 0)
        colWidthLabel *= factor;
    else if (column == moneyColumn || column == moneyColumn + 1)
        colWidthMoney *= factor;
    applyColumnWidths();
    saveSettings();
}

void TreeListView::updateSettings()
{
    loadSettings();
    setAlternatingRowColors(alternateColors);
    applyColumnWidths();
}

QList<qint32> TreeListView::selectedIds() const
{
    QList<qint32> ids;
    if (!selectionModel())
        return ids;
    QSet<qint32> seen;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (!index.isValid())
            continue;
        const qint32 id = TreeListModel::idOf(index);
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

void TreeListView::forEachSelectedUntilCancel(const std::function<bool(qint32)>& edit)
{
    for (qint32 id : selectedIds()) {
        if (!edit(id))
            return;
    }
}

void TreeListView::execMenuAtCorner(QMenu* menu, const QWidget* button)
{
    menu->exec(button->mapToGlobal(QPoint(button->width() - 1, button->height() - 1)));
}

void TreeListView::reset()
{
    QTreeView::reset();
    if (auto* tree = qobject_cast<TreeListModel*>(model()))
        tree->restoreExpanded(this);
    // Only the header's sort indicator is cleared: asking the model to sort here would
    // announce a layout change while its reset is still being delivered, and with column -1
    // it reorders nothing.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void TreeListView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    applyColumnWidths();
}

void TreeListView::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    applyColumnWidths();
}
