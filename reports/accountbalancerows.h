#ifndef ACCOUNTBALANCEROWS_H
#define ACCOUNTBALANCEROWS_H

#include <QDate>
#include <QHash>
#include <QList>

#include <set>

#include "model/xfilter.h"
#include "reports/reporttable.h"

class VelmoraData;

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

// What the account balance report is asked: the accounts and groups chosen, the day the
// balances are taken on (none: every record) and the amount columns shown.
struct AccountBalanceOptions
{
    std::set<qint32> accountIds;
    QDate asOf;
    bool balance = true;
    bool reconciled = false;
};

// The report's figures: its columns, one row for each chosen account or group that exists,
// in tree order, and the table the dialog shows, prints, copies and exports (its title is
// the dialog's).
struct AccountBalanceReport
{
    QList<qint32> columns;
    QList<AccountBalanceRow> rows;
    ReportTable table;
};

AccountBalanceReport accountBalanceRows(const VelmoraData& doc, const AccountBalanceOptions& options);

#endif // ACCOUNTBALANCEROWS_H
