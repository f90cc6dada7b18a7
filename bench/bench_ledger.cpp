// The ledger model over whole budgets: one account ledger of 10k, 100k or 1M rows (80 % simple
// transactions, 10 % transfers to other accounts, 10 % account multiples of three envelope
// lines; 2,000 payees; 50 envelopes on three levels) and the envelope ledger of one parent
// envelope of the same budget, with its descendants. Each benchmark is one thing the user
// does: the first refresh of a page, a header click, a filter button, a quick-filter
// keystroke, a payee pattern, an in-place edit. Throughput is reported per ledger row.
//
// Arguments: rows, cold (1 runs each iteration with cold caches, as bench_xmanager does, so
// that growth from 10k to 100k shows the work and not the cache sizes), ledger (0 the
// account ledger, 1 the envelope ledger).
//
// Beside their floors: the CSV export and the clipboard copy beside the display texts of the
// cells they write (BM_LedgerCellTexts), with the memory they hold at most beside the bytes
// they write (peakMB, writtenMB, heldPerWritten); Replace All with the dialog's default options
// beside the same with Case Sensitive on (BM_ReplaceAllPayees), and a quick-filter keystroke
// under en_US and tr_TR (BM_QuickWordIn) beside the bare scan of the same texts by the string
// library's plain search without regard to case (BM_QuickWordBareScan), at 10k, 100k and 1M.
// Bounds: the default Replace All within 2x the case-sensitive one, the quick filter within
// 1.5x the bare scan in every locale, export and copy growing with the rows and holding no
// more than a few times the bytes they write.
//
// To add a benchmark: take the budget with ledgerBudget(rows), open a page over it with
// LedgerPage, do the work inside the timing loop, and register it with LEDGER_BENCH.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QMap>
#include <QTemporaryDir>

#include <malloc.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/scratchhome.h"
#include "foundation/ovformweaver.h"
#include "ledger/xaccountview.h"
#include "ledger/xenvelopeview.h"
#include "ledger/xitemdialog.h"
#include "ledger/xmodel.h"
#include "ledger/xtableprint.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"
#include "model/velmoradata.h"
#include "shell/exportwriter.h"
#include "model/xtemplate.h"
#include "shell/mainwindowface.h"

namespace {

// The smallest main window the ledger runs against: its document and nothing else.
class BenchShell : public MainWindowFace
{
public:
    void runConfigDialog(ConfigPage) override {}
    QString checkpointPath() const override { return QString(); }
    void doFileCreateCheckpoint() override {}
};

struct LedgerBudget
{
    std::unique_ptr<BenchShell> shell;
    qint32 account = -1;        // the account of the account ledger
    qint32 parentEnvelope = -1; // the envelope of the envelope ledger
    int accountRows = 0;
    int envelopeRows = 0;
};

constexpr int payeeCount = 2000;
constexpr int otherAccounts = 9;

// The budget with an account ledger of `rows` rows, built once per size through the store's
// commands, so that balances and item objects are as the program keeps them. It becomes
// the document of gMainWindow.
// Every budget made so far, by size; emptied before the application object goes.
QMap<int, std::shared_ptr<LedgerBudget>>& budgets()
{
    static QMap<int, std::shared_ptr<LedgerBudget>> made;
    return made;
}

LedgerBudget& ledgerBudget(int rows)
{
    if (const auto found = budgets().find(rows); found != budgets().end()) {
        gMainWindow = (*found)->shell.get();
        return **found;
    }
    auto b = std::make_shared<LedgerBudget>();
    b->shell = std::make_unique<BenchShell>();
    VelmoraData& doc = b->shell->document;
    std::mt19937 random(7);

    b->account = doc.accounts.insertAccount(0, Checking, 0);
    doc.accounts.accountById(b->account)->setName(QStringLiteral("Main"));
    QList<qint32> others;
    for (int i = 0; i < otherAccounts; ++i) {
        const qint32 id = doc.accounts.insertAccount(0, Savings, i + 1);
        doc.accounts.accountById(id)->setName(QStringLiteral("Account %1").arg(i));
        others.append(id);
    }
    // 5 top envelopes, 4 children each, 25 grandchildren spread over the children: 50.
    QList<qint32> envelopes;
    QList<qint32> children;
    for (int top = 0; top < 5; ++top) {
        const qint32 parent = doc.envelopes.insertEnvelope(0, top);
        doc.envelopes.envelopeById(parent)->setName(QStringLiteral("Envelope %1").arg(top));
        envelopes.append(parent);
        for (int c = 0; c < 4; ++c) {
            const qint32 child = doc.envelopes.insertEnvelope(parent, c);
            doc.envelopes.envelopeById(child)->setName(QStringLiteral("Envelope %1.%2").arg(top).arg(c));
            envelopes.append(child);
            children.append(child);
        }
    }
    for (int g = 0; g < 25; ++g) {
        const qint32 parent = children[g % children.size()];
        const qint32 id =
            doc.envelopes.insertEnvelope(parent, doc.envelopes.envelopeById(parent)->childCount());
        doc.envelopes.envelopeById(id)->setName(QStringLiteral("Envelope g%1").arg(g));
        envelopes.append(id);
    }
    b->parentEnvelope = envelopes.first();

    QStringList payees;
    for (int i = 0; i < payeeCount; ++i)
        payees.append(QStringLiteral("Payee %1 %2").arg(random() % 997).arg(i));
    const QDate start(2015, 1, 1);
    const auto envelope = [&]() { return envelopes[qsizetype(random() % envelopes.size())]; };
    for (int i = 0; i < rows; ++i) {
        XTemplate t;
        t.account = b->account;
        t.date = start.addDays(int(random() % 3650));
        t.amount = qint64(random() % 200000) - 150000;
        t.pyto = payees[qsizetype(random() % payeeCount)];
        t.actCleared = random() % 3 == 0 ? NotCleared : Cleared;
        if (random() % 4 == 0)
            t.code = QString::number(1000 + i % 5000);
        switch (i % 10) {
        case 0:
            t.type = Xfer;
            t.account2 = others[qsizetype(random() % others.size())];
            t.date2 = t.date;
            t.pyto2 = t.pyto;
            break;
        case 1: {
            t.type = ActMult;
            qint64 total = 0;
            for (int line = 0; line < 3; ++line) {
                XTemplate l;
                l.type = ActMultKid;
                l.envelope = envelope();
                l.amount = t.amount / 3;
                total += l.amount;
                t.actKidList.append(l);
            }
            t.amount = total;
            break;
        }
        default:
            t.type = Simple;
            t.envelope = envelope();
            break;
        }
        doc.manager.createItem(t);
    }

    gMainWindow = b->shell.get();
    XViewConfig accountConfig(LedgerSide::Account, b->account, XViewFilterMode::ViewAll);
    XModel accountModel(&accountConfig, nullptr);
    accountModel.refresh(true);
    b->accountRows = int(accountModel.rows.size());
    XViewConfig envelopeConfig(LedgerSide::Envelope, b->parentEnvelope, XViewFilterMode::ViewAll);
    XModel envelopeModel(&envelopeConfig, nullptr);
    envelopeModel.refresh(true);
    b->envelopeRows = int(envelopeModel.rows.size());
    budgets().insert(rows, b);
    return *b;
}

// One ledger page's filter and model over the budget, refreshed as a page opens.
struct LedgerPage
{
    LedgerPage(const LedgerBudget& b, int ledger)
        : config(LedgerSide(ledger), ledger == 0 ? b.account : b.parentEnvelope, XViewFilterMode::ViewAll)
        , model(&config, nullptr)
    {
        model.refresh(true);
    }
    XViewConfig config;
    XModel model;
};

// Pushes the budget out of the processor's caches by walking a buffer larger than them.
void evictCaches(benchmark::State& state)
{
    if (state.range(1) == 0)
        return;
    state.PauseTiming();
    static std::vector<quint64> buffer(size_t(256) << 17); // 256 MB
    quint64 sum = 0;
    for (size_t i = 0; i < buffer.size(); i += 8) {
        buffer[i] += 1;
        sum += buffer[i];
    }
    benchmark::DoNotOptimize(sum);
    state.ResumeTiming();
}

void finish(benchmark::State& state, const LedgerBudget& b)
{
    const int rows = state.range(2) == 0 ? b.accountRows : b.envelopeRows;
    state.SetItemsProcessed(int64_t(state.iterations()) * rows);
    state.counters["rows"] = rows;
}

void BM_FirstRefresh(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    const int ledger = int(state.range(2));
    for (auto _ : state) {
        state.PauseTiming();
        auto config = std::make_unique<XViewConfig>(
            LedgerSide(ledger), ledger == 0 ? b.account : b.parentEnvelope, XViewFilterMode::ViewAll);
        auto model = std::make_unique<XModel>(config.get(), nullptr);
        state.ResumeTiming();
        evictCaches(state);
        model->refresh(true);
        benchmark::DoNotOptimize(model->rows.data());
        state.PauseTiming();
        model.reset();
        config.reset();
        state.ResumeTiming();
    }
    finish(state, b);
}

// The filter alone over every slot of the store, without the ordering that a query adds:
// what the ledger's own test costs per record.
void BM_FilterScan(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    LedgerPage page(b, int(state.range(2)));
    const XManager& manager = b.shell->document.manager;
    for (auto _ : state) {
        evictCaches(state);
        page.config.prepareQuery();
        benchmark::DoNotOptimize(manager.sum(page.config));
    }
    finish(state, b);
}

// A header click from the page's initial date order.
void sortByColumn(benchmark::State& state, int column)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    LedgerPage page(b, int(state.range(2)));
    const XIndex initial = page.model.rows;
    const XSortSpec initialSort = page.config.getSort();
    for (auto _ : state) {
        state.PauseTiming();
        // The page's rows are its own, as after any refresh: the copy made to put them back
        // is no part of the click.
        page.model.rows = initial;
        page.model.rows.detach();
        page.config.setSort(initialSort);
        state.ResumeTiming();
        evictCaches(state);
        page.model.sort(column, Qt::AscendingOrder);
        benchmark::DoNotOptimize(page.model.rows.data());
    }
    finish(state, b);
}

#define LEDGER_SORT(name, column)                                                                            \
    void BM_Sort##name(benchmark::State& state)                                                              \
    {                                                                                                        \
        sortByColumn(state, column);                                                                         \
    }
LEDGER_SORT(Code, 0)
LEDGER_SORT(Date, 1)
LEDGER_SORT(Payee, 2)
LEDGER_SORT(Memo, 3)
LEDGER_SORT(Account, 5)
LEDGER_SORT(Envelope, 6)
LEDGER_SORT(Details, 7)
LEDGER_SORT(ActCleared, 8)
LEDGER_SORT(EnvCleared, 9)
LEDGER_SORT(Payment, 10)
LEDGER_SORT(Deposit, 11)

// The uncleared-and-pending button, as the page applies it: new mode, then a refresh.
void BM_FilterButton(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    LedgerPage page(b, int(state.range(2)));
    for (auto _ : state) {
        evictCaches(state);
        page.config.setFilterMode(XViewFilterMode::ViewPending);
        page.model.refresh(true);
        benchmark::DoNotOptimize(page.model.rows.data());
    }
    finish(state, b);
}

// One keystroke in the quick filter: the text is read again and the rows queried again.
void quickFilter(benchmark::State& state, const QString& text)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    LedgerPage page(b, int(state.range(2)));
    for (auto _ : state) {
        evictCaches(state);
        page.config.setQuickFilter(text);
        page.model.refresh(true);
        benchmark::DoNotOptimize(page.model.rows.data());
    }
    finish(state, b);
}

void BM_QuickWord(benchmark::State& state)
{
    quickFilter(state, QStringLiteral("payee 12"));
}
void BM_QuickDate(benchmark::State& state)
{
    quickFilter(state, QStringLiteral("since 3/14/2020"));
}
void BM_QuickFormula(benchmark::State& state)
{
    quickFilter(state, QStringLiteral("=125*4"));
}

void BM_PayeeRegex(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    LedgerPage page(b, int(state.range(2)));
    XViewFilterData& f = page.config.filter;
    f.anyPyto = false;
    f.pytoText = true;
    f.pytoRegex = true;
    f.pytoPattern = QStringLiteral("^payee 1\\d\\d ");
    for (auto _ : state) {
        evictCaches(state);
        page.model.refresh(true);
        benchmark::DoNotOptimize(page.model.rows.data());
    }
    finish(state, b);
}

// An in-place edit of a payee that keeps the row: through the store and every receiver of
// its signal, the page's totals and repaint included.
void BM_EditKeepsRow(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    LedgerPage page(b, int(state.range(2)));
    const QModelIndex cell = page.model.index(int(page.model.rows.size() / 2), 2);
    int n = 0;
    for (auto _ : state) {
        evictCaches(state);
        page.model.setData(cell, QStringLiteral("Edited %1").arg(++n % 2));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["rows"] = double(page.model.rows.size());
}

} // namespace

// A whole ledger page, as a tab opens it: the page built, laid out and painted once, offscreen.
std::unique_ptr<QWidget> openPage(const LedgerBudget& b, int ledger)
{
    std::unique_ptr<QWidget> page;
    if (ledger == 0)
        page = std::make_unique<XAccountView>(b.account, XViewFilterMode::ViewAll, nullptr);
    else
        page = std::make_unique<XEnvelopeView>(b.parentEnvelope, XViewFilterMode::ViewAll, nullptr);
    page->resize(1200, 800);
    page->show();
    return page;
}

XTableView* pageTable(QWidget* page)
{
    return page->findChild<XTableView*>();
}

void BM_PageFirstPaint(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    const int ledger = int(state.range(2));
    for (auto _ : state) {
        evictCaches(state);
        std::unique_ptr<QWidget> page = openPage(b, ledger);
        QPixmap frame = page->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
    finish(state, b);
}

// F5 on a page with a transaction in the middle selected: a new query, the row found again.
void BM_PageRefresh(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    std::unique_ptr<QWidget> page = openPage(b, int(state.range(2)));
    XTableView* view = pageTable(page.get());
    const XModel* model = qobject_cast<XModel*>(static_cast<QTableView*>(view)->model());
    view->selectXItem(model->rows.at(model->rows.size() / 2).xid, XDataField::Pyto,
                      QAbstractItemView::EnsureVisible);
    for (auto _ : state) {
        evictCaches(state);
        view->onRefresh();
        benchmark::DoNotOptimize(view->currentXid());
    }
    finish(state, b);
}

// A click on the Payable To header, alternating the order, keeping the selected transaction.
void BM_PageHeaderClick(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    std::unique_ptr<QWidget> page = openPage(b, int(state.range(2)));
    XTableView* view = pageTable(page.get());
    const XModel* model = qobject_cast<XModel*>(static_cast<QTableView*>(view)->model());
    const qint32 xid = model->rows.at(model->rows.size() / 2).xid;
    view->selectXItem(xid, XDataField::Pyto, QAbstractItemView::EnsureVisible);
    bool ascending = true;
    for (auto _ : state) {
        evictCaches(state);
        view->sortByColumn(2, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
        if (view->currentXid() != xid)
            state.SkipWithError("the selection was lost");
    }
    finish(state, b);
}

// A page resized by the user: the column layout only, whatever the number of rows.
void BM_PageResize(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    std::unique_ptr<QWidget> page = openPage(b, int(state.range(2)));
    int width = 1200;
    for (auto _ : state) {
        width = width == 1200 ? 900 : 1200;
        page->resize(width, 800);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(pageTable(page.get())->columnWidth(2));
    }
    finish(state, b);
}

#define LEDGER_BENCH(name)                                                                                   \
    BENCHMARK(name)                                                                                          \
        ->Args({10000, 0, 0})                                                                                \
        ->Args({100000, 0, 0})                                                                               \
        ->Args({10000, 0, 1})                                                                                \
        ->Args({100000, 0, 1})                                                                               \
        ->Unit(benchmark::kMillisecond);                                                                     \
    BENCHMARK(name)                                                                                          \
        ->Args({10000, 1, 0})                                                                                \
        ->Args({100000, 1, 0})                                                                               \
        ->Args({10000, 1, 1})                                                                                \
        ->Args({100000, 1, 1})                                                                               \
        ->Iterations(10)                                                                                     \
        ->Unit(benchmark::kMillisecond)

LEDGER_BENCH(BM_FirstRefresh);
LEDGER_BENCH(BM_FilterScan);
LEDGER_BENCH(BM_SortCode);
LEDGER_BENCH(BM_SortDate);
LEDGER_BENCH(BM_SortPayee);
LEDGER_BENCH(BM_SortMemo);
LEDGER_BENCH(BM_SortAccount);
LEDGER_BENCH(BM_SortEnvelope);
LEDGER_BENCH(BM_SortDetails);
LEDGER_BENCH(BM_SortActCleared);
LEDGER_BENCH(BM_SortEnvCleared);
LEDGER_BENCH(BM_SortPayment);
LEDGER_BENCH(BM_SortDeposit);
LEDGER_BENCH(BM_FilterButton);
LEDGER_BENCH(BM_QuickWord);
LEDGER_BENCH(BM_QuickDate);
LEDGER_BENCH(BM_QuickFormula);
LEDGER_BENCH(BM_PayeeRegex);
LEDGER_BENCH(BM_EditKeepsRow);
LEDGER_BENCH(BM_PageFirstPaint);
LEDGER_BENCH(BM_PageRefresh);
LEDGER_BENCH(BM_PageHeaderClick);
LEDGER_BENCH(BM_PageResize);

// Growth from 100k to 1M rows of the account ledger's first refresh and of each header
// click, from keys of many distinct values (the date) to keys of few (the cleared state);
// warm, and with cold caches as the 100k runs above.
#define LEDGER_BENCH_1M(name)                                                                                \
    BENCHMARK(name)->Args({1000000, 0, 0})->Iterations(10)->Unit(benchmark::kMillisecond);                   \
    BENCHMARK(name)->Args({1000000, 1, 0})->Iterations(5)->Unit(benchmark::kMillisecond)

LEDGER_BENCH_1M(BM_FirstRefresh);
LEDGER_BENCH_1M(BM_SortDate);
LEDGER_BENCH_1M(BM_SortActCleared);
LEDGER_BENCH_1M(BM_SortCode);
LEDGER_BENCH_1M(BM_SortPayee);
LEDGER_BENCH_1M(BM_SortMemo);
LEDGER_BENCH_1M(BM_SortAccount);
LEDGER_BENCH_1M(BM_SortEnvelope);
LEDGER_BENCH_1M(BM_SortDetails);
LEDGER_BENCH_1M(BM_SortEnvCleared);
LEDGER_BENCH_1M(BM_SortPayment);
LEDGER_BENCH_1M(BM_SortDeposit);

// The ledger's outputs over the whole account ledger, as its print menu runs them: the CSV
// file built and written, the clipboard text built and handed over, the page count, and the
// first page as the preview paints it (a composer of its own each time, as each preview has).
void initLedgerPrintResources()
{
    Q_INIT_RESOURCE(velmora);
}

namespace {

struct PrintedLedger
{
    explicit PrintedLedger(const LedgerBudget& b)
        : page(b, 0)
        , view(&page.model, nullptr)
    {}
    LedgerPage page;
    XTableView view;
};

// The resident high-water mark and size, in KiB, from the system's account of the process.
long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The growth of the resident memory at its highest while step runs once, in MB: freed memory
// is handed back to the system and the high-water mark reset first. -1 where the system keeps
// no such mark.
template <typename Step>
double peakGrowthMB(Step step)
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    const long before = statusKiB("VmRSS:");
    step();
    return double(statusKiB("VmHWM:") - before) / 1024.0;
}

// What an export or a copy held at most beside the bytes it wrote (the file's, or the UTF-8 of
// the clipboard's text): held / written should stay a small number, whatever the rows.
void memoryCounters(benchmark::State& state, double peakMB, qint64 writtenBytes)
{
    const double writtenMB = double(writtenBytes) / (1024.0 * 1024.0);
    state.counters["peakMB"] = peakMB;
    state.counters["writtenMB"] = writtenMB;
    state.counters["heldPerWritten"] = writtenMB > 0 ? peakMB / writtenMB : 0;
}

// The ledger's CSV export as the print menu's command writes it once the file is chosen.
bool exportLedger(const XTableView& view, const QString& path)
{
    const XTablePrint print(view);
    return ExportWriter::writeCsvFile(
        path, [&print](ExportWriter& writer) { print.fillCsv(writer, true, false); }, nullptr);
}

void BM_LedgerCsvExport(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    PrintedLedger ledger(b);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ledger.csv"));
    for (auto _ : state) {
        evictCaches(state);
        if (!exportLedger(ledger.view, path))
            state.SkipWithError("the file could not be written");
    }
    finish(state, b);
    const double peak = peakGrowthMB([&] { exportLedger(ledger.view, path); });
    memoryCounters(state, peak, QFileInfo(path).size());
}

void BM_LedgerClipboardCopy(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    PrintedLedger ledger(b);
    for (auto _ : state) {
        evictCaches(state);
        XTablePrint(ledger.view).copyToClipboard();
    }
    finish(state, b);
    // The clipboard lets the last text go first, as the copy before this one has been pasted.
    QApplication::clipboard()->clear();
    const double peak = peakGrowthMB([&] { XTablePrint(ledger.view).copyToClipboard(); });
    memoryCounters(state, peak, QApplication::clipboard()->text().toUtf8().size());
}

// The floor of both: the display texts of every cell they write, read through the model and
// dropped. Arguments: rows, cold, 0 the export's columns (the amount combined, no balance), 1
// the copy's (the shown columns).
void BM_LedgerCellTexts(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    PrintedLedger ledger(b);
    XTablePrint print(ledger.view);
    OvFormWeaver::RectInfo table;
    print.fillTableRect(table);
    QList<XDataField> fields;
    for (const XDataField field : print.printFields) {
        const bool amount =
            field == XDataField::Payment || field == XDataField::Deposit || field == XDataField::Balance;
        if (state.range(2) == 1 || !amount)
            fields.append(field);
    }
    if (state.range(2) == 0)
        fields.append(XDataField::Amount);
    const XModel& model = ledger.page.model;
    const int rows = int(model.rows.size());
    for (auto _ : state) {
        evictCaches(state);
        qint64 units = 0;
        for (int row = 0; row < rows; ++row) {
            for (const XDataField field : fields)
                units += model.data(model.index(row, XModel::fieldColumn(field)), Qt::DisplayRole)
                             .toString()
                             .size();
        }
        benchmark::DoNotOptimize(units);
    }
    finish(state, b);
}

void BM_LedgerPageCount(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    PrintedLedger ledger(b);
    XTablePrint print(ledger.view);
    for (auto _ : state) {
        evictCaches(state);
        OvFormWeaver weaver;
        QObject::connect(&weaver, &OvFormWeaver::getDocInfo, &print, &XTablePrint::getDocInfo);
        benchmark::DoNotOptimize(weaver.pageCount());
    }
    finish(state, b);
}

void BM_LedgerPreviewFirstPage(benchmark::State& state)
{
    initLedgerPrintResources();
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    PrintedLedger ledger(b);
    XTablePrint print(ledger.view);
    // A letter page at 100 dots an inch.
    QImage image(850, 1100, QImage::Format_RGB32);
    for (auto _ : state) {
        evictCaches(state);
        OvFormWeaver weaver;
        QObject::connect(&weaver, &OvFormWeaver::getDocInfo, &print, &XTablePrint::getDocInfo);
        QObject::connect(&weaver, &OvFormWeaver::getPageInfo, &ledger.view, &XTableView::getPageInfo);
        QObject::connect(&weaver, &OvFormWeaver::getRectInfo, &print, &XTablePrint::getRectInfo);
        QObject::connect(&weaver, &OvFormWeaver::getTableRectInfo, &print, &XTablePrint::getTableRectInfo);
        image.fill(Qt::white);
        QPainter painter(&image);
        if (weaver.pageCount() < 1)
            state.SkipWithError("no page");
        weaver.paintPage(1, &painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    if (print.printFields.isEmpty())
        state.SkipWithError("the table was not described");
    finish(state, b);
}

} // namespace

#define LEDGER_PRINT_BENCH(name)                                                                             \
    BENCHMARK(name)->Args({10000, 0, 0})->Args({100000, 0, 0})->Unit(benchmark::kMillisecond)

LEDGER_PRINT_BENCH(BM_LedgerCsvExport);
LEDGER_PRINT_BENCH(BM_LedgerClipboardCopy);
BENCHMARK(BM_LedgerCellTexts)
    ->Args({10000, 0, 0})
    ->Args({100000, 0, 0})
    ->Args({10000, 0, 1})
    ->Args({100000, 0, 1})
    ->Unit(benchmark::kMillisecond);
LEDGER_PRINT_BENCH(BM_LedgerPageCount);
LEDGER_PRINT_BENCH(BM_LedgerPreviewFirstPage);

// Search and replace over the account ledger of 100k rows, with that ledger and the
// envelope ledger open: the payees ending in 3 (200 of the 2,000, about a tenth of the
// rows) get a word added, through the store's replaceAll as the ledger's command runs it.
// The payees are put back with the clock stopped. Throughput is per changed transaction.
void BM_ReplaceAllTwoLedgers(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    LedgerPage account(b, 0);
    LedgerPage envelope(b, 1);
    XManager& manager = b.shell->document.manager;
    XSearchReplaceInfo forward;
    forward.inPyto = true;
    forward.regex = true;
    forward.caseSensitive = true;
    forward.find = QStringLiteral("^(Payee \\d+ \\d*3)$");
    forward.replace = QStringLiteral("\\1 changed");
    XSearchReplaceInfo back = forward;
    back.find = QStringLiteral("^(Payee \\d+ \\d*3) changed$");
    back.replace = QStringLiteral("\\1");
    int changed = 0;
    for (auto _ : state) {
        changed = manager.replaceAll(account.model.rows, forward);
        state.PauseTiming();
        if (changed == 0 || manager.replaceAll(account.model.rows, back) != changed)
            state.SkipWithError("the payees were not changed and put back");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * changed);
    state.counters["changed"] = changed;
    state.counters["rows"] = double(account.model.rows.size());
    state.counters["envelope_rows"] = double(envelope.model.rows.size());
}
BENCHMARK(BM_ReplaceAllTwoLedgers)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The transaction editor stepping with Next through the account ledger of 10k or 100k rows,
// shown offscreen over its page: each step checks the form against the stored transaction,
// finds the next row, selects it in the table, loads it into the form and reloads the payee
// completion. 100 steps from the first row; the time is per step.
void BM_EditorNext(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    std::unique_ptr<QWidget> page = openPage(b, 0);
    XTableView* view = pageTable(page.get());
    const XModel* model = qobject_cast<XModel*>(static_cast<QTableView*>(view)->model());
    XItemDialog dialog(model->rows.first().xid, model->newTemplate, view, XDataField::None, view);
    dialog.show();
    qint32 shown = dialog.xid;
    for (auto _ : state) {
        state.PauseTiming();
        // A form that differs from what it loaded would stop at the save question.
        const bool unchanged = dialog.toTemplate().equals(dialog.itemTemplate);
        state.ResumeTiming();
        if (!unchanged) {
            state.SkipWithError("the loaded form differs from its transaction");
            break;
        }
        dialog.onNext();
        if (dialog.xid == shown || dialog.xid == -1) {
            state.SkipWithError("Next did not move to the next row");
            break;
        }
        shown = dialog.xid;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["rows"] = double(model->rows.size());
}
BENCHMARK(BM_EditorNext)->Arg(10000)->Arg(100000)->Iterations(100)->Unit(benchmark::kMillisecond);

// Search and replace and the quick filter in the user's locale: folding for a search without
// regard to case follows the locale, and Turkish lowers "I" to the dotless "ı". The locale
// argument: 0 en_US, 1 tr_TR.
namespace {

class SearchLocale
{
public:
    explicit SearchLocale(int64_t which)
    {
        QLocale::setDefault(which == 1 ? QLocale(QLocale::Turkish, QLocale::Turkey)
                                       : QLocale(QLocale::English, QLocale::UnitedStates));
    }
    ~SearchLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    SearchLocale(const SearchLocale&) = delete;
    SearchLocale& operator=(const SearchLocale&) = delete;
};

// Replace All over every payee of the account ledger, with that ledger and the envelope ledger
// open: "payee " becomes "Payee: " with the dialog's default options (Case Sensitive off), or
// "Payee " does with Case Sensitive on, the floor of the default: the same texts found, changed
// and written through the store. Put back with the clock stopped. Arguments: rows, case
// sensitive, locale. Throughput is per changed transaction.
void BM_ReplaceAllPayees(benchmark::State& state)
{
    const SearchLocale locale(state.range(2));
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    LedgerPage account(b, 0);
    LedgerPage envelope(b, 1);
    XManager& manager = b.shell->document.manager;
    XSearchReplaceInfo forward;
    forward.inPyto = true;
    forward.caseSensitive = state.range(1) != 0;
    forward.find = forward.caseSensitive ? QStringLiteral("Payee ") : QStringLiteral("payee ");
    forward.replace = QStringLiteral("Payee: ");
    XSearchReplaceInfo back = forward;
    back.find = forward.caseSensitive ? QStringLiteral("Payee: ") : QStringLiteral("payee: ");
    back.replace = QStringLiteral("Payee ");
    int changed = 0;
    for (auto _ : state) {
        changed = manager.replaceAll(account.model.rows, forward);
        state.PauseTiming();
        if (changed == 0 || manager.replaceAll(account.model.rows, back) != changed)
            state.SkipWithError("the payees were not changed and put back");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * changed);
    state.counters["changed"] = changed;
    state.counters["rows"] = double(account.model.rows.size());
}

// A quick-filter keystroke under the locale. Arguments: rows, locale.
void BM_QuickWordIn(benchmark::State& state)
{
    const SearchLocale locale(state.range(1));
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    LedgerPage page(b, 0);
    for (auto _ : state) {
        page.config.setQuickFilter(QStringLiteral("payee 12"));
        page.model.refresh(true);
        benchmark::DoNotOptimize(page.model.rows.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * b.accountRows);
    state.counters["shown"] = double(page.model.rows.size());
}

// The quick filter's floor, the bare scan: the same query of the same page, whose own filter
// passes each record first, and the text looked for in the payee, memo and code by the
// string library's plain search without regard to case, which knows no locale.
class BareQuickScan : public XFilter
{
public:
    BareQuickScan(XViewConfig& ledger, const QString& text)
        : ledger(ledger)
        , text(text)
    {}
    bool test(const XData& data) override
    {
        return ledger.test(data)
               && (QStringView(data.pyto).contains(text, Qt::CaseInsensitive)
                   || QStringView(data.memo).contains(text, Qt::CaseInsensitive)
                   || QStringView(data.code).contains(text, Qt::CaseInsensitive));
    }

private:
    XViewConfig& ledger;
    QString text;
};

void BM_QuickWordBareScan(benchmark::State& state)
{
    const LedgerBudget& b = ledgerBudget(int(state.range(0)));
    LedgerPage page(b, 0);
    page.config.setQuickFilter(QString());
    VelmoraData& doc = b.shell->document;
    XIndex rows;
    for (auto _ : state) {
        BareQuickScan scan(page.config, QStringLiteral("payee 12"));
        XNameMaps names;
        names.side = page.config.getSide();
        doc.accounts.fillNameMap(names.accountNames);
        doc.envelopes.fillNameMap(names.envelopeNames);
        page.config.prepareQuery();
        doc.manager.queryInto(rows, page.config.getTotalKind(), scan, page.config.getSort(), names);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * b.accountRows);
    state.counters["shown"] = double(rows.size());
}

} // namespace

BENCHMARK(BM_ReplaceAllPayees)
    ->ArgsProduct({{10000}, {0, 1}, {0, 1}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllPayees)
    ->ArgsProduct({{100000}, {0, 1}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllPayees)
    ->ArgsProduct({{1000000}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickWordIn)->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickWordBareScan)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The ledger needs a main window for its document; no display is needed for that.
    const ScratchHome home("bench_ledger");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    budgets().clear();
    return 0;
}
