/*
 * Before a transfer is stored, this looks for a record that already holds its other side. That is
 * a plain record in the other account, booked from a bank statement, with the matching amount and
 * near the transfer's day; the user is asked whether it is that side. askImportedOtherSide works
 * out the other side's account, amount and day, and importedSide searches that account. On Yes,
 * the statement's bank date, bank payee and cleared mark are copied onto the matching side of the
 * candidate, and takeXid names the found record for the caller.
 */
#include "ledger/xferotherside.h"

#include "foundation/ovmoney.h"
#include "model/velmoradata.h"
#include "shell/mainwindowface.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdlib>
#include <vector>

namespace {

// How far apart in days the transfer's side and the other bank's line of it may lie.
constexpr qint64 sideDays = 5;

// A file-local tr, so these strings translate under the XferOtherSide context without a QObject.
QString tr(const char* text)
{
    return QCoreApplication::translate("XferOtherSide", text);
}

// The record of the account booked from a statement, of the amount, nearest the day within
// sideDays; -1 for none. own: the transfer's own stored record, never taken.
qint32 importedSide(const XManager& manager, qint32 account, qint64 amount, const QDate& day, qint32 own)
{
    std::vector<qint32> xids;
    manager.accountRecordsFromInto(xids, account, day.addDays(-sideDays));
    qint32 best = -1;
    // Starting one past sideDays lets a record exactly sideDays away still qualify. The strict >=
    // keeps the first one met on a tie: with the day on the 10th, of records on the 7th and the
    // 13th the earlier walked stays.
    qint64 bestDays = sideDays + 1;
    for (const qint32 xid : xids) {
        const XData& record = manager.data(xid);
        const qint64 days = std::abs(record.date.daysTo(day));
        // Only a plain record with a bank date and exactly this amount counts.
        if (xid == own || record.type != Simple || !record.bankDate.isValid() || record.amount != amount
            || days >= bestDays)
            continue;
        best = xid;
        bestDays = days;
    }
    return best;
}

} // namespace

bool askImportedOtherSide(QWidget* parent, XTemplate& candidate, const XTemplate& stored, qint32& takeXid)
{
    // Cleared first, so every early return leaves nothing to take.
    takeXid = -1;
    // Returns true, letting the save go on, unless the candidate is a transfer that the stored
    // record is not yet, with both accounts set.
    if (candidate.type != Xfer || stored.type == Xfer || candidate.account < 0 || candidate.account2 < 0)
        return true;
    VelmoraData& doc = document();
    const XManager& manager = doc.manager;
    // The other side is the one not in the account the record was booked to; a new transfer
    // looks at its second side.
    const bool firstIsOther = stored.xid >= 0 && stored.account == candidate.account2;
    const qint32 account = firstIsOther ? candidate.account : candidate.account2;
    // The second side carries the negated amount: a candidate amount of -100 looks for +100 in
    // account2.
    const qint64 amount = firstIsOther ? candidate.amount : -candidate.amount;
    // The second side's own date is used when it is set, else the transfer's date.
    const QDate day = firstIsOther || !candidate.date2.isValid() ? candidate.date : candidate.date2;
    // stored.xid is passed so that the record being edited never answers for itself.
    const qint32 found = importedSide(manager, account, amount, day, stored.xid);
    if (found < 0)
        return true;
    const XData& record = manager.data(found);
    const AccountNode* item = doc.accounts.accountById(account);
    const QString line = QStringLiteral("%1 for \"%2\" (%3)")
                             .arg(record.bankDate.toString(Qt::ISODate), XData::text(record.bankPyto),
                                  OvMoney::fromRaw(record.amount).formatMoney(Separators));
    QMessageBox question(
        QMessageBox::Question, tr("Other Side of the Transfer"),
        tr("\"%1\" already holds %2, booked from its statement. Is it this transfer's other side?\n\nTaken "
           "as the other side, it becomes the transfer's side in \"%1\", so that the money is there "
           "once; booked beside it, \"%1\" holds both.")
            .arg(item ? item->name : QString(), line),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    question.button(QMessageBox::Yes)->setText(tr("Take as Other Side"));
    question.button(QMessageBox::No)->setText(tr("Book Beside It"));
    question.setDefaultButton(QMessageBox::Yes);
    question.setEscapeButton(QMessageBox::Cancel);
    // Cancel or Escape aborts the save with false; No books the transfer unchanged beside the
    // imported record.
    const int answer = question.exec();
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer != QMessageBox::Yes)
        return true;
    // The side in that account takes over the statement's details, so it reads as booked from the
    // statement.
    if (firstIsOther) {
        candidate.bankDate = record.bankDate;
        candidate.bankPyto = XData::text(record.bankPyto);
        candidate.actCleared = record.actCleared;
    } else {
        candidate.bankDate2 = record.bankDate;
        candidate.bankPyto2 = XData::text(record.bankPyto);
        candidate.actCleared2 = record.actCleared;
    }
    takeXid = found;
    return true;
}
