#ifndef ACCOUNTLISTVIEW_H
#define ACCOUNTLISTVIEW_H

#include "panes/treelistview.h"

class AccountListModel;
class QUrl;

// The tree view of the account pane: the accounts and groups with their balances. A double
// click opens an account's ledger; the view inserts, deletes, sorts and edits accounts,
// opens their web addresses and prints the account balance report.
class AccountListView : public TreeListView
{
    Q_OBJECT

public:
    explicit AccountListView(QWidget* parent = nullptr);
    ~AccountListView() override;

    // The address an account's web address text opens: "https://" before a text without a
    // scheme; an empty address unless it is a valid http or https address with a host, so
    // that a data file cannot make the browser run a local file or another handler.
    static QUrl websiteUrl(const QString& text);

public slots:
    void onInsertAccount();
    void onInsertAccountGroup();
    void onDeleteAccount();
    void onPrint();
    void doSortAscending();
    void doSortDescending();
    void doEditProperties();
    void onOpenWebsite();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    AccountListModel* accountModel() const;
    void insertInSelection(qint32 type);
    void sortSelected(Qt::SortOrder order);
};

#endif // ACCOUNTLISTVIEW_H
