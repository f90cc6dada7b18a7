/*
 * Displays an image read from a file, scaled to fit the widget with its aspect ratio kept and
 * centred over a fill in the opaque form of its top-left pixel's colour, and emits each mouse
 * press as a rounded widget point.
 */
#include "foundation/ovimagewidget.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

OvImageWidget::OvImageWidget(const QString& fileName, QWidget* parent)
    : QWidget(parent)
    , image(fileName)
{
    setMinimumSize(10, 10);
}

QSize OvImageWidget::sizeHint() const
{
    return image.size();
}

void OvImageWidget::mousePressEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    emit clicked(QPoint(static_cast<int>(std::lround(pos.x())), static_cast<int>(std::lround(pos.y()))));
    event->accept();
}

void OvImageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // An image without width or height has no aspect ratio to keep and nothing to show.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;

    // A fully transparent corner pixel leaves the background unpainted.
    const QColor corner = image.pixelColor(0, 0);
    if (corner.alpha() != 0) {
        QColor opaque = corner;
        opaque.setAlpha(255);
        painter.setPen(Qt::NoPen);
        painter.setBrush(opaque);
        painter.drawRect(rect());
    }

    // 64-bit sizes keep the cross products from overflowing. A 200 by 100 widget showing a 400 by
    // 400 image gives targetW 100 and left = 99 - 49 = 50.
    const qint64 W = width();
    const qint64 H = height();
    const qint64 w = image.width();
    const qint64 h = image.height();
    qint64 targetW = W;
    qint64 targetH = H;
    // H / W against h / w, compared cross-multiplied so no division is needed.
    if (H * w > h * W)
        targetH = W * h / w;
    else if (H * w < h * W)
        targetW = H * w / h;

    const qint64 left = (W - 1) / 2 - (targetW - 1) / 2;
    const qint64 top = (H - 1) / 2 - (targetH - 1) / 2;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(int(left), int(top), int(targetW), int(targetH)), image);
}
