/*
 * Serializes a budget's header, records, envelope and account trees, settings and templates with
 * QDataStream, from public fields that a caller fills first. payload() writes the sections in a
 * fixed order, and each write method reads the version fields to decide which fields to add or
 * drop. fileFromPayload() puts the header in front of already compressed bytes, and file() joins
 * the two steps. The trees' count, balance and cleared fields are written as they stand, so
 * computeBalances() or computeBalancesFast() must run after the records change if those sums
 * should agree with them.
 */
#ifndef BUDGETWRITER_H
#define BUDGETWRITER_H

// Writes data files byte by byte, independently of the program's own writers, so that
// tests and benchmarks can make files of any version and any content (damaged ones too).

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

class BudgetWriter
{
public:
    // One item slot as written by writeRecords; its strings become fixed-width blocks of 16-bit
    // units, so their length on disk does not depend on their content.
    struct Record
    {
        // 0 writes a free slot; the writer keeps the file's numbers apart from the model's.
        qint32 type = 0;
        qint32 account = 0;
        qint32 envelope = 0;
        qint32 mom = 0;
        qint32 counterpart = 0;
        QDate date;
        QDate bankDate;
        // The defaults here are 3, but record() sets both to 1; the balance methods leave a record
        // out of the cleared sums only when the value is 1.
        qint32 actCleared = 3;
        qint32 envCleared = 3;
        qint64 amount = 0;
        QString code, memo, pyto, bankPyto;

        bool isFree() const { return type == 0; }
    };

    struct Envelope
    {
        qint32 id = 0;
        QString name;
        qint64 limit = 0;
        QString description;
        bool inPlan = true;
        bool watchdog = true;
        bool expanded = true;
        bool displayBalance = true;
        bool displayCleared = true;
        QList<Envelope> children;
        // filled by computeBalances()
        qint32 count = 0;
        qint64 balance = 0;
        qint64 cleared = 0;
    };

    struct Account
    {
        qint32 id = 0;
        qint32 flags = 0;
        QString name;
        qint32 type = 0;
        QString description;
        QString url;
        QList<Account> children;
        qint32 count = 0;
        qint64 balance = 0;
        qint64 cleared = 0;
    };

    struct Template
    {
        QString name;
        qint32 type = 0;
        // The -1 defaults apply to every template built without setting them, including the ones
        // made by checkingWithTemplates().
        qint32 xid = -1, xid2 = -1;
        qint32 account = -1, envelope = -1;
        QDate date, bankDate;
        qint32 actCleared = 1, envCleared = 1;
        QString code, memo, pyto, bankPyto;
        qint32 account2 = -1, envelope2 = -1;
        QDate date2, bankDate2;
        qint32 actCleared2 = 1, envCleared2 = 1;
        QString code2, memo2, pyto2, bankPyto2;
        qint64 amount = 0;
        QList<Template> actKids, envKids;
        bool inPlan = false;
        qint32 count = 1, period = 1, span = 2;
    };

    // Section versions and header fields; the defaults are those of a current file.
    quint32 magic = 0xF736C91D;
    // Used twice: as the QDataStream version of the payload, and as a value in the header, which
    // itself is always written at stream version 12.
    qint32 streamVersion = 12;
    qint32 fileVersion = 19;
    qint32 headerVersion = 3;
    qint32 sessionCount = 0;
    // Written only when headerVersion is above 2.
    QDate created = QDate(2024, 1, 1);
    qint32 xVersion = 6;
    qint32 envListVersion = 2;
    qint32 envNodeVersion = 2;
    qint32 actListVersion = 2;
    qint32 actNodeVersion = 2;
    qint32 settingsVersion = 2;
    qint32 templateListVersion = 4;
    qint32 templateVersion = 4;

    QList<Record> records;
    // Written after the records only when xVersion is 3 or more.
    QList<qint32> freeXids;
    Envelope envelopeRoot;
    qint32 envelopeNextId = 1;
    Account accountRoot;
    qint32 accountNextId = 1;
    QVariantMap fileSettings;
    qint64 fileId = 1234567890123LL;
    QList<Template> templates;

    // realistic() gives its account groups the same type and flags that accountRoot gets here.
    BudgetWriter()
    {
        envelopeRoot.name = QStringLiteral("Envelopes");
        envelopeRoot.inPlan = false;
        envelopeRoot.watchdog = false;
        accountRoot.name = QStringLiteral("Accounts");
        accountRoot.type = 6;
        accountRoot.flags = 2;
    }

    // All defaults, so type is 0 and isFree() is true; writeRecords still writes it as a full
    // record.
    static Record freeSlot() { return Record(); }

    // Leaves envCleared at 1, so a record made here adds nothing to any envelope's cleared sum,
    // and leaves actCleared at 1 unless the caller changes it.
    static Record record(qint32 type, qint32 account, qint32 envelope, qint64 amount)
    {
        Record r;
        r.type = type;
        r.account = account;
        r.envelope = envelope;
        r.mom = -1;
        r.counterpart = -1;
        r.date = QDate(2024, 3, 1);
        r.actCleared = 1;
        r.envCleared = 1;
        r.amount = amount;
        return r;
    }

    // The sums and counts that the trees carry, taken from the records as the program's
    // item slots would have made them.
    void computeBalances()
    {
        // Each node takes only records whose id equals its own, so a parent's sums never include
        // its children's. Records with id -1 fall outside every node unless a node has that id.
        // Example: envelope 2 with amounts 100 (envCleared 1) and 50 (envCleared 3) gets count 2,
        // balance 150, cleared 50.
        std::function<void(Envelope&)> env = [&](Envelope& n) {
            n.count = 0;
            n.balance = 0;
            n.cleared = 0;
            for (const Record& r : records) {
                if (!r.isFree() && r.envelope == n.id) {
                    ++n.count;
                    n.balance += r.amount;
                    if (r.envCleared != 1)
                        n.cleared += r.amount;
                }
            }
            for (Envelope& c : n.children)
                env(c);
        };
        // Each node scans every record, so the cost is nodes times records; realistic() uses
        // computeBalancesFast() instead.
        std::function<void(Account&)> act = [&](Account& n) {
            n.count = 0;
            n.balance = 0;
            n.cleared = 0;
            for (const Record& r : records) {
                if (!r.isFree() && r.account == n.id) {
                    ++n.count;
                    n.balance += r.amount;
                    if (r.actCleared != 1)
                        n.cleared += r.amount;
                }
            }
            for (Account& c : n.children)
                act(c);
        };
        env(envelopeRoot);
        act(accountRoot);
    }

    // Writes exactly `units` 16-bit units whatever the text's length: "ab" with 4 units gives 'a',
    // 'b', 0, 0, and a code longer than 16 units is cut at 16.
    static void writeUnits(QDataStream& out, const QString& text, int units)
    {
        for (int i = 0; i < units; ++i)
            out << quint16(i < text.size() ? text.at(i).unicode() : 0);
    }

    // The record count is written before the records, and each record is written whole, free slots
    // included.
    void writeRecords(QDataStream& out) const
    {
        out << xVersion << qint32(records.size());
        for (const Record& r : records) {
            out << r.type << r.account << r.envelope << r.mom << r.counterpart << r.date << r.bankDate
                << r.actCleared << r.envCleared << r.amount;
            writeUnits(out, r.code, 16);
            writeUnits(out, r.memo, 64);
            writeUnits(out, r.pyto, 64);
            // The last text block is 40 units wide before xVersion 6 and 64 from then on.
            writeUnits(out, r.bankPyto, xVersion < 6 ? 40 : 64);
            // Adds one 32-bit filler after each record only for xVersion 2 and 3.
            if (xVersion == 2 || xVersion == 3)
                out << qint32(0x5A5A5A5A);
        }
        if (xVersion >= 3) {
            out << qint32(freeXids.size());
            for (qint32 x : freeXids)
                out << x;
        }
    }

    // The children are written inside the node, between its child count and its two display flags,
    // so a parent's flags follow its whole subtree.
    void writeEnvelope(QDataStream& out, const Envelope& n) const
    {
        out << envNodeVersion << n.id << n.name << n.limit << n.description << n.inPlan << n.watchdog
            << n.count << n.balance << n.cleared << n.expanded << qint32(n.children.size());
        for (const Envelope& c : n.children)
            writeEnvelope(out, c);
        // Every node in the tree is written with the same envNodeVersion.
        if (envNodeVersion > 1)
            out << n.displayBalance << n.displayCleared;
    }

    void writeAccount(QDataStream& out, const Account& n) const
    {
        out << actNodeVersion << n.id << n.flags << n.name << n.type << n.description << n.count << n.balance
            << n.cleared << qint32(n.children.size());
        // Unlike the envelope node, the account's version-dependent field comes before its
        // children.
        if (actNodeVersion > 1)
            out << n.url;
        for (const Account& c : n.children)
            writeAccount(out, c);
    }

    // Kids are written recursively with the same templateVersion as their parent. Versions below 4
    // add a 32-bit filler after each of the two bank dates.
    void writeTemplate(QDataStream& out, const Template& t) const
    {
        out << templateVersion << t.name << t.type << t.xid << t.xid2 << t.account << t.envelope << t.date
            << t.bankDate;
        if (templateVersion < 4)
            out << qint32(0x11111111);
        out << t.actCleared << t.envCleared << t.code << t.memo << t.pyto << t.bankPyto << t.account2
            << t.envelope2 << t.date2 << t.bankDate2;
        if (templateVersion < 4)
            out << qint32(0x22222222);
        out << t.actCleared2 << t.envCleared2 << t.code2 << t.memo2 << t.pyto2 << t.bankPyto2 << t.amount;
        out << qint32(t.actKids.size());
        for (const Template& k : t.actKids)
            writeTemplate(out, k);
        out << qint32(t.envKids.size());
        for (const Template& k : t.envKids)
            writeTemplate(out, k);
        if (templateVersion > 1)
            out << t.inPlan;
        if (templateVersion > 2)
            out << t.count << t.period << t.span;
    }

    // Order: records, envelope list version, envelope tree and next id, account list version,
    // account tree and next id, settings, then templates. A reader must follow the same order.
    QByteArray payload() const
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(streamVersion);
        writeRecords(out);
        out << envListVersion;
        writeEnvelope(out, envelopeRoot);
        out << envelopeNextId;
        out << actListVersion;
        writeAccount(out, accountRoot);
        out << accountNextId;
        // QVariantMap iterates in key order, so the settings always come out sorted by key.
        out << settingsVersion << qint32(fileSettings.size());
        for (auto it = fileSettings.cbegin(); it != fileSettings.cend(); ++it)
            out << it.key() << it.value();
        // fileId is present only when settingsVersion is above 1.
        if (settingsVersion > 1)
            out << fileId;
        out << templateListVersion << qint32(templates.size());
        for (const Template& t : templates)
            writeTemplate(out, t);
        return bytes;
    }

    // Takes the compressed bytes as given, so any byte array can stand after the header;
    // QDataStream writes it with a 32-bit length in front.
    QByteArray fileFromPayload(const QByteArray& compressed) const
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        // sessionCount is written only when headerVersion is above 1, and created only when it is
        // above 2.
        out << magic << streamVersion << fileVersion << headerVersion;
        if (headerVersion > 1)
            out << sessionCount;
        if (headerVersion > 2)
            out << created;
        out << compressed;
        return bytes;
    }

    // qCompress puts the uncompressed length in front of the zlib data.
    QByteArray file() const { return fileFromPayload(qCompress(payload())); }

    // A budget of one account "Checking" (id 1) and, as templates, a simple payment of each
    // name and amount from it, in the order given; the tests of templates read back start here.
    static BudgetWriter checkingWithTemplates(const QList<QPair<QString, qint64>>& payments)
    {
        BudgetWriter w;
        Account checking;
        checking.id = 1;
        checking.name = QStringLiteral("Checking");
        w.accountRoot.children << checking;
        w.accountNextId = 10;
        for (const auto& [name, amount] : payments) {
            Template t;
            t.name = name;
            t.type = 2;
            t.account = 1;
            t.envelope = 0;
            t.amount = amount;
            w.templates << t;
        }
        return w;
    }

    // A budget of the given number of slots: 5 % free, 10 % transfers, 10 % in multiples of
    // three lines, the rest simple; 20 accounts (in two groups) and 50 envelopes (some nested).
    static BudgetWriter realistic(int slotTotal)
    {
        // Account ids run from 1 to 22: group 0 is 1, its accounts 2 to 11, group 1 is 12, its
        // accounts 13 to 22, so accountNextId becomes 23. Only the 20 leaf ids go into accountIds,
        // so records never name a group.
        BudgetWriter w;
        qint32 id = 1;
        QList<qint32> accountIds;
        for (int g = 0; g < 2; ++g) {
            Account group;
            group.id = id++;
            group.type = 6;
            group.flags = 2;
            group.name = QStringLiteral("Group %1").arg(g);
            for (int a = 0; a < 10; ++a) {
                Account acc;
                acc.id = id++;
                acc.type = a % 6;
                acc.name = QStringLiteral("Account %1-%2").arg(g).arg(a);
                acc.description = QStringLiteral("Description of account %1").arg(acc.id);
                acc.url = QStringLiteral("https://bank%1.example.invalid/").arg(acc.id);
                accountIds << acc.id;
                group.children << acc;
            }
            w.accountRoot.children << group;
        }
        w.accountNextId = id;

        // Envelope ids start again at 1 and run from 1 to 50: each top-level node is followed by
        // its four children. envelopeIds holds all 50, tops included, and envelopeNextId becomes
        // 51.
        id = 1;
        QList<qint32> envelopeIds;
        for (int e = 0; e < 10; ++e) {
            Envelope top;
            top.id = id++;
            top.name = QStringLiteral("Envelope %1").arg(top.id);
            top.limit = 100 * e;
            envelopeIds << top.id;
            for (int c = 0; c < 4; ++c) {
                Envelope child;
                child.id = id++;
                child.name = QStringLiteral("Envelope %1").arg(child.id);
                child.displayBalance = (c % 2) == 0;
                child.displayCleared = (c % 3) == 0;
                envelopeIds << child.id;
                top.children << child;
            }
            w.envelopeRoot.children << top;
        }
        w.envelopeNextId = id;

        // A fixed-seed linear congruential generator, so every call with the same slotTotal gives
        // the same budget; each value is bits 8 to 23 of the state, 0 to 65535.
        quint32 seed = 12345;
        auto next = [&seed]() {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xFFFF;
        };
        int i = 0;
        while (w.records.size() < slotTotal) {
            const int kind = int(next() % 100);
            const qint32 account = accountIds.at(int(next()) % accountIds.size());
            const qint32 envelope = envelopeIds.at(int(next()) % envelopeIds.size());
            // The amounts range from -30000 to 35535.
            const qint64 amount = qint64(next()) - 30000;
            // The date advances once every 50 rounds, and a round adds between one and four slots.
            const QDate date = QDate(2020, 1, 1).addDays(i / 50);
            // The index of the first slot written this round; transfers and splits use it to point
            // at each other.
            const qint32 xid = qint32(w.records.size());
            if (kind < 5) {
                w.freeXids << xid;
                w.records << freeSlot();
            } else if (kind < 15 && w.records.size() + 2 <= slotTotal) {
                // The other account is the next one in accountIds, wrapping from the last id back
                // to the first.
                qint32 other = accountIds.at((accountIds.indexOf(account) + 1) % accountIds.size());
                Record a = record(1, account, -1, -amount);
                Record b = record(1, other, -1, amount);
                a.counterpart = xid + 1;
                b.counterpart = xid;
                a.date = b.date = date;
                a.pyto = b.pyto = QStringLiteral("Transfer");
                w.records << a << b;
            } else if (kind < 25 && w.records.size() + 4 <= slotTotal) {
                Record mom = record(3, account, -1, 0);
                mom.date = date;
                mom.pyto = QStringLiteral("Shop %1").arg(int(next()) % 300);
                QList<Record> kids;
                for (int k = 0; k < 3; ++k) {
                    Record kid = record(
                        5, -1, envelopeIds.at((envelopeIds.indexOf(envelope) + k) % envelopeIds.size()),
                        amount / 3 + k);
                    kid.mom = xid;
                    kid.date = date;
                    kid.memo = mom.pyto;
                    mom.amount += kid.amount;
                    kids << kid;
                }
                w.records << mom << kids;
            } else {
                Record r = record(2, account, envelope, amount);
                r.date = date;
                r.code = QString::number(1000 + i);
                r.memo = QStringLiteral("Memo for slot %1").arg(xid);
                r.pyto = QStringLiteral("Payee %1").arg(int(next()) % 500);
                // About a third of the simple records get actCleared 3 and a bank date two days
                // later; the rest keep actCleared 1 from record().
                if (kind % 3 == 0) {
                    r.actCleared = 3;
                    r.bankDate = date.addDays(2);
                    r.bankPyto = QStringLiteral("BANK PAYEE %1").arg(kind);
                }
                w.records << r;
            }
            ++i;
        }
        w.computeBalancesFast();
        w.fileSettings.insert(QStringLiteral("Import.delimiter"), QStringLiteral(";"));
        w.fileSettings.insert(QStringLiteral("Import.skipLines"), 2);
        w.fileSettings.insert(QStringLiteral("Report.lastDate"), QDate(2024, 5, 6));
        return w;
    }

    // computeBalances() in one pass over the records, for large budgets.
    void computeBalancesFast()
    {
        QMap<qint32, qint64> eb, ec, ab, ac;
        QMap<qint32, qint32> en, an;
        for (const Record& r : records) {
            if (r.isFree())
                continue;
            eb[r.envelope] += r.amount;
            en[r.envelope] += 1;
            if (r.envCleared != 1)
                ec[r.envelope] += r.amount;
            ab[r.account] += r.amount;
            an[r.account] += 1;
            if (r.actCleared != 1)
                ac[r.account] += r.amount;
        }
        std::function<void(Envelope&)> env = [&](Envelope& n) {
            n.count = en.value(n.id);
            n.balance = eb.value(n.id);
            n.cleared = ec.value(n.id);
            for (Envelope& c : n.children)
                env(c);
        };
        std::function<void(Account&)> act = [&](Account& n) {
            n.count = an.value(n.id);
            n.balance = ab.value(n.id);
            n.cleared = ac.value(n.id);
            for (Account& c : n.children)
                act(c);
        };
        env(envelopeRoot);
        act(accountRoot);
    }
};

#endif // BUDGETWRITER_H
