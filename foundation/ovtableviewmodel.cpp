/*
 * Keeps the column list, the sort column and order, and two flags that shape rebuilds and sorts.
 * Columns are found by id, while a section counts only visible columns, so visibleSectionToId and
 * idToSection convert between the two and give -1 for hidden or unknown ones. sortById stores the
 * sort and runs doSort inside one beginUpdate/endUpdate reset, unless an update is already
 * running.
 */
#include "foundation/ovtableviewmodel.h"

OvTableViewModel::OvTableViewModel(QObject* parent)
    : QAbstractTableModel(parent)
{}

OvTableViewModel::~OvTableViewModel() = default;

void OvTableViewModel::beginUpdate()
{
    // Set first, so the reset signals already see an update in progress.
    m_updating = true;
    beginResetModel();
}

void OvTableViewModel::endUpdate()
{
    endResetModel();
    // Cleared after endResetModel, so slots of modelReset still see the update running.
    m_updating = false;
}

QPair<int, Qt::SortOrder> OvTableViewModel::sortIndicator() const
{
    return {m_sortId == -1 ? -1 : idToSection(m_sortId), m_sortOrder};
}

QList<OvTableViewModel::ColumnInfo>& OvTableViewModel::columns()
{
    return m_columns;
}

int OvTableViewModel::visibleSectionToId(int section) const
{
    if (section < 0)
        return -1;
    // Example: ids 5 (hidden), 7, 9 map section 1 to id 9; idToSection(9) gives 1 and
    // idToSection(5) gives -1.
    int visible = 0;
    for (const ColumnInfo& info : m_columns) {
        if (!info.visible)
            continue;
        if (visible == section)
            return info.id;
        ++visible;
    }
    return -1;
}

int OvTableViewModel::idToSection(int id) const
{
    int visible = 0;
    for (const ColumnInfo& info : m_columns) {
        if (info.id == id)
            return info.visible ? visible : -1;
        if (info.visible)
            ++visible;
    }
    return -1;
}

OvTableViewModel::ColumnInfo OvTableViewModel::column(int id) const
{
    for (const ColumnInfo& info : m_columns) {
        if (info.id == id)
            return info;
    }
    return ColumnInfo();
}

void OvTableViewModel::doSort(int, Qt::SortOrder) {}

QModelIndex OvTableViewModel::index(int row, int column, const QModelIndex&) const
{
    // No range check: any row and column make an index, so callers check hasIndex.
    return createIndex(row, column);
}

int OvTableViewModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    int count = 0;
    for (const ColumnInfo& info : m_columns) {
        if (info.visible)
            ++count;
    }
    return count;
}

QVariant OvTableViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return column(visibleSectionToId(section)).title;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::InitialSortOrderRole:
        return int(m_sortOrder);
    default:
        return QVariant();
    }
}

Qt::ItemFlags OvTableViewModel::flags(const QModelIndex& index) const
{
    // Every row below rowCount is selectable and enabled, whatever the column; no cell is editable
    // through these flags.
    if (index.row() < rowCount(QModelIndex()))
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::NoItemFlags;
}

void OvTableViewModel::sort(int section, Qt::SortOrder order)
{
    sortById(section == -1 ? -1 : visibleSectionToId(section), order);
}

void OvTableViewModel::sortById(int id, Qt::SortOrder order)
{
    // A sort caused by a sort (a header update during the rebuild) does nothing.
    if (m_inSort)
        return;
    m_inSort = true;
    if (id != -1) {
        m_sortId = id;
        m_sortOrder = order;
    }
    // Joining an update that is already running keeps the sort within that one reset instead of
    // starting a second.
    const bool wasUpdating = m_updating;
    if (!wasUpdating)
        beginUpdate();
    doSort(m_sortId, m_sortOrder);
    if (!wasUpdating)
        endUpdate();
    m_inSort = false;
}
