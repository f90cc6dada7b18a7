#include "panes/accountlistwidget.h"

#include "app/mainwindow.h"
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

    connect(buttonActHelp, &QToolButton::clicked, gMainWindow, &MainWindow::onActHelp);
    connect(buttonActConfig, &QToolButton::clicked, gMainWindow, &MainWindow::configAct);
    connect(gMainWindow, &MainWindow::updateSettings, listView, &AccountListView::updateSettings);
}

AccountListWidget::~AccountListWidget() = default;
