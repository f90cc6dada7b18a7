#ifndef ACCOUNTBALANCEDIALOG_H
#define ACCOUNTBALANCEDIALOG_H

#include "ui_accountbalancedialog.h"

#include <QList>
#include <QString>

#include <set>

#include "reports/accountbalancerows.h"
#include "reports/reportdialog.h"

class QAbstractItemModel;
class QModelIndex;
class QTreeView;

// The account balance report: the balance and reconciled balance of the chosen accounts
// and groups as of a date, printed, previewed, copied or exported. It reads the document at
// each command and changes nothing but its own settings.
class AccountBalanceDialog : public ReportDialog, public Ui::AccountBalanceDialog
{
    Q_OBJECT

public:
    AccountBalanceDialog(QAbstractItemModel* accountModel, QWidget* parent);
    ~AccountBalanceDialog() override;

    void accept() override;

public slots:
    void onSelectAll();
    void onSelectNone();
    void onDateChanged();
    void onDatesChanged(int index);
    void onHelpRequested();

private:
    bool parametersRead() override { return asOfReads(); }
    void takeFigures() override { buildRows(); }
    QString exportBaseName() const override { return QStringLiteral("accounts"); }
    void buildRows();
    // Whether the as-of date can be read: none for "Everything", else the date typed or
    // chosen. Otherwise a box says what is wrong, and the date field takes the focus.
    bool asOfReads();
    std::set<qint32> selectedAccountIds() const;
    void loadSettings();
    void saveSettings();
    void selectStoredIds(const QModelIndex& index, const std::set<qint32>& ids, QTreeView* view);

    QString title;
    QList<qint32> columns;
    QList<AccountBalanceRow> rows;
};

#endif // ACCOUNTBALANCEDIALOG_H
