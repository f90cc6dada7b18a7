#include "panes/accountlistwidget.h"

#include "shell/mainwindowface.h"
#include "panes/accountlistmodel.h"
#include "panes/accountlistview.h"

AccountListWidget::AccountListWidget(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    listView = new AccountListView(this);
    listModel = new AccountListModel(this);
    accountListLayout->addWidget(listView);
    listView->setModel(listModel);
    listModel->restoreExpanded(listView);

    connect(buttonActHelp, &QToolButton::clicked, gMainWindow, &MainWindowFace::onActHelp);
    connect(buttonActConfig, &QToolButton::clicked, gMainWindow, &MainWindowFace::configAct);
    connect(gMainWindow, &MainWindowFace::updateSettings, listView, &AccountListView::updateSettings);
}

AccountListWidget::~AccountListWidget() = default;
