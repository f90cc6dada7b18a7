#include "model/xitem.h"

#include "foundation/ovdate.h"
#include "foundation/ovformula.h"
#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "model/balanceroom.h"
#include "model/envelopelist.h"
#include "model/xdata.h"
#include "model/xfilter.h"
#include "model/xindex.h"
#include "model/xmanager.h"
#include "model/xtemplate.h"

namespace {

// Any fixed value will do; only the item classes know it, so nothing else can write records.
constexpr qint32 itemDataKey = 0x58A7D3E1;

// The letters of the type field, by record type.
const char* const typeLetters[] = {"U", "X", "S", "M", "M", "m", "x", "x"};

} // namespace

XItem::XItem(qint32 xid, XManager* manager)
    : ownXid(xid)
    , manager(manager)
{}

XItem::~XItem() = default;

void XItem::prepareAccountDelete() {}

qint32 XItem::dataKey()
{
    return itemDataKey;
}

const XData& XItem::data() const
{
    return manager->data(ownXid);
}

XData& XItem::writableData()
{
    return manager->mutableData(itemDataKey, ownXid);
}

void XItem::emptyRecord()
{
    writableData() = XData(ownXid);
}

QVariant XItem::getField(XDataField field) const
{
    const XData& d = data();
    switch (field) {
    case XDataField::Type:
        if (d.type < NoType || d.type > EnvMultKidXfer)
            return QVariant();
        return QString::fromLatin1(typeLetters[d.type]);
    case XDataField::Account:
        return int(d.account);
    case XDataField::Envelope:
        return int(d.envelope);
    case XDataField::Date:
        return d.date;
    case XDataField::ActClr:
        return int(d.actCleared);
    case XDataField::EnvClr:
        return int(d.envCleared);
    case XDataField::Amount:
        return double(d.amount) / 100.0;
    case XDataField::Payment:
        return d.amount < 0 ? double(negatedHundredths(d.amount)) / 100.0 : 0.0;
    case XDataField::Deposit:
        return d.amount < 0 ? 0.0 : double(d.amount) / 100.0;
    case XDataField::Code:
        return XData::text(d.code);
    case XDataField::Memo:
        return XData::text(d.memo);
    case XDataField::Pyto:
        return XData::text(d.pyto);
    default:
        return QVariant();
    }
}

void XItem::setField(XDataField field, const QVariant& value)
{
    if (!isFieldChangeable(field))
        throw ovRefused(QString("Attempt to change unchangeable field"));

    // Payment and deposit are the amount seen from one side: a payment is stored negated.
    QVariant newValue = value;
    if (field == XDataField::Deposit) {
        field = XDataField::Amount;
    } else if (field == XDataField::Payment) {
        QString refusal;
        const std::optional<OvMoney> m = variantToStorableMoney(value, &refusal);
        if (!m)
            throw ovRefused(refusal);
        newValue = OvMoney(negatedHundredths(m->raw())).toDouble();
        field = XDataField::Amount;
    }
    if (isFieldChangeable(field))
        changeField(field, newValue);
    if (!isValid())
        throw ovRefused(QString("Invalid item after public setField"));
}

void XItem::changeField(XDataField field, const QVariant& value)
{
    if (getField(field) == value)
        return;

    const XData before = data();
    XData after = before;
    switch (field) {
    case XDataField::Account:
        after.account = value.toInt();
        break;
    case XDataField::Envelope:
        after.envelope = value.toInt();
        break;
    case XDataField::Date:
        after.date = variantToDate(value);
        if (!after.date.isNull() && !ovIsStorableDate(after.date))
            throw ovRefused(XManager::dateOutsideRangeMessage());
        break;
    case XDataField::ActClr:
    case XDataField::EnvClr: {
        qint32& state = field == XDataField::ActClr ? after.actCleared : after.envCleared;
        // Marking is one-way from the user's side: only an explicit 1 un-clears; any other
        // value turns an uncleared side pending and leaves a pending or cleared side alone.
        if (value.toInt() == NotCleared)
            state = NotCleared;
        else if (state == NotCleared)
            state = Pending;
        break;
    }
    case XDataField::Amount: {
        QString refusal;
        const std::optional<OvMoney> amount = variantToStorableMoney(value, &refusal);
        if (!amount)
            throw ovRefused(refusal);
        after.amount = amount->raw();
        break;
    }
    case XDataField::Code:
        XData::setText(after.code, value.toString());
        break;
    case XDataField::Memo:
        XData::setText(after.memo, value.toString());
        break;
    case XDataField::Pyto:
        XData::setText(after.pyto, value.toString());
        break;
    default:
        return;
    }

    dropMovedMarks(before, after);
    refuseAccountGroups(field, before, after);
    if (manager->checksBookings() && field != XDataField::Date && field < XDataField::Code)
        checkBookings(before, after);
    XManager::BookingScope booking(*manager);

    writableData() = after;
    syncLinked();
    manager->notifyItemChanged(*this, before);
}

bool XItem::keepsMarks(const XData& before, const XData& after)
{
    return before.account == after.account && before.amount == after.amount && before.date == after.date;
}

void XItem::dropMovedMarks(const XData& before, XData& after)
{
    if (keepsMarks(before, after))
        return;
    for (qint32* state : {&after.actCleared, &after.envCleared})
        if (*state == Pending || *state == Cleared)
            *state = NotCleared;
}

void XItem::refuseAccountGroups(XDataField field, const XData& before, const XData& after) const
{
    // The account tree refuses a booking into or out of a group only after the envelope tree
    // has booked it, so the two trees would part; refuse before anything is written instead.
    // No record may stay in a group, and an amount change also moves the other side of a
    // transfer or the total of a multiple.
    bool refused = isGroup(before.account) || isGroup(after.account);
    if (!refused && field == XDataField::Amount) {
        qint32 linked = -1;
        if (after.type == Xfer)
            linked = after.counterpart;
        else if (isLineType(after.type))
            linked = after.mom;
        if (linked >= 0 && linked < manager->slotCount())
            refused = isGroup(manager->data(linked).account);
    }
    if (refused)
        throw ovRefused(QString("XItem cannot be in Account Group"));
}

void XItem::checkBookings(const XData& before, const XData& after) const
{
    // The linked records that the syncing moves with a new amount: the other side of a
    // transfer takes its negation, a multiple's total follows its line.
    std::vector<XData> removed{before};
    std::vector<XData> added{after};
    if (before.amount != after.amount) {
        if (after.type == Xfer && after.counterpart >= 0 && after.counterpart < manager->slotCount()) {
            const XData& other = manager->data(after.counterpart);
            if (other.type == Xfer) {
                removed.push_back(other);
                added.push_back(other);
                added.back().amount = -after.amount;
            }
        } else {
            manager->plannedMomChange(before, after.amount, removed, added);
        }
    }
    manager->checkBookings(removed, added);
}

bool XItem::isGroup(qint32 accountId) const
{
    return accountId != -1 && manager->isAccountGroup(accountId);
}

XItem* XItem::mom() const
{
    return manager->item(data().mom);
}

XItem* XItem::counterpart() const
{
    return manager->item(data().counterpart);
}

XIndex XItem::kids() const
{
    XFilterMultKids filter(ownXid);
    return manager->query(XTotalKind::NoTotal, filter, XSortSpec(), XNameMaps());
}

XItem* XItem::actKid(qint32 xid) const
{
    XItem* kid = manager->item(xid);
    const XData& d = kid->data();
    if (d.type != ActMultKid && d.type != ActMultKidXfer)
        throw ovRefused(QString("Act Mult kid is wrong type."));
    if (d.mom != ownXid)
        throw ovRefused(QString("Attempt to fetch child from wrong mult mom."));
    return kid;
}

XItem* XItem::envKid(qint32 xid) const
{
    XItem* kid = manager->item(xid);
    const XData& d = kid->data();
    if (d.type != EnvMultKidXfer)
        throw ovRefused(QString("Env Mult kid is wrong type."));
    if (d.mom != ownXid)
        throw ovRefused(QString("Attempt to fetch child from wrong mult mom."));
    return kid;
}

bool XItem::hasKidInEnvelope(qint32 envelopeId, bool withDescendants, const EnvelopeList& envelopes) const
{
    const EnvelopeNode* node = envelopes.envelopeById(envelopeId);
    const XIndex lines = kids();
    for (const XIndexItem& row : lines) {
        const XData& line = manager->data(row.xid);
        if (line.type != ActMultKid)
            continue;
        if (line.envelope == envelopeId || (withDescendants && node->contains(line.envelope)))
            return true;
    }
    return false;
}

bool XItem::dateBefore(const QDate& a, const QDate& b)
{
    // A null date's Julian day is the smallest of all, so it sorts before every real date.
    return a.toJulianDay() < b.toJulianDay();
}

qint64 XItem::roundedAmount(qint64 amount)
{
    return toMoney(double(amount) / 100.0).raw();
}

bool XItem::fieldInMask(XDataField field, quint32 mask)
{
    if (field > XDataField::OtherSide)
        return true;
    if (qint32(field) < 0)
        return false;
    return (mask >> quint32(field)) & 1u;
}

void XItem::keepInRootEnvelope(const XData& side, const QString& code)
{
    // Copied first: creating the transaction may move the store's records.
    const XData kept = side;
    XTemplate t;
    t.type = Simple;
    t.account = kept.account;
    t.envelope = 0;
    t.date = kept.date;
    t.actCleared = kept.actCleared;
    t.amount = kept.amount;
    t.code = code;
    t.memo = XData::text(kept.memo);
    t.pyto = XData::text(kept.pyto);
    // Creating a transaction takes no bank data; the kept side stays matched all the same.
    XItem* made = manager->createItem(t);
    made->setBankDate(kept.bankDate);
    made->setBankPyto(XData::text(kept.bankPyto));
    if (kept.imported)
        made->markImported();
}

XItem* XItem::liveMom() const
{
    const qint32 momXid = data().mom;
    if (momXid < 0 || momXid >= manager->slotCount())
        return nullptr;
    const qint32 momType = manager->data(momXid).type;
    if (momType != ActMult && momType != EnvMult)
        return nullptr;
    return manager->item(momXid);
}

void XItem::eraseLines()
{
    if (erasing)
        return;
    FlagGuard guard(erasing);
    const XIndex lines = kids();
    for (const XIndexItem& row : lines)
        manager->deleteItem(manager->item(row.xid));
    emptyRecord();
}

void XItem::eraseLine()
{
    if (erasing)
        return;
    FlagGuard guard(erasing);
    XItem* parent = liveMom();
    emptyRecord();
    // The multiple's total follows its remaining lines, unless it is going away itself.
    if (parent && !parent->isErasing())
        parent->syncLinked();
}

void XItem::syncMom()
{
    if (syncing)
        return;
    FlagGuard guard(syncing);
    if (XItem* parent = liveMom())
        parent->syncLinked();
}

void XItem::markImported()
{
    writableData().imported = true;
}

void XItem::setBankDate(const QDate& date)
{
    if (!date.isNull() && !ovIsStorableDate(date))
        throw ovRefused(XManager::dateOutsideRangeMessage());
    writableData().bankDate = date;
}

void XItem::setBankPyto(const QString& text)
{
    XData::setText(writableData().bankPyto, text);
}
