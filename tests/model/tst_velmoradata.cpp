// The document: its wiring (balances follow transactions, changes mark it modified, deletions
// reach the store before the templates), clearing, the integrity check and snapshots.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "foundation/ovdate.h"
#include "foundation/ovrefusal.h"
#include "model/rootbalances.h"
#include "model/velmoradata.h"
#include "model/xitem.h"
#include "model/xtemplate.h"
#include "budgetwriter.h"
#include "tests/support/unequalroots.h"

namespace {

// Ids of the two accounts and two envelopes that setUp creates; -1 marks one not created yet.
struct Budget
{
    qint32 checking = -1;
    qint32 savings = -1;
    qint32 food = -1;
    qint32 rent = -1;
};

// Two accounts and two envelopes, not modified.
Budget setUp(VelmoraData& doc)
{
    // Clearing first makes the ids start from 1 again, whatever the document held before.
    doc.clear();
    Budget b;
    b.checking = doc.accounts.insertAccount(0, 0, 0);
    doc.accounts.accountById(b.checking)->setData(0, QStringLiteral("Checking"));
    b.savings = doc.accounts.insertAccount(0, 1, 1);
    doc.accounts.accountById(b.savings)->setData(0, QStringLiteral("Savings"));
    b.food = doc.envelopes.insertEnvelope(0, 0);
    doc.envelopes.envelopeById(b.food)->setData(0, QStringLiteral("Food"));
    b.rent = doc.envelopes.insertEnvelope(0, 1);
    doc.envelopes.envelopeById(b.rent)->setData(0, QStringLiteral("Rent"));
    // Naming entries marks the document (see changesMarkModified), so the flag is reset and each
    // test sees only the changes it makes itself.
    doc.setModified(false);
    return b;
}

// Builds a type 2 template on the given account and envelope, with a fixed date and pyto text;
// callers vary only the account, the envelope and the amount.
XTemplate simple(qint32 account, qint32 envelope, qint64 amount)
{
    XTemplate t;
    t.type = 2;
    t.account = account;
    t.envelope = envelope;
    t.amount = amount;
    t.date = QDate(2024, 5, 1);
    t.pyto = QStringLiteral("Shop");
    return t;
}

} // namespace

class TestVelmoraData : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void newDocument();
    void clearEmptiesEverything();
    void creationDateFromClock();
    void changesMarkModified_data();
    void changesMarkModified();
    void balancesFollowTransactions();
    void connectionOrder();
    void deletedEnvelopeReachesStoreBeforeTemplates();
    void deletedAccountReachesStoreBeforeTemplates();
    void integrityCheck();
    void rootsAgreeOnOneSum_data();
    void rootsAgreeOnOneSum();
    void templatesOnLoad();
    void loadCountsOpenings();
    void snapshots();
    void snapshotWithoutTemporaryFolder();
};

void TestVelmoraData::cleanup()
{
    // An invalid moment hands the program's clock back after the tests that fix it, so a fixed
    // time does not carry into the next test.
    setOvNow(QDateTime());
}

void TestVelmoraData::newDocument()
{
    VelmoraData doc;
    QVERIFY(!doc.modified);
    QCOMPARE(doc.sessionCount, 0);
    QCOMPARE(doc.created, QDate::currentDate());
    QCOMPARE(doc.accounts.root.name, QStringLiteral("Accounts"));
    QCOMPARE(doc.envelopes.root.name, QStringLiteral("Envelopes"));
    QCOMPARE(doc.manager.slotCount(), 0);
    QVERIFY(doc.checkIntegrity());

    // The slot's form without argument sets the flag.
    QVERIFY(QMetaObject::invokeMethod(&doc, "setModified"));
    QVERIFY(doc.modified);
    doc.setModified(false);
    QVERIFY(!doc.modified);
}

void TestVelmoraData::clearEmptiesEverything()
{
    VelmoraData doc;
    const Budget b = setUp(doc);
    doc.manager.createItem(simple(b.checking, b.food, -500));
    XTemplate t = simple(b.checking, b.rent, -100);
    t.name = QStringLiteral("Rent");
    doc.templates.add(t);
    doc.settings.setValue(1, QStringLiteral("Import.x"), 3);
    doc.sessionCount = 4;
    doc.created = QDate(2000, 1, 1);
    const qint64 oldId = doc.settings.fileId;
    QTest::qWait(2); // the file id is a time in milliseconds

    doc.clear();
    QVERIFY(!doc.modified);
    QCOMPARE(doc.sessionCount, 0);
    QCOMPARE(doc.created, QDate::currentDate());
    QCOMPARE(doc.manager.slotCount(), 0);
    QCOMPARE(doc.accounts.root.children.size(), 0);
    QCOMPARE(doc.accounts.nextId, 1);
    QCOMPARE(doc.accounts.root.balance(), 0);
    QCOMPARE(doc.envelopes.root.children.size(), 0);
    QCOMPARE(doc.envelopes.nextId, 1);
    QCOMPARE(doc.envelopes.root.balance(), 0);
    QVERIFY(doc.templates.templates.isEmpty());
    QVERIFY(doc.settings.fileSettings.isEmpty());
    // The wait above makes sure the clock has moved, so a fresh id drawn from it cannot equal the
    // old one.
    QVERIFY(doc.settings.fileId != oldId);
    QVERIFY(doc.checkIntegrity());
}

void TestVelmoraData::creationDateFromClock()
{
    // A new or cleared budget is created today by the program's clock, and its file id is
    // that clock's moment.
    const QDateTime moment(QDate(2091, 5, 6), QTime(9, 30));
    setOvNow(moment);
    VelmoraData doc;
    QCOMPARE(doc.created, QDate(2091, 5, 6));
    // The id is read from the fixed clock when the settings are made, so it lies within the second
    // that starts at the fixed moment.
    QVERIFY(doc.settings.fileId >= moment.toMSecsSinceEpoch());
    QVERIFY(doc.settings.fileId < moment.toMSecsSinceEpoch() + 1000);

    // Only the day is fixed here, so the check below asks only that the new id is not earlier than
    // that day's midnight.
    setOvToday(QDate(2092, 7, 8));
    doc.clear();
    QCOMPARE(doc.created, QDate(2092, 7, 8));
    QVERIFY(doc.settings.fileId >= QDateTime(QDate(2092, 7, 8), QTime(0, 0)).toMSecsSinceEpoch());
}

void TestVelmoraData::changesMarkModified_data()
{
    // Each row's number selects one branch of the switch in changesMarkModified.
    QTest::addColumn<int>("change");
    QTest::newRow("transaction created") << 0;
    QTest::newRow("transaction changed") << 1;
    QTest::newRow("transaction deleted") << 2;
    QTest::newRow("envelope renamed") << 3;
    QTest::newRow("account collapsed") << 4;
    QTest::newRow("template added") << 5;
    QTest::newRow("file setting") << 6;
}

void TestVelmoraData::changesMarkModified()
{
    QFETCH(int, change);
    VelmoraData doc;
    const Budget b = setUp(doc);
    XItem* item = doc.manager.createItem(simple(b.checking, b.food, -500));
    const qint32 xid = item->xid();
    // Creating the item marked the document, so the flag is reset; only the change chosen by the
    // switch may set it again.
    doc.setModified(false);

    switch (change) {
    case 0:
        doc.manager.createItem(simple(b.savings, b.rent, 100));
        break;
    case 1: {
        XTemplate t = simple(b.checking, b.food, -700);
        // Carrying the existing item's xid makes updateFromTemplate change that item rather than
        // add a new one.
        t.xid = xid;
        doc.manager.updateFromTemplate(t);
        break;
    }
    case 2:
        doc.manager.deleteItem(doc.manager.item(xid));
        break;
    case 3:
        doc.envelopes.envelopeById(b.food)->setData(0, QStringLiteral("Groceries"));
        break;
    case 4:
        // Even collapsing the account tree counts as a change that marks the document.
        doc.accounts.root.collapse();
        break;
    case 5:
        doc.templates.add(simple(b.checking, b.food, -1));
        break;
    case 6:
        // Scope 1 holds the file's own settings, which belong to the document; scope 0, used
        // further down, holds application options and leaves the flag alone.
        doc.settings.setValue(1, QStringLiteral("Import.y"), true);
        break;
    }
    QVERIFY(doc.modified);
    QVERIFY(doc.checkIntegrity());

    // An application option is not part of the document.
    doc.setModified(false);
    doc.settings.setValue(0, QStringLiteral("Test.option"), int(change) + 100);
    QVERIFY(!doc.modified);
}

void TestVelmoraData::balancesFollowTransactions()
{
    VelmoraData doc;
    const Budget b = setUp(doc);
    XItem* item = doc.manager.createItem(simple(b.checking, b.food, -2500));
    QCOMPARE(doc.accounts.accountById(b.checking)->balance(), -2500);
    QCOMPARE(doc.envelopes.envelopeById(b.food)->balance(), -2500);
    // The roots sum their children, so after the one transaction both totals are -2500.
    QCOMPARE(doc.accounts.root.balance(), -2500);
    QCOMPARE(doc.envelopes.root.balance(), -2500);
    QVERIFY(doc.checkIntegrity());

    // Moving the item to the other account and envelope with a new amount takes the -2500 off
    // checking and food and puts 4000 on savings and rent.
    XTemplate t = simple(b.savings, b.rent, 4000);
    t.xid = item->xid();
    doc.manager.updateFromTemplate(t);
    QCOMPARE(doc.accounts.accountById(b.checking)->balance(), 0);
    QCOMPARE(doc.accounts.accountById(b.savings)->balance(), 4000);
    QCOMPARE(doc.envelopes.envelopeById(b.food)->balance(), 0);
    QCOMPARE(doc.envelopes.envelopeById(b.rent)->balance(), 4000);
    QVERIFY(doc.checkIntegrity());

    doc.manager.deleteItem(doc.manager.item(t.xid));
    QCOMPARE(doc.accounts.root.balance(), 0);
    QCOMPARE(doc.envelopes.root.balance(), 0);
    // After the deletion the account holds no items of its own, besides having a zero balance.
    QCOMPARE(doc.accounts.accountById(b.savings)->ownItemCount, 0);
    QVERIFY(doc.checkIntegrity());
}

void TestVelmoraData::connectionOrder()
{
    // For one change: the document is marked first, then the envelopes, then the accounts.
    VelmoraData doc;
    const Budget b = setUp(doc);
    QStringList seen;
    // Change kind 2 is the one both handlers react to. Each handler records the state of the other
    // tree at the moment it is called.
    connect(&doc.envelopes, &EnvelopeList::envelopeChanged, this, [&](int, EnvelopeChange change) {
        if (change == 2)
            seen << QStringLiteral("envelope modified=%1 account=%2")
                        .arg(doc.modified)
                        .arg(doc.accounts.accountById(b.checking)->balance());
    });
    connect(&doc.accounts, &AccountList::accountChanged, this, [&](int, AccountChange change) {
        if (change == 2)
            seen << QStringLiteral("account envelope=%1").arg(doc.envelopes.envelopeById(b.food)->balance());
    });
    doc.manager.createItem(simple(b.checking, b.food, -300));
    // "modified=1 account=0" shows that the document was already marked while the account was not
    // yet updated when the envelope signal ran; the account signal then finds the envelope already
    // at -300.
    QCOMPARE(seen, (QStringList{QStringLiteral("envelope modified=1 account=0"),
                                QStringLiteral("account envelope=-300")}));
}

void TestVelmoraData::deletedEnvelopeReachesStoreBeforeTemplates()
{
    VelmoraData doc;
    const Budget b = setUp(doc);
    const qint32 xid = doc.manager.createItem(simple(b.checking, b.food, -900))->xid();
    XTemplate t = simple(b.checking, b.food, -50);
    t.name = QStringLiteral("Lunch");
    doc.templates.add(t);

    QList<qint32> envelopeWhenTemplatesChanged;
    // Records the envelope the store holds for the item each time the templates announce a change.
    connect(&doc.templates, &XTemplateList::changed, this,
            [&] { envelopeWhenTemplatesChanged << doc.manager.data(xid).envelope; });
    doc.setModified(false);
    // Deletes food and names rent as the envelope that takes over its transactions and templates.
    doc.envelopes.deleteEnvelope(b.food, b.rent);

    QCOMPARE(doc.manager.data(xid).envelope, b.rent);
    QCOMPARE(doc.templates.get(QStringLiteral("Lunch")).envelope, b.rent);
    // A single entry of b.rent shows that the templates changed once, and only after the store
    // already had the item in rent.
    QCOMPARE(envelopeWhenTemplatesChanged, QList<qint32>{b.rent});
    // The item's -900 moved with it into rent.
    QCOMPARE(doc.envelopes.envelopeById(b.rent)->balance(), -900);
    QVERIFY(doc.modified);
    QVERIFY(doc.checkIntegrity());
}

void TestVelmoraData::deletedAccountReachesStoreBeforeTemplates()
{
    VelmoraData doc;
    const Budget b = setUp(doc);
    const qint32 xid = doc.manager.createItem(simple(b.savings, b.food, 1200))->xid();
    XTemplate t = simple(b.savings, b.food, 10);
    t.name = QStringLiteral("Interest");
    doc.templates.add(t);

    QList<qint32> typeWhenTemplatesChanged;
    connect(&doc.templates, &XTemplateList::changed, this,
            [&] { typeWhenTemplatesChanged << doc.manager.data(xid).type; });
    // Deleting savings gives the item type 0 and the template account -1. The spy shows that type
    // 0 was already in the store when the templates changed.
    doc.accounts.deleteAccount(b.savings);

    QCOMPARE(doc.manager.data(xid).type, 0);
    QCOMPARE(typeWhenTemplatesChanged, QList<qint32>{0});
    QCOMPARE(doc.templates.get(QStringLiteral("Interest")).account, -1);
    // After the deletion the item's 1200 shows on neither root, so both totals are back to 0.
    QCOMPARE(doc.envelopes.root.balance(), 0);
    QCOMPARE(doc.accounts.root.balance(), 0);
}

void TestVelmoraData::integrityCheck()
{
    VelmoraData doc;
    const Budget b = setUp(doc);
    doc.manager.createItem(simple(b.checking, b.food, -2500));
    QVERIFY(doc.checkIntegrity());

    // The stored sums are what the check compares with the transactions.
    doc.accounts.accountById(b.checking)->ownBalance += 1;
    QVERIFY(!doc.checkIntegrity());
    doc.accounts.accountById(b.checking)->ownBalance -= 1;
    doc.envelopes.envelopeById(b.food)->ownBalance += 1;
    QVERIFY(!doc.checkIntegrity());
    doc.envelopes.envelopeById(b.food)->ownBalance -= 1;
    // Both trees off by the same amount still disagree with the transactions.
    doc.accounts.accountById(b.checking)->ownBalance += 7;
    doc.envelopes.envelopeById(b.food)->ownBalance += 7;
    QVERIFY(!doc.checkIntegrity());
    doc.accounts.accountById(b.checking)->ownBalance -= 7;
    doc.envelopes.envelopeById(b.food)->ownBalance -= 7;
    QVERIFY(doc.checkIntegrity());

    // A stored template that no longer validates is the user's to mend, as the program can
    // leave one behind (its account deleted since); one naming an account the budget never
    // had, or holding what no editor stores, is damage.
    XTemplate t = simple(b.checking, b.food, -5);
    t.name = QStringLiteral("Broken");
    // nextId is the id the next account would get, so no account ever had it, and the check must
    // fail.
    t.account = doc.accounts.nextId;
    doc.templates.templates.insert(t.name, t);
    QVERIFY(!doc.checkIntegrity());
    // Once nextId has passed it, the id could belong to a deleted account, so the template is left
    // for the user and the check passes.
    doc.accounts.nextId += 1;
    QVERIFY(doc.checkIntegrity());
    t.envCleared = 33;
    doc.templates.templates.insert(t.name, t);
    QVERIFY(!doc.checkIntegrity());
}

void TestVelmoraData::rootsAgreeOnOneSum_data()
{
    QTest::addColumn<int>("which");
    // A row carries only the index of its damage; the test takes the damage itself from the list
    // again.
    const QList<testsupport::RootsDamage> damages = testsupport::rootsDamages();
    for (int i = 0; i < damages.size(); ++i)
        QTest::newRow(qPrintable(damages.at(i).name)) << i;
}

// The one answer to whether the accounts' total equals the envelopes' total, exact also where
// a damaged budget's totals leave the 64-bit range; the integrity check refuses each damaged
// budget, also one whose roots agree while both trees no longer follow their records.
void TestVelmoraData::rootsAgreeOnOneSum()
{
    QFETCH(int, which);
    const testsupport::RootsDamage damage = testsupport::rootsDamages().at(which);
    VelmoraData doc;
    const Budget b = setUp(doc);
    doc.manager.createItem(simple(b.checking, b.food, -2500));
    doc.manager.createItem(simple(b.savings, b.rent, 40000));
    // Before the damage: -2500 and 40000 give 37500 on each root.
    const RootBalances sound = rootBalances(doc.accounts, doc.envelopes);
    QVERIFY(sound.agree());
    QCOMPARE(sound.accounts.result(), qint64(37500));
    QCOMPARE(sound.envelopes.result(), qint64(37500));
    QCOMPARE(doc.integrityProblem(), QString());

    damage.damage(doc);
    const RootBalances roots = rootBalances(doc.accounts, doc.envelopes);
    // Agreement and whether the difference fits are checked against what the damage declares. The
    // difference value is compared only when it fits in 64 bits.
    QCOMPARE(roots.agree(), damage.agree);
    QCOMPARE(roots.difference.fits(), damage.differenceFits);
    if (damage.differenceFits)
        QCOMPARE(roots.difference.result(), damage.difference);
    // Whatever the roots report, every damage yields the same integrity message.
    QCOMPARE(
        doc.integrityProblem(),
        QStringLiteral("The balances of the accounts and envelopes do not add up to their transactions."));
}

void TestVelmoraData::templatesOnLoad()
{
    // A template that names an account deleted since is kept and the file loads; of two
    // records with the same name the later one wins.
    BudgetWriter w = BudgetWriter::checkingWithTemplates(
        {{QStringLiteral("Rent"), -100}, {QStringLiteral("Rent"), -200}, {QStringLiteral("Stale"), -100}});
    // Points the last record, Stale, at account 9.
    w.templates.last().account = 9;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.vmq"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(w.file());
    file.close();

    VelmoraData doc;
    doc.load(path);
    // names(false) lists each name once, so the two Rent records load as one template.
    QCOMPARE(doc.templates.names(false), (QStringList{QStringLiteral("Rent"), QStringLiteral("Stale")}));
    QCOMPARE(doc.templates.get(QStringLiteral("Stale")).account, 9);
    // -200 shows that the later Rent record replaced the earlier one.
    QCOMPARE(doc.templates.get(QStringLiteral("Rent")).amount, qint64(-200));
    // Loading, even with a stale template kept, leaves the document unmodified.
    QVERIFY(!doc.modified);
}

void TestVelmoraData::loadCountsOpenings()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("count.vmq"));
    VelmoraData doc;
    setUp(doc);
    // Saved with 3 sessions. Each load adds one, so this load gives 4 and another document loading
    // the re-saved file gives 5.
    doc.sessionCount = 3;
    doc.created = QDate(2012, 12, 12);
    doc.save(path);
    // Saving does not count a session.
    QCOMPARE(doc.sessionCount, 3);

    doc.load(path);
    QCOMPARE(doc.sessionCount, 4);
    QCOMPARE(doc.created, QDate(2012, 12, 12));
    doc.save(path);
    VelmoraData other;
    other.load(path);
    QCOMPARE(other.sessionCount, 5);
    // Checking has id 1 because setUp cleared the lists first.
    QCOMPARE(other.accounts.accountById(1)->name, QStringLiteral("Checking"));
}

void TestVelmoraData::snapshots()
{
    VelmoraData doc;
    const Budget b = setUp(doc);
    doc.manager.createItem(simple(b.checking, b.food, -42));
    QVERIFY(doc.modified);

    // A snapshot is written like a save and clears the modified flag.
    const QString first = doc.saveSnapshot();
    QVERIFY(!doc.modified);
    const QString second = doc.saveSnapshot();
    // Each snapshot gets a fresh name, so the second one does not overwrite the first.
    QVERIFY(first != second);
    // The expected name is the temporary folder, then a braced lower-case UUID, then .vmq.
    const QRegularExpression pattern(
        QStringLiteral("^%1/\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}\\.vmq$")
            .arg(QRegularExpression::escape(QDir::tempPath())));
    QVERIFY2(pattern.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(pattern.match(second).hasMatch(), qPrintable(second));
    for (const QString& path : {first, second}) {
        // None of the group or other permission bits may be set on a snapshot file; only the
        // owner's bits remain.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                          | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
    }

    VelmoraData other;
    other.load(first);
    // The snapshot holds the session count of 0 that setUp left, and loading it adds one.
    QCOMPARE(other.sessionCount, 1);
    QCOMPARE(other.payload(), doc.payload());
    QFile::remove(first);
    QFile::remove(second);
}

void TestVelmoraData::snapshotWithoutTemporaryFolder()
{
    VelmoraData doc;
    setUp(doc);
    doc.setModified(true);
    const QByteArray saved = qgetenv("TMPDIR");
    // TMPDIR is pointed at a folder that does not exist, so the temporary path has nowhere to take
    // the snapshot.
    qputenv("TMPDIR", QDir(QString::fromLocal8Bit(saved)).filePath(QStringLiteral("missing")).toLocal8Bit());
    // Listing the root folder before and after shows that the failed snapshot did not fall back to
    // writing there.
    const QStringList rootBefore = QDir(QStringLiteral("/")).entryList({QStringLiteral("*.vmq")});
    QString message;
    try {
        doc.saveSnapshot();
    } catch (const OvRefusal& refusal) {
        message = refusal.text;
    }
    // TMPDIR is restored before the checks, because a failing check returns early and would
    // otherwise leave it changed for later tests.
    qputenv("TMPDIR", saved);
    QVERIFY2(message.startsWith(QStringLiteral("Problem saving \"")), qPrintable(message));
    QCOMPARE(QDir(QStringLiteral("/")).entryList({QStringLiteral("*.vmq")}), rootBefore);
    // A refused snapshot leaves the document marked as unsaved.
    QVERIFY(doc.modified);
}

QTEST_GUILESS_MAIN(TestVelmoraData)
#include "tst_velmoradata.moc"
