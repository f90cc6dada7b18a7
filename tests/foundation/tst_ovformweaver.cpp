/*
 * Drives an OvFormWeaver through a Client that connects to its four request signals, logs each
 * request in arrival order and fills answers through replaceable functions. Each test paints a
 * page onto a white QImage, a text-recording paint device or a PDF QPrinter, then checks the
 * logged requests, the rectangles asked about, pixel colours or the strings drawn. The cases cover
 * how form rectangles are numbered, request defaults, table cells and grid lines, caching of
 * answers and of the page count, view boxes, elision, page ranges with progress, the printer's
 * chosen range, a bundled letter form, screen fonts after printing, and output files named by
 * links. The helpers in the anonymous namespace keep no state across tests; each test builds its
 * own weaver and client.
 */
#include "foundation/ovformweaver.h"

#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <unistd.h>

#include "tests/support/pdfpages.h"

namespace {

using testsupport::pdfPageCount;

// Joins the data directory and the name at compile time, so VELMORA_TEST_DATA_DIR must expand to a
// string literal.
QString dataFile(const char* name)
{
    return QStringLiteral(VELMORA_TEST_DATA_DIR "/") + QLatin1String(name);
}

// A client of the composer that records every request in order and answers through
// functions a test may replace.
class Client : public QObject
{
public:
    // Every handler fills the info it gets by reference, and the weaver reads that answer after
    // the signal returns; both objects live on the test thread, so the default connection calls
    // the handlers at once. Passing this as context ends the connections when the client is
    // destroyed.
    explicit Client(OvFormWeaver& weaver, const QString& form = QString(), int pages = 1)
        : form(form)
        , pages(pages)
    {
        // Reads pages at call time, so a test can change it between calls; pageCountCached relies
        // on this.
        connect(&weaver, &OvFormWeaver::getDocInfo, this, [this](OvFormWeaver::DocInfo& info) {
            log << QStringLiteral("doc");
            info.pageCount = this->pages;
        });
        // The null check asserts that each page request arrives with no form already set; the
        // answer may be an empty string, which the missing-form rows use.
        connect(&weaver, &OvFormWeaver::getPageInfo, this, [this](OvFormWeaver::PageInfo& info) {
            log << QStringLiteral("page %1").arg(info.page);
            QVERIFY(info.form.isNull());
            info.form = this->form;
        });
        // The copy is taken before answerRect edits the info, so asked holds what the weaver sent,
        // not what the test answered.
        connect(&weaver, &OvFormWeaver::getRectInfo, this, [this](OvFormWeaver::RectInfo& info) {
            log << QStringLiteral("rect %1").arg(info.rectIndex);
            asked << info;
            if (answerRect)
                answerRect(info);
        });
        // Logs, for example, "cell 2 1 3" for row 1, column 3 of rectangle 2; as with rectangles,
        // the copy precedes the answer.
        connect(&weaver, &OvFormWeaver::getTableRectInfo, this, [this](OvFormWeaver::RectInfo& info) {
            log << QStringLiteral("cell %1 %2 %3").arg(info.rectIndex).arg(info.row).arg(info.column);
            cells << info;
            if (answerCell)
                answerCell(info);
        });
    }

    // Form path returned for every page.
    QString form;
    // Page count reported for each document request.
    int pages;
    // One entry per request of any kind, in arrival order, so tests can check the order of
    // requests.
    QStringList log;
    QList<OvFormWeaver::RectInfo> asked;
    QList<OvFormWeaver::RectInfo> cells;
    // Empty by default, which leaves each request's defaults unchanged.
    std::function<void(OvFormWeaver::RectInfo&)> answerRect;
    std::function<void(OvFormWeaver::RectInfo&)> answerCell;
};

// A paint device that records the texts drawn on it, to see what the composer writes.
class TextEngine : public QPaintEngine
{
public:
    // Claiming every feature lets QPainter hand text items straight to drawTextItem.
    TextEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Only text is recorded; the other drawing overrides discard their input.
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }
    // One entry per drawTextItem call.
    QStringList texts;
};

// A 1000 by 1000 device whose engine keeps the drawn strings for the elision test.
class TextDevice : public QPaintDevice
{
public:
    // paintEngine is const but must return the same recorder the test reads afterwards, hence the
    // mutable member.
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable TextEngine engine;

protected:
    // 1000 pixels at 96 dpi is 1000 / 96 * 25.4, about 264 mm, so the sizes agree; with the
    // 1000-unit view box one form unit is one device pixel.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 264;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatioScaled:
            // Returning the scale itself means a device pixel ratio of 1.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            // Every other metric, including the plain pixel ratio, reads as 1.
            return 1;
        }
    }
};

// Any pixel of another colour was painted by the weaver.
QImage whiteImage(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

// Each private slot is a test, and a slot with the _data suffix supplies the rows for the slot of
// the same name.
class TestOvFormWeaver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void numbering_data();
    void numbering();
    void defaultsOfARequest();
    void tableCellsAndOrder();
    void degenerateTables_data();
    void degenerateTables();
    void gridLines();
    void answersCachedPerPage();
    void pageCountCached();
    void viewBox_data();
    void viewBox();
    void elision_data();
    void elision();
    void printRange_data();
    void printRange();
    void printChosen_data();
    void printChosen();
    void letterForm();
    void screenFontsAfterPrinting_data();
    void screenFontsAfterPrinting();
    void printToALink_data();
    void printToALink();
};

void TestOvFormWeaver::initTestCase()
{
    // Registers the compiled-in resources so ":/" paths such as the letter form resolve.
    Q_INIT_RESOURCE(velmora);
}

void TestOvFormWeaver::numbering_data()
{
    // Each row names a form and the rectangles that should be numbered 1, 2, 3 in document order.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QList<QRectF>>("rects");

    QTest::newRow("defs skipped, zero sizes not numbered")
        << dataFile("numbering.svg")
        << QList<QRectF>{QRectF(10, 20, 300, 40), QRectF(10, 120, 400, 300), QRectF(600, 1900, 350, 50)};
    // Capital letters, no comma after the move and "100.0" against "100" are no rectangles.
    QTest::newRow("closed paths") << dataFile("paths.svg")
                                  << QList<QRectF>{QRectF(100, 150, 200, 50), QRectF(50, 40, 20, 20),
                                                   QRectF(-100, -50, 600, 550)};
    // Only rectangles before the XML error are numbered.
    QTest::newRow("stops at the XML error")
        << dataFile("broken.svg") << QList<QRectF>{QRectF(10, 10, 100, 100), QRectF(10, 200, 100, 100)};
    // A view box the weaver rejects does not stop numbering; viewBox shows that the same file is
    // then left unpainted.
    QTest::newRow("bad view box still numbers")
        << dataFile("badviewbox.svg") << QList<QRectF>{QRectF(10, 10, 100, 100)};
    // A path that does not exist and an empty name both give no rectangle requests.
    QTest::newRow("missing form") << dataFile("nothing-here.svg") << QList<QRectF>{};
    QTest::newRow("no form named") << QString() << QList<QRectF>{};
}

void TestOvFormWeaver::numbering()
{
    QFETCH(QString, form);
    QFETCH(QList<QRectF>, rects);

    OvFormWeaver weaver;
    Client client(weaver, form);
    QImage image = whiteImage(100);
    QPainter painter(&image);
    // The image size does not matter here: only the requests are checked.
    weaver.paintPage(1, &painter);

    QCOMPARE(client.asked.size(), rects.size());
    for (int i = 0; i < rects.size(); ++i) {
        // Indices start at 1 and follow document order.
        QCOMPARE(client.asked.at(i).rectIndex, i + 1);
        QCOMPARE(client.asked.at(i).page, 1);
        QCOMPARE(client.asked.at(i).rect, rects.at(i));
    }
}

void TestOvFormWeaver::defaultsOfARequest()
{
    OvFormWeaver weaver;
    Client client(weaver, dataFile("numbering.svg"));
    QImage image = whiteImage(100);
    QPainter painter(&image);
    // Page 4 is painted although the client reports one page, and all three requests still come,
    // so paintPage does not consult the page count.
    weaver.paintPage(4, &painter);

    QCOMPARE(client.asked.size(), 3);
    // The middle rectangle carries the defaults the weaver sets before emitting the request.
    const OvFormWeaver::RectInfo& info = client.asked.at(1);
    QCOMPARE(info.page, 4);
    QCOMPARE(info.row, 0);
    QCOMPARE(info.column, 0);
    QCOMPARE(info.type, 0);
    QCOMPARE(info.flags, 0);
    QVERIFY(info.text.isEmpty());
    QCOMPARE(info.fontFamily, QStringLiteral("sans-serif"));
    QCOMPARE(info.margin, 0.1);
    QCOMPARE(info.textColor, QColor(Qt::black));
    QVERIFY(!info.fillColor.isValid());
    QCOMPARE(info.lineWidth, 0.0);
    QCOMPARE(info.rows, 0);
    QVERIFY(info.columnWidths.isEmpty());
}

void TestOvFormWeaver::tableCellsAndOrder()
{
    OvFormWeaver weaver;
    Client client(weaver, dataFile("numbering.svg"));
    // Rectangle 2 becomes a table of 3 rows with widths in the ratio 1:2:1, which should give nine
    // cell requests.
    client.answerRect = [](OvFormWeaver::RectInfo& info) {
        if (info.rectIndex == 2) {
            info.type = OvFormWeaver::TypeTable;
            info.rows = 3;
            info.columnWidths = {1, 2, 1};
        }
    };
    client.answerCell = [](OvFormWeaver::RectInfo& info) {
        info.type = OvFormWeaver::TypeText;
        info.text = QStringLiteral("x");
    };
    QImage image = whiteImage(100);
    QPainter painter(&image);
    weaver.paintPage(1, &painter);

    // Cells are asked row by row, columns within each row, right after their table and before
    // rectangle 3.
    QStringList expected{QStringLiteral("page 1"), QStringLiteral("rect 1"), QStringLiteral("rect 2")};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            expected << QStringLiteral("cell 2 %1 %2").arg(r).arg(c);
    expected << QStringLiteral("rect 3");
    QCOMPARE(client.log, expected);

    // The table is 400 by 300 at (10, 120).
    const double xs[] = {10, 110, 310};
    // Widths 1:2:1 split 400 into 100, 200 and 100, giving left edges 10, 110 and 310; three rows
    // split 300 into 100 each, so row 2 starts at y 220.
    const double ws[] = {100, 200, 100};
    for (const OvFormWeaver::RectInfo& cell : qAsConst(client.cells)) {
        QCOMPARE(cell.page, 1);
        QCOMPARE(cell.rect,
                 QRectF(xs[cell.column - 1], 120 + (cell.row - 1) * 100.0, ws[cell.column - 1], 100));
        // A cell keeps its table's widths, but rows and type are back to 0: only the rectangle,
        // position and widths differ from a fresh request.
        QCOMPARE(cell.columnWidths, (QList<int>{1, 2, 1}));
        QCOMPARE(cell.rows, 0);
        QCOMPARE(cell.type, 0);
        QCOMPARE(cell.fontFamily, QStringLiteral("sans-serif"));
        QVERIFY(!cell.fillColor.isValid());
    }
}

void TestOvFormWeaver::degenerateTables_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("widths");

    // Each row gives a table that cannot be divided into cells, so no cell may be requested.
    QTest::newRow("widths sum to zero") << 3 << QList<int>{0, 0};
    QTest::newRow("widths sum below zero") << 3 << QList<int>{1, -2};
    QTest::newRow("no rows") << 0 << QList<int>{1, 2};
    QTest::newRow("negative rows") << -2 << QList<int>{1, 2};
    QTest::newRow("no widths") << 3 << QList<int>{};
}

void TestOvFormWeaver::degenerateTables()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, widths);

    OvFormWeaver weaver;
    Client client(weaver, dataFile("goodviewbox.svg"));
    // Every rectangle becomes the table, with lines asked for in both directions.
    client.answerRect = [&](OvFormWeaver::RectInfo& info) {
        info.type = OvFormWeaver::TypeTable;
        info.rows = rows;
        info.columnWidths = widths;
        info.flags = OvFormWeaver::VerticalLines | OvFormWeaver::HorizontalLines;
    };
    QImage image = whiteImage(1000);
    QPainter painter(&image);
    weaver.paintPage(1, &painter);
    painter.end();

    QVERIFY(client.cells.isEmpty());
    // What grid is left reduces to the table's left and top edges; nothing inside it.
    if (rows >= 0)
        QCOMPARE(image.pixelColor(60, 10), QColor(Qt::black));
    // The left edge at x 10 is expected in every case; the top edge is not checked when rows are
    // negative.
    QCOMPARE(image.pixelColor(10, 60), QColor(Qt::black));
    QCOMPARE(image.pixelColor(60, 60), QColor(Qt::white));
    int sum = 0;
    for (int w : widths)
        sum += w;
    // The line at x 110, the right edge of the table at (10, 10), appears only when the widths sum
    // above zero: {1, 2} draws it, while {1, -2}, which sums to -1, does not.
    QCOMPARE(image.pixelColor(110, 60), sum > 0 ? QColor(Qt::black) : QColor(Qt::white));
}

void TestOvFormWeaver::gridLines()
{
    OvFormWeaver weaver;
    Client client(weaver, dataFile("goodviewbox.svg"));
    // Four rows on the 100 by 100 table at (10, 10) are 25 high, so row borders fall at y 10, 35,
    // 60, 85 and 110; widths 1:3 put the column border at 10 + 25 = 35.
    client.answerRect = [](OvFormWeaver::RectInfo& info) {
        info.type = OvFormWeaver::TypeTable;
        info.rows = 4;
        info.columnWidths = {1, 3};
        info.flags = OvFormWeaver::VerticalLines | OvFormWeaver::HorizontalLines;
    };
    client.answerCell = [](OvFormWeaver::RectInfo& info) {
        if (info.row == 1)
            info.fillColor = QColor(Qt::red);
    };
    // The view box is 1000 units square, so one unit is one pixel of the image.
    QImage image = whiteImage(1000);
    QPainter painter(&image);
    weaver.paintPage(1, &painter);
    painter.end();

    // The vertical borders at x 10, 35 and 110 cross y 70.
    for (int x : {10, 35, 110})
        QCOMPARE(image.pixelColor(x, 70), QColor(Qt::black));
    for (int y : {10, 35, 60, 85, 110})
        QCOMPARE(image.pixelColor(70, y), QColor(Qt::black));
    // Only row 1 is filled: y 22 lies in row 1 (10 to 35), y 47 in row 2.
    QCOMPARE(image.pixelColor(70, 22), QColor(Qt::red));
    QCOMPARE(image.pixelColor(70, 47), QColor(Qt::white));
    // (22, 70) lies inside column 1 of row 3, away from every line and fill.
    QCOMPARE(image.pixelColor(22, 70), QColor(Qt::white));
}

void TestOvFormWeaver::answersCachedPerPage()
{
    OvFormWeaver weaver;
    Client client(weaver, dataFile("numbering.svg"), 5);
    QImage image = whiteImage(100);
    QPainter painter(&image);

    // A second paint of the same page reuses the answers: one page request and three rectangle
    // requests in all.
    weaver.paintPage(2, &painter);
    weaver.paintPage(2, &painter);
    QCOMPARE(client.log.count(QStringLiteral("page 2")), 1);
    QCOMPARE(client.asked.size(), 3);

    // Painting page 3 replaces the kept answers, so returning to page 2 asks for it a second time.
    weaver.paintPage(3, &painter);
    weaver.paintPage(2, &painter);
    QCOMPARE(client.log.count(QStringLiteral("page 3")), 1);
    QCOMPARE(client.log.count(QStringLiteral("page 2")), 2);

    const int before = client.log.size();
    // Page 0 causes no request at all, not even for the document.
    weaver.paintPage(0, &painter);
    QCOMPARE(client.log.size(), before);
    QVERIFY(!client.log.contains(QStringLiteral("doc")));
}

void TestOvFormWeaver::pageCountCached()
{
    OvFormWeaver weaver;
    // A count of 0 is not kept, so each call asks again: two document requests so far.
    Client client(weaver, QString(), 0);
    QCOMPARE(weaver.pageCount(), 0);
    QCOMPARE(weaver.pageCount(), 0);
    QCOMPARE(client.log.count(QStringLiteral("doc")), 2);

    client.pages = 7;
    // The first nonzero count is kept: changing pages to 9 neither changes the result nor causes a
    // fourth request.
    QCOMPARE(weaver.pageCount(), 7);
    client.pages = 9;
    QCOMPARE(weaver.pageCount(), 7);
    QCOMPARE(client.log.count(QStringLiteral("doc")), 3);
}

void TestOvFormWeaver::viewBox_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("painted");

    // Only the first form's view box is accepted; in the other rows the rectangle is still asked
    // for but not filled.
    QTest::newRow("four numbers") << dataFile("goodviewbox.svg") << true;
    QTest::newRow("commas") << dataFile("badviewbox.svg") << false;
    QTest::newRow("double blank") << dataFile("doubleblank.svg") << false;
}

void TestOvFormWeaver::viewBox()
{
    QFETCH(QString, form);
    QFETCH(bool, painted);

    OvFormWeaver weaver;
    Client client(weaver, form);
    client.answerRect = [](OvFormWeaver::RectInfo& info) {
        info.type = OvFormWeaver::TypeText;
        info.fillColor = QColor(Qt::blue);
    };
    // 100 pixels for 1000 units: the rectangle (10, 10, 100, 100) covers pixels 1 to 10.
    QImage image = whiteImage(100);
    QPainter painter(&image);
    weaver.paintPage(1, &painter);
    painter.end();

    QCOMPARE(client.asked.size(), 1);
    // Pixel (5, 5) lies in the filled rectangle, so it is blue only when the page was painted.
    QCOMPARE(image.pixelColor(5, 5) == QColor(Qt::blue), painted);
    // (50, 50) lies outside the rectangle in every row.
    QCOMPARE(image.pixelColor(50, 50), QColor(Qt::white));
}

void TestOvFormWeaver::elision_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("expected");

    // An empty expectation means the text is drawn whole; otherwise the drawn text must end with
    // the three dots.
    const int elide = OvFormWeaver::Elide;
    QTest::newRow("fits as it is") << 1000.0 << elide << QString();
    QTest::newRow("shortened") << 120.0 << elide << QStringLiteral("...");
    // Width 2 holds no character, so only the dots remain.
    QTest::newRow("never fits") << 2.0 << elide << QStringLiteral("...");
    QTest::newRow("no elision asked") << 120.0 << 0 << QString();
}

void TestOvFormWeaver::elision()
{
    QFETCH(double, width);
    QFETCH(int, flags);
    QFETCH(QString, expected);

    const QString full = QStringLiteral("Abcdefghijklmnopqrst");
    OvFormWeaver weaver;
    Client client(weaver, dataFile("goodviewbox.svg"));
    QRectF inner;
    // The rectangle is resized in place with its corner kept, and inner keeps that size to measure
    // the drawn text against.
    client.answerRect = [&](OvFormWeaver::RectInfo& info) {
        info.type = OvFormWeaver::TypeText;
        info.text = full;
        info.flags = flags;
        info.margin = 0;
        info.rect.setWidth(width);
        info.rect.setHeight(20);
        inner = info.rect;
    };
    TextDevice device;
    QPainter painter(&device);
    weaver.paintPage(1, &painter);

    // Exactly one text item must be drawn, elided or not.
    QCOMPARE(device.engine.texts.size(), 1);
    const QString drawn = device.engine.texts.first();
    if (expected.isEmpty()) {
        QCOMPARE(drawn, full);
        return;
    }
    QVERIFY2(drawn.endsWith(expected), qPrintable(drawn));
    // With the dots stripped, the rest must be a prefix of the full text.
    const QString kept = drawn.chopped(3);
    QVERIFY(full.startsWith(kept));
    if (width < 10) {
        QCOMPARE(drawn, QStringLiteral("..."));
        return;
    }
    // The longest prefix that fits: one more character would not.
    QVERIFY(kept.size() > 0 && kept.size() < full.size());
    // Rebuilds the font the weaver is expected to use: pixel size 20 * (1 - descent / ascent),
    // e.g. ascent 16 and descent 4 give qRound(15.0) = 15.
    const int textFlags = Qt::TextSingleLine | Qt::TextIncludeTrailingSpaces | Qt::TextDontClip;
    QFont font(QStringLiteral("sans-serif"));
    const QFontMetrics metrics(font, &device);
    font.setPixelSize(qRound(20 * (1 - double(metrics.descent()) / metrics.ascent())));
    painter.setFont(font);
    // The drawn text must fit in the rectangle, while one more kept character plus the dots must
    // not.
    QVERIFY(painter.boundingRect(inner, textFlags, drawn).width() <= inner.width());
    const QString longer = full.left(kept.size() + 1) + QStringLiteral("...");
    QVERIFY(painter.boundingRect(inner, textFlags, longer).width() > inner.width());
}

void TestOvFormWeaver::printRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QList<int>>("progress");

    // Columns are first and last page, pages expected in the PDF and the progress values emitted;
    // 2 to 3 prints two pages, so progress steps by 100 / 2 = 50.
    QTest::newRow("2 to 3 of 5") << 2 << 3 << 2 << QList<int>{0, 50, 100};
    QTest::newRow("all of 5") << 1 << 5 << 5 << QList<int>{0, 20, 40, 60, 80, 100};
    // A reversed range, a range past page 5 and a range starting at page 0 are all refused: no
    // progress, no pages.
    QTest::newRow("4 to 2") << 4 << 2 << 0 << QList<int>{};
    QTest::newRow("past the end") << 4 << 6 << 0 << QList<int>{};
    QTest::newRow("page 0") << 0 << 2 << 0 << QList<int>{};
}

void TestOvFormWeaver::printRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, pages);
    QFETCH(QList<int>, progress);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);

    OvFormWeaver weaver;
    Client client(weaver, dataFile("numbering.svg"), 5);
    client.answerRect = [](OvFormWeaver::RectInfo& info) {
        info.type = OvFormWeaver::TypeText;
        info.text = QStringLiteral("Page %1").arg(info.page);
    };
    QSignalSpy spy(&weaver, &OvFormWeaver::progress);
    // printPages reports success only when it prints at least one page.
    QCOMPARE(weaver.printPages(first, last, &printer), pages > 0);

    QList<int> seen;
    for (const QList<QVariant>& args : qAsConst(spy))
        seen << args.at(0).toInt();
    QCOMPARE(seen, progress);
    QCOMPARE(pdfPageCount(pdf), pages);
    // One page request per printed page.
    if (pages > 0)
        QCOMPARE(client.log.filter(QRegularExpression(QStringLiteral("^page "))).size(), pages);
}

void TestOvFormWeaver::printChosen_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("printed");

    QTest::newRow("all") << int(QPrinter::AllPages) << 0 << 0 << 0
                         << QStringList{"page 1", "page 2", "page 3"};
    // The range is set only when from is above 0; the other rows keep the printer's default pages.
    QTest::newRow("range") << int(QPrinter::PageRange) << 2 << 3 << 0 << QStringList{"page 2", "page 3"};
    QTest::newRow("current page 1") << int(QPrinter::CurrentPage) << 0 << 0 << 1 << QStringList{"page 1"};
    // The current-page choice with current 0 prints nothing.
    QTest::newRow("no current page") << int(QPrinter::CurrentPage) << 0 << 0 << 0 << QStringList{};
}

void TestOvFormWeaver::printChosen()
{
    QFETCH(int, range);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, current);
    QFETCH(QStringList, printed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPrintRange(QPrinter::PrintRange(range));
    if (from > 0)
        printer.setFromTo(from, to);

    OvFormWeaver weaver;
    Client client(weaver, dataFile("numbering.svg"), 3);
    // printChosen takes the range from the printer, and current serves only the current-page
    // choice.
    weaver.printChosen(current, &printer);

    QStringList pagesAsked = client.log.filter(QRegularExpression(QStringLiteral("^page ")));
    QCOMPARE(pagesAsked, printed);
    QCOMPARE(pdfPageCount(pdf), printed.size());
}

void TestOvFormWeaver::letterForm()
{
    OvFormWeaver weaver;
    Client client(weaver, QStringLiteral(":/Forms/letter.svg"));
    client.answerRect = [](OvFormWeaver::RectInfo& info) {
        info.type = OvFormWeaver::TypeText;
        info.fillColor = QColor(Qt::blue);
    };
    QImage image = whiteImage(850);
    QPainter painter(&image);
    weaver.paintPage(1, &painter);
    painter.end();

    // The letter form uses very large units; these are the three rectangles in document order.
    const QList<QRectF> expected{QRectF(59239.4, 40939.4, 731535, 29070.5),
                                 QRectF(59239.4, 77439.4, 731535, 943503),
                                 QRectF(317686, 1.04258e+006, 473088, 16473.6)};
    QCOMPARE(client.asked.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(client.asked.at(i).rect, expected.at(i));
    // The view box maps 850000 units onto 850 pixels across; 1.1e6 onto 850 down.
    QCOMPARE(image.pixelColor(400, 42), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(20, 42), QColor(Qt::white));
    // The grey artwork at the bottom left is painted with the page.
    QCOMPARE(image.pixelColor(62, 808), QColor(0xB2, 0xB4, 0xB7));
}

void TestOvFormWeaver::screenFontsAfterPrinting_data()
{
    QTest::addColumn<QPrinter::PrinterMode>("mode");
    QTest::newRow("printer resolution") << QPrinter::PrinterResolution;
    QTest::newRow("high resolution") << QPrinter::HighResolution;
}

// Composing a page for a printer leaves the screen's fonts alone, also one whose pixel size
// is the printer's pixel size of the text font at its default size, shown before the print
// as the menus are.
void TestOvFormWeaver::screenFontsAfterPrinting()
{
    QFETCH(QPrinter::PrinterMode, mode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QPrinter printer(mode);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));

    // The same typeface as the composer's default family, asked for by its own name.
    const QFont textFont(QStringLiteral("sans-serif"));
    // Printer pixels of the default font size: for example 9 points at 600 dpi give qRound(75.0) =
    // 75.
    const int printerPixels = qRound(textFont.pointSizeF() * printer.logicalDpiY() / 72.0);
    QFont screenFont(QFontInfo(textFont).family());
    screenFont.setPointSizeF(printerPixels * 72.0
                             / qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
    QCOMPARE(QFontInfo(screenFont).pixelSize(), printerPixels);

    OvFormWeaver weaver;
    Client client(weaver, dataFile("goodviewbox.svg"));
    client.answerRect = [](OvFormWeaver::RectInfo& info) {
        info.type = OvFormWeaver::TypeText;
        info.text = QStringLiteral("Checking");
    };
    QVERIFY(weaver.printPages(1, 1, &printer));

    // Resolving the screen font again after the print must give the same pixel and point sizes.
    const QFontInfo after(screenFont);
    QCOMPARE(after.pixelSize(), printerPixels);
    QCOMPARE(after.pointSizeF(), screenFont.pointSizeF());
}

void TestOvFormWeaver::printToALink_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("another user's link") << "other";
    QTest::newRow("link that names nothing") << "dangling";
    QTest::newRow("own link") << "own";
}

// Printing to a file whose name is a link: another user's link, or one that names nothing,
// is refused with the reason and the file it leads to is left alone; the user's own link is
// printed through.
void TestOvFormWeaver::printToALink()
{
    QFETCH(QString, link);
    // Only root can change a link's owner with lchown, so the other-user row is skipped otherwise.
    if (link == QLatin1String("other") && ::geteuid() != 0)
        QSKIP("only root can give a link to another user");
    QTemporaryDir dir;
    // The file the link leads to, holding text that does not start with "%PDF".
    const QString victim = dir.filePath(QStringLiteral("private.pdf"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("private");
    }
    // Never created; the dangling link points here.
    const QString nowhere = dir.filePath(QStringLiteral("nowhere.pdf"));
    const QString named = dir.filePath(QStringLiteral("report.pdf"));
    // Only the dangling row links to the missing file; the other rows link to victim.
    QVERIFY(QFile::link(link == QLatin1String("dangling") ? nowhere : victim, named));
    if (link == QLatin1String("other"))
        QVERIFY(::lchown(QFile::encodeName(named).constData(), 65534, 65534) == 0);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(named);
    OvFormWeaver weaver;
    Client client(weaver, dataFile("goodviewbox.svg"));
    client.answerRect = [](OvFormWeaver::RectInfo& info) {
        info.type = OvFormWeaver::TypeText;
        info.text = QStringLiteral("Checking");
    };
    QString failure;
    // current is 0 and the printer keeps its default all-pages range; failure receives the reason
    // when printing is refused.
    const bool printed = weaver.printChosen(0, &printer, &failure);
    QCOMPARE(printed, link == QLatin1String("own"));
    QFile file(victim);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray held = file.readAll();
    // The target holds a PDF only when printing went through, i.e. for the user's own link.
    QCOMPARE(held.startsWith("%PDF"), printed);
    // Refusing a dangling link must not create the file it names.
    QVERIFY(!QFileInfo::exists(nowhere));
    if (!printed)
        QVERIFY2(failure.contains(QStringLiteral("link")), qPrintable(failure));
}

// Creates the application object that the screen and font queries need and runs the slots in
// declaration order; the class is declared in this file, so its moc output is included here.
QTEST_MAIN(TestOvFormWeaver)
#include "tst_ovformweaver.moc"
