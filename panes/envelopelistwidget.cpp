#include "panes/envelopelistwidget.h"

#include "app/mainwindow.h"
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistview.h"

EnvelopeListWidget::EnvelopeListWidget(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    view = new EnvelopeListView(this);
    model = new EnvelopeListModel(this);
    envelopeListLayout->addWidget(view);
    view->setModel(model);
    model->restoreExpanded(view);

    connect(buttonEnvHelp, &QToolButton::clicked, gMainWindow, &MainWindow::onEnvHelp);
    connect(buttonEnvConfig, &QToolButton::clicked, gMainWindow, &MainWindow::configEnv);
    connect(gMainWindow, &MainWindow::updateSettings, view, &EnvelopeListView::updateSettings);
}

EnvelopeListWidget::~EnvelopeListWidget() = default;
