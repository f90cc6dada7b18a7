/*
 * Checks how the picture widget scales and centres a picture, colours its margins, reports its
 * sizes and reports clicks. Each test saves a small picture with savePicture and builds the widget
 * from that path. Painting tests render the widget into a green image with renderWidget, so any
 * pixel the widget leaves unpainted still reads green.
 */
#include "foundation/ovimagewidget.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Saves a 20 x 10 red picture whose top-left pixel is the given colour.
QString savePicture(const QTemporaryDir& dir, const QColor& corner)
{
    // ARGB32 keeps the corner's alpha through the PNG file, so the half transparent row reaches
    // the widget as drawn.
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.setPixelColor(0, 0, corner);
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    image.save(path);
    return path;
}

QImage renderWidget(OvImageWidget& widget, const QSize& size)
{
    widget.resize(size);
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::green);
    // Empty render flags leave out the window background, so only the widget's own painting covers
    // the green.
    widget.render(&out, QPoint(), QRegion(), QWidget::RenderFlags());
    return out;
}

} // namespace

class TestOvImageWidget : public QObject
{
    Q_OBJECT

private slots:
    void margins_data();
    void margins();
    void centredAcross();
    void sizes();
    void clicked();
};

void TestOvImageWidget::margins_data()
{
    QTest::addColumn<QColor>("corner");
    QTest::addColumn<QColor>("margin");

    QTest::newRow("opaque corner") << QColor(Qt::blue) << QColor(Qt::blue);
    // The test expects the margins to take the corner's colour at full opacity, while a fully
    // transparent corner leaves them unpainted so the target's green shows.
    QTest::newRow("half transparent corner made opaque") << QColor(0, 0, 255, 100) << QColor(Qt::blue);
    QTest::newRow("transparent corner leaves margins") << QColor(0, 0, 0, 0) << QColor(Qt::green);
}

void TestOvImageWidget::margins()
{
    QFETCH(QColor, corner);
    QFETCH(QColor, margin);

    QTemporaryDir dir;
    OvImageWidget widget(savePicture(dir, corner));
    // 40 x 40 for a 2:1 picture: 40 x 20, from row 10 (39 / 2 - 19 / 2).
    const QImage out = renderWidget(widget, QSize(40, 40));
    // Rows 10 to 29 hold the picture. Rows 5 and 35 fall in the top and bottom margins, and rows
    // 11 and 28 lie just inside the picture.
    QCOMPARE(out.pixelColor(20, 5), margin);
    QCOMPARE(out.pixelColor(20, 35), margin);
    QCOMPARE(out.pixelColor(20, 20), QColor(Qt::red));
    QCOMPARE(out.pixelColor(20, 11), QColor(Qt::red));
    QCOMPARE(out.pixelColor(20, 28), QColor(Qt::red));
}

void TestOvImageWidget::centredAcross()
{
    QTemporaryDir dir;
    OvImageWidget widget(savePicture(dir, Qt::blue));
    // 61 x 10 for a 2:1 picture: 20 x 10, left edge at 30 - 9 = 21.
    const QImage out = renderWidget(widget, QSize(61, 10));
    // Column 19 lies in the left margin and column 42 lies past the picture's last column, 40, so
    // both take the blue corner colour.
    QCOMPARE(out.pixelColor(19, 5), QColor(Qt::blue));
    QCOMPARE(out.pixelColor(22, 5), QColor(Qt::red));
    QCOMPARE(out.pixelColor(40, 5), QColor(Qt::red));
    QCOMPARE(out.pixelColor(42, 5), QColor(Qt::blue));
}

void TestOvImageWidget::sizes()
{
    QTemporaryDir dir;
    OvImageWidget widget(savePicture(dir, Qt::blue));
    // The size hint is the picture's own size, and the minimum is 10 x 10.
    QCOMPARE(widget.sizeHint(), QSize(20, 10));
    QCOMPARE(widget.minimumSize(), QSize(10, 10));

    // A path with no file behind it gives an empty size hint and paints nothing, so the centre
    // stays green.
    OvImageWidget missing(dir.filePath(QStringLiteral("none.png")));
    QVERIFY(missing.sizeHint().isEmpty());
    const QImage out = renderWidget(missing, QSize(30, 30));
    QCOMPARE(out.pixelColor(15, 15), QColor(Qt::green));
}

void TestOvImageWidget::clicked()
{
    QTemporaryDir dir;
    OvImageWidget widget(savePicture(dir, Qt::blue));
    widget.resize(40, 40);
    QSignalSpy spy(&widget, &OvImageWidget::clicked);
    // The signal carries the press position in the widget's own coordinates.
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(7, 9));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toPoint(), QPoint(7, 9));
}

QTEST_MAIN(TestOvImageWidget)
#include "tst_ovimagewidget.moc"
