/*
 * Previews a page composer's output one page at a time. The constructor sizes the dialog from
 * stored settings, builds a preview widget around the dialog's own printer and wires the tool
 * buttons. A page move that changes currentPage asks the preview to repaint, and each repaint
 * calls back onPaintRequested, which has the composer paint that single page. Zoom is held as a
 * custom factor between fixed bounds, and Ctrl with the mouse wheel anywhere in the application
 * zooms too. Settings and help go through replaceable service functions.
 */
#include "shell/printpreviewdialog.h"

#include "shell/mainwindowface.h"
#include "foundation/ovformweaver.h"
#include "foundation/ovintvalidator.h"

#include <QApplication>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QWheelEvent>

namespace {

const char* const kSizeKey = "PrintPreviewDialog.size";
// These are the bounds for zoomIn and zoomOut; wheel zooming goes through those same slots, so it
// stays within them too.
constexpr double kMaxZoom = 10.0;
constexpr double kMinZoom = 0.1;

// The program's own: the settings store of the document and the main window's help opener.
PrintPreviewDialog::Services programServices()
{
    PrintPreviewDialog::Services program;
    // Each function checks gMainWindow when it is called, so a preview shown without a main window
    // reads defaults, stores nothing and opens no help.
    program.value = [](const QString& key, const QVariant& defaultValue) {
        return gMainWindow ? document().settings.value(SettingsScope::Application, key, defaultValue)
                           : defaultValue;
    };
    program.setValue = [](const QString& key, const QVariant& value) {
        if (gMainWindow)
            document().settings.setValue(SettingsScope::Application, key, value);
    };
    program.openHelpTopic = [](const QString& topic) {
        if (gMainWindow)
            gMainWindow->openHelpTopic(topic);
    };
    return program;
}

PrintPreviewDialog::Services& services()
{
    // Built from the program's functions on first use. setServices later overwrites all three at
    // once, and a member left empty makes its use do nothing or return the default.
    static PrintPreviewDialog::Services current = programServices();
    return current;
}

QVariant settingsValue(const QString& key, const QVariant& defaultValue)
{
    return services().value ? services().value(key, defaultValue) : defaultValue;
}

void setSettingsValue(const QString& key, const QVariant& value)
{
    if (services().setValue)
        services().setValue(key, value);
}

} // namespace

void PrintPreviewDialog::setServices(const Services& replacement)
{
    services() = replacement;
}

PrintPreviewDialog::PrintPreviewDialog(OvFormWeaver* weaver, QPageLayout::Orientation orientation,
                                       QWidget* parent)
    : QDialog(parent)
    , weaver(weaver)
{
    // A document always has a page to show, even when the client reports none; the page
    // field's range would otherwise be empty.
    pageCount = weaver ? qMax(1, weaver->pageCount()) : 1;

    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // For example, a first screen of 1920 by 1080 gives a default size of 1280 by 720.
    QSize defaultSize(800, 600);
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!screens.isEmpty()) {
        const QRect screen = screens.first()->geometry();
        defaultSize = QSize(screen.width() * 2 / 3, screen.height() * 2 / 3);
    }
    // A stored size read back is only used when it is a sensible size.
    QSize size = settingsValue(QLatin1String(kSizeKey), defaultSize).toSize();
    if (size.width() <= 0 || size.height() <= 0 || size.width() > 100000 || size.height() > 100000)
        size = defaultSize;
    resize(size);

    printer.setPageOrientation(orientation);
    preview = new QPrintPreviewWidget(&printer, this);
    previewLayout->addWidget(preview);

    // Installed on the application rather than the dialog, so Ctrl+wheel over any widget zooms
    // while the dialog exists.
    qApp->installEventFilter(this);

    labelInfo->setText(tr("of %1").arg(pageCount));
    editPage->setText(QStringLiteral("1"));
    new OvIntValidator(editPage, 1, pageCount);

    buttonPrint->setShortcut(QKeySequence::Print);
    connect(buttonClose, &QToolButton::clicked, this, &PrintPreviewDialog::close);
    connect(buttonPrint, &QToolButton::clicked, this, &PrintPreviewDialog::print);
    connect(buttonFirst, &QToolButton::clicked, this, &PrintPreviewDialog::first);
    connect(buttonPrevious, &QToolButton::clicked, this, &PrintPreviewDialog::prev);
    connect(buttonGoToPage, &QToolButton::clicked, this, &PrintPreviewDialog::goToPage);
    connect(buttonNext, &QToolButton::clicked, this, &PrintPreviewDialog::next);
    connect(buttonLast, &QToolButton::clicked, this, &PrintPreviewDialog::last);
    connect(buttonPage, &QToolButton::clicked, this, &PrintPreviewDialog::page);
    connect(buttonWidth, &QToolButton::clicked, this, &PrintPreviewDialog::width);
    connect(buttonZoomIn, &QToolButton::clicked, this, &PrintPreviewDialog::zoomIn);
    connect(buttonZoomOut, &QToolButton::clicked, this, &PrintPreviewDialog::zoomOut);
    connect(buttonHelp, &QToolButton::clicked, this, &PrintPreviewDialog::onHelpRequested);
    connect(editPage, &QLineEdit::editingFinished, this, &PrintPreviewDialog::goToPage);
    connect(preview, &QPrintPreviewWidget::paintRequested, this, &PrintPreviewDialog::onPaintRequested);
}

PrintPreviewDialog::~PrintPreviewDialog()
{
    // Taken off the application first, so no wheel event reaches the dialog while it is being
    // destroyed.
    qApp->removeEventFilter(this);
    // QDialog's destructor hides the dialog, and the page field losing focus then would
    // call goToPage on a dialog that is no longer whole.
    disconnect(editPage, nullptr, this, nullptr);
    disconnect(preview, nullptr, this, nullptr);
}

bool PrintPreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The event is consumed so the preview does not also scroll. An upward turn zooms in; any
        // other turn zooms out, including a purely horizontal one.
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (wheel->angleDelta().y() > 0)
                zoomIn();
            else
                zoomOut();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PrintPreviewDialog::showCurrentPage()
{
    editPage->setText(QStringLiteral("%1").arg(currentPage));
    // The repaint emits paintRequested, and onPaintRequested then paints only currentPage.
    preview->updatePreview();
}

void PrintPreviewDialog::close()
{
    // Only this slot stores the size; a dialog dismissed any other way leaves the stored size as
    // it was.
    const QRect frame = geometry();
    setSettingsValue(QLatin1String(kSizeKey), QSize(frame.width(), frame.height()));
    accept();
}

void PrintPreviewDialog::print()
{
    if (weaver)
        weaver->print(currentPage, &printer, this);
}

void PrintPreviewDialog::first()
{
    // The early returns in first, prev, next and last skip a repaint whenever the page would not
    // change.
    if (currentPage == 1)
        return;
    currentPage = 1;
    showCurrentPage();
}

void PrintPreviewDialog::prev()
{
    if (currentPage < 2)
        return;
    --currentPage;
    showCurrentPage();
}

void PrintPreviewDialog::next()
{
    if (currentPage >= pageCount)
        return;
    ++currentPage;
    showCurrentPage();
}

void PrintPreviewDialog::last()
{
    if (currentPage == pageCount)
        return;
    currentPage = pageCount;
    showCurrentPage();
}

void PrintPreviewDialog::goToPage()
{
    bool ok = false;
    // For example, with 12 pages "25" shows page 12, and "x" reads as 0 and shows page 1.
    int wanted = editPage->text().toInt(&ok, 10);
    if (!ok)
        wanted = 0;
    wanted = qBound(1, wanted, pageCount);
    if (wanted != currentPage) {
        currentPage = wanted;
        preview->updatePreview();
    }
    // Rewritten even when the page is unchanged, so the field shows the page actually displayed
    // rather than what was typed.
    editPage->setText(QStringLiteral("%1").arg(currentPage));
}

void PrintPreviewDialog::page()
{
    // Fitted once, then held: resizing the dialog afterwards keeps this factor.
    if (preview->zoomMode() == QPrintPreviewWidget::FitInView)
        return;
    preview->setZoomMode(QPrintPreviewWidget::FitInView);
    preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
}

void PrintPreviewDialog::width()
{
    if (preview->zoomMode() == QPrintPreviewWidget::FitToWidth)
        return;
    // Fits the width for the current size, then switches to custom zoom so that factor is kept
    // when the dialog is resized.
    preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
}

void PrintPreviewDialog::zoomIn()
{
    const double factor = preview->zoomFactor();
    if (factor >= kMaxZoom)
        return;
    // Switched to custom zoom first, so a fitted mode does not override the new factor. For
    // example, 1.0 becomes 1.25, while 9.0 would become 11.25 and so stops at 10.
    preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    const double zoomed = qMin(kMaxZoom, factor * 1.25);
    if (zoomed != factor)
        preview->setZoomFactor(zoomed);
}

void PrintPreviewDialog::zoomOut()
{
    const double factor = preview->zoomFactor();
    if (factor <= kMinZoom)
        return;
    preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    // For example, 1.0 becomes 0.75, while 0.12 would become 0.09 and so stops at 0.1.
    const double zoomed = qMax(kMinZoom, factor * 0.75);
    if (zoomed != factor)
        preview->setZoomFactor(zoomed);
}

void PrintPreviewDialog::onPaintRequested(QPrinter* target)
{
    QPainter painter(target);
    // The page stays blank when there is no composer or when the painter could not begin on the
    // target.
    if (weaver && painter.isActive())
        weaver->paintPage(currentPage, &painter);
}

void PrintPreviewDialog::onHelpRequested()
{
    if (services().openHelpTopic)
        services().openHelpTopic(tr("Print_Preview"));
}
