// The three statement readers on generated statements of 10k and 50k transactions, OFX in
// both its SGML (1.x) and XML (2.x) form, written to a temporary folder first. The 50k
// files must read in under 0.5 s (CSV, QIF) and at most 6 times slower than the 10k ones.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include "foundation/ovdate.h"
#include "import/csvreader.h"
#include "import/ofxreader.h"
#include "import/qifreader.h"

namespace {

// The folder that every generated statement is written to. main points it at a QTemporaryDir that
// lives for the whole run, so statementFile may only be called while the benchmarks run.
QTemporaryDir* gDir = nullptr;

// statementFile indexes its file-name table by these values, so a new kind needs a name at the
// same position.
enum Kind { OfxSgml, OfxXml, Csv, Qif };

// The fields of transaction i, the same in every kind.
struct Sample
{
    QDate date;
    QString payee;
    QString memo;
    QString amount; // with two decimals, negative for a payment
    int check;      // 0 for none
};

// Every field is derived from i alone, so the same i gives the same transaction in each kind and
// each run writes identical files. Example: i = 4 gives payee "PAYROLL DEPOSIT 4", amount
// "2500.04" (250000 + 4 cents) and no check, since 4 % 10 is not 3. Dates cycle every 1500
// transactions from the start of 2020.
Sample sampleAt(int i)
{
    static const char* const payees[] = {"COFFEE SHOP",     "GROCERY STORE #12", "AT&T MOBILE", "CITY WATER",
                                         "PAYROLL DEPOSIT", "GAS STATION 7",     "BOOKSHOP",    "RENT"};
    Sample s;
    s.date = QDate(2020, 1, 1).addDays(i % 1500);
    s.payee = QString::fromLatin1(payees[i % 8]) + QLatin1Char(' ') + QString::number(i % 97);
    s.memo = QStringLiteral("POS PURCHASE REF %1 CARD 1234").arg(100000 + i);
    // Only i % 8 == 4 gives a deposit, one transaction in eight; every other one is a payment of
    // 1.00 to 200.99. For i = 1: -(100 + 37) = -137 cents, written "-1.37".
    const qint64 cents = (i % 8 == 4) ? 250000 + i % 1000 : -(100 + (i * 37) % 20000);
    s.amount = QString::number(double(cents) / 100.0, 'f', 2);
    // Check numbers are 1000 + i, so they are distinct; i = 3 gives 1003.
    s.check = (i % 10 == 3) ? 1000 + i : 0;
    return s;
}

// Only the ampersand is replaced, which covers the payee list above: "AT&T MOBILE" is its one name
// with a character that needs escaping in OFX.
QString escaped(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
}

// Builds the whole file in memory: the header for the kind, one block per sample, then the OFX
// closing tags. CSV and QIF have no closing part. Reserving 220 characters per transaction keeps
// the string from reallocating as it grows.
QByteArray statement(Kind kind, int count)
{
    QString out;
    out.reserve(count * 220);
    switch (kind) {
    case OfxSgml:
        out +=
            QStringLiteral("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX>\r\n"
                           "<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<STMTRS>\r\n<CURDEF>USD\r\n<BANKTRANLIST>\r\n");
        break;
    case OfxXml:
        out += QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n"
            "<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n<STMTRS>\n<CURDEF>USD</CURDEF>\n<BANKTRANLIST>\n");
        break;
    case Csv:
        out += QStringLiteral("Date,Num,Description,Amount,Memo\r\n");
        break;
    case Qif:
        out += QStringLiteral("!Type:Bank\r\n");
        break;
    }
    for (int i = 0; i < count; ++i) {
        const Sample s = sampleAt(i);
        // A check number makes the type CHECK; otherwise the sign of the amount text picks DEBIT
        // or CREDIT.
        const QString type = s.check                                 ? QStringLiteral("CHECK")
                             : s.amount.startsWith(QLatin1Char('-')) ? QStringLiteral("DEBIT")
                                                                     : QStringLiteral("CREDIT");
        const QString ofxDate =
            s.date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("120000[-5:EST]");
        switch (kind) {
        case OfxSgml:
            // The SGML form leaves leaf elements unclosed, one per line, while the XML form below
            // closes each one. FITID is 900000 + i, so every transaction carries a distinct id.
            out += QStringLiteral("<STMTTRN>\r\n<TRNTYPE>%1\r\n<DTPOSTED>%2\r\n<TRNAMT>%3\r\n<FITID>%4\r\n")
                       .arg(type, ofxDate, s.amount, QString::number(900000 + i));
            if (s.check)
                out += QStringLiteral("<CHECKNUM>%1\r\n").arg(s.check);
            out += QStringLiteral("<NAME>%1\r\n<MEMO>%2\r\n</STMTTRN>\r\n").arg(escaped(s.payee), s.memo);
            break;
        case OfxXml:
            out += QStringLiteral(
                       "<STMTTRN>\n<TRNTYPE>%1</TRNTYPE>\n<DTPOSTED>%2</DTPOSTED>\n<TRNAMT>%3</TRNAMT>\n"
                       "<FITID>%4</FITID>\n")
                       .arg(type, ofxDate, s.amount, QString::number(900000 + i));
            if (s.check)
                out += QStringLiteral("<CHECKNUM>%1</CHECKNUM>\n").arg(s.check);
            out += QStringLiteral("<NAME>%1</NAME>\n<MEMO>%2</MEMO>\n</STMTTRN>\n")
                       .arg(escaped(s.payee), s.memo);
            break;
        case Csv:
            // The payee is quoted and the memo is not; neither contains a comma. A transaction
            // without a check leaves the Num field empty.
            out += QStringLiteral("%1,%2,\"%3\",%4,%5\r\n")
                       .arg(s.date.toString(QStringLiteral("MM/dd/yyyy")),
                            s.check ? QString::number(s.check) : QString(), s.payee, s.amount, s.memo);
            break;
        case Qif:
            // Each QIF record ends with a "^" line and carries the same fixed category line.
            out += QStringLiteral("D%1\r\nT%2\r\nP%3\r\nM%4\r\n")
                       .arg(s.date.toString(QStringLiteral("M/d/yy")), s.amount, s.payee, s.memo);
            if (s.check)
                out += QStringLiteral("N%1\r\n").arg(s.check);
            out += QStringLiteral("LGroceries\r\n^\r\n");
            break;
        }
    }
    if (kind == OfxSgml)
        out +=
            QStringLiteral("</BANKTRANLIST>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n");
    else if (kind == OfxXml)
        out += QStringLiteral("</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n");
    // The generated text is all ASCII, so its UTF-8 bytes also read correctly under the 1252
    // charset named in the SGML header.
    return out.toUtf8();
}

// The path of the generated file, written on first use.
QString statementFile(Kind kind, int count)
{
    // Paths are cached per (kind, count), so each file is generated and written once per run. Each
    // benchmark calls statementFile before its timed loop, which keeps the writing out of the
    // timings.
    static QMap<QPair<int, int>, QString> paths;
    const auto key = qMakePair(int(kind), count);
    auto it = paths.find(key);
    if (it != paths.end())
        return *it;
    static const char* const names[] = {"sgml.ofx", "xml.ofx", "statement.csv", "statement.qif"};
    // Example: count 10000 with OfxXml gives "10000-xml.ofx".
    const QString path = gDir->filePath(QStringLiteral("%1-%2").arg(count).arg(QLatin1String(names[kind])));
    QFile file(path);
    const QByteArray bytes = statement(kind, count);
    // A failed or short write stops the program, so a reader is never timed on a partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the benchmark statement");
    file.close();
    return *paths.insert(key, path);
}

// Only the record count from the last iteration is checked, and a mismatch marks the run as an
// error. Items are iterations × count, so items_per_second reads as transactions per second.
void finish(benchmark::State& state, qsizetype records, int count)
{
    if (records != count)
        state.SkipWithError("wrong number of records");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["records"] = double(records);
}

void BM_ReadOfxSgml(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString path = statementFile(OfxSgml, count);
    qsizetype records = 0;
    for (auto _ : state) {
        // The call sits inside the timed loop. DoNotOptimize on the result's data keeps the
        // compiler from dropping the read.
        const XImportList items = readOfxFile(path);
        records = items.size();
        benchmark::DoNotOptimize(items.constData());
    }
    finish(state, records, count);
}

void BM_ReadOfxXml(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString path = statementFile(OfxXml, count);
    qsizetype records = 0;
    for (auto _ : state) {
        // The same reader takes both OFX forms, so this benchmark and BM_ReadOfxSgml compare it on
        // equal transactions in the two layouts.
        const XImportList items = readOfxFile(path);
        records = items.size();
        benchmark::DoNotOptimize(items.constData());
    }
    finish(state, records, count);
}

void BM_ReadCsv(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString path = statementFile(Csv, count);
    qsizetype records = 0;
    for (auto _ : state) {
        const XImportList items = readCsvFile(path, false);
        records = items.size();
        benchmark::DoNotOptimize(items.constData());
    }
    finish(state, records, count);
}

void BM_ReadQif(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString path = statementFile(Qif, count);
    qsizetype records = 0;
    for (auto _ : state) {
        const XImportList items = readQifFile(path, false);
        records = items.size();
        benchmark::DoNotOptimize(items.constData());
    }
    finish(state, records, count);
}

} // namespace

// Each reader runs at two sizes, so the 50k time read against the 10k time shows how reading grows
// with size.
BENCHMARK(BM_ReadOfxSgml)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOfxXml)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCsv)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadQif)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    setOvToday(QDate(2024, 6, 15));
    // The folder and every file written into it go away when dir leaves scope at the end of main.
    QTemporaryDir dir;
    gDir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // gDir is cleared before dir is destroyed, so it never points at a dead object.
    gDir = nullptr;
    return 0;
}
