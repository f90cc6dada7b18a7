/*
 * Builds the envelope pane: it makes one view and one model, puts the view into the designed
 * layout, restores the envelopes' open state, and wires the tool buttons to the view's commands
 * and to the main window's help and configuration.
 */
#include "panes/envelopelistwidget.h"

#include "panes/envelopelistmodel.h"
#include "panes/envelopelistview.h"
#include "shell/mainwindowface.h"

EnvelopeListWidget::EnvelopeListWidget(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    view = new EnvelopeListView(this);
    model = new EnvelopeListModel(this);
    envelopeListLayout->addWidget(view);
    view->setModel(model);
    // This needs the model already set on the view, and it runs before the expanded and collapsed
    // signals are connected to the model.
    model->restoreExpanded(view);

    connect(view, &QTreeView::expanded, model, &EnvelopeListModel::expanded);
    connect(view, &QTreeView::collapsed, model, &EnvelopeListModel::collapsed);
    connect(buttonEnvHelp, &QToolButton::clicked, gMainWindow, &MainWindowFace::onEnvHelp);
    connect(buttonEnvConfig, &QToolButton::clicked, gMainWindow, &MainWindowFace::configEnv);
    connect(buttonAddEnvelope, &QToolButton::clicked, view, &EnvelopeListView::onInsertEnvelope);
    connect(buttonDelEnvelope, &QToolButton::clicked, view, &EnvelopeListView::onDeleteEnvelope);
    connect(buttonEnvPrintMenu, &QToolButton::clicked, view, &EnvelopeListView::onPrint);
    connect(buttonZeroEnvelopes, &QToolButton::clicked, view, &EnvelopeListView::onZeroEnvelopes);
}

EnvelopeListWidget::~EnvelopeListWidget() = default;
