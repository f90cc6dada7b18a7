// Reloading the payee completion over budgets of 10k and 100k records spread evenly over ten
// years, so that the default twelve months hold about a tenth of them: 80 % simple
// transactions, 10 % transfers (two records each) and 10 % multiples of three lines (four
// records each), 2,000 payees over 20 accounts. Mode 0 takes one account's payees (the
// ledger's payee editor), mode 2 every record's (the template editor). Throughput is per
// record in the store, since every reload walks all of them; "recent" counts the records
// of the last twelve months and "entries" the payees offered.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMap>

#include <memory>
#include <random>

#include "bench/scratchhome.h"
#include "foundation/ovdate.h"
#include "ledger/xcompletermodel.h"
#include "model/xitem.h"
#include "shell/mainwindowface.h"

namespace {

constexpr int accountCount = 20;
constexpr int envelopeCount = 60;
constexpr int payeeCount = 2000;
const QDate today(2025, 1, 1);

// A main window that holds the document and nothing else.
class BenchShell : public MainWindowFace
{
public:
    void runConfigDialog(ConfigPage) override {}
    QString checkpointPath() const override { return QString(); }
    void doFileCreateCheckpoint() override {}
};

void add(XManager& store, qint32 type, qint32 account, qint32 envelope, QDate date, qint64 amount,
         const QString& pyto, qint32 mom = -1)
{
    const qint32 xid = store.newXid();
    XData& d = store.mutableData(XItem::dataKey(), xid);
    d.type = type;
    d.account = account;
    d.envelope = envelope;
    d.mom = mom;
    d.date = date;
    d.actCleared = NotCleared;
    d.envCleared = NotCleared;
    d.amount = amount;
    XData::setText(d.pyto, pyto);
}

// The windows by size; made in main, so that they go before the application object.
QMap<int, std::shared_ptr<BenchShell>>* gShells = nullptr;

BenchShell& shell(int recordTotal)
{
    QMap<int, std::shared_ptr<BenchShell>>& shells = *gShells;
    if (const auto found = shells.find(recordTotal); found != shells.end()) {
        gMainWindow = found->get();
        return **found;
    }
    auto made = std::make_shared<BenchShell>();
    XManager& store = made->document.manager;
    std::mt19937 random(42);
    QStringList payees;
    for (int i = 0; i < payeeCount; ++i)
        payees.append(QString("Payee %1 %2").arg(random() % 997).arg(i));
    const QDate start = today.addYears(-10);
    const int days = int(start.daysTo(today));
    for (int t = 0; store.slotCount() < recordTotal; ++t) {
        const QDate date = start.addDays(int(random() % days));
        const qint32 account = 1 + qint32(random() % accountCount);
        const qint32 envelope = 1 + qint32(random() % envelopeCount);
        const qint64 amount = qint64(random() % 200000) - 150000;
        const QString& pyto = payees[qsizetype(random() % payeeCount)];
        switch (t % 10) {
        case 0:
            add(store, Xfer, account, -1, date, amount, pyto);
            add(store, Xfer, 1 + qint32(random() % accountCount), -1, date, -amount, pyto);
            break;
        case 1: {
            const qint32 mom = store.slotCount();
            add(store, ActMult, account, -1, date, amount, pyto);
            for (int line = 0; line < 3; ++line)
                add(store, ActMultKid, -1, 1 + qint32(random() % envelopeCount), date, amount / 3, pyto, mom);
            break;
        }
        default:
            add(store, Simple, account, envelope, date, amount, pyto);
            break;
        }
    }
    shells.insert(recordTotal, made);
    gMainWindow = made.get();
    return *made;
}

// Arguments: records in the store, completion mode.
void BM_CompleterReload(benchmark::State& state)
{
    const int records = int(state.range(0));
    const int mode = int(state.range(1));
    BenchShell& window = shell(records);
    setOvToday(today);
    XCompleterModel model;
    for (auto _ : state) {
        model.reload(mode, 1);
        benchmark::DoNotOptimize(model.entries.data());
    }
    qint64 recent = 0;
    const XManager& store = window.document.manager;
    const QDate cutoff = today.addMonths(-12);
    for (qint32 xid = 0; xid < store.slotCount(); ++xid) {
        const XData& d = store.data(xid);
        const bool line = d.type >= ActMultKid && d.type <= EnvMultKidXfer;
        if (!line && d.date >= cutoff && (mode != 0 || d.account == 1))
            ++recent;
    }
    state.counters["recent"] = double(recent);
    state.counters["entries"] = double(model.entries.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * records);
}

} // namespace

BENCHMARK(BM_CompleterReload)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 2})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const ScratchHome home("bench_completer");
    QApplication app(argc, argv);
    QMap<int, std::shared_ptr<BenchShell>> shells;
    gShells = &shells;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shells.clear();
    gShells = nullptr;
    return 0;
}
