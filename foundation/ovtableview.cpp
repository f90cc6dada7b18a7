/*
 * Lays the model's visible columns over the viewport by width weights, keeps the selected cell
 * across model resets and turns a user's column drag into a new weight. Weighted columns take
 * their share of the viewport width, and columns of width key 0 split what remains. resetColumns
 * runs on resizes of the view and after each drag, with m_resizing keeping its own section resizes
 * from being read as drags. onBeforeUpdate and onAfterUpdate, tied to the model's reset signals,
 * save the selected row's key and column and select them again in the rebuilt rows.
 */
#include "foundation/ovtableview.h"

#include "foundation/ovheaderview.h"
#include "foundation/ovlog.h"
#include "foundation/ovtableviewmodel.h"

#include <QHeaderView>

#include <cmath>
#include <limits>

namespace {

constexpr int kLogSystem = 7;
constexpr int kLogLevel = 4;

template <typename MessageFunction>
void logEntry(MessageFunction&& message)
{
    if (OvLog* log = OvLog::instance())
        log->log(kLogSystem, kLogLevel, std::forward<MessageFunction>(message));
}

// Weights come from stored settings, so a share that is no usable number falls back to
// the minimum instead of being cast blindly.
int shareWidth(double share, int minimum)
{
    // With minimum 20: 37.9 gives 37, 12 or NaN gives 20, and 1e12 gives the int maximum instead
    // of an undefined cast.
    if (!std::isfinite(share) || share < minimum)
        return minimum;
    if (share >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(share);
}

} // namespace

OvTableView::OvTableView(OvTableViewModel* model, const QString& settingsName,
                         const QMap<int, double>& widthWeights, int defaultSortId, int defaultSortOrder,
                         QWidget* parent)
    : QTableView(parent)
    , m_model(model)
    , m_settingsName(settingsName)
    , m_widthWeights(widthWeights)
{
    logEntry([] { return QStringLiteral("OvTableView::OvTableView()"); });
    OvHeaderView::install(this);
    m_selection.column = 0;

    setSortingEnabled(true);
    setWordWrap(false);
    setProperty("showDropIndicator", true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setDragDropOverwriteMode(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // With the vertical bar always shown, the viewport width that resetColumns divides stays the
    // same whether the rows overflow or not.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::AnyKeyPressed);

    ensurePolished();
    verticalHeader()->hide();
    const double h = fontMetrics().height();
    // Equals h + 4 pixels up to rounding, which the cast truncates: with h = 16, 16 × (0.25 + 1) =
    // 20.
    verticalHeader()->setDefaultSectionSize(int(h * (4 / h + 1)));

    QHeaderView* header = horizontalHeader();
    header->show();
    header->setTextElideMode(Qt::ElideRight);
    header->setStretchLastSection(false);
    header->setCascadingSectionResizes(false);

    setModel(model);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &OvTableView::onBeforeUpdate);
    connect(model, &QAbstractItemModel::modelReset, this, &OvTableView::onAfterUpdate);
    connect(header, &QHeaderView::sectionResized, this, &OvTableView::onSectionResized);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &OvTableView::onSortIndicatorChanged);
    // Runs after the connections, so a changed sort indicator already reaches
    // onSortIndicatorChanged.
    getSettings(defaultSortId, defaultSortOrder);
}

OvTableView::~OvTableView() = default;

OvTableView::Selection OvTableView::getSelection()
{
    logEntry([] { return QStringLiteral("OvTableView::getSelection()"); });
    Selection selection;
    if (!selectionModel())
        return selection;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return selection;
    selection.key = m_model->rowKey(selected.first().row());
    selection.column = selected.first().column();
    return selection;
}

void OvTableView::selectItem(const QVariant& key, int column)
{
    logEntry([] { return QStringLiteral("OvTableView::selectItem()"); });
    const int row = m_model->rowOfKey(key);
    // -1 means no row has this key any more; nothing is then made current or scrolled to.
    if (row == -1)
        return;
    // The model makes an index for any position, so the range is checked here: the saved
    // column may be one that the rebuild has hidden.
    if (!m_model->hasIndex(row, column))
        return;
    const QModelIndex index = m_model->index(row, column);
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

void OvTableView::resetColumns()
{
    logEntry([] { return QStringLiteral("OvTableView::resetColumns()"); });
    const int viewWidth = viewport()->width();
    const int minimum = horizontalHeader()->minimumSectionSize();
    const QList<OvTableViewModel::ColumnInfo>& columns = m_model->columns();

    // There is one term per visible column: two columns of one key add its weight twice, and key-0
    // columns add only if the map holds a weight for 0.
    double weightSum = 0;
    int restCount = 0;
    for (const OvTableViewModel::ColumnInfo& info : columns) {
        if (!info.visible)
            continue;
        weightSum += m_widthWeights.value(info.widthKey, 0);
        if (info.widthKey == 0)
            ++restCount;
    }

    QMap<int, int> widths;
    // Summed as qint64 because each width may be the int maximum; key-0 columns split the viewport
    // width less this in whole pixels, floored at the minimum.
    qint64 used = 0;
    for (const OvTableViewModel::ColumnInfo& info : columns) {
        if (!info.visible || info.widthKey == 0)
            continue;
        // Example: viewport 600, weights {0: 1, 1: 2}, one visible column of each key gives
        // weightSum 3; the key-1 column gets 2 × 600 / 3 = 400 and the key-0 column the remaining
        // 200.
        const int width =
            weightSum == 0
                ? minimum
                : shareWidth(m_widthWeights.value(info.widthKey, 0) * viewWidth / weightSum, minimum);
        widths.insert(info.widthKey, width);
        used += width;
    }
    // Without a column of key 0 nobody takes the rest, and nothing is divided by zero.
    if (restCount > 0)
        widths.insert(0, shareWidth(double((viewWidth - used) / restCount), minimum));

    // A floor widens its own column only; the others keep their shares.
    m_resizing = true;
    QHeaderView* header = horizontalHeader();
    for (const OvTableViewModel::ColumnInfo& info : columns) {
        if (!info.visible)
            continue;
        // A hidden or unknown id gives -1; a section past the header's count is skipped too.
        const int section = m_model->idToSection(info.id);
        if (section >= 0 && section < header->count())
            header->resizeSection(section, qMax(widths.value(info.widthKey, minimum), columnFloor(section)));
    }
    // Cleared only after every section is sized; while set, onSectionResized ignores the
    // sectionResized signals these calls emit and resizeEvent skips its relayout.
    m_resizing = false;
}

int OvTableView::columnFloor(int) const
{
    return 0;
}

void OvTableView::setSettings()
{
    // Only the library's own key/value store would keep these, and this program has none;
    // the derived views store their widths in the program's settings.
    logEntry([] { return QStringLiteral("OvTableView::setSettings()"); });
}

void OvTableView::getSettings(int defaultSortId, int defaultSortOrder)
{
    logEntry([] { return QStringLiteral("OvTableView::getSettings()"); });
    QHeaderView* header = horizontalHeader();
    const int section = m_model->idToSection(defaultSortId);
    const Qt::SortOrder order =
        defaultSortOrder == Qt::DescendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // The header sorts the model only when its indicator changes; a default equal to the
    // header's own starting state must sort as well.
    const bool unchanged = header->sortIndicatorSection() == section && header->sortIndicatorOrder() == order;
    header->setSortIndicator(section, order);
    if (unchanged && isSortingEnabled())
        m_model->sort(section, order);
}

void OvTableView::keyboardSearch(const QString&) {}

void OvTableView::onBeforeUpdate()
{
    logEntry([] { return QStringLiteral("OvTableView::onBeforeUpdate()"); });
    // Taken on modelAboutToBeReset, while rowKey still answers for the old rows; onAfterUpdate
    // looks the key up again once the reset is done.
    m_selection = getSelection();
}

void OvTableView::onAfterUpdate()
{
    logEntry([] { return QStringLiteral("OvTableView::onAfterUpdate()"); });
    selectItem(m_selection.key, m_selection.column);
}

void OvTableView::onSectionResized(int col, int oldSize, int newSize)
{
    logEntry([=] {
        return QStringLiteral("OvTableView::onSectionResized() col: %0, old: %1, new: %2")
            .arg(col)
            .arg(oldSize)
            .arg(newSize);
    });
    // Sizes set by resetColumns are not drags; a size of 0 belongs to a hidden section, and
    // oldSize 0 would divide by zero below.
    if (m_resizing || oldSize == 0 || newSize == 0)
        return;

    const int key = m_model->column(m_model->visibleSectionToId(col)).widthKey;
    int sharing = 0;
    for (const OvTableViewModel::ColumnInfo& info : m_model->columns()) {
        if (info.visible && info.widthKey == key)
            ++sharing;
    }
    if (sharing == 0)
        return;
    // The change is split among the columns of this key, which resetColumns sizes alike, and
    // scales the weight by that part over the old size: weight 2 going from 400 to 500 pixels with
    // one column gives 2 + 100 × 2 / 400 = 2.5. An absent key is inserted at 0 and stays 0.
    const int delta = (newSize - oldSize) / sharing;
    double& weight = m_widthWeights[key];
    weight = weight + delta * weight / oldSize;

    setSettings();
    // Redistributes at once, so the dragged column takes its new share and the others shrink or
    // grow as weightSum changes.
    resetColumns();
}

void OvTableView::onSortIndicatorChanged(int, Qt::SortOrder)
{
    logEntry([] { return QStringLiteral("OvTableView::onSortIndicatorChanged()"); });
    setSettings();
}

void OvTableView::resizeEvent(QResizeEvent* event)
{
    logEntry([] { return QStringLiteral("OvTableView::resizeEvent()"); });
    QTableView::resizeEvent(event);
    if (!m_resizing) {
        resetColumns();
        scrollTo(currentIndex());
    }
}

void OvTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    logEntry([] { return QStringLiteral("OvTableView::closeEditor()"); });
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // NoHint closes the editor without the base class opening one on the next cell; the move is
    // then done here.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex next =
        moveCursor(hint == QAbstractItemDelegate::EditNextItem ? QAbstractItemView::MoveNext
                                                               : QAbstractItemView::MovePrevious,
                   Qt::NoModifier);
    if (next.isValid())
        setCurrentIndex(next);
}
