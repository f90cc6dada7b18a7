/*
 * Unit tests for XTemplate, a transaction pattern that can be built from stored items, compared,
 * cleared of instance data, checked against account and envelope trees, and written to and read
 * from a QDataStream. Most rows create items through XCommandsFixture, whose manager hands out
 * consecutive ids, so the ids in the expectations depend on the order of the createItem calls. The
 * validation, comparison, clearing and damage tests are data-driven: each _data slot builds rows
 * that QFETCH hands to the test of the same name. Serialization is checked three ways: a full
 * round trip, a hand-built version 1 record, and damaged bytes.
 */
#include <QtTest>

#include <QBuffer>

#include "model/xsimpleitem.h"
#include "foundation/ovrefusal.h"
#include "xcommandsfixture.h"
#include "tests/support/templatelines.h"

using testsupport::lineOf;

namespace {

// Shared dates where march12 falls after march10; the transfer rows depend on that order, and
// several tests use march12 as the bank date.
const QDate march10(2024, 3, 10);
const QDate march12(2024, 3, 12);

// A budget with accounts 1 and 2, envelopes 1 and 2, a group 3, used by the validation rows.
struct Trees
{
    // The creation order fixes the ids that the validation rows hard-code, and 42 and 43 stand for
    // ids this tree never creates.
    Trees()
    {
        f.addAccount("Bank");
        f.addAccount("Savings");
        f.addAccount("Group", Group);
        f.addEnvelope("Rent");
        f.addEnvelope("Fun");
    }
    // Owns the account and envelope trees that validate() receives for each row.
    XCommandsFixture f;
};

} // namespace

// QtTest runs the private slots as test functions, and each name ending in _data supplies the rows
// for the slot without that suffix.
class TestXTemplate : public QObject
{
    Q_OBJECT

private slots:
    void blankAndCopy();
    void setFromItem();
    void setFromItemRefusesFreeSlot();
    void clearInstance_data();
    void clearInstance();
    void equals_data();
    void equals();
    void derivedLines();
    void envelopeAmount();
    void validate_data();
    void validate();
    void streamRoundTrip();
    void streamReadsOlderRecords();
    void streamRefusesDamage_data();
    void streamRefusesDamage();
};

// Checks the blank defaults, then checks that copying and assignment carry the pattern fields but
// not the QObject parent.
void TestXTemplate::blankAndCopy()
{
    const XTemplate blank;
    QCOMPARE(blank.type, 0);
    QCOMPARE(blank.count, 1);
    QCOMPARE(blank.period, 1);
    QCOMPARE(blank.span, qint32(SpanMonth));
    QCOMPARE(blank.xid, -1);
    QCOMPARE(blank.xid2, -1);
    QCOMPARE(blank.account, -1);
    QCOMPARE(blank.envelope2, -1);
    QCOMPARE(blank.actCleared, 1);
    QCOMPARE(blank.envCleared2, 1);
    QVERIFY(blank.date.isNull());
    QVERIFY(!blank.inPlan);

    XTemplate t;
    t.name = "Rent";
    t.type = ActMult;
    t.xid = 7;
    t.bankPyto2 = "B";
    t.amount = -1500;
    t.actKidList = {lineOf(ActMultKid, 1, -1000), lineOf(ActMultKid, 2, -500)};
    QObject parent;
    // The parent is set only so the test can show that a copy does not inherit it.
    t.setParent(&parent);

    const XTemplate copy(t);
    QVERIFY(copy.parent() == nullptr);
    QCOMPARE(copy.xid, 7);
    QCOMPARE(copy.bankPyto2, QString("B"));
    QCOMPARE(copy.actKidList.size(), 2);
    QVERIFY(copy.equals(t));

    // Assignment replaces the line lists instead of adding to them.
    XTemplate target;
    target.envKidList = {lineOf(EnvMultKidXfer, 1, 5)};
    target.memo = "old";
    // target starts with an envelope line and a memo, so an empty list and an empty memo
    // afterwards show that assignment replaces fields rather than merging them.
    target = t;
    QVERIFY(target.envKidList.isEmpty());
    QCOMPARE(target.memo, QString());
    QCOMPARE(target.actKidList.size(), 2);

    // By value through the meta-type system, compared with equals.
    const QVariant v = QVariant::fromValue(t);
    // The QVariant round trip is expected to give back an equal template, and comparing two
    // variants is expected to agree with equals.
    QVERIFY(v.value<XTemplate>().equals(t));
    QVERIFY(v == QVariant::fromValue(copy));
    // parent is declared after t, so it is destroyed first and would delete its children;
    // detaching t here keeps it from deleting a stack object.
    t.setParent(nullptr);
}

// Stores an account multiple, an envelope multiple, a transfer and a simple item, then rebuilds a
// template from one stored item of each.
void TestXTemplate::setFromItem()
{
    XCommandsFixture f;
    const qint32 bank = f.addAccount("Bank");
    const qint32 other = f.addAccount("Other");
    const qint32 rent = f.addEnvelope("Rent");
    const qint32 fun = f.addEnvelope("Fun");

    XTemplate m;
    m.type = ActMult;
    m.account = bank;
    m.date = march10;
    m.pyto = "Rent";
    m.code = "12";
    m.amount = -1500;
    m.actKidList = {lineOf(ActMultKid, rent, -1000, "r"), lineOf(ActMultKidXfer, other, -500, "o")};
    // The multiple takes xid 0 and its two lines take 1 and 2; every later xid in this test
    // follows from this count.
    f.manager.createItem(m); // 0, 1, 2
    // The bank date is set only on the multiple's head item, so the march12 found on a line
    // further down shows that lines take it from their multiple.
    f.manager.item(0)->setBankDate(march12);

    // A line stands for its whole multiple.
    const XTemplate fromLine(*f.manager.item(2));
    QCOMPARE(fromLine.type, qint32(ActMult));
    QCOMPARE(fromLine.xid, 0);
    QCOMPARE(fromLine.amount, qint64(-1500));
    QCOMPARE(fromLine.code, QString("12"));
    QCOMPARE(fromLine.envelope, -1);
    QCOMPARE(fromLine.actKidList.size(), 2);
    const XTemplate& envLine = fromLine.actKidList.at(0);
    QCOMPARE(envLine.type, qint32(ActMultKid));
    QCOMPARE(envLine.xid, 1);
    QCOMPARE(envLine.envelope, rent);
    QCOMPARE(envLine.amount, qint64(-1000));
    // A line's code reads "mult" rather than the "r" passed to lineOf.
    QCOMPARE(envLine.code, QString("mult"));
    QCOMPARE(envLine.bankDate, march12);
    const XTemplate& xferLine = fromLine.actKidList.at(1);
    QCOMPARE(xferLine.type, qint32(ActMultKidXfer));
    QCOMPARE(xferLine.account, other);
    QCOMPARE(xferLine.amount, qint64(-500)); // seen from the multiple's account
    QCOMPARE(xferLine.date, march10);
    // A template rebuilt from stored items must pass validation against the same fixture's trees.
    QVERIFY(fromLine.validate(f.accounts, f.envelopes).valid);

    XTemplate e;
    e.type = EnvMult;
    e.envelope = fun;
    e.date = march10;
    e.amount = -300;
    e.envKidList = {lineOf(EnvMultKidXfer, rent, -300, "x")};
    f.manager.createItem(e); // 3, 4
    XTemplate fromEnv;
    // Item 4 is the envelope multiple's only line; setFromItem on it gives back the multiple with
    // xid 3, and the line's code reads "mxfr".
    fromEnv.setFromItem(*f.manager.item(4));
    QCOMPARE(fromEnv.type, qint32(EnvMult));
    QCOMPARE(fromEnv.xid, 3);
    QCOMPARE(fromEnv.account, -1);
    QCOMPARE(fromEnv.envKidList.size(), 1);
    QCOMPARE(fromEnv.envKidList.at(0).amount, qint64(-300));
    QCOMPARE(fromEnv.envKidList.at(0).xid, 4);
    QCOMPARE(fromEnv.envKidList.at(0).code, QString("mxfr"));

    XTemplate x;
    x.type = Xfer;
    x.account = bank;
    x.account2 = other;
    x.date = march10;
    x.date2 = march10;
    x.amount = 700;
    x.pyto2 = "side B";
    x.actCleared2 = Cleared;
    // A transfer stores two items, 5 and 6; building from item 5 gives xid 5 with xid2 6 pairing
    // the second side.
    f.manager.createItem(x); // 5, 6
    const XTemplate fromXfer(*f.manager.item(5));
    QCOMPARE(fromXfer.xid, 5);
    QCOMPARE(fromXfer.xid2, 6);
    QCOMPARE(fromXfer.amount, qint64(700));
    QCOMPARE(fromXfer.pyto2, QString("side B"));
    // x was never stored, so its xid is still -1; equals passing anyway relies on equals ignoring
    // xids.
    QVERIFY(fromXfer.equals(x));

    XTemplate s;
    s.type = Simple;
    s.account = bank;
    s.envelope = rent;
    s.amount = -42;
    s.memo = "memo";
    f.manager.createItem(s); // 7
    // Bank text is set on the stored item after creation; it shows up in the rebuilt template, and
    // equals still holds because bank data is not compared.
    f.manager.item(7)->setBankPyto("BANK TEXT");
    const XTemplate fromSimple(*f.manager.item(7));
    QCOMPARE(fromSimple.bankPyto, QString("BANK TEXT"));
    QVERIFY(fromSimple.equals(s));
}

// An id taken from newXid but never filled is a free slot; building from an item that uses it must
// throw OvRefusal.
void TestXTemplate::setFromItemRefusesFreeSlot()
{
    XManager manager;
    const qint32 xid = manager.newXid();
    XSimpleItem stale(xid, &manager);
    XTemplate t;
    t.name = "kept?";
    t.type = Simple;
    try {
        t.setFromItem(stale);
        QFAIL("no message thrown");
    } catch (const OvRefusal& refusal) {
        QCOMPARE(refusal.text, QString("Attempt to create invalid XTemplate type."));
    }
    // Both the type and the name "kept?" come back blank, so a refused template is reset rather
    // than left as it was.
    QCOMPARE(t.type, 0);
    QCOMPARE(t.name, QString());
}

// Rows give a code and the value clearInstance should leave: the all-digit codes "1001" and "0042"
// become empty, while "ATM", "0" and "-5" stay as they are.
void TestXTemplate::clearInstance_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("check number") << "1001"
                                  << "";
    QTest::newRow("leading zeros") << "0042"
                                   << "";
    QTest::newRow("word") << "ATM"
                          << "ATM";
    QTest::newRow("zero") << "0"
                          << "0";
    QTest::newRow("negative") << "-5"
                              << "-5";
}

// Fills every instance field of a transfer and of one account line, then checks that clearInstance
// blanks them and keeps the pattern itself.
void TestXTemplate::clearInstance()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    XTemplate t;
    t.name = "Rent";
    t.type = Xfer;
    t.xid = 3;
    t.xid2 = 4;
    t.account = 1;
    t.account2 = 2;
    t.date = march10;
    t.date2 = march12;
    t.bankDate = march10;
    t.bankDate2 = march12;
    t.bankPyto = "A";
    t.bankPyto2 = "B";
    t.actCleared = Cleared;
    t.envCleared2 = Pending;
    t.code = code;
    t.code2 = code;
    t.memo = "memo";
    t.amount = -10;
    XTemplate l = lineOf(ActMultKid, 1, -10);
    l.xid = 9;
    l.code = code;
    l.envCleared = Cleared;
    t.actKidList = {l};

    // Afterwards the xids are -1, the dates are null, the bank payees are empty and the cleared
    // states are 1; the row's code rule is applied to code, code2 and the line's code alike.
    t.clearInstance();
    QCOMPARE(t.xid, -1);
    QCOMPARE(t.xid2, -1);
    QVERIFY(t.date.isNull() && t.date2.isNull() && t.bankDate.isNull() && t.bankDate2.isNull());
    QVERIFY(t.bankPyto.isEmpty() && t.bankPyto2.isEmpty());
    QCOMPARE(t.actCleared, 1);
    QCOMPARE(t.envCleared2, 1);
    QCOMPARE(t.code, expected);
    QCOMPARE(t.code2, expected);
    // The nested line is cleared by the same rules as its parent.
    QCOMPARE(t.actKidList.at(0).xid, -1);
    QCOMPARE(t.actKidList.at(0).code, expected);
    QCOMPARE(t.actKidList.at(0).envCleared, 1);
    // The pattern itself stays.
    QCOMPARE(t.name, QString("Rent"));
    QCOMPARE(t.account2, 2);
    QCOMPARE(t.memo, QString("memo"));
    QCOMPARE(t.amount, qint64(-10));
}

// Rows state whether a.equals(b) must hold; taken together they show which fields take part in the
// comparison for each type.
void TestXTemplate::equals_data()
{
    QTest::addColumn<XTemplate>("a");
    QTest::addColumn<XTemplate>("b");
    QTest::addColumn<bool>("equal");

    XTemplate blankNamed;
    blankNamed.name = "X";
    // Two blank templates are equal even though the names differ, so the name is not compared.
    QTest::newRow("blank templates, whatever the names") << XTemplate() << blankNamed << true;

    XTemplate simple;
    simple.type = Simple;
    simple.account = 1;
    simple.envelope = 2;
    simple.amount = -100;
    simple.date = march10;
    QTest::newRow("typed against blank") << simple << XTemplate() << false;
    QTest::newRow("blank against typed") << XTemplate() << simple << false;

    // instance differs from simple only in fields a simple template does not compare (xid, bank
    // data, lines and side B), so the row expects equality.
    XTemplate instance = simple;
    instance.xid = 5;
    instance.bankDate = march12;
    instance.bankPyto = "BANK";
    instance.actKidList = {lineOf(ActMultKid, 1, 3)};
    instance.account2 = 9; // side B is not compared for a simple template
    QTest::newRow("simple: xid, bank data, lines, side B ignored") << simple << instance << true;

    XTemplate otherAmount = simple;
    otherAmount.amount = -101;
    QTest::newRow("simple: amount differs") << simple << otherAmount << false;
    XTemplate otherCleared = simple;
    otherCleared.envCleared = Cleared;
    QTest::newRow("simple: cleared state differs") << simple << otherCleared << false;
    XTemplate otherSpan = simple;
    otherSpan.span = SpanWeek;
    QTest::newRow("simple: frequency differs") << simple << otherSpan << false;

    // Once the type is a transfer, side B counts: a different pyto2 alone makes the two unequal.
    XTemplate xfer = simple;
    xfer.type = Xfer;
    xfer.account2 = 2;
    XTemplate xferB = xfer;
    xferB.pyto2 = "other";
    QTest::newRow("transfer: side B payee differs") << xfer << xferB << false;

    XTemplate mult;
    mult.type = ActMult;
    mult.account = 1;
    mult.amount = -30;
    mult.actKidList = {lineOf(ActMultKid, 1, -10), lineOf(ActMultKid, 2, -20)};
    // Account lines are matched whatever their order, and the envelope of an account multiple is
    // ignored.
    XTemplate reordered = mult;
    reordered.actKidList = {lineOf(ActMultKid, 2, -20), lineOf(ActMultKid, 1, -10)};
    reordered.envelope = 7; // not compared for an account multiple
    QTest::newRow("account multiple: lines in another order") << mult << reordered << true;

    // Both lists have three lines with the same distinct members; they differ only in which line
    // is repeated, so equality must compare counts and not just membership.
    XTemplate triple = mult;
    triple.actKidList = {lineOf(ActMultKid, 1, -10), lineOf(ActMultKid, 1, -10), lineOf(ActMultKid, 2, -20)};
    XTemplate triple2 = mult;
    triple2.actKidList = {lineOf(ActMultKid, 1, -10), lineOf(ActMultKid, 2, -20), lineOf(ActMultKid, 2, -20)};
    QTest::newRow("account multiple: repeated lines counted") << triple << triple2 << false;

    XTemplate fewer = mult;
    fewer.actKidList.removeLast();
    QTest::newRow("account multiple: fewer lines") << mult << fewer << false;

    XTemplate envMult;
    envMult.type = EnvMult;
    envMult.envelope = 1;
    envMult.envKidList = {lineOf(EnvMultKidXfer, 2, 5)};
    XTemplate envMult2 = envMult;
    // Changes only the envelope of the single line, which is enough to make the envelope multiples
    // unequal.
    envMult2.envKidList[0].envelope = 3;
    QTest::newRow("envelope multiple: line envelope differs") << envMult << envMult2 << false;

    XTemplate unknown = simple;
    // Type 8 is not one of the known types, and such a template never equals anything, itself
    // included.
    unknown.type = 8;
    QTest::newRow("unknown type") << unknown << unknown << false;
}

void TestXTemplate::equals()
{
    QFETCH(XTemplate, a);
    QFETCH(XTemplate, b);
    QFETCH(bool, equal);
    QCOMPARE(a.equals(b), equal);
}

// Checks the conversion between account lines and envelope-transfer lines for both kinds of
// multiple.
void TestXTemplate::derivedLines()
{
    XTemplate act;
    act.type = ActMult;
    act.actKidList = {lineOf(ActMultKid, 1, -1000, "a"), lineOf(ActMultKidXfer, 5, -200, "x"),
                      lineOf(ActMultKid, 2, -500, "b")};
    // From three account lines, envKids returns two: the ActMultKidXfer line is dropped, and each
    // kept line turns into an EnvMultKidXfer with its amount negated, so -1000 becomes 1000 and
    // the payee "b" is kept.
    const QList<XTemplate> env = act.envKids();
    QCOMPARE(env.size(), 2);
    QCOMPARE(env.at(0).type, qint32(EnvMultKidXfer));
    QCOMPARE(env.at(0).envelope, 1);
    QCOMPARE(env.at(0).amount, qint64(1000));
    QCOMPARE(env.at(1).pyto, QString("b"));
    QCOMPARE(act.actKids().size(), 3);

    XTemplate envMult;
    envMult.type = EnvMult;
    envMult.envKidList = {lineOf(EnvMultKidXfer, 3, 250, "c")};
    // The reverse conversion negates too: the envelope line's 250 comes back as an ActMultKid of
    // -250 in envelope 3.
    const QList<XTemplate> back = envMult.actKids();
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.at(0).type, qint32(ActMultKid));
    QCOMPARE(back.at(0).amount, qint64(-250));
    QCOMPARE(back.at(0).envelope, 3);
    QCOMPARE(envMult.envKids().size(), 1);
}

// envelopeAmount(id) returns the change a transaction made from the template would bring to
// envelope id; an envelope not involved gets zero.
void TestXTemplate::envelopeAmount()
{
    XTemplate s;
    s.type = Simple;
    s.envelope = 4;
    s.amount = 1200;
    QCOMPARE(s.envelopeAmount(4).raw(), qint64(1200));
    QCOMPARE(s.envelopeAmount(5).raw(), qint64(0));

    XTemplate act;
    act.type = ActMult;
    act.actKidList = {lineOf(ActMultKid, 4, 100), lineOf(ActMultKid, 4, 50), lineOf(ActMultKid, 5, 7)};
    XTemplate xferLine = lineOf(ActMultKidXfer, 9, 1000);
    xferLine.envelope = 4;
    act.actKidList.append(xferLine);
    // Only ActMultKid lines count, so 100 + 50 = 150; the account transfer line of 1000 that names
    // envelope 4 is left out.
    QCOMPARE(act.envelopeAmount(4).raw(), qint64(150));

    // What a transaction made from it adds: the store books an envelope-transfer line as the
    // negation of the line's amount, and the multiple's own envelope with the amount.
    XTemplate env;
    env.type = EnvMult;
    env.envelope = 9;
    env.envKidList = {lineOf(EnvMultKidXfer, 4, -30), lineOf(EnvMultKidXfer, 4, -20)};
    env.amount = -50;
    // The two lines' -30 and -20 are each negated, giving 50 for envelope 4, while the head
    // envelope 9 gets the total -50 and id -1 matches nothing.
    QCOMPARE(env.envelopeAmount(4).raw(), qint64(50));
    QCOMPARE(env.envelopeAmount(9).raw(), qint64(-50));
    QCOMPARE(env.envelopeAmount(-1).raw(), qint64(0));

    // A transfer's second side receives the negation of the first's amount.
    XTemplate xfer = s;
    xfer.type = Xfer;
    xfer.envelope2 = 5;
    // Side A's envelope 4 gets the amount 1200 and side B's envelope 5 gets -1200.
    QCOMPARE(xfer.envelopeAmount(4).raw(), qint64(1200));
    QCOMPARE(xfer.envelopeAmount(5).raw(), qint64(-1200));
    QCOMPARE(xfer.envelopeAmount(6).raw(), qint64(0));
}

// Each row lists the exact messages validate must return, in order; an empty list means the
// template is valid.
void TestXTemplate::validate_data()
{
    QTest::addColumn<XTemplate>("t");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("blank") << XTemplate() << QStringList{"Invalid Template Type."};

    XTemplate s;
    s.type = Simple;
    s.account = 1;
    s.envelope = 1;
    QTest::newRow("simple") << s << QStringList();
    XTemplate sRoot = s;
    sRoot.account = 0;
    // Account 0 is not created by Trees, yet a simple template may use it, and the group account 3
    // is accepted as well.
    QTest::newRow("simple in the root account") << sRoot << QStringList();
    XTemplate sGroup = s;
    sGroup.account = 3;
    QTest::newRow("simple in a group") << sGroup << QStringList();
    XTemplate sBad = s;
    sBad.account = 42;
    sBad.envelope = 43;
    // A simple template reports a bad account and a bad envelope together.
    QTest::newRow("simple, both unknown")
        << sBad << QStringList{"Bad Account specified.", "Bad Envelope specified."};

    XTemplate x;
    x.type = Xfer;
    x.envelope = 1;
    x.envelope2 = 2;
    x.date = march10;
    x.date2 = march10;
    x.amount = 5000;
    QTest::newRow("envelope transfer") << x << QStringList();
    XTemplate xUnpaired = x;
    xUnpaired.account = 1;
    QTest::newRow("accounts unpaired") << xUnpaired << QStringList{"Accounts unpaired."};
    XTemplate xEnvUnpaired = x;
    xEnvUnpaired.envelope2 = -1;
    QTest::newRow("envelopes unpaired") << xEnvUnpaired << QStringList{"Envelopes unpaired."};
    XTemplate xNone = x;
    xNone.envelope = -1;
    xNone.envelope2 = -1;
    QTest::newRow("nothing named") << xNone << QStringList{"No Envelope or Account specified."};
    XTemplate xBadFirst = x;
    xBadFirst.account2 = 42;
    xBadFirst.envelope2 = 43;
    // A transfer stops at its first failure: the bad account is reported and the bad envelope 43
    // is not.
    QTest::newRow("only the first failure") << xBadFirst << QStringList{"Bad Account specified."};
    XTemplate xBadEnv = x;
    xBadEnv.envelope2 = 43;
    QTest::newRow("unknown envelope") << xBadEnv << QStringList{"Bad Envelope specified."};
    XTemplate xSameAcct = x;
    xSameAcct.account = 1;
    xSameAcct.account2 = 1;
    QTest::newRow("same accounts") << xSameAcct << QStringList{"Accounts must be different."};
    XTemplate xSameEnv = x;
    xSameEnv.envelope2 = 1;
    QTest::newRow("same envelopes") << xSameEnv << QStringList{"Envelopes must be different."};
    // With a positive amount, a second-side date two days after the first fails; xPay shows that a
    // negative amount allows the same dates.
    XTemplate xEarly = x;
    xEarly.date2 = march12;
    QTest::newRow("deposit before payment")
        << xEarly << QStringList{"Transfer deposit cannot occur before transfer payment."};
    XTemplate xPay = xEarly;
    xPay.amount = -5000;
    QTest::newRow("payment before deposit") << xPay << QStringList();
    // A null first date facing a valid later date fails in the same way as an earlier date.
    XTemplate xNull = xEarly;
    xNull.date = QDate();
    QTest::newRow("deposit with null date")
        << xNull << QStringList{"Transfer deposit cannot occur before transfer payment."};
    // With a zero amount the later second date is accepted.
    XTemplate xZero = xEarly;
    xZero.amount = 0;
    QTest::newRow("zero amount") << xZero << QStringList();

    XTemplate act;
    act.type = ActMult;
    act.account = 1;
    QTest::newRow("account multiple, no lines, zero") << act << QStringList();
    XTemplate actTotal = act;
    actTotal.amount = 10;
    QTest::newRow("account multiple, no lines, total")
        << actTotal << QStringList{"Total does not equal sum of child items."};
    XTemplate actOwn = act;
    actOwn.account = -1;
    actOwn.actKidList = {lineOf(ActMultKid, 1, 0)};
    // An account multiple with account -1 and only an ordinary line is still reported as a
    // transfer to its own account.
    QTest::newRow("account multiple without account")
        << actOwn << QStringList{"Items include transfer to same Account as transaction."};
    XTemplate actSame = act;
    actSame.actKidList = {lineOf(ActMultKidXfer, 1, 0)};
    QTest::newRow("transfer line to own account")
        << actSame << QStringList{"Items include transfer to same Account as transaction."};
    XTemplate actBadLine = act;
    actBadLine.actKidList = {lineOf(ActMultKid, 42, 0), lineOf(ActMultKidXfer, 2, 0)};
    // Envelope 42 is unknown, so the first line is a bad child.
    QTest::newRow("bad child") << actBadLine << QStringList{"Bad child item."};
    // With a total that does not match, only the sum message appears, so the sum is checked before
    // the lines and stops the check.
    XTemplate actSum = actBadLine;
    actSum.amount = 1;
    QTest::newRow("sum found before bad child")
        << actSum << QStringList{"Total does not equal sum of child items."};
    // max + 2 goes past the qint64 range, so the sum is reported as out of bounds and then as not
    // matching the total min + 1.
    XTemplate actOverflow = act;
    actOverflow.actKidList = {lineOf(ActMultKid, 1, std::numeric_limits<qint64>::max()),
                              lineOf(ActMultKid, 1, 2)};
    actOverflow.amount = std::numeric_limits<qint64>::min() + 1;
    QTest::newRow("sum outside the range")
        << actOverflow << QStringList{amountBeyondBoundMessage(), "Total does not equal sum of child items."};
    // Lines that each fit and add up to their total, which a record could not hold.
    XTemplate actPastBound = act;
    // maxStorableHundredths and 100 each fit and add up to the total exactly, yet the total is
    // refused because it goes past the bound.
    actPastBound.actKidList = {lineOf(ActMultKid, 1, maxStorableHundredths), lineOf(ActMultKid, 1, 100)};
    actPastBound.amount = maxStorableHundredths + 100;
    QTest::newRow("total past the bound") << actPastBound << QStringList{amountBeyondBoundMessage()};

    XTemplate env;
    env.type = EnvMult;
    env.envelope = 1;
    env.amount = 5;
    env.envKidList = {lineOf(EnvMultKidXfer, 2, 5)};
    QTest::newRow("envelope multiple") << env << QStringList();
    XTemplate envUnknown = env;
    // Here an unknown head envelope is the only message, even though the total of 99 does not
    // match the line's 5.
    envUnknown.envelope = 42;
    envUnknown.amount = 99;
    QTest::newRow("envelope multiple, unknown envelope") << envUnknown << QStringList{"Bad Envelope id."};
    XTemplate envSame = env;
    envSame.envKidList[0].envelope = 1;
    QTest::newRow("envelope line to own envelope")
        << envSame << QStringList{"Items include transfer to same Envelope as transaction."};

    // A line can be validated on its own; it is checked against the envelope or account it names.
    QTest::newRow("line, unknown envelope")
        << lineOf(EnvMultKidXfer, 42, 0) << QStringList{"Bad Envelope specified."};
    QTest::newRow("transfer line, unknown account")
        << lineOf(ActMultKidXfer, 42, 0) << QStringList{"Bad Account specified."};
}

// Builds fresh trees for each row, compares the messages in order, and requires valid to be true
// exactly when no message is returned.
void TestXTemplate::validate()
{
    QFETCH(XTemplate, t);
    QFETCH(QStringList, messages);
    Trees trees;
    const XTemplateValidity v = t.validate(trees.f.accounts, trees.f.envelopes);
    QCOMPARE(v.messages, messages);
    QCOMPARE(v.valid, messages.isEmpty());
}

// Writes a template with every field set and two line lists, then reads it back into a template
// that already holds a memo.
void TestXTemplate::streamRoundTrip()
{
    XTemplate t;
    t.name = "Pay day";
    t.inPlan = true;
    t.count = 2;
    t.period = 3;
    t.span = SpanWeek;
    t.type = ActMult;
    t.xid = 4;
    t.account = 1;
    t.date = march10;
    t.bankDate = march12;
    t.actCleared = Cleared;
    t.code = "c";
    t.memo = "m";
    t.pyto = "p";
    t.bankPyto = "bp";
    t.bankPyto2 = "bp2";
    t.date2 = march12;
    t.amount = -1234567;
    XTemplate l = lineOf(ActMultKid, 2, -1234567, "line");
    l.xid = 5;
    t.actKidList = {l, lineOf(ActMultKidXfer, 3, 0)};
    t.envKidList = {lineOf(EnvMultKidXfer, 1, 1)};

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Writer and reader must use the same stream version for the bytes to match.
        out.setVersion(12);
        out << t;
    }
    QDataStream in(bytes);
    in.setVersion(12);
    XTemplate back;
    // The stale memo must be overwritten by the empty one that was written.
    back.memo = "stale";
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    // atEnd confirms the reader used exactly the bytes the writer produced.
    QVERIFY(in.atEnd());
    QVERIFY(back.equals(t));
    // These checks cover fields that equals ignores, so they must be checked one by one.
    QCOMPARE(back.xid, 4);
    QCOMPARE(back.bankDate, march12);
    QCOMPARE(back.bankPyto2, QString("bp2"));
    QCOMPARE(back.actKidList.at(0).xid, 5);
    QCOMPARE(back.envKidList.size(), 1);
    QCOMPARE(back.span, qint32(SpanWeek));
}

// Writes a version 1 record by hand, field by field, and checks that the current reader accepts
// it.
void TestXTemplate::streamReadsOlderRecords()
{
    // A version 1 record: an extra qint32 after each side's dates, no plan flag, no frequency.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        out << qint32(1) << QString("Old") << qint32(Simple) << qint32(-1) << qint32(-1) << qint32(1)
            << qint32(2) << march10 << QDate() << qint32(77) << qint32(1) << qint32(3) << QString("c")
            << QString("m") << QString("p") << QString() << qint32(-1) << qint32(-1) << QDate() << QDate()
            << qint32(78) << qint32(1) << qint32(1) << QString() << QString() << QString() << QString()
            << qint64(-99) << qint32(0) << qint32(0);
    }
    QDataStream in(bytes);
    in.setVersion(12);
    XTemplate t;
    // inPlan and count start with non-default values so the test can show that the reader sets
    // fields missing from the old record back to their defaults.
    t.inPlan = true;
    t.count = 9;
    in >> t;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    QCOMPARE(t.name, QString("Old"));
    QCOMPARE(t.envelope, 2);
    QCOMPARE(t.envCleared, 3);
    QCOMPARE(t.pyto, QString("p"));
    QCOMPARE(t.amount, qint64(-99));
    QVERIFY(!t.inPlan);
    QCOMPARE(t.count, 1);
    // The record holds no frequency, so span must come back as the default SpanMonth.
    QCOMPARE(t.span, qint32(SpanMonth));
}

// Each row holds bytes that the reader must refuse.
void TestXTemplate::streamRefusesDamage_data()
{
    QTest::addColumn<QByteArray>("bytes");

    XTemplate t;
    t.type = ActMult;
    t.actKidList = {lineOf(ActMultKid, 1, 0)};
    QByteArray whole;
    {
        QDataStream out(&whole, QIODevice::WriteOnly);
        out.setVersion(12);
        out << t;
    }
    // Dropping the last 20 bytes cuts off the record before the end.
    QTest::newRow("truncated") << whole.left(whole.size() - 20);

    // A line count far beyond what the data holds must not be believed.
    QByteArray huge = whole;
    // This offset is where the test takes the account-line count to begin; QDataStream writes
    // integers big-endian by default, so writing 0x7f into the first byte makes the count more
    // than two billion.
    const int countAt = 4 + 4 + 4 * 5 + 4 * 2 + 4 * 2 + 4 * 4 + 4 * 6 + 4 * 4 + 8;
    huge[countAt] = char(0x7f);
    QTest::newRow("huge line count") << huge;

    // Lines nested inside lines, deeper than any file the program writes.
    XTemplate deep = lineOf(ActMultKid, 1, 0);
    // The starting line plus twelve wrappings gives thirteen levels of nested account lines.
    for (int i = 0; i < 12; ++i) {
        XTemplate outer = lineOf(ActMultKid, 1, 0);
        outer.actKidList = {deep};
        deep = outer;
    }
    QByteArray nested;
    {
        QDataStream out(&nested, QIODevice::WriteOnly);
        out.setVersion(12);
        out << deep;
    }
    QTest::newRow("nested too deep") << nested;
}

// Reads through a QBuffer and expects a status other than Ok.
void TestXTemplate::streamRefusesDamage()
{
    QFETCH(QByteArray, bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(12);
    XTemplate t;
    in >> t;
    QVERIFY(in.status() != QDataStream::Ok);
    // The line list must also be empty, so a refused read leaves no partly built lines behind.
    QVERIFY(t.actKidList.isEmpty());
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestXTemplate)
#include "tst_xtemplate.moc"
