// The tree models behind the account and envelope panes, each shown in a tree view
// offscreen with every group expanded, at 200 nodes with 10k transactions and 2,000 nodes
// with 100k (about 40 children a group). Each step ends with the view repainted, as the
// user would see it: a reset to a laid-out view, a whole-tree sort by balance, a drop of
// 50 nodes into another group, and one new transaction. Time per iteration is the figure;
// the 2,000-node times read against the 200-node ones show the growth.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMimeData>
#include <QTreeView>

#include <memory>
#include <random>
#include <type_traits>

#include "bench/scratchhome.h"
#include "model/settingskeys.h"
#include "model/xtemplate.h"
#include "panes/accountlistmodel.h"
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistview.h"
#include "shell/mainwindowface.h"

namespace {

// The smallest main window the models can reach the document through.
class BenchShell : public MainWindowFace
{
public:
    void runConfigDialog(ConfigPage) override {}
    QString checkpointPath() const override { return QString(); }
    void doFileCreateCheckpoint() override {}
};

constexpr int childrenPerGroup = 39;

// One tree model in a shown, expanded view, with the ids of its groups and leaves.
struct Pane
{
    std::unique_ptr<TreeListModel> model;
    QTreeView view;
    QList<qint32> groupIds;
    QList<qint32> leafIds;
    int dropTurn = 0;

    void show(TreeListModel* treeModel)
    {
        model.reset(treeModel);
        view.setModel(treeModel);
        view.resize(800, 600);
        view.show();
        treeModel->restoreExpanded(&view);
    }
    void repaint() { view.viewport()->repaint(); }
};

// One budget of `groups` groups of 39 leaves in each tree, the transactions spread over
// the leaves, and both tree models on it. Only one budget exists at a time: the models
// reach their document through the one main window.
struct World
{
    World(int groups, int transactions);

    BenchShell shell;
    Pane accounts;
    Pane envelopes;
    int added = 0;

    void addTransaction(qint64 amount);
};

void World::addTransaction(qint64 amount)
{
    const int at = added++;
    XTemplate t;
    t.type = 2;
    t.account = accounts.leafIds.at(at % accounts.leafIds.size());
    t.envelope = envelopes.leafIds.at((at * 7) % envelopes.leafIds.size());
    t.amount = amount;
    t.date = QDate(2025, 1, 1).addDays(at % 365);
    shell.document.manager.createItem(t);
}

World::World(int groups, int transactions)
{
    AccountList& accountTree = shell.document.accounts;
    EnvelopeList& envelopeTree = shell.document.envelopes;
    for (int g = 0; g < groups; ++g) {
        const qint32 group = accountTree.insertAccount(0, Group, g);
        accountTree.accountById(group)->setData(0, QStringLiteral("Group %1").arg(g));
        accounts.groupIds << group;
        const qint32 bundle = envelopeTree.insertEnvelope(0, g);
        envelopeTree.envelopeById(bundle)->setData(0, QStringLiteral("Bundle %1").arg(g));
        envelopes.groupIds << bundle;
        for (int i = 0; i < childrenPerGroup; ++i) {
            const qint32 account = accountTree.insertAccount(group, i % 6, i);
            accountTree.accountById(account)->setData(0, QStringLiteral("Account %1.%2").arg(g).arg(i));
            accounts.leafIds << account;
            const qint32 envelope = envelopeTree.insertEnvelope(bundle, i);
            envelopeTree.envelopeById(envelope)->setData(0, QStringLiteral("Envelope %1.%2").arg(g).arg(i));
            envelopes.leafIds << envelope;
        }
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<qint64> amounts(-50000, 50000);
    for (int i = 0; i < transactions; ++i)
        addTransaction(amounts(random));

    accounts.show(new AccountListModel);
    envelopes.show(new EnvelopeListModel);
    QApplication::processEvents();
    accounts.repaint();
    envelopes.repaint();
}

World& world(int groups, int transactions)
{
    static std::unique_ptr<World> current;
    static int currentGroups = 0;
    if (!current || currentGroups != groups) {
        current.reset();
        current = std::make_unique<World>(groups, transactions);
        currentGroups = groups;
    }
    return *current;
}

template <typename Model>
Pane& paneOf(World& w)
{
    return std::is_same<Model, AccountListModel>::value ? w.accounts : w.envelopes;
}

int groupsOf(const benchmark::State& state)
{
    return int(state.range(0)) / (childrenPerGroup + 1);
}

template <typename Model>
void BM_Reset(benchmark::State& state)
{
    Pane& p = paneOf<Model>(world(groupsOf(state), int(state.range(1))));
    for (auto _ : state) {
        p.model->onReloaded();
        p.model->restoreExpanded(&p.view);
        p.repaint();
    }
}

template <typename Model>
void BM_SortByBalance(benchmark::State& state)
{
    Pane& p = paneOf<Model>(world(groupsOf(state), int(state.range(1))));
    bool ascending = true;
    for (auto _ : state) {
        p.model->sort(1, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        p.repaint();
        ascending = !ascending;
    }
}

// Fifty leaves taken across the groups move onto the first or the last group, in turn.
template <typename Model>
void BM_Drop50(benchmark::State& state)
{
    Pane& p = paneOf<Model>(world(groupsOf(state), int(state.range(1))));
    QList<qint32> dragged;
    for (int i = 0; i < 50; ++i)
        dragged << p.leafIds.at((i * 37) % p.leafIds.size());
    for (auto _ : state) {
        state.PauseTiming();
        QModelIndexList indexes;
        for (const qint32 id : dragged)
            indexes << p.model->indexOfId(id);
        std::unique_ptr<QMimeData> data(p.model->mimeData(indexes));
        const qint32 target = (p.dropTurn++ % 2) ? p.groupIds.first() : p.groupIds.last();
        const QModelIndex parent = p.model->indexOfId(target);
        state.ResumeTiming();
        if (!p.model->dropMimeData(data.get(), Qt::MoveAction, -1, 0, parent))
            state.SkipWithError("drop refused");
        p.repaint();
    }
}

template <typename Model>
void BM_NewTransaction(benchmark::State& state)
{
    World& w = world(groupsOf(state), int(state.range(1)));
    Pane& p = paneOf<Model>(w);
    for (auto _ : state) {
        w.addTransaction(1234);
        p.repaint();
    }
}

// One idle tick of the envelope pane's watchdogs over every envelope, with no alert to show.
void BM_WatchdogTick(benchmark::State& state)
{
    World& w = world(groupsOf(state), int(state.range(1)));
    EnvelopeListView view;
    view.setModel(w.envelopes.model.get());
    // A silenced tick takes every balance as seen, so the measured ticks raise no alert.
    VelmoraSettings& settings = w.shell.document.settings;
    SettingsKeys::setValue(settings, SettingsKeys::EnvelopeListWatchdogWarnings, false);
    view.doIdleAction();
    SettingsKeys::setValue(settings, SettingsKeys::EnvelopeListWatchdogWarnings, true);
    for (auto _ : state)
        view.doIdleAction();
    state.SetItemsProcessed(state.iterations() * w.shell.document.envelopes.count());
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Args({200, 10000})->Args({2000, 100000})->Unit(benchmark::kMillisecond);
}

BENCHMARK_TEMPLATE(BM_Reset, AccountListModel)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_SortByBalance, AccountListModel)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Drop50, AccountListModel)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_NewTransaction, AccountListModel)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Reset, EnvelopeListModel)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_SortByBalance, EnvelopeListModel)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Drop50, EnvelopeListModel)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_NewTransaction, EnvelopeListModel)->Apply(sizes);
BENCHMARK(BM_WatchdogTick)->Args({200, 10000})->Args({2000, 100000})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const ScratchHome home("bench_treemodels");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(velmora);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
