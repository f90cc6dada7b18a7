/*
 * Keeps the document's named templates in a QMap keyed by name, so every listing and the written
 * section come in key order. add and replace reset each template they store with clearInstance and
 * give it a free name. The deletion slots follow accounts and envelopes leaving the document,
 * while read and operator<< carry the section through the data file. Each call that changes the
 * map emits changed once, and read also records the names it met more than once. sortXTemplates
 * orders a list of lines for a table and does not touch the map.
 */
#include "model/xtemplatelist.h"

#include <QDataStream>
#include <QIODevice>
#include <QRegularExpression>

#include <algorithm>

#include "model/accountlist.h"
#include "model/envelopelist.h"
#include "model/xdata.h"

namespace {

// Written at the head of every section; read takes the value but does not act on it.
const qint32 listVersion = 4;

// The fewest bytes one template record can take; a count beyond what the stream can
// still hold is damage.
const qint64 minRecordBytes = 116;

// An id missing from the map gives an empty QString.
QString nameOf(const QMap<qint32, QString>& names, qint32 id)
{
    return names.value(id);
}

// The ascending comparison of one ordering, as a three-way answer.
int compareLines(const XTemplate& a, const XTemplate& b, int field, const QMap<qint32, QString>& accountNames,
                 const QMap<qint32, QString>& envelopeNames)
{
    // Three-way comparison of raw amounts; for 500 against 200 it gives 1.
    auto byAmount = [](qint64 x, qint64 y) { return x < y ? -1 : (x > y ? 1 : 0); };
    switch (field) {
    case TemplateName:
        return a.name.localeAwareCompare(b.name);
    case TemplateInPlan:
        return int(a.inPlan) - int(b.inPlan);
    case TemplatePyto:
        return a.pyto.localeAwareCompare(b.pyto);
    case TemplateMemo:
        return a.memo.localeAwareCompare(b.memo);
    case TemplateEnvelope: {
        // Across types, the larger type number comes first in ascending order.
        if (a.type != b.type)
            return a.type > b.type ? -1 : 1;
        if (a.account != b.account) {
            const int c = nameOf(accountNames, a.account).localeAwareCompare(nameOf(accountNames, b.account));
            if (c != 0)
                return c;
        }
        if (a.envelope != b.envelope) {
            const int c =
                nameOf(envelopeNames, a.envelope).localeAwareCompare(nameOf(envelopeNames, b.envelope));
            if (c != 0)
                return c;
        }
        // The amount comparison is negated, so ascending puts larger amounts first: 500 against
        // 200 gives -1, and 500 sorts ahead.
        return -byAmount(a.amount, b.amount);
    }
    // Payment uses the reversed amount order and Deposit the plain one, so one ascending click
    // shows each column's own ordering.
    case TemplatePayment:
        return -byAmount(a.amount, b.amount);
    case TemplateDeposit:
        return byAmount(a.amount, b.amount);
    // TemplateType and any unknown field compare as equal.
    default:
        return 0;
    }
}

} // namespace

XTemplateList::XTemplateList(QObject* parent)
    : QObject(parent)
{}

XTemplateList::~XTemplateList() = default;

// Returns a copy; a name that is not stored gives a default-constructed template.
XTemplate XTemplateList::get(const QString& name) const
{
    const auto it = templates.constFind(name);
    return it == templates.constEnd() ? XTemplate() : it.value();
}

bool XTemplateList::contains(const QString& name) const
{
    return templates.contains(name);
}

QStringList XTemplateList::names(bool inPlanOnly) const
{
    QStringList result;
    for (auto it = templates.constBegin(); it != templates.constEnd(); ++it) {
        // With inPlanOnly false, every name is listed.
        if (!inPlanOnly || it.value().inPlan)
            result.append(it.key());
    }
    return result;
}

QString XTemplateList::add(const XTemplate& t)
{
    // Matches a trailing "(n)" and the spaces before it, so "Rent (2)" and "Rent(2)" both reduce
    // to "Rent".
    static const QRegularExpression numberSuffix(QStringLiteral("[ ]*\\(\\d+\\)$"));

    XTemplate stored(t);
    QString base = t.name;
    base.replace(numberSuffix, QString());
    stored.name = base;
    // The bare base is tried first, then " (2)", " (3)" and so on: with "Rent" and "Rent (2)"
    // stored, adding "Rent (2)" stores "Rent (3)".
    int n = 1;
    while (templates.contains(stored.name)) {
        ++n;
        stored.name = base + QStringLiteral(" (%1)").arg(n);
    }
    stored.clearInstance();
    templates.insert(stored.name, stored);
    emit changed();
    return stored.name;
}

void XTemplateList::replace(const QString& oldName, const XTemplate& t)
{
    // The same name overwrites in place and keeps its position in the map. A new name removes the
    // old entry without a signal, and add then emits the single changed and may number the name
    // when another template already holds it.
    if (oldName == t.name) {
        XTemplate stored(t);
        stored.clearInstance();
        templates.insert(stored.name, stored);
        emit changed();
        return;
    }
    templates.remove(oldName);
    add(t);
}

void XTemplateList::remove(const QString& name)
{
    // Announces a change whether or not the name was stored.
    templates.remove(name);
    emit changed();
}

void XTemplateList::clear()
{
    templates.clear();
    emit changed();
}

bool XTemplateList::validateAll(const AccountList& accounts, const EnvelopeList& envelopes) const
{
    for (const XTemplate& t : templates) {
        if (!t.validate(accounts, envelopes).valid)
            return false;
    }
    return true;
}

bool XTemplateList::allStorable() const
{
    return std::all_of(templates.cbegin(), templates.cend(),
                       [](const XTemplate& t) { return t.isStorable(); });
}

namespace {

// Whether the template is booked into the account itself, rather than only sending a
// line's share there.
bool bookedInto(const XTemplate& t, qint32 id)
{
    return t.account == id || t.account2 == id;
}

bool sendsLineTo(const XTemplate& t, qint32 id)
{
    return std::any_of(t.actKidList.cbegin(), t.actKidList.cend(),
                       [id](const XTemplate& line) { return line.account == id; });
}

} // namespace

XTemplateAccountUse XTemplateList::accountUse(const QList<qint32>& ids) const
{
    XTemplateAccountUse use;
    for (const XTemplate& t : templates) {
        const auto booked = [&t](qint32 id) { return bookedInto(t, id); };
        const auto sends = [&t](qint32 id) { return sendsLineTo(t, id); };
        // A template booked into any of the ids lands only in deleted, even if it also sends a
        // line to another id.
        if (std::any_of(ids.cbegin(), ids.cend(), booked))
            use.deleted << t.name;
        else if (std::any_of(ids.cbegin(), ids.cend(), sends))
            use.losingLines << t.name;
    }
    return use;
}

// A template left naming no account on its own side would fail validation and be of no
// use until mended, so it goes with the account, as the deletion's question said; a
// multiple that only sent a line's share there keeps its other lines.
void XTemplateList::accountDeleted(int id)
{
    bool anyChanged = false;
    for (auto it = templates.begin(); it != templates.end();) {
        XTemplate& t = it.value();
        if (bookedInto(t, id)) {
            // erase hands back the next iterator; continue skips the ++it below.
            it = templates.erase(it);
            anyChanged = true;
            continue;
        }
        // Kept both for restoring and for telling whether anything changed.
        const XTemplate before(t);
        // The removed lines' shares leave the total too, so the lines still add up.
        OvExactSum total;
        total.add(t.amount);
        // Walks the lines backwards, so removeAt never shifts a line that is still to be visited.
        // With an amount of 300 and lines of 100 (this account) and 200, one line and a total of
        // 200 remain.
        for (qsizetype i = t.actKidList.size() - 1; i >= 0; --i) {
            if (t.actKidList.at(i).account == id) {
                total.subtract(t.actKidList.at(i).amount);
                t.actKidList.removeAt(i);
            }
        }
        t.amount = total.result();
        // Without those lines the others would add up to more than a template can hold: the
        // lines stay, naming the account deleted, for the user to mend as any such template.
        if (!total.storable())
            t = before;
        // A template restored to before counts as unchanged.
        if (!t.equals(before))
            anyChanged = true;
        ++it;
    }
    if (anyChanged)
        emit changed();
}

void XTemplateList::envelopeDeleted(int id, int newId)
{
    bool anyChanged = false;
    for (XTemplate& t : templates) {
        // replaceEnvelope rewrites both sides and every line of the template.
        if (t.usesEnvelope(id)) {
            t.replaceEnvelope(id, newId);
            anyChanged = true;
        }
    }
    if (anyChanged)
        emit changed();
}

int XTemplateList::envelopeReferences(qint32 id) const
{
    return int(std::count_if(templates.cbegin(), templates.cend(),
                             [id](const XTemplate& t) { return t.usesEnvelope(id); }));
}

void XTemplateList::read(QDataStream& in)
{
    templates.clear();
    readTwice.clear();
    qint32 version = 0;
    qint32 count = 0;
    in >> version >> count;
    Q_UNUSED(version);
    // On a random-access device, the count may not exceed the remaining bytes divided by
    // minRecordBytes; with 1160 bytes left, at most 10 records fit. A sequential device has no
    // known size and skips this test, and a negative count is always damage.
    if (in.status() == QDataStream::Ok) {
        QIODevice* device = in.device();
        const bool fits = count >= 0
                          && (!device || device->isSequential()
                              || qint64(count) <= (device->size() - device->pos()) / minRecordBytes);
        if (!fits)
            in.setStatus(QDataStream::ReadCorruptData);
    }
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        XTemplate t;
        in >> t;
        // A record read only in part is dropped, while earlier records stay.
        if (in.status() != QDataStream::Ok)
            break;
        // Each repeated name is recorded once, however many times it recurs; insert keeps the
        // latest record.
        if (templates.contains(t.name) && !readTwice.contains(t.name))
            readTwice.append(t.name);
        templates.insert(t.name, t);
    }
    // Announced even after damage, since the map was cleared and refilled.
    emit changed();
}

QDataStream& operator<<(QDataStream& out, const XTemplateList& list)
{
    out << listVersion << qint32(list.templates.size());
    for (const XTemplate& t : list.templates)
        out << t;
    return out;
}

void sortXTemplates(QList<XTemplate>& lines, int field, Qt::SortOrder order,
                    const QMap<qint32, QString>& accountNames, const QMap<qint32, QString>& envelopeNames)
{
    // TemplateType (0) is outside the accepted range, so its column leaves the list unsorted.
    if (field < TemplateName || field > TemplateDeposit)
        return;
    const bool descending = order == Qt::DescendingOrder;
    // std::sort is not stable, so lines that compare equal may change places. Descending order
    // flips the whole three-way answer, including the parts that are already reversed.
    std::sort(lines.begin(), lines.end(), [&](const XTemplate& a, const XTemplate& b) {
        const int c = compareLines(a, b, field, accountNames, envelopeNames);
        return descending ? c > 0 : c < 0;
    });
}
