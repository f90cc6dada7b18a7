/*
 * Builds the account pane: it creates the view and the model, sets the model on the view and
 * applies the saved expansion. It then wires the tool buttons to the view's slots or to the main
 * window. Expand and collapse signals go to the model, which keeps the state that restoreExpanded
 * later applies.
 */
#include "panes/accountlistwidget.h"

#include "panes/accountlistmodel.h"
#include "panes/accountlistview.h"
#include "shell/mainwindowface.h"

#include <QMenu>

AccountListWidget::AccountListWidget(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    listView = new AccountListView(this);
    listModel = new AccountListModel(this);
    accountListLayout->addWidget(listView);
    listView->setModel(listModel);
    // Must come after setModel, since the expansion is applied to the view's indexes of this
    // model.
    listModel->restoreExpanded(listView);

    connect(listView, &QTreeView::expanded, listModel, &AccountListModel::expanded);
    connect(listView, &QTreeView::collapsed, listModel, &AccountListModel::collapsed);
    connect(buttonAddAccount, &QToolButton::clicked, this, &AccountListWidget::onInsertAccountMenu);
    connect(buttonDelAccount, &QToolButton::clicked, listView, &AccountListView::onDeleteAccount);
    connect(buttonActHelp, &QToolButton::clicked, gMainWindow, &MainWindowFace::onActHelp);
    connect(buttonActConfig, &QToolButton::clicked, gMainWindow, &MainWindowFace::configAct);
    connect(buttonActPrintMenu, &QToolButton::clicked, listView, &AccountListView::onPrint);
    connect(buttonWebsite, &QToolButton::clicked, listView, &AccountListView::onOpenWebsite);
}

AccountListWidget::~AccountListWidget() = default;

void AccountListWidget::onInsertAccountMenu()
{
    // A local menu that lives only while execMenuAtCorner shows it; the chosen entry calls the
    // slot on listView.
    QMenu menu;
    menu.addAction(tr("Insert Account"), listView, &AccountListView::onInsertAccount);
    menu.addAction(tr("Insert Account Group"), listView, &AccountListView::onInsertAccountGroup);
    TreeListView::execMenuAtCorner(&menu, buttonAddAccount);
}
