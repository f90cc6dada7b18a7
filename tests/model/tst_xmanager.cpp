// The transaction store: slots, record access, item objects, the bulk slots and the
// transactions section of the data file.

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QProcess>
#include <QtTest>

#include <functional>
#include <vector>

#include "foundation/ovformula.h"
#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "model/velmoradata.h"
#include "model/xitem.h"
#include "model/xmanager.h"
#include "model/xtemplate.h"
#include "tests/support/thrown.h"

namespace {

// Field values for one stored record, shared by addRecord (building through the store) and
// writeRecord (building raw section bytes). The defaults give a live Simple record in account 1
// and envelope 1, dated 2024-03-01, with amount zero and no bank date. A test changes only the
// fields it cares about.
struct Fields
{
    qint32 type = Simple;
    qint32 account = 1;
    qint32 envelope = 1;
    qint32 mom = -1;
    qint32 counterpart = -1;
    QDate date = QDate(2024, 3, 1);
    QDate bankDate;
    qint32 actCleared = NotCleared;
    qint32 envCleared = NotCleared;
    qint64 amount = 0;
    QString code, memo, pyto, bankPyto;
};

// Builds a record straight through the store, as the item classes do.
qint32 addRecord(XManager& store, const Fields& f)
{
    // newXid either hands back a freed slot or opens a new one at the end. mutableData accepts
    // only XItem::dataKey(); main's --bad-key path passes any other key and the program ends.
    const qint32 xid = store.newXid();
    XData& d = store.mutableData(XItem::dataKey(), xid);
    d.type = f.type;
    d.account = f.account;
    d.envelope = f.envelope;
    d.mom = f.mom;
    d.counterpart = f.counterpart;
    d.date = f.date;
    d.bankDate = f.bankDate;
    d.actCleared = f.actCleared;
    d.envCleared = f.envCleared;
    d.amount = f.amount;
    // setText fills a fixed array of UTF-16 units. The round-trip test shows text is cut to one
    // unit less than the array, so a 20-character code comes back as 15 characters.
    XData::setText(d.code, f.code);
    XData::setText(d.memo, f.memo);
    XData::setText(d.pyto, f.pyto);
    XData::setText(d.bankPyto, f.bankPyto);
    return xid;
}

// Writes one stored record of a transactions section the way older and current
// versions lay it out.
void writeRecord(QDataStream& out, qint32 version, const Fields& f, qint32 extra = 0)
{
    // The field order here must match what the store reads. With stream version 12 the numeric
    // part is 44 bytes: five qint32, two four-byte dates, two qint32 and one qint64. The layout
    // test relies on this to find the code at byte 44 of a record.
    out << f.type << f.account << f.envelope << f.mom << f.counterpart << f.date << f.bankDate << f.actCleared
        << f.envCleared << f.amount;
    // Writes exactly count units whatever the text length: shorter text is padded with zero units
    // and longer text is cut off.
    const auto units = [&](const QString& text, int count) {
        for (int i = 0; i < count; ++i)
            out << quint16(i < text.size() ? text.at(i).unicode() : 0);
    };
    units(f.code, 16);
    units(f.memo, 64);
    units(f.pyto, 64);
    // Sections before version 6 hold a 40-unit bank payee, newer ones 64. So a version-6 record is
    // 44 + (16 + 64 + 64 + 64) * 2 = 460 bytes, and a version-5 record is 48 bytes shorter.
    units(f.bankPyto, version < 6 ? 40 : 64);
    // Only versions 2 and 3 carry one extra qint32 after each record. section writes 12345 there,
    // so a reader that failed to skip it would shift every later record.
    if (version == 2 || version == 3)
        out << extra;
}

// Lays out a whole section: version, slot count, every record, then the free list. A null freeList
// leaves the list out, which version 2 expects and version 6 refuses as corrupt.
QByteArray section(qint32 version, const QList<Fields>& slotList, const QList<qint32>* freeList)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    out << version << qint32(slotList.size());
    for (const Fields& f : slotList)
        writeRecord(out, version, f, 12345);
    if (freeList) {
        out << quint32(freeList->size());
        for (qint32 xid : *freeList)
            out << xid;
    }
    return bytes;
}

// The way a free slot appears in a section: type NoType with zeroed links and a null date. Used
// wherever a case needs free slots among live records.
Fields freeSlot()
{
    Fields f;
    f.type = NoType;
    f.account = f.envelope = f.mom = f.counterpart = 0;
    f.date = QDate();
    f.actCleared = f.envCleared = 3;
    return f;
}

// Reads with the same stream version the sections are written with. Corruption shows up in the
// returned status, while refusals such as a too-new version are thrown as OvRefusal.
QDataStream::Status readSection(XManager& store, const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(12);
    in >> store;
    return in.status();
}

// A budget of three accounts A, B, C and two envelopes E, F for the bound of amounts and
// balances, with the commands the cases book through.
struct BoundBudget
{
    VelmoraData doc;
    qint32 a = 0, b = 0, c = 0, e = 0, f = 0;

    // Inserts the three accounts at rows 0 to 2 and the two envelopes at rows 0 and 1. Each is
    // named through setData(0, ...), and these names appear in the expected balance messages.
    BoundBudget()
    {
        const auto account = [this](const char* name, int row) {
            const qint32 id = doc.accounts.insertAccount(0, Checking, row);
            doc.accounts.accountById(id)->setData(0, QString::fromLatin1(name));
            return id;
        };
        a = account("A", 0);
        b = account("B", 1);
        c = account("C", 2);
        e = doc.envelopes.insertEnvelope(0, 0);
        doc.envelopes.envelopeById(e)->setData(0, QStringLiteral("E"));
        f = doc.envelopes.insertEnvelope(0, 1);
        doc.envelopes.envelopeById(f)->setData(0, QStringLiteral("F"));
    }

    // Books a Simple record dated 2024-05-01. Only the account side gets the cleared state, which
    // is how the cleared-balance case clears just account A.
    XItem* simple(qint32 account, qint32 envelope, qint64 amount, qint32 cleared = NotCleared)
    {
        XTemplate t;
        t.type = Simple;
        t.account = account;
        t.envelope = envelope;
        t.date = QDate(2024, 5, 1);
        t.actCleared = cleared;
        t.amount = amount;
        return doc.manager.createItem(t);
    }

    // amount on the first account's side, its negation on the second's
    XItem* transfer(qint32 account, qint32 account2, qint64 amount)
    {
        XTemplate t;
        t.type = Xfer;
        t.account = account;
        t.account2 = account2;
        // A transfer here has no envelope on either side, so only account balances move.
        t.envelope = t.envelope2 = -1;
        t.date = t.date2 = QDate(2024, 5, 1);
        t.amount = amount;
        return doc.manager.createItem(t);
    }

    // The parent's amount is the sum of its lines. For example {max, 1} gives a total of max + 1,
    // which the split row expects to be refused.
    XItem* split(qint32 account, qint32 envelope, const QList<qint64>& lines)
    {
        XTemplate t;
        t.type = ActMult;
        t.account = account;
        t.date = QDate(2024, 5, 1);
        for (const qint64 amount : lines) {
            XTemplate line;
            line.type = ActMultKid;
            line.envelope = envelope;
            line.amount = amount;
            t.actKidList << line;
            t.amount += amount;
        }
        return doc.manager.createItem(t);
    }
};

using BoundStep = std::function<void(BoundBudget&)>;

// Expected refusal texts are compared character for character, so these must match the store's
// wording exactly.
QString amountTooLarge()
{
    return QStringLiteral(
        "The amount is too large: Velmora holds amounts of at most 9,999,999,999,999.99 either way.");
}

QString balanceTooLarge(const QString& what)
{
    return QStringLiteral(
               "This would take %1 beyond 9,999,999,999,999.99 either way, the most Velmora can hold.")
        .arg(what);
}

} // namespace

// Lets BoundStep serve as a QTest data column type, which the bound cases need for their setup and
// action columns.
Q_DECLARE_METATYPE(BoundStep)

class TstXManager : public QObject
{
    Q_OBJECT

private slots:
    void newXidCountsUpAndOpensSecondChunk();
    void dataChecksRange_data();
    void dataChecksRange();
    void freeSlotIsBlank();
    void badKeyEndsProgram();
    void itemIsCachedAndRefusesFreeSlot();
    void clearEmptiesStore();
    void accountGroupCheck();
    void envelopeDeletedMovesEveryRecord();
    void accountDeletedWithoutRecordsChangesNothing();
    void bulkChange_data();
    void bulkChange();
    void accountDeletedRemovesRecords();

    void streamRoundTrip();
    void streamWritesFixedLayout();
    void freeListReuseOrder();
    void readsVersion5BankPayee();
    void readsVersion2AndRebuildsFreeList();
    void refusesNewerVersion();
    void refusesCorruptSection_data();
    void refusesCorruptSection();
    void version4BringsMultiplesInStep();

    void refusesWhatTheBudgetCannotHold_data();
    void refusesWhatTheBudgetCannotHold();
};

void TstXManager::newXidCountsUpAndOpensSecondChunk()
{
    XManager store;
    QCOMPARE(store.newXid(), 0);
    QCOMPARE(store.newXid(), 1);
    QCOMPARE(store.newXid(), 2);
    const XData* first = &store.data(0);
    // 65537 slots is one past 65536, so xid 65536 is the first record beyond the first chunk. The
    // test then checks that record 0 kept its address.
    while (store.slotCount() < 65537)
        store.newXid();
    QCOMPARE(store.slotCount(), 65537);
    QCOMPARE(store.data(65536).xid, 65536);
    // Records never move, so a reference taken before the second chunk stays good.
    QCOMPARE(&store.data(0), first);
    QCOMPARE(first->xid, 0);
}

void TstXManager::dataChecksRange_data()
{
    QTest::addColumn<qint32>("xid");
    // -1 is below the range, 3 equals the slot count (one past the last xid), and 1000000 lies far
    // beyond it.
    QTest::newRow("negative") << -1;
    QTest::newRow("slot count") << 3;
    QTest::newRow("far") << 1000000;
}

void TstXManager::dataChecksRange()
{
    QFETCH(qint32, xid);
    XManager store;
    // Makes three slots: one live record and two free ones. Every xid in the data rows therefore
    // lies outside 0..2.
    addRecord(store, Fields());
    store.newXid();
    store.newXid();
    const auto expectOutOfRange = [](const std::function<void()>& call) {
        try {
            call();
            QFAIL("no exception");
        } catch (const OvRefusal& refusal) {
            QCOMPARE(refusal.text, QString("XID out of range"));
        }
    };
    expectOutOfRange([&] { store.data(xid); });
    expectOutOfRange([&] { store.mutableData(XItem::dataKey(), xid); });
    expectOutOfRange([&] { store.item(xid); });
    // A refused lookup must not open or change any slot.
    QCOMPARE(store.slotCount(), 3);
}

void TstXManager::freeSlotIsBlank()
{
    XManager store;
    const qint32 xid = store.newXid();
    // A freshly opened slot is all zeros: no type, no links, null date, zero amount, no flags, and
    // every unit of the payee text zero.
    const XData& d = store.data(xid);
    QCOMPARE(d.xid, xid);
    QCOMPARE(d.type, 0);
    QCOMPARE(d.account, 0);
    QCOMPARE(d.mom, 0);
    QVERIFY(d.date.isNull());
    QCOMPARE(d.actCleared, 0);
    QCOMPARE(d.amount, qint64(0));
    QVERIFY(!d.deleting && !d.imported);
    for (char16_t unit : d.pyto)
        QCOMPARE(int(unit), 0);
}

// Passing a bad key ends the program instead of throwing, so the misuse runs in a child copy of
// this test binary started with --bad-key. The child counts as failed if it crashes or exits
// nonzero.
void TstXManager::badKeyEndsProgram()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--bad-key"});
    QVERIFY(child.waitForFinished(30000));
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    // The message on standard error shows the child ended for the bad key and not for some other
    // reason.
    QVERIFY(child.readAllStandardError().contains("Attempt to get non-const XData with bad key."));
}

void TstXManager::itemIsCachedAndRefusesFreeSlot()
{
    XManager store;
    const qint32 live = addRecord(store, Fields());
    const qint32 freeXid = store.newXid();
    XItem* a = store.item(live);
    QVERIFY(a);
    // item() caches its object: asking twice for the same xid gives the same pointer.
    QCOMPARE(a, store.item(live));
    QCOMPARE(a->xid(), live);
    QCOMPARE(a->type(), qint32(Simple));
    try {
        // A free slot has no item; asking for one is refused rather than creating one.
        store.item(freeXid);
        QFAIL("no exception");
    } catch (const OvRefusal& refusal) {
        QCOMPARE(refusal.text, QString("Attempt to access unused XItem."));
    }
}

void TstXManager::clearEmptiesStore()
{
    XManager store;
    // Fills the store with a record, a cached item and a free list read from a section, so clear
    // has every kind of state to drop.
    addRecord(store, Fields());
    store.item(0);
    const QList<qint32> freeList{1};
    QVERIFY(readSection(store, section(6, {Fields(), freeSlot()}, &freeList)) == QDataStream::Ok);
    QCOMPARE(store.freeXidList(), QList<qint32>{1});
    store.clear();
    QCOMPARE(store.slotCount(), 0);
    QVERIFY(store.freeXidList().isEmpty());
    QVERIFY(!store.inAccountDelete && !store.inEnvelopeMove);
    // After clear, numbering starts again from xid 0.
    QCOMPARE(store.newXid(), 0);
}

void TstXManager::accountGroupCheck()
{
    XManager store;
    // With no check installed, no id counts as an account group. Once installed, the given
    // predicate alone decides.
    QVERIFY(!store.isAccountGroup(0));
    store.setAccountGroupCheck([](qint32 id) { return id == 0 || id == 7; });
    QVERIFY(store.isAccountGroup(0));
    QVERIFY(store.isAccountGroup(7));
    QVERIFY(!store.isAccountGroup(3));
}

void TstXManager::envelopeDeletedMovesEveryRecord()
{
    XManager store;
    Fields simple;
    simple.envelope = 4;
    simple.amount = -500;
    // The records cover every case: a Simple record in envelope 4 (moved), one in envelope 9 (left
    // alone), a parent with no envelope, and its line in envelope 4 (moved).
    const qint32 s = addRecord(store, simple);
    Fields other = simple;
    other.envelope = 9;
    const qint32 untouched = addRecord(store, other);
    Fields mom;
    mom.type = ActMult;
    mom.envelope = -1;
    mom.amount = -300;
    const qint32 m = addRecord(store, mom);
    Fields kid;
    kid.type = ActMultKid;
    kid.account = -1;
    kid.envelope = 4;
    kid.mom = m;
    kid.amount = -300;
    const qint32 k = addRecord(store, kid);

    QList<std::pair<qint32, qint32>> changes;
    bool flagSeen = true;
    // Each change signal carries the record's state from before the change. The handler also
    // checks that inEnvelopeMove stays set for the whole move.
    connect(&store, &XManager::xItemChanged, this, [&](XItem& item, XData before) {
        changes.append({item.xid(), before.envelope});
        flagSeen = flagSeen && store.inEnvelopeMove;
    });
    // Moves every record of envelope 4 into envelope 2. The flag must be cleared again once the
    // move is done.
    store.envelopeDeleted(4, 2);
    QCOMPARE(store.data(s).envelope, 2);
    QCOMPARE(store.data(k).envelope, 2);
    QCOMPARE(store.data(untouched).envelope, 9);
    QVERIFY(flagSeen);
    QVERIFY(!store.inEnvelopeMove);
    QVERIFY(changes.contains(std::pair<qint32, qint32>(s, 4)));
    QVERIFY(changes.contains(std::pair<qint32, qint32>(k, 4)));
    for (const auto& change : changes)
        QVERIFY(change.first != untouched);
}

void TstXManager::bulkChange_data()
{
    QTest::addColumn<bool>("nested");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<bool>("receiverThrows");
    // The columns say whether a second scope is nested inside the first, whether the command
    // throws inside the scope, and whether the receiver of the end signal throws.
    QTest::newRow("one scope") << false << false << false;
    QTest::newRow("nested scopes announce once") << true << false << false;
    QTest::newRow("ended by a message") << true << true << false;
    QTest::newRow("a receiver of the end throws") << false << false << true;
    QTest::newRow("a receiver throws while a message is on its way") << false << true << true;
}

// The flag holds for the outermost scope, the end is announced once, also when a message
// ends the scope; a receiver's message reaches the caller unless another one is already
// on its way, which is the one that arrives.
void TstXManager::bulkChange()
{
    QFETCH(bool, nested);
    QFETCH(bool, throws);
    QFETCH(bool, receiverThrows);
    XManager store;
    int ends = 0;
    bool flagAtEnd = true;
    // Records inBulkChange as the signal arrives. The test expects it to be false by then, so
    // receivers see the bulk change as over.
    connect(&store, &XManager::bulkChangeEnded, this, [&] {
        ++ends;
        flagAtEnd = store.inBulkChange;
        if (receiverThrows)
            throw ovRefused(QString("receiver"));
    });
    QString message;
    try {
        // BulkChange is a scope object: the flag is set while it lives and the end is announced as
        // it is destroyed.
        XManager::BulkChange outer(store);
        QVERIFY(store.inBulkChange);
        if (nested) {
            XManager::BulkChange inner(store);
            QVERIFY(store.inBulkChange);
        }
        // Closing the nested inner scope must neither announce the end nor clear the flag, since
        // the outer scope is still open.
        QCOMPARE(ends, 0);
        QVERIFY(store.inBulkChange);
        if (throws)
            throw ovRefused(QString("command"));
    } catch (const OvRefusal& refusal) {
        message = refusal.text;
    }
    QCOMPARE(ends, 1);
    QVERIFY(!flagAtEnd);
    QVERIFY(!store.inBulkChange);
    // If both the command and the receiver throw, the command's message arrives and the receiver's
    // is lost.
    QCOMPARE(message, throws ? QString("command") : receiverThrows ? QString("receiver") : QString());
}

void TstXManager::accountDeletedWithoutRecordsChangesNothing()
{
    XManager store;
    addRecord(store, Fields());
    int signalCount = 0;
    connect(&store, &XManager::xItemDeleted, this, [&] { ++signalCount; });
    connect(&store, &XManager::xItemChanged, this, [&] { ++signalCount; });
    // Account 5 has no records, so no signal may fire, the only record stays as it was, and the
    // flag ends up cleared.
    store.accountDeleted(5);
    QCOMPARE(signalCount, 0);
    QVERIFY(!store.inAccountDelete);
    QCOMPARE(store.data(0).type, qint32(Simple));
}

void TstXManager::accountDeletedRemovesRecords()
{
    XManager store;
    Fields f;
    f.account = 3;
    f.amount = -100;
    // Records in accounts 3, 4 and 3 make sure the record in the other account sits between the
    // two that are removed.
    const qint32 a = addRecord(store, f);
    f.account = 4;
    const qint32 kept = addRecord(store, f);
    f.account = 3;
    const qint32 b = addRecord(store, f);
    QList<qint32> deleted;
    bool flagSeen = true;
    connect(&store, &XManager::xItemDeleted, this, [&](XItem& item) {
        deleted.append(item.xid());
        flagSeen = flagSeen && store.inAccountDelete;
    });
    store.accountDeleted(3);
    // Records are deleted in ascending xid order. inAccountDelete holds throughout, and each freed
    // slot goes back to type 0.
    QCOMPARE(deleted, (QList<qint32>{a, b}));
    QVERIFY(flagSeen);
    QVERIFY(!store.inAccountDelete);
    QCOMPARE(store.data(a).type, 0);
    QCOMPARE(store.data(b).type, 0);
    QCOMPARE(store.data(kept).type, qint32(Simple));
    // The most recently freed slot is reused first.
    QCOMPARE(store.newXid(), b);
    QCOMPARE(store.newXid(), a);
}

void TstXManager::streamRoundTrip()
{
    XManager store;
    Fields f;
    // A Pending account-cleared state is stored but comes back as Cleared (checked below). Text
    // fields go past their limits to show the cut on the way in.
    f.actCleared = Pending;
    f.envCleared = NotCleared;
    f.amount = -123456789012LL;
    f.bankDate = QDate(2024, 3, 5);
    f.code = QString(20, QChar('c'));
    f.memo = QString(70, QChar('m'));
    // 63 units of U+00E9 exactly fill the payee, each one a single UTF-16 unit, so the text comes
    // back whole.
    f.pyto = QString(63, QChar(0x00e9));
    f.bankPyto = "bank";
    addRecord(store, f);
    // Leaves slot 1 free so the free-slot encoding is written and read as well.
    store.newXid();

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        out << store;
    }
    XManager back;
    QCOMPARE(readSection(back, bytes), QDataStream::Ok);
    QCOMPARE(back.slotCount(), 2);
    const XData& d = back.data(0);
    QCOMPARE(d.type, qint32(Simple));
    QCOMPARE(d.actCleared, qint32(Cleared));
    QCOMPARE(d.envCleared, qint32(NotCleared));
    QCOMPARE(d.amount, f.amount);
    QCOMPARE(d.date, f.date);
    QCOMPARE(d.bankDate, f.bankDate);
    QCOMPARE(XData::text(d.code), QString(15, QChar('c')));
    QCOMPARE(XData::text(d.memo), QString(63, QChar('m')));
    QCOMPARE(XData::text(d.pyto), f.pyto);
    QCOMPARE(XData::text(d.bankPyto), QString("bank"));
    // The freed slot reads back with both cleared states set to Cleared, unlike the zeros of a
    // freshly opened slot.
    const XData& freed = back.data(1);
    QCOMPARE(freed.type, 0);
    QCOMPARE(freed.actCleared, qint32(Cleared));
    QCOMPARE(freed.envCleared, qint32(Cleared));
}

void TstXManager::streamWritesFixedLayout()
{
    XManager store;
    Fields f;
    f.code = "101";
    addRecord(store, f);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        out << store;
    }
    // Version, slot count, one record of 460 bytes, an empty free list.
    QCOMPARE(bytes.size(), 4 + 4 + 460 + 4);
    // Header: version 6 and slot count 1, each as a big-endian qint32.
    QCOMPARE(bytes.left(8), QByteArray::fromHex("0000000600000001"));
    // The code starts 44 bytes into the record, right after the numeric fields.
    const qsizetype code = 8 + 44;
    // "101" is stored as big-endian UTF-16 units followed by a zero unit.
    QCOMPARE(bytes.mid(code, 8), QByteArray::fromHex("0031003000310000"));
    // Everything from the zero after the code to the end of the 416 text bytes must be zero, so
    // memo and both payees are empty.
    QVERIFY(bytes.mid(code + 6, 416 - 6).count('\0') == 416 - 6);
}

void TstXManager::freeListReuseOrder()
{
    QList<Fields> slotList;
    for (int i = 0; i < 10; ++i)
        slotList.append(i == 5 || i == 9 ? freeSlot() : Fields());
    const QList<qint32> freeList{5, 9};
    XManager store;
    QCOMPARE(readSection(store, section(6, slotList, &freeList)), QDataStream::Ok);
    // The free list as read is used from its end: 9, then 5. Only when it runs out does the slot
    // count grow.
    QCOMPARE(store.newXid(), 9);
    QCOMPARE(store.newXid(), 5);
    QCOMPARE(store.slotCount(), 10);
    QCOMPARE(store.newXid(), 10);
}

void TstXManager::readsVersion5BankPayee()
{
    Fields f;
    f.bankPyto = QString(40, QChar('b'));
    const QList<qint32> none;
    XManager store;
    // Version 5 lays out 40 bank-payee units per record.
    QCOMPARE(readSection(store, section(5, {f}, &none)), QDataStream::Ok);
    QCOMPARE(XData::text(store.data(0).bankPyto), QString(40, QChar('b')));
    // The 24 units that version 5 lacks are zero-filled.
    for (int i = 40; i < 64; ++i)
        QCOMPARE(int(store.data(0).bankPyto[i]), 0);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        out << store;
    }
    // Writing always uses the current layout: version 6 and a 460-byte record.
    QCOMPARE(bytes.left(4), QByteArray::fromHex("00000006"));
    QCOMPARE(bytes.size(), 8 + 460 + 4);
}

void TstXManager::readsVersion2AndRebuildsFreeList()
{
    QList<Fields> slotList;
    for (int i = 0; i < 8; ++i) {
        Fields f = i == 3 || i == 7 ? freeSlot() : Fields();
        // Each amount equals the slot index, so a reader that failed to skip the version-2 extra
        // qint32 would show up as wrong amounts in later slots.
        f.amount = i;
        slotList.append(f);
    }
    XManager store;
    // Version 2 has no free list, so the store rebuilds it from the NoType slots in ascending
    // order. newXid then takes the last one, 7.
    QCOMPARE(readSection(store, section(2, slotList, nullptr)), QDataStream::Ok);
    QCOMPARE(store.slotCount(), 8);
    QCOMPARE(store.data(6).amount, qint64(6));
    QCOMPARE(store.freeXidList(), (QList<qint32>{3, 7}));
    QCOMPARE(store.newXid(), 7);
}

void TstXManager::refusesNewerVersion()
{
    XManager store;
    addRecord(store, Fields());
    const QList<qint32> none;
    try {
        // Version 7 is newer than the store can read. The store had a record beforehand and ends
        // up empty.
        readSection(store, section(7, {}, &none));
        QFAIL("no exception");
    } catch (const OvRefusal& refusal) {
        QCOMPARE(refusal.text, QString("XManager version too big"));
    }
    QCOMPARE(store.slotCount(), 0);
}

void TstXManager::refusesCorruptSection_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QList<qint32> none;
    Fields bad;
    // Type 8 and type -1 lie outside the known types.
    bad.type = 8;
    QTest::newRow("type 8") << section(6, {bad}, &none);
    bad = Fields();
    bad.type = -1;
    QTest::newRow("negative type") << section(6, {bad}, &none);
    bad = Fields();
    bad.type = ActMultKid;
    // With two slots, mom 5 points past the end. mom 0 points at a Simple record, which is not a
    // multiple.
    bad.mom = 5;
    QTest::newRow("mom out of range") << section(6, {Fields(), bad}, &none);
    bad.mom = 0;
    QTest::newRow("mom not a multiple") << section(6, {Fields(), bad}, &none);
    bad = Fields();
    bad.type = Xfer;
    // With two slots, counterpart 2 is out of range, and counterpart 0 is the record itself.
    bad.counterpart = 2;
    QTest::newRow("counterpart out of range") << section(6, {bad, Fields()}, &none);
    bad.counterpart = 0;
    QTest::newRow("counterpart is itself") << section(6, {bad, Fields()}, &none);

    QByteArray count;
    {
        QDataStream out(&count, QIODevice::WriteOnly);
        out << qint32(6) << qint32(-4);
    }
    QTest::newRow("negative count") << count;
    count.clear();
    {
        QDataStream out(&count, QIODevice::WriteOnly);
        // Claims 0x7fffffff slots but stops after four more bytes, so the reader must run out of
        // data rather than allocate for the count.
        out << qint32(6) << qint32(0x7fffffff) << qint32(0);
    }
    QTest::newRow("count beyond the bytes") << count;

    // Free xid 4 lies outside a one-slot section. {0, 0} names the same slot twice, and 1 names a
    // live record.
    const QList<qint32> outside{4};
    QTest::newRow("free xid out of range") << section(6, {freeSlot()}, &outside);
    const QList<qint32> twice{0, 0};
    QTest::newRow("free xid twice") << section(6, {freeSlot(), Fields()}, &twice);
    const QList<qint32> live{1};
    QTest::newRow("free xid of a live record") << section(6, {freeSlot(), Fields()}, &live);
    QByteArray freeCount = section(6, {Fields()}, nullptr);
    {
        QDataStream out(&freeCount, QIODevice::Append);
        // Appends a free count of 0xffffffff with no xids behind it.
        out << quint32(0xffffffff);
    }
    QTest::newRow("free count beyond the bytes") << freeCount;
    // Keeps the header, the first record and 100 bytes of the second record.
    QTest::newRow("truncated record") << section(6, {Fields(), Fields()}, &none).left(8 + 460 + 100);
    QTest::newRow("missing free list") << section(6, {Fields()}, nullptr);
}

void TstXManager::refusesCorruptSection()
{
    QFETCH(QByteArray, bytes);
    XManager store;
    // The store holds a record beforehand. Every malformed section must leave it empty with no
    // free list, and the failure shows up in the status.
    addRecord(store, Fields());
    const QDataStream::Status status = readSection(store, bytes);
    QVERIFY(status != QDataStream::Ok);
    QCOMPARE(store.slotCount(), 0);
    QVERIFY(store.freeXidList().isEmpty());
}

void TstXManager::version4BringsMultiplesInStep()
{
    Fields mom;
    mom.type = EnvMult;
    mom.account = -1;
    mom.envelope = 2;
    // The parent's stored 999 disagrees with its lines. The version-4 read replaces it with the
    // negated sum: 1500 + (-250) = 1250, giving -1250. It announces this through xItemChanged.
    mom.amount = 999;
    mom.pyto = "Rent";
    Fields kid;
    kid.type = EnvMultKidXfer;
    kid.account = -1;
    kid.envelope = 5;
    kid.mom = 0;
    kid.amount = 1500;
    Fields kid2 = kid;
    kid2.amount = -250;
    const QList<qint32> none;
    XManager store;
    int changes = 0;
    connect(&store, &XManager::xItemChanged, this, [&] { ++changes; });
    QCOMPARE(readSection(store, section(4, {mom, kid, kid2}, &none)), QDataStream::Ok);
    // Envelope-transfer lines carry the negation of their share.
    QCOMPARE(store.data(0).amount, qint64(-1250));
    QVERIFY(changes > 0);

    XManager current;
    changes = 0;
    // From version 5 on, the stored parent amount is taken as it stands and nothing is announced.
    QCOMPARE(readSection(current, section(5, {mom, kid, kid2}, &none)), QDataStream::Ok);
    QCOMPARE(current.data(0).amount, qint64(999));
    QCOMPARE(changes, 0);
}

void TstXManager::refusesWhatTheBudgetCannotHold_data()
{
    QTest::addColumn<BoundStep>("setup");
    QTest::addColumn<BoundStep>("action");
    QTest::addColumn<QString>("message");

    const qint64 max = maxStorableHundredths;
    const BoundStep nothing = [](BoundBudget&) {};
    const auto balance = [](const char* name) {
        return balanceTooLarge(QStringLiteral("the balance of \"%1\"").arg(QLatin1String(name)));
    };
    // The record a case's action works on, kept by its setup.
    auto held = std::make_shared<XItem*>(nullptr);
    const auto keep = [held](XItem* item) { *held = item; };

    QTest::newRow("a record past the bound")
        << nothing << BoundStep([max](BoundBudget& x) { x.simple(x.a, x.e, max + 1); }) << amountTooLarge();
    QTest::newRow("a record beyond 2^53 hundredths")
        << nothing << BoundStep([](BoundBudget& x) { x.simple(x.a, x.e, 4'503'599'627'370'497LL); })
        << amountTooLarge();
    QTest::newRow("a transfer past the bound")
        << nothing << BoundStep([max](BoundBudget& x) { x.transfer(x.a, x.b, -(max + 1)); })
        << amountTooLarge();
    QTest::newRow("split lines whose total is past the bound") << nothing << BoundStep([max](BoundBudget& x) {
        x.split(x.a, x.e, {max, 1});
    }) << amountTooLarge();
    // A at max and B at -max keep both the roots and E and F within the bound. One more hundredth
    // booked in A takes A to max + 1.
    QTest::newRow("an account past the bound") << BoundStep([max](BoundBudget& x) {
        x.simple(x.a, x.e, max);
        x.simple(x.b, x.f, -max);
    }) << BoundStep([](BoundBudget& x) { x.simple(x.a, x.f, 1); })
                                               << balance("A");
    // Same starting point, but the extra hundredth goes through B into E, taking E to max + 1
    // while B only rises to -max + 1.
    QTest::newRow("an envelope past the bound") << BoundStep([max](BoundBudget& x) {
        x.simple(x.a, x.e, max);
        x.simple(x.b, x.f, -max);
    }) << BoundStep([](BoundBudget& x) { x.simple(x.b, x.e, 1); })
                                                << balance("E");
    // A alone holds max, so one hundredth in B makes the accounts root total max + 1, though A and
    // B are each within the bound.
    QTest::newRow("the roots past the bound")
        << BoundStep([max](BoundBudget& x) { x.simple(x.a, x.e, max); })
        << BoundStep([](BoundBudget& x) { x.simple(x.b, x.f, 1); }) << balance("Accounts");
    // A's cleared balance is max while its total is 0. One more cleared hundredth takes the
    // cleared balance to max + 1 and the total only to 1.
    QTest::newRow("a cleared balance past the bound") << BoundStep([max](BoundBudget& x) {
        x.simple(x.a, x.e, max, Cleared);
        x.simple(x.a, x.f, -max);
    }) << BoundStep([](BoundBudget& x) {
        x.simple(x.a, x.f, 1, Cleared);
    }) << balanceTooLarge(QStringLiteral("the cleared balance of \"A\""));
    const BoundStep oneRecord = [keep](BoundBudget& x) { keep(x.simple(x.a, x.e, 100)); };
    // The formula 1e20 evaluates to far more than the bound.
    QTest::newRow("an amount typed as a formula") << oneRecord << BoundStep([held](BoundBudget&) {
        (*held)->setField(XDataField::Amount, QStringLiteral("1e20"));
    }) << amountTooLarge();
    // No amount at all is refused the same way, with its own reason.
    QTest::newRow("a formula without end") << oneRecord << BoundStep([held](BoundBudget&) {
        (*held)->setField(XDataField::Amount, QStringLiteral("1/0"));
    }) << notAnAmountMessage(QStringLiteral("1/0"));
    // "12+" does not parse and "=0/0" gives no number, so these rows expect the not-an-amount
    // message with the typed text.
    QTest::newRow("an amount that is no formula") << oneRecord << BoundStep([held](BoundBudget&) {
        (*held)->setField(XDataField::Amount, QStringLiteral("12+"));
    }) << notAnAmountMessage(QStringLiteral("12+"));
    QTest::newRow("a payment that is not a number") << oneRecord << BoundStep([held](BoundBudget&) {
        (*held)->setField(XDataField::Payment, QStringLiteral("=0/0"));
    }) << notAnAmountMessage(QStringLiteral("=0/0"));
    QTest::newRow("a payment typed past the bound") << oneRecord << BoundStep([held](BoundBudget&) {
        (*held)->setField(XDataField::Payment, QStringLiteral("10,000,000,000,000"));
    }) << amountTooLarge();
    // Copies the kept record into a template and resubmits it with max + 1, so the bound holds for
    // updates as well as new records.
    QTest::newRow("an update from a template") << oneRecord << BoundStep([held, max](BoundBudget& x) {
        XTemplate t(**held);
        t.amount = max + 1;
        x.doc.manager.updateFromTemplate(t);
    }) << amountTooLarge();
    // B stands at max - 1. The transfer books -1 on A and +1 on B, giving B max. Retyping the
    // amount as -0.02 puts +2 on B, giving max + 1.
    QTest::newRow("the other side of a transfer") << BoundStep([keep, max](BoundBudget& x) {
        x.simple(x.b, x.e, max - 1);
        x.simple(x.c, x.f, -(max - 1));
        keep(x.transfer(x.a, x.b, -1));
    }) << BoundStep([held](BoundBudget&) { (*held)->setField(XDataField::Amount, QStringLiteral("-0.02")); })
                                                  << balance("B");
    // A holds max - 10 from the record plus the 10 of the split line, so max. Changing the line to
    // 0.11 gives max - 10 + 11 = max + 1.
    QTest::newRow("a line of a split") << BoundStep([keep, max](BoundBudget& x) {
        x.simple(x.a, x.e, max - 10);
        x.simple(x.b, x.e, -(max - 10));
        XItem* mom = x.split(x.a, x.f, {10});
        keep(x.doc.manager.item(mom->kids().first().xid));
    }) << BoundStep([held](BoundBudget&) { (*held)->setField(XDataField::Amount, QStringLiteral("0.11")); })
                                       << balance("A");
    // A nets to 0 and B holds max, so the root is max. Deleting the -max record raises A to max
    // and the root to 2 * max.
    QTest::newRow("deleting a record") << BoundStep([keep, max](BoundBudget& x) {
        x.simple(x.a, x.e, max);
        keep(x.simple(x.a, x.e, -max));
        x.simple(x.b, x.f, max);
    }) << BoundStep([held](BoundBudget& x) { x.doc.manager.deleteItem(*held); })
                                       << balance("Accounts");
    // The root is -max + max + max = max. Deleting A removes its -max record and doubles the root.
    QTest::newRow("deleting an account") << BoundStep([max](BoundBudget& x) {
        x.simple(x.a, x.e, -max);
        x.simple(x.b, x.e, max);
        x.simple(x.c, x.f, max);
    }) << BoundStep([](BoundBudget& x) { x.doc.accounts.deleteAccount(x.a); })
                                         << balance("Accounts");
}

void TstXManager::refusesWhatTheBudgetCannotHold()
{
    QFETCH(BoundStep, setup);
    QFETCH(BoundStep, action);
    QFETCH(QString, message);
    BoundBudget budget;
    setup(budget);
    // Snapshot of the whole document, so the test can check that a refused action wrote nothing.
    const QByteArray before = budget.doc.payload();
    QSignalSpy created(&budget.doc.manager, &XManager::xItemCreated);
    QSignalSpy changed(&budget.doc.manager, &XManager::xItemChanged);
    QSignalSpy deleted(&budget.doc.manager, &XManager::xItemDeleted);

    // What testsupport::thrown reports for the action must equal the row's expected refusal text.
    QCOMPARE(testsupport::thrown([&] { action(budget); }), message);
    // Refused before anything was written or announced.
    QCOMPARE(budget.doc.payload(), before);
    QCOMPARE(created.count() + changed.count() + deleted.count(), 0);
    QVERIFY(budget.doc.checkIntegrity());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The child run of badKeyEndsProgram: it opens one slot and then asks for it with a key one
    // off from the right one.
    if (argc > 1 && QByteArray(argv[1]) == "--bad-key") {
        XManager store;
        store.newXid();
        store.mutableData(XItem::dataKey() + 1, 0);
        // Reached only if the bad key did not end the program. The parent then sees exit code 0
        // and fails the test.
        return 0;
    }
    TstXManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xmanager.moc"
