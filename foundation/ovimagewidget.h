#pragma once

#include <QImage>
#include <QWidget>

// Shows one image scaled to fit, centred on the colour of its top-left pixel, and reports
// mouse presses: a clickable picture.
class OvImageWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OvImageWidget(const QString& fileName, QWidget* parent = nullptr);

    QSize sizeHint() const override;

signals:
    void clicked(QPoint point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image;
};
