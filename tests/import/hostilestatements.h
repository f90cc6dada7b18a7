#ifndef HOSTILESTATEMENTS_H
#define HOSTILESTATEMENTS_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include "model/velmoradata.h"
#include "model/xtemplate.h"
#include "tests/support/notastatement.h"

namespace importtest {

// Statement files that a careless import would freeze on, read until memory runs out, or
// let spoil the budget: each with what the user is shown after the options and the
// transactions it adds to an account "Checking" (today 2024-06-30).
struct HostileStatement
{
    enum Kind { Bytes, Pipe, LinkToDevice };

    const char* row;
    QString name;
    Kind kind;
    QByteArray bytes;
    QStringList seen;  // title and text of each box; "%1" stands for the path
    QStringList added; // "date|payee|amount"
};

inline QList<HostileStatement> hostileStatements()
{
    const QString notAFile = QStringLiteral(
        "\"%1\" is not a file but a folder, a device or a pipe, so it cannot be read as a statement.");
    // A placeholder date must not stretch the un-clearing over the account's history.
    const QString outlying = QStringLiteral("1 line of the statement was not imported:\n\u2013 1 dated "
                                            "before 1950 or more than a year from today");
    const QStringList june = {"2024-06-03|COFFEE SHOP|-450", "2024-06-04|PAYROLL|120000"};
    // The tests tick "Delete File After Import": each box says why the file stays.
    const QString kept =
        QStringLiteral("\n\nThe statement file was kept, though \"Delete File After Import\" is ticked, ");
    const QString keptProblem = kept + QStringLiteral("because of the problem above.");
    const QString keptLeftOut = kept + QStringLiteral("because not every line of it was imported.");
    return {
        {"a pipe named like a statement",
         QStringLiteral("pipe.csv"),
         HostileStatement::Pipe,
         QByteArray(),
         {"Problem Importing File", notAFile + keptProblem},
         {}},
        {"a link to /dev/zero",
         QStringLiteral("zero.ofx"),
         HostileStatement::LinkToDevice,
         QByteArray(),
         {"Problem Importing File", notAFile + keptProblem},
         {}},
        {"an amount no record may hold",
         QStringLiteral("wire.csv"),
         HostileStatement::Bytes,
         "Date,Payee,Amount\n06/03/24,COFFEE SHOP,-4.50\n06/04/24,WIRE,\"45,035,996,273,704.97\"\n",
         {"Problem Importing File",
          "Line 3 of the statement holds the amount 45,035,996,273,704.97, beyond the largest amount "
          "Velmora can keep (9,999,999,999,999.99 either way). Nothing was imported."
              + keptProblem},
         {}},
        {"a placeholder date long ago",
         QStringLiteral("june.csv"),
         HostileStatement::Bytes,
         "Date,Payee,Amount\n01/05/1900,SERVICE FEE,0.00\n06/03/24,COFFEE SHOP,-4.50\n"
         "06/04/24,PAYROLL,1200.00\n",
         {"Import Checkpoint", "", "Importing File", outlying + keptLeftOut},
         june},
        {"a placeholder date far ahead",
         QStringLiteral("june.ofx"),
         HostileStatement::Bytes,
         "<OFX><STMTTRN><DTPOSTED>20240603<TRNAMT>-4.50<NAME>COFFEE SHOP</STMTTRN>"
         "<STMTTRN><DTPOSTED>99991231<TRNAMT>-20.00<NAME>HOLD</STMTTRN>"
         "<STMTTRN><DTPOSTED>20240604<TRNAMT>1200.00<NAME>PAYROLL</STMTTRN></OFX>",
         {"Import Checkpoint", "", "Importing File", outlying + keptLeftOut},
         june},
    };
}

// The table's columns, for a test's _data function.
inline void addHostileColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QStringList>("added");
    for (const HostileStatement& s : hostileStatements())
        QTest::newRow(s.row) << s.name << int(s.kind) << s.bytes << s.seen << s.added;
}

// Puts the statement at the path, or skips the test where the system cannot have it.
#define PLACE_HOSTILE_STATEMENT(kind, path, bytes)                                                           \
    do {                                                                                                     \
        switch (importtest::HostileStatement::Kind(kind)) {                                                  \
        case importtest::HostileStatement::Bytes: {                                                          \
            QFile file(path);                                                                                \
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == (bytes).size());                 \
            break;                                                                                           \
        }                                                                                                    \
        case importtest::HostileStatement::Pipe:                                                             \
            PLACE_NOT_A_STATEMENT(testsupport::NotAStatement::Pipe, path);                                   \
            break;                                                                                           \
        case importtest::HostileStatement::LinkToDevice:                                                     \
            PLACE_NOT_A_STATEMENT(testsupport::NotAStatement::LinkToEndlessDevice, path);                    \
            break;                                                                                           \
        }                                                                                                    \
    } while (false)

// What a test saw after the options, with the checkpoint notice's text (the matching's
// own) left out, against the row's boxes for the path.
inline QStringList shownAfterOptions(QStringList shown)
{
    if (shown.value(0) == u"Options")
        shown.removeFirst();
    if (shown.value(0) == u"Import Checkpoint")
        shown[1].clear();
    return shown;
}

inline QStringList expectedBoxes(QStringList seen, const QString& path)
{
    for (QString& text : seen) {
        if (text.contains(QLatin1String("%1")))
            text = text.arg(QDir::toNativeSeparators(path));
    }
    return seen;
}

// The account's transactions, "date|payee|amount", or with clearedState
// "date|payee|state", sorted.
inline QStringList accountRows(const XManager& manager, qint32 account, bool clearedState)
{
    QStringList rows;
    for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
        const XData& record = manager.data(xid);
        if (!record.isFree() && record.account == account)
            rows << QStringLiteral("%1|%2|%3")
                        .arg(record.date.toString(Qt::ISODate), XData::text(record.pyto))
                        .arg(clearedState ? qint64(record.actCleared) : qint64(record.amount));
    }
    rows.sort();
    return rows;
}

// A cleared transaction of the account, entered before an import.
inline void addCleared(XManager& manager, qint32 account, const QDate& date, const QString& payee,
                       qint64 amount)
{
    XTemplate t;
    t.type = Simple;
    t.account = account;
    t.envelope = 0;
    t.date = date;
    t.pyto = payee;
    t.amount = amount;
    t.actCleared = Cleared;
    manager.createItem(t);
}

} // namespace importtest

#endif // HOSTILESTATEMENTS_H
