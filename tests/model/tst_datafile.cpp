// The data file: its bytes, the older versions it still reads, what it refuses, and that
// neither damaged files nor failing disks can lose or silently damage a budget.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <cerrno>
#include <climits>
#include <limits>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <zlib.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature, which other compilers may lack, so
// defined(__has_feature) is tested before the macro is used.
#define VELMORA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC reports the same sanitizer with this macro instead; either way VELMORA_ASAN decides which
// allocator query heapInUse makes.
#define VELMORA_ASAN 1
#endif
#ifdef VELMORA_ASAN
// From the sanitizer's allocator interface, whose header not every compiler ships.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "model/velmoradata.h"
#include "model/xitem.h"
#include "model/xtemplate.h"
#include "budgetwriter.h"
#include "tests/support/thrown.h"

using W = BudgetWriter;

namespace {

// The path every in-memory load passes along; the refusal texts below are compared with it filled
// in.
const char* const displayPath = "budget.vmq";

// The expected refusal texts; those with %1 take the path given to load or save, so each
// comparison fills it in with arg before comparing.
QString notData()
{
    return QStringLiteral("The file \"%1\" does not appear to be a Velmora data file.");
}
QString newer()
{
    return QStringLiteral(
        "This file was last saved with a newer version of Velmora. Update Velmora to the newer version.");
}
QString corrupt()
{
    return QStringLiteral("The file \"%1\" is corrupt.");
}
// The general save failure with no reason given; saveSyncsFolder expects it for any row marked as
// reported.
QString problem()
{
    return QStringLiteral(
        "Problem saving \"%1\". Make sure it is not write protected, or that the disk is not "
        "full. You can also use the Save As option to save it someplace else.");
}
// The message of a save whose writer knows why it failed.
QString problemWith(const QString& reason)
{
    // The writer's reason sits between the fixed opening and the closing promise that the old file
    // is untouched; %1 is left for the caller to fill with the path.
    return QStringLiteral("Problem saving \"%1\". ") + reason
           + QStringLiteral(
               " The file there is as it was before this save. You can also use the Save As option "
               "to save it someplace else.");
}

// Loads bytes as if they were a file; returns the message thrown, or an empty string.
QString loadBytes(VelmoraData& doc, const QByteArray& bytes, const QString& path = QLatin1String(displayPath))
{
    // QBuffer needs a modifiable array, so the bytes are copied, and the caller's array stays as
    // it was whatever the load does.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    // Opened read-only, the buffer stands in for a file; the path argument then only shapes the
    // messages the load throws.
    buffer.open(QIODevice::ReadOnly);
    try {
        // Only OvRefusal is caught here; any other exception leaves the test through the
        // framework.
        doc.load(buffer, path);
    } catch (const OvRefusal& refusal) {
        return refusal.text;
    }
    // An empty text therefore means the load finished without a refusal.
    return QString();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing file and an empty one look the
    // same to callers.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file opened, every byte went in and the flush succeeded; the QFile closes
    // when it goes out of scope.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The payload inside a file written by the program.
QByteArray payloadOf(const QByteArray& file)
{
    // The header fields are read in the version 12 layout and thrown away; only the compressed
    // array is kept, and qUncompress turns it back into the payload.
    QDataStream in(file);
    in.setVersion(12);
    quint32 magic;
    qint32 a, b, c, count;
    QDate date;
    QByteArray compressed;
    in >> magic >> a >> b >> c >> count >> date >> compressed;
    return qUncompress(compressed);
}

W::Template simpleTemplate(const QString& name, qint32 account, qint32 envelope, qint64 amount)
{
    // Every template made here shares type, plan flag and frequency fields, and takes its memo and
    // payee from its name, so the copies stay distinguishable in comparisons.
    W::Template t;
    t.name = name;
    t.type = 2;
    t.account = account;
    t.envelope = envelope;
    t.amount = amount;
    t.memo = QStringLiteral("memo of ") + name;
    t.pyto = QStringLiteral("payee of ") + name;
    t.inPlan = true;
    t.count = 2;
    t.period = 3;
    t.span = 1;
    return t;
}

// A budget of one account and the root envelope whose records hold the amounts, with the
// stored balances the records give, summed as the 64-bit words of the file wrap.
W budgetHolding(const QList<qint64>& amounts)
{
    // One account with id 1 under the root; the next id the tree would hand out is therefore 2.
    W w;
    W::Account checking;
    checking.id = 1;
    checking.name = QStringLiteral("Checking");
    w.accountRoot.children << checking;
    w.accountNextId = 2;
    qint64 total = 0;
    for (const qint64 amount : amounts) {
        // Each amount becomes one record in account 1 and the root envelope, cleared on both
        // sides, so the account's sums, the root envelope's sums and their cleared sums all equal
        // the same total.
        W::Record r = W::record(2, 1, 0, amount);
        r.date = QDate(2024, 5, 1);
        r.actCleared = r.envCleared = Cleared;
        w.records << r;
        // The sum is taken in quint64 so that it wraps modulo 2^64 as the file's words do, instead
        // of overflowing a signed value: four records of 2^62 and one of 100 sum to 100.
        total = qint64(quint64(total) + quint64(amount));
    }
    // The stored count and sums are set by hand rather than computed, so the load's check compares
    // them against what the records actually add up to.
    w.accountRoot.children[0].count = qint32(amounts.size());
    w.accountRoot.children[0].balance = total;
    w.accountRoot.children[0].cleared = total;
    w.envelopeRoot.count = qint32(amounts.size());
    w.envelopeRoot.balance = total;
    w.envelopeRoot.cleared = total;
    return w;
}

// Saves the document and loads the file into a fresh one: the message that loading threw,
// or what differs between the two budgets, or an empty text.
QString reloadProblem(VelmoraData& doc)
{
    // The temporary folder and the saved file are removed when this returns; both save and load
    // report failures as OvRefusal, whose text becomes the result.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.vmq"));
    try {
        doc.save(path);
        VelmoraData other;
        other.load(path);
        // Comparing payloads compares everything the file holds byte for byte, rather than field
        // by field.
        if (other.payload() != doc.payload())
            return QStringLiteral("the budget read back differs from the one saved");
    } catch (const OvRefusal& refusal) {
        return refusal.text;
    }
    return QString();
}

// What the store holds stays within what a record and a balance may hold.
QString heldBeyondTheBound(const VelmoraData& doc)
{
    // Every slot up to the slot count is looked at, free ones included.
    for (qint32 xid = 0; xid < doc.manager.slotCount(); ++xid) {
        if (!isStorableHundredths(doc.manager.data(xid).amount))
            return QStringLiteral("record %1 holds %2").arg(xid).arg(doc.manager.data(xid).amount);
    }
    // Only the two roots' totals are checked here, not the sums of each node below them.
    if (!isStorableHundredths(doc.accounts.root.balance())
        || !isStorableHundredths(doc.envelopes.root.balance()))
        return QStringLiteral("a root holds %1").arg(doc.accounts.root.balance());
    return QString();
}

// A small budget with every kind of record, nested groups of both trees with display flags
// off and on, templates of every kind with lines, and file settings of several value types.
W sampleBudget()
{
    // The account tree: Banks, a group with flags 2, holds Local, a group with flags 0 that holds
    // Checking, and Savings; Wallet sits beside Banks at the top. Ids 1 to 5 are in use and the
    // next id is 7, so 6 counts as handed out and deleted since.
    W w;
    W::Account group;
    group.id = 1;
    group.type = 6;
    group.flags = 2;
    group.name = QStringLiteral("Banks");
    W::Account inner;
    inner.id = 2;
    inner.type = 6;
    inner.flags = 0;
    inner.name = QStringLiteral("Local");
    W::Account checking;
    checking.id = 3;
    checking.type = 0;
    checking.name = QStringLiteral("Checking");
    checking.description = QStringLiteral("Main account");
    checking.url = QStringLiteral("https://bank.example.invalid/");
    W::Account savings;
    savings.id = 4;
    savings.type = 1;
    savings.name = QStringLiteral("Savings");
    W::Account cash;
    cash.id = 5;
    cash.type = 3;
    cash.name = QStringLiteral("Wallet");
    inner.children << checking;
    group.children << inner << savings;
    w.accountRoot.children << group << cash;
    w.accountNextId = 7;

    // The envelope tree: Food with Groceries and Dining under it, and Rent beside it; ids 1 to 4
    // are in use and the next id is 6, so 5 counts as one deleted since.
    W::Envelope food;
    food.id = 1;
    food.name = QStringLiteral("Food");
    food.limit = 5000;
    food.description = QStringLiteral("All food");
    // Display, plan and expanded flags are turned off on some nodes and left at their defaults on
    // others, so a reader that swaps or drops a flag fails compareEnvelope.
    food.displayBalance = false;
    food.displayCleared = false;
    W::Envelope groceries;
    groceries.id = 2;
    groceries.name = QStringLiteral("Groceries");
    groceries.inPlan = false;
    groceries.expanded = false;
    groceries.displayCleared = false;
    W::Envelope dining;
    dining.id = 3;
    dining.name = QStringLiteral("Dining");
    dining.watchdog = false;
    W::Envelope rent;
    rent.id = 4;
    rent.name = QStringLiteral("Rent");
    food.children << groceries << dining;
    w.envelopeRoot.children << food << rent;
    w.envelopeRoot.displayCleared = false;
    w.envelopeNextId = 6;

    // 0 simple, 1-2 transfer, 3 free, 4-7 account multiple (5, 6, 5 lines), 8-9 envelope
    // multiple with one line, 10 simple, 11 simple cleared on the account side only, 12 free.
    W::Record simple = W::record(2, 3, 2, -2599);
    simple.code = QStringLiteral("123456789012345"); // 15 units, the most a code holds
    // Memo, payee and bank payee are 63 units each; the payee uses a non-ASCII character, so the
    // texts' encoding is part of every round trip.
    simple.memo = QString(63, QLatin1Char('m'));
    simple.pyto = QString(63, QChar(0x00E9));
    simple.bankPyto = QString(63, QLatin1Char('b'));
    simple.bankDate = QDate(2024, 3, 4);
    simple.actCleared = 3;
    w.records << simple;
    W::Record out = W::record(1, 3, -1, -10000);
    W::Record in = W::record(1, 4, -1, 10000);
    // The two sides of the transfer name each other's slot, 2 and 1.
    out.counterpart = 2;
    in.counterpart = 1;
    in.date = QDate(2024, 3, 2);
    w.records << out << in << W::freeSlot();
    // The split's amount given here is replaced below once its lines are known.
    W::Record mom = W::record(3, 5, -1, -3000 + 500);
    mom.pyto = QStringLiteral("Market");
    W::Record kid1 = W::record(5, -1, 2, -2000);
    W::Record kidXfer = W::record(6, 4, -1, -500);
    W::Record kid2 = W::record(5, -1, 3, -1000 + 500 + 500);
    // All three lines name slot 4, their split, as parent, and carry the split's payee as their
    // memo.
    kid1.mom = kidXfer.mom = kid2.mom = 4;
    kid1.memo = kidXfer.memo = kid2.memo = mom.pyto;
    kid2.amount = -1000 + 500 + 500;
    // A transfer line counts against the split: -2000 - (-500) + 0 gives -1500 as the split's
    // amount.
    mom.amount = kid1.amount - kidXfer.amount + kid2.amount;
    w.records << mom << kid1 << kidXfer << kid2;
    W::Record emom = W::record(4, -1, 4, -700);
    emom.pyto = QStringLiteral("Move");
    W::Record ekid = W::record(7, -1, 3, 700);
    // The envelope split's single line sits in slot 9 and names slot 8 as its parent.
    ekid.mom = 8;
    ekid.memo = emom.pyto;
    w.records << emom << ekid;
    w.records << W::record(2, 5, 1, 1234);
    // Slot 11 is cleared on the account side (3) and not on the envelope side (1), so the two
    // sides' states are stored apart.
    W::Record pending = W::record(2, 4, 0, 4242);
    pending.actCleared = 3;
    pending.envCleared = 1;
    w.records << pending << W::freeSlot();
    // The free list is written as 12 then 3; section version 2 rebuilds it in ascending order,
    // which olderVersions expects.
    w.freeXids << 12 << 3;
    // Fills every node's stored count and sums from the records above, so the sample passes the
    // load's balance check.
    w.computeBalances();

    // The settings hold a text, an integer, a boolean, a date, a floating value and a list of
    // texts, so each of these variant types passes through the stream.
    w.fileSettings.insert(QStringLiteral("Import.3.delimiter"), QStringLiteral(";"));
    w.fileSettings.insert(QStringLiteral("Import.3.skip"), 2);
    w.fileSettings.insert(QStringLiteral("Import.3.swap"), true);
    w.fileSettings.insert(QStringLiteral("Report.from"), QDate(2024, 1, 31));
    w.fileSettings.insert(QStringLiteral("Report.ratio"), 0.25);
    w.fileSettings.insert(QStringLiteral("Report.list"),
                          QStringList{QStringLiteral("a"), QStringLiteral("b")});
    // The file id is stored apart from the settings map; olderVersions shows that settings version
    // 1 lacks it.
    w.fileId = 1700000000123LL;

    // A transfer template from Checking (3) to Savings (4), with a memo for each side.
    W::Template xfer;
    xfer.name = QStringLiteral("Monthly saving");
    xfer.type = 1;
    xfer.account = 3;
    xfer.account2 = 4;
    xfer.amount = -5000;
    xfer.memo = QStringLiteral("to savings");
    xfer.memo2 = QStringLiteral("from checking");
    W::Template amult;
    amult.name = QStringLiteral("Groceries run");
    amult.type = 3;
    amult.account = 3;
    amult.pyto = QStringLiteral("Market");
    // The account split template's lines: one into envelope 2 (type 5) and a transfer line out of
    // Savings (type 6); its amount below is their plain sum, -4000.
    W::Template l1;
    l1.type = 5;
    l1.envelope = 2;
    l1.amount = -3000;
    l1.pyto = QStringLiteral("food");
    W::Template l2;
    l2.type = 6;
    l2.account = 4;
    l2.amount = -1000;
    amult.actKids << l1 << l2;
    amult.amount = l1.amount + l2.amount;
    W::Template emult;
    emult.name = QStringLiteral("Spread");
    emult.type = 4;
    emult.envelope = 0;
    W::Template e1;
    e1.type = 7;
    e1.envelope = 1;
    e1.amount = 200;
    W::Template e2;
    e2.type = 7;
    e2.envelope = 4;
    e2.amount = 300;
    // The envelope split template's lines go to envelopes 1 and 4; its amount is 200 + 300 = 500.
    emult.envKids << e1 << e2;
    emult.amount = e1.amount + e2.amount;
    // in ascending order of name, as the program writes them
    w.templates << amult << xfer << emult << simpleTemplate(QStringLiteral("Wages"), 4, 0, 250000);
    return w;
}

// Compares one loaded envelope node with what the writer wrote and recurses over the children;
// watchdogBalance must equal the node's balance() after a load, and only the root may lack a
// parent.
void compareEnvelope(const EnvelopeNode& node, const W::Envelope& e, bool root)
{
    QCOMPARE(node.id, e.id);
    QCOMPARE(node.name, e.name);
    QCOMPARE(node.limit, e.limit);
    QCOMPARE(node.description, e.description);
    QCOMPARE(node.inPlan, e.inPlan);
    QCOMPARE(node.watchdog, e.watchdog);
    QCOMPARE(node.ownItemCount, e.count);
    QCOMPARE(node.ownBalance, e.balance);
    QCOMPARE(node.ownClearedBalance, e.cleared);
    QCOMPARE(node.expanded, e.expanded);
    QCOMPARE(node.displayBalance, e.displayBalance);
    QCOMPARE(node.displayCleared, e.displayCleared);
    QCOMPARE(node.watchdogBalance, node.balance());
    QCOMPARE(node.parent == nullptr, root);
    QCOMPARE(node.children.size(), e.children.size());
    for (int i = 0; i < e.children.size(); ++i) {
        // Each child must point back at this node, so a reader that builds the tree has also
        // linked it both ways.
        QCOMPARE(node.children.at(i)->parent, &node);
        compareEnvelope(*node.children.at(i), e.children.at(i), false);
    }
}

// The same comparison for account nodes, flags and web address included, with each child's parent
// pointer checked likewise; the root's own parent is not checked.
void compareAccount(const AccountNode& node, const W::Account& a)
{
    QCOMPARE(node.id, a.id);
    QCOMPARE(node.flags, a.flags);
    QCOMPARE(node.name, a.name);
    QCOMPARE(node.type, a.type);
    QCOMPARE(node.description, a.description);
    QCOMPARE(node.url, a.url);
    QCOMPARE(node.ownItemCount, a.count);
    QCOMPARE(node.ownBalance, a.balance);
    QCOMPARE(node.ownClearedBalance, a.cleared);
    QCOMPARE(node.children.size(), a.children.size());
    for (int i = 0; i < a.children.size(); ++i) {
        QCOMPARE(node.children.at(i)->parent, &node);
        compareAccount(*node.children.at(i), a.children.at(i));
    }
}

// Field by field, then each list of lines recursively, so lines held by a line would be compared
// as well.
void compareTemplate(const XTemplate& t, const W::Template& w)
{
    QCOMPARE(t.name, w.name);
    QCOMPARE(t.type, w.type);
    QCOMPARE(t.xid, w.xid);
    QCOMPARE(t.xid2, w.xid2);
    QCOMPARE(t.account, w.account);
    QCOMPARE(t.envelope, w.envelope);
    QCOMPARE(t.date, w.date);
    QCOMPARE(t.bankDate, w.bankDate);
    QCOMPARE(t.actCleared, w.actCleared);
    QCOMPARE(t.envCleared, w.envCleared);
    QCOMPARE(t.code, w.code);
    QCOMPARE(t.memo, w.memo);
    QCOMPARE(t.pyto, w.pyto);
    QCOMPARE(t.bankPyto, w.bankPyto);
    QCOMPARE(t.account2, w.account2);
    QCOMPARE(t.envelope2, w.envelope2);
    QCOMPARE(t.date2, w.date2);
    QCOMPARE(t.bankDate2, w.bankDate2);
    QCOMPARE(t.actCleared2, w.actCleared2);
    QCOMPARE(t.envCleared2, w.envCleared2);
    QCOMPARE(t.code2, w.code2);
    QCOMPARE(t.memo2, w.memo2);
    QCOMPARE(t.pyto2, w.pyto2);
    QCOMPARE(t.bankPyto2, w.bankPyto2);
    QCOMPARE(t.amount, w.amount);
    QCOMPARE(t.inPlan, w.inPlan);
    QCOMPARE(t.count, w.count);
    QCOMPARE(t.period, w.period);
    QCOMPARE(t.span, w.span);
    QCOMPARE(t.actKidList.size(), w.actKids.size());
    for (int i = 0; i < w.actKids.size(); ++i)
        compareTemplate(t.actKidList.at(i), w.actKids.at(i));
    QCOMPARE(t.envKidList.size(), w.envKids.size());
    for (int i = 0; i < w.envKids.size(); ++i)
        compareTemplate(t.envKidList.at(i), w.envKids.at(i));
}

// Everything the writer put into the file, as the document now holds it.
void compareBudget(const VelmoraData& doc, const W& w)
{
    // The store must hold exactly the records written, slot by slot, each with an xid equal to its
    // index and none marked deleting or imported after a load.
    QCOMPARE(doc.manager.slotCount(), qint32(w.records.size()));
    for (int xid = 0; xid < w.records.size(); ++xid) {
        const XData& d = doc.manager.data(xid);
        const W::Record& r = w.records.at(xid);
        QCOMPARE(d.xid, xid);
        QCOMPARE(d.type, r.type);
        QCOMPARE(d.deleting, false);
        QCOMPARE(d.imported, false);
        QCOMPARE(d.account, r.account);
        QCOMPARE(d.envelope, r.envelope);
        QCOMPARE(d.mom, r.mom);
        QCOMPARE(d.counterpart, r.counterpart);
        QCOMPARE(d.date, r.date);
        QCOMPARE(d.bankDate, r.bankDate);
        QCOMPARE(d.actCleared, r.actCleared);
        QCOMPARE(d.envCleared, r.envCleared);
        QCOMPARE(d.amount, r.amount);
        // The stored texts go through XData::text before they are compared with the writer's
        // strings.
        QCOMPARE(XData::text(d.code), r.code);
        QCOMPARE(XData::text(d.memo), r.memo);
        QCOMPARE(XData::text(d.pyto), r.pyto);
        QCOMPARE(XData::text(d.bankPyto), r.bankPyto);
    }
    // The free list is compared in order, which is why olderVersions states the ascending order
    // version 2 produces.
    QCOMPARE(doc.manager.freeXidList(), w.freeXids);
    compareEnvelope(doc.envelopes.root, w.envelopeRoot, true);
    QCOMPARE(doc.envelopes.nextId, w.envelopeNextId);
    compareAccount(doc.accounts.root, w.accountRoot);
    QCOMPARE(doc.accounts.nextId, w.accountNextId);
    QCOMPARE(doc.settings.fileSettings, w.fileSettings);
    QCOMPARE(doc.settings.fileId, w.fileId);
    // Templates are looked up by name, so their order in the document does not matter; a missing
    // name fails with the name itself as the message.
    QCOMPARE(doc.templates.templates.size(), w.templates.size());
    for (const W::Template& t : w.templates) {
        QVERIFY2(doc.templates.templates.contains(t.name), qPrintable(t.name));
        compareTemplate(doc.templates.templates.value(t.name), t);
    }
}

// The payload followed by zeros, as one zlib stream in qCompress's form with the given
// claimed size; deflated a block at a time, so that the zeros never sit in memory.
QByteArray compressedWithZeros(const QByteArray& payload, qint64 zeros, quint32 claim)
{
    // qCompress's form: four big-endian bytes of claimed size, then a zlib stream; the claim is
    // written first and may say anything, true or not.
    QByteArray result(4, '\0');
    qToBigEndian(claim, result.data());
    z_stream z = {};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK)
        return QByteArray();
    // A one-mebibyte block of zeros is fed again and again, and deflate's output drains through a
    // 64 KiB buffer, so only these two blocks and the compressed result sit in memory.
    const QByteArray block(1 << 20, '\0');
    QByteArray out(1 << 16, '\0');
    auto pump = [&](const char* data, qint64 size, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z.avail_in = uInt(size);
        // deflate is called again as long as it filled the output buffer, since a full buffer
        // means more output may be waiting.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            // Only the bytes deflate produced are appended: the buffer's size less what stayed
            // free.
            result.append(out.constData(), out.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    };
    pump(payload.constData(), payload.size(), Z_NO_FLUSH);
    // For 320 MiB of zeros this feeds 320 full blocks; a count that is not a whole number of
    // blocks ends with a shorter one.
    for (qint64 left = zeros; left > 0; left -= block.size())
        pump(block.constData(), qMin<qint64>(left, block.size()), Z_NO_FLUSH);
    // Z_FINISH with no more input flushes what deflate holds and writes the stream's trailer with
    // its Adler-32 checksum.
    pump(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    return result;
}

long statusKiB(const char* field)
{
    // Returns the number after a field such as "VmRSS:" in /proc/self/status, which Linux gives in
    // kB; -1 when the file cannot be opened or the field is absent.
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long value = -1;
    const size_t length = strlen(field);
    while (std::fgets(line, sizeof(line), status)) {
        if (strncmp(line, field, length) == 0) {
            // strtol skips the spaces after the field name and stops at the unit that follows the
            // number.
            value = std::strtol(line + length, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return value;
}

// What a load in a child process reported.
struct ChildLoad
{
    bool exited = false; // false: killed by a signal (a crash, an out-of-memory abort, the alarm)
    int status = 0;
    QString message;    // what the load threw, empty when it loaded
    double peakMB = -1; // resident growth during the load; -1 when it cannot be measured
};

// Loads the path in a child process whose address space may grow by at most `allowance`
// bytes beyond what it has at the start, and which the alarm ends after `seconds`.
ChildLoad loadInChild(const QString& path, qint64 allowance, unsigned seconds)
{
    // The child writes the load's message and peak into the pipe; when the pipe or the fork fails,
    // exited stays false and status 0.
    ChildLoad result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return result;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // The alarm's SIGALRM ends a load that blocks, such as one opening a FIFO nobody writes;
        // the parent then sees a signal instead of an exit.
        alarm(seconds);
        // The address-space limit is the child's current size, VmSize in kB times 1024, plus the
        // allowance; the hard limit is lowered to the same value so the child cannot raise it
        // again. Allocations past it fail instead of growing memory.
        struct rlimit limit = {rlim_t(statusKiB("VmSize:")) * 1024 + rlim_t(allowance), RLIM_INFINITY};
        limit.rlim_max = limit.rlim_cur;
        setrlimit(RLIMIT_AS, &limit);
        // Reset the resident high-water mark, so that the peak below is the load's own.
        FILE* clear = std::fopen("/proc/self/clear_refs", "w");
        // Writing 5 to clear_refs resets the resident high-water mark on Linux; where that fails,
        // no peak is reported.
        const bool measurable = clear && std::fputs("5", clear) >= 0 && std::fclose(clear) == 0;
        const long before = statusKiB("VmRSS:");
        QString message;
        {
            VelmoraData doc;
            try {
                doc.load(path);
            } catch (const OvRefusal& refusal) {
                message = refusal.text;
            }
        }
        // The peak is in kB; -1024 turns into -1 MB below, the value the parent reads as not
        // measurable.
        const long peak = measurable ? statusKiB("VmHWM:") - before : -1024;
        // The report is the message, a newline, then the peak in MB.
        const QByteArray report = message.toUtf8() + '\n' + QByteArray::number(double(peak) / 1024.0);
        // _exit ends the child without running the exit handlers or flushing the buffers it
        // inherited; 3 marks a report that did not fully reach the pipe.
        if (write(pipeEnds[1], report.constData(), size_t(report.size())) != report.size())
            _exit(3);
        _exit(0);
    }
    // The parent closes its write end first, so read returns 0 once the child exits instead of
    // waiting on the parent's own copy of that end.
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return result;
    }
    QByteArray report;
    char buffer[4096];
    ssize_t n = 0;
    // Reads until end of file, so the whole report is in hand before the child is waited for.
    while ((n = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        report.append(buffer, qsizetype(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The exit code when the child exited, otherwise the number of the signal that ended it.
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    // The last newline is used, since the message itself may hold newlines; a child that died
    // before writing leaves no newline, an empty message and a peak of -1.
    const qsizetype split = report.lastIndexOf('\n');
    if (split >= 0) {
        result.message = QString::fromUtf8(report.left(split));
        result.peakMB = report.mid(split + 1).toDouble();
    }
    return result;
}

// Heap bytes in use, by the allocator that this build runs on.
qint64 heapInUse()
{
#ifdef VELMORA_ASAN
    // Under AddressSanitizer the allocations go through the sanitizer's allocator, so its own
    // count is asked.
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    // Bytes handed out from the malloc arenas plus those in blocks mapped on their own.
    return qint64(info.uordblks + info.hblkhd);
#endif
}

// Directory syncs seen by the fsync below: the folder, and whether the saved file was
// already in it at that moment (that is, whether the sync came after the rename).
struct FolderSync
{
    QString folder;
    bool targetThere = false;
};
// Filled by the fsync replacement below with each directory sync; saveSyncsFolder empties it
// before a save and reads it after.
QList<FolderSync> gFolderSyncs;
// The saved file's path, set around a save; while it is empty, targetThere stays false.
QString gSyncTarget;
int gFolderSyncError = 0; // the errno a folder's sync fails with; 0 lets it succeed

class QuietMessages
{
public:
    // Installs a handler that drops every message while the object lives and puts the previous
    // handler back when it goes, so warnings from refused loads stay out of the output.
    QuietMessages()
    {
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }
    ~QuietMessages() { qInstallMessageHandler(previous); }

private:
    QtMessageHandler previous;
};

// The random choices of a run of commands: an element of a list, or a live slot of the
// budget's store (-1 when there is none).
class Chooser
{
public:
    // A fixed seed makes every run choose the same sequence of commands.
    explicit Chooser(quint32 seed)
        : random(seed)
    {}

    template <typename List>
    auto pick(const List& list)
    {
        // Picks an index in [0, size); the list must not be empty.
        return list.at(qsizetype(random.bounded(int(list.size()))));
    }

    // Collects every slot that is not free and picks one, so commands on records act on live ones;
    // -1 when every slot is free or the store is empty.
    qint32 liveXid(const VelmoraData& doc)
    {
        QList<qint32> live;
        for (qint32 xid = 0; xid < doc.manager.slotCount(); ++xid)
            if (!doc.manager.data(xid).isFree())
                live << xid;
        return live.isEmpty() ? -1 : pick(live);
    }

    QRandomGenerator random;
};

// The money a budget holds: every tree node's sums and count in tree order, and each live
// record's type, place, amount and cleared state on each side where that side names a node
// and the amount moves its cleared balance.
QStringList moneyOf(const VelmoraData& doc)
{
    QStringList money;
    // A lambda cannot name itself, so it takes itself as first argument and recurses over a tree
    // of either node type in pre-order.
    const auto nodes = [&money](const auto& self, const auto& node) -> void {
        money << QStringLiteral("node: %1 %2 %3")
                     .arg(node.ownBalance)
                     .arg(node.ownClearedBalance)
                     .arg(node.ownItemCount);
        for (const auto* child : node.children)
            self(self, *child);
    };
    // The account tree first, then the envelope tree, so the lists of two budgets line up node by
    // node.
    nodes(nodes, doc.accounts.root);
    nodes(nodes, doc.envelopes.root);
    for (qint32 xid = 0; xid < doc.manager.slotCount(); ++xid) {
        const XData& d = doc.manager.data(xid);
        if (d.isFree())
            continue;
        // A side counts as cleared only where it names a node, the amount is not zero and the
        // state is anything but NotCleared: pending and cleared read the same, and a cleared mark
        // on a zero amount moves no money.
        const auto cleared = [&d](qint32 node, qint32 state) {
            return node != -1 && d.amount != 0 && state != NotCleared;
        };
        money << QStringLiteral("record %1: type %2 in %3/%4, %5, cleared %6/%7")
                     .arg(xid)
                     .arg(d.type)
                     .arg(d.account)
                     .arg(d.envelope)
                     .arg(d.amount)
                     .arg(cleared(d.account, d.actCleared))
                     .arg(cleared(d.envelope, d.envCleared));
    }
    return money;
}

} // namespace

// Every fsync of the process comes here, the saves' own and Qt's: folders are noted (and
// fail on request), everything is then synced for real.
extern "C" int fsync(int fd)
{
    // Defined in the executable with C linkage, so fsync calls made anywhere in this process bind
    // to it instead of the C library's.
    struct stat status;
    // Only directories are noted; ordinary files go straight to the real sync.
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        char link[64];
        char target[PATH_MAX];
        std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
        // readlink does not terminate the text, so its length is passed on; one byte of the buffer
        // is kept spare.
        const ssize_t n = readlink(link, target, sizeof(target) - 1);
        FolderSync sync;
        sync.folder = n > 0 ? QString::fromLocal8Bit(target, int(n)) : QString();
        // Notes whether the saved file already exists under its final name at the moment of this
        // sync.
        sync.targetThere = !gSyncTarget.isEmpty() && QFileInfo(gSyncTarget).isFile();
        gFolderSyncs << sync;
        // A requested errno makes the directory's sync fail without syncing it at all.
        if (gFolderSyncError) {
            errno = gFolderSyncError;
            return -1;
        }
    }
    // The system call is made directly, because calling fsync here would come back into this same
    // function.
    return int(syscall(SYS_fsync, fd));
}

// QtTest runs each private slot as a test function in declaration order; a slot ending in _data
// supplies the rows of the slot of the same name.
class TestDataFile : public QObject
{
    Q_OBJECT

private slots:
    void headerOfNewFile();
    void roundTrip();
    void largeBudgetBytes_data();
    void largeBudgetBytes();
    void pendingWrittenAsCleared();
    void olderVersions_data();
    void olderVersions();
    void refused_data();
    void refused();
    void saveIntoMissingFolder();
    void saveFailingHalfWay();
    void listCountInFileSettings();
    void robustness();
    void streamVersions_data();
    void streamVersions();
    void inflateBounded_data();
    void inflateBounded();
    void notRegularFiles_data();
    void notRegularFiles();
    void saveSyncsFolder_data();
    void saveSyncsFolder();
    void smallBudgetHoldsLittle();
    void checkIsExact_data();
    void checkIsExact();
    void storedBudgetsReadBack_data();
    void storedBudgetsReadBack();
    void commandsNearTheBoundReadBack();
    void damageBehindTheChecksum();
    void damageRefused_data();
    void damageRefused();
    void datesAndTemplatesChecked_data();
    void datesAndTemplatesChecked();
    void linkedRecordsDatedTogether_data();
    void linkedRecordsDatedTogether();
    void savedBudgetsOpen_data();
    void savedBudgetsOpen();
    void sectionCountsChanged_data();
    void sectionCountsChanged();
    void saveRefusesWhatWouldNotOpen_data();
    void saveRefusesWhatWouldNotOpen();
    void commandsKeepDatesInRange();
    void accountDeletionKeepsTotalsWithinTheBound();
};

// A cleared document is saved and its first sixteen bytes, the magic word and the three words
// payloadOf reads after it, are compared with fixed bytes.
void TestDataFile::headerOfNewFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.vmq"));
    VelmoraData doc;
    doc.clear();
    doc.save(path);
    const QByteArray bytes = readFile(path);
    QCOMPARE(bytes.left(16).toHex(' '), QByteArray("f7 36 c9 1d 00 00 00 0c 00 00 00 13 00 00 00 03"));
    // then the counter 0, today's date and the payload as qCompress writes it
    QDataStream in(bytes);
    in.setVersion(12);
    in.skipRawData(16);
    qint32 count = -1;
    QDate date;
    QByteArray compressed;
    in >> count >> date >> compressed;
    QCOMPARE(in.status(), QDataStream::Ok);
    // atEnd after the compressed array shows that nothing follows the payload.
    QVERIFY(in.atEnd());
    QCOMPARE(count, 0);
    QCOMPARE(date, QDate::currentDate());
    // The compressed array equals qCompress of the payload, so the saver adds nothing of its own
    // around it.
    QCOMPARE(compressed, qCompress(doc.payload()));

    // and reads back as the same empty budget, one opening later
    VelmoraData other;
    other.load(path);
    // Loading counts one more session: the file held 0 and the document now holds 1.
    QCOMPARE(other.sessionCount, 1);
    QCOMPARE(other.payload(), doc.payload());
    QCOMPARE(other.accounts.root.name, QStringLiteral("Accounts"));
    QCOMPARE(other.envelopes.root.name, QStringLiteral("Envelopes"));
    QCOMPARE(other.accounts.nextId, 1);
    QCOMPARE(other.envelopes.nextId, 1);
    // A document just loaded is not marked modified.
    QVERIFY(!other.modified);
}

void TestDataFile::roundTrip()
{
    // A file from the writer with session 7 and a fixed creation date is read; the load adds one
    // to the counter and keeps the date.
    W w = sampleBudget();
    w.sessionCount = 7;
    w.created = QDate(2019, 2, 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("budget.vmq"));
    QVERIFY(writeFile(path, w.file()));

    VelmoraData doc;
    // Marked modified before the load, so that the check below shows the load clears the flag.
    doc.setModified();
    doc.load(path);
    compareBudget(doc, w);
    QCOMPARE(doc.sessionCount, 8);
    QCOMPARE(doc.created, QDate(2019, 2, 3));
    QVERIFY(!doc.modified);

    // Saving writes the very same payload, and the increased counter.
    const QString again = dir.filePath(QStringLiteral("again.vmq"));
    // Saving keeps the counter at 8, the value the load produced; the file therefore holds 8, and
    // the next load reads 9.
    doc.setModified();
    doc.save(again);
    QVERIFY(!doc.modified);
    QCOMPARE(doc.sessionCount, 8);
    const QByteArray saved = readFile(again);
    QCOMPARE(payloadOf(saved), w.payload());
    W header = w;
    header.sessionCount = 8;
    // The whole file, not only the payload, must equal the writer's bytes for that payload under a
    // header with counter 8.
    QCOMPARE(saved, header.fileFromPayload(qCompress(w.payload())));

    VelmoraData other;
    other.load(again);
    compareBudget(other, w);
    QCOMPARE(other.sessionCount, 9);
}

void TestDataFile::largeBudgetBytes_data()
{
    QTest::addColumn<int>("slotTotal");
    QTest::addColumn<bool>("noisyTexts"); // texts that hardly compress, so the output is large too

    QTest::newRow("a little over one buffer") << 600 << false;
    QTest::newRow("many buffers") << 5000 << false;
    QTest::newRow("many buffers of noise") << 3000 << true;
}

void TestDataFile::largeBudgetBytes()
{
    // A budget far larger than the writer's buffers is saved as the very bytes of its
    // payload compressed in one piece.
    QFETCH(int, slotTotal);
    QFETCH(bool, noisyTexts);
    W w = W::realistic(slotTotal);
    if (noisyTexts) {
        QRandomGenerator random(52);
        const auto noise = [&random](int length) {
            QString text(length, Qt::Uninitialized);
            for (QChar& unit : text)
                unit = QChar(char16_t(0x21 + random.bounded(0xD000)));
            return text;
        };
        for (W::Record& r : w.records) {
            if (r.isFree())
                continue;
            // Lengths of 0 to 15 units for the code and 0 to 63 for the other texts, within what
            // sampleBudget shows each field holds.
            r.code = noise(int(random.bounded(16)));
            r.memo = noise(int(random.bounded(64)));
            r.pyto = noise(int(random.bounded(64)));
            r.bankPyto = noise(int(random.bounded(64)));
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("budget.vmq"));
    QVERIFY(writeFile(path, w.file()));
    VelmoraData doc;
    doc.load(path);
    const QString again = dir.filePath(QStringLiteral("again.vmq"));
    doc.save(again);

    W header = w;
    // The saved file must carry one more session than the writer's file held.
    header.sessionCount = w.sessionCount + 1;
    const QByteArray compressed = qCompress(w.payload());
    // The payload must exceed 256 KiB, and with noise the compressed form 512 KiB, so these rows
    // really are large.
    QVERIFY(w.payload().size() > 256 * 1024);
    if (noisyTexts)
        QVERIFY(compressed.size() > 512 * 1024);
    // The saved file must match the writer's bytes for one compression of the whole payload.
    QCOMPARE(readFile(again), header.fileFromPayload(compressed));
}

void TestDataFile::pendingWrittenAsCleared()
{
    // Pending marks (2) and any other value but 1 are stored as cleared (3).
    W w = sampleBudget();
    // Record 0 gets the pending mark 2 on its account side and record 11 gets it on its envelope
    // side; computeBalances refreshes the stored sums after the change.
    w.records[0].actCleared = 2;
    w.records[0].envCleared = 1;
    w.records[11].envCleared = 2;
    w.computeBalances();
    VelmoraData doc;
    QCOMPARE(loadBytes(doc, w.file()), QString());
    // In memory the load keeps the marks as they were read.
    QCOMPARE(doc.manager.data(0).actCleared, 2);
    QCOMPARE(doc.manager.data(11).envCleared, 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.vmq"));
    doc.save(path);
    // On disk they become 3, while record 0's envelope side, 1, is written unchanged.
    W expected = w;
    expected.records[0].actCleared = 3;
    expected.records[11].envCleared = 3;
    QCOMPARE(payloadOf(readFile(path)), expected.payload());
    VelmoraData other;
    other.load(path);
    QCOMPARE(other.manager.data(0).actCleared, 3);
    QCOMPARE(other.manager.data(0).envCleared, 1);
    // Slot 3 is free; it reads back with both states 3, the value it has in the expected payload.
    QCOMPARE(other.manager.data(3).actCleared, 3); // a free slot
    QCOMPARE(other.manager.data(3).envCleared, 3);
}

void TestDataFile::olderVersions_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("header 1: no counter, no date") << "header1";
    QTest::newRow("header 2: no date") << "header2";
    QTest::newRow("section A 5: short bank payee") << "x5";
    QTest::newRow("section A 4: multiples synced") << "x4";
    QTest::newRow("section A 2: extra field, no free list") << "x2";
    QTest::newRow("envelope node 1: no display flags") << "env1";
    QTest::newRow("account node 1: no web address") << "act1";
    QTest::newRow("settings 1: no file id") << "set1";
    QTest::newRow("template 3: extra fields") << "tpl3";
    QTest::newRow("template 2: no frequency") << "tpl2";
    QTest::newRow("template 1: no in-plan flag") << "tpl1";
}

void TestDataFile::olderVersions()
{
    QFETCH(QString, change);
    // The sample is written with one part in an older version, and the document must read it as
    // the current writer would have written expected.
    W w = sampleBudget();
    w.sessionCount = 10;
    w.created = QDate(2015, 6, 7);
    // What the document reads back: the file's content, with the fill-ins of older versions.
    W expected = w;
    expected.sessionCount = 11;

    // The document starts with values of its own; a file part that lacks a field leaves the
    // document's value, which is where the fill-ins below come from.
    VelmoraData doc;
    doc.sessionCount = 41;
    doc.created = QDate(2001, 1, 1);
    doc.settings.fileId = 99;
    doc.envelopes.root.displayBalance = false;
    doc.envelopes.root.displayCleared = true;

    if (change == "header1") {
        w.headerVersion = 1;
        // Header version 1 has no counter, so the document's 41 becomes 42; without a date,
        // created stays 2001-01-01.
        expected.sessionCount = 42;
        expected.created = QDate(2001, 1, 1);
    } else if (change == "header2") {
        w.headerVersion = 2;
        // Version 2 has the counter, so 10 becomes 11 as set above, but still no date.
        expected.created = QDate(2001, 1, 1);
    } else if (change == "x5") {
        w.xVersion = 5;
        // A 39-unit bank payee fits the 40 units these versions hold, so it reads back whole.
        w.records[0].bankPyto = QString(39, QLatin1Char('z'));
        expected.records[0].bankPyto = w.records[0].bankPyto;
    } else if (change == "x4") {
        w.xVersion = 4;
    } else if (change == "x2") {
        w.xVersion = 2;
        // rebuilt in ascending order of xid, whatever order the file had
        expected.freeXids = {3, 12};
    } else if (change == "env1") {
        w.envNodeVersion = 1;
        // Version 1 envelope nodes have no display flags: every node reads them as on, except the
        // root, which keeps the document's own false and true.
        std::function<void(W::Envelope&)> on = [&](W::Envelope& e) {
            e.displayBalance = e.displayCleared = true;
            for (W::Envelope& c : e.children)
                on(c);
        };
        on(expected.envelopeRoot);
        expected.envelopeRoot.displayBalance = false;
        expected.envelopeRoot.displayCleared = true;
    } else if (change == "act1") {
        w.actNodeVersion = 1;
        // Only Checking, under Banks and Local, has a web address; it reads back empty.
        expected.accountRoot.children[0].children[0].children[0].url.clear();
    } else if (change == "set1") {
        w.settingsVersion = 1;
        // Without a file id among the settings, the document's 99 is kept.
        expected.fileId = 99;
    } else if (change.startsWith("tpl")) {
        w.templateVersion = change.mid(3).toInt();
        for (W::Template& t : expected.templates) {
            // Template versions below 3 read count 1, period 1 and span 2; below 2 they also read
            // inPlan as false.
            if (w.templateVersion < 3) {
                t.count = 1;
                t.period = 1;
                t.span = 2;
            }
            if (w.templateVersion < 2)
                t.inPlan = false;
        }
    }

    if (w.xVersion < 6) {
        // the bank payee of these versions holds 40 units; the rest of the array stays zero
        for (W::Record& r : expected.records)
            r.bankPyto = r.bankPyto.left(40);
    }
    // The load must succeed and give the expected budget, counter and date, leaving the document
    // unmodified.
    QCOMPARE(loadBytes(doc, w.file()), QString());
    compareBudget(doc, expected);
    QCOMPARE(doc.sessionCount, expected.sessionCount);
    QCOMPARE(doc.created, expected.created);
    QVERIFY(!doc.modified);

    // Saving converts to the current versions.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("converted.vmq"));
    doc.save(path);
    // The converted file must hold exactly the payload of the current versions.
    QCOMPARE(payloadOf(readFile(path)), expected.payload());
}

void TestDataFile::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("headerRead"); // counter and date taken in before the refusal

    const W w = sampleBudget();
    const QString path = QLatin1String(displayPath);
    // An empty file, a changed magic byte and a file of three bytes are all refused as not data,
    // before any of the header is taken in.
    QTest::newRow("empty file") << QByteArray() << notData().arg(path) << false;
    QByteArray wrongMagic = w.file();
    wrongMagic[3] = 0x1C;
    QTest::newRow("wrong magic") << wrongMagic << notData().arg(path) << false;
    QTest::newRow("three bytes") << w.file().left(3) << notData().arg(path) << false;

    // A counter and date are set so that refused can see them taken in before the version
    // refusals.
    W v = w;
    v.sessionCount = 5;
    v.created = QDate(2010, 10, 10);
    v.streamVersion = 13;
    // A payload stream version above 12 and a file version above 19 are both refused as newer.
    QTest::newRow("payload stream 13") << v.file() << newer() << true;
    v.streamVersion = 12;
    v.fileVersion = 20;
    QTest::newRow("file version 20") << v.file() << newer() << true;
    v.fileVersion = 19;

    W s = w;
    s.xVersion = 7;
    // A section whose own version is too large is refused with the section's message rather than
    // as corrupt.
    QTest::newRow("section A 7") << s.file() << QStringLiteral("XManager version too big") << true;
    s = w;
    s.envListVersion = 3;
    QTest::newRow("envelope list 3") << s.file() << QStringLiteral("Envelope version too big") << true;
    s = w;
    s.actListVersion = 3;
    QTest::newRow("account list 3") << s.file() << QStringLiteral("Account version too big") << true;

    const QString bad = corrupt().arg(path);
    const QByteArray good = w.file();
    // A file ten bytes short and one with a stray byte after the payload are both corrupt.
    QTest::newRow("truncated file") << good.left(good.size() - 10) << bad << true;
    QTest::newRow("bytes after the payload") << good + QByteArray("x") << bad << true;
    // A four-byte size prefix followed by text that zlib cannot inflate.
    QByteArray garbage = w.fileFromPayload(QByteArray("\x00\x00\x10\x00garbage that is no zlib stream", 34));
    QTest::newRow("payload does not uncompress") << garbage << bad << true;
    // qCompress of an empty array: a payload of zero bytes holds none of the sections.
    QTest::newRow("payload of zero bytes") << w.fileFromPayload(qCompress(QByteArray())) << bad << true;
    // A size field of 4 GB over a few bytes must not be believed.
    QTest::newRow("absurd uncompressed size")
        << w.fileFromPayload(QByteArray("\xff\xff\xff\xf0", 4) + qCompress(w.payload()).mid(4)) << bad
        << true;
    // The payload less its last three bytes, or with four zero bytes added, compresses soundly but
    // no longer matches the sections.
    QTest::newRow("payload cut short")
        << w.fileFromPayload(qCompress(w.payload().left(w.payload().size() - 3))) << bad << true;
    QTest::newRow("bytes after the sections")
        << w.fileFromPayload(qCompress(w.payload() + QByteArray(4, '\0'))) << bad << true;
    // Here the stream holds one byte more than its four-byte claim; the next row claims 16 bytes
    // more than the stream holds.
    const QByteArray longer = qCompress(w.payload() + QByteArray(1, '\0'));
    QByteArray claimShort = longer;
    qToBigEndian(quint32(w.payload().size()), claimShort.data());
    QTest::newRow("stream one byte longer than its claim") << w.fileFromPayload(claimShort) << bad << true;
    QByteArray claimLong = qCompress(w.payload());
    qToBigEndian(quint32(w.payload().size() + 16), claimLong.data());
    QTest::newRow("stream shorter than its claim") << w.fileFromPayload(claimLong) << bad << true;
    // Bytes after the zlib stream's end, or the stream missing its last six bytes, are both
    // corrupt.
    QTest::newRow("bytes after the zlib stream")
        << w.fileFromPayload(qCompress(w.payload()) + QByteArray("tail")) << bad << true;
    QTest::newRow("zlib stream cut short")
        << w.fileFromPayload(qCompress(w.payload()).chopped(6)) << bad << true;
    QByteArray badChecksum = qCompress(w.payload());
    // Flipping the lowest bit of the last byte changes the Adler-32 checksum that ends the zlib
    // stream.
    badChecksum[badChecksum.size() - 1] = char(badChecksum.at(badChecksum.size() - 1) ^ 0x01);
    QTest::newRow("checksum wrong") << w.fileFromPayload(badChecksum) << bad << true;
    // The payload array's length field is replaced by 0xFFFFFFFF, the length with which
    // QDataStream marks a null byte array.
    QTest::newRow("null payload array")
        << w.fileFromPayload(QByteArray()).chopped(4) + QByteArray(4, '\xff') << bad << true;

    W c = w;
    // Types 8 and -1 lie outside the record types the reader accepts.
    c.records[0].type = 8;
    QTest::newRow("record type 8") << c.file() << bad << true;
    c = w;
    c.records[0].type = -1;
    QTest::newRow("record type -1") << c.file() << bad << true;
    c = w;
    // Slot 13 is one past the last of the sample's 13 slots.
    c.records[5].mom = 13;
    QTest::newRow("line's parent out of range") << c.file() << bad << true;
    c = w;
    c.records[1].counterpart = 1000;
    QTest::newRow("counterpart out of range") << c.file() << bad << true;
    c = w;
    c.records[2].amount += 1; // the other side no longer matches: the item check throws
    c.computeBalances();
    QTest::newRow("transfer sides disagree") << c.file() << bad << true;
    c = w;
    // A stored sum one off, first in Wallet, then in the Rent envelope.
    c.accountRoot.children[1].balance += 1;
    QTest::newRow("stored account balance wrong") << c.file() << bad << true;
    c = w;
    c.envelopeRoot.children[1].balance -= 1;
    QTest::newRow("stored envelope balance wrong") << c.file() << bad << true;

    // A slot count far larger than the bytes that follow could hold.
    QByteArray hugeCount = w.payload();
    hugeCount.replace(4, 4, QByteArray("\x7f\xff\xff\xff", 4));
    QTest::newRow("slot count too large") << w.fileFromPayload(qCompress(hugeCount)) << bad << true;

    // Twenty bytes stop inside the header, before the date; the message must show the load's path
    // with its backslashes turned into slashes.
    QTest::newRow("backslashes in the path")
        << good.left(20) << corrupt().arg(QStringLiteral("C:/data/budget.vmq")) << true;
}

void TestDataFile::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(bool, headerRead);

    VelmoraData doc;
    doc.sessionCount = 77;
    doc.created = QDate(2000, 2, 2);
    // Only this row passes a path written with backslashes.
    const bool windowsPath = QByteArray(QTest::currentDataTag()) == "backslashes in the path";
    const QString path = windowsPath ? QStringLiteral("C:\\data\\budget.vmq") : QLatin1String(displayPath);
    // Refused loads may log warnings; they stay out of the test output.
    QuietMessages quiet;
    QCOMPARE(loadBytes(doc, bytes, path), message);
    // A file refused as newer has had its counter and date taken in first, so the document shows
    // the file's values; a file refused before its header keeps the document's.
    if (message == newer()) {
        QCOMPARE(doc.sessionCount, 5);
        QCOMPARE(doc.created, QDate(2010, 10, 10));
    } else if (!headerRead) {
        QCOMPARE(doc.sessionCount, 77);
        QCOMPARE(doc.created, QDate(2000, 2, 2));
    }
    // A corrupt file empties the document, down to its session counter, and what remains still
    // passes the integrity check.
    if (message.startsWith(QLatin1String("The file")) && message.endsWith(QLatin1String("corrupt."))) {
        // nothing of the damaged file stays in the document
        QCOMPARE(doc.manager.slotCount(), 0);
        QCOMPARE(doc.accounts.root.children.size(), 0);
        QCOMPARE(doc.envelopes.root.children.size(), 0);
        QCOMPARE(doc.templates.templates.size(), 0);
        QCOMPARE(doc.sessionCount, 0);
        QVERIFY(doc.checkIntegrity());
    }
    // Whatever failed, the caller can empty the document and go on.
    doc.clear();
    QVERIFY(doc.checkIntegrity());
    QCOMPARE(doc.manager.slotCount(), 0);
}

void TestDataFile::listCountInFileSettings()
{
    // A list held in a file setting whose count claims far more entries than the payload
    // holds: refused as corrupt, without reserving room for the claimed entries first.
    W w;
    // A one-entry list, serialized on its own at stream version 12, is searched for in the payload
    // to find where its count lies.
    w.fileSettings.insert(QStringLiteral("Report.list"), QStringList{QStringLiteral("a")});
    QByteArray payload = w.payload();
    QByteArray list;
    {
        QDataStream out(&list, QIODevice::WriteOnly);
        out.setVersion(12);
        out << QVariant(QStringList{QStringLiteral("a")});
    }
    const qsizetype at = payload.indexOf(list);
    QVERIFY(at > 0);
    // type number (4 bytes) and null flag (1 byte) come before the list's count
    payload.replace(at + 5, 4, QByteArray("\x7f\xff\xff\xf0", 4));
    VelmoraData doc;
    // The claimed count must end in a refusal as corrupt, not in a failed allocation.
    QCOMPARE(loadBytes(doc, w.fileFromPayload(qCompress(payload))),
             corrupt().arg(QLatin1String(displayPath)));
}

void TestDataFile::robustness()
{
    // Each damaged file must either load with its integrity intact or be refused with one of the
    // allowed messages.
    W w = sampleBudget();
    const QByteArray payload = w.payload();
    const QByteArray compressed = qCompress(payload);
    const QByteArray good = w.fileFromPayload(compressed);
    const QString path = QLatin1String(displayPath);
    const QSet<QString> allowed = {notData().arg(path),
                                   newer(),
                                   corrupt().arg(path),
                                   QStringLiteral("XManager version too big"),
                                   QStringLiteral("Envelope version too big"),
                                   QStringLiteral("Account version too big")};

    VelmoraData doc;
    QuietMessages quiet;
    int loaded = 0;
    // Returns what went wrong, or an empty text; the document is cleared after every attempt so
    // the next one starts empty.
    auto attempt = [&](const QByteArray& bytes, const char* what, int at) {
        const QString message = loadBytes(doc, bytes);
        if (message.isEmpty()) {
            ++loaded;
            if (!doc.checkIntegrity())
                return QStringLiteral("%1 at %2 loaded without integrity").arg(QLatin1String(what)).arg(at);
        } else if (!allowed.contains(message)) {
            return QStringLiteral("%1 at %2: unexpected message %3")
                .arg(QLatin1String(what))
                .arg(at)
                .arg(message);
        }
        doc.clear();
        return QString();
    };
    // QVERIFY2 returns only from this lambda, so each loop below checks currentTestFailed and
    // stops at the first fault instead of reporting thousands.
    auto check = [&](const QByteArray& bytes, const char* what, int at) {
        const QString fault = attempt(bytes, what, at);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    };

    // Every prefix of the file, from no bytes to all but the last.
    for (int n = 0; n < good.size(); ++n) {
        check(good.left(n), "file truncated", n);
        if (QTest::currentTestFailed())
            return;
    }
    // Every third prefix of the payload, compressed afresh so the zlib layer is sound and only the
    // reader's own checks can refuse it.
    for (int n = 0; n < payload.size(); n += 3) {
        check(w.fileFromPayload(qCompress(payload.left(n))), "payload truncated", n);
        if (QTest::currentTestFailed())
            return;
    }

    QRandomGenerator random(20240611);
    // Changes one to four bytes at random in [from, to): each to a random value, with one bit
    // flipped, or to all ones or all zeros.
    auto mutate = [&](QByteArray bytes, int from, int to) {
        const int changes = 1 + int(random.bounded(4));
        for (int i = 0; i < changes; ++i) {
            const int at = from + int(random.bounded(to - from));
            switch (random.bounded(3)) {
            case 0:
                bytes[at] = char(random.bounded(256));
                break;
            case 1:
                bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
                break;
            default:
                bytes[at] = char(random.bounded(2) ? 0xFF : 0x00);
                break;
            }
        }
        return bytes;
    };
    // What precedes the compressed bytes: the header and the array's length field.
    const int headerSize = good.size() - compressed.size();
    for (int i = 0; i < 1000; ++i) {
        // 1000 files damaged in the header, then 1000 in the compressed bytes, then 2000 damaged
        // in the payload before compression, which reach the section readers.
        check(mutate(good, 0, headerSize), "header changed", i);
        if (QTest::currentTestFailed())
            return;
    }
    for (int i = 0; i < 1000; ++i) {
        check(mutate(good, headerSize, good.size()), "compressed bytes changed", i);
        if (QTest::currentTestFailed())
            return;
    }
    for (int i = 0; i < 2000; ++i) {
        check(w.fileFromPayload(qCompress(mutate(payload, 0, payload.size()))), "payload changed", i);
        if (QTest::currentTestFailed())
            return;
    }
    // Some changes (a text unit, a date) leave a sound budget; loading must accept those.
    QVERIFY(loaded > 0);
}

void TestDataFile::saveIntoMissingFolder()
{
    QTemporaryDir dir;
    // Two folders that do not exist lie between the temporary folder and the file.
    const QString path = dir.filePath(QStringLiteral("missing/folder/budget.vmq"));
    VelmoraData doc;
    doc.setModified();
    try {
        doc.save(path);
        QFAIL("a save into a missing folder reported success");
    } catch (const OvRefusal& refusal) {
        QCOMPARE(refusal.text, problemWith(QStringLiteral("The folder does not exist.")).arg(path));
    }
    // Nothing was created, and the document still counts as modified.
    QVERIFY(!QFile::exists(path));
    QVERIFY(doc.modified);

    // A snapshot goes the same way, and is readable by its owner alone.
    const QString snapshot = doc.saveSnapshot();
    // The user flags depend on who runs the test and are masked out; what is left must be exactly
    // read and write for the owner, with nothing for group or others.
    QCOMPARE(QFile::permissions(snapshot) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(snapshot);
}

void TestDataFile::saveFailingHalfWay()
{
    // The old file is small; the new budget is much larger than the file-size limit, so its
    // writing fails part of the way through.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("budget.vmq"));
    VelmoraData doc;
    // The sample is saved first, giving a small old file that the failing saves must leave alone.
    QCOMPARE(loadBytes(doc, sampleBudget().file()), QString());
    doc.save(path);
    const QByteArray old = readFile(path);
    QVERIFY(!old.isEmpty());

    W big = W::realistic(3000);
    // The document then holds the large budget; its compressed payload must be more than four
    // times the old file.
    QCOMPARE(loadBytes(doc, big.file()), QString());
    const qint64 newSize = qCompress(doc.payload()).size();
    QVERIFY(newSize > 4 * old.size());

    // Three file-size limits: ten bytes past the old file, half the new one, and one byte short of
    // it.
    for (const qint64 limit : {qint64(old.size() + 10), qint64(newSize / 2), qint64(newSize - 1)}) {
        // Each save runs in a forked child, so the limit and the failed save stay out of this
        // process; the child works on its own copy of the document.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending
            // the child.
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl = {rlim_t(limit), rlim_t(limit)};
            setrlimit(RLIMIT_FSIZE, &rl);
            // Exit 0 is the expected message, 1 a save that claimed success, 2 any other message.
            int code = 1; // the save reported success
            try {
                doc.save(path);
            } catch (const OvRefusal& refusal) {
                code = refusal.text
                               == problemWith(
                                      QStringLiteral("The file would be larger than the system allows here."))
                                      .arg(path)
                           ? 0
                           : 2;
            }
            _exit(code);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        // After every limit the old file is untouched, and no other file, such as a partial copy,
        // is left in the folder.
        QCOMPARE(readFile(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("budget.vmq")});
    }
}

void TestDataFile::streamVersions_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("accepted");
    // 7 is Qt 4.0's layout, without a variant's null flag; below it lie Qt 3's layouts.
    for (int v = 0; v <= 12; ++v)
        QTest::addRow("payload stream %d", v) << v << (v >= 7);
}

void TestDataFile::streamVersions()
{
    QFETCH(int, version);
    QFETCH(bool, accepted);
    W w = sampleBudget(); // its file settings hold a text, numbers, a date and a list
    w.streamVersion = version;
    VelmoraData doc;
    QuietMessages quiet;
    const QString message = loadBytes(doc, w.file());
    // Versions below 7 are refused as corrupt and leave the store empty.
    if (!accepted) {
        QCOMPARE(message, corrupt().arg(QLatin1String(displayPath)));
        QCOMPARE(doc.manager.slotCount(), 0);
        return;
    }
    QCOMPARE(message, QString());
    compareBudget(doc, w);
    // The text setting comes back as the same variant it was written as.
    QCOMPARE(doc.settings.fileSettings.value(QStringLiteral("Import.3.delimiter")),
             QVariant(QStringLiteral(";")));

    // Saving converts to the current stream version.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("converted.vmq"));
    doc.save(path);
    W current = w;
    // The saved payload is the one the writer gives at stream version 12.
    current.streamVersion = 12;
    QCOMPARE(payloadOf(readFile(path)), current.payload());
}

void TestDataFile::inflateBounded_data()
{
    QTest::addColumn<qint64>("zeros");
    QTest::addColumn<int>("claim"); // 0: the whole stream, -1: the budget alone, else as given

    // 320 MiB of zeros: 320 << 20 bytes.
    const qint64 zeros = qint64(320) << 20;
    QTest::newRow("zeros after a budget, the whole stream claimed") << zeros << 0;
    QTest::newRow("zeros after a budget, the budget claimed") << zeros << -1;
    QTest::newRow("zeros after a budget, one byte claimed") << zeros << 1;
}

void TestDataFile::inflateBounded()
{
    // A valid empty budget followed by hundreds of megabytes of zeros in one zlib stream of a
    // few hundred kilobytes: refused as corrupt, while the load's memory stays small. The
    // child's address space could hold the bomb's first few hundred megabytes; an inflate
    // that believes the stream would use them and fail the bound.
    QFETCH(qint64, zeros);
    QFETCH(int, claim);
    VelmoraData empty;
    empty.clear();
    const QByteArray payload = empty.payload();
    // Claim 0 means the payload plus all the zeros, which still fits 32 bits; -1 the payload
    // alone; any other value is used as it is, here 1.
    const quint32 claimed =
        claim == 0 ? quint32(payload.size() + zeros) : (claim < 0 ? quint32(payload.size()) : quint32(claim));
    const QByteArray compressed = compressedWithZeros(payload, zeros, claimed);
    // The whole bomb must compress to under one MiB.
    QVERIFY(compressed.size() > 4 && compressed.size() < 1 << 20);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.vmq"));
    // A default writer supplies the header around the compressed bytes.
    QVERIFY(writeFile(path, W().fileFromPayload(compressed)));
    // 448 MiB of address space beyond the child's start, and 120 seconds before the alarm.
    const ChildLoad child = loadInChild(path, qint64(448) << 20, 120);
    // A child ended by a signal crashed, ran out of memory or met the alarm; its signal number is
    // shown.
    QVERIFY2(child.exited, qPrintable(QStringLiteral("the load ended by signal %1").arg(child.status)));
    QCOMPARE(child.status, 0);
    QCOMPARE(child.message, corrupt().arg(path));
    if (child.peakMB < 0)
        QSKIP("this system cannot reset the resident high-water mark");
    // The load's resident growth must stay under 64 MB.
    QVERIFY2(child.peakMB < 64, qPrintable(QStringLiteral("%1 MB").arg(child.peakMB)));
}

void TestDataFile::notRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO") << "link to fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("character device") << "device";
    QTest::newRow("missing") << "missing";
}

void TestDataFile::notRegularFiles()
{
    // Nothing writes into the FIFO, so opening it for reading would wait for ever: the load
    // runs in a child that the alarm ends.
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // The FIFO is made for every row, since the link row needs it as its target.
    QString path = dir.filePath(QStringLiteral("budget.vmq"));
    const QString fifo = dir.filePath(QStringLiteral("fifo.vmq"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (kind == "fifo")
        path = fifo;
    else if (kind == "link to fifo")
        QVERIFY(QFile::link(fifo, path));
    else if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("budget.vmq")));
    else if (kind == "device")
        path = QStringLiteral("/dev/zero");
    const ChildLoad child = loadInChild(path, qint64(448) << 20, 20);
    QVERIFY2(child.exited, qPrintable(QStringLiteral("the load ended by signal %1").arg(child.status)));
    QCOMPARE(child.status, 0);
    // Every kind is refused as not a data file, with the path it was given in the message.
    QCOMPARE(child.message, notData().arg(path));

    // A link to a regular data file is a data file.
    const QString real = dir.filePath(QStringLiteral("real.vmq"));
    const QString link = dir.filePath(QStringLiteral("link.vmq"));
    QVERIFY(writeFile(real, sampleBudget().file()));
    QVERIFY(QFile::link(real, link));
    VelmoraData doc;
    doc.load(link);
    compareBudget(doc, sampleBudget());
}

void TestDataFile::saveSyncsFolder_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("reported");
    QTest::newRow("folder synced") << 0 << false;
    // The new file is in place: the budget is saved, and the system writes the folder out
    // in its own time.
    QTest::newRow("folder sync fails") << int(EIO) << false;
    QTest::newRow("file system cannot sync folders") << int(EINVAL) << false;
}

void TestDataFile::saveSyncsFolder()
{
    QFETCH(int, error);
    QFETCH(bool, reported);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("budget.vmq"));
    VelmoraData doc;
    QCOMPARE(loadBytes(doc, sampleBudget().file()), QString());
    doc.setModified();

    // The hook's record is emptied and primed with the path to watch and the errno to fail with.
    gFolderSyncs.clear();
    gSyncTarget = path;
    gFolderSyncError = error;
    QString message;
    try {
        doc.save(path);
    } catch (const OvRefusal& refusal) {
        message = refusal.text;
    }
    // Reset straight after the save, so later syncs in the process succeed again.
    gFolderSyncError = 0;
    gSyncTarget.clear();

    // No row reports a failure: the save succeeds and clears the modified flag even when the
    // folder's sync fails.
    QCOMPARE(message, reported ? problem().arg(path) : QString());
    QCOMPARE(doc.modified, reported);
    // The folder was synced once the new file had taken the old one's name.
    QCOMPARE(gFolderSyncs.size(), 1);
    // The link read from /proc is already resolved, while the temporary folder's path may pass
    // through a symbolic link, so both are compared as canonical paths.
    QCOMPARE(QFileInfo(gFolderSyncs.at(0).folder).canonicalFilePath(),
             QFileInfo(dir.path()).canonicalFilePath());
    // The file stood under its final name when the folder was synced, so the sync followed the
    // rename.
    QVERIFY(gFolderSyncs.at(0).targetThere);
    // Whatever the sync said, the file in place is the whole new budget.
    VelmoraData other;
    other.load(path);
    compareBudget(other, sampleBudget());
}

void TestDataFile::smallBudgetHoldsLittle()
{
    // A budget of a dozen records holds a few kilobytes of records, not room for tens of
    // thousands of them.
    VelmoraData doc;
    // Heap in use before and after loading the sample's thirteen slots must differ by less than 2
    // MiB.
    const qint64 before = heapInUse();
    QCOMPARE(loadBytes(doc, sampleBudget().file()), QString());
    const qint64 grown = heapInUse() - before;
    QVERIFY2(grown < (qint64(2) << 20), qPrintable(QStringLiteral("%1 bytes").arg(grown)));
}

void TestDataFile::checkIsExact_data()
{
    QTest::addColumn<QList<qint64>>("amounts");
    QTest::addColumn<qint64>("envelopeShift"); // added to the stored envelope total
    QTest::addColumn<bool>("loads");

    const qint64 max = maxStorableHundredths;
    // Four quarters less one hundredth: 999,999,999,999,999 in all, which the row takes as the
    // bound.
    const qint64 quarter = 250'000'000'000'000LL;
    QTest::newRow("at the bound") << QList<qint64>{max} << 0LL << true;
    QTest::newRow("at both bounds") << QList<qint64>{max, -max} << 0LL << true;
    QTest::newRow("a total at the bound from several records")
        << QList<qint64>{quarter, quarter, quarter, quarter - 1} << 0LL << true;
    // The stored envelope total one below what the records sum to.
    QTest::newRow("totals off by one hundredth at the bound") << QList<qint64>{max} << -1LL << false;
    QTest::newRow("one past the bound") << QList<qint64>{max + 1} << 0LL << false;
    QTest::newRow("beyond 2^53 hundredths") << QList<qint64>{4'503'599'627'370'497LL} << 0LL << false;
    QTest::newRow("a total past the bound") << QList<qint64>{max, 1} << 0LL << false;
    const qint64 huge = qint64(1) << 62;
    // Four times 2^62 wraps to 0, so the stored totals budgetHolding writes come to 100 while the
    // records hold far more.
    QTest::newRow("sums that wrap to a small total")
        << QList<qint64>{huge, huge, huge, huge, 100} << 0LL << false;
    QTest::newRow("the lowest 64-bit amount") << QList<qint64>{LLONG_MIN} << 0LL << false;
}

void TestDataFile::checkIsExact()
{
    QFETCH(QList<qint64>, amounts);
    QFETCH(qint64, envelopeShift);
    QFETCH(bool, loads);
    W w = budgetHolding(amounts);
    // Only the root envelope's stored total is shifted; the account's stays as the records sum it.
    w.envelopeRoot.balance += envelopeShift;
    VelmoraData doc;
    QCOMPARE(loadBytes(doc, w.file()), loads ? QString() : corrupt().arg(QLatin1String(displayPath)));
    if (loads) {
        // For the rows that load, the account total must equal the unshifted stored envelope
        // total.
        QCOMPARE(doc.accounts.root.balance(), w.envelopeRoot.balance);
        QCOMPARE(doc.manager.slotCount(), amounts.size());
    } else {
        // A refused budget leaves no slots behind.
        QCOMPARE(doc.manager.slotCount(), 0);
    }
}

void TestDataFile::storedBudgetsReadBack_data()
{
    QTest::addColumn<QList<qint64>>("amounts"); // deposits into one account, in this order
    QTest::addColumn<int>("kept");

    const qint64 max = maxStorableHundredths;
    // The balance runs max, 0, -max, 0, so all four are kept.
    QTest::newRow("at the bound, both ways") << QList<qint64>{max, -max, -max, max} << 4;
    // Each amount alone lies past the bound, so none is kept.
    QTest::newRow("one past the bound") << QList<qint64>{max + 1, -(max + 1)} << 0;
    QTest::newRow("beyond 2^53 hundredths") << QList<qint64>{4'503'599'627'370'497LL} << 0;
    // max is kept, 1 would make max + 1 and is refused, -1 is kept: two in all.
    QTest::newRow("a balance past the bound") << QList<qint64>{max, 1, -1} << 2;
    // LLONG_MAX lies past the bound each time; only 2 is kept.
    QTest::newRow("sums that would wrap") << QList<qint64>{LLONG_MAX, LLONG_MAX, 2} << 1;
}

void TestDataFile::storedBudgetsReadBack()
{
    QFETCH(QList<qint64>, amounts);
    QFETCH(int, kept);
    VelmoraData doc;
    const qint32 account = doc.accounts.insertAccount(0, Checking, 0);
    int stored = 0;
    for (const qint64 amount : amounts) {
        XTemplate t;
        t.type = Simple;
        t.account = account;
        t.envelope = 0;
        t.date = QDate(2024, 5, 1);
        t.amount = amount;
        // Each amount is one simple transaction made through createItem; a refusal leaves the
        // store as it was.
        try {
            doc.manager.createItem(t);
            ++stored;
        } catch (const OvRefusal&) {
            // refused: the budget stays as it was
        }
    }
    QCOMPARE(stored, kept);
    // Nothing beyond the bound is held, and the budget saves and reads back unchanged.
    QCOMPARE(heldBeyondTheBound(doc), QString());
    QCOMPARE(reloadProblem(doc), QString());
}

void TestDataFile::commandsNearTheBoundReadBack()
{
    // Whatever a long run of commands near the bound leaves in the budget, refused or not,
    // is saved and read back as it was.
    VelmoraData doc;
    const qint32 a = doc.accounts.insertAccount(0, Checking, 0);
    const qint32 b = doc.accounts.insertAccount(0, Savings, 1);
    const qint32 e = doc.envelopes.insertEnvelope(0, 0);
    const QList<qint32> envelopes = {0, e};
    const qint64 max = maxStorableHundredths;
    // Amounts at the bound, halfway, at one hundredth, just past the bound and far past it, with 0
    // among them.
    const QList<qint64> amounts = {
        max, -max, max / 2, -max / 2, 1, -1, max + 1, -(max + 1), 4'503'599'627'370'497LL, LLONG_MAX, 0};
    Chooser choose(4303);
    QRandomGenerator& random = choose.random;
    const auto pick = [&choose](const auto& list) { return choose.pick(list); };
    const auto liveXid = [&doc, &choose]() { return choose.liveXid(doc); };
    int refused = 0;
    int done = 0;
    for (int step = 0; step < 400; ++step) {
        XTemplate t;
        // Dates cycle over thirty days from 2024-05-01; both sides of a transfer get the same
        // date.
        t.date = QDate(2024, 5, 1).addDays(step % 30);
        t.date2 = t.date;
        t.amount = pick(amounts);
        try {
            // Chosen before the command, so commands on records act on a live one; -1 makes them
            // skip the step.
            const qint32 xid = liveXid();
            // Six commands: a simple transaction, a transfer between the two accounts, a split of
            // two envelope lines, an amount change, a deletion and a change of the account side's
            // cleared state.
            switch (random.bounded(6)) {
            case 0:
                t.type = Simple;
                t.account = random.bounded(2) ? a : b;
                t.envelope = pick(envelopes);
                doc.manager.createItem(t);
                break;
            case 1:
                t.type = Xfer;
                t.account = a;
                t.account2 = b;
                t.envelope = t.envelope2 = -1;
                doc.manager.createItem(t);
                break;
            case 2: {
                t.type = ActMult;
                t.account = a;
                for (int n = 0; n < 2; ++n) {
                    XTemplate line;
                    line.type = ActMultKid;
                    line.envelope = pick(envelopes);
                    line.amount = pick(amounts);
                    t.actKidList << line;
                }
                doc.manager.createItem(t);
                break;
            }
            case 3:
                // continue goes to the next step, skipping both the count of done and this step's
                // check.
                if (xid < 0)
                    continue;
                // The amount is given as text, formatted from the raw hundredths.
                doc.manager.item(xid)->setField(XDataField::Amount,
                                                OvMoney::fromRaw(pick(amounts)).formatMoney(0));
                break;
            case 4:
                if (xid < 0)
                    continue;
                doc.manager.deleteItem(doc.manager.item(xid));
                break;
            default:
                if (xid < 0)
                    continue;
                doc.manager.item(xid)->setField(XDataField::ActClr, random.bounded(2) ? Cleared : NotCleared);
                break;
            }
            ++done;
        } catch (const OvRefusal&) {
            ++refused;
        }
        // After every step, refused or not, no record or root holds more than the bound.
        QVERIFY2(heldBeyondTheBound(doc).isEmpty(), qPrintable(heldBeyondTheBound(doc)));
    }
    // Both refusals and completed commands must occur, so the run did reach the bound.
    QVERIFY(refused > 0);
    QVERIFY(done > 0);
    QVERIFY(doc.checkIntegrity());
    QCOMPARE(reloadProblem(doc), QString());
}

void TestDataFile::damageBehindTheChecksum()
{
    // Bits changed in the payload and written back behind a sound header and checksum, as a
    // faulty writer or an edited file would: each such file is refused, or opens with the
    // money it held before (a changed text or date changes no money).
    const W w = sampleBudget();
    const QByteArray payload = w.payload();
    VelmoraData original;
    QCOMPARE(loadBytes(original, w.file()), QString());
    // The money of the intact sample, the reference each opened file is compared with.
    const QStringList money = moneyOf(original);

    VelmoraData doc;
    QuietMessages quiet;
    QRandomGenerator random(5202);
    int loaded = 0;
    int refused = 0;
    QStringList changed;
    for (int i = 0; i < 3000; ++i) {
        QByteArray damaged = payload;
        // One to three bit flips at random positions of the payload, compressed afresh so the zlib
        // checksum is sound.
        const int flips = 1 + int(random.bounded(3));
        for (int f = 0; f < flips; ++f) {
            const int at = int(random.bounded(int(damaged.size())));
            damaged[at] = char(damaged.at(at) ^ (1 << random.bounded(8)));
        }
        if (!loadBytes(doc, w.fileFromPayload(qCompress(damaged))).isEmpty()) {
            ++refused;
            continue;
        }
        ++loaded;
        // The indexes of files that opened with different money are collected; at most twenty are
        // shown.
        if (moneyOf(doc) != money)
            changed << QString::number(i);
        doc.clear();
    }
    QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("%1 of %2 opened files changed the money: %3")
                                               .arg(changed.size())
                                               .arg(loaded)
                                               .arg(changed.mid(0, 20).join(QLatin1Char(' ')))));
    QVERIFY(loaded > 0);
    QVERIFY(refused > 0);
}

void TestDataFile::damageRefused_data()
{
    // Each row changes the sample budget as a faulty writer might, keeping its stored sums.
    QTest::addColumn<int>("damage");
    QTest::newRow("a transaction moved to another envelope") << 0;
    QTest::newRow("a free slot come alive, without a date") << 1;
    QTest::newRow("a cleared state outside its values") << 2;
    QTest::newRow("a transfer naming envelope -2") << 3;
    QTest::newRow("two envelopes off by the same amount") << 4;
    QTest::newRow("an account's count off") << 5;
}

void TestDataFile::damageRefused()
{
    QFETCH(int, damage);
    W w = sampleBudget();
    switch (damage) {
    case 0:
        // Record 0 moves from envelope 2 to 3 while the stored sums stay, so they no longer add
        // up.
        w.records[0].envelope = 3;
        break;
    case 1:
        // Slot 3 becomes a simple record without a date and leaves the free list.
        w.records[3].type = Simple;
        w.freeXids.removeAll(3);
        break;
    case 2:
        // 5 is taken as outside the cleared states a record may hold.
        w.records[0].actCleared = 5;
        break;
    case 3:
        w.records[1].envelope = -2;
        break;
    case 4:
        // Groceries gains 100 and Rent loses 100: the root's total still matches, only the nodes'
        // own sums do not.
        w.envelopeRoot.children[0].children[0].balance += 100;
        w.envelopeRoot.children[1].balance -= 100;
        break;
    default:
        // Wallet's stored count is one more than its records.
        w.accountRoot.children[1].count += 1;
        break;
    }
    VelmoraData doc;
    QCOMPARE(loadBytes(doc, w.file()), corrupt().arg(QLatin1String(displayPath)));
    QCOMPARE(doc.manager.slotCount(), 0);
    // No account survives the refusal.
    QCOMPARE(doc.accounts.count(false), 0);
}

void TestDataFile::datesAndTemplatesChecked_data()
{
    // Each row is the sample budget with its stored sums intact and one field changed, as a
    // flipped bit behind a sound checksum leaves it; beside them sound budgets that open.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opens");
    const W w = sampleBudget();
    // Each row holds the whole file the writer produces for the changed budget.
    const auto row = [](const char* name, const W& changed, bool opens) {
        QTest::newRow(name) << changed.file() << opens;
    };
    row("the sample as it is", w, true);
    QTest::newRow("a realistic budget") << W::realistic(2000).file() << true;

    // Records: 1-2 a transfer, 4 a split with lines 5 (envelope), 6 (account transfer) and
    // 7 (envelope), 8 an envelope split with its line 9.
    W c = w;
    c.records[5].date = QDate(2035, 3, 1);
    row("split line dated unlike its split", c, false);
    c = w;
    c.records[9].date = QDate(2024, 3, 9);
    row("envelope split line dated unlike its split", c, false);
    c = w;
    c.records[7].date = QDate();
    row("split line without a date in a dated split", c, false);
    c = w;
    c.records[6].date = QDate();
    row("account transfer line without a date in a dated split", c, false);
    c = w;
    for (const int xid : {4, 5, 7})
        c.records[xid].date = QDate();
    row("undated split with a dated account transfer line", c, false);
    c = w;
    c.records[2].date = QDate();
    row("transfer with one side undated", c, false);
    c = w;
    c.records[8].date = c.records[9].date = QDate();
    // A split undated with its line, or a transfer undated on both sides, opens.
    row("envelope split undated with its line", c, true);
    c = w;
    c.records[1].date = c.records[2].date = QDate();
    row("transfer undated on both sides", c, true);
    c = w;
    c.records[6].date = QDate(2024, 2, 20);
    // An account transfer line dated differently from its split opens, as long as both are dated.
    row("account transfer line with a date of its own", c, true);

    // Templates: 0 an account split with lines of types 5 and 6, 1 a transfer, 2 an envelope
    // split, 3 a simple one.
    c = w;
    c.templates[3].type = 33;
    row("template of type 33", c, false);
    c = w;
    c.templates[3].type = 5;
    row("template of a line's type", c, false);
    c = w;
    c.templates[0].actKids[0].type = 2;
    row("template line of a simple type", c, false);
    c = w;
    // A copy of the split's first line is appended to the lines of its second line.
    c.templates[0].actKids[1].actKids << c.templates[0].actKids[0];
    row("template line with lines of its own", c, false);
    c = w;
    c.templates[1].actCleared = 33;
    row("template cleared state 33", c, false);
    c = w;
    c.templates[1].envCleared2 = 65537;
    row("template cleared state 65537", c, false);
    c = w;
    c.templates[2].envKids[0].envCleared = -1;
    row("template line cleared state -1", c, false);
    c = w;
    c.templates[3].amount = maxStorableHundredths + 1;
    row("template amount beyond the bound", c, false);
    c = w;
    c.templates[0].actKids[0].amount = -maxStorableHundredths - 1;
    c.templates[0].amount = c.templates[0].actKids[0].amount + c.templates[0].actKids[1].amount;
    row("template line amount beyond the bound", c, false);
    c = w;
    // A count of -4194305, below zero.
    c.templates[3].count = -4194305;
    row("template count below 0", c, false);
    c = w;
    c.templates[3].period = -1;
    row("template period below 0", c, false);
    c = w;
    // Span 4 lies past the largest span, years, and -1 before the smallest, days.
    c.templates[3].span = 4;
    row("template span beyond years", c, false);
    c = w;
    c.templates[3].span = -1;
    row("template span below days", c, false);
    c = w;
    c.templates[3].count = 0;
    c.templates[3].period = 0;
    // Count and period of zero are accepted.
    row("template count and period emptied", c, true);

    // Dates: the budget's range is 1 January 1900 to 31 December 2999, for every date of a
    // record, its bank date and a template's dates.
    c = w;
    c.records[2].date = QDate(369500, 6, 1);
    row("transfer side dated in the year 369,500", c, false);
    c = w;
    c.records[2].date = QDate(-3722, 6, 1);
    row("transfer side dated 3,722 BC", c, false);
    c = w;
    c.records[0].bankDate = QDate(1029, 5, 1);
    row("bank date in 1029", c, false);
    c = w;
    c.records[10].bankDate = QDate(1840, 5, 1);
    row("bank date in 1840", c, false);
    c = w;
    c.records[0].date = QDate(1899, 12, 31);
    row("date the day before the first", c, false);
    c = w;
    c.records[0].date = QDate(3000, 1, 1);
    row("date the day after the last", c, false);
    c = w;
    c.records[0].date = QDate(1900, 1, 1);
    c.records[0].bankDate = QDate(2999, 12, 31);
    // The first and the last day lie inside the range.
    row("dates on the first and the last day", c, true);
    c = w;
    c.templates[3].date = QDate(1029, 1, 1);
    row("template dated in 1029", c, false);
    c = w;
    c.templates[1].bankDate2 = QDate(3000, 1, 1);
    row("template bank date past the last day", c, false);

    // References: ids the trees never handed out are damage; one handed out and deleted
    // since (account 6, envelope 5) is the user's to mend.
    c = w;
    c.templates[3].account = 67108868;
    row("template naming account 67,108,868", c, false);
    c = w;
    c.templates[3].account = 7;
    // The account tree's next id is 7, so no account could have had it.
    row("template naming the account the tree would hand out next", c, false);
    c = w;
    c.templates[1].account2 = -7;
    row("template transfer naming account -7", c, false);
    c = w;
    c.templates[0].actKids[0].envelope = 6;
    row("template line naming an envelope never made", c, false);
    c = w;
    // An xid equal to the slot count is one past the store.
    c.templates[3].xid = c.records.size();
    row("template naming a transaction beyond the store", c, false);
    c = w;
    c.templates[3].account = 6;
    // Account 6 and envelope 5 lie below the trees' next ids and are absent, so they were handed
    // out and deleted since.
    row("template naming an account deleted since", c, true);
    c = w;
    c.templates[0].actKids[0].envelope = 5;
    row("template line naming an envelope deleted since", c, true);
    c = w;
    // A count at qint32's maximum with span 0 opens.
    c.templates[3].count = std::numeric_limits<qint32>::max();
    c.templates[3].span = 0;
    row("template count at the editor's most", c, true);
}

void TestDataFile::datesAndTemplatesChecked()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opens);
    VelmoraData doc;
    const QString message = loadBytes(doc, bytes);
    // A refused file leaves neither records nor templates in the document.
    if (!opens) {
        QCOMPARE(message, corrupt().arg(QLatin1String(displayPath)));
        QCOMPARE(doc.manager.slotCount(), 0);
        QCOMPARE(doc.templates.templates.size(), 0);
        return;
    }
    QCOMPARE(message, QString());
    // What opens is saved and opens again the same.
    QCOMPARE(reloadProblem(doc), QString());
}

void TestDataFile::linkedRecordsDatedTogether_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("transfer made with its deposit side alone dated") << 0;
    QTest::newRow("transfer made with its payment side alone dated") << 1;
    QTest::newRow("undated split given a date, with a paying transfer line") << 2;
    QTest::newRow("transfer side's date cleared") << 3;
}

// Whatever the commands are given, the two sides of a transfer, and a split and its
// account transfer lines, are dated or undated together, so every budget the program saves
// passes the load's check of its dates.
void TestDataFile::linkedRecordsDatedTogether()
{
    QFETCH(int, kind);
    VelmoraData doc;
    const qint32 one = doc.accounts.insertAccount(0, Checking, 0);
    const qint32 two = doc.accounts.insertAccount(0, Savings, 0);
    const qint32 food = doc.envelopes.insertEnvelope(0, 0);
    const QDate day(2024, 5, 6);
    XTemplate t;
    // Kind 2 makes an undated split of an envelope line and a transfer line in the other account,
    // then dates the split.
    if (kind == 2) {
        t.type = ActMult;
        t.account = one;
        XTemplate line;
        line.type = ActMultKid;
        line.envelope = food;
        line.amount = -700;
        XTemplate transfer;
        transfer.type = ActMultKidXfer;
        transfer.account = two;
        transfer.amount = 300; // the line's own record pays out of the other account
        t.actKidList << line << transfer;
        t.amount = line.amount + transfer.amount;
        XItem* made = doc.manager.createItem(t);
        made->setField(XDataField::Date, day);
    } else {
        t.type = Xfer;
        t.account = one;
        t.account2 = two;
        t.envelope = t.envelope2 = -1;
        // Kinds 0 and 1 date one side and not the other, the amount's sign choosing the direction;
        // kind 3 dates the sides a day apart, then clears the date.
        t.amount = kind == 1 ? -900 : 900;
        t.date = day;
        t.date2 = kind == 3 ? day.addDays(1) : QDate();
        XItem* made = doc.manager.createItem(t);
        if (kind == 3)
            made->setField(XDataField::Date, QDate());
    }
    for (qint32 xid = 0; xid < doc.manager.slotCount(); ++xid) {
        const XData& record = doc.manager.data(xid);
        // A transfer names its other side, any other record its parent; -1 means neither.
        const qint32 linked = record.type == Xfer ? record.counterpart : record.mom;
        if (linked < 0)
            continue;
        // Each linked pair must be both dated or both undated.
        QVERIFY2(record.date.isNull() == doc.manager.data(linked).date.isNull(),
                 qPrintable(QStringLiteral("record %1 of type %2").arg(xid).arg(record.type)));
    }
    QVERIFY(doc.checkIntegrity());
    QCOMPARE(reloadProblem(doc), QString());
}

void TestDataFile::savedBudgetsOpen_data()
{
    QTest::addColumn<quint32>("seed"); // 0: the realistic budget, else random commands
    QTest::newRow("realistic budget") << 0u;
    QTest::newRow("commands, seed 1") << 1u;
    QTest::newRow("commands, seed 2") << 2u;
    QTest::newRow("commands, seed 3") << 3u;
}

void TestDataFile::savedBudgetsOpen()
{
    // Whatever budget the program saves opens again as it was: the load's stricter check
    // refuses nothing the program itself writes.
    QFETCH(quint32, seed);
    VelmoraData doc;
    if (seed == 0) {
        QCOMPARE(loadBytes(doc, W::realistic(3000).file()), QString());
        QCOMPARE(reloadProblem(doc), QString());
        return;
    }

    QList<qint32> accounts;
    // A group account holds the last two of four accounts; envelopes are the root and four new
    // ones, the last two under the first new one.
    const qint32 group = doc.accounts.insertAccount(0, Group, 0);
    for (int i = 0; i < 4; ++i)
        accounts << doc.accounts.insertAccount(i < 2 ? 0 : group, i % 2 ? Savings : Checking, 0);
    QList<qint32> envelopes{0};
    for (int i = 0; i < 4; ++i)
        envelopes << doc.envelopes.insertEnvelope(i < 2 ? 0 : envelopes.at(1), 0);

    Chooser choose(seed);
    QRandomGenerator& random = choose.random;
    const auto pick = [&choose](const QList<qint32>& list) { return choose.pick(list); };
    // Amounts from -1,000,000 to 1,000,000 hundredths: bounded(2000001) gives 0 to 2,000,000.
    const auto amount = [&random]() { return qint64(random.bounded(2000001)) - 1000000; };
    const auto liveXid = [&doc, &choose]() { return choose.liveXid(doc); };
    int done = 0;
    for (int step = 0; step < 300; ++step) {
        XTemplate t;
        t.date = QDate(2024, 1, 1).addDays(int(random.bounded(400)));
        // The second side is dated zero to two days after the first.
        t.date2 = t.date.addDays(int(random.bounded(3)));
        t.amount = amount();
        t.actCleared = t.actCleared2 = random.bounded(2) ? Cleared : NotCleared;
        t.envCleared = t.envCleared2 = random.bounded(2) ? Cleared : NotCleared;
        const qint32 xid = liveXid();
        try {
            // Twelve choices, with the simple transaction taking two of them.
            switch (random.bounded(12)) {
            case 0:
            case 1:
                // A transaction may have no date; the program saves such budgets too.
                if (random.bounded(6) == 0)
                    t.date = QDate();
                t.type = Simple;
                t.account = pick(accounts);
                t.envelope = pick(envelopes);
                doc.manager.createItem(t);
                break;
            case 2:
                t.type = Xfer;
                t.account = accounts.at(0);
                t.account2 = accounts.at(1);
                t.envelope = t.envelope2 = -1;
                // For a positive amount the dates are swapped, so the second side gets the earlier
                // date.
                if (t.amount > 0)
                    std::swap(t.date, t.date2);
                doc.manager.createItem(t);
                break;
            case 3:
                t.type = Xfer;
                t.account = t.account2 = -1;
                t.envelope = envelopes.at(1);
                t.envelope2 = envelopes.at(2);
                // An envelope-to-envelope transfer with both sides on the same date.
                t.date2 = t.date;
                doc.manager.createItem(t);
                break;
            case 4: {
                t.type = random.bounded(2) ? ActMult : EnvMult;
                t.account = t.type == ActMult ? pick(accounts) : -1;
                t.envelope = t.type == EnvMult ? pick(envelopes) : -1;
                t.amount = 0;
                for (int n = 0; n < 3; ++n) {
                    XTemplate line;
                    if (t.type == EnvMult) {
                        line.type = EnvMultKidXfer;
                        line.envelope = pick(envelopes);
                    } else if (n == 2) {
                        line.type = ActMultKidXfer;
                        line.account = pick(accounts);
                    } else {
                        line.type = ActMultKid;
                        line.envelope = pick(envelopes);
                    }
                    line.amount = amount();
                    line.actCleared = line.envCleared = random.bounded(2) ? Cleared : NotCleared;
                    // A transfer line's amount counts against the split's total, an envelope
                    // line's for it.
                    t.amount += line.type == ActMultKid ? line.amount : -line.amount;
                    t.lines() << line;
                }
                doc.manager.createItem(t);
                break;
            }
            case 5:
                if (xid < 0)
                    continue;
                doc.manager.item(xid)->setField(XDataField::Date, t.date);
                break;
            case 6:
                if (xid < 0)
                    continue;
                doc.manager.item(xid)->setField(XDataField::Amount,
                                                OvMoney::fromRaw(t.amount).formatMoney(0));
                break;
            case 7:
                if (xid < 0)
                    continue;
                // Either side's state is set to not cleared or pending.
                doc.manager.item(xid)->setField(random.bounded(2) ? XDataField::EnvClr : XDataField::ActClr,
                                                random.bounded(2) ? NotCleared : Pending);
                break;
            case 8:
                if (xid < 0)
                    continue;
                doc.manager.item(xid)->setField(XDataField::Envelope, pick(envelopes));
                break;
            case 9:
                if (xid < 0)
                    continue;
                doc.manager.deleteItem(doc.manager.item(xid));
                break;
            case 10:
                if (xid >= 0)
                    doc.manager.item(xid)->markImported();
                // With more than three envelopes, one time in four the last is deleted with
                // another picked from the list passed along, and a new envelope takes its place.
                if (envelopes.size() > 3 && random.bounded(4) == 0) {
                    const qint32 gone = envelopes.takeLast();
                    doc.envelopes.deleteEnvelope(gone, pick(envelopes));
                    envelopes << doc.envelopes.insertEnvelope(0, 0);
                }
                break;
            default:
                // One time in eight the last account is deleted and a fresh checking account
                // appended.
                if (random.bounded(8) == 0) {
                    const qint32 gone = accounts.takeLast();
                    doc.accounts.deleteAccount(gone);
                    accounts << doc.accounts.insertAccount(0, Checking, 0);
                }
                break;
            }
            ++done;
        } catch (const OvRefusal&) {
            // refused: the budget stays as it was
        }
    }
    // More than 200 of the 300 steps must complete.
    QVERIFY(done > 200);
    QVERIFY(doc.checkIntegrity());
    QCOMPARE(reloadProblem(doc), QString());
}

// A count changed behind a sound checksum leaves the section reading fewer or more records
// than were written: the file is refused whole, never opened with part of a section.
void TestDataFile::sectionCountsChanged_data()
{
    QTest::addColumn<qint32>("count");
    QTest::newRow("16 of 32 templates") << 16;
    QTest::newRow("31 of 32 templates") << 31;
    QTest::newRow("33 of 32 templates") << 33;
    QTest::newRow("none of 32 templates") << 0;
    QTest::newRow("a count below zero") << -1;
    QTest::newRow("32 as written") << 32;
}

void TestDataFile::sectionCountsChanged()
{
    QFETCH(qint32, count);
    W w = sampleBudget();
    // The simple template is taken off and copied until there are 32; the copies are named
    // Template 03 to Template 31, which sort after the remaining names, keeping the ascending
    // order.
    const W::Template simple = w.templates.takeLast();
    while (w.templates.size() < 32) {
        W::Template t = simple;
        t.name = QStringLiteral("Template %1").arg(w.templates.size(), 2, 10, QLatin1Char('0'));
        w.templates << t;
    }
    W bare = w;
    bare.templates.clear();
    // The template section opens with its version and its count.
    const qsizetype at = bare.payload().size() - 4;
    QByteArray payload = w.payload();
    // The count is overwritten in place, big-endian as the stream writes it.
    qToBigEndian<qint32>(count, payload.data() + at);

    VelmoraData doc;
    const QString message = loadBytes(doc, w.fileFromPayload(qCompress(payload)));
    // Only the true count, 32, opens.
    if (count == 32) {
        QCOMPARE(message, QString());
        QCOMPARE(doc.templates.templates.size(), 32);
        return;
    }
    QCOMPARE(message, corrupt().arg(QLatin1String(displayPath)));
    QCOMPARE(doc.templates.templates.size(), 0);
    QCOMPARE(doc.manager.slotCount(), 0);
}

// A budget made wrong through the model, as a faulty command would leave it: every save
// refuses it before a byte is written, names what is wrong, and leaves the file on disk as
// it was; a checkpoint's copy is refused the same way.
void TestDataFile::saveRefusesWhatWouldNotOpen_data()
{
    QTest::addColumn<int>("damage");
    QTest::addColumn<QString>("problem");
    const QString bound = boundText();
    QTest::newRow("a template's total past the bound")
        << 0
        << QStringLiteral("The template \"Pay\" has a total beyond %1 either way, the most Velmora can hold.")
               .arg(bound);
    QTest::newRow("a template line past the bound")
        << 1
        << QStringLiteral("A line of the template \"Pay\" holds an amount beyond %1 either way, the most "
                          "Velmora can hold.")
               .arg(bound);
    QTest::newRow("a template naming an account never made")
        << 2 << QStringLiteral("The template \"Pay\" names an account that was never in this budget.");
    QTest::newRow("a transaction dated in the year 3000")
        << 3
        << QStringLiteral(
               "The transaction dated 1/1/3000 in \"Checking\", payee \"Shop\", has a date outside "
               "1/1/1900 to 12/31/2999.");
    QTest::newRow("a transaction's bank date in 1840")
        << 4
        << QStringLiteral("The transaction dated 5/6/2024 in \"Checking\", payee \"Shop\", has a bank date "
                          "outside 1/1/1900 to 12/31/2999.");
    QTest::newRow("a transfer side without a date")
        << 5
        << QStringLiteral(
               "The transaction without a date in \"Checking\" is a transfer with a date on one side "
               "and none on the other.");
    QTest::newRow("a balance that does not add up")
        << 6
        << QStringLiteral("The balances of the accounts and envelopes do not add up to their transactions.");
}

void TestDataFile::saveRefusesWhatWouldNotOpen()
{
    QFETCH(int, damage);
    QFETCH(QString, problem);

    VelmoraData doc;
    // Two accounts and an envelope, a simple transaction, a transfer and a split template, all
    // made through the model and saved once while sound.
    const qint32 checking = doc.accounts.insertAccount(0, Checking, 0);
    doc.accounts.accountById(checking)->setData(AccountColumn::Name, QStringLiteral("Checking"));
    const qint32 savings = doc.accounts.insertAccount(0, Savings, 0);
    const qint32 food = doc.envelopes.insertEnvelope(0, 0);
    XTemplate simple;
    simple.type = Simple;
    simple.account = checking;
    simple.envelope = food;
    simple.amount = -1500;
    simple.date = QDate(2024, 5, 6);
    simple.pyto = QStringLiteral("Shop");
    XItem* shop = doc.manager.createItem(simple);
    XTemplate transfer;
    transfer.type = Xfer;
    transfer.account = checking;
    transfer.account2 = savings;
    transfer.amount = -900;
    transfer.date = transfer.date2 = QDate(2024, 5, 6);
    XItem* moved = doc.manager.createItem(transfer);
    XTemplate pay;
    pay.name = QStringLiteral("Pay");
    pay.type = ActMult;
    pay.account = checking;
    XTemplate line;
    line.type = ActMultKid;
    line.envelope = food;
    line.amount = 40000;
    pay.actKidList << line;
    pay.amount = 40000;
    doc.templates.add(pay);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("budget.vmq"));
    doc.save(path);
    // The sound file that the refused saves must leave untouched.
    const QByteArray before = readFile(path);

    XTemplate& stored = doc.templates.templates[QStringLiteral("Pay")];
    // The record is changed in place, around the commands that would refuse such a value.
    XData& shopRecord = const_cast<XData&>(doc.manager.data(shop->xid()));
    switch (damage) {
    case 0:
        // A second line of the bound in hundredths makes the total 40,000 more than the bound.
        stored.actKidList << line;
        stored.actKidList.last().amount = maxStorableHundredths;
        stored.amount += maxStorableHundredths;
        break;
    case 1:
        stored.actKidList[0].amount = maxStorableHundredths + 1;
        break;
    case 2:
        // The account tree's next id, one never handed out.
        stored.account = doc.accounts.nextId;
        break;
    case 3:
        shopRecord.date = QDate(3000, 1, 1);
        break;
    case 4:
        shopRecord.bankDate = QDate(1840, 5, 1);
        break;
    case 5:
        const_cast<XData&>(doc.manager.data(moved->xid())).date = QDate();
        break;
    default:
        doc.accounts.accountById(savings)->ownBalance += 100;
        break;
    }
    // Marked modified, as an edit would leave it; the refused save must keep that mark.
    doc.setModified(true);

    // integrityProblem gives the same text that the save's message embeds.
    QCOMPARE(doc.integrityProblem(), problem);
    QCOMPARE(testsupport::thrown([&] { doc.save(path); }),
             QStringLiteral("Velmora did not save \"%1\", because the budget could not be opened again. %2 "
                            "Nothing was written: the file and its backups are as they were.")
                 .arg(path, problem));
    QCOMPARE(readFile(path), before);
    // Hidden entries are listed too, so no temporary or backup file was left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("budget.vmq")});
    QVERIFY(doc.modified);
    // A snapshot into the same folder is refused with the same problem and writes nothing there.
    QCOMPARE(testsupport::thrown([&] { doc.saveSnapshot(dir.path()); }),
             QStringLiteral("Velmora did not take a copy of the budget, because the copy could not be opened "
                            "again. %1 Nothing was written.")
                 .arg(problem));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("budget.vmq")});
}

// A date outside the budget's range reaches no record, whichever command brings it; the
// record stays as it was.
void TestDataFile::commandsKeepDatesInRange()
{
    VelmoraData doc;
    const qint32 checking = doc.accounts.insertAccount(0, Checking, 0);
    XTemplate t;
    t.type = Simple;
    t.account = checking;
    t.envelope = 0;
    t.amount = -500;
    t.date = QDate(3000, 1, 1);
    const QString refused = QStringLiteral("The date is outside the dates Velmora can hold: from 1/1/1900 to "
                                           "12/31/2999.");
    // A new transaction dated 3000-01-01 is refused, and no slot is made.
    QCOMPARE(testsupport::thrown([&] { doc.manager.createItem(t); }), refused);
    QCOMPARE(doc.manager.slotCount(), 0);
    t.date = QDate(2999, 12, 31);
    // The last day of the range is accepted.
    XItem* made = doc.manager.createItem(t);
    QCOMPARE(testsupport::thrown([&] { made->setField(XDataField::Date, QDate(1899, 12, 31)); }), refused);
    QCOMPARE(testsupport::thrown([&] { made->setBankDate(QDate(1840, 5, 1)); }), refused);
    t.xid = made->xid();
    t.date = QDate(1900, 1, 1);
    t.bankDate = QDate(369500, 1, 1);
    // An update with a sound date but a bank date in the year 369,500 is refused whole.
    QCOMPARE(testsupport::thrown([&] { doc.manager.updateFromTemplate(t); }), refused);
    // So the record keeps its date of 2999-12-31 rather than 1900-01-01, and still has no bank
    // date.
    QCOMPARE(doc.manager.data(made->xid()).date, QDate(2999, 12, 31));
    QVERIFY(doc.manager.data(made->xid()).bankDate.isNull());
    QCOMPARE(reloadProblem(doc), QString());
}

// Deleting an account takes its transfer lines out of the templates, and their shares out of
// the totals; where the other lines would then add up past the bound, the lines stay, naming
// the deleted account, and the budget still saves and opens.
void TestDataFile::accountDeletionKeepsTotalsWithinTheBound()
{
    VelmoraData doc;
    const qint32 checking = doc.accounts.insertAccount(0, Checking, 0);
    const qint32 savings = doc.accounts.insertAccount(0, Savings, 0);
    const qint32 food = doc.envelopes.insertEnvelope(0, 0);
    const qint32 rent = doc.envelopes.insertEnvelope(0, 1);
    XTemplate pay;
    pay.name = QStringLiteral("Pay");
    pay.type = ActMult;
    pay.account = checking;
    for (const auto& [envelope, amount] :
         {std::pair{food, maxStorableHundredths}, std::pair{rent, qint64(500)}}) {
        XTemplate line;
        line.type = ActMultKid;
        line.envelope = envelope;
        line.amount = amount;
        pay.actKidList << line;
    }
    XTemplate transfer;
    transfer.type = ActMultKidXfer;
    transfer.account = savings;
    transfer.amount = -500;
    pay.actKidList << transfer;
    pay.amount = maxStorableHundredths;
    // The template is valid before the deletion.
    QVERIFY(pay.validate(doc.accounts, doc.envelopes).valid);
    doc.templates.add(pay);

    // Taking out the transfer line would leave the bound plus 500, so all three lines stay and the
    // total remains the bound.
    doc.accounts.deleteAccount(savings);
    const XTemplate after = doc.templates.get(QStringLiteral("Pay"));
    QCOMPARE(after.actKidList.size(), 3);
    QCOMPARE(after.amount, maxStorableHundredths);
    QCOMPARE(reloadProblem(doc), QString());
}

// Runs the tests under a QCoreApplication, without a GUI application object.
QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
