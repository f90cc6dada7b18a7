// The envelope activity computation and the account balance report over budgets of 10k and
// 100k records with 200 envelopes on three levels: the root and 50 envelopes chosen for the
// activity, every account and group for the balance. Time per run is reported, and per
// record as items_per_second, so growth with size reads off directly.
//
// The second argument 1 runs each iteration with cold caches: a 10k budget stays in the
// processor's caches between runs and a 100k one does not, which alone makes the walk over
// the records slower per record; with cold caches both sizes pay for memory alike.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QItemSelectionModel>

#include <memory>
#include <vector>

#include "bench/scratchhome.h"
#include "model/xtemplate.h"
#include "panes/accountlistmodel.h"
#include "panes/envelopelistmodel.h"
#include "reports/accountbalancedialog.h"
#include "reports/envelopeactivitydialog.h"
#include "shell/mainwindowface.h"

namespace {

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

// The least main window the reports need: a document.
class BenchShell : public MainWindowFace
{
public:
    void runConfigDialog(ConfigPage) override {}
    QString checkpointPath() const override { return QString(); }
    void doFileCreateCheckpoint() override {}
};

struct Budget
{
    std::unique_ptr<BenchShell> shell;
    QList<qint32> envelopes;
    QList<qint32> accounts;
};

QMap<int, std::shared_ptr<Budget>>& budgets()
{
    static QMap<int, std::shared_ptr<Budget>> made;
    return made;
}

Budget& budget(int records)
{
    if (auto found = budgets().find(records); found != budgets().end()) {
        // The reports reach the document through the main window.
        gMainWindow = (*found)->shell.get();
        return **found;
    }
    auto b = std::make_shared<Budget>();
    b->shell = std::make_unique<BenchShell>();
    VelmoraData& doc = b->shell->document;
    // 200 envelopes: 10 at the top, 5 below each, 3 below each of those (10 + 50 + 150 = 210
    // less 10 trimmed at the end).
    for (int i = 0; i < 10 && b->envelopes.size() < 200; ++i) {
        const qint32 top = doc.envelopes.insertEnvelope(0, 0);
        b->envelopes.append(top);
        for (int j = 0; j < 5 && b->envelopes.size() < 200; ++j) {
            const qint32 mid = doc.envelopes.insertEnvelope(top, 0);
            b->envelopes.append(mid);
            for (int k = 0; k < 3 && b->envelopes.size() < 200; ++k)
                b->envelopes.append(doc.envelopes.insertEnvelope(mid, 0));
        }
    }
    const qint32 group = doc.accounts.insertAccount(0, Group, 0);
    for (int i = 0; i < 10; ++i)
        b->accounts.append(doc.accounts.insertAccount(i < 5 ? 0 : group, Checking, 0));
    const QDate first(2023, 1, 1);
    for (int i = 0; i < records; ++i) {
        XTemplate t;
        t.type = 2;
        t.account = b->accounts.at(i % b->accounts.size());
        t.envelope = b->envelopes.at((i * 7) % b->envelopes.size());
        t.date = first.addDays(i % 730);
        t.actCleared = i % 3 == 0 ? 3 : 1;
        t.amount = (i % 5 == 0) ? 10000 + i % 977 : -(1000 + i % 313);
        doc.manager.createItem(t);
    }
    budgets().insert(records, b);
    return *b;
}

void BM_EnvelopeActivityCompute(benchmark::State& state)
{
    Budget& b = budget(int(state.range(0)));
    EnvelopeListModel model;
    EnvelopeActivityDialog dialog(&model, nullptr);
    QList<qint32> chosen{0};
    for (int i = 0; i < 50; ++i)
        chosen.append(b.envelopes.at(i * 4));
    dialog.envelopeView->clearSelection();
    EnvelopeActivityDialog::selectIds(dialog.envelopeView, chosen);
    dialog.cmbRange->setCurrentIndex(12);
    dialog.cmbAverage->setCurrentIndex(3);
    for (auto _ : state) {
        evictCaches(state);
        dialog.compute();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AccountBalanceRows(benchmark::State& state)
{
    budget(int(state.range(0)));
    AccountListModel model;
    AccountBalanceDialog dialog(&model, nullptr);
    dialog.accountView->expandAll();
    dialog.onSelectAll();
    dialog.cbReconciled->setChecked(true);
    // The copy recomputes the rows, then writes a few dozen lines.
    for (auto _ : state) {
        evictCaches(state);
        dialog.onCopy();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_EnvelopeActivityCompute)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountBalanceRows)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const ScratchHome home("bench_reports");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The budgets' windows go while the application still stands.
    budgets().clear();
    return 0;
}
