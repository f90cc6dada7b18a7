/*
 * Lays out page forms for printing: an SVG form is read for its rectangles, the client fills in
 * one record per rectangle and per table cell through the request signals, and the page is painted
 * as the rendered form with text and table lines on top. loadPage keeps the answers of the last
 * page asked for in the private page record, so painting that page again asks nothing. paintPage
 * reads the form file again each time to render it and find its view box. print runs the dialog,
 * printChosen picks the range from the printer, and printPages paints each page, with printPdf
 * sending PDF output through a safe file that replaces its target only once complete.
 */
#include "foundation/ovformweaver.h"

#include <QFile>
#include <QFontMetrics>
#include <QLineF>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cmath>

#include "foundation/ovrefusalbox.h"
#include "foundation/ovsafefile.h"

// What the composer keeps of the page it has loaded. Only the client's answers are kept,
// one page at a time; the form itself is read again whenever it is painted.
class OvFormWeaverPage
{
public:
    // Count cached from the client; 0 stands for not yet known, and reset leaves it alone, so it
    // survives page changes.
    int pageCount = 0;
    // The page whose answers are held; 0 before any page is loaded, so the first request for page
    // 1 always loads.
    int page = 0;
    QString form;
    QRectF viewBox;
    QList<OvFormWeaver::RectInfo> rects;
    // Cells of each table rectangle, keyed by its rectIndex, as rows from the top, each row
    // holding its cells from the left.
    QMap<int, QList<QList<OvFormWeaver::RectInfo>>> cells;
};

namespace {

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int roundAway(double value)
{
    return static_cast<int>(std::lround(value));
}

QPoint roundPoint(double x, double y)
{
    return QPoint(roundAway(x), roundAway(y));
}

// Sums as a double so that callers divide in floating point.
double sumOf(const QList<int>& values)
{
    double sum = 0;
    for (int v : values)
        sum += v;
    return sum;
}

} // namespace

OvFormWeaver::OvFormWeaver(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<OvFormWeaverPage>())
{}

OvFormWeaver::~OvFormWeaver() = default;

// Empties the held page but keeps the page count.
void OvFormWeaver::reset()
{
    d->page = 0;
    d->form = QString();
    d->viewBox = QRectF();
    d->rects.clear();
    d->cells.clear();
}

int OvFormWeaver::pageCount()
{
    if (d->pageCount == 0) {
        DocInfo info;
        emit getDocInfo(info);
        // A negative count is no count; keeping 0 asks again next time.
        d->pageCount = qMax(0, info.pageCount);
    }
    return d->pageCount;
}

QRectF OvFormWeaver::readRect(QXmlStreamReader& reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    // A rect element gives its rectangle directly from x, y, width and height; a missing attribute
    // reads as 0.
    if (reader.name() == QLatin1String("rect")) {
        return QRectF(attributes.value(QLatin1String("x")).toDouble(),
                      attributes.value(QLatin1String("y")).toDouble(),
                      attributes.value(QLatin1String("width")).toDouble(),
                      attributes.value(QLatin1String("height")).toDouble());
    }
    // A path counts only when its d attribute is "m x,y" followed by three h or v steps and z,
    // with the numbers after h and v taken as coordinates. For "m10,20h30v40h10z" the first step
    // is h and the closing value "10" equals the start x, so the corner is (30,40) and the result
    // runs from 10,20 to 30,40. The closing value is compared as text, so it must be written
    // exactly as the start value.
    if (reader.name() == QLatin1String("path")) {
        static const QRegularExpression pattern(
            QStringLiteral("m([^,]*),([^hv]*)([hv])([^hv]*)([hv])([^hv]*)([hv])([^z]*)z"));
        const QRegularExpressionMatch match = pattern.match(attributes.value(QLatin1String("d")).toString());
        if (!match.hasMatch())
            return QRectF();
        const QString startX = match.captured(1);
        const QString startY = match.captured(2);
        const QString first = match.captured(3);
        const QString last = match.captured(8);
        QPointF corner;
        if (first == QLatin1String("h") && last == startX)
            corner = QPointF(match.captured(4).toDouble(), match.captured(6).toDouble());
        else if (first == QLatin1String("v") && last == startY)
            corner = QPointF(match.captured(6).toDouble(), match.captured(4).toDouble());
        else
            return QRectF();
        // The two points are opposite corners; whichever way the path runs, the
        // rectangle starts at its top-left corner.
        return QRectF(QPointF(startX.toDouble(), startY.toDouble()), corner).normalized();
    }
    // Every other element gives an empty rectangle, which readForm drops.
    return QRectF();
}

OvFormWeaver::FormShapes OvFormWeaver::readForm(const QString& path)
{
    // opened is set once the file could be opened, whether or not it holds any rectangles.
    FormShapes shapes;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return shapes;
    shapes.opened = true;

    QXmlStreamReader reader(&file);
    // Shapes inside defs are not places on the page, so they are skipped until defs closes.
    bool inDefs = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (reader.name() == QLatin1String("defs"))
                inDefs = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("defs")) {
            inDefs = true;
            continue;
        }
        // The view box must be four values separated by single spaces; any other form leaves it
        // empty, and paintPage then paints no answers.
        if (reader.name() == QLatin1String("svg")) {
            const QStringList parts =
                reader.attributes().value(QLatin1String("viewBox")).toString().split(QLatin1Char(' '));
            if (parts.size() == 4) {
                shapes.viewBox = QRectF(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(),
                                        parts[3].toDouble());
            }
        }
        if (inDefs)
            continue;
        // Rectangles are kept in document order, and their place in this list counted from 1
        // becomes the rectIndex the client is asked about. Zero-width or zero-height shapes, and
        // elements that are not rectangles, drop out without taking a number.
        const QRectF rect = readRect(reader);
        // NaN compares unequal to 0, so it counts as a size here.
        if (rect.width() != 0 && rect.height() != 0)
            shapes.rects.append(rect);
    }
    return shapes;
}

void OvFormWeaver::loadPage(int page)
{
    // Answers are held per page, so painting one page again asks the client nothing.
    if (page == d->page)
        return;
    reset();
    d->page = page;

    PageInfo pageInfo;
    pageInfo.page = page;
    emit getPageInfo(pageInfo);
    d->form = pageInfo.form;

    // A form that cannot be opened gives no rectangles, so the page then asks the client only for
    // its form name.
    const FormShapes shapes = readForm(d->form);
    d->viewBox = shapes.viewBox;
    int index = 0;
    for (const QRectF& rect : shapes.rects) {
        RectInfo info;
        info.page = page;
        // Numbering starts at 1 and follows the order in which readForm found the rectangles.
        info.rectIndex = ++index;
        info.rect = rect;
        emit getRectInfo(info);
        d->rects.append(info);
        if (info.type != TypeTable)
            continue;

        // A table without rows or with no positive width total has no cells; laying them
        // out would divide by zero.
        const double widthSum = sumOf(info.columnWidths);
        if (info.rows <= 0 || widthSum <= 0 || info.columnWidths.isEmpty())
            continue;
        // For a 100 by 40 rectangle with rows 2 and columnWidths {1, 3}, widthSum is 4, so
        // widthUnit is 25 and rowHeight is 20; each row then holds a 25-wide cell at x 0 and a
        // 75-wide cell at x 25.
        const double rowHeight = info.rect.height() / info.rows;
        const double widthUnit = info.rect.width() / widthSum;
        QList<QList<RectInfo>>& table = d->cells[info.rectIndex];
        for (int r = 1; r <= info.rows; ++r) {
            QList<RectInfo> cellRow;
            double x = info.rect.x();
            for (int c = 1; c <= info.columnWidths.size(); ++c) {
                RectInfo cell;
                cell.page = page;
                cell.rectIndex = info.rectIndex;
                cell.row = r;
                cell.column = c;
                const double width = info.columnWidths.at(c - 1) * widthUnit;
                cell.rect = QRectF(x, info.rect.y() + (r - 1) * rowHeight, width, rowHeight);
                // Each cell carries the table's rectIndex and its own row and column counted from
                // 1, so the client can tell the cells apart.
                cell.columnWidths = info.columnWidths;
                x += width;
                emit getTableRectInfo(cell);
                cellRow.append(cell);
            }
            table.append(cellRow);
        }
    }
}

void OvFormWeaver::paintPage(int page, QPainter* painter)
{
    // Page numbers start at 1; page 0 would match the empty state that loadPage takes as already
    // loaded.
    if (page < 1 || !painter)
        return;
    loadPage(page);
    if (d->form.isEmpty())
        return;

    painter->save();
    // save and restore keep the renderer from leaving its state on the painter.
    QSvgRenderer renderer(d->form);
    if (renderer.isValid())
        renderer.render(painter);
    painter->restore();

    const FormShapes shapes = readForm(d->form);
    // The view box becomes the painter's window, so form units map onto the whole viewport where
    // the answers are drawn.
    const QRect window = shapes.viewBox.toRect();
    // Without a usable view box the form units cannot be placed on the page.
    if (window.width() <= 0 || window.height() <= 0)
        return;

    painter->save();
    painter->setWindow(window);
    // The form is read again here, and only as many records as both the stored answers and this
    // reading hold are painted.
    const int count = qMin(shapes.rects.size(), d->rects.size());
    // Rectangles are painted in order, so later ones draw over earlier ones; any type other than
    // text or table paints nothing.
    for (int k = 0; k < count; ++k) {
        const RectInfo& info = d->rects.at(k);
        if (info.type == TypeText)
            paintText(info, painter);
        else if (info.type == TypeTable)
            paintTable(info, painter);
    }
    painter->restore();
}

void OvFormWeaver::paintText(const RectInfo& info, QPainter* painter)
{
    painter->save();
    QFont font(info.fontFamily);
    if (info.flags & Bold)
        font.setWeight(QFont::Bold);
    font.setItalic(info.flags & Italic);
    font.setUnderline(info.flags & Underline);

    // The margin is a share of the rectangle's height, taken on every side: height 20 with margin
    // 0.1 insets by 2 and leaves a box 16 high.
    const double inset = info.margin * info.rect.height();
    const QRectF inner(info.rect.x() + inset, info.rect.y() + inset, info.rect.width() - 2 * inset,
                       info.rect.height() - 2 * inset);

    // Measured at the screen's resolution, not the printer's. At a printer's 72 dots per
    // inch the default 12 points come to the same pixel size as a 9-point screen font, and
    // Qt then shares that screen font's cached engine and writes the printer's point size
    // into it: every menu and label drawn with it afterwards grows for the rest of the run.
    const QFontMetrics metrics(font);
    // A font that reports no ascent gives no descent share to take off or add.
    const double share =
        metrics.ascent() > 0 ? static_cast<double>(metrics.descent()) / metrics.ascent() : 0.0;
    // Only the descent-to-ascent ratio is used, so the font's size before this line does not
    // matter. With ascent 10 and descent 2 the share is 0.2, and a 16-high box gives 12.8 pixels,
    // rounded to 13; with FontEnlarge it gives 19.2, rounded to 19.
    const double size = inner.height() * ((info.flags & FontEnlarge) ? 1 + share : 1 - share);
    // Degenerate geometry still paints at the smallest size rather than failing.
    font.setPixelSize(std::isfinite(size) ? roundAway(qBound(1.0, size, 16777216.0)) : 1);

    if (info.fillColor.isValid()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(info.fillColor));
        painter->drawRect(info.rect);
    }
    painter->setFont(font);
    painter->setPen(info.textColor);
    painter->setBrush(Qt::NoBrush);

    // The three alignment flags have the same values as Qt's AlignLeft, AlignRight and
    // AlignHCenter, so they pass through unchanged; the text stays on one line and draws past the
    // box unless Clip is set.
    int textFlags = (info.flags & (AlignLeft | AlignRight | AlignHCenter)) | Qt::TextSingleLine
                    | Qt::TextIncludeTrailingSpaces | Qt::TextDontClip;
    if (info.flags & Clip)
        textFlags &= ~Qt::TextDontClip;

    QString text = info.text;
    if (info.flags & Elide) {
        const QString dots = tr("...");
        // Drops one character at a time from the end and adds the dots until the text fits or no
        // character is left: "Invoice" becomes "Invoic...", then "Invoi...", and so on, down to
        // the dots alone.
        int n = info.text.size();
        while (n > 0 && painter->boundingRect(inner, textFlags, text).width() > inner.width()) {
            text = info.text.left(n - 1) + dots;
            --n;
        }
    }
    painter->drawText(inner, textFlags, text);
    painter->restore();
}

void OvFormWeaver::paintTable(const RectInfo& info, QPainter* painter)
{
    painter->save();
    // The table's fill goes under everything; cell fills and cell text follow, and the lines come
    // last so that nothing covers them.
    if (info.fillColor.isValid()) {
        painter->setPen(info.fillColor);
        painter->setBrush(QBrush(info.fillColor));
        painter->drawRect(info.rect);
    }

    const auto table = d->cells.constFind(info.rectIndex);
    if (table != d->cells.constEnd()) {
        for (const QList<RectInfo>& row : *table) {
            for (const RectInfo& cell : row) {
                if (cell.fillColor.isValid()) {
                    painter->setPen(Qt::NoPen);
                    painter->setBrush(QBrush(cell.fillColor));
                    painter->drawRect(cell.rect);
                }
                if (cell.type == TypeText)
                    paintText(cell, painter);
            }
        }
    }

    // Lines take the table's text colour and a width in form units.
    const QPen pen(QBrush(info.textColor), info.lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QRectF& r = info.rect;
    if (info.flags & VerticalLines) {
        painter->setPen(pen);
        // The left edge comes first and each column adds the line at its right side, so the last
        // line falls on the rectangle's right edge; points are rounded to whole form units.
        painter->drawLine(roundPoint(r.left(), r.top()), roundPoint(r.left(), r.bottom()));
        const double widthSum = sumOf(info.columnWidths);
        // Column lines need a positive width total to be placed at all.
        if (widthSum > 0) {
            double x = r.left();
            for (int c = 0; c < info.columnWidths.size(); ++c) {
                x += info.columnWidths.at(c) * r.width() / widthSum;
                painter->drawLine(roundPoint(x, r.top()), roundPoint(x, r.bottom()));
            }
        }
    }
    // The top edge comes first and each row adds the line below it; with rows 0 only the top edge
    // is drawn and nothing is divided.
    if ((info.flags & HorizontalLines) && info.rows >= 0) {
        painter->setPen(pen);
        painter->drawLine(roundPoint(r.left(), r.top()), roundPoint(r.right(), r.top()));
        for (int i = 1; i <= info.rows; ++i) {
            const double y = r.top() + i * r.height() / info.rows;
            painter->drawLine(roundPoint(r.left(), y), roundPoint(r.right(), y));
        }
    }
    painter->restore();
}

void OvFormWeaver::print(int currentPage, QPrinter* printer, QWidget* parent)
{
    if (!printer)
        return;
    // The dialog offers at least page 1, even when the document reports no pages.
    QPrintDialog dialog(printer, parent);
    const int n = pageCount();
    dialog.setMinMax(1, qMax(1, n));
    dialog.setFromTo(1, qMax(1, n));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    // The current-page choice is offered only when a current page was given.
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, currentPage != 0);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString failure;
    // Returns quietly on success and on any failure without a reason; only a PDF file that could
    // not be opened, drawn or committed leaves one.
    if (printChosen(currentPage, printer, &failure) || failure.isEmpty())
        return;
    QString text =
        tr("The PDF file \"%1\" could not be written.")
            .arg(QDir::toNativeSeparators(QFileInfo(printer->outputFileName()).absoluteFilePath()));
    text += QLatin1Char(' ') + failure + QLatin1Char(' ')
            + tr("Nothing was printed to it, and an earlier file of that name is unchanged. Make room on the "
                 "disk or choose another folder, and print again.");
    ovShowRefusal(parent, {tr("Print to File"), text});
}

bool OvFormWeaver::printChosen(int currentPage, QPrinter* printer, QString* failure)
{
    if (!printer)
        return false;
    int first = 1;
    int last = pageCount();
    // All pages and every other range fall back to 1 through pageCount; a current page of 0 gives
    // first and last 0, which the printing steps refuse.
    switch (printer->printRange()) {
    case QPrinter::CurrentPage:
        first = last = currentPage;
        break;
    case QPrinter::PageRange:
        first = printer->fromPage();
        last = printer->toPage();
        break;
    default:
        break;
    }
    // Only a PDF bound for a named file goes through the safe file; all other output is painted
    // onto the printer itself.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        QString reason;
        const bool printed = printPdf(first, last, printer, &reason);
        if (failure)
            *failure = reason;
        return printed;
    }
    return printPages(first, last, printer);
}

// The printer's own PDF engine writes its file unchecked; a PDF writer over the safe file's
// device sees every failed write, and the file takes the target's place only when complete.
bool OvFormWeaver::printPdf(int first, int last, QPrinter* printer, QString* failure)
{
    // The range is checked before the target is opened, so a bad range leaves the file untouched
    // and failure unset.
    if (first < 1 || first > last || last > pageCount())
        return false;
    OvSafeFile file(printer->outputFileName());
    if (!file.open()) {
        *failure = file.errorReason();
        return false;
    }
    bool painted = false;
    {
        QPdfWriter writer(&file.device());
        // Version, layout, resolution, title and creator are taken from the printer as the dialog
        // left them.
        writer.setPdfVersion(printer->pdfVersion());
        writer.setPageLayout(printer->pageLayout());
        writer.setResolution(printer->resolution());
        writer.setTitle(printer->docName());
        writer.setCreator(printer->creator());
        painted = printPages(first, last, &writer);
    }
    if (!painted) {
        // Discards what was written, so an earlier file of that name stays as it was.
        file.cancel();
        *failure = tr("The pages could not be drawn.");
        return false;
    }
    if (!file.commit()) {
        *failure = file.errorReason();
        return false;
    }
    return true;
}

bool OvFormWeaver::printPages(int first, int last, QPagedPaintDevice* device)
{
    if (!device || first < 1 || first > last || last > pageCount())
        return false;
    // One painter spans all the pages; newPage is called between pages and never after the last.
    QPainter painter(device);
    if (!painter.isActive())
        return false;
    const int count = last - first + 1;
    for (int p = first; p <= last; ++p) {
        // Progress is the share of pages already started, in whole percent: pages 3 to 6 report 0,
        // 25, 50 and 75, then 100 once the painter has ended.
        emit progress((p - first) * 100 / count);
        paintPage(p, &painter);
        if (p != last)
            device->newPage();
    }
    // The painter's end result is returned, so a failure while finishing the output counts as
    // nothing printed.
    const bool ended = painter.end();
    emit progress(100);
    return ended;
}
