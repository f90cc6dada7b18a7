#pragma once

#include "ui_printpreviewdialog.h"

#include <QDialog>
#include <QPageLayout>
#include <QPrinter>
#include <QVariant>

#include <functional>

class OvFormWeaver;
class QPrintPreviewWidget;

// Shows the pages a page composer paints, one at a time, with paging, zoom, print and
// help. The composer paints only the current page at each repaint of the preview.
class PrintPreviewDialog : public QDialog, private Ui::PrintPreviewDialog
{
    Q_OBJECT

public:
    // Where the preview keeps its size and opens help topics. By default the program's
    // settings store and main window; a test puts its own functions in place.
    struct Services
    {
        std::function<QVariant(const QString& key, const QVariant& defaultValue)> value;
        std::function<void(const QString& key, const QVariant& value)> setValue;
        std::function<void(const QString& topic)> openHelpTopic;
    };
    static void setServices(const Services& services);

    PrintPreviewDialog(OvFormWeaver* weaver, QPageLayout::Orientation orientation, QWidget* parent = nullptr);
    ~PrintPreviewDialog() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void close();
    void print();
    void first();
    void prev();
    void next();
    void last();
    void goToPage();
    void page();
    void width();
    void zoomIn();
    void zoomOut();
    void onPaintRequested(QPrinter* printer);
    void onHelpRequested();

private:
    void showCurrentPage();

    int pageCount = 1;
    int currentPage = 1;
    OvFormWeaver* weaver = nullptr;
    QPrinter printer{QPrinter::PrinterResolution};
    QPrintPreviewWidget* preview = nullptr;
};
