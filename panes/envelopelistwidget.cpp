#include "panes/envelopelistwidget.h"

#include "shell/mainwindowface.h"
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

    connect(buttonEnvHelp, &QToolButton::clicked, gMainWindow, &MainWindowFace::onEnvHelp);
    connect(buttonEnvConfig, &QToolButton::clicked, gMainWindow, &MainWindowFace::configEnv);
    connect(gMainWindow, &MainWindowFace::updateSettings, view, &EnvelopeListView::updateSettings);
}

EnvelopeListWidget::~EnvelopeListWidget() = default;
