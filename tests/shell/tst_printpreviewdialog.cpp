/*
 * Tests the print preview dialog by driving it with a real form weaver whose signals are answered
 * by a Client object. The Client fixes the page count and records each page the weaver asks for.
 * Each test builds a fresh weaver, client and dialog, and init swaps in a Recorder so settings and
 * help requests stay in memory and start empty. Buttons and the page field are found by object
 * name, and repaints are counted through the preview widget's paintRequested signal, so renaming a
 * child widget breaks these lookups. The print tests answer the modal print dialog from a
 * callback, because the click blocks until that dialog closes.
 */
#include "shell/printpreviewdialog.h"

#include "foundation/ovformweaver.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>

#include "tests/support/pdfpages.h"
#include "tests/support/whenmodal.h"

namespace {

using testsupport::pdfPageCount;

// A composer client with a known number of pages on the letter form; it records which
// pages the composer asks for.
class Client : public QObject
{
public:
    // Each test declares the client before the dialog, so the client is destroyed after it and its
    // connections answer the weaver for the dialog's whole life.
    Client(OvFormWeaver& weaver, int pages)
        : pages(pages)
    {
        connect(&weaver, &OvFormWeaver::getDocInfo, this, [this](OvFormWeaver::DocInfo& info) {
            // construction uses this count to check that document info is asked for once, in the
            // constructor, and not again when the dialog is shown.
            ++docRequests;
            info.pageCount = this->pages;
        });
        connect(&weaver, &OvFormWeaver::getPageInfo, this, [this](OvFormWeaver::PageInfo& info) {
            // Only pages the weaver actually asks for are appended, so a needless or missing
            // request shows up in the exact order that paging checks.
            pagesAsked << info.page;
            info.form = QStringLiteral(":/Forms/letter.svg");
        });
        connect(&weaver, &OvFormWeaver::getRectInfo, this, [](OvFormWeaver::RectInfo& info) {
            info.type = OvFormWeaver::TypeText;
            // Every rectangle gets the same text type, and only the page number in its text
            // varies.
            info.text = QStringLiteral("Page %1").arg(info.page);
        });
    }

    int pages;
    int docRequests = 0;
    QList<int> pagesAsked;
};

// Settings and help as the dialog sees them, kept in memory.
struct Recorder
{
    QVariantMap settings;
    QStringList topics;

    // The lambdas capture this, and init assigns a fresh Recorder into the same member before
    // calling install, so the captured address stays valid for every test.
    void install()
    {
        PrintPreviewDialog::Services services;
        // The caller's default is returned for a missing key, which is how a test with no stored
        // size reaches the screen-based default.
        services.value = [this](const QString& key, const QVariant& def) { return settings.value(key, def); };
        services.setValue = [this](const QString& key, const QVariant& value) {
            settings.insert(key, value);
        };
        services.openHelpTopic = [this](const QString& topic) { topics << topic; };
        PrintPreviewDialog::setServices(services);
    }
};

QPrintPreviewWidget* previewOf(PrintPreviewDialog& dialog)
{
    return dialog.findChild<QPrintPreviewWidget*>();
}

QToolButton* button(PrintPreviewDialog& dialog, const char* name)
{
    return dialog.findChild<QToolButton*>(QLatin1String(name));
}

QLineEdit* pageField(PrintPreviewDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("editPage"));
}

} // namespace

class TestPrintPreviewDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void construction();
    void noPagesStillOnePage();
    void paging();
    void onePageChangesNothing();
    void goToPage_data();
    void goToPage();
    void refreshUnchangedDoesNotRepaint();
    void zoomLimits_data();
    void zoomLimits();
    void fitKeepsFactor();
    void ctrlWheelAnywhere();
    void sizeStoredByCloseOnly();
    void help();
    void printToPdf();
    void printKey();

private:
    Recorder recorder;
};

// The resource has to be registered so that the ":/Forms/letter.svg" path handed out by the client
// resolves.
void TestPrintPreviewDialog::initTestCase()
{
    Q_INIT_RESOURCE(velmora);
}

// Qt runs init before every test function, so each test starts with no stored settings and no help
// topics.
void TestPrintPreviewDialog::init()
{
    recorder = Recorder();
    recorder.install();
}

void TestPrintPreviewDialog::construction()
{
    OvFormWeaver weaver;
    Client client(weaver, 5);
    PrintPreviewDialog dialog(&weaver, QPageLayout::Landscape);
    // The constructor has already asked for document info once, before the dialog is shown.
    QCOMPARE(client.docRequests, 1);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Print Preview"));
    // The label shows the total page count, which is five here.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labelInfo"))->text(), QStringLiteral("of 5"));
    QCOMPARE(pageField(dialog)->text(), QStringLiteral("1"));

    const QRect screen = QGuiApplication::screens().first()->geometry();
    // With no stored size, the dialog takes two thirds of the first screen in each direction,
    // using integer division. For example, a 1920×1080 screen gives 1280×720.
    QCOMPARE(dialog.size(), QSize(screen.width() * 2 / 3, screen.height() * 2 / 3));

    const QStringList order{"buttonClose",    "buttonPrint",   "buttonFirst", "buttonPrevious", "editPage",
                            "buttonGoToPage", "buttonNext",    "buttonLast",  "buttonPage",     "buttonWidth",
                            "buttonZoomIn",   "buttonZoomOut", "buttonHelp"};
    QStringList chain;
    QWidget* w = button(dialog, "buttonClose");
    // Walks the focus chain from the close button and keeps each listed name once, in the order
    // first met. The 200-step cap ends the loop if the chain cycles without reaching all thirteen
    // names.
    for (int i = 0; i < 200 && chain.size() < order.size(); ++i, w = w->nextInFocusChain()) {
        if (order.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
    }
    QCOMPARE(chain, order);
    QCOMPARE(button(dialog, "buttonZoomIn")->toolTip(), QStringLiteral("Zoom In"));

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(client.docRequests, 1);
    // Showing the dialog makes the weaver ask for page 1 first.
    QCOMPARE(client.pagesAsked.value(0), 1);
}

void TestPrintPreviewDialog::noPagesStillOnePage()
{
    OvFormWeaver weaver;
    Client client(weaver, 0);
    PrintPreviewDialog dialog(&weaver, QPageLayout::Portrait);
    // A document with zero pages is presented as one page, so the typed 4, Next and Last all leave
    // the field at 1.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labelInfo"))->text(), QStringLiteral("of 1"));
    pageField(dialog)->setText(QStringLiteral("4"));
    dialog.goToPage();
    QCOMPARE(pageField(dialog)->text(), QStringLiteral("1"));
    dialog.next();
    dialog.last();
    QCOMPARE(pageField(dialog)->text(), QStringLiteral("1"));
}

void TestPrintPreviewDialog::paging()
{
    OvFormWeaver weaver;
    Client client(weaver, 5);
    PrintPreviewDialog dialog(&weaver, QPageLayout::Portrait);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The spy is created after the first paint, so it counts only repaints caused by the clicks
    // below.
    QSignalSpy repaints(previewOf(dialog), &QPrintPreviewWidget::paintRequested);

    button(dialog, "buttonNext")->click();
    QCOMPARE(pageField(dialog)->text(), QStringLiteral("2"));
    QCOMPARE(client.pagesAsked.last(), 2);
    button(dialog, "buttonLast")->click();
    QCOMPARE(pageField(dialog)->text(), QStringLiteral("5"));
    QCOMPARE(client.pagesAsked.last(), 5);
    // Next and Last on the last page, and Previous and First on the first, must not repaint.
    const int atLast = repaints.count();
    button(dialog, "buttonNext")->click();
    button(dialog, "buttonLast")->click();
    QCOMPARE(repaints.count(), atLast);
    button(dialog, "buttonPrevious")->click();
    QCOMPARE(client.pagesAsked.last(), 4);
    button(dialog, "buttonFirst")->click();
    QCOMPARE(pageField(dialog)->text(), QStringLiteral("1"));
    QCOMPARE(client.pagesAsked.last(), 1);
    const int atFirst = repaints.count();
    button(dialog, "buttonPrevious")->click();
    button(dialog, "buttonFirst")->click();
    QCOMPARE(repaints.count(), atFirst);
    // The full list shows that the no-op clicks at either end asked for no page: 1 from show, then
    // 2, 5, 4 and 1.
    QCOMPARE(client.pagesAsked, (QList<int>{1, 2, 5, 4, 1}));
}

void TestPrintPreviewDialog::onePageChangesNothing()
{
    OvFormWeaver weaver;
    Client client(weaver, 1);
    PrintPreviewDialog dialog(&weaver, QPageLayout::Portrait);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The spy only counts paints requested after this point, so it stays at zero only if none of
    // the four clicks repaints.
    QSignalSpy repaints(previewOf(dialog), &QPrintPreviewWidget::paintRequested);
    for (const char* name : {"buttonFirst", "buttonPrevious", "buttonNext", "buttonLast"})
        button(dialog, name)->click();
    QCOMPARE(repaints.count(), 0);
    QCOMPARE(pageField(dialog)->text(), QStringLiteral("1"));
}

void TestPrintPreviewDialog::goToPage_data()
{
    // Each row pairs the typed text with the page the field should show after Return, for a
    // five-page document. Zero, negatives and non-numbers go to page 1, values past the end clamp
    // to 5, and a number too large for int is treated like no number.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("inside") << "3"
                            << "3";
    QTest::newRow("zero") << "0"
                          << "1";
    QTest::newRow("negative") << "-4"
                              << "1";
    QTest::newRow("past the end") << "99"
                                  << "5";
    QTest::newRow("no number") << "abc"
                               << "1";
    QTest::newRow("out of int range") << "99999999999"
                                      << "1";
}

void TestPrintPreviewDialog::goToPage()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    OvFormWeaver weaver;
    Client client(weaver, 5);
    PrintPreviewDialog dialog(&weaver, QPageLayout::Portrait);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* field = pageField(dialog);
    field->setFocus();
    // Selecting all makes the typed text replace the "1" instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->text(), shown);
    // The weaver must also have been asked for the shown page, for example 5 after typing 99.
    QCOMPARE(client.pagesAsked.last(), shown.toInt());
}

void TestPrintPreviewDialog::refreshUnchangedDoesNotRepaint()
{
    OvFormWeaver weaver;
    Client client(weaver, 5);
    PrintPreviewDialog dialog(&weaver, QPageLayout::Portrait);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy repaints(previewOf(dialog), &QPrintPreviewWidget::paintRequested);
    // Go To Page with an unchanged field repaints nothing, while a changed page gives exactly one
    // repaint.
    button(dialog, "buttonGoToPage")->click();
    QCOMPARE(repaints.count(), 0);
    pageField(dialog)->setText(QStringLiteral("2"));
    button(dialog, "buttonGoToPage")->click();
    QCOMPARE(repaints.count(), 1);
}

void TestPrintPreviewDialog::zoomLimits_data()
{
    // Each click multiplies the factor by 1.25 or 0.75 and clamps it to the range 0.1 to 10. So 9
    // becomes 11.25, clamped to 10, and 0.12 becomes 0.09, clamped to 0.1.
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("in");
    QTest::addColumn<double>("once");
    QTest::addColumn<double>("twice");

    QTest::newRow("in from 1") << 1.0 << true << 1.25 << 1.5625;
    QTest::newRow("in from 9 stops at 10") << 9.0 << true << 10.0 << 10.0;
    QTest::newRow("out from 1") << 1.0 << false << 0.75 << 0.5625;
    QTest::newRow("out from 0.12 stops at 0.1") << 0.12 << false << 0.1 << 0.1;
}

void TestPrintPreviewDialog::zoomLimits()
{
    QFETCH(double, start);
    QFETCH(bool, in);
    QFETCH(double, once);
    QFETCH(double, twice);

    OvFormWeaver weaver;
    Client client(weaver, 2);
    PrintPreviewDialog dialog(&weaver, QPageLayout::Portrait);
    QPrintPreviewWidget* preview = previewOf(dialog);
    // The zoom buttons are expected to act even though this dialog is never shown.
    preview->setZoomFactor(start);
    QToolButton* zoom = button(dialog, in ? "buttonZoomIn" : "buttonZoomOut");
    zoom->click();
    QCOMPARE(preview->zoomFactor(), once);
    // After a zoom click the mode is custom, so the widget no longer rescales on its own.
    QCOMPARE(preview->zoomMode(), QPrintPreviewWidget::CustomZoom);
    zoom->click();
    QCOMPARE(preview->zoomFactor(), twice);
}

void TestPrintPreviewDialog::fitKeepsFactor()
{
    OvFormWeaver weaver;
    Client client(weaver, 2);
    PrintPreviewDialog dialog(&weaver, QPageLayout::Portrait);
    dialog.resize(600, 500);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QPrintPreviewWidget* preview = previewOf(dialog);
    preview->setZoomFactor(5);

    // Each fit button must compute a factor once, below 5 at this size, and then switch to custom
    // zoom. Growing the window by 200×200 must then leave the factor unchanged.
    for (const char* name : {"buttonPage", "buttonWidth"}) {
        preview->setZoomFactor(5);
        button(dialog, name)->click();
        const double fitted = preview->zoomFactor();
        QVERIFY(fitted < 5);
        QCOMPARE(preview->zoomMode(), QPrintPreviewWidget::CustomZoom);
        dialog.resize(dialog.size() + QSize(200, 200));
        // Lets the resize be handled before the factor is read again.
        QCoreApplication::processEvents();
        QCOMPARE(preview->zoomFactor(), fitted);
    }
}

void TestPrintPreviewDialog::ctrlWheelAnywhere()
{
    OvFormWeaver weaver;
    Client client(weaver, 2);
    PrintPreviewDialog dialog(&weaver, QPageLayout::Portrait);
    QPrintPreviewWidget* preview = previewOf(dialog);
    preview->setZoomFactor(1);

    // This widget is not part of the dialog, yet Ctrl+wheel sent to it is expected to zoom the
    // preview and to be reported as handled.
    QWidget elsewhere;
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        // Builds a single wheel step of the given vertical delta at a fixed point, with the given
        // modifiers.
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        return QCoreApplication::sendEvent(&elsewhere, &event);
    };
    QVERIFY(wheel(120, Qt::ControlModifier));
    QCOMPARE(preview->zoomFactor(), 1.25);
    QVERIFY(wheel(-120, Qt::ControlModifier));
    // Zooming out multiplies by 0.75: 1.25 × 0.75 = 0.9375.
    QCOMPARE(preview->zoomFactor(), 0.9375);
    // Without Ctrl the wheel event leaves the factor unchanged; its return value is not checked.
    wheel(120, Qt::NoModifier);
    QCOMPARE(preview->zoomFactor(), 0.9375);
}

void TestPrintPreviewDialog::sizeStoredByCloseOnly()
{
    OvFormWeaver weaver;
    Client client(weaver, 2);
    // A stored size overrides the screen-based default.
    recorder.settings.insert(QStringLiteral("PrintPreviewDialog.size"), QSize(900, 700));
    {
        PrintPreviewDialog dialog(&weaver, QPageLayout::Portrait);
        QCOMPARE(dialog.size(), QSize(900, 700));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.resize(950, 720);
        // Escape hides the dialog but must not store the resized 950×720, so 900×700 stays stored.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isHidden());
    }
    QCOMPARE(recorder.settings.value(QStringLiteral("PrintPreviewDialog.size")).toSize(), QSize(900, 700));
    {
        PrintPreviewDialog dialog(&weaver, QPageLayout::Portrait);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.resize(960, 730);
        // After Close, which accepts the dialog, the stored size becomes the resized 960×730.
        button(dialog, "buttonClose")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(recorder.settings.value(QStringLiteral("PrintPreviewDialog.size")).toSize(), QSize(960, 730));

    // A stored value that is no usable size falls back to the default.
    recorder.settings.insert(QStringLiteral("PrintPreviewDialog.size"), QSize(-5, 0));
    PrintPreviewDialog dialog(&weaver, QPageLayout::Portrait);
    const QRect screen = QGuiApplication::screens().first()->geometry();
    QCOMPARE(dialog.size(), QSize(screen.width() * 2 / 3, screen.height() * 2 / 3));
}

void TestPrintPreviewDialog::help()
{
    OvFormWeaver weaver;
    Client client(weaver, 2);
    PrintPreviewDialog dialog(&weaver, QPageLayout::Portrait);
    // The help button passes its topic name to the installed openHelpTopic service, which the
    // Recorder collects.
    button(dialog, "buttonHelp")->click();
    QCOMPARE(recorder.topics, QStringList{QStringLiteral("Print_Preview")});
}

void TestPrintPreviewDialog::printToPdf()
{
    // The directory and the PDF inside it are deleted when dir goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));

    OvFormWeaver weaver;
    Client client(weaver, 4);
    PrintPreviewDialog dialog(&weaver, QPageLayout::Portrait);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Moving to page 2 first shows that printing covers the whole document, not just the page on
    // view: the PDF must have all four pages.
    button(dialog, "buttonNext")->click();

    QString seenTitle;
    bool handled = false;
    // The Print click blocks in the modal print dialog, so this callback is queued before the
    // click. It re-arms itself every 10 ms until a QPrintDialog is the active modal widget. It
    // refers to itself by reference, which works because it is a local that lives until the test
    // ends.
    std::function<void()> answer = [&]() {
        auto* printDialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!printDialog) {
            QTimer::singleShot(10, answer);
            return;
        }
        handled = true;
        seenTitle = printDialog->windowTitle();
        // Print to a PDF file of our own instead of a printer.
        if (auto* printers = printDialog->findChild<QComboBox*>(QStringLiteral("printers")))
            printers->setCurrentIndex(printers->count() - 1);
        if (auto* file = printDialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            file->setText(pdf);
        // Accepting hands control back to the Print click, which then prints to the chosen file.
        printDialog->accept();
    };
    QTimer::singleShot(0, answer);
    button(dialog, "buttonPrint")->click();

    QVERIFY(handled);
    QVERIFY(!seenTitle.isEmpty());
    QCOMPARE(pdfPageCount(pdf), 4);
}

// The platform's Print key does what the Print button does.
void TestPrintPreviewDialog::printKey()
{
    OvFormWeaver weaver;
    Client client(weaver, 2);
    PrintPreviewDialog dialog(&weaver, QPageLayout::Portrait);
    dialog.show();
    // Shortcuts are delivered to the active window, so the test waits for activation before
    // sending the key.
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    bool asked = false;
    // A button's key presses it visibly and lets go a moment later; the print dialog comes
    // when it is let go.
    connect(button(dialog, "buttonPrint"), &QToolButton::released, &dialog, [&asked]() {
        // Rejecting the print dialog ends printing without producing output; setting asked shows
        // that the dialog opened.
        testsupport::whenModal<QPrintDialog>([&asked](QPrintDialog* printDialog) {
            asked = true;
            printDialog->reject();
        });
    });
    QTest::keySequence(&dialog, QKeySequence(QKeySequence::Print));
    // QTRY_VERIFY keeps processing events until the delayed release has opened the print dialog,
    // or it times out.
    QTRY_VERIFY(asked);
    // The button's own shortcut is the platform's standard Print sequence.
    QCOMPARE(button(dialog, "buttonPrint")->shortcut(), QKeySequence(QKeySequence::Print));
}

QTEST_MAIN(TestPrintPreviewDialog)
#include "tst_printpreviewdialog.moc"
