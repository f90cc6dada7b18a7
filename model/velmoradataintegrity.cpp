#include "model/velmoradata.h"

#include "foundation/ovdate.h"
#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "model/rootbalances.h"
#include "model/xfilter.h"
#include "model/xitem.h"

// The one check of a whole budget: the open runs it on what it read, every save on what it
// is about to write, so that a budget the program saved always opens again. Each refusal
// names what is wrong as the user finds it: the transaction or template, and the field.

namespace {

QString shownDate(const QDate& date)
{
    return date.toString(QStringLiteral("M/d/yyyy"));
}

QString rangeText()
{
    return QStringLiteral("%1 to %2").arg(shownDate(ovFirstDate()), shownDate(ovLastDate()));
}

bool knownState(qint32 state)
{
    return state >= NotCleared && state <= Cleared;
}

// A date a record or template may hold: none, or one within the budget's range.
bool storableOrNone(const QDate& date)
{
    return date.isNull() || ovIsStorableDate(date);
}

// Whether a linked record is dated as the records it belongs with: a split's envelope lines
// carry the split's date; an account-transfer line may keep a date of its own, and the two
// sides of a transfer may differ, but never one dated and the other not. Links out of range
// are left to the item checks.
bool datedInStep(const XManager& manager, const XData& record)
{
    const auto linked = [&manager](qint32 xid) -> const XData* {
        return xid >= 0 && xid < manager.slotCount() ? &manager.data(xid) : nullptr;
    };
    switch (record.type) {
    case Xfer:
        if (const XData* other = linked(record.counterpart))
            return record.date.isNull() == other->date.isNull();
        return true;
    case ActMultKid:
    case EnvMultKidXfer:
        if (const XData* split = linked(record.mom))
            return record.date == split->date;
        return true;
    case ActMultKidXfer:
        if (const XData* split = linked(record.mom))
            return record.date.isNull() == split->date.isNull();
        return true;
    default:
        return true;
    }
}

// Whether the stored totals of the trees are what their records add up to. Two roots that
// agree can still hold balances gone stale, the same on both sides; this is a check of its
// own beside the one-unit rule.
bool totalsFollowRecords(const RootBalances& roots, const OvExactSum& accountSum,
                         const OvExactSum& envelopeSum)
{
    return roots.accounts.result() == accountSum.result() && roots.envelopes.result() == envelopeSum.result();
}

// An id a template may name in a tree whose next id is nextId: none, or one the tree has
// handed out, whether or not it still holds it (an account or envelope deleted since).
bool everHandedOut(qint32 id, qint32 nextId)
{
    return id == -1 || (id >= 0 && id < nextId);
}

} // namespace

bool VelmoraData::checkIntegrity()
{
    return integrityProblem().isEmpty();
}

QString VelmoraData::describedTransaction(qint32 xid) const
{
    qint32 whole = xid;
    try {
        whole = manager.transactionRecord(xid);
    } catch (const OvRefusal&) {
        // a damaged link: the record itself is what can be named
    }
    const XData& record = manager.data(whole);
    QString where;
    if (record.account > 0 && accounts.hasId(record.account))
        where = accounts.accountById(record.account)->name;
    else if (record.envelope >= 0 && envelopes.hasId(record.envelope))
        where = envelopes.envelopeById(record.envelope)->name;
    const QString date =
        record.date.isNull() ? tr("without a date") : tr("dated %1").arg(shownDate(record.date));
    QString text = where.isEmpty() ? tr("The transaction %1").arg(date)
                                   : tr("The transaction %1 in \"%2\"").arg(date, where);
    const QString payee = XData::text(record.pyto);
    if (!payee.isEmpty())
        text += tr(", payee \"%1\",").arg(payee);
    return text;
}

QString VelmoraData::recordProblem(qint32 xid) const
{
    const XData& record = manager.data(xid);
    if (!isStorableHundredths(record.amount))
        return tr("%1 holds an amount beyond %2 either way, the most Velmora can hold.")
            .arg(describedTransaction(xid), boundText());
    if (!knownState(record.actCleared) || !knownState(record.envCleared))
        return tr("%1 has a cleared mark Velmora does not know.").arg(describedTransaction(xid));
    if (!storableOrNone(record.date))
        return tr("%1 has a date outside %2.").arg(describedTransaction(xid), rangeText());
    if (!storableOrNone(record.bankDate))
        return tr("%1 has a bank date outside %2.").arg(describedTransaction(xid), rangeText());
    if (!datedInStep(manager, record))
        return record.type == Xfer
                   ? tr("%1 is a transfer with a date on one side and none on the other.")
                         .arg(describedTransaction(xid))
                   : tr("%1 is a split with a line dated unlike the split.").arg(describedTransaction(xid));
    return QString();
}

QString VelmoraData::templateProblem(const XTemplate& t) const
{
    const QString name = t.name;
    const QList<XTemplate> lines = t.actKidList + t.envKidList;
    if (!isStorableHundredths(t.amount))
        return tr("The template \"%1\" has a total beyond %2 either way, the most Velmora can hold.")
            .arg(name, boundText());
    for (const XTemplate& line : lines) {
        if (!isStorableHundredths(line.amount))
            return tr("A line of the template \"%1\" holds an amount beyond %2 either way, the most Velmora "
                      "can hold.")
                .arg(name, boundText());
    }
    if (!t.isStorable())
        return tr("The template \"%1\" holds a kind, a cleared mark or a frequency Velmora does not know.")
            .arg(name);
    const auto datesOf = [](const XTemplate& part) {
        return storableOrNone(part.date) && storableOrNone(part.bankDate) && storableOrNone(part.date2)
               && storableOrNone(part.bankDate2);
    };
    const auto accountsOf = [this](const XTemplate& part) {
        return everHandedOut(part.account, accounts.nextId) && everHandedOut(part.account2, accounts.nextId);
    };
    const auto envelopesOf = [this](const XTemplate& part) {
        return everHandedOut(part.envelope, envelopes.nextId)
               && everHandedOut(part.envelope2, envelopes.nextId);
    };
    const auto transactionsOf = [this](const XTemplate& part) {
        const auto inStore = [this](qint32 xid) {
            return xid == -1 || (xid >= 0 && xid < manager.slotCount());
        };
        return inStore(part.xid) && inStore(part.xid2);
    };
    QList<XTemplate> parts{t};
    parts += lines;
    for (const XTemplate& part : std::as_const(parts)) {
        if (!datesOf(part))
            return tr("The template \"%1\" has a date outside %2.").arg(name, rangeText());
        if (!accountsOf(part))
            return tr("The template \"%1\" names an account that was never in this budget.").arg(name);
        if (!envelopesOf(part))
            return tr("The template \"%1\" names an envelope that was never in this budget.").arg(name);
        if (!transactionsOf(part))
            return tr("The template \"%1\" refers to a transaction that is not in this budget.").arg(name);
    }
    return QString();
}

QString VelmoraData::integrityProblem()
{
    const QString unbalanced =
        tr("The balances of the accounts and envelopes do not add up to their transactions.");
    // Several item checks answer a bad record by throwing; here that simply means the
    // budget does not hold together.
    try {
        // Exact integer sums: no record may hold, and no total reach, more than the bound,
        // which everything the program stores keeps to; a sum that leaves the 64-bit range
        // on the way is counted, not wrapped.
        const RootBalances roots = rootBalances(accounts, envelopes);

        XFilterAccountDesc accountFilter(&accounts.root);
        XFilterEnvelopeDesc envelopeFilter(&envelopes.root);
        OvExactSum accountSum;
        OvExactSum envelopeSum;
        for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
            const XData& record = manager.data(xid);
            if (record.deleting || record.isFree())
                continue;
            const QString why = recordProblem(xid);
            if (!why.isEmpty())
                return why;
            if (accountFilter.test(record))
                accountSum.add(record.amount);
            if (envelopeFilter.test(record))
                envelopeSum.add(record.amount);
        }

        if (!roots.accounts.storable() || !roots.envelopes.storable() || !accountSum.storable()
            || !envelopeSum.storable())
            return unbalanced;
        if (!roots.agree() || !totalsFollowRecords(roots, accountSum, envelopeSum))
            return unbalanced;
        // Equal totals can hide a record moved from one node to another; each node must hold
        // what its own records add up to.
        if (!accounts.holdsBookingsOf(manager) || !envelopes.holdsBookingsOf(manager))
            return unbalanced;
        for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
            if (!manager.data(xid).isFree() && !manager.item(xid)->isValid())
                return tr("%1 is not whole: a side or a line of it is missing or does not match, or it "
                          "names "
                          "an account or envelope that is not in the budget.")
                    .arg(describedTransaction(xid));
        }
        // A template that names an account or envelope deleted since is the user's to mend
        // or remove, as the program itself can leave one; one holding what no editor can
        // store, or naming what was never in the budget, is damage.
        for (const XTemplate& t : std::as_const(templates.templates)) {
            const QString why = templateProblem(t);
            if (!why.isEmpty())
                return why;
        }
        return QString();
    } catch (const OvRefusal&) {
    } catch (const std::exception&) {}
    return tr("The transactions do not hold together: a side or a line of one of them is missing.");
}
