#include "templates/xtemplatelistmodel.h"

#include "shell/mainwindowface.h"

#include <algorithm>

XTemplateListModel::XTemplateListModel(QObject* parent)
    : OvTableViewModel(parent)
{
    m_columns.append({0, tr("Template"), 0, true});
    m_columns.append({1, tr("In Plan"), 1, true});
    VelmoraSettings& settings = gMainWindow->document.settings;
    m_sortId =
        settings.value(SettingsScope::Application, QStringLiteral("XTemplateListModel.sortField"), 0).toInt();
    m_sortOrder =
        settings.value(SettingsScope::Application, QStringLiteral("XTemplateListModel.sortOrder"), 0).toInt()
                == 1
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
    onUpdate();
    connect(&gMainWindow->document.templates, &XTemplateList::changed, this, &XTemplateListModel::onUpdate);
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
    const Row& row = rows.at(index.row());
    const int id = visibleSectionToId(index.column());
    if (role == Qt::DisplayRole)
        return id == 0 ? QVariant(row.name) : QVariant(row.inPlan ? tr("Yes") : tr("No"));
    if (role == Qt::TextAlignmentRole)
        return int(id == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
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
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).name == name)
            return i;
    }
    return -1;
}

void XTemplateListModel::doSort(int id, Qt::SortOrder order)
{
    m_sortId = id;
    m_sortOrder = order;
    sortRows();
    VelmoraSettings& settings = gMainWindow->document.settings;
    settings.setValue(SettingsScope::Application, QStringLiteral("XTemplateListModel.sortField"), id);
    settings.setValue(SettingsScope::Application, QStringLiteral("XTemplateListModel.sortOrder"), int(order));
}

void XTemplateListModel::sortRows()
{
    const bool byPlan = m_sortId == 1;
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const int c = byPlan ? int(a.inPlan) - int(b.inPlan) : a.name.localeAwareCompare(b.name);
        return m_sortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
    });
}

void XTemplateListModel::onUpdate()
{
    beginUpdate();
    rows.clear();
    const XTemplateList& store = gMainWindow->document.templates;
    for (auto it = store.templates.cbegin(); it != store.templates.cend(); ++it)
        rows.append({it.key(), it.value().inPlan});
    sortRows();
    endUpdate();
}
