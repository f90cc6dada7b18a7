#include "ledger/xcompletermodel.h"

#include "foundation/ovdate.h"
#include "foundation/ovtextfold.h"
#include "ledger/xcompleterfilter.h"
#include "shell/mainwindowface.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace {

// QString's own ordering compares UTF-16 code units, case-sensitively and without a locale.
bool entryBefore(const XCompleterEntry& entry, const QString& text)
{
    return entry.text < text;
}

} // namespace

XCompleterModel::XCompleterModel(QObject* parent)
    : QAbstractListModel(parent)
{}

XCompleterModel::~XCompleterModel() = default;

QModelIndex XCompleterModel::index(int row, int column, const QModelIndex&) const
{
    if (row < 0 || size_t(row) >= entries.size())
        return QModelIndex();
    return createIndex(row, column, quintptr(quint32(entries[size_t(row)].xid)));
}

int XCompleterModel::rowCount(const QModelIndex&) const
{
    return int(entries.size());
}

int XCompleterModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant XCompleterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= entries.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return entries[size_t(index.row())].text;
    if (role == SearchRole)
        return entries[size_t(index.row())].search;
    return QVariant();
}

std::vector<XCompleterEntry>::const_iterator XCompleterModel::lowerBound(const QString& text) const
{
    return std::lower_bound(entries.begin(), entries.end(), text, entryBefore);
}

void XCompleterModel::reload(int mode, qint32 id)
{
    beginResetModel();
    entries.clear();
    VelmoraData& doc = document();
    const int depth =
        doc.settings.value(SettingsScope::Application, "XCompleterFilter.autoCompleteDepth", 12).toInt();
    XCompleterFilter filter(ovToday().addMonths(-depth), mode, id);
    XIndex rows;
    // Newest first, so the first record met with a payee is the one its entry keeps.
    doc.manager.queryInto(rows, XTotalKind::NoTotal, filter, XSortSpec(XDataField::Date, Qt::DescendingOrder),
                          XNameMaps());
    // Each text is kept once and the few distinct ones are ordered at the end: inserting
    // into the ordered list as the records come would move half of it for every new text.
    QSet<QString> seen;
    seen.reserve(rows.size());
    for (const XIndexItem& row : rows) {
        QString text = XData::text(doc.manager.data(row.xid).pyto);
        const qsizetype before = seen.size();
        seen.insert(text);
        if (seen.size() != before)
            entries.push_back(XCompleterEntry{row.xid, text, ovSearchForm(text)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const XCompleterEntry& a, const XCompleterEntry& b) { return a.text < b.text; });
    endResetModel();
}
