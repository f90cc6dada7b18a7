#ifndef ACCOUNTLISTVIEW_H
#define ACCOUNTLISTVIEW_H

#include <QTreeView>

// The tree view of the account pane; a double click opens the ledger of the account under it.
class AccountListView : public QTreeView
{
    Q_OBJECT

public:
    explicit AccountListView(QWidget* parent = nullptr);
    ~AccountListView() override;

public slots:
    void onInsertAccount();
    void updateSettings();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

#endif // ACCOUNTLISTVIEW_H
