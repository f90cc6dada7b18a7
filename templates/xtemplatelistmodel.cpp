/*
 * Keeps a two-column table model of the document's templates, the name and the in-plan flag,
 * rebuilt from the template store whenever the store signals a change. Each row holds a name and a
 * copy of the flag; display cells read the template afresh by name, so the copied flag serves only
 * sorting. The chosen sort column and order go into application settings on every sort; the
 * constructor reads them back before the first build.
 */
#include "templates/xtemplatelistmodel.h"

#include "shell/mainwindowface.h"

#include <algorithm>

namespace {
const QString sortFieldKey = QStringLiteral("XTemplateListModel.sortField");
const QString sortOrderKey = QStringLiteral("XTemplateListModel.sortOrder");
} // namespace

XTemplateListModel::XTemplateListModel(QObject* parent)
    : OvTableViewModel(parent)
{
    m_columns.append({0, tr("Template"), 0, true});
    m_columns.append({1, tr("In Plan"), 1, true});
    VelmoraSettings& settings = document().settings;
    m_sortId = settings.value(SettingsScope::Application, sortFieldKey, 0).toInt();
    // Any stored value other than descending's falls back to ascending.
    m_sortOrder = settings.value(SettingsScope::Application, sortOrderKey, 0).toInt() == Qt::DescendingOrder
                      ? Qt::DescendingOrder
                      : Qt::AscendingOrder;
    // The first build comes before the connection, so the rows exist before any change signal can
    // arrive.
    onUpdate();
    connect(&document().templates, &XTemplateList::changed, this, &XTemplateListModel::onUpdate);
}

XTemplateListModel::~XTemplateListModel() = default;

int XTemplateListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

QVariant XTemplateListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const int id = visibleSectionToId(index.column());
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Read afresh: a template may have changed since the rows were built.
        const XTemplate t = document().templates.get(rows.at(index.row()).name);
        if (id == 0)
            return t.name;
        if (id == 1)
            return t.inPlan ? tr("Yes") : tr("No");
        return QVariant();
    }
    if (role == Qt::TextAlignmentRole && id != -1) {
        // The column's width key picks the alignment: the name (key 0) sits left, the yes/no flag
        // (key 1) centred.
        switch (column(id).widthKey) {
        case 0:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case 1:
            return int(Qt::AlignCenter);
        default:
            break;
        }
    }
    return QVariant();
}

Qt::ItemFlags XTemplateListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant XTemplateListModel::rowKey(int row) const
{
    return row >= 0 && row < rows.size() ? QVariant(rows.at(row).name) : QVariant();
}

int XTemplateListModel::rowOfKey(const QVariant& key) const
{
    const QString name = key.toString();
    // A linear search by name gives -1 when no row has the key, as after a rename or a delete.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).name == name)
            return i;
    }
    return -1;
}

void XTemplateListModel::doSort(int id, Qt::SortOrder order)
{
    const bool ascending = order == Qt::AscendingOrder;
    if (id == 0) {
        std::stable_sort(rows.begin(), rows.end(), [ascending](const Row& a, const Row& b) {
            // Descending swaps the arguments rather than negating the result, so equal names
            // compare as not less either way and the stable sort keeps them in store order.
            return ascending ? a.name.localeAwareCompare(b.name) < 0 : b.name.localeAwareCompare(a.name) < 0;
        });
    } else if (id == 1) {
        std::stable_sort(rows.begin(), rows.end(), [ascending](const Row& a, const Row& b) {
            // Ascending puts templates outside the plan first, descending those in it; templates
            // with the same flag keep their relative order.
            return ascending ? !a.inPlan && b.inPlan : a.inPlan && !b.inPlan;
        });
    }
    // Any other id keeps the store's order but is remembered all the same.
    VelmoraSettings& settings = document().settings;
    settings.setValue(SettingsScope::Application, sortFieldKey, id);
    settings.setValue(SettingsScope::Application, sortOrderKey, int(order));
}

void XTemplateListModel::onUpdate()
{
    beginUpdate();
    rows.clear();
    const XTemplateList& store = document().templates;
    for (const QString& name : store.names(false))
        rows.append({name, store.get(name).inPlan});
    // The stored column and order, inside the reset already open.
    sort(-1, Qt::AscendingOrder);
    endUpdate();
}
