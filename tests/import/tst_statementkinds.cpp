#include "import/statementkinds.h"

#include <QtTest>

// The one table of statement kinds: which kind, reader and command a file's name picks, and
// a kind planted beside the table's rows read through the same lookups.
class TestStatementKinds : public QObject
{
    Q_OBJECT

private slots:
    void kindOfName_data();
    void kindOfName();
    void everyRowReadsBack();
    void plantedKind();
};

namespace {

XImportList readNothing(const QString&, bool, StatementSkips*, StatementOutline*, const StatementHistory*)
{
    return {};
}

} // namespace

Q_DECLARE_METATYPE(StatementReader)

void TestStatementKinds::kindOfName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<StatementReader>("reader");
    QTest::addColumn<int>("command");
    QTest::newRow("csv") << "bank.csv" << &readCsvStatement << 3;
    QTest::newRow("CSV, upper case") << "BANK.CSV" << &readCsvStatement << 3;
    QTest::newRow("two suffixes, the last counts") << "bank.2024.csv" << &readCsvStatement << 3;
    QTest::newRow("qif") << "bank.qif" << &readQifStatement << 1;
    QTest::newRow("Qif, mixed case") << "/in/a.folder/Bank.Qif" << &readQifStatement << 1;
    QTest::newRow("ofx") << "bank.ofx" << &readOfxStatement << 2;
    QTest::newRow("QFX, upper case") << "STATEMENT.QFX" << &readOfxStatement << 2;
    QTest::newRow("qfx") << "bank.qfx" << &readOfxStatement << 2;
    QTest::newRow("a statement's suffix before another") << "march.csv.txt" << StatementReader() << 0;
    QTest::newRow("no full stop") << "csv" << StatementReader() << 0;
    QTest::newRow("empty suffix") << "bank." << StatementReader() << 0;
    QTest::newRow("a suffix in the folder only") << "/home/u/bank.csv/statement" << StatementReader() << 0;
    QTest::newRow("QZV, which nothing reads") << "old.qzv" << StatementReader() << 0;
    QTest::newRow("data file") << "budget.vmq" << StatementReader() << 0;
}

void TestStatementKinds::kindOfName()
{
    QFETCH(QString, name);
    QFETCH(StatementReader, reader);
    QFETCH(int, command);
    const StatementKind* kind = statementKindOfPath(name);
    QVERIFY((kind ? kind->read : StatementReader()) == reader);
    QCOMPARE(kind ? kind->command : 0, command);
    if (kind)
        QCOMPARE(statementKindOfCommand(command), kind);
}

// Every suffix of every row names that row, every command hands that row over, and the
// numbers the command block and fileTypeOf use for the three kinds are the table's.
void TestStatementKinds::everyRowReadsBack()
{
    QCOMPARE(statementKinds().size(), qsizetype(std::size(kStatementKinds)));
    for (const StatementKind* kind : statementKinds()) {
        QVERIFY(kind->read);
        QVERIFY(kind->nothingFound && *kind->nothingFound);
        QCOMPARE(statementKindOfCommand(kind->command), kind);
        for (const char* suffix : kind->suffixes) {
            if (!suffix)
                continue;
            const QString written = QString::fromLatin1(suffix);
            QCOMPARE(statementKindOfSuffix(written), kind);
            QCOMPARE(statementKindOfSuffix(written.toUpper()), kind);
            QCOMPARE(statementCommandOf(suffix), kind->command);
        }
    }
    QCOMPARE(statementKindOfCommand(0), nullptr);
    QCOMPARE(statementKindOfCommand(4), nullptr);
    QCOMPARE(statementKindOfSuffix(QString()), nullptr);
}

// A kind planted beside the table is found by its suffix and its command while it lives,
// after the table's rows, and is gone with it.
void TestStatementKinds::plantedKind()
{
    static constexpr StatementKind fourth{
        {"vmk", "vmk2"}, &readNothing, 8, importtexts::velmoraFoundNoLineDate};
    {
        const PlantedStatementKind planted(fourth);
        QCOMPARE(statementKindOfPath(QStringLiteral("/in/bank.VMK")), &fourth);
        QCOMPARE(statementKindOfSuffix(QStringLiteral("vmk2")), &fourth);
        QCOMPARE(statementKindOfCommand(8), &fourth);
        QCOMPARE(statementKinds().size(), qsizetype(std::size(kStatementKinds)) + 1);
        QCOMPARE(statementKinds().last(), &fourth);
        QCOMPARE(statementKindOfPath(QStringLiteral("bank.csv"))->command, 3);
    }
    QCOMPARE(statementKindOfPath(QStringLiteral("bank.vmk")), nullptr);
    QCOMPARE(statementKindOfCommand(8), nullptr);
}

QTEST_GUILESS_MAIN(TestStatementKinds)
#include "tst_statementkinds.moc"
