/*
 * Paints the totals strip under the plan's table. It reads each column's text and alignment from
 * the model's footerData, and places the cells at the header's section widths, shifted by the
 * header's scroll offset. The strip repaints at once when a section is resized, the model resets
 * or data changes, and it schedules an update when the table scrolls sideways. Its height is fixed
 * to the header's height at construction.
 */
#include "templates/aplanfooter.h"

#include "templates/aplanmodel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QTableView>

namespace {

QPen thinPen(const QColor& color)
{
    // Width 0 gives a cosmetic one-pixel line whatever the painter's transform.
    return QPen(QBrush(color), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

APlanFooter::APlanFooter(QTableView* view, QWidget* parent)
    : QWidget(parent)
    , view(view)
{
    QHeaderView* header = view->horizontalHeader();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(header->height());
    setMaximumHeight(header->height());

    // The totals change with every reset (sorting, templates added or removed) and every
    // data change (an edit, another view frequency); a resized column moves them.
    connect(header, SIGNAL(sectionResized(int, int, int)), this, SLOT(repaint()), Qt::DirectConnection);
    // Direct connections repaint synchronously within the emitting call, so the totals never show
    // figures from before the change.
    connect(view->model(), SIGNAL(modelReset()), this, SLOT(repaint()), Qt::DirectConnection);
    connect(view->model(), SIGNAL(dataChanged(QModelIndex, QModelIndex)), this, SLOT(repaint()),
            Qt::DirectConnection);
    // The plan scrolls sideways when its columns do not fit; the totals move with them.
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

void APlanFooter::paintEvent(QPaintEvent*)
{
    const auto* model = qobject_cast<const APlanModel*>(view->model());
    if (!model)
        return;
    const QHeaderView* header = view->horizontalHeader();
    const int right = width() - 1;
    const int bottom = height() - 1;

    QPainter painter(this);
    painter.setFont(view->font());
    const int space = painter.fontMetrics().horizontalAdvance(QLatin1Char(' '));

    // Starting at minus the offset moves the cells with the scrolled table. At an offset of 40,
    // for example, column 0 is drawn from x = -40.
    int x = -header->offset();
    for (int i = 0; i < model->columnCount(); ++i) {
        const int w = header->sectionSize(i);
        QRect cell(x, 0, w, bottom + 1);

        painter.setPen(thinPen(Qt::lightGray));
        painter.drawLine(x + w, 0, x + w, bottom);
        painter.setPen(thinPen(Qt::black));

        // Insets the text by one space width on each side, so it keeps clear of the grid lines.
        cell.adjust(space, 0, -space, 0);
        const QString text = model->footerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        const int alignment = model->footerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        painter.drawText(cell, alignment | Qt::AlignVCenter | Qt::TextSingleLine, text);
        x += w;
    }

    // Frames the left, bottom and right edges; the top is left open where the strip meets the
    // table.
    painter.setPen(thinPen(Qt::darkGray));
    painter.drawLine(0, 0, 0, bottom);
    painter.drawLine(0, bottom, right, bottom);
    painter.drawLine(right, bottom, right, 0);
}
