// Sums, selections, the ten orderings with running totals, the next check number, the
// line index of multiples, the index by account and the validity test of the store.

#include <QDataStream>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <random>

#include "model/xitem.h"
#include "model/xmanager.h"

namespace {

// One record as a test states it; addRecord copies it into a store slot. The link field becomes
// the parent (mom) for line types or the counterpart for a transfer, and stays unused for other
// types.
struct Rec
{
    qint32 type = Simple;
    qint32 account = 1;
    qint32 envelope = 1;
    QDate date = QDate(2024, 3, 1);
    qint64 amount = -100;
    QString code;
    qint32 link = -1; // mom for a line, counterpart for a transfer
    qint32 actCleared = NotCleared;
    qint32 envCleared = NotCleared;
    QString memo;
    QString pyto;
};

// Takes a fresh xid from the store and fills that slot's data through the item key. Returns the
// xid. The expected lists in these tests count xids from 0 in the order records are added, and
// bare newXid calls use up a number too.
qint32 addRecord(XManager& store, const Rec& r)
{
    const qint32 xid = store.newXid();
    XData& d = store.mutableData(XItem::dataKey(), xid);
    d.type = r.type;
    d.account = r.account;
    d.envelope = r.envelope;
    d.date = r.date;
    d.amount = r.amount;
    // Every type from ActMultKid up is treated as a line, so only those keep link as mom. Any
    // other type gets -1, and likewise counterpart is -1 for anything but Xfer.
    d.mom = r.type >= ActMultKid ? r.link : -1;
    d.counterpart = r.type == Xfer ? r.link : -1;
    d.actCleared = r.actCleared;
    d.envCleared = r.envCleared;
    XData::setText(d.code, r.code);
    XData::setText(d.memo, r.memo);
    XData::setText(d.pyto, r.pyto);
    return xid;
}

// Accepts every slot whose data is not free. Used where a test wants the store's whole population
// sorted, not a selection.
class AllLive : public XFilter
{
public:
    bool test(const XData& data) override { return !data.isFree(); }
};

// Scans every slot: a subclass of the lines filter is not answered from the line index.
class ScannedKids : public XFilterMultKids
{
public:
    using XFilterMultKids::XFilterMultKids;
};

// Keeps only the xid column of an index in row order, so checks compare membership and order but
// not totals.
QList<qint32> xids(const XIndex& index)
{
    QList<qint32> result;
    for (const XIndexItem& row : index)
        result.append(row.xid);
    return result;
}

// Accounts 2 and 3 share the name "Alpha", and envelopes 2 and 3 share "Car". Name orderings must
// therefore fall back to xid for those pairs. "Zed" sorts after every other account name.
XNameMaps testNames(LedgerSide side)
{
    XNameMaps names;
    names.side = side;
    names.accountNames = {{1, "Zed"}, {2, "Alpha"}, {3, "Alpha"}, {4, "Mid"}};
    names.envelopeNames = {{1, "Food"}, {2, "Car"}, {3, "Car"}, {4, "Rent"}};
    return names;
}

// Sets only date, amount and code. Everything else keeps the Rec defaults: Simple type, account 1,
// envelope 1, not cleared, empty texts.
Rec rec(QDate date, qint64 amount, const QString& code = QString())
{
    Rec r;
    r.date = date;
    r.amount = amount;
    r.code = code;
    return r;
}

// The orderings as their rules state them, one pair of records at a time, in ascending
// sense: the answer the store's sort must reproduce wherever the rules make an order.
class RuleOrder
{
public:
    // Holds references to the store and the name maps, so both must outlive the RuleOrder.
    RuleOrder(const XManager& store, XDataField key, const XNameMaps& names)
        : store(store)
        , key(key)
        , names(names)
    {}

    // Returns -1, 0 or 1 for xids a and b in ascending sense under the chosen key. Each case
    // applies its own first criterion and, on a tie, hands over to the next, usually the date
    // order. Payment swaps the arguments, so a payment of -100 comes before one of -500. Keys with
    // no case, such as Balance, order by xid alone.
    int compare(qint32 a, qint32 b) const
    {
        const XData& x = store.data(a);
        const XData& y = store.data(b);
        switch (key) {
        case XDataField::Type:
            // Type ranks come from the precedence table. Types that share a rank are ordered by
            // the date order.
            return decide(precedence(x.type), precedence(y.type), dateOrder(x, y));
        case XDataField::Account:
            return byAccount(x, y);
        case XDataField::Envelope:
            return byEnvelope(x, y);
        case XDataField::Date:
            return dateOrder(x, y);
        case XDataField::ActClr:
            // The arguments are swapped so that a higher cleared state comes first. In the
            // orderings data, Cleared, Pending and NotCleared rows come out as {2,1,0}.
            return decide(y.actCleared, x.actCleared, dateOrder(x, y));
        case XDataField::EnvClr:
            return decide(y.envCleared, x.envCleared, dateOrder(x, y));
        case XDataField::Amount:
        case XDataField::Deposit:
            // Amount and Deposit share the same ascending comparison of the signed amount. Only
            // Payment reverses it.
            return decide(x.amount, y.amount, dateOrder(x, y));
        case XDataField::Payment:
            return decide(y.amount, x.amount, dateOrder(x, y));
        // Code skips the deposit-before-payment step of the date order. It goes text, day, amount,
        // xid. For example, "9" against "10" compares '9' with '1' in the first unit, so "10"
        // sorts first.
        case XDataField::Code: {
            int c = text(x.code, y.code);
            if (!c)
                c = decide(dayOf(x), dayOf(y), 0);
            if (!c)
                c = decide(x.amount, y.amount, 0);
            return c ? c : decide(x.xid, y.xid, 0);
        }
        case XDataField::Memo:
            return decideBy(text(x.memo, y.memo), dateOrder(x, y));
        case XDataField::Pyto:
            return decideBy(text(x.pyto, y.pyto), dateOrder(x, y));
        case XDataField::OtherSide:
            return details(x, y);
        default:
            return decide(x.xid, y.xid, 0);
        }
    }

private:
    // Three-way comparison that uses only operator<. A tie returns the fallback, which lets
    // criteria chain without nested ifs.
    template <typename T>
    static int decide(T a, T b, int otherwise)
    {
        return a < b ? -1 : b < a ? 1 : otherwise;
    }
    // Keeps a non-zero result from a text comparison and otherwise defers to the next criterion.
    static int decideBy(int c, int otherwise) { return c ? c : otherwise; }

    // Indexes the table directly with the type value, so type must lie in 0 to 7. Several entries
    // share the highest rank, and those types are ordered only by whatever follows the rank.
    static int precedence(qint32 type)
    {
        static const int table[8] = {1, 6, 2, 4, 5, 3, 6, 6};
        return table[type];
    }

    // An invalid (null) date maps to the largest day. Undated rows therefore sort after every
    // dated one when ascending, and first when descending.
    static qint64 dayOf(const XData& d)
    {
        return d.date.isValid() ? d.date.toJulianDay() : std::numeric_limits<qint64>::max();
    }

    // Compares all N UTF-16 units of two fixed arrays, upper-casing each unit on its own, with no
    // locale rules. For "ABD" against "abc", upper-casing gives ABD against ABC, so "abc" sorts
    // first.
    template <int N>
    static int text(const char16_t (&a)[N], const char16_t (&b)[N])
    {
        for (int i = 0; i < N; ++i) {
            const char16_t x = QChar(a[i]).toUpper().unicode();
            const char16_t y = QChar(b[i]).toUpper().unicode();
            if (x != y)
                return x < y ? -1 : 1;
        }
        return 0;
    }

    // The shared tie-breaking chain: day, then deposits (amount > 0) before payments (amount < 0),
    // then code, amount and xid. A zero amount skips the sign step. For 0 "b" against -500 "a",
    // the code decides and -500 comes first. Because of that skip, zero amounts on one day can
    // make the comparisons cyclic.
    static int dateOrder(const XData& x, const XData& y)
    {
        int c = decide(dayOf(x), dayOf(y), 0);
        if (c)
            return c;
        if (x.amount > 0 && y.amount < 0)
            return -1;
        if (x.amount < 0 && y.amount > 0)
            return 1;
        c = text(x.code, y.code);
        if (c)
            return c;
        return decide(x.amount, y.amount, decide(x.xid, y.xid, 0));
    }

    // A missing id yields an empty QString from QMap::value, which sorts before any real name.
    // That is the "absent name is empty" case. Callers fold the locale result to -1 or 1.
    static int byName(const QMap<qint32, QString>& map, qint32 a, qint32 b)
    {
        return QString::localeAwareCompare(map.value(a), map.value(b));
    }

    // Line types take their account from the parent record named by mom, so mom must be a valid
    // xid for them.
    qint32 accountOf(const XData& d) const
    {
        return d.type >= ActMultKid ? store.data(d.mom).account : d.account;
    }

    // Rows in one account follow the date order. Different accounts with equal names fall back to
    // xid, not date. In the account case, xids 1, 2 and 3 all belong to account 2, with the line
    // taking its parent's account. They sort 3, 2, 1 by day and amount. Xid 4 ("Alpha" too, dated
    // earlier) still follows them by xid, and "Zed" comes last.
    int byAccount(const XData& x, const XData& y) const
    {
        if (accountOf(x) == accountOf(y))
            return dateOrder(x, y);
        const int c = byName(names.accountNames, accountOf(x), accountOf(y));
        return c ? (c < 0 ? -1 : 1) : decide(x.xid, y.xid, 0);
    }

    // Within one envelope, a transfer comes before every other row whatever its date. Otherwise
    // the date order applies. Equal names in different envelopes fall back to xid.
    int byEnvelope(const XData& x, const XData& y) const
    {
        if (x.envelope == y.envelope) {
            if ((x.type == Xfer) != (y.type == Xfer))
                return x.type == Xfer ? -1 : 1;
            return dateOrder(x, y);
        }
        const int c = byName(names.envelopeNames, x.envelope, y.envelope);
        return c ? (c < 0 ? -1 : 1) : decide(x.xid, y.xid, 0);
    }

    // The three types whose details show an account or envelope on the other side.
    static bool transferLike(qint32 type)
    {
        return type == Xfer || type == ActMultKidXfer || type == EnvMultKidXfer;
    }

    // For the details column, two transfer-like rows compare by the other side's account (account
    // view) or envelope (envelope view). That other side is the counterpart for Xfer and the
    // parent for the line types. Otherwise rows of different types go by precedence, and rows of
    // one type follow a per-type rule. Types with no rule return 0, so a stable sort leaves those
    // rows in their starting order.
    int details(const XData& x, const XData& y) const
    {
        const bool accountView = names.side == LedgerSide::Account;
        if (transferLike(x.type) && transferLike(y.type)) {
            const XData& p = store.data(x.type == Xfer ? x.counterpart : x.mom);
            const XData& q = store.data(y.type == Xfer ? y.counterpart : y.mom);
            const qint32 a = accountView ? p.account : p.envelope;
            const qint32 b = accountView ? q.account : q.envelope;
            if (a == b)
                return dateOrder(x, y);
            const int c = byName(accountView ? names.accountNames : names.envelopeNames, a, b);
            // When two other sides have different ids but equal names, the xids of the other-side
            // records decide, not those of x and y.
            return c ? (c < 0 ? -1 : 1) : decide(p.xid, q.xid, 0);
        }
        if (x.type != y.type)
            return decide(precedence(x.type), precedence(y.type), dateOrder(x, y));
        if (accountView) {
            if (x.type == Simple)
                return byEnvelope(x, y);
            // In an account view, only Simple and ActMult rows have a rule. Any other pair of
            // same-typed rows counts as equal.
            return x.type == ActMult ? dateOrder(x, y) : 0;
        }
        if (x.type == Simple)
            return byAccount(x, y);
        if (x.type == EnvMult)
            return dateOrder(x, y);
        return x.type == ActMultKid ? byEnvelope(x, y) : 0;
    }

    const XManager& store;
    const XDataField key;
    const XNameMaps& names;
};

} // namespace

// Registers Rec with the meta-type system so QList<Rec> can serve as a QTest data column.
Q_DECLARE_METATYPE(Rec)

class TstXQueries : public QObject
{
    Q_OBJECT

private slots:
    void sumSkipsDeletingAndFreeSlots();
    void selectionIsInXidOrder();
    void orderings_data();
    void orderings();
    void orderingsAtScale_data();
    void orderingsAtScale();
    void tiesKeepXidOrderOnShuffledInput();
    void largeOrderingsFollowTheRules_data();
    void largeOrderingsFollowTheRules();
    void detailsEqualPairsKeepXidOrder();
    void inconsistentComparisonsStaySafe();
    void runningTotals_data();
    void runningTotals();
    void nextCheckNumber_data();
    void nextCheckNumber();
    void indexFind();
    void lineIndexMatchesScan();
    void accountIndexMatchesScan();
    void validateAll();
};

// The account-7 sum starts at -1234. Adding 500 gives -734. Marking that second record deleting
// drops it back to -1234. The slot taken by the bare newXid never changes any sum, and an account
// with no records sums to zero.
void TstXQueries::sumSkipsDeletingAndFreeSlots()
{
    XManager store;
    Rec r;
    r.account = 7;
    r.amount = -1234;
    addRecord(store, r);
    store.newXid();
    XFilterAccount filter(7);
    QCOMPARE(store.sum(filter), qint64(-1234));
    r.amount = 500;
    const qint32 second = addRecord(store, r);
    QCOMPARE(store.sum(filter), qint64(-734));
    store.mutableData(XItem::dataKey(), second).deleting = true;
    QCOMPARE(store.sum(filter), qint64(-1234));
    XFilterAccount none(0);
    QCOMPARE(store.sum(none), qint64(0));
}

// Only xids 1 and 4 are selected: xid 0 is in envelope 1, xid 2 is a bare slot, and xid 3 is
// deleting. The Balance key keeps xid order even though xid 4 is dated earlier. The stale row put
// in beforehand must not survive queryInto, and NoTotal leaves totals at zero.
void TstXQueries::selectionIsInXidOrder()
{
    XManager store;
    Rec r;
    r.envelope = 3;
    addRecord(store, rec(QDate(2024, 5, 1), 10));
    r.date = QDate(2024, 1, 1);
    addRecord(store, r);
    store.newXid();
    r.date = QDate(2023, 1, 1);
    const qint32 deleting = addRecord(store, r);
    r.date = QDate(2022, 1, 1);
    addRecord(store, r);
    store.mutableData(XItem::dataKey(), deleting).deleting = true;
    XFilterEnvelope filter(3);
    XIndex index;
    index.append(XIndexItem(99, 5));
    store.queryInto(index, XTotalKind::NoTotal, filter, XSortSpec(XDataField::Balance, 1), XNameMaps());
    QCOMPARE(xids(index), (QList<qint32>{1, 4}));
    QCOMPARE(index[0].total, qint64(0));
}

// An order of 0 means ascending and 1 descending. The side is a LedgerSide value, and expected
// lists the xids in the resulting row order.
void TstXQueries::orderings_data()
{
    QTest::addColumn<QList<Rec>>("records");
    QTest::addColumn<XDataField>("key");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("side");
    QTest::addColumn<QList<qint32>>("expected");

    const QDate d1(2024, 3, 1);
    const QDate d2(2024, 3, 2);

    // Xid 0 is undated and xid 1 dated, so ascending puts the dated row first.
    QTest::newRow("date: real before null")
        << QList<Rec>{rec(QDate(), -100), rec(d1, -100)} << XDataField::Date << 0 << 0 << QList<qint32>{1, 0};
    QTest::newRow("date descending: null first")
        << QList<Rec>{rec(d1, -100), rec(QDate(), -100)} << XDataField::Date << 1 << 0 << QList<qint32>{1, 0};
    // Same day: the deposit (xid 1) precedes the payment even though its code "b" sorts after "a".
    QTest::newRow("date: deposit before payment") << QList<Rec>{rec(d1, -500, "a"), rec(d1, 500, "b")}
                                                  << XDataField::Date << 0 << 0 << QList<qint32>{1, 0};
    QTest::newRow("date: zero amount takes no sign part")
        << QList<Rec>{rec(d1, 0, "b"), rec(d1, -500, "a")} << XDataField::Date << 0 << 0
        << QList<qint32>{1, 0};
    // Same day, all payments: -300 comes before -100 by amount, and the two -100 rows stay in xid
    // order, giving {1,0,2}.
    QTest::newRow("date: then amount, then xid") << QList<Rec>{rec(d1, -100), rec(d1, -300), rec(d1, -100)}
                                                 << XDataField::Date << 0 << 0 << QList<qint32>{1, 0, 2};
    // Descending is the exact reverse of ascending, so the xid tie-break reverses too, giving
    // {2,0,1}.
    QTest::newRow("date descending reverses tie-breaks")
        << QList<Rec>{rec(d1, -100), rec(d1, -300), rec(d1, -100)} << XDataField::Date << 1 << 0
        << QList<qint32>{2, 0, 1};

    QTest::newRow("code: unit by unit") << QList<Rec>{rec(d1, -1, "9"), rec(d1, -1, "10")} << XDataField::Code
                                        << 0 << 0 << QList<qint32>{1, 0};
    QTest::newRow("code: case ignored") << QList<Rec>{rec(d1, -1, "ABD"), rec(d1, -1, "abc")}
                                        << XDataField::Code << 0 << 0 << QList<qint32>{1, 0};
    QTest::newRow("code: prefix first") << QList<Rec>{rec(d1, -1, "ab1"), rec(d1, -1, "AB")}
                                        << XDataField::Code << 0 << 0 << QList<qint32>{1, 0};
    // All codes are equal. On day one there is no sign step, so -500 (xid 3) comes before 500 (xid
    // 2). The second day follows, and the undated row comes last, giving {3,2,0,1}.
    QTest::newRow("code: then date, no sign step")
        << QList<Rec>{rec(d2, 500, "x"), rec(QDate(), -500, "x"), rec(d1, 500, "x"), rec(d1, -500, "x")}
        << XDataField::Code << 0 << 0 << QList<qint32>{3, 2, 0, 1};

    Rec c1 = rec(d1, -1), c2 = rec(d2, -1), c3 = rec(d1, -1);
    c1.actCleared = NotCleared;
    c2.actCleared = Pending;
    c3.actCleared = Cleared;
    QTest::newRow("account cleared: higher state first")
        << QList<Rec>{c1, c2, c3} << XDataField::ActClr << 0 << 0 << QList<qint32>{2, 1, 0};
    // Rows 0 and 1 are now envelope-cleared and row 2 is not. The cleared pair comes first in date
    // order, then row 2.
    c1.envCleared = Cleared;
    c2.envCleared = Cleared;
    QTest::newRow("envelope cleared: then the date order")
        << QList<Rec>{c1, c2, c3} << XDataField::EnvClr << 0 << 0 << QList<qint32>{0, 1, 2};

    // Only the amount counts here: -500 comes before -100 even though it is dated later.
    QTest::newRow("amount: smaller first")
        << QList<Rec>{rec(d2, -100), rec(d1, -500)} << XDataField::Amount << 0 << 0 << QList<qint32>{1, 0};
    QTest::newRow("payment: smaller payment first")
        << QList<Rec>{rec(d2, -500), rec(d1, -100)} << XDataField::Payment << 0 << 0 << QList<qint32>{1, 0};
    QTest::newRow("deposit: smaller first")
        << QList<Rec>{rec(d1, 300), rec(d2, 100)} << XDataField::Deposit << 0 << 0 << QList<qint32>{1, 0};

    // "Alpha" and "alpha" tie on text. The date order then ties too (same day and amount, no
    // code), so xid decides, and "beta" comes last.
    Rec m1 = rec(d2, -1), m2 = rec(d1, -1), m3 = rec(d1, -1);
    m1.memo = "beta";
    m2.memo = "Alpha";
    m3.memo = "alpha";
    QTest::newRow("memo: case ignored, then the date order")
        << QList<Rec>{m1, m2, m3} << XDataField::Memo << 0 << 0 << QList<qint32>{1, 2, 0};
    // The empty payee sorts first. "Shop" and "shop" tie, so the earlier day (xid 2) comes before
    // xid 0.
    m1.pyto = "Shop";
    m2.pyto = QString();
    m3.pyto = "shop";
    QTest::newRow("payee: empty first")
        << QList<Rec>{m1, m2, m3} << XDataField::Pyto << 0 << 0 << QList<qint32>{1, 2, 0};

    // Types: precedence simple, account-multiple line, account multiple, envelope multiple,
    // transfer-like.
    Rec tx = rec(d1, -1), ts = rec(d1, -1), tm = rec(d1, -1), te = rec(d1, -1), tk = rec(d1, -1),
        t6 = rec(d1, -1);
    // The line and the account-level transfer line both point at xid 2, the account multiple. The
    // two transfer-like types share a rank, so the undated line-transfer goes after the dated
    // Xfer.
    tx.type = Xfer;
    tm.type = ActMult;
    te.type = EnvMult;
    tk.type = ActMultKid;
    tk.link = 2;
    t6.type = ActMultKidXfer;
    t6.link = 2;
    t6.date = QDate();
    QTest::newRow("type precedence") << QList<Rec>{tx, ts, tm, te, tk, t6} << XDataField::Type << 0 << 0
                                     << QList<qint32>{1, 4, 2, 3, 0, 5};

    // Accounts by name; a line counts in its parent's account; equal names by xid.
    Rec a1 = rec(d2, -1), a2 = rec(d2, -1), aMom = rec(d1, -1), aKid = rec(d1, -1), a3 = rec(d1, -1);
    a1.account = 1;
    a2.account = 2;
    aMom.type = ActMult;
    aMom.account = 2;
    aKid.type = ActMultKid;
    aKid.account = -1;
    aKid.link = 2;
    aKid.amount = -5;
    a3.account = 3;
    QTest::newRow("account: by name, line under its parent, equal names by xid")
        << QList<Rec>{a1, a2, aMom, aKid, a3} << XDataField::Account << 0 << 0
        << QList<qint32>{3, 2, 1, 4, 0};
    // Account 42 has no name, so its empty name sorts before "Zed".
    Rec unnamed = rec(d1, -1);
    unnamed.account = 42;
    QTest::newRow("account: absent name is empty")
        << QList<Rec>{a1, unnamed} << XDataField::Account << 0 << 0 << QList<qint32>{1, 0};

    // "Car" (xid 3) comes first. Within "Food", the transfer (xid 1) precedes xid 0 although it is
    // dated later. "Rent" comes last.
    Rec e1 = rec(d1, -1), e2 = rec(d2, -1), e3 = rec(d1, -1), e4 = rec(d2, -1);
    e1.envelope = 1;
    e2.envelope = 1;
    e2.type = Xfer;
    e3.envelope = 4;
    e4.envelope = 2;
    QTest::newRow("envelope: by name, transfer first within one")
        << QList<Rec>{e1, e2, e3, e4} << XDataField::Envelope << 0 << 0 << QList<qint32>{3, 1, 0, 2};

    // Details in an account view: transfer-like rows by the other side's account name.
    Rec x0 = rec(d1, -100), x1 = rec(d1, 100), x2 = rec(d1, -100), x3 = rec(d1, 100), s4 = rec(d1, -1),
        s5 = rec(d2, -1);
    // The other sides are: xid 0 sees "Zed", xids 1 and 3 see account 4 ("Mid"), and xid 2 sees
    // "Alpha". The simple rows precede the transfers by type and order by envelope name ("Car"
    // before "Rent"). The transfers then give 2, then 1 and 3 (same other side, so date order and
    // then xid), then 0.
    x0.type = x1.type = x2.type = x3.type = Xfer;
    x0.account = 4;
    x0.link = 1;
    x1.account = 1;
    x1.link = 0;
    x2.account = 4;
    x2.link = 3;
    x3.account = 2;
    x3.link = 2;
    s4.envelope = 4;
    s5.envelope = 2;
    QTest::newRow("details: account view") << QList<Rec>{x0, x1, x2, x3, s4, s5} << XDataField::OtherSide << 0
                                           << 0 << QList<qint32>{5, 4, 2, 1, 3, 0};
    // In the envelope view, simple rows order by account name, so "Alpha" (xid 1) comes before
    // "Zed".
    Rec s6 = rec(d1, -1), s7 = rec(d1, -1);
    s6.account = 1;
    s7.account = 2;
    QTest::newRow("details: envelope view, simple rows by account")
        << QList<Rec>{s6, s7} << XDataField::OtherSide << 0 << 1 << QList<qint32>{1, 0};
}

void TstXQueries::orderingsAtScale_data()
{
    QTest::addColumn<XDataField>("key");
    QTest::addColumn<bool>("undated");
    QTest::newRow("payee") << XDataField::Pyto << false;
    QTest::newRow("memo") << XDataField::Memo << false;
    QTest::newRow("date") << XDataField::Date << false;
    QTest::newRow("date with undated records") << XDataField::Date << true;
    QTest::newRow("account") << XDataField::Account << false;
}

// Many rows sharing few texts, names and days, in mixed case: ascending, each row's first
// criterion is never below the one before, rows of one text follow the date order, and
// descending gives exactly the reverse (every amount differs from zero, so the date order
// decides every pair).
void TstXQueries::orderingsAtScale()
{
    // For this check to hold, no two rows may ever compare equal. Only then is the descending list
    // the exact reverse of the ascending one.
    QFETCH(XDataField, key);
    QFETCH(bool, undated);
    XManager store;
    std::mt19937 random(11);
    const QStringList words{"shop", "Shop", "SHOP", "bakery", "Bakery", "caf\u00e9", "CAF\u00c9", "", "zoo"};
    for (int i = 0; i < 2000; ++i) {
        Rec r;
        // Accounts of distinct names: equal names in two accounts order by xid, not by date.
        r.account = QList<qint32>{1, 2, 4}[qsizetype(random() % 3)];
        // When undated rows are requested, about one row in ten has a null date, testing that
        // undated rows sort after all dated ones.
        r.date = undated && random() % 10 == 0 ? QDate() : QDate(2024, 1, 1).addDays(int(random() % 300));
        // Amounts are never zero, so the sign step of the date order never meets a zero.
        r.amount = (random() % 2 ? 1 : -1) * qint64(1 + random() % 5000);
        r.code = random() % 3 ? QString() : QString::number(random() % 40);
        // Case variants of one word, together with a numeric suffix, make many texts equal once
        // case is ignored, so the date order must decide among them.
        const QString text = words[qsizetype(random() % words.size())] + QString::number(random() % 20);
        (key == XDataField::Memo ? r.memo : r.pyto) = text;
        addRecord(store, r);
    }
    const XNameMaps names = testNames(LedgerSide::Account);
    AllLive all;
    const XIndex ascending = store.query(XTotalKind::NoTotal, all, XSortSpec(key, 0), names);
    const XIndex descending = store.query(XTotalKind::NoTotal, all, XSortSpec(key, 1), names);
    QCOMPARE(ascending.size(), qsizetype(2000));
    QList<qint32> reversed = xids(descending);
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(reversed, xids(ascending));

    // Upper-cases with QString and compares by UTF-16 units, matching the store's unit-by-unit,
    // case-ignoring rule.
    const auto text = [&](qint32 xid) {
        const XData& d = store.data(xid);
        return XData::text(key == XDataField::Memo ? d.memo : d.pyto).toUpper();
    };
    // Mirrors the rule order's day: an undated row counts as later than every real date.
    const auto day = [&](qint32 xid) {
        const QDate date = store.data(xid).date;
        return date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::max();
    };
    for (qsizetype i = 1; i < ascending.size(); ++i) {
        const qint32 a = ascending[i - 1].xid;
        const qint32 b = ascending[i].xid;
        if (key == XDataField::Memo || key == XDataField::Pyto) {
            QVERIFY2(text(a) <= text(b), qPrintable(text(a) + " after " + text(b)));
            if (text(a) == text(b))
                QVERIFY(day(a) <= day(b));
        } else if (key == XDataField::Date) {
            QVERIFY(day(a) <= day(b));
        } else {
            // Account names compare locale-aware, and only rows of one account are checked against
            // the date order.
            const QString nameA = names.accountNames.value(store.data(a).account);
            const QString nameB = names.accountNames.value(store.data(b).account);
            QVERIFY(QString::localeAwareCompare(nameA, nameB) <= 0);
            if (store.data(a).account == store.data(b).account)
                QVERIFY(day(a) <= day(b));
        }
    }
}

void TstXQueries::orderings()
{
    QFETCH(QList<Rec>, records);
    QFETCH(XDataField, key);
    QFETCH(int, order);
    QFETCH(int, side);
    QFETCH(QList<qint32>, expected);
    XManager store;
    for (const Rec& r : records)
        addRecord(store, r);
    AllLive all;
    // The whole population is sorted under the row's key, direction and ledger side.
    const XIndex index =
        store.query(XTotalKind::NoTotal, all, XSortSpec(key, order), testNames(LedgerSide(side)));
    QCOMPARE(xids(index), expected);

    // Re-sorting from any starting order gives the same rows.
    XIndex reversed;
    for (qsizetype i = index.size() - 1; i >= 0; --i)
        reversed.append(index[i]);
    // The query's rows are sorted again in place, starting from reversed order. They must come out
    // the same, so the result cannot depend on the starting order.
    store.sortIndex(reversed, XTotalKind::NoTotal, XSortSpec(key, order), testNames(LedgerSide(side)));
    QCOMPARE(xids(reversed), expected);
}

void TstXQueries::tiesKeepXidOrderOnShuffledInput()
{
    XManager store;
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        Rec r;
        // Every fifth row is a transfer whose counterpart is set to the loop index.
        r.type = i % 5 == 0 ? Xfer : Simple;
        r.link = r.type == Xfer ? i : -1;
        // Three days plus an undated row every seventh, amounts of ±1 to ±3, and three codes make
        // exact ties common under every key.
        r.date = i % 7 == 0 ? QDate() : QDate(2024, 1, 1 + int(random() % 3));
        r.amount = (random() % 2 ? 1 : -1) * qint64(1 + random() % 3);
        r.code = QString::number(random() % 3);
        // Accounts of distinct names: equal names in two accounts order by xid, not by date.
        r.account = QList<qint32>{1, 2, 4}[qsizetype(random() % 3)];
        r.envelope = 1 + int(random() % 4);
        // Cleared states are drawn from 1 to 3.
        r.actCleared = 1 + int(random() % 3);
        r.envCleared = 1 + int(random() % 3);
        r.memo = random() % 2 ? "a" : "A";
        r.pyto = random() % 2 ? "p" : "q";
        addRecord(store, r);
    }
    // Distinct names: two accounts of one name make the account ordering depend on where
    // the rows start.
    XNameMaps distinct;
    distinct.accountNames = {{1, "d"}, {2, "c"}, {3, "b"}, {4, "a"}};
    distinct.envelopeNames = {{1, "w"}, {2, "x"}, {3, "y"}, {4, "z"}};
    AllLive all;
    // The integer keys 1 to 12 are passed to XSortSpec as they stand, each in both directions.
    for (const int key : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        for (const int order : {0, 1}) {
            const XSortSpec spec(key, order);
            const XIndex fromSelection = store.query(XTotalKind::Amount, all, spec, distinct);
            XIndex shuffled = fromSelection;
            // Shuffling uses the same generator, so the test is repeatable.
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            store.sortIndex(shuffled, XTotalKind::Amount, spec, distinct);
            QCOMPARE(xids(shuffled), xids(fromSelection));
            // The full rows are compared, totals included, so sortIndex must also rebuild the
            // running totals the query gave.
            QCOMPARE(shuffled, fromSelection);
        }
    }
}

void TstXQueries::largeOrderingsFollowTheRules_data()
{
    QTest::addColumn<bool>("zeros");
    // Without zero amounts every ordering is a strict one and the rows have one order;
    // zero amounts only on days whose other amounts all have one sign keep it so.
    QTest::newRow("no zero amounts") << false;
    QTest::newRow("zero amounts on one-signed days") << true;
}

// Thousands of rows of every kind on few days, with codes, texts and amounts that tie in
// every way the orderings look at, in account and envelope views: each ordering, both
// ways, gives the rows a plain stable sort by its rules gives, from the selection and
// again from the slot order, with the running totals of the rows so ordered.
void TstXQueries::largeOrderingsFollowTheRules()
{
    QFETCH(bool, zeros);
    XManager store;
    std::mt19937 random(52);
    // Returns an int in 0 to n-1 from the shared generator.
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    // Codes include repeated empty entries, case pairs and long codes, so code ties and
    // case-folded ties are common.
    const QStringList codes{
        "", "", "", "1001", "1002", "ABCD1", "abcd2", "ABCDEFGHIJKLMNO", "abcdefghijklmno", "9"};
    const QStringList texts{"", "Shop", "SHOP", "shop 2", "Bakery", "caf\u00e9", "CAF\u00c9", "zoo"};
    // Days 0 to 3 take deposits and payments; with zero amounts, every amount on day 4 is a
    // deposit or zero, and on day 5 a payment or zero.
    const auto oneSigned = [&](int day) { return zeros && (day == 4 || day == 5); };
    // Zero amounts appear only on the one-signed days. Other days mostly draw magnitudes up to two
    // billion, sometimes small ones that tie. About a quarter of rows are deposits.
    const auto amountOn = [&](int day) {
        if (oneSigned(day))
            return pick(3) == 0 ? qint64(0) : (day == 4 ? 1 : -1) * qint64(1 + pick(300));
        const qint64 magnitude = pick(4) == 0 ? qint64(1 + pick(40)) : qint64(1 + pick(2'000'000'000));
        return pick(4) == 0 ? magnitude : -magnitude;
    };
    const auto fill = [&](Rec& r, int day) {
        // Day 6 stands for undated rows.
        r.date = day == 6 ? QDate() : QDate(2024, 3, 1).addDays(day);
        r.amount = amountOn(day);
        r.code = codes[pick(int(codes.size()))];
        r.memo = texts[pick(int(texts.size()))];
        r.pyto = texts[pick(int(texts.size()))];
        r.actCleared = 1 + pick(3);
        r.envCleared = 1 + pick(3);
    };
    // Records are added until the store reaches 4000 slots. A transfer adds two slots and a
    // multiple four, so the count may end a little above 4000.
    while (store.slotCount() < 4000) {
        const int day = pick(7);
        Rec r;
        fill(r, day);
        r.account = 1 + pick(4);
        r.envelope = 1 + pick(4);
        // The second side of a transfer turns a payment into a deposit: none on those days.
        const int kind = oneSigned(day) ? pick(6) : pick(10);
        if (kind < 6) {
            addRecord(store, r);
        } else if (kind < 8) {
            // The two sides of a transfer between accounts.
            const qint32 first = store.slotCount();
            r.type = Xfer;
            r.envelope = -1;
            r.link = first + 1;
            addRecord(store, r);
            // The second side goes to the next account, with 4 wrapping to 1, and carries the
            // opposite amount.
            r.account = 1 + (r.account % 4);
            r.amount = -r.amount;
            r.link = first;
            addRecord(store, r);
        } else {
            // A multiple and its lines: envelope shares and a transfer line, or envelope
            // transfer lines.
            const bool ofAccount = kind == 8;
            // The multiple's xid is taken as the current slot count before it is added, and all
            // three lines link to it.
            const qint32 mom = store.slotCount();
            r.type = ofAccount ? ActMult : EnvMult;
            if (ofAccount)
                r.envelope = -1;
            else
                r.account = -1;
            addRecord(store, r);
            for (int line = 0; line < 3; ++line) {
                Rec l;
                fill(l, day);
                // An account multiple gets two plain lines and one transfer line. An envelope
                // multiple gets three envelope transfer lines.
                l.type = ofAccount ? (line == 2 ? ActMultKidXfer : ActMultKid) : EnvMultKidXfer;
                l.account = l.type == ActMultKidXfer ? 1 + pick(4) : -1;
                l.envelope = l.type == ActMultKidXfer ? -1 : 1 + pick(4);
                l.link = mom;
                addRecord(store, l);
            }
        }
    }

    AllLive all;
    for (const LedgerSide side : {LedgerSide::Account, LedgerSide::Envelope}) {
        XNameMaps names;
        names.side = side;
        // Id -1 maps to an empty name for multiples and lines that carry no account or envelope.
        // The lower-case "beta" and "car" test locale order against capitalised names.
        names.accountNames = {{-1, ""}, {1, "Zed"}, {2, "Alpha"}, {3, "beta"}, {4, "Mid"}};
        names.envelopeNames = {{-1, ""}, {1, "Food"}, {2, "car"}, {3, "Rent"}, {4, "Fun"}};
        for (const XDataField key :
             {XDataField::Type, XDataField::Account, XDataField::Envelope, XDataField::Date,
              XDataField::ActClr, XDataField::EnvClr, XDataField::Amount, XDataField::Payment,
              XDataField::Deposit, XDataField::Code, XDataField::Memo, XDataField::Pyto,
              XDataField::OtherSide}) {
            const RuleOrder rules(store, key, names);
            for (const int order : {0, 1}) {
                QList<qint32> expected;
                for (qint32 xid = 0; xid < store.slotCount(); ++xid)
                    expected.append(xid);
                // A stable sort starting from slot order. Descending swaps the arguments rather
                // than reversing, so tied rows keep xid order in both directions, as the store
                // must.
                std::stable_sort(expected.begin(), expected.end(), [&](qint32 a, qint32 b) {
                    return order == 0 ? rules.compare(a, b) < 0 : rules.compare(b, a) < 0;
                });
                // Totals accumulate from the top of an ascending list, but from the bottom of a
                // descending one. Each row's total is therefore its own amount plus those of the
                // rows ascending order puts before it.
                QList<qint64> totals(expected.size());
                qint64 total = 0;
                for (qsizetype n = 0; n < expected.size(); ++n) {
                    const qsizetype i = order == 0 ? n : expected.size() - 1 - n;
                    total += store.data(expected[i]).amount;
                    totals[i] = total;
                }
                const QString what =
                    QStringLiteral("key %1, order %2, side %3").arg(int(key)).arg(order).arg(int(side));
                const XSortSpec spec(key, order);
                const XIndex selected = store.query(XTotalKind::Amount, all, spec, names);
                QVERIFY2(xids(selected) == expected, qPrintable(what));
                XIndex inSlotOrder;
                for (qint32 xid = 0; xid < store.slotCount(); ++xid)
                    inSlotOrder.append(XIndexItem(xid, 0));
                store.sortIndex(inSlotOrder, XTotalKind::Amount, spec, names);
                QVERIFY2(inSlotOrder == selected, qPrintable(what));
                for (qsizetype i = 0; i < selected.size(); ++i)
                    QVERIFY2(selected[i].total == totals[i], qPrintable(what));
            }
        }
    }
}

void TstXQueries::detailsEqualPairsKeepXidOrder()
{
    // In an account view the details rule counts two envelope multiples as equal, so they
    // keep the order of the selection whichever way they are sorted.
    XManager store;
    std::mt19937 random(11);
    QList<qint32> multiples;
    for (int i = 0; i < 200; ++i) {
        Rec r;
        r.type = EnvMult;
        r.account = -1;
        r.date = QDate(2024, 1, 1).addDays(int(random() % 50));
        // Amounts fall in -500 to 499 across 50 days, so only the details rule keeps the rows from
        // reordering.
        r.amount = qint64(random() % 1000) - 500;
        multiples.append(addRecord(store, r));
    }
    AllLive all;
    for (const int order : {0, 1}) {
        const XIndex index = store.query(XTotalKind::NoTotal, all, XSortSpec(XDataField::OtherSide, order),
                                         testNames(LedgerSide::Account));
        // Both directions give the selection's xid order, because pairs that compare equal are not
        // reversed.
        QCOMPARE(xids(index), multiples);
    }
}

void TstXQueries::inconsistentComparisonsStaySafe()
{
    // Zero amounts on one date make the sign step cyclic; the sort must still give every
    // row once.
    XManager store;
    std::mt19937 random(3);
    for (int i = 0; i < 5000; ++i) {
        // All rows share one day, with amounts of -1, 0 or 1 and ten codes. The zeros break the
        // transitivity of the date order.
        Rec r = rec(QDate(2024, 2, 2), qint64(random() % 3) - 1, QString::number(random() % 10));
        addRecord(store, r);
    }
    AllLive all;
    for (const int order : {0, 1}) {
        XIndex index = store.query(XTotalKind::NoTotal, all, XSortSpec(XDataField::Date, order), XNameMaps());
        QList<qint32> sorted = xids(index);
        // After sorting the xids, they must be exactly 0 to 4999: no row lost or repeated.
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted.size(), 5000);
        for (qint32 i = 0; i < 5000; ++i)
            QCOMPARE(sorted[i], i);
    }
}

void TstXQueries::runningTotals_data()
{
    // Kind is passed to XTotalKind as an integer: 0 no total, 1 amount, 2 account cleared, 3
    // envelope cleared, as the row names show.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<qint64>>("totals");
    // Rows: +10.00 not cleared on the account side, -3.00 pending, -1.00 cleared on the
    // envelope side only; ascending dates.
    QTest::newRow("amount ascending") << 1 << 0 << QList<qint64>{1000, 700, 600};
    QTest::newRow("amount descending") << 1 << 1 << QList<qint64>{600, 700, 1000};
    // Only the pending row counts on the account side: 0, then -300, and -300 stays, since the
    // third row is cleared only on the envelope side.
    QTest::newRow("account cleared") << 2 << 0 << QList<qint64>{0, -300, -300};
    // Descending, so rows run c, b, a and the total builds from the bottom. a and b are not
    // envelope-cleared (0, 0), and c adds -100.
    QTest::newRow("envelope cleared descending") << 3 << 1 << QList<qint64>{-100, 0, 0};
    QTest::newRow("no total") << 0 << 0 << QList<qint64>{0, 0, 0};
}

void TstXQueries::runningTotals()
{
    QFETCH(int, kind);
    QFETCH(int, order);
    QFETCH(QList<qint64>, totals);
    XManager store;
    Rec a = rec(QDate(2024, 1, 1), 1000);
    Rec b = rec(QDate(2024, 1, 2), -300);
    b.actCleared = Pending;
    Rec c = rec(QDate(2024, 1, 3), -100);
    c.envCleared = Cleared;
    addRecord(store, a);
    addRecord(store, b);
    addRecord(store, c);
    AllLive all;
    XIndex index = store.query(XTotalKind(kind), all, XSortSpec(XDataField::Date, order), XNameMaps());
    QList<qint64> got;
    for (const XIndexItem& row : index)
        got.append(row.total);
    QCOMPARE(got, totals);

    if (kind != 0) {
        for (XIndexItem& row : index)
            row.total = 77;
        // Every total is first set to 77. runningTotals must rebuild them from the amounts alone,
        // ignoring the old values.
        store.runningTotals(index, XTotalKind(kind), XSortSpec(XDataField::Date, order));
        got.clear();
        for (const XIndexItem& row : index)
            got.append(row.total);
        QCOMPARE(got, totals);
    }
}

void TstXQueries::nextCheckNumber_data()
{
    // The codes column lists codes oldest first, and expected is the code the next check should
    // get.
    QTest::addColumn<QStringList>("codes"); // oldest first
    QTest::addColumn<QString>("expected");
    // The largest positive number found is 101, so the next is 102. "ATM", the empty code and "-5"
    // do not count.
    QTest::newRow("mixed codes") << QStringList{"101", "ATM", "", "99", "-5"} << "102";
    QTest::newRow("only the ten newest")
        << QStringList{"500", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"} << "11";
    QTest::newRow("eleventh counts when a newer one is no number")
        << QStringList{"500", "1", "2", "3", "4", "5", "6", "7", "8", "9", "x"} << "501";
    QTest::newRow("no number") << QStringList{"ATM", "", "0"} << "1";
    QTest::newRow("none") << QStringList{} << "1";
}

void TstXQueries::nextCheckNumber()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    XManager store;
    // Stored newest first, so the order comes from the dates and not the slots.
    for (qsizetype i = codes.size() - 1; i >= 0; --i) {
        // The code at position i is dated i days into the year, so the newest code has the latest
        // date even though it occupies the lowest slot.
        Rec r = rec(QDate(2024, 1, 1).addDays(int(i)), -100, codes[i]);
        r.account = 5;
        addRecord(store, r);
    }
    // A newer, larger code in account 6 must not affect account 5.
    Rec other = rec(QDate(2025, 1, 1), -100, "9000");
    other.account = 6;
    addRecord(store, other);
    QCOMPARE(store.nextCheckNumber(5), expected);
}

void TstXQueries::indexFind()
{
    // Xid 4 appears twice. The expectations show find reports row 2 for it, row 1 for xid 7, and
    // sets row to 0 on a miss.
    XIndex index;
    index.append(XIndexItem(4, 0));
    index.append(XIndexItem(7, 0));
    index.append(XIndexItem(4, 0));
    qint64 row = -1;
    QVERIFY(index.find(4, row));
    QCOMPARE(row, qint64(2));
    QVERIFY(index.find(7, row));
    QCOMPARE(row, qint64(1));
    row = -1;
    QVERIFY(!index.find(5, row));
    QCOMPARE(row, qint64(0));
}

void TstXQueries::lineIndexMatchesScan()
{
    XManager store;
    std::mt19937 random(5);
    QList<qint32> moms;
    // For every slot taken as a parent, the indexed line filter must list exactly what the
    // scanning subclass finds.
    const auto checkAll = [&] {
        for (qint32 mom = 0; mom < store.slotCount(); ++mom) {
            XFilterMultKids indexed(mom);
            ScannedKids scanned(mom);
            const XIndex a = store.query(XTotalKind::NoTotal, indexed, XSortSpec(), XNameMaps());
            const XIndex b = store.query(XTotalKind::NoTotal, scanned, XSortSpec(), XNameMaps());
            if (xids(a) != xids(b))
                return false;
        }
        return true;
    };
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 20; ++i) {
            Rec r;
            // The first record, and about one in four after it, is a multiple that later lines can
            // point at.
            if (moms.isEmpty() || random() % 4 == 0) {
                r.type = random() % 2 ? ActMult : EnvMult;
                moms.append(addRecord(store, r));
            } else {
                // One of the three types counting up from ActMultKid.
                r.type = ActMultKid + int(random() % 3);
                r.link = moms[qsizetype(random() % quint32(moms.size()))];
                addRecord(store, r);
            }
        }
        // Rewrite some records the way the items and commands do: new parents, other types,
        // emptied records, records being deleted.
        for (int i = 0; i < 15; ++i) {
            // Records are rewritten directly through mutableData, so the line index must follow
            // changes that bypass addRecord.
            const qint32 xid = qint32(random() % quint32(store.slotCount()));
            XData& d = store.mutableData(XItem::dataKey(), xid);
            switch (random() % 4) {
            case 0:
                d.mom = moms[qsizetype(random() % quint32(moms.size()))];
                d.type = ActMultKid;
                break;
            case 1:
                d.type = Simple;
                break;
            case 2:
                d.type = NoType;
                d.mom = 0;
                break;
            default:
                d.deleting = !d.deleting;
                break;
            }
        }
        QVERIFY(checkAll());
    }
    // A line moved away and back is listed once.
    Rec mom;
    mom.type = ActMult;
    const qint32 m1 = addRecord(store, mom);
    const qint32 m2 = addRecord(store, mom);
    Rec kid;
    kid.type = ActMultKid;
    kid.link = m1;
    const qint32 k = addRecord(store, kid);
    XFilterMultKids first(m1);
    // The line is listed under its first parent. After it moves it is listed under the second, and
    // after it moves back only the first lists it.
    QCOMPARE(xids(store.query(XTotalKind::NoTotal, first, XSortSpec(), XNameMaps())), QList<qint32>{k});
    store.mutableData(XItem::dataKey(), k).mom = m2;
    XFilterMultKids second(m2);
    QCOMPARE(xids(store.query(XTotalKind::NoTotal, second, XSortSpec(), XNameMaps())), QList<qint32>{k});
    store.mutableData(XItem::dataKey(), k).mom = m1;
    QCOMPARE(xids(store.query(XTotalKind::NoTotal, first, XSortSpec(), XNameMaps())), QList<qint32>{k});
    QVERIFY(store.query(XTotalKind::NoTotal, second, XSortSpec(), XNameMaps()).isEmpty());
}

// The index by account, and by account and date, give what a scan of every slot gives: the
// live records that name the account (dated on or after a day), in xid order, through new
// records, rewritten accounts and dates, emptied and reused slots, records being deleted,
// and a store read back from its section.
void TstXQueries::accountIndexMatchesScan()
{
    XManager store;
    std::mt19937 random(11);
    const QDate march(2024, 3, 1);
    // The reference answer: non-free, non-deleting slots naming the account, in xid order, limited
    // to dates on or after from when from is valid.
    const auto scanned = [&store](qint32 account, const QDate& from) {
        std::vector<qint32> found;
        for (qint32 xid = 0; xid < store.slotCount(); ++xid) {
            const XData& d = store.data(xid);
            if (!d.isFree() && !d.deleting && d.account == account && (!from.isValid() || d.date >= from))
                found.push_back(xid);
        }
        return found;
    };
    const auto agrees = [&](const XManager& of) {
        // Accounts -1 to 4 cover every value the test assigns, plus one that never appears. Each
        // is checked whole and from four cut-off days.
        for (qint32 account = -1; account <= 4; ++account) {
            std::vector<qint32> indexed;
            of.accountRecordsInto(indexed, account);
            if (indexed != scanned(account, QDate()))
                return false;
            for (const int day : {0, 10, 25, 70}) {
                of.accountRecordsFromInto(indexed, account, march.addDays(day));
                if (indexed != scanned(account, march.addDays(day)))
                    return false;
            }
        }
        return true;
    };
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 20; ++i) {
            Rec r;
            // Accounts are drawn from -1 to 3 and dates from the first 60 days of March.
            r.account = qint32(random() % 5) - 1;
            r.date = march.addDays(qint64(random() % 60));
            addRecord(store, r);
        }
        for (int i = 0; i < 15; ++i) {
            const qint32 xid = qint32(random() % quint32(store.slotCount()));
            XData& d = store.mutableData(XItem::dataKey(), xid);
            switch (random() % 4) {
            case 0:
                d.account = qint32(random() % 5) - 1;
                break;
            case 1:
                d.type = Simple;
                d.date = march.addDays(qint64(random() % 60));
                break;
            case 2:
                // Resets the slot to a default XData for the same xid, emptying it so a later
                // addRecord may reuse it.
                d = XData(xid);
                break;
            default:
                d.deleting = !d.deleting;
                break;
            }
        }
        QVERIFY2(agrees(store), qPrintable(QString::number(round)));
    }
    // A record moved away and back is listed once.
    Rec r;
    r.account = 2;
    const qint32 moved = addRecord(store, r);
    store.mutableData(XItem::dataKey(), moved).account = 3;
    QVERIFY(agrees(store));
    store.mutableData(XItem::dataKey(), moved).account = 2;
    QVERIFY(agrees(store));

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The same stream version is set on the writing and the reading stream.
        out.setVersion(12);
        // Deleting flags are cleared on every slot before the store is written.
        for (qint32 xid = 0; xid < store.slotCount(); ++xid)
            store.mutableData(XItem::dataKey(), xid).deleting = false;
        out << store;
    }
    XManager back;
    QDataStream in(bytes);
    in.setVersion(12);
    in >> back;
    // The read must finish with an Ok stream status before the read-back store's indexes are
    // checked against a scan.
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(agrees(back));
    // After clear, both index lookups must agree with a scan of the emptied store.
    store.clear();
    QVERIFY(agrees(store));
}

void TstXQueries::validateAll()
{
    XManager store;
    // An empty store, and then one default record plus a bare slot, both count as valid.
    QVERIFY(store.validateAll());
    Rec r;
    addRecord(store, r);
    store.newXid();
    QVERIFY(store.validateAll());
    // The same default record with envelope -1 makes the store fail validation.
    r.envelope = -1;
    addRecord(store, r);
    QVERIFY(!store.validateAll());
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstXQueries)

#include "tst_xqueries.moc"
