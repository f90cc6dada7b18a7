/*
 * Holds a transaction as a template: one record's fields, a transfer's two sides, or a multiple
 * whose lines are nested templates, plus a name and a plan frequency. setFromItem fills it from a
 * stored item, clearInstance strips what ties it to one dated instance, and validate checks it
 * against the account and envelope lists. The stream operators write the current record layout and
 * read older layouts by skipping or defaulting the fields those lack, bounding both nesting depth
 * and line counts. Per-envelope amounts can be read and rewritten, and setEnvelopeAmount keeps the
 * template's total in step with its lines.
 */
#include "model/xtemplate.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>

#include "foundation/ovrefusal.h"
#include "model/accountlist.h"
#include "model/envelopelist.h"
#include "model/wrappingsum.h"
#include "model/xdata.h"
#include "model/xindex.h"
#include "model/xitem.h"

namespace {

// Written first by operator<<; readTemplate reads an extra discarded integer after bankDate and
// after bankDate2 when the version is below 4, leaves inPlan at its default for version 1, and
// leaves count, period and span at their defaults below 3.
const qint32 recordVersion = 4;

// Lines of lines never occur in files the program writes; a deeper nesting is damage, and
// following it without a bound would exhaust the stack.
const int maxLineDepth = 4;

// The fewest bytes a template record can take (version 1, empty texts, no lines), used to
// refuse a count that the rest of the stream cannot hold.
const qint64 minRecordBytes = 116;

// Adds without overflowing; a sum that leaves the 64-bit range cannot match any total.
bool addChecked(qint64& sum, qint64 value)
{
    // The builtin stores the wrapped sum in sum and returns true on overflow, so sum changes even
    // when false is returned; the caller must rely on the result, not on sum.
    return !__builtin_add_overflow(sum, value, &sum);
}

// Only a base-10 integer above zero qualifies: an empty text, 0, -5 or 12a all give false.
bool isPositiveNumber(const QString& code)
{
    bool ok = false;
    const qlonglong value = code.toLongLong(&ok, 10);
    return ok && value > 0;
}

// Resets the ids, dates, bank payees and cleared states of one template level, but keeps accounts,
// envelopes, memo, payee and amount; a code goes only when it is a positive number, so a check
// number is dropped while a text code stays.
void clearInstanceFields(XTemplate& t)
{
    t.xid = -1;
    t.xid2 = -1;
    t.date = QDate();
    t.date2 = QDate();
    t.bankDate = QDate();
    t.bankDate2 = QDate();
    t.bankPyto.clear();
    t.bankPyto2.clear();
    t.actCleared = NotCleared;
    t.envCleared = NotCleared;
    t.actCleared2 = NotCleared;
    t.envCleared2 = NotCleared;
    if (isPositiveNumber(t.code))
        t.code.clear();
    if (isPositiveNumber(t.code2))
        t.code2.clear();
}

// Whether the stream can still hold count records; a sequential device cannot tell.
bool countFits(QDataStream& in, quint32 count)
{
    // Without a device or on a sequential one the count is let through, and the lines are still
    // read one at a time.
    QIODevice* device = in.device();
    if (!device || device->isSequential())
        return true;
    const qint64 remaining = device->size() - device->pos();
    // Dividing instead of multiplying cannot overflow; with 1000 bytes left, 1000 / 116 gives 8,
    // so a count of 8 passes and 9 is refused.
    return qint64(count) <= remaining / minRecordBytes;
}

void readTemplate(QDataStream& in, XTemplate& t, int depth);

// A list of line records: a count, then the records. The list is emptied when the stream
// fails; lines are appended as they are read, never allocated from the count.
void readLines(QDataStream& in, QList<XTemplate>& lines, int depth)
{
    // Emptied first, so an early return never leaves lines from an earlier read.
    lines.clear();
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return;
    // A zero count passes at any depth. The top template reads its lines at depth 0 and gives them
    // depth 1, so lines exist at depths 1 to 4, and a depth-4 line with a nonzero count marks the
    // stream corrupt.
    if (count > 0 && (depth >= maxLineDepth || !countFits(in, count))) {
        in.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    for (quint32 i = 0; i < count; ++i) {
        XTemplate line;
        readTemplate(in, line, depth + 1);
        // A failed line empties the whole list and leaves the stream's failing status for the
        // caller.
        if (in.status() != QDataStream::Ok) {
            lines.clear();
            return;
        }
        lines.append(line);
    }
}

void readTemplate(QDataStream& in, XTemplate& t, int depth)
{
    // Clearing first gives fields an older version lacks their defaults: inPlan false, count 1,
    // period 1, SpanMonth.
    t.clear();
    qint32 version = 0;
    qint32 ignored = 0;
    in >> version >> t.name >> t.type >> t.xid >> t.xid2 >> t.account >> t.envelope >> t.date >> t.bankDate;
    if (version < 4)
        in >> ignored;
    in >> t.actCleared >> t.envCleared >> t.code >> t.memo >> t.pyto >> t.bankPyto >> t.account2
        >> t.envelope2 >> t.date2 >> t.bankDate2;
    if (version < 4)
        in >> ignored;
    in >> t.actCleared2 >> t.envCleared2 >> t.code2 >> t.memo2 >> t.pyto2 >> t.bankPyto2 >> t.amount;
    // Checked before the line counts, so a damaged header is not followed by reading counts from
    // the bytes after it.
    if (in.status() != QDataStream::Ok)
        return;
    readLines(in, t.actKidList, depth);
    if (in.status() != QDataStream::Ok)
        return;
    readLines(in, t.envKidList, depth);
    // A version-1 record leaves inPlan false, and versions 1 and 2 leave the frequency at one
    // month.
    if (version > 1)
        in >> t.inPlan;
    if (version > 2)
        in >> t.count >> t.period >> t.span;
}

// The texts of a record: its check number or code, memo and payee.
void takeTexts(XTemplate& t, const XData& record)
{
    t.code = XData::text(record.code);
    t.memo = XData::text(record.memo);
    t.pyto = XData::text(record.pyto);
}

// What a whole transaction of any kind takes from its record: its dates, texts and bank
// payee.
void takeDatesAndTexts(XTemplate& t, const XData& record)
{
    t.date = record.date;
    t.bankDate = record.bankDate;
    takeTexts(t, record);
    t.bankPyto = XData::text(record.bankPyto);
}

// The other side of a transfer, from its counterpart's record.
void takeOtherSide(XTemplate& t, const XData& other)
{
    t.account2 = other.account;
    t.envelope2 = other.envelope;
    t.date2 = other.date;
    t.bankDate2 = other.bankDate;
    t.actCleared2 = other.actCleared;
    t.envCleared2 = other.envCleared;
    t.code2 = XData::text(other.code);
    t.memo2 = XData::text(other.memo);
    t.pyto2 = XData::text(other.pyto);
    t.bankPyto2 = XData::text(other.bankPyto);
}

// The lines of an account multiple, dated as the multiple; records of other kinds are
// left out.
void takeAccountLines(QList<XTemplate>& lines, const XItem& item, const XData& record)
{
    // Each kid row's xid is looked up as an account kid; rows of other record types are skipped by
    // the else branch.
    const XIndex rows = item.kids();
    for (const XIndexItem& row : rows) {
        const XData& lineRecord = item.actKid(row.xid)->data();
        XTemplate line;
        // An ordinary line keeps its envelope and both cleared states with the amount as stored; a
        // transfer line keeps its account, account cleared state and bank payee, and holds the
        // record's amount through negatedHundredths.
        if (lineRecord.type == ActMultKid) {
            line.type = ActMultKid;
            line.xid = row.xid;
            line.envelope = lineRecord.envelope;
            line.actCleared = lineRecord.actCleared;
            line.envCleared = lineRecord.envCleared;
            line.amount = lineRecord.amount;
            takeTexts(line, lineRecord);
            // Lines take the multiple's date and bank date, not their own record's.
            line.date = record.date;
            line.bankDate = record.bankDate;
        } else if (lineRecord.type == ActMultKidXfer) {
            line.type = ActMultKidXfer;
            line.xid = row.xid;
            line.account = lineRecord.account;
            line.date = record.date;
            line.bankDate = record.bankDate;
            line.actCleared = lineRecord.actCleared;
            line.amount = negatedHundredths(lineRecord.amount);
            takeTexts(line, lineRecord);
            line.bankPyto = XData::text(lineRecord.bankPyto);
        } else {
            continue;
        }
        lines.append(line);
    }
}

// The lines of an envelope multiple, dated as the multiple.
void takeEnvelopeLines(QList<XTemplate>& lines, const XItem& item, const XData& record)
{
    const XIndex rows = item.kids();
    for (const XIndexItem& row : rows) {
        const XData& lineRecord = item.envKid(row.xid)->data();
        XTemplate line;
        // Every envelope line is typed EnvMultKidXfer and holds its record's amount through
        // negatedHundredths.
        line.type = EnvMultKidXfer;
        line.xid = row.xid;
        line.envelope = lineRecord.envelope;
        line.date = record.date;
        line.bankDate = record.bankDate;
        line.envCleared = lineRecord.envCleared;
        line.amount = negatedHundredths(lineRecord.amount);
        takeTexts(line, lineRecord);
        line.bankPyto = XData::text(lineRecord.bankPyto);
        lines.append(line);
    }
}

} // namespace

XTemplate::XTemplate()
    : QObject(nullptr)
{}

// QObject cannot be copied, so a copy gets no parent and takes only the fields.
XTemplate::XTemplate(const XTemplate& other)
    : QObject(nullptr)
{
    copyFields(other);
}

XTemplate::XTemplate(const XItem& item)
    : QObject(nullptr)
{
    setFromItem(item);
}

XTemplate::~XTemplate() = default;

// Without the self check, clear would empty the very fields about to be copied.
XTemplate& XTemplate::operator=(const XTemplate& other)
{
    if (this == &other)
        return *this;
    clear();
    copyFields(other);
    return *this;
}

void XTemplate::copyFields(const XTemplate& other)
{
    name = other.name;
    inPlan = other.inPlan;
    count = other.count;
    period = other.period;
    span = other.span;
    type = other.type;
    xid = other.xid;
    xid2 = other.xid2;
    account = other.account;
    envelope = other.envelope;
    date = other.date;
    bankDate = other.bankDate;
    actCleared = other.actCleared;
    envCleared = other.envCleared;
    code = other.code;
    memo = other.memo;
    pyto = other.pyto;
    bankPyto = other.bankPyto;
    account2 = other.account2;
    envelope2 = other.envelope2;
    date2 = other.date2;
    bankDate2 = other.bankDate2;
    actCleared2 = other.actCleared2;
    envCleared2 = other.envCleared2;
    code2 = other.code2;
    memo2 = other.memo2;
    pyto2 = other.pyto2;
    bankPyto2 = other.bankPyto2;
    amount = other.amount;
    actKidList = other.actKidList;
    envKidList = other.envKidList;
}

void XTemplate::clear()
{
    name.clear();
    inPlan = false;
    // Defaults to a frequency of once a month, ids of -1, no cleared state and a zero amount.
    count = 1;
    period = 1;
    span = SpanMonth;
    type = NoType;
    xid = -1;
    xid2 = -1;
    account = -1;
    envelope = -1;
    date = QDate();
    bankDate = QDate();
    actCleared = NotCleared;
    envCleared = NotCleared;
    code.clear();
    memo.clear();
    pyto.clear();
    bankPyto.clear();
    account2 = -1;
    envelope2 = -1;
    date2 = QDate();
    bankDate2 = QDate();
    actCleared2 = NotCleared;
    envCleared2 = NotCleared;
    code2.clear();
    memo2.clear();
    pyto2.clear();
    bankPyto2.clear();
    amount = 0;
    actKidList.clear();
    envKidList.clear();
}

// Clears, then fills only the fields the record type uses; if anything throws, the template is
// cleared again before the exception goes on, so it is never left half filled.
void XTemplate::setFromItem(const XItem& item)
{
    clear();
    try {
        const XData& record = item.data();
        switch (record.type) {
        case Simple:
            type = Simple;
            xid = item.xid();
            account = record.account;
            envelope = record.envelope;
            actCleared = record.actCleared;
            envCleared = record.envCleared;
            amount = record.amount;
            takeDatesAndTexts(*this, record);
            break;
        case Xfer: {
            // The counterpart's id and record fill the second-side fields.
            const XItem* other = item.counterpart();
            type = Xfer;
            xid = item.xid();
            xid2 = other->xid();
            account = record.account;
            envelope = record.envelope;
            actCleared = record.actCleared;
            envCleared = record.envCleared;
            amount = record.amount;
            takeDatesAndTexts(*this, record);
            takeOtherSide(*this, other->data());
            break;
        }
        // An account multiple leaves the envelope at -1, and an envelope multiple below leaves the
        // account at -1.
        case ActMult:
            type = ActMult;
            xid = item.xid();
            account = record.account;
            actCleared = record.actCleared;
            amount = record.amount;
            takeDatesAndTexts(*this, record);
            takeAccountLines(actKidList, item, record);
            break;
        case EnvMult:
            type = EnvMult;
            xid = item.xid();
            envelope = record.envelope;
            envCleared = record.envCleared;
            amount = record.amount;
            takeDatesAndTexts(*this, record);
            takeEnvelopeLines(envKidList, item, record);
            break;
        case ActMultKid:
        case ActMultKidXfer:
        case EnvMultKidXfer:
            // A line stands for its whole multiple.
            setFromItem(*item.mom());
            break;
        default:
            // Any other record type throws, and the handler below empties the template first.
            throw ovRefused(tr("Attempt to create invalid XTemplate type."));
        }
    } catch (...) {
        clear();
        throw;
    }
}

// Recurses into every line, so nested lines are stripped too.
void XTemplate::clearInstance()
{
    clearInstanceFields(*this);
    for (XTemplate& line : actKidList)
        line.clearInstance();
    for (XTemplate& line : envKidList)
        line.clearInstance();
}

// A NoType other matches only a NoType template. The xids, bank dates and bank payees are never
// compared, so templates taken from different instances can still be equal; line types compare no
// lines of their own.
bool XTemplate::equals(const XTemplate& other) const
{
    if (other.type == NoType)
        return type == NoType;

    const bool common = name == other.name && inPlan == other.inPlan && count == other.count
                        && period == other.period && span == other.span && type == other.type
                        && amount == other.amount && date == other.date && code == other.code
                        && memo == other.memo && pyto == other.pyto;
    if (!common)
        return false;

    switch (other.type) {
    case Simple:
    case ActMultKid:
    case ActMultKidXfer:
    case EnvMultKidXfer:
        return account == other.account && envelope == other.envelope && actCleared == other.actCleared
               && envCleared == other.envCleared;
    case Xfer:
        return account == other.account && envelope == other.envelope && actCleared == other.actCleared
               && envCleared == other.envCleared && account2 == other.account2 && envelope2 == other.envelope2
               && date2 == other.date2 && actCleared2 == other.actCleared2 && envCleared2 == other.envCleared2
               && code2 == other.code2 && memo2 == other.memo2 && pyto2 == other.pyto2;
    case ActMult:
        return account == other.account && actCleared == other.actCleared && equalsMultiple(other, true);
    case EnvMult:
        return envelope == other.envelope && envCleared == other.envCleared && equalsMultiple(other, false);
    default:
        return false;
    }
}

// The lines compare as a multiset: every line occurs as often in one list as in the other.
bool XTemplate::equalsMultiple(const XTemplate& other, bool accountSide) const
{
    const QList<XTemplate>& mine = accountSide ? actKidList : envKidList;
    const QList<XTemplate>& theirs = accountSide ? other.actKidList : other.envKidList;
    if (mine.size() != theirs.size())
        return false;
    for (const XTemplate& line : mine) {
        qsizetype inMine = 0;
        qsizetype inTheirs = 0;
        for (const XTemplate& candidate : mine) {
            if (candidate.equals(line))
                ++inMine;
        }
        for (const XTemplate& candidate : theirs) {
            if (candidate.equals(line))
                ++inTheirs;
        }
        if (inMine != inTheirs)
            return false;
    }
    return true;
}

// An envelope multiple's lines are turned into account-side ActMultKid lines with the same
// envelope and payee and the amount through negatedHundredths; every other type returns the stored
// account lines.
QList<XTemplate> XTemplate::actKids() const
{
    if (type != EnvMult)
        return actKidList;
    QList<XTemplate> lines;
    lines.reserve(envKidList.size());
    for (const XTemplate& line : envKidList) {
        XTemplate derived;
        derived.type = ActMultKid;
        derived.envelope = line.envelope;
        derived.pyto = line.pyto;
        derived.amount = negatedHundredths(line.amount);
        lines.append(derived);
    }
    return lines;
}

// An account multiple's lines become envelope lines in the same way, except transfer lines, which
// are skipped.
QList<XTemplate> XTemplate::envKids() const
{
    if (type != ActMult)
        return envKidList;
    QList<XTemplate> lines;
    for (const XTemplate& line : actKidList) {
        // An account transfer has no counterpart among envelopes.
        if (line.type == ActMultKidXfer)
            continue;
        XTemplate derived;
        derived.type = EnvMultKidXfer;
        derived.envelope = line.envelope;
        derived.pyto = line.pyto;
        derived.amount = negatedHundredths(line.amount);
        lines.append(derived);
    }
    return lines;
}

OvMoney XTemplate::envelopeAmount(qint32 envelopeId) const
{
    // What a transaction created from the template adds to the envelope, as the store books
    // it: a transfer's second side and an envelope-transfer line's record take the negation
    // of the amount the template holds for them, an envelope multiple's own record the
    // template's amount.
    qint64 sum = 0;
    // A negative id always gives 0.
    if (envelopeId < 0)
        return OvMoney(sum);
    switch (type) {
    case Simple:
        if (envelope == envelopeId)
            sum = amount;
        break;
    // With envelope 3, envelope2 5 and an amount of -2000, envelope 3 gets -2000 and envelope 5
    // gets 2000.
    case Xfer:
        if (envelope == envelopeId)
            sum = amount;
        if (envelope2 == envelopeId)
            sum = WrappingSum::plus(sum, negatedHundredths(amount));
        break;
    case ActMult:
        // Only ordinary lines add, with their amounts as stored; transfer lines carry no envelope
        // share.
        for (const XTemplate& line : actKidList) {
            if (line.type == ActMultKid && line.envelope == envelopeId)
                sum = WrappingSum::plus(sum, line.amount);
        }
        break;
    case EnvMult:
        if (envelope == envelopeId)
            sum = amount;
        for (const XTemplate& line : envKidList) {
            if (line.envelope == envelopeId)
                sum = WrappingSum::plus(sum, negatedHundredths(line.amount));
        }
        break;
    default:
        break;
    }
    return OvMoney(sum);
}

// The first matching line takes the new value and later matches are removed; a zero share removes
// them all; with no match and a nonzero share a line is appended with lineText as payee. The total
// moves by the change: amount 5000 with lines of 1000 and 500 for the envelope and a share of 2000
// keeps one line at 2000 and sets the amount to 5500.
void XTemplate::setEnvelopeAmount(qint32 envelopeId, OvMoney share, const QString& lineText)
{
    const bool accountSide = type == ActMult;
    QList<XTemplate>& lines = this->lines();
    // An envelope-transfer line holds the share as its multiple's envelope sees it.
    const qint64 held = accountSide ? share.raw() : negatedHundredths(share.raw());
    qint64 old = 0;
    bool kept = false;
    for (int i = 0; i < lines.size();) {
        XTemplate& line = lines[i];
        // On the account side transfer lines are passed over, even when their envelope field holds
        // the id.
        if (line.envelope != envelopeId || (accountSide && line.type != ActMultKid)) {
            ++i;
            continue;
        }
        old = WrappingSum::plus(old, line.amount);
        // Only a nonzero share keeps a line; every further match is removed, and i stays put
        // because removeAt shifts the next line into place.
        if (!kept && held != 0) {
            line.amount = held;
            kept = true;
            ++i;
        } else {
            lines.removeAt(i);
        }
    }
    if (!kept && held != 0) {
        XTemplate line;
        line.type = accountSide ? ActMultKid : EnvMultKidXfer;
        line.pyto = lineText;
        line.envelope = envelopeId;
        line.amount = held;
        lines.append(line);
    }
    amount = WrappingSum::plus(WrappingSum::minus(amount, old), held);
}

bool XTemplate::usesEnvelope(qint32 id) const
{
    auto named = [id](const XTemplate& line) { return line.envelope == id; };
    return envelope == id || envelope2 == id || std::any_of(actKidList.cbegin(), actKidList.cend(), named)
           || std::any_of(envKidList.cbegin(), envKidList.cend(), named);
}

// Replaces the template's own two envelopes and those of its direct lines; lines of lines are not
// visited.
void XTemplate::replaceEnvelope(qint32 id, qint32 newId)
{
    auto replace = [id, newId](qint32& field) {
        if (field == id)
            field = newId;
    };
    replace(envelope);
    replace(envelope2);
    for (XTemplate& line : actKidList)
        replace(line.envelope);
    for (XTemplate& line : envKidList)
        replace(line.envelope);
}

namespace {

// Checks that type, frequency, amount and all four cleared states are in range; a line must itself
// have no lines, so a storable template nests only one level deep.
bool isStorablePart(const XTemplate& t, bool isLine)
{
    const auto knownState = [](qint32 state) { return state >= 0 && state <= Cleared; };
    const bool typeKnown = isLine ? isLineType(t.type) : t.type >= Xfer && t.type <= EnvMult;
    // The editor's frequency fields hold a count and a period from 0 (emptied) up, and
    // the four units of its list.
    const bool frequencyKnown = t.count >= 0 && t.period >= 0 && t.span >= SpanDay && t.span <= SpanYear;
    if (!typeKnown || !frequencyKnown || !isStorableHundredths(t.amount) || !knownState(t.actCleared)
        || !knownState(t.envCleared) || !knownState(t.actCleared2) || !knownState(t.envCleared2))
        return false;
    if (isLine)
        return t.actKidList.isEmpty() && t.envKidList.isEmpty();
    for (const QList<XTemplate>* lines : {&t.actKidList, &t.envKidList}) {
        for (const XTemplate& line : *lines) {
            if (!isStorablePart(line, true))
                return false;
        }
    }
    return true;
}

} // namespace

bool XTemplate::isStorable() const
{
    return isStorablePart(*this, false);
}

// Collects every failure in result, though a single type check usually reports only its first
// problem; an amount beyond the bound is reported in addition to any type check.
XTemplateValidity XTemplate::validate(const AccountList& accounts, const EnvelopeList& envelopes) const
{
    XTemplateValidity result;
    auto fail = [&result](const QString& message) {
        result.valid = false;
        result.messages.append(message);
    };

    // No command may store an amount, or a total of lines, that a record or a balance could
    // not hold.
    if (!isStorableHundredths(amount))
        fail(amountBeyondBoundMessage());

    switch (type) {
    case Simple:
        if (!accounts.hasId(account))
            fail(tr("Bad Account specified."));
        if (!envelopes.hasId(envelope))
            fail(tr("Bad Envelope specified."));
        break;
    case Xfer:
        // Only the first failing check is reported. Either side may be -1, so a transfer can be
        // account-only or envelope-only, but not neither, and each pair must be set or unset
        // together: account 2 with account2 -1 gives Accounts unpaired.
        if ((account != -1 && !accounts.hasId(account)) || (account2 != -1 && !accounts.hasId(account2)))
            fail(tr("Bad Account specified."));
        else if ((envelope != -1 && !envelopes.hasId(envelope))
                 || (envelope2 != -1 && !envelopes.hasId(envelope2)))
            fail(tr("Bad Envelope specified."));
        else if (account == -1 && envelope == -1)
            fail(tr("No Envelope or Account specified."));
        else if ((account == -1) != (account2 == -1))
            fail(tr("Accounts unpaired."));
        else if ((envelope == -1) != (envelope2 == -1))
            fail(tr("Envelopes unpaired."));
        else if (account != -1 && account2 == account)
            fail(tr("Accounts must be different."));
        else if (envelope != -1 && envelope2 == envelope)
            fail(tr("Envelopes must be different."));
        else if (date != date2) {
            // A null date is earlier than every date; QDate orders it so.
            const bool depositFirst = (amount > 0 && date < date2) || (amount < 0 && date2 < date);
            // With a positive amount, this side on day 3 and the other on day 5 is refused, while
            // day 5 against day 3 passes; a negative amount reverses this.
            if (depositFirst)
                fail(tr("Transfer deposit cannot occur before transfer payment."));
        }
        break;
    case ActMult:
    case EnvMult: {
        // Each line is validated recursively, but only Bad child item is reported for it, and only
        // when no earlier check failed. Lines of 300 and 200 match a total of 500 but not 600. The
        // account multiple's own account is not looked up here.
        const bool accountSide = type == ActMult;
        const QList<XTemplate>& lines = this->lines();
        bool linesValid = true;
        bool sameSide = false;
        bool sumFits = true;
        qint64 sum = 0;
        for (const XTemplate& line : lines) {
            if (!line.validate(accounts, envelopes).valid)
                linesValid = false;
            if (accountSide ? line.account == account : line.envelope == envelope)
                sameSide = true;
            // addChecked runs for every line even after an overflow, and sumFits stays false once
            // it has failed.
            sumFits = addChecked(sum, line.amount) && sumFits;
        }
        if (!accountSide && !envelopes.hasId(envelope))
            fail(tr("Bad Envelope id."));
        else if (sameSide)
            fail(accountSide ? tr("Items include transfer to same Account as transaction.")
                             : tr("Items include transfer to same Envelope as transaction."));
        else if (!sumFits || sum != amount)
            fail(tr("Total does not equal sum of child items."));
        else if (!linesValid)
            fail(tr("Bad child item."));
        break;
    }
    case ActMultKid:
    case EnvMultKidXfer:
        if (!envelopes.hasId(envelope))
            fail(tr("Bad Envelope specified."));
        break;
    case ActMultKidXfer:
        if (!accounts.hasId(account))
            fail(tr("Bad Account specified."));
        break;
    default:
        fail(tr("Invalid Template Type."));
        break;
    }
    return result;
}

QDataStream& operator<<(QDataStream& out, const XTemplate& t)
{
    out << recordVersion << t.name << t.type << t.xid << t.xid2 << t.account << t.envelope << t.date
        << t.bankDate << t.actCleared << t.envCleared << t.code << t.memo << t.pyto << t.bankPyto
        << t.account2 << t.envelope2 << t.date2 << t.bankDate2 << t.actCleared2 << t.envCleared2 << t.code2
        << t.memo2 << t.pyto2 << t.bankPyto2 << t.amount;
    // The counts are written as qint32 and read back as quint32; the bytes are the same, so a
    // count is only read as too large if it was negative.
    out << qint32(t.actKidList.size());
    for (const XTemplate& line : t.actKidList)
        out << line;
    out << qint32(t.envKidList.size());
    for (const XTemplate& line : t.envKidList)
        out << line;
    // Frequency fields come after the lines, matching the end of readTemplate.
    out << t.inPlan << t.count << t.period << t.span;
    return out;
}

QDataStream& operator>>(QDataStream& in, XTemplate& t)
{
    // Starts at depth 0; failures show only through in.status(), and a template whose read failed
    // may hold partial fields.
    readTemplate(in, t, 0);
    return in;
}
