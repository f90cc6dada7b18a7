/*
 * Pairs each stored record of a transaction (its first side, a transfer's other side, each split
 * line) with what storing the form would make of it, then picks the records the user must hear
 * about and puts them in words. confirm first asks about split lines that a switch to Simple or
 * Xfer drops. It then builds a check from the candidate, asks about that check's lines, and on Yes
 * takes the marks off every candidate record that loses them. confirmWrites and removedMarksText
 * fill a default-built check straight from given records; its shownAccount stays -1 and elsewhere
 * stays false. Whether a mark is lost is decided by XItem::keepsMarks.
 */
#include "ledger/xitemsavecheck.h"

#include "foundation/ovdatefield.h"
#include "foundation/ovmoney.h"
#include "model/xitem.h"
#include "shell/mainwindowface.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace {

// Free functions have no class context of their own, so texts are translated under the
// XItemSaveCheck context.
QString tr(const char* text)
{
    return QCoreApplication::translate("XItemSaveCheck", text);
}

QString money(qint64 amount)
{
    return OvMoney::fromRaw(amount).formatMoney(Separators);
}

QString kindWord(qint32 type)
{
    // Any type besides the four listed, such as each kind of split line, is worded as a split
    // line.
    switch (type) {
    case Xfer:
        return tr("transfer");
    case Simple:
        return tr("simple transaction");
    case ActMult:
    case EnvMult:
        return tr("split");
    default:
        return tr("split line");
    }
}

// A record is shown by the account it is booked to, an envelope-side record by its envelope.
QString placeName(qint32 account, qint32 envelope)
{
    // The account is tried first; the envelope names the record only when no known account does,
    // and an empty string results when neither is known.
    VelmoraData& doc = document();
    if (account != -1 && doc.accounts.hasId(account))
        return doc.accounts.accountById(account)->name;
    if (envelope != -1 && doc.envelopes.envelopeById(envelope))
        return doc.envelopes.envelopeById(envelope)->name;
    return QString();
}

QString markWord(const XData& d)
{
    // The account side's mark wins when it is set; only Pending and Cleared have words, so any
    // other mark gives an empty word.
    const qint32 mark = d.actCleared != NotCleared ? d.actCleared : d.envCleared;
    if (mark == Pending)
        return tr("pending");
    if (mark == Cleared)
        return tr("cleared");
    return QString();
}

bool takesLine(qint32 multiple, qint32 line)
{
    // An account split takes ActMultKid and ActMultKidXfer lines, and any other multiple takes
    // only EnvMultKidXfer lines; other lines are neither summed nor matched to stored records.
    return multiple == ActMult ? (line == ActMultKid || line == ActMultKidXfer) : line == EnvMultKidXfer;
}

// A question whose Enter answers nothing: the user must choose.
QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text)
{
    // No is the default, so Enter declines; callers treat anything but Yes as a refusal.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.exec();
    return box.standardButton(box.clickedButton());
}

} // namespace

bool XItemSaveCheck::Entry::marked() const
{
    return before.actCleared != NotCleared || before.envCleared != NotCleared;
}

bool XItemSaveCheck::Entry::movesMoney() const
{
    // A removed record always counts, while a change of date alone does not move money.
    return removed || type != before.type || account != before.account || envelope != before.envelope
           || amount != before.amount;
}

bool XItemSaveCheck::Entry::losesMark() const
{
    if (!marked())
        return false;
    if (removed)
        return true;
    // Only account, amount and date are copied from the entry onto the stored record, so a change
    // of type or envelope alone never costs a mark here.
    XData after = before;
    after.account = account;
    after.amount = amount;
    after.date = date;
    return !XItem::keepsMarks(before, after);
}

XItemSaveCheck::XItemSaveCheck(const XTemplate& candidate, qint32 ledgerAccount, bool filledFromElsewhere)
    : elsewhere(filledFromElsewhere)
{
    // A new transaction has no stored records, so entries stays empty and confirm asks only about
    // dropped split lines.
    if (candidate.xid == -1)
        return;
    XManager& manager = document().manager;
    Entry main;
    main.before = manager.data(candidate.xid);
    shownAccount = ledgerAccount != -1 ? ledgerAccount : main.before.account;
    main.removed = false;
    main.type = candidate.type;
    main.date = candidate.date;
    // The split's own record is given the total of the lines it takes; for example, account lines
    // of 30 and 20 make it 50. An account split sets only the account and an envelope split only
    // the envelope, leaving the other at -1.
    if (candidate.type == ActMult || candidate.type == EnvMult) {
        if (candidate.type == ActMult)
            main.account = candidate.account;
        else
            main.envelope = candidate.envelope;
        for (const XTemplate& l : candidate.lines())
            if (takesLine(candidate.type, l.type))
                main.amount += l.amount;
    } else {
        main.account = candidate.account;
        main.envelope = candidate.envelope;
        main.amount = candidate.amount;
    }
    entries.append(main);

    // When the stored transfer is saved as another kind, its other side keeps removed at its
    // default of true and is reported as removed.
    const bool sameKind = main.before.type == candidate.type;
    if (main.before.type == Xfer) {
        Entry other;
        other.before = manager.data(main.before.counterpart);
        if (sameKind) {
            other.removed = false;
            other.second = true;
            other.type = Xfer;
            other.account = candidate.account2;
            other.envelope = candidate.envelope2;
            // The second side books the opposite amount, so 100 becomes -100; second lets
            // dropStaleMarks clear actCleared2 and envCleared2.
            other.amount = -candidate.amount;
            other.date = candidate.date2;
        }
        entries.append(other);
    }
    // Only stored splits map lines; a candidate newly made a split adds no entries, since its
    // lines have no stored records.
    if (main.before.type == ActMult || main.before.type == EnvMult)
        mapLines(candidate, sameKind);
}

void XItemSaveCheck::mapLines(const XTemplate& candidate, bool sameKind)
{
    XManager& manager = document().manager;
    // Each stored line starts as removed and stays so when no candidate line carries its xid, or
    // when the kind changed; if several lines carry the same xid, the last one wins.
    const XIndex kids = manager.item(candidate.xid)->kids();
    for (const XIndexItem& row : kids) {
        Entry kid;
        kid.before = manager.data(row.xid);
        const QList<XTemplate>& lines = candidate.lines();
        for (qsizetype i = 0; sameKind && i < lines.size(); ++i) {
            const XTemplate& l = lines.at(i);
            if (l.xid != row.xid || !takesLine(candidate.type, l.type))
                continue;
            kid.removed = false;
            kid.line = i;
            kid.type = l.type;
            kid.date = l.date;
            // The store books an envelope share as the line gives it, a transfer line negated.
            if (l.type == ActMultKidXfer)
                kid.account = l.account;
            else
                kid.envelope = l.envelope;
            // An EnvMultKidXfer line of 25 becomes an entry of -25, while an ActMultKid line of 25
            // stays 25.
            kid.amount = l.type == ActMultKid ? l.amount : -l.amount;
        }
        entries.append(kid);
    }
}

bool XItemSaveCheck::concerns(const Entry& e) const
{
    // This holds when the stored account, or the new account of a kept record, is set and differs
    // from the account shown.
    const bool otherAccount = (e.before.account != -1 && e.before.account != shownAccount)
                              || (!e.removed && e.account != -1 && e.account != shownAccount);
    // A removed record is told when it was on another account or was marked, and a kept one
    // whenever it loses its mark. Otherwise a money change elsewhere is told only when the form
    // was filled by auto-fill or a template, not typed.
    if (e.removed)
        return otherAccount || e.marked();
    if (e.losesMark())
        return true;
    return e.movesMoney() && elsewhere && otherAccount;
}

QString XItemSaveCheck::describe(const Entry& e) const
{
    // The place and the mark come from the stored record, and the mark word is prefixed only when
    // there is one, as in "the cleared transfer of" some amount.
    const QString where = placeName(e.before.account, e.before.envelope);
    const QString mark = markWord(e.before);
    const QString what =
        mark.isEmpty() ? kindWord(e.before.type) : mark + QLatin1Char(' ') + kindWord(e.before.type);
    if (e.removed)
        return tr("%1: the %2 of %3 is removed.").arg(where, what, money(e.before.amount));
    const QString to = placeName(e.account, e.envelope);
    QString text = tr("%1: the %2 of %3 becomes a %4 of %5")
                       .arg(where, what, money(e.before.amount), kindWord(e.type), money(e.amount));
    // The new place is added only when it differs, and the date only when it changed.
    if (to != where)
        text += tr(" in %1").arg(to);
    if (e.date != e.before.date)
        text += tr(", dated %1").arg(writeDateField(e.date));
    text += QLatin1Char('.');
    if (e.losesMark())
        text += tr(" It is no longer %1.").arg(mark);
    return text;
}

QStringList XItemSaveCheck::lines() const
{
    QStringList out;
    // Entries keep their build order: the first side, then the transfer's other side or the stored
    // split lines.
    for (const Entry& e : entries)
        if (concerns(e))
            out << describe(e);
    return out;
}

bool XItemSaveCheck::touchesMarked() const
{
    // This only sets the question's title; the Cleared title appears only when a told record loses
    // its mark.
    for (const Entry& e : entries)
        if (concerns(e) && e.losesMark())
            return true;
    return false;
}

void XItemSaveCheck::dropStaleMarks(XTemplate& candidate) const
{
    // Removed records have no place in the candidate and are skipped. For a cleared transfer whose
    // amount changes, both sides lose their marks, the first through actCleared and the second
    // through actCleared2.
    for (const Entry& e : entries) {
        if (e.removed || !e.losesMark())
            continue;
        if (e.line >= 0) {
            XTemplate& line = candidate.lines()[e.line];
            line.actCleared = line.envCleared = NotCleared;
        } else if (e.second) {
            candidate.actCleared2 = candidate.envCleared2 = NotCleared;
        } else {
            candidate.actCleared = candidate.envCleared = NotCleared;
        }
    }
}

bool XItemSaveCheck::confirmWrites(QWidget* parent, const std::vector<std::pair<XData, XData>>& writes)
{
    // The check is default-built, so concerns is never used and every mark loss among the writes
    // is asked about, whatever the account.
    XItemSaveCheck check;
    for (const auto& [before, after] : writes) {
        Entry e;
        e.before = before;
        // A freed record after the write counts as removed.
        e.removed = after.isFree();
        e.type = after.type;
        e.account = after.account;
        e.envelope = after.envelope;
        e.amount = after.amount;
        e.date = after.date;
        if (e.losesMark())
            check.entries.append(e);
    }
    if (check.entries.isEmpty())
        return true;
    QStringList concerned;
    for (const Entry& e : std::as_const(check.entries))
        concerned << check.describe(e);
    const QString text = tr("Changing this transaction changes these records:\n\n%1\n\nChange it anyway?")
                             .arg(concerned.join('\n'));
    return ask(parent, tr("Transaction Cleared."), text) == QMessageBox::Yes;
}

QString XItemSaveCheck::removedMarksText(qint32 xid)
{
    XManager& manager = document().manager;
    // The transaction itself, plus a transfer's counterpart or a split's stored lines.
    QList<qint32> records{xid};
    const XData& d = manager.data(xid);
    if (d.type == Xfer)
        records << d.counterpart;
    if (d.type == ActMult || d.type == EnvMult)
        for (const XIndexItem& row : manager.item(xid)->kids())
            records << row.xid;
    XItemSaveCheck check;
    QStringList named;
    for (const qint32 record : std::as_const(records)) {
        Entry e;
        e.before = manager.data(record);
        // Entries keep removed at its default of true, so each marked record is described as
        // removed.
        if (e.marked())
            named << check.describe(e);
    }
    if (named.isEmpty())
        return QString();
    return tr("\n\nThese cleared or pending records go with it:\n\n%1").arg(named.join('\n'));
}

bool XItemSaveCheck::confirm(QWidget* parent, XTemplate& candidate, qint32 storedType,
                             const QList<XTemplate>& actLines, const QList<XTemplate>& envLines,
                             qint32 ledgerAccount, bool filledFromElsewhere)
{
    // The lines stay in the form while the kind is switched; a kind without lines drops them.
    if (candidate.type == Simple || candidate.type == Xfer) {
        // When the stored kind is EnvMult or there are no account lines, the envelope lines are
        // named, falling back to the account lines when there are none; otherwise the account
        // lines are. For example, a stored account split with two lines names those two.
        const QList<XTemplate>& left = storedType == EnvMult || actLines.isEmpty()
                                           ? (envLines.isEmpty() ? actLines : envLines)
                                           : actLines;
        if (!left.isEmpty()) {
            QStringList named;
            for (const XTemplate& l : left)
                named << tr("%1: %2").arg(placeName(l.type == ActMultKidXfer ? l.account : -1, l.envelope),
                                          money(l.amount));
            const QString text = tr("Saved as a %1, this transaction keeps none of its split lines:\n\n%2\n\n"
                                    "Save it without them?")
                                     .arg(kindWord(candidate.type), named.join(QLatin1Char('\n')));
            if (ask(parent, tr("Split Lines Dropped"), text) != QMessageBox::Yes)
                return false;
        }
    }
    // The check is built after the drop question, so its entries see the candidate's new kind and
    // count the stored lines as removed.
    const XItemSaveCheck check(candidate, ledgerAccount, filledFromElsewhere);
    const QStringList concerned = check.lines();
    if (!concerned.isEmpty()) {
        const QString title =
            check.touchesMarked() ? tr("Transaction Cleared.") : tr("Other Accounts Change");
        const QString text = tr("Saving this transaction changes these records:\n\n%1\n\nSave it anyway?")
                                 .arg(concerned.join('\n'));
        if (ask(parent, title, text) != QMessageBox::Yes)
            return false;
    }
    // Reached on Yes, or when there was nothing to tell; the caller then stores the candidate as
    // changed here.
    check.dropStaleMarks(candidate);
    return true;
}
