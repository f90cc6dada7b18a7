// The matching of an imported statement (processImport) on a budget of 100,000
// transactions, of which 40,000 lie in the receiving account over the last two years, for
// statements of 1,000 and 10,000 lines over the last year, half of them transactions that
// are already in the account. The 10k statement must take under 1 s with the account's
// ledger closed and under 2 s with it open, and at most 12 times the time of the 1k one.
// Each run starts from the same budget, read back from a data file while the clock is
// stopped. BM_ImportBesideOtherAccounts imports 100 lines into an account of 10,000 records
// alone in its budget and beside 1,000,000 records of other accounts: at most 3 times apart;
// BM_ImportIntoLongAccount the same into an account of 10,000 to 1,000,000 records.
//
// BM_NearPairLook: a statement of 1,000 and 10,000 lines into an account where the user typed
// each first, a few days early and a tenth short (a tip): every line is booked and named
// beside its entry; per line, it should grow no faster than the statement. BM_FirstImport
// (Guessing, NoGuess) at 100,000 lines is the first import the memory of booked lines
// must not slow by more than the cost of their keys. BM_ImportCheckpoint: File > Import's
// checkpoint of an account's first import, after its options dialog stored the options, of a
// saved budget of 52,000 and 1,000,000 records (0), beside a copy of its file (1): at most
// 1.5 times apart. BM_ReimportDeleted: 20,000 lines imported again after their records were
// deleted, into an account that keeps 20,000 others (1), beside their first import there (0):
// at most 1.5 times apart. BM_IdenticalLines: 4,000 and 20,000 lines of one day, amount and
// payee, imported again into the account that holds them; peakMB is the growth of the
// process's peak memory, which must follow the lines, not their square (run each size on its
// own, --benchmark_filter='BM_IdenticalLines/20000', since the peak never falls back).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>

#include "app/filesession.h"
#include "bench/scratchhome.h"
#include "foundation/ovdate.h"
#include "import/csvreader.h"
#include "import/importfile.h"
#include "import/importmatch.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"
#include "model/xitem.h"
#include "model/xtemplate.h"
#include "shell/mainwindowface.h"

namespace {

// The smallest main window that holds the document, for the ledgers a run opens.
class BenchShell : public MainWindowFace
{
public:
    void runConfigDialog(ConfigPage) override {}
    QString checkpointPath() const override { return QString(); }
    void doFileCreateCheckpoint() override {}
};

// The options of an account whose options were never stored, as the import dialog gives them.
ImportOptions optionsOf(VelmoraData& document, qint32 accountId)
{
    ImportOptions options;
    options.accountId = accountId;
    options.account = document.accounts.accountById(accountId)->name;
    return options;
}

constexpr int budgetSize = 100000;
constexpr int accountSize = 40000;
constexpr int payeeCount = 2000;
constexpr int envelopeCount = 50;

const QDate today(2025, 6, 30);

QString payeeName(int n)
{
    static const char* const kinds[] = {"POS PURCHASE", "ACH DEBIT", "CHECKCARD", "ONLINE TRANSFER",
                                        "DEPOSIT"};
    return QStringLiteral("%1 MERCHANT %2 CITY %3").arg(QLatin1String(kinds[n % 5])).arg(n).arg(n % 37);
}

// The budget, written once to a data file, and the account's transactions a statement
// may repeat.
struct Budget
{
    QTemporaryDir dir;
    QString path;
    QList<XImportItem> accountRecords; // date, amount and payee of each of A's records
    qint32 accountId = 0;
};

Budget* gBudget = nullptr;

void buildBudget(BenchShell& shell)
{
    auto* budget = new Budget;
    VelmoraData& document = shell.document;
    std::mt19937 random(29);
    QList<qint32> accounts;
    for (int i = 0; i < 6; ++i) {
        const qint32 id = document.accounts.insertAccount(0, 0, i);
        document.accounts.accountById(id)->setData(0, QStringLiteral("Account %1").arg(i));
        accounts << id;
    }
    QList<qint32> envelopes;
    for (int i = 0; i < envelopeCount; ++i) {
        const qint32 id = document.envelopes.insertEnvelope(0, i);
        document.envelopes.envelopeById(id)->setData(0, QStringLiteral("Envelope %1").arg(i));
        envelopes << id;
    }
    budget->accountId = accounts.first();

    for (int i = 0; i < budgetSize; ++i) {
        const bool inA = i % 5 < 2; // 40 %
        const int payee = int(random() % payeeCount);
        XTemplate t;
        t.type = Simple;
        t.account = inA ? budget->accountId : accounts[1 + int(random() % 5)];
        t.envelope = envelopes[(payee * 7) % envelopeCount];
        t.date = today.addDays(-int(random() % 730));
        t.amount = -qint64(100 + random() % 200000);
        t.pyto = payeeName(payee);
        // Older transactions were cleared by earlier statements.
        t.actCleared = t.date.daysTo(today) > 45 ? Cleared : NotCleared;
        XItem* item = document.manager.createItem(t);
        if (inA) {
            if (t.actCleared == Cleared) {
                item->setBankDate(t.date);
                item->setBankPyto(t.pyto);
            }
            XImportItem seen;
            seen.date = t.date;
            seen.amount = t.amount;
            seen.pyto = t.pyto;
            budget->accountRecords << seen;
        }
    }
    budget->path = budget->dir.filePath(QStringLiteral("budget.vmq"));
    document.save(budget->path);
    gBudget = budget;
}

// A statement over the last year: every other line repeats one of A's transactions of that
// year, up to three days off and as the bank writes the payee; the others are new.
XImportList statement(int lines)
{
    std::mt19937 random(lines);
    QList<XImportItem> lastYear;
    for (const XImportItem& record : gBudget->accountRecords) {
        if (record.date.daysTo(today) < 360)
            lastYear << record;
    }
    std::shuffle(lastYear.begin(), lastYear.end(), random);
    XImportList items;
    items.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        XImportItem item;
        if (i % 2 == 0) {
            item = lastYear[i / 2 % lastYear.size()];
            item.date = item.date.addDays(int(random() % 4));
        } else {
            item.date = today.addDays(-int(random() % 365));
            item.amount = -qint64(100 + random() % 200000);
            item.pyto = payeeName(int(random() % payeeCount));
        }
        items << item;
    }
    return items;
}

// ledgerOpen: A's ledger is open on its uncleared and pending transactions, as the import
// leaves it, with its table shown, and follows every change.
void runImport(benchmark::State& state, bool ledgerOpen)
{
    setOvToday(today);
    BenchShell shell;
    if (!gBudget)
        buildBudget(shell);
    const XImportList lines = statement(int(state.range(0)));
    qint32 created = 0;

    for (auto _ : state) {
        state.PauseTiming();
        shell.document.load(gBudget->path);
        const ImportOptions options = optionsOf(shell.document, gBudget->accountId);
        // The statement's own list, as the reader hands it over: a copy still shared with
        // lines would be copied by the import's first write, on the clock.
        XImportList items = lines;
        items.detach();
        std::unique_ptr<XViewConfig> config;
        std::unique_ptr<XModel> ledger;
        std::unique_ptr<XTableView> table;
        if (ledgerOpen) {
            config = std::make_unique<XViewConfig>(LedgerSide::Account, gBudget->accountId,
                                                   XViewFilterMode::ViewPending);
            ledger = std::make_unique<XModel>(config.get(), nullptr);
            ledger->refresh(true);
            // The page's table, shown, so that what the ledger announces reaches a view.
            table = std::make_unique<XTableView>(ledger.get(), nullptr);
            table->resize(1200, 800);
            table->show();
        }
        const qint32 before = shell.document.manager.slotCount();
        state.ResumeTiming();

        processImport(items, options, shell.document);

        state.PauseTiming();
        created = shell.document.manager.slotCount() - before;
        if (ledger && ledger->rows.isEmpty())
            state.SkipWithError("the open ledger lost its rows");
        table.reset();
        ledger.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(state.range(0));
    // About half the lines find their transaction; the rest become new ones.
    state.counters["created"] = double(created);
    state.counters["per_line"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ProcessImport(benchmark::State& state)
{
    runImport(state, false);
}

void BM_ProcessImportLedgerOpen(benchmark::State& state)
{
    runImport(state, true);
}

// A first import into an account with a single earlier transaction: every statement line
// is new, and all of them are alike (the bank writes "POS PURCHASE <merchant> #<n>"), so
// every guess finds the earlier transaction and every line before it, all in one envelope.
// With guessing the statement of 100,000 lines must take under 1 s, and 10 times the lines
// at most 12 times the time; without guessing is the floor.
void runFirstImport(benchmark::State& state, bool guessing)
{
    setOvToday(today);
    static const char* const merchants[] = {"KROGER",    "SAFEWAY", "SHELL",  "STARBUCKS", "TARGET",
                                            "WALGREENS", "CHEVRON", "COSTCO", "SUBWAY",    "AMAZON"};
    const int lineCount = int(state.range(0));
    XImportList lines;
    lines.reserve(lineCount);
    for (int i = 0; i < lineCount; ++i) {
        XImportItem item;
        item.date = today.addDays(-(i % 60));
        item.amount = -qint64(100 + i % 5000);
        item.pyto = QStringLiteral("POS PURCHASE %1 #%2").arg(QLatin1String(merchants[i % 10])).arg(1000 + i);
        lines << item;
    }
    qint64 inGroceries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shell = std::make_unique<BenchShell>();
        VelmoraData& document = shell->document;
        const qint32 account = document.accounts.insertAccount(0, 0, 0);
        document.accounts.accountById(account)->setData(0, QStringLiteral("Checking"));
        const qint32 groceries = document.envelopes.insertEnvelope(0, 0);
        document.envelopes.envelopeById(groceries)->setData(0, QStringLiteral("Groceries"));
        XTemplate earlier;
        earlier.type = Simple;
        earlier.account = account;
        earlier.envelope = groceries;
        earlier.date = today.addDays(-70);
        earlier.amount = -2500;
        earlier.actCleared = Cleared;
        XItem* item = document.manager.createItem(earlier);
        item->setBankDate(earlier.date);
        item->setBankPyto(QStringLiteral("POS PURCHASE KROGER #999"));
        ImportOptions options = optionsOf(document, account);
        options.setEnvelopes = guessing;
        // The statement's own list, as the reader hands it over: a copy still shared with
        // lines would be copied by the import's first write, on the clock.
        XImportList items = lines;
        items.detach();
        state.ResumeTiming();

        processImport(items, options, document);

        state.PauseTiming();
        if (document.manager.slotCount() != lineCount + 1)
            state.SkipWithError("not every line became a transaction");
        inGroceries = document.envelopes.envelopeById(groceries)->itemCount();
        shell.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lineCount);
    // With guessing, every new transaction follows the earlier one into its envelope.
    state.counters["guessed"] = double(inGroceries - 1);
    state.counters["per_line"] = benchmark::Counter(
        double(lineCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FirstImportGuessing(benchmark::State& state)
{
    runFirstImport(state, true);
}

void BM_FirstImportNoGuess(benchmark::State& state)
{
    runFirstImport(state, false);
}

// The first import of a CSV statement as the driver runs it: the reader, then the matching
// with guessing, into an empty account. 100,000 lines must take under
// 1 s, and at most 1.5 times the same run with glibc keeping every freed block
// (GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967296:glibc.malloc.trim_threshold=4294967296),
// which shows the cost of blocks handed back to the system and asked for again.
void BM_FirstImportFromCsv(benchmark::State& state)
{
    setOvToday(today);
    static const char* const merchants[] = {"KROGER", "SAFEWAY", "SHELL", "STARBUCKS", "TARGET"};
    const int lineCount = int(state.range(0));
    QByteArray csv("Date,Description,Amount,Balance\n");
    for (int i = 0; i < lineCount; ++i)
        csv += QStringLiteral("%1,POS PURCHASE %2 #%3,-%4.%5,\n")
                   .arg(today.addDays(-(i % 60)).toString(QStringLiteral("MM/dd/yyyy")))
                   .arg(QLatin1String(merchants[i % 5]))
                   .arg(1000 + i)
                   .arg(1 + i % 50)
                   .arg(i % 100, 2, 10, QLatin1Char('0'))
                   .toLatin1();
    for (auto _ : state) {
        state.PauseTiming();
        auto shell = std::make_unique<BenchShell>();
        VelmoraData& document = shell->document;
        const qint32 account = document.accounts.insertAccount(0, 0, 0);
        document.accounts.accountById(account)->setData(0, QStringLiteral("Checking"));
        const ImportOptions options = optionsOf(document, account);
        state.ResumeTiming();

        StatementSkips skips;
        XImportList items = readCsvData(csv, false, &skips);
        processImport(items, options, document);

        state.PauseTiming();
        if (document.manager.slotCount() != lineCount)
            state.SkipWithError("not every line became a transaction");
        shell.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lineCount);
    state.counters["per_line"] = benchmark::Counter(
        double(lineCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A statement of 100 lines into an account of 10,000 records, alone in its budget and
// beside other accounts that hold 1,000,000: the import reads the account's records alone,
// so the two must lie at most 3 times apart. Half the lines repeat records the account
// holds (cleared, as an earlier import left them), half are new; between the runs the new
// transactions are deleted and every mark the import took is given back, off the clock.
struct SharedBudget
{
    std::unique_ptr<BenchShell> shell;
    qint32 account = 0;
    qint32 others = 0;
    XImportList lines;
};

std::unique_ptr<SharedBudget> gShared;

// Takes an import back off the clock: the transactions it made go, and the records it found
// cleared are cleared again. Answers how many it made.
qint64 undoImport(XManager& manager, qint32 account, const std::vector<qint32>& before,
                  const std::vector<qint32>& cleared)
{
    std::vector<qint32> after;
    manager.accountRecordsInto(after, account);
    std::vector<qint32> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    for (const qint32 xid : added)
        manager.deleteItem(manager.item(xid));
    for (const qint32 xid : cleared) {
        if (manager.data(xid).actCleared == NotCleared)
            manager.item(xid)->setField(XDataField::ActClr, qint32(Cleared));
    }
    return qint64(added.size());
}

// A statement of 100 lines of the last month: every other one repeats a record of the
// account's last 30 days, the rest are new purchases.
XImportList hundredLines(std::vector<XImportItem>& recent, std::mt19937& random)
{
    std::shuffle(recent.begin(), recent.end(), random);
    XImportList lines;
    for (int i = 0; i < 100; ++i) {
        XImportItem item;
        if (i % 2 == 0) {
            item = recent[size_t(i / 2) % recent.size()];
        } else {
            item.date = today.addDays(-int(random() % 30));
            item.amount = -qint64(100 + random() % 200000);
            item.pyto = payeeName(int(random() % payeeCount));
        }
        lines << item;
    }
    return lines;
}

void buildSharedBudget(int others)
{
    gShared.reset();
    auto budget = std::make_unique<SharedBudget>();
    budget->shell = std::make_unique<BenchShell>();
    budget->others = others;
    VelmoraData& document = budget->shell->document;
    QList<qint32> accounts;
    for (int i = 0; i < 4; ++i) {
        const qint32 id = document.accounts.insertAccount(0, 0, i);
        document.accounts.accountById(id)->setData(0, QStringLiteral("Account %1").arg(i));
        accounts << id;
    }
    budget->account = accounts.first();
    std::mt19937 random(41);
    std::vector<XImportItem> recent;
    const int total = 10000 + others;
    for (int i = 0; i < total; ++i) {
        // The account's records spread over the store, as years of entries leave them.
        const bool inAccount = others == 0 || i % (total / 10000) == 0;
        const int payee = int(random() % payeeCount);
        XTemplate t;
        t.type = Simple;
        t.account = inAccount ? budget->account : accounts[1 + int(random() % 3)];
        t.envelope = 0;
        t.date = today.addDays(-int(random() % 730));
        t.amount = -qint64(100 + random() % 200000);
        t.pyto = payeeName(payee);
        t.actCleared = Cleared;
        XItem* item = document.manager.createItem(t);
        item->setBankDate(t.date);
        item->setBankPyto(t.pyto);
        if (inAccount && t.date.daysTo(today) < 30) {
            XImportItem seen;
            seen.date = t.date;
            seen.amount = t.amount;
            seen.pyto = t.pyto;
            recent.push_back(seen);
        }
    }
    budget->lines = hundredLines(recent, random);
    gShared = std::move(budget);
}

void BM_ImportBesideOtherAccounts(benchmark::State& state)
{
    setOvToday(today);
    if (!gShared || gShared->others != int(state.range(0)))
        buildSharedBudget(int(state.range(0)));
    VelmoraData& document = gShared->shell->document;
    XManager& manager = document.manager;
    const ImportOptions options = optionsOf(document, gShared->account);
    std::vector<qint32> before;
    manager.accountRecordsInto(before, gShared->account);
    std::vector<qint32> cleared;
    for (const qint32 xid : before) {
        if (manager.data(xid).actCleared != NotCleared)
            cleared.push_back(xid);
    }
    // The lines the import keeps as booked go between the runs, so that each books them anew.
    const QVariantMap settings = document.settings.fileSettings;
    qint64 created = 0;
    for (auto _ : state) {
        state.PauseTiming();
        document.settings.fileSettings = settings;
        XImportList items = gShared->lines;
        items.detach();
        state.ResumeTiming();

        processImport(items, options, document);

        state.PauseTiming();
        created = undoImport(manager, gShared->account, before, cleared);
        state.ResumeTiming();
    }
    state.counters["others"] = double(state.range(0));
    state.counters["created"] = double(created);
}

// A statement of 100 lines of the last month into an account of 10,000, 100,000 and
// 1,000,000 records, twenty-five of them a day over its history (400 days to 110 years):
// the import reads the account's records of the statement's days alone, so the
// three must lie at most 3 times apart. Half the lines repeat records, half are new; the new
// ones are deleted and the marks given back between the runs, off the clock.
struct LongAccount
{
    std::unique_ptr<BenchShell> shell;
    qint32 account = 0;
    int size = 0;
    XImportList lines;
};

std::unique_ptr<LongAccount> gLong;

void buildLongAccount(int size)
{
    gShared.reset();
    gLong.reset();
    auto budget = std::make_unique<LongAccount>();
    budget->shell = std::make_unique<BenchShell>();
    budget->size = size;
    VelmoraData& document = budget->shell->document;
    budget->account = document.accounts.insertAccount(0, 0, 0);
    document.accounts.accountById(budget->account)->setData(0, QStringLiteral("Checking"));
    std::mt19937 random(43);
    const int days = size / 25;
    std::vector<XImportItem> recent;
    for (int i = 0; i < size; ++i) {
        XTemplate t;
        t.type = Simple;
        t.account = budget->account;
        t.envelope = 0;
        t.date = today.addDays(-int(random() % quint32(days)));
        t.amount = -qint64(100 + random() % 200000);
        t.pyto = payeeName(int(random() % payeeCount));
        t.actCleared = Cleared;
        XItem* item = document.manager.createItem(t);
        item->setBankDate(t.date);
        item->setBankPyto(t.pyto);
        if (t.date.daysTo(today) < 30)
            recent.push_back({t.date, QString(), QString(), t.pyto, t.amount, true, QString()});
    }
    budget->lines = hundredLines(recent, random);
    gLong = std::move(budget);
}

void BM_ImportIntoLongAccount(benchmark::State& state)
{
    setOvToday(today);
    if (!gLong || gLong->size != int(state.range(0)))
        buildLongAccount(int(state.range(0)));
    VelmoraData& document = gLong->shell->document;
    XManager& manager = document.manager;
    const ImportOptions options = optionsOf(document, gLong->account);
    std::vector<qint32> before;
    manager.accountRecordsInto(before, gLong->account);
    std::vector<qint32> cleared;
    for (const qint32 xid : before) {
        if (manager.data(xid).actCleared != NotCleared)
            cleared.push_back(xid);
    }
    // The store's indexes as a budget opened and used for a while has them.
    {
        std::vector<qint32> warm;
        manager.accountRecordsFromInto(warm, gLong->account, today);
    }
    const QVariantMap settings = document.settings.fileSettings;
    qint64 created = 0;
    for (auto _ : state) {
        state.PauseTiming();
        XImportList items = gLong->lines;
        items.detach();
        state.ResumeTiming();

        processImport(items, options, document);

        state.PauseTiming();
        created = undoImport(manager, gLong->account, before, cleared);
        // The lines the import kept as booked go too, so that each run books them anew.
        document.settings.fileSettings = settings;
        state.ResumeTiming();
    }
    state.counters["records"] = double(state.range(0));
    state.counters["created"] = double(created);
}

// The same import as the first after the budget was opened: the store's index by date is
// made for the account within it.
void BM_FirstImportIntoLongAccount(benchmark::State& state)
{
    setOvToday(today);
    for (auto _ : state) {
        state.PauseTiming();
        buildLongAccount(int(state.range(0)));
        const ImportOptions options = optionsOf(gLong->shell->document, gLong->account);
        XImportList items = gLong->lines;
        items.detach();
        state.ResumeTiming();
        processImport(items, options, gLong->shell->document);
    }
    state.counters["records"] = double(state.range(0));
    gLong.reset();
}

// An account "Checking" alone in a fresh budget of its own shell.
qint32 freshAccount(VelmoraData& document)
{
    const qint32 account = document.accounts.insertAccount(0, 0, 0);
    document.accounts.accountById(account)->setData(0, QStringLiteral("Checking"));
    return account;
}

void BM_NearPairLook(benchmark::State& state)
{
    setOvToday(today);
    const int lineCount = int(state.range(0));
    XImportList lines;
    for (int i = 0; i < lineCount; ++i) {
        XImportItem item;
        item.date = today.addDays(-(i % 300));
        item.amount = -qint64(1100 + 10 * (i % 4000));
        item.pyto = QStringLiteral("POS PURCHASE SHOP %1").arg(i);
        lines << item;
    }
    qint64 named = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shell = std::make_unique<BenchShell>();
        VelmoraData& document = shell->document;
        const qint32 account = freshAccount(document);
        for (const XImportItem& line : lines) {
            XTemplate typed;
            typed.type = Simple;
            typed.account = account;
            typed.envelope = 0;
            typed.date = line.date.addDays(-(2 + int(line.amount % 7 + 7) % 7));
            typed.amount = line.amount * 10 / 11;
            typed.pyto = QStringLiteral("Shop");
            document.manager.createItem(typed);
        }
        ImportOptions options = optionsOf(document, account);
        options.setEnvelopes = false;
        XImportList items = lines;
        items.detach();
        state.ResumeTiming();

        const ImportSummary summary = processImport(items, options, document);

        state.PauseTiming();
        named = summary.mayRepeat.size();
        shell.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lineCount);
    state.counters["named"] = double(named);
    state.counters["per_line"] = benchmark::Counter(
        double(lineCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A saved budget of the given number of records in one account, beside an empty account
// that has never been imported into.
struct SavedBudget
{
    QTemporaryDir dir;
    QString path;
    qint32 fresh = 0;
};

std::unique_ptr<SavedBudget> savedBudget(int records)
{
    auto saved = std::make_unique<SavedBudget>();
    BenchShell shell;
    VelmoraData& document = shell.document;
    const qint32 account = freshAccount(document);
    saved->fresh = document.accounts.insertAccount(0, 1, 1);
    document.accounts.accountById(saved->fresh)->setData(0, QStringLiteral("Savings"));
    XTemplate t;
    t.type = Simple;
    t.account = account;
    t.envelope = 0;
    for (int i = 0; i < records; ++i) {
        t.date = today.addDays(-(i % 3000));
        t.amount = (i % 2 ? -1 : 1) * qint64(100 + i % 9000);
        t.pyto = payeeName(i % payeeCount);
        document.manager.createItem(t);
    }
    saved->path = saved->dir.filePath(QStringLiteral("budget.vmq"));
    document.save(saved->path);
    return saved;
}

void BM_ImportCheckpoint(benchmark::State& state)
{
    const std::unique_ptr<SavedBudget> saved = savedBudget(int(state.range(0)));
    const bool plainCopy = state.range(1) == 1;
    BenchShell shell;
    VelmoraData& document = shell.document;
    FileSession session(document);
    const QString copy = saved->dir.filePath(QStringLiteral("copy.vmq"));
    try {
        session.open(saved->path);
        for (auto _ : state) {
            state.PauseTiming();
            QFile::remove(copy);
            if (!session.checkpointPath().isEmpty())
                QFile::remove(session.checkpointPath());
            session.forgetCheckpoint();
            // What the options dialog stores for an account's first import.
            const bool modifiedBefore = document.modified;
            const QString prefix = QStringLiteral("XImportDialog.%1.").arg(saved->fresh);
            document.settings.setValue(SettingsScope::File, prefix + QStringLiteral("editThreshold"),
                                       QStringLiteral("5"));
            document.settings.setValue(SettingsScope::File, prefix + QStringLiteral("comboEnv"), 0);
            const std::function<bool()> checkpoint =
                checkpointAfterOptions(document, modifiedBefore, [&session] {
                    session.createCheckpoint();
                    return true;
                });
            state.ResumeTiming();
            if (plainCopy) {
                if (!QFile::copy(saved->path, copy))
                    state.SkipWithError("cannot copy the budget");
            } else {
                checkpoint();
            }
            state.PauseTiming();
            // The next iteration starts from the file as it was opened.
            session.open(saved->path);
            state.ResumeTiming();
        }
    } catch (const OvRefusal& refusal) {
        state.SkipWithError(qPrintable(refusal.text));
    }
    state.counters["records"] = double(state.range(0));
}

// Lines of other payees than those of payeeName, for a statement of its own: each salt
// covers two months of its own, the later salts the earlier months.
XImportList otherLines(int count, int salt)
{
    XImportList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        XImportItem item;
        item.date = today.addDays(-(i % 60) - 90 * (salt - 1));
        item.amount = -qint64(100 + (i * 7 + salt) % 5000);
        item.pyto = QStringLiteral("CARD %1 SHOP %2").arg(salt).arg(i);
        lines << item;
    }
    return lines;
}

qint64 liveRecords(const XManager& manager)
{
    qint64 live = 0;
    for (qint32 xid = 0; xid < manager.slotCount(); ++xid)
        live += manager.data(xid).isFree() ? 0 : 1;
    return live;
}

void BM_ReimportDeleted(benchmark::State& state)
{
    setOvToday(today);
    const int lineCount = int(state.range(0));
    const bool deleted = state.range(1) == 1;
    const XImportList kept = otherLines(lineCount, 1);
    const XImportList again = otherLines(lineCount, 2);
    qint64 booked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shell = std::make_unique<BenchShell>();
        VelmoraData& document = shell->document;
        const qint32 account = freshAccount(document);
        ImportOptions options = optionsOf(document, account);
        options.setEnvelopes = false;
        XImportList items = kept;
        processImport(items, options, document);
        if (deleted) {
            items = again;
            processImport(items, options, document);
            XManager& manager = document.manager;
            for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
                const XData& record = manager.data(xid);
                if (!record.isFree() && XData::text(record.pyto).startsWith(QLatin1String("CARD 2 ")))
                    manager.deleteItem(manager.item(xid));
            }
        }
        items = again;
        items.detach();
        const qint64 before = liveRecords(document.manager);
        state.ResumeTiming();

        processImport(items, options, document);

        state.PauseTiming();
        booked = liveRecords(document.manager) - before;
        shell.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lineCount);
    state.counters["booked"] = double(booked);
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_IdenticalLines(benchmark::State& state)
{
    setOvToday(today);
    const int lineCount = int(state.range(0));
    XImportList lines;
    for (int i = 0; i < lineCount; ++i) {
        XImportItem item;
        item.date = today.addDays(-3);
        item.amount = -350;
        item.pyto = QStringLiteral("COFFEE");
        lines << item;
    }
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shell = std::make_unique<BenchShell>();
        VelmoraData& document = shell->document;
        const qint32 account = freshAccount(document);
        ImportOptions options = optionsOf(document, account);
        options.setEnvelopes = false;
        XImportList items = lines;
        processImport(items, options, document);
        items = lines;
        items.detach();
        const double before = peakMegabytes();
        state.ResumeTiming();

        processImport(items, options, document);

        state.PauseTiming();
        peak = std::max(peak, peakMegabytes() - before);
        shell.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lineCount);
    state.counters["peakMB"] = peak;
}

BENCHMARK(BM_NearPairLook)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportCheckpoint)
    ->Args({52000, 0})
    ->Args({52000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ReimportDeleted)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_IdenticalLines)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportBesideOtherAccounts)->Arg(0)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstImportIntoLongAccount)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ImportIntoLongAccount)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_ProcessImport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProcessImportLedgerOpen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstImportGuessing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstImportGuessing)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstImportNoGuess)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstImportNoGuess)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstImportFromCsv)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    const ScratchHome home("bench_import");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gShared.reset();
    gLong.reset();
    delete gBudget;
    return 0;
}
