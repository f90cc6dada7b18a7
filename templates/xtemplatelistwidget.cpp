/*
 * Builds the template pane. It creates the model and the view over it and loads the view's stored
 * column weights. It sets the view to select one whole row at a time and to sort by header. Each
 * tool button calls the view slot that carries out its command, except help, which goes to the
 * main window.
 */
#include "templates/xtemplatelistwidget.h"

#include "shell/mainwindowface.h"
#include "templates/xtemplatelistmodel.h"
#include "templates/xtemplatelistview.h"

#include <QHeaderView>

XTemplateListWidget::XTemplateListWidget(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    model = new XTemplateListModel(this);
    view = new XTemplateListView(model, this);
    view->loadSettings();
    view->setShowGrid(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With sorting on, a header click reaches the model's sort, which also stores the choice for
    // the next session.
    view->setSortingEnabled(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    templateListLayout->addWidget(view);

    connect(buttonAddTemplate, &QToolButton::clicked, view, &XTemplateListView::onAddItem);
    connect(buttonDelTemplate, &QToolButton::clicked, view, &XTemplateListView::onDelItem);
    connect(buttonEditTemplate, &QToolButton::clicked, view, &XTemplateListView::onEditItem);
    connect(buttonCloneTemplate, &QToolButton::clicked, view, &XTemplateListView::onCloneItem);
    connect(buttonCreateXItem, &QToolButton::clicked, view, &XTemplateListView::onCreateXItem);
    connect(buttonEditAPlan, &QToolButton::clicked, view, &XTemplateListView::onEditAPlan);
    connect(buttonTemplateHelp, &QToolButton::clicked, gMainWindow, &MainWindowFace::onTemplateHelp);
}

XTemplateListWidget::~XTemplateListWidget() = default;
