/*
 * Qt Test suite for the transaction items that XManager hands out through store.item. Helpers
 * write XData records straight into a fresh store to build simple records, transfers, account
 * multiples and envelope multiples. The tests then drive the items through getField, setField,
 * isValid, syncLinked, the kid accessors, deleteItem and accountDeleted. They check the stored
 * records and the order of xItemChanged announcements that ChangeLog captures. Each _data slot
 * fills named, typed columns that its test slot reads back with QFETCH. Every test builds its own
 * XManager, and erase relies on newXid numbering a fresh store's records 0, 1, 2 and so on, in put
 * order.
 */
#include <QtTest>

#include "model/envelopelist.h"
#include "model/xactmultkiditem.h"
#include "model/xactmultkidxferitem.h"
#include "model/xactmultmomitem.h"
#include "model/xdata.h"
#include "model/xenvmultkidxferitem.h"
#include "model/xenvmultmomitem.h"
#include "model/xfilter.h"
#include "model/xitem.h"
#include "model/xmanager.h"
#include "model/xsimpleitem.h"
#include "model/xxferitem.h"
#include "tests/support/thrown.h"

namespace {

// Default date of every record the helpers build. Tests state other dates as day offsets from it
// through addDays.
const QDate day0(2024, 3, 10);

// Records are written straight into the store, the way the commands do, so that each test
// starts from exactly the shape it needs.
qint32 put(XManager& store, XData record)
{
    // The xid is stored inside the record before the write, so store.data(xid).xid matches its
    // slot. Writing through mutableData skips setField's checks and syncing, so a test can store a
    // shape that isValid would reject.
    const qint32 xid = store.newXid();
    record.xid = xid;
    store.mutableData(XItem::dataKey(), xid) = record;
    return xid;
}

// Link fields use -1 for none, as do account and envelope in the callers. Amounts are cents: -1250
// reads back through getField as -12.5. Both cleared flags start as NotCleared, which getField
// reports as 1.
XData record(qint32 type, qint32 account, qint32 envelope, qint64 amount, const QDate& date = day0)
{
    XData d;
    d.type = type;
    d.account = account;
    d.envelope = envelope;
    d.mom = -1;
    d.counterpart = -1;
    d.date = date;
    d.actCleared = NotCleared;
    d.envCleared = NotCleared;
    d.amount = amount;
    return d;
}

// The fixed texts "101", "weekly" and "Shop" are the values that the getField and silentWrites
// rows compare against.
XData simple(qint32 account, qint32 envelope, qint64 amount, const QDate& date = day0)
{
    XData d = record(Simple, account, envelope, amount, date);
    XData::setText(d.code, "101");
    XData::setText(d.memo, "weekly");
    XData::setText(d.pyto, "Shop");
    return d;
}

// A child line names its multiple's xid in mom. The shape helpers pass -1 for whichever of account
// and envelope the line type leaves empty.
XData line(qint32 type, qint32 mom, qint32 account, qint32 envelope, qint64 amount, const QDate& date = day0)
{
    XData d = record(type, account, envelope, amount, date);
    d.mom = mom;
    return d;
}

// A transfer of 10.00 from account 1 (payment side) to account 2 (deposit side).
struct Transfer
{
    // Xids of the payment side (account 1, -1000) and the deposit side (account 2, +1000).
    qint32 pay;
    qint32 dep;
};

// Each side's xid exists only after its put, so counterparts are linked afterwards on the stored
// records. The amounts -1000 and +1000 balance, and the "transfer unbalanced" validity row breaks
// that by setting the deposit to 999.
Transfer putTransfer(XManager& store, const QDate& payDate = day0, const QDate& depDate = day0)
{
    Transfer t;
    t.pay = put(store, record(Xfer, 1, -1, -1000, payDate));
    t.dep = put(store, record(Xfer, 2, -1, 1000, depDate));
    store.mutableData(XItem::dataKey(), t.pay).counterpart = t.dep;
    store.mutableData(XItem::dataKey(), t.dep).counterpart = t.pay;
    return t;
}

// An account multiple "Rent" in account 1: envelope line -10.00 in envelope 2, account-
// transfer line 5.00 (a share of -5.00) to account 3, envelope line -2.00 in envelope 4.
struct ActMultRecs
{
    // Xids in put order: the multiple, then its lines kid1, xfer and kid3. The erase table depends
    // on this order when it names slots 3 to 6.
    qint32 mom;
    qint32 kid1;
    qint32 xfer;
    qint32 kid3;
};

// The multiple's total is the sum of its envelope lines minus its transfer line: -1000 - 500 - 200
// = -1700. A caller that changes xferAmount must pass a matching total. Each line's memo copies
// the multiple's payee "Rent".
ActMultRecs putActMult(XManager& store, qint64 xferAmount = 500, qint64 momAmount = -1700)
{
    ActMultRecs m;
    XData mom = record(ActMult, 1, -1, momAmount);
    XData::setText(mom.pyto, "Rent");
    m.mom = put(store, mom);
    XData kid = line(ActMultKid, m.mom, -1, 2, -1000);
    XData::setText(kid.memo, "Rent");
    m.kid1 = put(store, kid);
    kid = line(ActMultKidXfer, m.mom, 3, -1, xferAmount);
    XData::setText(kid.memo, "Rent");
    m.xfer = put(store, kid);
    kid = line(ActMultKid, m.mom, -1, 4, -200);
    XData::setText(kid.memo, "Rent");
    m.kid3 = put(store, kid);
    return m;
}

// An envelope multiple "Split" in envelope 1 moving 3.00 to envelope 2 and 2.00 to envelope 3.
struct EnvMultRecs
{
    qint32 mom;
    qint32 kid1;
    qint32 kid2;
};

// The multiple holds envelope 1 and no account, and its total is the negated sum of its lines:
// -(300 + 200) = -500.
EnvMultRecs putEnvMult(XManager& store)
{
    EnvMultRecs m;
    XData mom = record(EnvMult, -1, 1, -500);
    XData::setText(mom.pyto, "Split");
    m.mom = put(store, mom);
    XData kid = line(EnvMultKidXfer, m.mom, -1, 2, 300);
    XData::setText(kid.memo, "Split");
    m.kid1 = put(store, kid);
    kid = line(EnvMultKidXfer, m.mom, -1, 3, 200);
    XData::setText(kid.memo, "Split");
    m.kid2 = put(store, kid);
    return m;
}

// Compares every field, including the full code, memo, payee and bank payee arrays past their
// text. Leftover units after a shorter text therefore count as a difference. Tests use it to prove
// that a refused or silent write left the record exactly as it was.
bool sameRecord(const XData& a, const XData& b)
{
    return a.xid == b.xid && a.type == b.type && a.account == b.account && a.envelope == b.envelope
           && a.mom == b.mom && a.counterpart == b.counterpart && a.date == b.date && a.bankDate == b.bankDate
           && a.actCleared == b.actCleared && a.envCleared == b.envCleared && a.amount == b.amount
           && a.imported == b.imported && std::equal(std::begin(a.code), std::end(a.code), std::begin(b.code))
           && std::equal(std::begin(a.memo), std::end(a.memo), std::begin(b.memo))
           && std::equal(std::begin(a.pyto), std::end(a.pyto), std::begin(b.pyto))
           && std::equal(std::begin(a.bankPyto), std::end(a.bankPyto), std::begin(b.bankPyto));
}

// Records every xItemChanged of a store: the xid and the record as it was before.
struct ChangeLog
{
    // The store is the connection's context object. Only announcements emitted after construction
    // are logged, so tests create the log after building their records. The before record arrives
    // by value, so later writes cannot alter it.
    explicit ChangeLog(XManager& store)
    {
        QObject::connect(&store, &XManager::xItemChanged, &store, [this](XItem& item, XData before) {
            xids.append(item.xid());
            befores.append(before);
        });
    }
    // Xids in emission order. befores runs parallel to it, one entry per announcement.
    QList<qint32> xids;
    QList<XData> befores;
};

using testsupport::thrown;

} // namespace

// Each private slot runs as a test, and a slot named X_data supplies the rows for slot X.
class TestXItems : public QObject
{
    Q_OBJECT

private slots:
    void typeLetter_data();
    void typeLetter();
    void getField_data();
    void getField();
    void changeability_data();
    void changeability();
    void setFieldWrites_data();
    void setFieldWrites();
    void clearedRule_data();
    void clearedRule();
    void silentWrites_data();
    void silentWrites();
    void recordTexts_data();
    void recordTexts();
    void invalidAfterSetField();
    void validity_data();
    void validity();
    void transferAmount_data();
    void transferAmount();
    void transferDates_data();
    void transferDates();
    void actMultTotalWrittenLast();
    void actMultPayeeRewritesMemos();
    void actMultDates_data();
    void actMultDates();
    void envMultSync();
    void lineSyncsItsMultiple();
    void kidAccess_data();
    void kidAccess();
    void accountGroupRefused_data();
    void accountGroupRefused();
    void directWrites();
    void hasKidInEnvelope_data();
    void hasKidInEnvelope();
    void erase_data();
    void erase();
    void accountDeleteKeepsOtherSide();
    void accountDeleteOfBothSides();
    void accountDeleteOfTransferLine();
    void accountDeleteOfMultiple();
};

// Types 0 to 7 map to letters, with both multiples reading "M" and both transfer lines reading
// "x". Types 8 and -1 give an invalid QVariant.
void TestXItems::typeLetter_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QVariant>("letter");
    QTest::newRow("free") << 0 << QVariant(QString("U"));
    QTest::newRow("transfer") << 1 << QVariant(QString("X"));
    QTest::newRow("simple") << 2 << QVariant(QString("S"));
    QTest::newRow("account multiple") << 3 << QVariant(QString("M"));
    QTest::newRow("envelope multiple") << 4 << QVariant(QString("M"));
    QTest::newRow("envelope line") << 5 << QVariant(QString("m"));
    QTest::newRow("account-transfer line") << 6 << QVariant(QString("x"));
    QTest::newRow("envelope-transfer line") << 7 << QVariant(QString("x"));
    QTest::newRow("unknown") << 8 << QVariant();
    QTest::newRow("negative") << -1 << QVariant();
}

void TestXItems::typeLetter()
{
    // The item is created from a simple record, and the type is overwritten afterwards. The
    // expected letter therefore proves that getField reads the stored type on every call.
    QFETCH(qint32, type);
    QFETCH(QVariant, letter);
    XManager store;
    const qint32 xid = put(store, simple(1, 2, 0));
    XItem* item = store.item(xid);
    // The letter follows the record, whatever object reads it.
    store.mutableData(XItem::dataKey(), xid).type = type;
    const QVariant got = item->getField(XDataField::Type);
    // Checking validity first gives a clearer failure than a plain QVariant comparison when one
    // side is empty.
    QCOMPARE(got.isValid(), letter.isValid());
    QCOMPARE(got, letter);
}

void TestXItems::getField_data()
{
    // Amounts are cents and read as doubles divided by 100. Payment shows the size of a negative
    // amount and Deposit a positive one, and the other reads 0.0: -1250 gives Payment 12.5 and
    // Deposit 0.0, while 775 gives Deposit 7.75. Cleared flags read as int: NotCleared as 1 and
    // Cleared as 3. None, Balance, OtherSide and field 15 give an invalid QVariant.
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<XDataField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("account") << qint64(-1250) << XDataField::Account << QVariant(int(4));
    QTest::newRow("envelope") << qint64(-1250) << XDataField::Envelope << QVariant(int(7));
    QTest::newRow("date") << qint64(-1250) << XDataField::Date << QVariant(day0);
    QTest::newRow("account cleared") << qint64(-1250) << XDataField::ActClr << QVariant(int(1));
    QTest::newRow("envelope cleared") << qint64(-1250) << XDataField::EnvClr << QVariant(int(3));
    QTest::newRow("amount") << qint64(-1250) << XDataField::Amount << QVariant(-12.5);
    QTest::newRow("payment of a payment") << qint64(-1250) << XDataField::Payment << QVariant(12.5);
    QTest::newRow("deposit of a payment") << qint64(-1250) << XDataField::Deposit << QVariant(0.0);
    QTest::newRow("payment of a deposit") << qint64(775) << XDataField::Payment << QVariant(0.0);
    QTest::newRow("deposit of a deposit") << qint64(775) << XDataField::Deposit << QVariant(7.75);
    QTest::newRow("payment of zero") << qint64(0) << XDataField::Payment << QVariant(0.0);
    QTest::newRow("deposit of zero") << qint64(0) << XDataField::Deposit << QVariant(0.0);
    QTest::newRow("code") << qint64(0) << XDataField::Code << QVariant(QString("101"));
    QTest::newRow("memo") << qint64(0) << XDataField::Memo << QVariant(QString("weekly"));
    QTest::newRow("payee") << qint64(0) << XDataField::Pyto << QVariant(QString("Shop"));
    QTest::newRow("field 0") << qint64(0) << XDataField::None << QVariant();
    QTest::newRow("running balance") << qint64(0) << XDataField::Balance << QVariant();
    QTest::newRow("other side") << qint64(0) << XDataField::OtherSide << QVariant();
    QTest::newRow("beyond") << qint64(0) << XDataField(15) << QVariant();
}

void TestXItems::getField()
{
    QFETCH(qint64, amount);
    QFETCH(XDataField, field);
    QFETCH(QVariant, value);
    XManager store;
    XData d = simple(4, 7, amount);
    d.envCleared = Cleared;
    const qint32 xid = put(store, d);
    const QVariant got = store.item(xid)->getField(field);
    QCOMPARE(got.isValid(), value.isValid());
    // Also pins the variant's type, so a double where an int or a QString is expected fails even
    // if QVariant would call the values equal.
    if (value.isValid())
        QCOMPARE(got.typeId(), value.typeId());
    QCOMPARE(got, value);
}

void TestXItems::changeability_data()
{
    // One letter per field 0 to 16: Y changeable, N not.
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QString>("table");
    QTest::newRow("XXferItem") << 1 << "NNNNYYYYYYYYYNNYY";
    QTest::newRow("XSimpleItem") << 2 << "NNYYYYYYYYYYYNYYY";
    QTest::newRow("XActMultMomItem") << 3 << "NNYNYYNNNNYYYNNYY";
    QTest::newRow("XEnvMultMomItem") << 4 << "NNNYYNYNNNYYYNNYY";
    QTest::newRow("XActMultKidItem") << 5 << "NNNYNNYYYYNNYNYYY";
    QTest::newRow("XActMultKidXferItem") << 6 << "NNNNYYNYYYNNYNNYY";
    QTest::newRow("XEnvMultKidXferItem") << 7 << "NNNNNNYYYYNYYNNYY";
}

void TestXItems::changeability()
{
    // A simple record with only its type overwritten is enough to make store.item build the class
    // for that type.
    QFETCH(qint32, type);
    QFETCH(QString, table);
    XManager store;
    XData d = simple(1, 2, -500);
    d.type = type;
    const qint32 xid = put(store, d);
    XItem* item = store.item(xid);
    QCOMPARE(item->type(), type);
    QCOMPARE(QString(item->metaObject()->className()), QString(QTest::currentDataTag()));
    // A field number below the range is reported as not changeable.
    QVERIFY(!item->isFieldChangeable(XDataField(-1)));

    ChangeLog log(store);
    for (int field = 0; field < table.size(); ++field) {
        const bool changeable = table.at(field) == QLatin1Char('Y');
        QVERIFY2(item->isFieldChangeable(XDataField(field)) == changeable,
                 qPrintable(QString("field %1").arg(field)));
        if (changeable)
            continue;
        // A refused field is refused before anything is written or announced.
        const XData before = store.data(xid);
        // The value "7" is irrelevant, because the changeability check throws before the value is
        // parsed or written.
        QCOMPARE(thrown([&] { item->setField(XDataField(field), QVariant(QString("7"))); }),
                 QString("Attempt to change unchangeable field"));
        QVERIFY(sameRecord(store.data(xid), before));
    }
    // No refused field produced an announcement anywhere in the loop.
    QVERIFY(log.xids.isEmpty());
}

void TestXItems::setFieldWrites_data()
{
    // Payment stores the negated amount, while Deposit stores the sign as given, so "-4" gives
    // -4.0. Text starting with "=" is evaluated as a formula with commas and "$" ignored:
    // "=1,000+$5" gives 1005, and "=12.345*1" rounds to 12.35 cents. Code is cut to 15 units and
    // memo and payee to 63. A date text in ISO form is parsed, and other text yields a null QDate.
    QTest::addColumn<XDataField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<XDataField>("readField");
    QTest::addColumn<QVariant>("expected");
    const QString seventy(70, QLatin1Char('p'));
    QTest::newRow("payment text") << XDataField::Payment << QVariant(QString("20.50")) << XDataField::Amount
                                  << QVariant(-20.5);
    QTest::newRow("deposit text") << XDataField::Deposit << QVariant(QString("12.50")) << XDataField::Amount
                                  << QVariant(12.5);
    QTest::newRow("payment double") << XDataField::Payment << QVariant(3.25) << XDataField::Amount
                                    << QVariant(-3.25);
    QTest::newRow("payment rounds") << XDataField::Payment << QVariant(QString("=12.345*1"))
                                    << XDataField::Amount << QVariant(-12.35);
    QTest::newRow("payment formula") << XDataField::Payment << QVariant(QString("=2*(3+4)"))
                                     << XDataField::Amount << QVariant(-14.0);
    QTest::newRow("negative deposit")
        << XDataField::Deposit << QVariant(QString("-4")) << XDataField::Amount << QVariant(-4.0);
    QTest::newRow("amount formula") << XDataField::Amount << QVariant(QString("=1,000+$5"))
                                    << XDataField::Amount << QVariant(1005.0);
    QTest::newRow("account") << XDataField::Account << QVariant(8) << XDataField::Account << QVariant(8);
    QTest::newRow("envelope") << XDataField::Envelope << QVariant(9) << XDataField::Envelope << QVariant(9);
    QTest::newRow("date") << XDataField::Date << QVariant(QDate(2025, 1, 2)) << XDataField::Date
                          << QVariant(QDate(2025, 1, 2));
    QTest::newRow("date text") << XDataField::Date << QVariant(QString("2025-01-02")) << XDataField::Date
                               << QVariant(QDate(2025, 1, 2));
    QTest::newRow("date no date") << XDataField::Date << QVariant(QString("soon")) << XDataField::Date
                                  << QVariant(QDate());
    QTest::newRow("code") << XDataField::Code << QVariant(QString("1234")) << XDataField::Code
                          << QVariant(QString("1234"));
    QTest::newRow("code cut") << XDataField::Code << QVariant(QString("ABCDEFGHIJKLMNOPQRST"))
                              << XDataField::Code << QVariant(QString("ABCDEFGHIJKLMNO"));
    QTest::newRow("memo cut") << XDataField::Memo << QVariant(seventy) << XDataField::Memo
                              << QVariant(seventy.left(63));
    QTest::newRow("payee cut") << XDataField::Pyto << QVariant(seventy) << XDataField::Pyto
                               << QVariant(seventy.left(63));
    QTest::newRow("payee empty") << XDataField::Pyto << QVariant(QString()) << XDataField::Pyto
                                 << QVariant(QString(""));
}

void TestXItems::setFieldWrites()
{
    QFETCH(XDataField, field);
    QFETCH(QVariant, value);
    QFETCH(XDataField, readField);
    QFETCH(QVariant, expected);
    XManager store;
    const qint32 xid = put(store, simple(1, 2, -1250));
    const XData original = store.data(xid);
    XItem* item = store.item(xid);
    ChangeLog log(store);
    // Every row changes the record, so exactly one announcement carrying the original record is
    // expected.
    item->setField(field, value);
    QCOMPARE(item->getField(readField), expected);
    QCOMPARE(log.xids, QList<qint32>{xid});
    QVERIFY(sameRecord(log.befores.first(), original));
    // The stored cents must agree with the double read back, e.g. -20.5 must be stored as -2050.
    if (readField == XDataField::Amount)
        QCOMPARE(store.data(xid).amount, qint64(qRound64(expected.toDouble() * 100)));
}

void TestXItems::clearedRule_data()
{
    // The flag values are 1 uncleared, 2 pending and 3 cleared. Marking an uncleared record with 2
    // or 3 stores 2. Writing 1 always unmarks. Marking an already marked record leaves its value.
    // A value that differs from the stored one is announced even when the rule keeps the stored
    // flag. Rewriting the stored value itself (1 over 1, 3 over 3) announces nothing.
    QTest::addColumn<XDataField>("field");
    QTest::addColumn<qint32>("initial");
    QTest::addColumn<int>("value");
    QTest::addColumn<qint32>("expected");
    QTest::addColumn<bool>("announced");
    QTest::newRow("uncleared marked 3") << XDataField::ActClr << 1 << 3 << 2 << true;
    QTest::newRow("uncleared marked 2") << XDataField::EnvClr << 1 << 2 << 2 << true;
    QTest::newRow("pending unmarked") << XDataField::ActClr << 2 << 1 << 1 << true;
    QTest::newRow("cleared unmarked") << XDataField::EnvClr << 3 << 1 << 1 << true;
    QTest::newRow("cleared marked 2 stays") << XDataField::ActClr << 3 << 2 << 3 << true;
    QTest::newRow("pending marked 3 stays") << XDataField::EnvClr << 2 << 3 << 2 << true;
    QTest::newRow("uncleared marked 1") << XDataField::ActClr << 1 << 1 << 1 << false;
    QTest::newRow("cleared marked 3") << XDataField::EnvClr << 3 << 3 << 3 << false;
}

void TestXItems::clearedRule()
{
    QFETCH(XDataField, field);
    QFETCH(qint32, initial);
    QFETCH(int, value);
    QFETCH(qint32, expected);
    QFETCH(bool, announced);
    XManager store;
    XData d = simple(1, 2, -100);
    // Both flags start equal, so the check on the untouched side can compare against initial.
    d.actCleared = initial;
    d.envCleared = initial;
    const qint32 xid = put(store, d);
    ChangeLog log(store);
    store.item(xid)->setField(field, value);
    const XData& now = store.data(xid);
    QCOMPARE(field == XDataField::ActClr ? now.actCleared : now.envCleared, expected);
    // The other side is untouched.
    QCOMPARE(field == XDataField::ActClr ? now.envCleared : now.actCleared, initial);
    QCOMPARE(log.xids.size(), announced ? 1 : 0);
}

void TestXItems::silentWrites_data()
{
    // Values equal to what is stored change nothing and announce nothing. Payment "12.50" maps to
    // the stored -1250, and Amount -12.5 to the same cents. OtherSide and field 20 have no stored
    // value to write, and the test fails if setField throws for them.
    QTest::addColumn<XDataField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("same payee") << XDataField::Pyto << QVariant(QString("Shop"));
    QTest::newRow("same amount") << XDataField::Amount << QVariant(-12.5);
    QTest::newRow("same payment") << XDataField::Payment << QVariant(QString("12.50"));
    QTest::newRow("same date") << XDataField::Date << QVariant(day0);
    QTest::newRow("same account") << XDataField::Account << QVariant(1);
    QTest::newRow("other side field") << XDataField::OtherSide << QVariant(QString("x"));
    QTest::newRow("field beyond") << XDataField(20) << QVariant(QString("x"));
}

void TestXItems::silentWrites()
{
    QFETCH(XDataField, field);
    QFETCH(QVariant, value);
    XManager store;
    const qint32 xid = put(store, simple(1, 2, -1250));
    const XData before = store.data(xid);
    ChangeLog log(store);
    // Called outside thrown, so any exception here fails the test.
    store.item(xid)->setField(field, value);
    QVERIFY(sameRecord(store.data(xid), before));
    QVERIFY(log.xids.isEmpty());
}

void TestXItems::recordTexts_data()
{
    // Each control unit becomes one space: U+0000 to U+001F, U+007F to U+009F, and the line and
    // paragraph separators U+2028 and U+2029. Every other unit is kept, including the no-break and
    // figure spaces. The code array holds 15 units of text followed by a zero, so an 18-unit text
    // keeps "0123456789abcde". A shorter or empty text written over a 15-unit one must leave no
    // trace of it.
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("printable ASCII, from the space to the tilde")
        << QString() << QStringLiteral(" !09AZaz~") << QStringLiteral(" !09AZaz~");
    QTest::newRow("ASCII controls") << QString()
                                    << QStringLiteral("A\tB\nC\rD\x01"
                                                      "E\x1F")
                                    << QStringLiteral("A B C D E ");
    QTest::newRow("delete and the controls above it")
        << QString() << QString::fromUtf16(u"a\u007Fb\u0080c\u0085d\u009F") << QStringLiteral("a b c d ");
    QTest::newRow("letters, signs and spaces beyond ASCII")
        << QString() << QString::fromUtf16(u"\u00A0\u00E9\u65E5\u2007\u00A7")
        << QString::fromUtf16(u"\u00A0\u00E9\u65E5\u2007\u00A7");
    // What a paste from a word processor or a web page brings: a line or paragraph break.
    QTest::newRow("line and paragraph separators")
        << QString() << QString::fromUtf16(u"a\u2028b\u2029c") << QStringLiteral("a b c");
    QTest::newRow("cut to one unit less than the array")
        << QString() << QStringLiteral("0123456789abcdefgh") << QStringLiteral("0123456789abcde");
    QTest::newRow("a shorter text over a longer one")
        << QStringLiteral("0123456789abcde") << QStringLiteral("ab") << QStringLiteral("ab");
    QTest::newRow("an empty text over a longer one")
        << QStringLiteral("0123456789abcde") << QString() << QString();
}

// A record's text is one line, cut to its array and followed by zeros to the array's end.
void TestXItems::recordTexts()
{
    QFETCH(QString, earlier);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    XData d;
    // Writing earlier first leaves the array dirty, so the second write must clear whatever the
    // new text does not cover.
    XData::setText(d.code, earlier);
    XData::setText(d.code, text);
    QCOMPARE(XData::text(d.code), kept);
    // Every unit from the end of the kept text up to codeSize must be zero, not only the first one
    // after the text.
    for (int i = int(kept.size()); i < XData::codeSize; ++i)
        QCOMPARE(int(d.code[i]), 0);
}

void TestXItems::invalidAfterSetField()
{
    // The change stays written and announced; the caller learns of the broken shape.
    XManager store;
    // Account is changeable for a simple, but -1 leaves the record without an account, which
    // validity reports as invalid. The shape check runs only after the write and its announcement.
    const qint32 xid = put(store, simple(1, 2, -1250));
    ChangeLog log(store);
    QCOMPARE(thrown([&] { store.item(xid)->setField(XDataField::Account, -1); }),
             QString("Invalid item after public setField"));
    QCOMPARE(store.data(xid).account, -1);
    QCOMPARE(log.xids, QList<qint32>{xid});
}

void TestXItems::validity_data()
{
    // Message is what isValid throws, and an empty message means it returned normally. A broken
    // simple answers false without throwing. Every broken row for the other types throws "<class>
    // is invalid." A broken line reports its own class even when the multiple is the item asked.
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");
    QTest::newRow("simple") << "simple" << true << "";
    QTest::newRow("simple without account") << "simple no account" << false << "";
    QTest::newRow("simple without envelope") << "simple no envelope" << false << "";
    QTest::newRow("transfer") << "transfer" << true << "";
    QTest::newRow("envelope transfer") << "transfer envelopes" << true << "";
    QTest::newRow("transfer without ids") << "transfer no ids" << false << "XXferItem is invalid.";
    QTest::newRow("transfer unbalanced") << "transfer unbalanced" << false << "XXferItem is invalid.";
    QTest::newRow("account multiple") << "act mult" << true << "";
    QTest::newRow("account multiple with envelope")
        << "act mult envelope" << false << "XActMultMomItem is invalid.";
    QTest::newRow("account multiple sum") << "act mult sum" << false << "XActMultMomItem is invalid.";
    QTest::newRow("account multiple line type")
        << "act mult type 7 line" << false << "XActMultMomItem is invalid.";
    QTest::newRow("account multiple bad line")
        << "act mult bad line" << false << "XActMultKidItem is invalid.";
    QTest::newRow("envelope multiple") << "env mult" << true << "";
    QTest::newRow("envelope multiple with account")
        << "env mult account" << false << "XEnvMultMomItem is invalid.";
    QTest::newRow("envelope multiple sum") << "env mult sum" << false << "XEnvMultMomItem is invalid.";
    QTest::newRow("envelope multiple bad line")
        << "env mult bad line" << false << "XEnvMultKidXferItem is invalid.";
    QTest::newRow("envelope line with account") << "kid5 account" << false << "XActMultKidItem is invalid.";
    QTest::newRow("account-transfer line with envelope")
        << "kid6 envelope" << false << "XActMultKidXferItem is invalid.";
    QTest::newRow("account-transfer line without account")
        << "kid6 no account" << false << "XActMultKidXferItem is invalid.";
    QTest::newRow("envelope-transfer line without envelope")
        << "kid7 no envelope" << false << "XEnvMultKidXferItem is invalid.";
}

void TestXItems::validity()
{
    QFETCH(QString, shape);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    XManager store;
    // Returns the stored record by reference, so each assignment edits the store directly, with no
    // checks and no announcement.
    auto edit = [&](qint32 xid) -> XData& { return store.mutableData(XItem::dataKey(), xid); };
    qint32 subject = -1;
    if (shape.startsWith("simple")) {
        subject = put(store, simple(1, 2, -100));
        if (shape == "simple no account")
            edit(subject).account = -1;
        if (shape == "simple no envelope")
            edit(subject).envelope = -1;
    } else if (shape.startsWith("transfer")) {
        const Transfer t = putTransfer(store);
        subject = t.pay;
        if (shape == "transfer envelopes") {
            // record() resets xid and counterpart to -1, so both are restored after the whole
            // payment record is replaced. The replaced side names envelope 5 and no account, and
            // the row expects that to be valid.
            edit(t.pay) = record(Xfer, -1, 5, -1000);
            edit(t.pay).xid = t.pay;
            edit(t.pay).counterpart = t.dep;
        }
        if (shape == "transfer no ids")
            edit(t.pay).account = -1;
        if (shape == "transfer unbalanced")
            edit(t.dep).amount = 999;
    } else if (shape.startsWith("act mult")) {
        const ActMultRecs m = putActMult(store);
        subject = m.mom;
        if (shape == "act mult envelope")
            edit(m.mom).envelope = 3;
        if (shape == "act mult sum")
            edit(m.mom).amount = -1701;
        if (shape == "act mult type 7 line")
            edit(m.kid3).type = EnvMultKidXfer;
        if (shape == "act mult bad line")
            edit(m.kid1).account = 6;
    } else if (shape.startsWith("env mult")) {
        const EnvMultRecs m = putEnvMult(store);
        subject = m.mom;
        if (shape == "env mult account")
            edit(m.mom).account = 1;
        if (shape == "env mult sum")
            edit(m.mom).amount = 500;
        if (shape == "env mult bad line")
            edit(m.kid2).envelope = -1;
    } else {
        const ActMultRecs a = putActMult(store);
        const EnvMultRecs e = putEnvMult(store);
        if (shape == "kid5 account") {
            subject = a.kid1;
            edit(subject).account = 1;
        } else if (shape == "kid6 envelope") {
            subject = a.xfer;
            edit(subject).envelope = 2;
        } else if (shape == "kid6 no account") {
            subject = a.xfer;
            edit(subject).account = -1;
        } else {
            subject = e.kid1;
            edit(subject).envelope = -1;
        }
    }
    XItem* item = store.item(subject);
    // answer stays false when isValid throws, which is why every throwing row expects false.
    bool answer = false;
    const QString got = thrown([&] { answer = item->isValid(); });
    QCOMPARE(got, message);
    QCOMPARE(answer, valid);
}

void TestXItems::transferAmount_data()
{
    // Whichever side is edited, the other is rewritten as its negation. Writing Amount -3.0 on the
    // deposit side makes the deposit -300 and the payment +300, so the two sides trade their
    // signs.
    QTest::addColumn<bool>("editDeposit");
    QTest::addColumn<XDataField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("payAmount");
    QTest::addColumn<qint64>("depAmount");
    QTest::newRow("payment amount") << false << XDataField::Amount << QVariant(-25.0) << qint64(-2500)
                                    << qint64(2500);
    QTest::newRow("payment field") << false << XDataField::Payment << QVariant(QString("25")) << qint64(-2500)
                                   << qint64(2500);
    QTest::newRow("deposit field") << true << XDataField::Deposit << QVariant(QString("7.5")) << qint64(-750)
                                   << qint64(750);
    QTest::newRow("sign turned") << true << XDataField::Amount << QVariant(-3.0) << qint64(300)
                                 << qint64(-300);
}

void TestXItems::transferAmount()
{
    QFETCH(bool, editDeposit);
    QFETCH(XDataField, field);
    QFETCH(QVariant, value);
    QFETCH(qint64, payAmount);
    QFETCH(qint64, depAmount);
    XManager store;
    const Transfer t = putTransfer(store);
    // other is the side that setField updates from the edited side.
    const qint32 edited = editDeposit ? t.dep : t.pay;
    const qint32 other = editDeposit ? t.pay : t.dep;
    ChangeLog log(store);
    store.item(edited)->setField(field, value);
    QCOMPARE(store.data(t.pay).amount, payAmount);
    QCOMPARE(store.data(t.dep).amount, depAmount);
    // The other side is announced from inside the edited side's change, so it comes first.
    QCOMPARE(log.xids, (QList<qint32>{other, edited}));
    // The first logged before record is the other side's, holding its old amount of +1000 or
    // -1000.
    QCOMPARE(log.befores.first().amount, editDeposit ? qint64(-1000) : qint64(1000));
}

void TestXItems::transferDates_data()
{
    // depStart is the deposit's starting offset from day0. The rule under test: the deposit may
    // not be dated before the payment. Moving the payment later drags the deposit along, moving
    // the deposit earlier drags the payment, and moves in the other direction leave the other side
    // alone.
    QTest::addColumn<int>("depStart");
    QTest::addColumn<bool>("editDeposit");
    QTest::addColumn<XDataField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("payDay");
    QTest::addColumn<int>("depDay");
    QTest::newRow("payment later drags deposit")
        << 0 << false << XDataField::Date << QVariant(day0.addDays(5)) << 5 << 5;
    QTest::newRow("payment earlier leaves deposit")
        << 0 << false << XDataField::Date << QVariant(day0.addDays(-5)) << -5 << 0;
    QTest::newRow("deposit earlier drags payment")
        << 0 << true << XDataField::Date << QVariant(day0.addDays(-5)) << -5 << -5;
    QTest::newRow("deposit later leaves payment")
        << 0 << true << XDataField::Date << QVariant(day0.addDays(5)) << 0 << 5;
    QTest::newRow("amount change keeps later deposit")
        << 3 << false << XDataField::Amount << QVariant(-20.0) << 0 << 3;
    // The edited side turns into the deposit; it may not stay before the new payment.
    QTest::newRow("payment turned deposit") << 3 << false << XDataField::Amount << QVariant(10.0) << 3 << 3;
}

void TestXItems::transferDates()
{
    QFETCH(int, depStart);
    QFETCH(bool, editDeposit);
    QFETCH(XDataField, field);
    QFETCH(QVariant, value);
    QFETCH(int, payDay);
    QFETCH(int, depDay);
    XManager store;
    const Transfer t = putTransfer(store, day0, day0.addDays(depStart));
    // In the last row the payment at day 0 becomes a +10.00 deposit, while the old deposit at day
    // 3 becomes the payment. The new deposit is therefore moved to day 3.
    store.item(editDeposit ? t.dep : t.pay)->setField(field, value);
    QCOMPARE(store.data(t.pay).date, day0.addDays(payDay));
    QCOMPARE(store.data(t.dep).date, day0.addDays(depDay));
    // The sides balance again after every edit in these rows.
    QCOMPARE(store.data(t.pay).amount, -store.data(t.dep).amount);
}

void TestXItems::actMultTotalWrittenLast()
{
    XManager store;
    const ActMultRecs m = putActMult(store);
    ChangeLog log(store);
    // "15" on a payment field stores -1500 on the envelope line.
    store.item(m.kid1)->setField(XDataField::Payment, QString("15"));
    // -15.00 + (-5.00) + (-2.00)
    QCOMPARE(store.data(m.mom).amount, qint64(-2200));
    // The multiple's change is announced from inside the line's change, so it is logged first, as
    // a transfer's other side is.
    QCOMPARE(log.xids, (QList<qint32>{m.mom, m.kid1}));
    QCOMPARE(log.befores.first().amount, qint64(-1700));
    QVERIFY(store.item(m.mom)->isValid());

    // A change of the transfer line's amount enters the total negated.
    log.xids.clear();
    // 7.00 on the transfer line enters the total as -700: -1500 - 700 - 200 = -2400.
    store.item(m.xfer)->setField(XDataField::Amount, 7.0);
    QCOMPARE(store.data(m.mom).amount, qint64(-2400));
    QCOMPARE(log.xids, (QList<qint32>{m.mom, m.xfer}));

    // A line change that leaves the total alone does not touch the multiple.
    log.xids.clear();
    store.item(m.kid3)->setField(XDataField::Pyto, QString("Water"));
    QCOMPARE(log.xids, QList<qint32>{m.kid3});
}

void TestXItems::actMultPayeeRewritesMemos()
{
    XManager store;
    const ActMultRecs m = putActMult(store);
    ChangeLog log(store);
    // The multiple's payee is copied into every line's memo, and each line announces its own
    // change.
    store.item(m.mom)->setField(XDataField::Pyto, QString("Lease"));
    for (const qint32 kid : {m.kid1, m.xfer, m.kid3})
        QCOMPARE(store.item(kid)->getField(XDataField::Memo), QVariant(QString("Lease")));
    // Every line announced, then the multiple; its unchanged total is not rewritten.
    QCOMPARE(log.xids, (QList<qint32>{m.kid1, m.xfer, m.kid3, m.mom}));
    QCOMPARE(store.data(m.mom).amount, qint64(-1700));
}

void TestXItems::actMultDates_data()
{
    QTest::addColumn<qint64>("xferAmount");
    QTest::addColumn<int>("momDay");
    QTest::addColumn<int>("xferDay");
    // A positive transfer-line amount is a deposit into the other account: it may not stay
    // before the multiple's payment; a negative one may not come after the multiple.
    QTest::newRow("deposit line, multiple later") << qint64(500) << 5 << 5;
    QTest::newRow("deposit line, multiple earlier") << qint64(500) << -5 << 0;
    QTest::newRow("payment line, multiple later") << qint64(-500) << 5 << 0;
    QTest::newRow("payment line, multiple earlier") << qint64(-500) << -5 << -5;
}

void TestXItems::actMultDates()
{
    QFETCH(qint64, xferAmount);
    QFETCH(int, momDay);
    QFETCH(int, xferDay);
    XManager store;
    // Keeps the total equal to the lines' sum for either sign: xfer 500 gives -1700, and xfer -500
    // gives -1200 + 500 = -700.
    const ActMultRecs m = putActMult(store, xferAmount, -1200 - xferAmount);
    store.item(m.mom)->setField(XDataField::Date, day0.addDays(momDay));
    // Envelope lines always take the multiple's new date. Only the transfer line's date follows
    // the before-or-after rule.
    QCOMPARE(store.data(m.kid1).date, day0.addDays(momDay));
    QCOMPARE(store.data(m.kid3).date, day0.addDays(momDay));
    QCOMPARE(store.data(m.xfer).date, day0.addDays(xferDay));
}

void TestXItems::envMultSync()
{
    XManager store;
    const EnvMultRecs m = putEnvMult(store);
    ChangeLog log(store);
    // Deposit "4" stores +400 on kid2, so the total becomes -(300 + 400) = -700.
    store.item(m.kid2)->setField(XDataField::Deposit, QString("4"));
    QCOMPARE(store.data(m.mom).amount, qint64(-700));
    QCOMPARE(log.xids, (QList<qint32>{m.mom, m.kid2}));
    QVERIFY(store.item(m.mom)->isValid());

    log.xids.clear();
    // Both the date and the payee of the multiple reach every line. Each of the two setField calls
    // announces the two lines and then the multiple, which gives the six entries below.
    store.item(m.mom)->setField(XDataField::Date, day0.addDays(-3));
    store.item(m.mom)->setField(XDataField::Pyto, QString("Move"));
    for (const qint32 kid : {m.kid1, m.kid2}) {
        QCOMPARE(store.data(kid).date, day0.addDays(-3));
        QCOMPARE(store.item(kid)->getField(XDataField::Memo), QVariant(QString("Move")));
    }
    QCOMPARE(log.xids, (QList<qint32>{m.kid1, m.kid2, m.mom, m.kid1, m.kid2, m.mom}));
}

void TestXItems::lineSyncsItsMultiple()
{
    // A multiple loaded with a stale total and stale lines is put right by any line's sync,
    // once: the line's own changes re-enter the multiple's sync, which returns at once.
    XManager store;
    const ActMultRecs m = putActMult(store);
    XData& mom = store.mutableData(XItem::dataKey(), m.mom);
    mom.amount = 0;
    mom.date = day0.addDays(2);
    ChangeLog log(store);
    // Called on a line directly, not through setField. The multiple's date wins over the lines'
    // dates, while its total is rebuilt from the lines: -1000 - 500 - 200 = -1700.
    store.item(m.kid3)->syncLinked();
    QCOMPARE(store.data(m.mom).amount, qint64(-1700));
    QCOMPARE(store.data(m.kid1).date, day0.addDays(2));
    QCOMPARE(store.data(m.kid3).date, day0.addDays(2));
    QCOMPARE(store.data(m.xfer).date, day0.addDays(2));
    // Each line and the multiple appear once, which shows the re-entrant sync did not repeat.
    QCOMPARE(log.xids, (QList<qint32>{m.kid1, m.xfer, m.kid3, m.mom}));
}

void TestXItems::kidAccess_data()
{
    // actKid accepts the multiple's envelope lines and its account-transfer line. envKid accepts
    // envelope-transfer lines. A line of the wrong type gets the type error even when it belongs
    // to another multiple, so the type error wins over the ownership error.
    QTest::addColumn<bool>("envelopeSide");
    QTest::addColumn<QString>("kid");
    QTest::addColumn<QString>("message");
    QTest::newRow("envelope line") << false << "act kid1"
                                   << "";
    QTest::newRow("account-transfer line") << false << "act xfer"
                                           << "";
    QTest::newRow("envelope-transfer line as act kid") << false << "env kid1"
                                                       << "Act Mult kid is wrong type.";
    QTest::newRow("other multiple's line") << false << "other act kid"
                                           << "Attempt to fetch child from wrong mult mom.";
    QTest::newRow("env kid") << true << "env kid1"
                             << "";
    QTest::newRow("envelope line as env kid") << true << "act kid1"
                                              << "Env Mult kid is wrong type.";
    QTest::newRow("other multiple's env kid") << true << "other env kid"
                                              << "Attempt to fetch child from wrong mult mom.";
}

void TestXItems::kidAccess()
{
    QFETCH(bool, envelopeSide);
    QFETCH(QString, kid);
    QFETCH(QString, message);
    XManager store;
    const ActMultRecs a = putActMult(store);
    const EnvMultRecs e = putEnvMult(store);
    // A second multiple of each kind provides lines that have the right type but the wrong parent.
    const ActMultRecs a2 = putActMult(store);
    const EnvMultRecs e2 = putEnvMult(store);
    const QMap<QString, qint32> kids{{"act kid1", a.kid1},
                                     {"act xfer", a.xfer},
                                     {"env kid1", e.kid1},
                                     {"other act kid", a2.kid3},
                                     {"other env kid", e2.kid2}};
    XItem* mom = store.item(envelopeSide ? e.mom : a.mom);
    const qint32 xid = kids.value(kid);
    XItem* got = nullptr;
    QCOMPARE(thrown([&] { got = envelopeSide ? mom->envKid(xid) : mom->actKid(xid); }), message);
    // On success the accessor returns the same object that store.item returns for that xid.
    if (message.isEmpty())
        QCOMPARE(got, store.item(xid));
}

void TestXItems::accountGroupRefused_data()
{
    // Account 9 stands for an account group. Moving a simple or a multiple into it is refused, and
    // so is any change to a simple already in it, its memo included. When the group record is
    // reached only through a transfer's other side or a line's multiple, the amount edits in these
    // rows are refused. The memo and payee edits in these rows go through.
    QTest::addColumn<QString>("shape");
    QTest::addColumn<XDataField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("refused");
    QTest::newRow("simple into group") << "simple" << XDataField::Account << QVariant(9) << true;
    QTest::newRow("simple into account") << "simple" << XDataField::Account << QVariant(2) << false;
    QTest::newRow("simple amount") << "simple" << XDataField::Amount << QVariant(-3.0) << false;
    QTest::newRow("simple in group, amount")
        << "simple in group" << XDataField::Payment << QVariant(QString("3")) << true;
    QTest::newRow("simple in group, out") << "simple in group" << XDataField::Account << QVariant(2) << true;
    QTest::newRow("simple in group, memo")
        << "simple in group" << XDataField::Memo << QVariant(QString("x")) << true;
    QTest::newRow("account multiple into group") << "act mult" << XDataField::Account << QVariant(9) << true;
    QTest::newRow("transfer, other side in group")
        << "transfer" << XDataField::Amount << QVariant(-4.0) << true;
    QTest::newRow("transfer, other side in group, memo")
        << "transfer" << XDataField::Memo << QVariant(QString("x")) << false;
    QTest::newRow("line of a multiple in group") << "line" << XDataField::Amount << QVariant(-4.0) << true;
    QTest::newRow("line of a multiple in group, payee")
        << "line" << XDataField::Pyto << QVariant(QString("x")) << false;
}

void TestXItems::accountGroupRefused()
{
    QFETCH(QString, shape);
    QFETCH(XDataField, field);
    QFETCH(QVariant, value);
    QFETCH(bool, refused);
    XManager store;
    // The check is a predicate over account ids, so only id 9 counts as a group here.
    store.setAccountGroupCheck([](qint32 id) { return id == 9; });
    qint32 subject = -1;
    if (shape == "simple") {
        subject = put(store, simple(1, 2, -100));
    } else if (shape == "simple in group") {
        subject = put(store, simple(9, 2, -100));
    } else if (shape == "act mult") {
        subject = putActMult(store).mom;
    } else if (shape == "transfer") {
        const Transfer t = putTransfer(store);
        store.mutableData(XItem::dataKey(), t.dep).account = 9;
        subject = t.pay;
    } else {
        const ActMultRecs m = putActMult(store);
        store.mutableData(XItem::dataKey(), m.mom).account = 9;
        subject = m.kid1;
    }
    QList<XData> before;
    // Snapshot of every slot, so a refusal can be shown to have written nothing anywhere, linked
    // records included.
    for (qint32 xid = 0; xid < store.slotCount(); ++xid)
        before.append(store.data(xid));
    ChangeLog log(store);
    const QString message = thrown([&] { store.item(subject)->setField(field, value); });
    QCOMPARE(message, refused ? QString("XItem cannot be in Account Group") : QString());
    if (!refused) {
        // An accepted write must announce at least one change, which proves the write took place.
        QVERIFY(!log.xids.isEmpty());
        return;
    }
    // Refused before anything was written, so no tree has booked anything.
    QVERIFY(log.xids.isEmpty());
    for (qint32 xid = 0; xid < store.slotCount(); ++xid)
        QVERIFY(sameRecord(store.data(xid), before.at(xid)));
}

void TestXItems::directWrites()
{
    XManager store;
    const qint32 xid = put(store, simple(1, 2, -100));
    XItem* item = store.item(xid);
    ChangeLog log(store);
    const QString seventy(70, QLatin1Char('b'));
    // These setters write the import fields directly, with no announcement. The bank payee is cut
    // to 63 units like the payee.
    item->markImported();
    item->setBankDate(QDate(2024, 4, 1));
    item->setBankPyto(seventy);
    QVERIFY(store.data(xid).imported);
    QCOMPARE(store.data(xid).bankDate, QDate(2024, 4, 1));
    QCOMPARE(XData::text(store.data(xid).bankPyto), seventy.left(63));
    item->setBankPyto("ACME");
    QCOMPARE(XData::text(store.data(xid).bankPyto), QString("ACME"));
    // Writing "ACME" over the 63-unit text zeros the units after it, so index 5 holds no leftover
    // 'b'.
    QCOMPARE(store.data(xid).bankPyto[5], char16_t(0));
    QVERIFY(log.xids.isEmpty());
}

void TestXItems::hasKidInEnvelope_data()
{
    QTest::addColumn<bool>("envelopeMultiple");
    QTest::addColumn<qint32>("envelope");
    QTest::addColumn<bool>("withDescendants");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("message");
    // Envelopes: 1 and 3 below the root, 2 below 1, 4 below 3, 5 below the root. The
    // account multiple's envelope lines name 2 and 4.
    QTest::newRow("own envelope") << false << 2 << false << true << "";
    QTest::newRow("parent alone") << false << 1 << false << false << "";
    QTest::newRow("parent with descendants") << false << 1 << true << true << "";
    QTest::newRow("other parent with descendants") << false << 3 << true << true << "";
    QTest::newRow("root with descendants") << false << 0 << true << true << "";
    QTest::newRow("root alone") << false << 0 << false << false << "";
    QTest::newRow("unused envelope") << false << 5 << true << false << "";
    // An id missing from the envelope list throws rather than answering false.
    QTest::newRow("unknown envelope") << false << 9 << false << false << "Error: Bad Envelope id";
    // Only envelope lines of an account multiple count.
    QTest::newRow("envelope-transfer lines") << true << 2 << true << false << "";
}

void TestXItems::hasKidInEnvelope()
{
    QFETCH(bool, envelopeMultiple);
    QFETCH(qint32, envelope);
    QFETCH(bool, withDescendants);
    QFETCH(bool, expected);
    QFETCH(QString, message);
    EnvelopeList envelopes;
    // insertEnvelope returns the new envelope's id, numbered 1 to 5 in insertion order, and builds
    // the tree described above.
    QCOMPARE(envelopes.insertEnvelope(0, 0), 1);
    QCOMPARE(envelopes.insertEnvelope(1, 0), 2);
    QCOMPARE(envelopes.insertEnvelope(0, 1), 3);
    QCOMPARE(envelopes.insertEnvelope(3, 0), 4);
    QCOMPARE(envelopes.insertEnvelope(0, 2), 5);
    XManager store;
    const ActMultRecs a = putActMult(store);
    const EnvMultRecs e = putEnvMult(store);
    XItem* mom = store.item(envelopeMultiple ? e.mom : a.mom);
    // Starts at the opposite of the expected value, so an answer that is never written cannot
    // pass.
    bool got = !expected;
    QCOMPARE(thrown([&] { got = mom->hasKidInEnvelope(envelope, withDescendants, envelopes); }), message);
    if (message.isEmpty())
        QCOMPARE(got, expected);
}

void TestXItems::erase_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QList<qint32>>("live");
    QTest::addColumn<qint64>("momAmount");
    QTest::addColumn<QList<qint32>>("freed");
    // Slots: 0 simple; 1, 2 transfer; 3 account multiple with lines 4, 5 (transfer line), 6;
    // 7 envelope multiple with lines 8, 9.
    QTest::newRow("simple") << "simple" << QList<qint32>{1, 2, 3, 4, 5, 6, 7, 8, 9} << qint64(0)
                            << QList<qint32>{0};
    QTest::newRow("transfer side") << "transfer" << QList<qint32>{0, 3, 4, 5, 6, 7, 8, 9} << qint64(0)
                                   << QList<qint32>{2, 1};
    QTest::newRow("envelope line") << "act kid" << QList<qint32>{0, 1, 2, 3, 5, 6, 7, 8, 9} << qint64(-700)
                                   << QList<qint32>{4};
    QTest::newRow("transfer line") << "act xfer" << QList<qint32>{0, 1, 2, 3, 4, 6, 7, 8, 9} << qint64(-1200)
                                   << QList<qint32>{5};
    QTest::newRow("account multiple")
        << "act mom" << QList<qint32>{0, 1, 2, 7, 8, 9} << qint64(0) << QList<qint32>{4, 5, 6, 3};
    QTest::newRow("envelope-transfer line")
        << "env kid" << QList<qint32>{0, 1, 2, 3, 4, 5, 6, 7, 9} << qint64(-200) << QList<qint32>{8};
    QTest::newRow("envelope multiple")
        << "env mom" << QList<qint32>{0, 1, 2, 3, 4, 5, 6} << qint64(0) << QList<qint32>{8, 9, 7};
}

void TestXItems::erase()
{
    QFETCH(QString, target);
    QFETCH(QList<qint32>, live);
    QFETCH(qint64, momAmount);
    QFETCH(QList<qint32>, freed);
    XManager store;
    // The xids ignored here are the slots 0 to 9 that the targets map and the rows list.
    put(store, simple(1, 2, -100));
    putTransfer(store);
    putActMult(store);
    putEnvMult(store);
    const QMap<QString, qint32> targets{{"simple", 0},  {"transfer", 1}, {"act kid", 4}, {"act xfer", 5},
                                        {"act mom", 3}, {"env kid", 8},  {"env mom", 7}};
    store.deleteItem(store.item(targets.value(target)));

    QList<qint32> nowLive;
    for (qint32 xid = 0; xid < store.slotCount(); ++xid) {
        const XData& d = store.data(xid);
        if (!d.isFree()) {
            nowLive.append(xid);
            continue;
        }
        // An emptied record keeps only its XID.
        QVERIFY(sameRecord(d, XData(xid)));
    }
    QCOMPARE(nowLive, live);
    // The free list must hold the xids in the order they were freed.
    QCOMPARE(store.freeXidList(), freed);
    const qint32 mom = target.startsWith("env") ? 7 : 3;
    // Rows with a zero momAmount leave no surviving multiple whose total changed.
    if (momAmount != 0) {
        QCOMPARE(store.data(mom).amount, momAmount);
        QVERIFY(store.item(mom)->isValid());
    }
}

void TestXItems::accountDeleteKeepsOtherSide()
{
    XManager store;
    const Transfer t = putTransfer(store, day0, day0.addDays(2));
    // The deposit side gets cleared status, a bank match and texts, to show that all of them
    // survive the conversion.
    XData& dep = store.mutableData(XItem::dataKey(), t.dep);
    dep.actCleared = Cleared;
    dep.bankDate = day0.addDays(4);
    XData::setText(dep.code, "77");
    XData::setText(dep.memo, "savings");
    XData::setText(dep.pyto, "From checking");
    XData::setText(dep.bankPyto, "XFER");
    dep.imported = true;
    // Account 1 holds the payment side. The deposit side in account 2 must remain on its own.
    store.accountDeleted(1);

    XFilterAccount inAccount2(2);
    // The only record left in account 2 has become a Simple in envelope 0. It keeps its amount,
    // date, account cleared flag, texts and bank fields, and its envelope cleared flag is
    // NotCleared.
    const XIndex rows = store.query(XTotalKind::NoTotal, inAccount2, XSortSpec(), XNameMaps());
    QCOMPARE(rows.size(), 1);
    const XData& kept = store.data(rows.first().xid);
    QCOMPARE(kept.type, qint32(Simple));
    QCOMPARE(kept.envelope, 0);
    QCOMPARE(kept.amount, qint64(1000));
    QCOMPARE(kept.date, day0.addDays(2));
    QCOMPARE(kept.actCleared, qint32(Cleared));
    QCOMPARE(kept.envCleared, qint32(NotCleared));
    QCOMPARE(XData::text(kept.code), QString("77"));
    QCOMPARE(XData::text(kept.memo), QString("savings"));
    QCOMPARE(XData::text(kept.pyto), QString("From checking"));
    // It stays matched to its bank record.
    QCOMPARE(kept.bankDate, day0.addDays(4));
    QCOMPARE(XData::text(kept.bankPyto), QString("XFER"));
    QVERIFY(kept.imported);
    // The payment side's slot has been freed, leaving nothing in account 1.
    QCOMPARE(store.data(t.pay).type, 0);
    XFilterAccount inAccount1(1);
    QCOMPARE(store.sum(inAccount1), qint64(0));
    // The store's account-delete flag is clear again once accountDeleted returns.
    QVERIFY(!store.inAccountDelete);
}

void TestXItems::accountDeleteOfBothSides()
{
    // Both sides in the account going away: nothing of the transfer may stay behind in it.
    XManager store;
    const Transfer t = putTransfer(store);
    // Both sides now sit in account 1, so no deposit side remains to keep.
    store.mutableData(XItem::dataKey(), t.dep).account = 1;
    store.accountDeleted(1);
    for (qint32 xid = 0; xid < store.slotCount(); ++xid)
        QCOMPARE(store.data(xid).type, 0);
}

void TestXItems::accountDeleteOfTransferLine()
{
    XManager store;
    const ActMultRecs m = putActMult(store);
    // Deleting account 3 removes the transfer line. The multiple keeps its total of -1700 because
    // an envelope line in envelope 0 takes its share: the line's +500 becomes -500.
    store.accountDeleted(3);
    QCOMPARE(store.data(m.mom).amount, qint64(-1700));
    QCOMPARE(store.data(m.xfer).type, 0);
    // The replacement line comes last among the multiple's kids.
    const XIndex lines = store.item(m.mom)->kids();
    QCOMPARE(lines.size(), 3);
    const XData& share = store.data(lines.last().xid);
    QCOMPARE(share.type, qint32(ActMultKid));
    QCOMPARE(share.envelope, 0);
    QCOMPARE(share.account, -1);
    QCOMPARE(share.amount, qint64(-500));
    QVERIFY(store.item(m.mom)->isValid());
}

void TestXItems::accountDeleteOfMultiple()
{
    // The multiple goes with its lines; the share its transfer line took to account 3
    // stays there, as a transfer's other side does.
    XManager store;
    const ActMultRecs m = putActMult(store);
    // Cleared status, dates, payee and bank match are set on the transfer line, to show they carry
    // over to the record left in account 3.
    XData& xfer = store.mutableData(XItem::dataKey(), m.xfer);
    xfer.actCleared = Cleared;
    xfer.date = day0.addDays(3);
    xfer.bankDate = day0.addDays(5);
    XData::setText(xfer.pyto, "To savings");
    XData::setText(xfer.bankPyto, "XFER IN");
    xfer.imported = true;
    store.accountDeleted(1);

    for (const qint32 xid : {m.mom, m.kid1, m.xfer, m.kid3})
        QCOMPARE(store.data(xid).type, 0);
    XFilterAccount inAccount3(3);
    // The share arrives as a Simple in envelope 0 for +500. It keeps the transfer line's memo,
    // payee, dates, cleared flag and bank match, and its code is empty.
    const XIndex rows = store.query(XTotalKind::NoTotal, inAccount3, XSortSpec(), XNameMaps());
    QCOMPARE(rows.size(), 1);
    const XData& kept = store.data(rows.first().xid);
    QCOMPARE(kept.type, qint32(Simple));
    QCOMPARE(kept.envelope, 0);
    QCOMPARE(kept.amount, qint64(500));
    QCOMPARE(kept.date, day0.addDays(3));
    QCOMPARE(kept.bankDate, day0.addDays(5));
    QCOMPARE(kept.actCleared, qint32(Cleared));
    QCOMPARE(kept.envCleared, qint32(NotCleared));
    QCOMPARE(XData::text(kept.memo), QString("Rent"));
    QCOMPARE(XData::text(kept.pyto), QString("To savings"));
    QCOMPARE(XData::text(kept.bankPyto), QString("XFER IN"));
    QVERIFY(kept.imported);
    QCOMPARE(XData::text(kept.code), QString());
    QVERIFY(store.item(rows.first().xid)->isValid());
    XFilterAccount inAccount1(1);
    // Nothing of the multiple or its lines remains in account 1.
    QCOMPARE(store.sum(inAccount1), qint64(0));
}

// Runs the suite under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestXItems)
#include "tst_xitems.moc"
