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

#include "model/xtemplate.h"
#include "panes/accountlistmodel.h"
#include "shell/mainwindowface.h"

namespace {

// The smallest main window the models can reach the document through.
class BenchShell : public MainWindowFace
{
public:
    void runConfigDialog(int) override {}
    QString checkpointPath() const override { return QString(); }
    void doFileCreateCheckpoint() override {}
};

constexpr int childrenPerGroup = 39;

// One budget of `groups` groups of 39 leaves in each tree, the transactions spread over
// the leaves, and the tree model under test in a shown, expanded view.
template <typename Model>
struct World
{
    World(int groups, int transactions);

    BenchShell shell;
    std::unique_ptr<Model> model;
    QTreeView view;
    QList<qint32> groupIds;
    QList<qint32> leafIds;
    QList<qint32> envelopeLeafIds;
    QList<qint32> accountLeafIds;
    int dropTurn = 0;

    void repaint() { view.viewport()->repaint(); }
    void addTransaction(qint64 amount, int at);
};

template <typename Model>
void World<Model>::addTransaction(qint64 amount, int at)
{
    XTemplate t;
    t.type = 2;
    t.account = accountLeafIds.at(at % accountLeafIds.size());
    t.envelope = envelopeLeafIds.at((at * 7) % envelopeLeafIds.size());
    t.amount = amount;
    t.date = QDate(2025, 1, 1).addDays(at % 365);
    shell.document.manager.createItem(t);
}

void buildAccounts(AccountList& tree, int groups, QList<qint32>& groupIds, QList<qint32>& leaves)
{
    for (int g = 0; g < groups; ++g) {
        const qint32 group = tree.insertAccount(0, Group, g);
        tree.accountById(group)->setData(0, QStringLiteral("Group %1").arg(g));
        groupIds << group;
        for (int i = 0; i < childrenPerGroup; ++i) {
            const qint32 id = tree.insertAccount(group, i % 6, i);
            tree.accountById(id)->setData(0, QStringLiteral("Account %1.%2").arg(g).arg(i));
            leaves << id;
        }
    }
}

void buildEnvelopes(EnvelopeList& tree, int groups, QList<qint32>& groupIds, QList<qint32>& leaves)
{
    for (int g = 0; g < groups; ++g) {
        const qint32 group = tree.insertEnvelope(0, g);
        tree.envelopeById(group)->setData(0, QStringLiteral("Bundle %1").arg(g));
        groupIds << group;
        for (int i = 0; i < childrenPerGroup; ++i) {
            const qint32 id = tree.insertEnvelope(group, i);
            tree.envelopeById(id)->setData(0, QStringLiteral("Envelope %1.%2").arg(g).arg(i));
            leaves << id;
        }
    }
}

template <typename Model>
World<Model>::World(int groups, int transactions)
{
    VelmoraData& doc = shell.document;
    QList<qint32> accountGroups;
    QList<qint32> envelopeGroups;
    buildAccounts(doc.accounts, groups, accountGroups, accountLeafIds);
    buildEnvelopes(doc.envelopes, groups, envelopeGroups, envelopeLeafIds);
    std::mt19937 random(7);
    std::uniform_int_distribution<qint64> amounts(-50000, 50000);
    for (int i = 0; i < transactions; ++i)
        addTransaction(amounts(random), i);

    model = std::make_unique<Model>();
    const bool accounts = std::is_same<Model, AccountListModel>::value;
    groupIds = accounts ? accountGroups : envelopeGroups;
    leafIds = accounts ? accountLeafIds : envelopeLeafIds;
    view.setModel(model.get());
    view.resize(800, 600);
    view.show();
    model->restoreExpanded(&view);
    QApplication::processEvents();
    repaint();
}

template <typename Model>
World<Model>& world(int groups, int transactions)
{
    static std::unique_ptr<World<Model>> current;
    static int currentGroups = 0;
    if (!current || currentGroups != groups) {
        current.reset();
        current = std::make_unique<World<Model>>(groups, transactions);
        currentGroups = groups;
    }
    return *current;
}

int groupsOf(const benchmark::State& state)
{
    return int(state.range(0)) / (childrenPerGroup + 1);
}

template <typename Model>
void BM_Reset(benchmark::State& state)
{
    World<Model>& w = world<Model>(groupsOf(state), int(state.range(1)));
    for (auto _ : state) {
        w.model->onReloaded();
        w.model->restoreExpanded(&w.view);
        w.repaint();
    }
}

template <typename Model>
void BM_SortByBalance(benchmark::State& state)
{
    World<Model>& w = world<Model>(groupsOf(state), int(state.range(1)));
    bool ascending = true;
    for (auto _ : state) {
        w.model->sort(1, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        w.repaint();
        ascending = !ascending;
    }
}

// Fifty leaves taken across the groups move onto the first or the last group, in turn.
template <typename Model>
void BM_Drop50(benchmark::State& state)
{
    World<Model>& w = world<Model>(groupsOf(state), int(state.range(1)));
    QModelIndexList dragged;
    for (int i = 0; i < 50; ++i)
        dragged << w.model->indexOfId(w.leafIds.at((i * 37) % w.leafIds.size()));
    for (auto _ : state) {
        state.PauseTiming();
        QModelIndexList current;
        for (const QModelIndex& index : dragged)
            current << w.model->indexOfId(TreeListModel::idOf(index));
        std::unique_ptr<QMimeData> data(w.model->mimeData(current));
        const qint32 target = (w.dropTurn++ % 2) ? w.groupIds.first() : w.groupIds.last();
        const QModelIndex parent = w.model->indexOfId(target);
        state.ResumeTiming();
        if (!w.model->dropMimeData(data.get(), Qt::MoveAction, -1, 0, parent))
            state.SkipWithError("drop refused");
        w.repaint();
    }
}

template <typename Model>
void BM_NewTransaction(benchmark::State& state)
{
    World<Model>& w = world<Model>(groupsOf(state), int(state.range(1)));
    int at = 0;
    for (auto _ : state) {
        w.addTransaction(1234, at++);
        w.repaint();
    }
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Args({200, 10000})->Args({2000, 100000})->Unit(benchmark::kMillisecond);
}

BENCHMARK_TEMPLATE(BM_Reset, AccountListModel)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_SortByBalance, AccountListModel)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Drop50, AccountListModel)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_NewTransaction, AccountListModel)->Apply(sizes);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(velmora);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
