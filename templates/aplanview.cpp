#include "templates/aplanview.h"

#include "shell/mainwindowface.h"
#include "templates/aplanmodel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPalette>

#include <cmath>

namespace {

const QString envelopeWidthKey = QStringLiteral("APlanView::EnvelopeWidth");
const QString amountWidthKey = QStringLiteral("APlanView::AmountWidth");

// Width keys of the plan's columns: the Envelope column, the Total and template columns,
// and the hidden Order column.
constexpr int envelopeKey = 0;
constexpr int amountKey = 1;
constexpr int orderKey = 2;

// A stored weight that is no positive number would pin its columns to the minimum width for
// good, since dragging scales a weight by itself.
double storedWeight(const VelmoraSettings& settings, const QString& key, double defaultWeight)
{
    bool ok = false;
    const double weight = settings.value(SettingsScope::Application, key, defaultWeight).toDouble(&ok);
    return ok && std::isfinite(weight) && weight > 0 ? weight : defaultWeight;
}

// The sort the model read from the settings, as a column id for the header's indicator.
int storedSortId(const APlanModel* model)
{
    return model->visibleSectionToId(model->sortIndicator().first);
}

} // namespace

QWidget* APlanTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex&) const
{
    return new QLineEdit(parent);
}

APlanView::APlanView(APlanModel* model, QWidget* parent)
    : OvTableView(model, QString(), QMap<int, double>(), storedSortId(model), model->sortIndicator().second,
                  parent)
    , planModel(model)
{
    loadSettings();

    QPalette colors = palette();
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto colorGroup = QPalette::ColorGroup(group);
        colors.setColor(colorGroup, QPalette::Base, Qt::white);
        colors.setColor(colorGroup, QPalette::AlternateBase, QColor(194, 242, 255));
    }
    setPalette(colors);
    setAlternatingRowColors(true);

    setItemDelegate(new APlanTableDelegate(this));
    // Columns held at the room of their headings may not fit beside each other.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Another frequency, an edit or another template changes the widest figure.
    connect(model, &QAbstractItemModel::dataChanged, this, &APlanView::resetColumns);
    connect(model, &QAbstractItemModel::modelReset, this, &APlanView::resetColumns);
}

APlanView::~APlanView()
{
    VelmoraSettings& settings = document().settings;
    settings.setValue(SettingsScope::Application, envelopeWidthKey, m_widthWeights.value(envelopeKey));
    settings.setValue(SettingsScope::Application, amountWidthKey, m_widthWeights.value(amountKey));
}

void APlanView::loadSettings()
{
    const VelmoraSettings& settings = document().settings;
    m_widthWeights.clear();
    m_widthWeights[envelopeKey] = storedWeight(settings, envelopeWidthKey, 100.0);
    m_widthWeights[amountKey] = storedWeight(settings, amountWidthKey, 50.0);
    m_widthWeights[orderKey] = 10.0;
}

int APlanView::columnFloor(int section) const
{
    int floor = horizontalHeader()->sectionSizeHint(section);
    if (section == 0)
        return floor;
    // Every amount of the column shows whole, in its cell and in the totals row under the
    // table (which leaves a space on either side).
    const QFontMetrics metrics(font());
    const QStyleOptionViewItem option = [this]() {
        QStyleOptionViewItem o;
        initViewItemOption(&o);
        return o;
    }();
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, section);
        if (const QAbstractItemDelegate* delegate = itemDelegateForIndex(index))
            floor = qMax(floor, delegate->sizeHint(option, index).width() + (showGrid() ? 1 : 0));
    }
    const QString total = planModel->footerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    return qMax(floor,
                metrics.horizontalAdvance(total) + 2 * metrics.horizontalAdvance(QLatin1Char(' ')) + 1);
}

void APlanView::mouseDoubleClickEvent(QMouseEvent* event)
{
    OvTableView::mouseDoubleClickEvent(event);
    const QItemSelectionModel* selection = selectionModel();
    if (!selection || !selection->hasSelection())
        return;
    const QModelIndexList selected = selection->selectedIndexes();
    if (selected.isEmpty())
        return;
    // A cell the model does not let edit opens nothing, without the public edit's warning.
    edit(selected.first(), QAbstractItemView::AllEditTriggers, nullptr);
}
