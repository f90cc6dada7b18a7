#ifndef ACCOUNTLISTWIDGET_H
#define ACCOUNTLISTWIDGET_H

#include <QWidget>

#include "ui_accountlistwidget.h"

class AccountListModel;
class AccountListView;

// The account pane of the main window: a row of tool buttons above the account tree. It
// makes the program's one account tree model.
class AccountListWidget : public QWidget, public Ui_AccountListWidget
{
    Q_OBJECT

public:
    explicit AccountListWidget(QWidget* parent);
    ~AccountListWidget() override;

    AccountListView* listView = nullptr;
    AccountListModel* listModel = nullptr;

public slots:
    // Offers "Insert Account" and "Insert Account Group" at the add button's corner.
    void onInsertAccountMenu();
};

#endif // ACCOUNTLISTWIDGET_H
