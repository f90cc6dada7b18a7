// The commands that change the store as a whole: creating the records of a transaction
// from a template, rewriting them from a template, deleting a transaction with what hangs
// on it, and search and replace over codes, memos and payees.

#include "model/xmanager.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

#include "foundation/ovdate.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovtextfold.h"
#include "model/balanceroom.h"
#include "model/xitem.h"
#include "model/xtemplate.h"

namespace {

const char* const lineCode = "mult";
const char* const transferCode = "mxfr";
const char* const transferMemo = "Transfer";

QString lineMemo(const XTemplate& t)
{
    return QString("(%1)").arg(t.pyto);
}

// A record as the commands write it: both in-memory flags false, the texts cut to the
// record's arrays.
XData makeRecord(qint32 xid, qint32 type, qint32 account, qint32 envelope, qint32 mom, qint32 counterpart)
{
    XData record(xid);
    record.type = type;
    record.account = account;
    record.envelope = envelope;
    record.mom = mom;
    record.counterpart = counterpart;
    return record;
}

void setTexts(XData& record, const QString& code, const QString& memo, const QString& pyto,
              const QString& bankPyto)
{
    XData::setText(record.code, code);
    XData::setText(record.memo, memo);
    XData::setText(record.pyto, pyto);
    XData::setText(record.bankPyto, bankPyto);
}

// Whether a line of the given type belongs in a multiple of the given type.
bool takesLine(qint32 momType, qint32 lineType)
{
    if (momType == ActMult)
        return lineType == ActMultKid || lineType == ActMultKidXfer;
    return lineType == EnvMultKidXfer;
}

// The lines that an account multiple or envelope multiple template turns into records.
} // namespace

// No transaction may be booked into an account group or the root: the account tree would
// refuse it only after the envelope tree had booked it, and the two roots would part. So
// every account the records would name is checked before a slot is taken.
void XManager::refuseGroupAccounts(const XTemplate& t) const
{
    // Looked at in the order the records name them.
    const auto refuse = [this](qint32 account) {
        if (account != -1 && isAccountGroup(account))
            throw ovRefused(QString("XItem cannot be in Account Group"));
    };
    switch (t.type) {
    case Simple:
        refuse(t.account);
        break;
    case Xfer:
        refuse(t.account);
        refuse(t.account2);
        break;
    case ActMult:
        refuse(t.account);
        for (const XTemplate& line : t.actKidList) {
            if (line.type == ActMultKidXfer)
                refuse(line.account);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------
// The bound of amounts and balances

void XManager::setBookingCheck(BookingCheck check)
{
    bookingCheck = std::move(check);
}

void XManager::checkBookings(const std::vector<XData>& removed, const std::vector<XData>& added) const
{
    for (const XData& record : added) {
        if (!record.isFree() && !isStorableHundredths(record.amount))
            throw ovRefused(amountBeyondBoundMessage());
    }
    if (bookingCheck)
        bookingCheck(removed, added);
}

namespace {

XData booking(qint32 type, qint32 account, qint32 envelope, qint32 actCleared, qint32 envCleared,
              qint64 amount)
{
    XData record = makeRecord(-1, type, account, envelope, -1, -1);
    record.actCleared = actCleared;
    record.envCleared = envCleared;
    record.amount = amount;
    return record;
}

// What a line adds to its multiple's total.
qint64 shareOf(qint32 lineType, qint64 amount)
{
    return lineType == ActMultKid ? amount : -amount;
}

void refuseBeyondBound(qint64 amount)
{
    if (!isStorableHundredths(amount))
        throw ovRefused(amountBeyondBoundMessage());
}

} // namespace

std::vector<XData> XManager::plannedRecords(const XTemplate& t, bool updating) const
{
    std::vector<XData> planned;
    plannedRecordsInto(planned, t, updating);
    return planned;
}

void XManager::plannedRecordsInto(std::vector<XData>& planned, const XTemplate& t, bool updating) const
{
    planned.clear();
    refuseBeyondBound(t.amount);
    switch (t.type) {
    case Simple:
        planned.push_back(booking(Simple, t.account, t.envelope, t.actCleared, t.envCleared, t.amount));
        break;
    case Xfer:
        planned.push_back(booking(Xfer, t.account, t.envelope, t.actCleared, t.envCleared, t.amount));
        planned.push_back(booking(Xfer, t.account2, t.envelope2, t.actCleared2, t.envCleared2, -t.amount));
        break;
    default: {
        // The lines come first; the multiple's total is what they add up to.
        planned.push_back(XData());
        OvExactSum total;
        for (const XTemplate& l : t.lines()) {
            const bool taken =
                t.type == ActMult ? takesLine(ActMult, l.type) : !updating || l.type == EnvMultKidXfer;
            if (!taken)
                continue;
            refuseBeyondBound(l.amount);
            total.add(l.amount);
            if (l.type == ActMultKid)
                planned.push_back(booking(ActMultKid, -1, l.envelope, NotCleared, l.envCleared, l.amount));
            else if (t.type == ActMult)
                planned.push_back(
                    booking(ActMultKidXfer, l.account, -1, l.actCleared, NotCleared, -l.amount));
            else
                planned.push_back(
                    booking(EnvMultKidXfer, -1, l.envelope, NotCleared, l.envCleared, -l.amount));
        }
        if (!total.storable())
            throw ovRefused(amountBeyondBoundMessage());
        planned.front() = t.type == ActMult
                              ? booking(ActMult, t.account, -1, t.actCleared, NotCleared, total.result())
                              : booking(EnvMult, -1, t.envelope, NotCleared, t.envCleared, total.result());
        break;
    }
    }
}

void XManager::plannedMomChange(const XData& line, qint64 newAmount, std::vector<XData>& removed,
                                std::vector<XData>& added) const
{
    if (!isLineType(line.type) || line.mom < 0 || line.mom >= slotCount())
        return;
    const XData& mom = records[size_t(line.mom)];
    if (mom.type != ActMult && mom.type != EnvMult)
        return;
    OvExactSum total;
    total.add(mom.amount);
    total.subtract(shareOf(line.type, line.amount));
    total.add(shareOf(line.type, newAmount));
    if (!total.storable())
        throw ovRefused(amountBeyondBoundMessage());
    removed.push_back(mom);
    added.push_back(mom);
    added.back().amount = total.result();
}

void XManager::plannedRemoval(qint32 xid, std::vector<XData>& removed, std::vector<XData>& added) const
{
    const XData& record = data(xid);
    removed.push_back(record);
    if (isLineType(record.type)) {
        plannedMomChange(record, 0, removed, added);
    } else if (record.type == Xfer) {
        if (record.counterpart >= 0 && record.counterpart < slotCount()
            && records[size_t(record.counterpart)].type == Xfer)
            removed.push_back(records[size_t(record.counterpart)]);
    } else if (record.type == ActMult || record.type == EnvMult) {
        XIndex lines;
        kidsInto(lines, xid);
        for (const XIndexItem& row : lines)
            removed.push_back(records[size_t(row.xid)]);
    }
}

// ---------------------------------------------------------------------------------------
// Creating

QString XManager::dateOutsideRangeMessage()
{
    const QString shown = QStringLiteral("M/d/yyyy");
    return QString("The date is outside the dates Velmora can hold: from %1 to %2.")
        .arg(ovFirstDate().toString(shown), ovLastDate().toString(shown));
}

namespace {

void refuseUnstorableDatesOf(const XTemplate& part)
{
    for (const QDate* date : {&part.date, &part.bankDate, &part.date2, &part.bankDate2}) {
        if (!date->isNull() && !ovIsStorableDate(*date))
            throw ovRefused(XManager::dateOutsideRangeMessage());
    }
}

// Every date a record takes lies within the budget's range, or is none: the template's
// own first, then its lines' in order.
void refuseUnstorableDates(const XTemplate& t)
{
    refuseUnstorableDatesOf(t);
    for (const XTemplate& line : t.lines())
        refuseUnstorableDatesOf(line);
}

} // namespace

XItem* XManager::createItem(const XTemplate& t)
{
    if (t.type < Xfer || t.type > EnvMult)
        throw ovRefused(QString("Attempt to create invalid XItem type from template."));
    refuseUnstorableDates(t);
    refuseGroupAccounts(t);
    if (checksBookings())
        checkBookings({}, plannedRecords(t, false));

    CommandScope scope(*this);
    BookingScope booking(*this);
    XItem* made = nullptr;
    switch (t.type) {
    case Simple: {
        const qint32 xid = newXid();
        XData record = makeRecord(xid, Simple, t.account, t.envelope, -1, -1);
        record.date = t.date;
        record.actCleared = t.actCleared;
        record.envCleared = t.envCleared;
        record.amount = t.amount;
        setTexts(record, t.code, t.memo, t.pyto, QString());
        writableData(xid) = record;
        made = item(xid);
        emit xItemCreated(*made);
        break;
    }
    case Xfer:
        made = createXfer(t);
        break;
    case ActMult:
        made = createActMult(t);
        break;
    default:
        made = createEnvMult(t);
        break;
    }
    made->syncLinked();
    return made;
}

XItem* XManager::createXfer(const XTemplate& t)
{
    const qint32 first = newXid();
    const qint32 second = newXid();

    XData one = makeRecord(first, Xfer, t.account, t.envelope, -1, second);
    one.date = t.date;
    one.actCleared = t.actCleared;
    one.envCleared = t.envCleared;
    one.amount = t.amount;
    setTexts(one, t.code, t.memo, t.pyto, QString());
    writableData(first) = one;

    XData other = makeRecord(second, Xfer, t.account2, t.envelope2, -1, first);
    other.date = t.date2;
    other.actCleared = t.actCleared2;
    other.envCleared = t.envCleared2;
    other.amount = negatedHundredths(t.amount);
    setTexts(other, t.code2, t.memo2, t.pyto2, QString());
    writableData(second) = other;

    XItem* firstItem = item(first);
    emit xItemCreated(*firstItem);
    emit xItemCreated(*item(second));
    return firstItem;
}

XItem* XManager::createActMult(const XTemplate& t)
{
    const qint32 parent = newXid();
    XData mom = makeRecord(parent, ActMult, t.account, -1, -1, -1);
    mom.date = t.date;
    mom.actCleared = t.actCleared;
    mom.envCleared = NotCleared;
    mom.amount = t.amount;
    setTexts(mom, t.code, t.memo, t.pyto, QString());
    writableData(parent) = mom;

    QList<qint32> lines;
    for (const XTemplate& l : t.actKidList) {
        if (l.type != ActMultKid && l.type != ActMultKidXfer)
            continue;
        const qint32 xid = newXid();
        XData line;
        if (l.type == ActMultKid) {
            line = makeRecord(xid, ActMultKid, -1, l.envelope, parent, -1);
            line.actCleared = NotCleared;
            line.envCleared = l.envCleared;
            line.amount = l.amount;
            setTexts(line, lineCode, lineMemo(t), l.pyto, QString());
        } else {
            line = makeRecord(xid, ActMultKidXfer, l.account, -1, parent, -1);
            line.actCleared = l.actCleared;
            line.envCleared = NotCleared;
            line.amount = negatedHundredths(l.amount);
            setTexts(line, transferCode, transferMemo, l.pyto, QString());
        }
        line.date = t.date;
        writableData(xid) = line;
        lines.append(xid);
    }

    XItem* momItem = item(parent);
    emit xItemCreated(*momItem);
    for (const qint32 xid : lines)
        emit xItemCreated(*item(xid));
    return momItem;
}

XItem* XManager::createEnvMult(const XTemplate& t)
{
    const qint32 parent = newXid();
    XData mom = makeRecord(parent, EnvMult, -1, t.envelope, -1, -1);
    mom.date = t.date;
    mom.actCleared = NotCleared;
    mom.envCleared = t.envCleared;
    mom.amount = t.amount;
    setTexts(mom, t.code, t.memo, t.pyto, QString());
    writableData(parent) = mom;

    QList<qint32> lines;
    for (const XTemplate& l : t.envKidList) {
        const qint32 xid = newXid();
        XData line = makeRecord(xid, EnvMultKidXfer, -1, l.envelope, parent, -1);
        line.date = t.date;
        line.actCleared = NotCleared;
        line.envCleared = l.envCleared;
        line.amount = negatedHundredths(l.amount);
        setTexts(line, transferCode, transferMemo, l.pyto, QString());
        writableData(xid) = line;
        lines.append(xid);
    }

    XItem* momItem = item(parent);
    emit xItemCreated(*momItem);
    for (const qint32 xid : lines)
        emit xItemCreated(*item(xid));
    return momItem;
}

// ---------------------------------------------------------------------------------------
// Updating

XItem* XManager::updateFromTemplate(const XTemplate& t)
{
    if (t.type < Xfer || t.type > EnvMult)
        throw ovRefused(QString("Attempt to update from invalid template type."));
    refuseGroupAccounts(t);
    refuseUnstorableDates(t);
    // The record must exist and be live: rewriting a free slot would leave it on the free
    // list, and a later transaction would share it.
    item(t.xid);
    if (checksBookings()) {
        std::vector<XData> removed;
        std::vector<XData> added;
        plannedRemoval(t.xid, removed, added);
        const std::vector<XData> planned = plannedRecords(t, true);
        added.insert(added.end(), planned.begin(), planned.end());
        checkBookings(removed, added);
    }

    CommandScope scope(*this);
    BookingScope booking(*this);
    XItem* updated = nullptr;
    switch (t.type) {
    case Xfer:
        updated = updateXfer(t);
        break;
    case Simple:
        updated = updateSimple(t);
        break;
    case ActMult:
        updated = updateActMult(t);
        break;
    default:
        updated = updateEnvMult(t);
        break;
    }
    updated->syncLinked();
    return updated;
}

// Shared step: a record whose kind changes is emptied and loses what hung on it; the linked
// records are deleted and announced, the record itself keeps its slot.
void XManager::eraseForTypeChange(qint32 xid, qint32 newType)
{
    if (data(xid).type != newType)
        item(xid)->erase();
}

XItem* XManager::updateSimple(const XTemplate& t)
{
    const qint32 xid = t.xid;
    const XData before = data(xid);
    eraseForTypeChange(xid, Simple);

    XData record = makeRecord(xid, Simple, t.account, t.envelope, -1, -1);
    record.imported = before.imported;
    record.date = t.date;
    record.bankDate = t.bankDate;
    record.actCleared = t.actCleared;
    record.envCleared = t.envCleared;
    record.amount = t.amount;
    setTexts(record, t.code, t.memo, t.pyto, t.bankPyto);
    XItem::dropMovedMarks(before, record);
    writableData(xid) = record;

    dropItem(xid);
    XItem* updated = item(xid);
    emit xItemChanged(*updated, before);
    return updated;
}

XItem* XManager::updateXfer(const XTemplate& t)
{
    const qint32 first = t.xid;
    const XData before = data(first);
    const bool wasXfer = before.type == Xfer;
    // The record's own link names its other side; a template that disagrees must not make
    // the store overwrite some other transaction.
    const qint32 second = wasXfer ? before.counterpart : newXid();
    const XData secondBefore = data(second);
    eraseForTypeChange(first, Xfer);

    XData one = makeRecord(first, Xfer, t.account, t.envelope, -1, second);
    one.imported = before.imported;
    one.date = t.date;
    one.bankDate = t.bankDate;
    one.actCleared = t.actCleared;
    one.envCleared = t.envCleared;
    one.amount = t.amount;
    setTexts(one, t.code, t.memo, t.pyto, t.bankPyto);
    XItem::dropMovedMarks(before, one);
    writableData(first) = one;

    XData other = makeRecord(second, Xfer, t.account2, t.envelope2, -1, first);
    other.imported = wasXfer && secondBefore.imported;
    other.date = t.date2;
    other.bankDate = t.bankDate2;
    other.actCleared = t.actCleared2;
    other.envCleared = t.envCleared2;
    other.amount = negatedHundredths(t.amount);
    setTexts(other, t.code2, t.memo2, t.pyto2, t.bankPyto2);
    if (wasXfer)
        XItem::dropMovedMarks(secondBefore, other);
    writableData(second) = other;

    dropItem(first);
    dropItem(second);
    XItem* firstItem = item(first);
    emit xItemChanged(*firstItem, before);
    if (wasXfer)
        emit xItemChanged(*item(second), secondBefore);
    else
        emit xItemCreated(*item(second));
    return firstItem;
}

XItem* XManager::updateActMult(const XTemplate& t)
{
    return updateMult(t);
}

XItem* XManager::updateEnvMult(const XTemplate& t)
{
    return updateMult(t);
}

// Both kinds of multiple: the parent is rewritten in place, kept lines are rewritten, lines
// no longer in the template are deleted and new ones take fresh slots.
XItem* XManager::updateMult(const XTemplate& t)
{
    const qint32 parent = t.xid;
    const XData before = data(parent);
    const QList<XTemplate>& lines = t.lines();

    QList<qint32> oldLines;
    if (before.type == t.type) {
        XIndex kids;
        kidsInto(kids, parent);
        for (const XIndexItem& row : kids)
            oldLines.append(row.xid);
    }

    // A kept line must be one of this multiple's present lines, else the update would
    // overwrite a record of some other transaction. Checked before anything is written.
    for (const XTemplate& l : lines) {
        if (takesLine(t.type, l.type) && l.xid != -1 && !oldLines.contains(l.xid))
            throw ovRefused(QString("Attempt to fetch child from wrong mult mom."));
    }

    if (before.type != t.type)
        eraseForTypeChange(parent, t.type);

    XData mom = t.type == ActMult ? makeRecord(parent, ActMult, t.account, -1, -1, -1)
                                  : makeRecord(parent, EnvMult, -1, t.envelope, -1, -1);
    mom.imported = before.imported;
    mom.date = t.date;
    mom.bankDate = t.bankDate;
    mom.actCleared = t.type == ActMult ? t.actCleared : qint32(NotCleared);
    mom.envCleared = t.type == ActMult ? qint32(NotCleared) : t.envCleared;
    mom.amount = t.amount;
    setTexts(mom, t.code, t.memo, t.pyto, t.bankPyto);
    XItem::dropMovedMarks(before, mom);
    writableData(parent) = mom;

    QList<qint32> created;
    QList<qint32> kept;
    QList<XData> keptBefore;
    for (const XTemplate& source : lines) {
        // A line the multiple cannot take is passed over before it takes a slot.
        if (!takesLine(t.type, source.type))
            continue;
        XTemplate l(source);
        qint32 xid = l.xid;
        bool imported = false;
        std::optional<XData> lineBefore;
        if (xid == -1) {
            xid = newXid();
            created.append(xid);
            l.date = t.date;
            if (l.type == ActMultKid) {
                l.code = QString(lineCode);
                l.memo = lineMemo(t);
            } else {
                l.code = QString(transferCode);
                l.memo = QString(transferMemo);
            }
        } else {
            oldLines.removeAll(xid);
            lineBefore = data(xid);
            imported = lineBefore->imported;
            kept.append(xid);
            keptBefore.append(*lineBefore);
        }

        XData line;
        switch (l.type) {
        case ActMultKid:
            line = makeRecord(xid, ActMultKid, -1, l.envelope, parent, -1);
            line.actCleared = NotCleared;
            line.envCleared = l.envCleared;
            line.amount = l.amount;
            break;
        case ActMultKidXfer:
            line = makeRecord(xid, ActMultKidXfer, l.account, -1, parent, -1);
            line.actCleared = l.actCleared;
            line.envCleared = NotCleared;
            line.amount = negatedHundredths(l.amount);
            break;
        default:
            line = makeRecord(xid, EnvMultKidXfer, -1, l.envelope, parent, -1);
            line.actCleared = NotCleared;
            line.envCleared = l.envCleared;
            line.amount = negatedHundredths(l.amount);
            break;
        }
        line.imported = imported;
        line.date = l.date;
        line.bankDate = l.bankDate;
        setTexts(line, l.code, l.memo, l.pyto, l.bankPyto);
        if (lineBefore)
            XItem::dropMovedMarks(*lineBefore, line);
        writableData(xid) = line;
        // A kept line may have changed its kind; the next access makes the right object.
        dropItem(xid);
    }

    dropItem(parent);
    XItem* momItem = item(parent);
    emit xItemChanged(*momItem, before);

    std::sort(oldLines.begin(), oldLines.end());
    for (const qint32 xid : oldLines) {
        const XData& record = data(xid);
        if (!record.isFree() && !record.deleting)
            deleteItem(item(xid));
    }
    for (const qint32 xid : created)
        emit xItemCreated(*item(xid));
    for (qsizetype i = 0; i < kept.size(); ++i)
        emit xItemChanged(*item(kept.at(i)), keptBefore.at(i));
    return momItem;
}

// ---------------------------------------------------------------------------------------
// Deleting

void XManager::deleteItem(XItem* doomed)
{
    if (!doomed)
        return;
    const qint32 xid = doomed->xid();
    const XData& record = data(xid);
    if (record.deleting)
        throw ovRefused(QString("Item already deleting."));
    // A stale object whose record is already emptied or freed: deleting it again would put
    // the slot on the free list twice, and two later transactions would share it.
    if (record.isFree())
        throw ovRefused(QString("Attempt to access unused XItem."));
    if (checksBookings()) {
        std::vector<XData> removed;
        std::vector<XData> added;
        plannedRemoval(xid, removed, added);
        checkBookings(removed, added);
    }

    CommandScope scope(*this);
    BookingScope booking(*this);
    // An object an earlier command dropped from the cache is released as this command
    // begins; the record's present object does the work.
    XItem* target = item(xid);
    writableData(xid).deleting = true;
    emit xItemDeleted(*target);
    target->erase();
    freeXids.append(xid);
    dropItem(xid);
}

// ---------------------------------------------------------------------------------------
// Search and replace

namespace {

// The replacement of one match, with the back-references Qt's own replace knows: a
// backslash and a digit, or two digits while they name a group, stand for that group.
QString expandedReplacement(const QString& after, const QRegularExpressionMatch& match, int groups)
{
    QString out;
    const qsizetype size = after.size();
    qsizetype i = 0;
    while (i < size) {
        if (after.at(i) == QLatin1Char('\\') && i + 1 < size) {
            int number = after.at(i + 1).digitValue();
            if (number > 0 && number <= groups) {
                qsizetype length = 2;
                if (i + 2 < size) {
                    const int second = after.at(i + 2).digitValue();
                    if (second != -1 && number * 10 + second <= groups) {
                        number = number * 10 + second;
                        length = 3;
                    }
                }
                out += match.captured(number);
                i += length;
                continue;
            }
        }
        out += after.at(i);
        ++i;
    }
    return out;
}

// Every match of the expression that spans some text is replaced; an empty match (before,
// between or after the characters, or an empty field) has nothing to replace.
QString replacedMatches(const QString& text, const QRegularExpression& expression, const QString& after)
{
    const int groups = expression.captureCount();
    QString result;
    qsizetype done = 0;
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedLength(0) == 0)
            continue;
        result += QStringView(text).mid(done, match.capturedStart(0) - done);
        result += expandedReplacement(after, match, groups);
        done = match.capturedEnd(0);
    }
    if (done == 0)
        return text;
    result += QStringView(text).mid(done);
    return result;
}

// The name and capacity of each text field search and replace may touch.
struct ReplacedField
{
    XDataField field;
    const char* name;
    int capacity;
};

} // namespace

int XManager::replaceAll(const XIndex& rows, const XSearchReplaceInfo& options)
{
    // An empty search text matches between every two characters; it finds nothing to
    // replace.
    if (options.find.isEmpty())
        return 0;

    XSearchReplaceInfo info = options;
    // The whole expression must span the text: anchoring it as one group keeps an
    // alternative, a "$" inside it and its groups' numbers as the user wrote them.
    if (info.regex && info.wholeText)
        info.find = QRegularExpression::anchoredPattern(info.find);

    QRegularExpression expression;
    if (info.regex) {
        expression.setPattern(ovNameForm(info.find));
        if (!info.caseSensitive)
            expression.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
        if (!expression.isValid())
            throw ovRefused(
                QString("The search text is not a valid regular expression: %1. Nothing was replaced.")
                    .arg(expression.errorString()));
    }
    // Texts compare in one Unicode form, and without regard to case as the locale lowers
    // them; a text where nothing matches keeps its own form. The search text is folded once
    // for every text the run reads.
    const OvSearchNeedle needle(info.caseSensitive || info.regex ? QString() : info.find);
    const QString findForm = ovNameForm(info.find);
    auto replaced = [&](const QString& text) {
        if (!info.regex && !info.caseSensitive) {
            if (info.wholeText)
                return needle.isWhole(text) ? info.replace : text;
            return needle.replacedIn(text, info.replace);
        }
        const QString form = ovNameForm(text);
        QString result = form;
        if (info.regex)
            result = replacedMatches(form, expression, info.replace);
        else if (info.wholeText)
            result = form == findForm ? info.replace : form;
        else
            result.replace(findForm, info.replace, Qt::CaseSensitive);
        return result == form ? text : result;
    };

    // Every change makes the ledgers re-query, and the rows may be one of their lists.
    QList<qint32> xids;
    xids.reserve(rows.size());
    for (const XIndexItem& row : rows)
        xids.append(row.xid);

    const ReplacedField fields[] = {{XDataField::Code, "code", XData::codeSize - 1},
                                    {XDataField::Memo, "memo", XData::textSize - 1},
                                    {XDataField::Pyto, "payee", XData::textSize - 1}};
    const bool wanted[] = {info.inCode, info.inMemo, info.inPyto};

    // Every new text is worked out first: a text its field would cut refuses the whole
    // run before anything is written.
    struct Change
    {
        qint32 xid;
        XDataField field;
        QString text;
    };
    std::vector<Change> changes;
    for (const qint32 xid : xids) {
        XItem* target = item(xid);
        for (int i = 0; i < 3; ++i) {
            if (!wanted[i] || !target->isFieldChangeable(fields[i].field))
                continue;
            const QString text = target->getField(fields[i].field).toString();
            QString result = replaced(text);
            if (result == text)
                continue;
            if (result.size() > fields[i].capacity) {
                throw ovRefused(
                    QString("Nothing was replaced: the %1 \"%2\" would become longer than the %3 "
                            "characters a %1 can hold, and would be cut. Use a shorter replacement.")
                        .arg(QLatin1String(fields[i].name), text)
                        .arg(fields[i].capacity));
            }
            changes.push_back(Change{xid, fields[i].field, std::move(result)});
        }
    }

    CommandScope scope(*this);
    // One change per transaction would have every open ledger recompute its totals each
    // time; they catch up once at the end instead.
    BulkChange bulk(*this);
    int changedCount = 0;
    qint32 lastXid = -1;
    for (const Change& change : changes) {
        item(change.xid)->setField(change.field, change.text);
        if (change.xid != lastXid)
            ++changedCount;
        lastXid = change.xid;
    }
    return changedCount;
}
