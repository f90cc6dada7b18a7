#ifndef ACCOUNTLISTWIDGET_H
#define ACCOUNTLISTWIDGET_H

#include <QWidget>

#include "ui_accountlistwidget.h"

class AccountListModel;
class AccountListView;

// The account pane of the main window: a row of tool buttons above the account tree.
class AccountListWidget : public QWidget, public Ui_AccountListWidget
{
    Q_OBJECT

public:
    explicit AccountListWidget(QWidget* parent);
    ~AccountListWidget() override;

    AccountListView* listView = nullptr;
    AccountListModel* listModel = nullptr;
};

#endif // ACCOUNTLISTWIDGET_H
