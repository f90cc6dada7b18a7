/*
 * Replaces the horizontal header of a table or tree view with one that draws each section label
 * whole or cut at its end with an ellipsis. install builds the header, copies the old header's
 * settings through takeSetUpOf and hands the new one to the view. paintSection then builds the
 * style option as the toolkit does, fits the label with fittedText and draws it with the style's
 * own header control.
 */
#include "foundation/ovheaderview.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeaderV2>
#include <QTableView>
#include <QTreeView>

OvHeaderView::OvHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    setTextElideMode(Qt::ElideRight);
}

void OvHeaderView::takeSetUpOf(const QHeaderView* old)
{
    // Only these settings are carried over; section sizes and the old header's other state are
    // not.
    setSectionsClickable(old->sectionsClickable());
    setHighlightSections(old->highlightSections());
    setSectionsMovable(old->sectionsMovable());
    setStretchLastSection(old->stretchLastSection());
    setCascadingSectionResizes(old->cascadingSectionResizes());
    setDefaultAlignment(old->defaultAlignment());
    setSortIndicatorShown(old->isSortIndicatorShown());
}

OvHeaderView* OvHeaderView::install(QTableView* view)
{
    // The view becomes the parent, and setHorizontalHeader puts the new header in the old one's
    // place.
    auto* header = new OvHeaderView(Qt::Horizontal, view);
    header->takeSetUpOf(view->horizontalHeader());
    view->setHorizontalHeader(header);
    return header;
}

OvHeaderView* OvHeaderView::install(QTreeView* view)
{
    auto* header = new OvHeaderView(Qt::Horizontal, view);
    header->takeSetUpOf(view->header());
    view->setHeader(header);
    return header;
}

QString OvHeaderView::fittedText(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // The width is clamped at 0, so a negative room still gives an elided string.
    return metrics.elidedText(text, Qt::ElideRight, qMax(0, width));
}

void OvHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // As the toolkit's header builds the section's option, with the label fitted here.
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    const QBrush button = option.palette.brush(QPalette::Button);
    const QBrush window = option.palette.brush(QPalette::Window);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    const QPointF origin = painter->brushOrigin();
    // The brush origin moves to the section only when the section's own palette changed a
    // background brush, and it is put back after drawing.
    if (button != option.palette.brush(QPalette::Button) || window != option.palette.brush(QPalette::Window))
        painter->setBrushOrigin(option.rect.topLeft());

    // Measured in the font the style draws the label in: a highlighted section's is bold.
    QFont font = painter->font();
    if (option.state & QStyle::State_On)
        font.setBold(true);
    const QFontMetrics metrics(font, painter->device());
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    const QString fitted = fittedText(option.text, metrics, label.width());
    if (fitted != option.text) {
        option.text = fitted;
        // The ellipsis ends the room, and what the room holds is the beginning of the text.
        option.textAlignment = (option.textAlignment & Qt::AlignVertical_Mask) | Qt::AlignLeft;
    }
    // The label is already fitted, so the style is told not to elide it again.
    option.textElideMode = Qt::ElideNone;
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->setBrushOrigin(origin);
}
