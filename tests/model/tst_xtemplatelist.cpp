/*
 * Exercises XTemplateList, the named store of transaction templates, through Qt Test slots, many
 * of them data-driven. Two small helpers build a template from a name and a type, and write a
 * whole list at stream version 12; the read tests decode that output again or damage it byte by
 * byte. Several cases use XCommandsFixture, so that deleting an account or envelope in its trees
 * reaches the template list through the same signal wiring the document uses, and a spy on the
 * list's changed signal counts the notifications. The sort cases call the free function
 * sortXTemplates on one fixed set of four lines.
 */
#include <QtTest>

#include <QBuffer>
#include <QSignalSpy>

#include "xcommandsfixture.h"
#include "tests/support/templatelines.h"

using testsupport::lineOf;

namespace {

// Only the name and the type are set, and every other field keeps XTemplate's default, so the
// checks below show what add and replace change rather than what the test supplied.
XTemplate named(const QString& name, qint32 type = Simple)
{
    XTemplate t;
    t.name = name;
    t.type = type;
    return t;
}

// The version must match the one the read tests set on their input streams, because both ends of a
// QDataStream have to agree on the encoding.
QByteArray written(const XTemplateList& list)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    out << list;
    return bytes;
}

} // namespace

class TestXTemplateList : public QObject
{
    Q_OBJECT

private slots:
    void addNames_data();
    void addNames();
    void addResetsInstance();
    void namesGetRemove();
    void replace();
    void accountDeleted();
    void envelopeDeleted();
    void readKeepsEveryTemplate();
    void readRefusesDamage_data();
    void readRefusesDamage();
    void sort_data();
    void sort();
};

// add strips one trailing parenthesised number, with or without blanks before it, and then appends
// " (k)" using the smallest free k from 2 upward. Names compare case-sensitively, and a number
// that is not at the end stays part of the name. For example, with Rent and Rent (2) present,
// adding Rent finds Rent taken, then Rent (2) taken, and returns Rent (3).
void TestXTemplateList::addNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList() << "Rent"
                          << "Rent";
    QTest::newRow("taken") << QStringList{"Rent"} << "Rent"
                           << "Rent (2)";
    QTest::newRow("taken twice") << QStringList{"Rent", "Rent (2)"} << "Rent"
                                 << "Rent (3)";
    QTest::newRow("suffix dropped when free") << QStringList() << "Rent (5)"
                                              << "Rent";
    QTest::newRow("suffix renumbered") << QStringList{"Rent"} << "Rent (5)"
                                       << "Rent (2)";
    QTest::newRow("two spaces") << QStringList() << "Rent  (7)"
                                << "Rent";
    QTest::newRow("no space") << QStringList() << "Rent(3)"
                              << "Rent";
    // Stripping the suffix can leave nothing at all, and the empty result is then stored as it is.
    QTest::newRow("only a suffix") << QStringList() << "(4)"
                                   << "";
    QTest::newRow("case differs") << QStringList{"rent"} << "Rent"
                                  << "Rent";
    QTest::newRow("suffix inside") << QStringList() << "Rent (5) x"
                                   << "Rent (5) x";
}

void TestXTemplateList::addNames()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    XTemplateList list;
    // The existing names go straight into the map instead of through add, so the spy created next
    // counts only the one add under test.
    for (const QString& n : existing)
        list.templates.insert(n, named(n));
    QSignalSpy changed(&list, &XTemplateList::changed);
    QCOMPARE(list.add(named(name)), expected);
    QCOMPARE(changed.count(), 1);
    QVERIFY(list.contains(expected));
    QCOMPARE(list.get(expected).name, expected);
    // Exactly one entry is added, even when the suffix had to be renumbered.
    QCOMPARE(list.templates.size(), existing.size() + 1);
}

void TestXTemplateList::addResetsInstance()
{
    XTemplateList list;
    XTemplate t = named("Pay", ActMult);
    t.xid = 3;
    t.date = QDate(2024, 1, 1);
    t.bankPyto = "B";
    t.actCleared = Cleared;
    t.code = "1001";
    XTemplate l = lineOf(ActMultKid, 1, 10);
    l.xid = 4;
    l.envCleared = Pending;
    t.actKidList = {l};
    // add keeps the template's content but clears what belongs to a single booked instance. The
    // xid becomes -1, the date and bank payee are emptied, actCleared returns to 1 and the code is
    // cleared. Lines get the same reset, while their amounts stay as they were.
    const QString name = list.add(t);
    const XTemplate stored = list.get(name);
    QCOMPARE(stored.xid, -1);
    QVERIFY(stored.date.isNull());
    QVERIFY(stored.bankPyto.isEmpty());
    QCOMPARE(stored.actCleared, 1);
    QCOMPARE(stored.code, QString());
    QCOMPARE(stored.actKidList.at(0).xid, -1);
    QCOMPARE(stored.actKidList.at(0).envCleared, 1);
    QCOMPARE(stored.actKidList.at(0).amount, qint64(10));
}

void TestXTemplateList::namesGetRemove()
{
    XTemplateList list;
    XTemplate inPlan = named("b");
    inPlan.inPlan = true;
    list.add(named("rent"));
    list.add(named("Rent"));
    list.add(inPlan);
    // names(false) sorts by UTF-16 code unit, so capitals come first: Rent, b, rent. names(true)
    // keeps only the templates marked inPlan.
    QCOMPARE(list.names(false), (QStringList{"Rent", "b", "rent"}));
    QCOMPARE(list.names(true), QStringList{"b"});

    // An unknown name yields a default-constructed template rather than failing, and its type 0
    // shows that.
    QCOMPARE(list.get("missing").type, 0);
    QSignalSpy changed(&list, &XTemplateList::changed);
    // remove signals changed even when nothing was removed; together with the later remove and
    // clear, the count reaches three.
    list.remove("missing");
    QCOMPARE(changed.count(), 1);
    list.remove("rent");
    QCOMPARE(list.names(false), (QStringList{"Rent", "b"}));
    list.clear();
    QVERIFY(list.templates.isEmpty());
    QCOMPARE(changed.count(), 3);
}

void TestXTemplateList::replace()
{
    XTemplateList list;
    list.add(named("Rent"));
    list.add(named("Car"));
    QSignalSpy changed(&list, &XTemplateList::changed);

    // When the name stays the same, replace stores the edited template under it and, like add,
    // resets its xid to -1.
    XTemplate edited = named("Rent");
    edited.amount = -500;
    edited.xid = 9;
    list.replace("Rent", edited);
    QCOMPARE(list.get("Rent").amount, qint64(-500));
    QCOMPARE(list.get("Rent").xid, -1);
    QCOMPARE(changed.count(), 1);

    // Renamed onto a name already taken: the suffix is added and the old name is gone.
    XTemplate renamed = named("Car");
    renamed.amount = -1;
    list.replace("Rent", renamed);
    QCOMPARE(list.names(false), (QStringList{"Car", "Car (2)"}));
    QCOMPARE(list.get("Car (2)").amount, qint64(-1));
    QCOMPARE(changed.count(), 2);

    // Replacing a name that is not there inserts it.
    list.replace("New", named("New"));
    QVERIFY(list.contains("New"));
}

void TestXTemplateList::accountDeleted()
{
    XCommandsFixture f;
    const qint32 bank = f.addAccount("Bank");
    const qint32 gone = f.addAccount("Gone");
    const qint32 rent = f.addEnvelope("Rent");

    // Mult books into Bank and has three lines, two of them transfers into Gone. Deleting Gone
    // must drop those two and lower the total from -1500 by 300 and 200, to -1000.
    XTemplate mult = named("Mult", ActMult);
    mult.account = bank;
    mult.actKidList = {lineOf(ActMultKid, rent, -1000), lineOf(ActMultKidXfer, gone, -300),
                       lineOf(ActMultKidXfer, gone, -200)};
    mult.amount = -1500;
    f.templates.add(mult);
    XTemplate simple = named("Simple");
    simple.account = gone;
    simple.envelope = rent;
    f.templates.add(simple);
    XTemplate untouched = named("Untouched");
    untouched.account = bank;
    untouched.envelope = rent;
    f.templates.add(untouched);
    XTemplate out = named("Out", Xfer);
    out.account = bank;
    out.account2 = gone;
    f.templates.add(out);
    XTemplate in = named("In", Xfer);
    in.account = gone;
    in.account2 = bank;
    f.templates.add(in);
    // Gone split is booked into Gone itself, so it is deleted along with Gone. When Bank is the
    // account asked about, it only loses its transfer line.
    XTemplate goneMult = named("Gone split", ActMult);
    goneMult.account = gone;
    goneMult.actKidList = {lineOf(ActMultKid, rent, -1000), lineOf(ActMultKidXfer, bank, -300)};
    goneMult.amount = -1300;
    f.templates.add(goneMult);
    const XTemplate untouchedBefore = f.templates.get("Untouched");

    // What the question before the deletion names, and what the deletion then does.
    const XTemplateAccountUse use = f.templates.accountUse({gone});
    // Both lists come out in name order. A template whose account, or for a transfer either of its
    // accounts, is among the ids is to be deleted. A split that only has a line naming one of them
    // is to lose lines.
    QCOMPARE(use.deleted, (QStringList{"Gone split", "In", "Out", "Simple"}));
    QCOMPARE(use.losingLines, QStringList{"Mult"});
    QCOMPARE(f.templates.accountUse({bank}).deleted, (QStringList{"In", "Mult", "Out", "Untouched"}));
    QCOMPARE(f.templates.accountUse({bank}).losingLines, QStringList{"Gone split"});

    QSignalSpy changed(&f.templates, &XTemplateList::changed);
    f.accounts.deleteAccount(gone);
    // All the removals and edits caused by one deletion arrive as a single changed signal.
    QCOMPARE(changed.count(), 1);
    const XTemplate m = f.templates.get("Mult");
    QCOMPARE(m.actKidList.size(), 1);
    QCOMPARE(m.amount, qint64(-1000));
    // The shortened split still validates, because its amount now equals its one remaining line.
    QVERIFY(m.validate(f.accounts, f.envelopes).valid);
    // The templates booked into the account go with it; none is left that the next
    // reading of the file would refuse.
    QCOMPARE(f.templates.names(false), (QStringList{"Mult", "Untouched"}));
    QVERIFY(f.templates.get("Untouched").equals(untouchedBefore));
    QVERIFY(f.templates.validateAll(f.accounts, f.envelopes));

    // An account that no template names changes nothing and says nothing.
    const qint32 spare = f.addAccount("Spare");
    f.accounts.deleteAccount(spare);
    QCOMPARE(changed.count(), 1);
}

void TestXTemplateList::envelopeDeleted()
{
    XCommandsFixture f;
    const qint32 bank = f.addAccount("Bank");
    const qint32 old = f.addEnvelope("Old");
    const qint32 target = f.addEnvelope("Target");
    const qint32 spare = f.addEnvelope("Spare");

    XTemplate simple = named("A");
    simple.account = bank;
    simple.envelope = old;
    f.templates.add(simple);
    XTemplate xfer = named("B", Xfer);
    xfer.envelope = target;
    xfer.envelope2 = old;
    f.templates.add(xfer);
    XTemplate env = named("C", EnvMult);
    env.envelope = target;
    env.envKidList = {lineOf(EnvMultKidXfer, old, 5)};
    env.amount = 5;
    f.templates.add(env);
    XTemplate act = named("D", ActMult);
    act.account = bank;
    act.actKidList = {lineOf(ActMultKid, old, 5)};
    act.amount = 5;
    f.templates.add(act);

    QSignalSpy changed(&f.templates, &XTemplateList::changed);
    // Deleting Old moves every reference to it onto Target: the simple template's envelope, the
    // transfer's second envelope, and the lines of both split kinds. No template is dropped, even
    // where the redirect makes it invalid, as the checks of B and C show.
    f.envelopes.deleteEnvelope(old, target);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.templates.get("A").envelope, target);
    QCOMPARE(f.templates.get("B").envelope2, target);
    QCOMPARE(f.templates.get("C").envKidList.at(0).envelope, target);
    QCOMPARE(f.templates.get("D").actKidList.at(0).envelope, target);
    QCOMPARE(f.templates.get("B").validate(f.accounts, f.envelopes).messages,
             QStringList{"Envelopes must be different."});
    QCOMPARE(f.templates.get("C").validate(f.accounts, f.envelopes).messages,
             QStringList{"Items include transfer to same Envelope as transaction."});

    // No template uses Spare, so deleting it emits nothing.
    f.envelopes.deleteEnvelope(spare, target);
    QCOMPARE(changed.count(), 1);
}

void TestXTemplateList::readKeepsEveryTemplate()
{
    XCommandsFixture f;
    const qint32 bank = f.addAccount("Bank");
    const qint32 rent = f.addEnvelope("Rent");

    XTemplate keep = named("Keep");
    keep.account = bank;
    keep.envelope = rent;
    keep.inPlan = true;
    // A template naming no account, as one left by an older version's account deletion.
    XTemplate doomed = named("Doomed");
    doomed.account = -1;
    doomed.envelope = rent;
    f.templates.add(keep);
    f.templates.add(doomed);
    QVERIFY(!f.templates.get("Doomed").validate(f.accounts, f.envelopes).valid);

    // Written and read back, a template the trees no longer support is kept as it was: the
    // user decides what becomes of it.
    QByteArray bytes = written(f.templates);
    XTemplateList back;
    QSignalSpy changed(&back, &XTemplateList::changed);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(12);
    // read loads the templates without validating them against the trees, and signals changed once
    // for the whole load.
    back.read(in);
    // The stream must be consumed to its end with no error.
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    QCOMPARE(back.names(false), (QStringList{"Doomed", "Keep"}));
    QVERIFY(back.get("Keep").equals(keep));
    QVERIFY(back.get("Doomed").equals(f.templates.get("Doomed")));
    QCOMPARE(changed.count(), 1);

    // Records read keep what they hold, and a later record of one name replaces the earlier.
    QByteArray twice;
    {
        QDataStream out(&twice, QIODevice::WriteOnly);
        out.setVersion(12);
        XTemplate first = keep;
        first.xid = 8;
        first.code = "1001";
        XTemplate second = keep;
        second.amount = -77;
        second.xid = 9;
        // This stream is written by hand: a leading qint32, then the record count 2, then two
        // records that both carry the name Keep.
        out << qint32(4) << qint32(2) << first << second;
    }
    QDataStream in2(twice);
    in2.setVersion(12);
    back.read(in2);
    // Unlike add, read keeps the stored xid. The second record with the same name overwrites the
    // first, so one entry remains, with amount -77 and xid 9.
    QCOMPARE(back.templates.size(), 1);
    QCOMPARE(back.get("Keep").amount, qint64(-77));
    QCOMPARE(back.get("Keep").xid, 9);
    // What went is named for the open to tell; the next read starts afresh.
    QCOMPARE(back.namesReadTwice(), QStringList{"Keep"});
    QDataStream in3(bytes);
    in3.setVersion(12);
    back.read(in3);
    QCOMPARE(back.namesReadTwice(), QStringList());
}

void TestXTemplateList::readRefusesDamage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    XTemplateList list;
    XTemplate t = named("T");
    t.account = 1;
    t.envelope = 0;
    list.add(t);
    // Every damaged variant below starts from this one valid single-template stream.
    const QByteArray whole = written(list);

    QByteArray huge = whole;
    huge[4] = char(0x7f); // the count's high byte
    QTest::newRow("count beyond the data") << huge;
    QByteArray negative = whole;
    // Setting the count's high byte to all ones makes the count negative as a signed 32-bit value.
    negative[4] = char(0xff);
    QTest::newRow("negative count") << negative;
    // Cutting off the last five bytes leaves the count intact but the record incomplete.
    QTest::newRow("truncated record") << whole.left(whole.size() - 5);
}

void TestXTemplateList::readRefusesDamage()
{
    QFETCH(QByteArray, bytes);
    XCommandsFixture f;
    f.addAccount("Bank");
    f.templates.add(named("Before"));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(12);
    // A failed read leaves a bad stream status and an empty list, so even the template added
    // before the read is gone.
    f.templates.read(in);
    QVERIFY(in.status() != QDataStream::Ok);
    QVERIFY(f.templates.templates.isEmpty());
}

void TestXTemplateList::sort_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");

    // Field numbers select the sort key. 0 and any unknown number keep the input order, 2 is
    // in-plan, 3 payee, 4 memo, 5 envelope, 6 payment and 7 deposit.
    const int up = Qt::AscendingOrder;
    const int down = Qt::DescendingOrder;
    QTest::newRow("type leaves the order") << 0 << up << QStringList{"a", "b", "c", "d"};
    QTest::newRow("unknown field") << 8 << up << QStringList{"a", "b", "c", "d"};
    QTest::newRow("payee") << 3 << up << QStringList{"a", "b", "c", "d"};
    QTest::newRow("payee descending") << 3 << down << QStringList{"d", "c", "b", "a"};
    QTest::newRow("memo") << 4 << up << QStringList{"d", "a", "c", "b"};
    // Transfer lines sort ahead of envelope lines. Transfers compare by account name (Alpha before
    // Beta) and envelope lines by envelope name (Apple before Zoo). Descending order reverses the
    // whole sequence.
    QTest::newRow("envelope: transfer lines first, by name") << 5 << up << QStringList{"d", "c", "b", "a"};
    QTest::newRow("envelope descending") << 5 << down << QStringList{"a", "b", "c", "d"};
    // Payment ascending runs from the largest amount to the smallest (20, 5, -10, -30), and
    // deposit ascending runs the other way (-30, -10, 5, 20).
    QTest::newRow("payment") << 6 << up << QStringList{"d", "c", "a", "b"};
    QTest::newRow("deposit") << 7 << up << QStringList{"b", "a", "c", "d"};
    // Lines not in the plan come first. The expected list in this row is not used, because the
    // test compares only the two halves as sets.
    QTest::newRow("in plan") << 2 << up << QStringList{"a", "c", "b", "d"};
}

void TestXTemplateList::sort()
{
    QFETCH(int, field);
    QFETCH(int, order);
    QFETCH(QStringList, expected);

    // Envelope lines a (Zoo, -10) and b (Apple, -30); transfer lines c (to Beta, 5) and
    // d (to Alpha, 20).
    QList<XTemplate> lines;
    XTemplate a = lineOf(ActMultKid, 1, -10, "a");
    a.memo = "m2";
    XTemplate b = lineOf(ActMultKid, 2, -30, "b");
    b.memo = "m4";
    b.inPlan = true;
    XTemplate c = lineOf(ActMultKidXfer, 11, 5, "c");
    c.memo = "m3";
    XTemplate d = lineOf(ActMultKidXfer, 12, 20, "d");
    d.memo = "m1";
    d.inPlan = true;
    lines << a << b << c << d;
    // The accounts map gives names to the transfer lines' ids 11 and 12, and the envelopes map
    // gives names to the envelope lines' ids 1 and 2. These names are the keys the envelope column
    // compares.
    const QMap<qint32, QString> accounts{{11, "Beta"}, {12, "Alpha"}};
    const QMap<qint32, QString> envelopes{{1, "Zoo"}, {2, "Apple"}};

    sortXTemplates(lines, field, Qt::SortOrder(order), accounts, envelopes);
    QStringList got;
    for (const XTemplate& l : lines)
        got << l.pyto;
    if (field == 2) {
        // Lines with equal keys end in no defined order.
        QCOMPARE(QSet<QString>(got.begin(), got.begin() + 2), (QSet<QString>{"a", "c"}));
        QCOMPARE(QSet<QString>(got.begin() + 2, got.end()), (QSet<QString>{"b", "d"}));
        return;
    }
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestXTemplateList)
#include "tst_xtemplatelist.moc"
