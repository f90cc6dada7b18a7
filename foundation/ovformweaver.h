#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QWidget;
class QXmlStreamReader;
class OvFormWeaverPage;

// Composes printed pages. A page form is an SVG drawing whose rectangles, numbered from 1
// in document order, are the places where text and tables go. The composer asks its client
// through the request signals how many pages there are, which form each page uses and what
// goes into each rectangle, then paints the form and the answers. The signals carry records
// that the client fills in place, so they must be connected directly.
class OvFormWeaver : public QObject
{
    Q_OBJECT

public:
    struct DocInfo
    {
        int pageCount = 0;
    };

    struct PageInfo
    {
        int page = 0;
        QString form;
    };

    // One rectangle of the form, or one cell of a table rectangle. All geometry, font sizes
    // and line widths are in form units.
    struct RectInfo
    {
        int page = 0;
        int rectIndex = 0;
        int row = 0;
        int column = 0;
        int type = 0;
        QRectF rect;
        int flags = 0;
        QString text;
        QString fontFamily = QStringLiteral("sans-serif");
        double margin = 0.1;
        QColor textColor = QColor(Qt::black);
        QColor fillColor;
        double lineWidth = 0;
        int rows = 0;
        QList<int> columnWidths;
    };

    enum RectType { TypeNone = 0, TypeText = 1, TypeTable = 2 };

    enum Flag {
        AlignLeft = 0x1,
        AlignRight = 0x2,
        AlignHCenter = 0x4,
        Clip = 0x8,
        FontEnlarge = 0x20,
        Bold = 0x40,
        Italic = 0x80,
        Underline = 0x100,
        Elide = 0x200,
        VerticalLines = 0x2000,
        HorizontalLines = 0x4000
    };

    explicit OvFormWeaver(QObject* parent = nullptr);
    ~OvFormWeaver() override;

    // The document's page count, asked of the client once (again while it answers 0).
    int pageCount();

    // Paints one page, form and answers, onto the painter. Page numbers start at 1.
    void paintPage(int page, QPainter* painter);

    // Lets the user choose the pages in the print dialog, then prints them. A PDF file that
    // could not be written is named in a warning that says why.
    void print(int currentPage, QPrinter* printer, QWidget* parent);

    // Prints the pages the printer's range names, as the print dialog left it: the current
    // page alone, a page range, or every page. A PDF file goes through the safe writer: it
    // replaces an earlier file only once every page is on disk. False when nothing was
    // printed; *failure then says why a PDF file could not be written (empty when no file
    // failed).
    bool printChosen(int currentPage, QPrinter* printer, QString* failure = nullptr);

    // Prints pages first to last onto the printer or PDF writer. Prints nothing unless
    // 1 <= first <= last <= pageCount(); false when nothing was printed or the painter did
    // not end well.
    bool printPages(int first, int last, QPagedPaintDevice* device);

signals:
    void progress(int value);
    void getDocInfo(OvFormWeaver::DocInfo& docInfo);
    void getPageInfo(OvFormWeaver::PageInfo& pageInfo);
    void getRectInfo(OvFormWeaver::RectInfo& rectInfo);
    void getTableRectInfo(OvFormWeaver::RectInfo& rectInfo);

private:
    // The rectangles of a form, in document order, and its view box.
    struct FormShapes
    {
        QRectF viewBox;
        QList<QRectF> rects;
        bool opened = false;
    };

    static FormShapes readForm(const QString& path);
    static QRectF readRect(QXmlStreamReader& reader);
    void loadPage(int page);
    void paintText(const RectInfo& info, QPainter* painter);
    void paintTable(const RectInfo& info, QPainter* painter);
    bool printPdf(int first, int last, QPrinter* printer, QString* failure);
    void reset();

    std::unique_ptr<OvFormWeaverPage> d;
};
