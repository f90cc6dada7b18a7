#ifndef ACCOUNTBALANCEDIALOG_H
#define ACCOUNTBALANCEDIALOG_H

#include "ui_accountbalancedialog.h"

#include <QHash>
#include <QList>
#include <QString>

#include <set>

#include "foundation/ovformweaver.h"
#include "model/xfilter.h"
#include "reports/reportdialog.h"

class QAbstractItemModel;
class QModelIndex;
class QTreeView;

// The columns of the account balance report, in display order.
enum AccountBalanceColumn : qint32 { Account = 1, Balance = 2, Reconciled = 3 };

// One selected account or group of the report: the sums of the records counted for it.
struct AccountBalanceRow
{
    qint32 accountId = -1;
    qint64 balance = 0;
    qint64 reconciled = 0;
    std::set<int> descendantIds;
};

// Adds each record up to the as-of date to the rows of its account and of the groups above
// it; answers false for every record, so the store's sum itself is of no use.
class AccountBalanceDialogFilter : public XFilter
{
public:
    AccountBalanceDialogFilter(const QDate& asOf, QList<AccountBalanceRow>* rows);
    bool test(const XData& record) override;

private:
    QDate asOf;
    QList<AccountBalanceRow>* rows;
    // The rows each account counts for, found once instead of searched per record.
    QHash<qint32, QList<int>> rowsOfAccount;
};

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

public:
    void getDocInfo(OvFormWeaver::DocInfo& docInfo) override;
    void getPageInfo(OvFormWeaver::PageInfo& pageInfo) override;
    void getRectInfo(OvFormWeaver::RectInfo& rectInfo) override;
    void getTableRectInfo(OvFormWeaver::RectInfo& rectInfo) override;

private:
    bool parametersRead() override { return asOfReads(); }
    void takeFigures() override { buildRows(); }
    // The file's header names the amount columns in English; the clipboard's in the
    // dialog's own words.
    void fillRows(ExportWriter& writer, bool csv) const override;
    QString exportBaseName() const override { return QStringLiteral("accounts"); }
    void buildRows();
    // Whether the as-of date can be read: none for "Everything", else the date typed or
    // chosen. Otherwise a box says what is wrong, and the date field takes the focus.
    bool asOfReads();
    std::set<qint32> selectedAccountIds() const;
    void loadSettings();
    void saveSettings();
    void selectStoredIds(const QModelIndex& index, const std::set<qint32>& ids, QTreeView* view);
    QString headerText(qint32 column) const;
    QString cellText(const AccountBalanceRow& row, qint32 column) const;

    QString title;
    QList<qint32> columns;
    QList<AccountBalanceRow> rows;
};

#endif // ACCOUNTBALANCEDIALOG_H
