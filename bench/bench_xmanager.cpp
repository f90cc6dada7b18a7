// Sums, selections, orderings and multiples' lines over stores of 10k and 100k records:
// 80 % simple transactions, 10 % transfers (two records each) and 10 % multiples of three
// lines (four records each). Throughput is reported per record, so growth with size reads
// off the items_per_second column.
//
// The second argument 1 runs each iteration with cold caches: a 10k store (about 5 MB)
// stays in the processor's caches between iterations and a 100k store (about 50 MB) does
// not, which alone makes a linear walk slower per record; with cold caches both sizes pay
// for memory alike and what remains is the growth of the work itself.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMap>

#include <memory>
#include <random>
#include <vector>

#include "model/xitem.h"
#include "model/xmanager.h"

namespace {

constexpr int accountCount = 20;
constexpr int envelopeCount = 60;

struct Fixture
{
    std::unique_ptr<XManager> store;
    XNameMaps names;
    QList<qint32> multiples;
};

qint32 add(XManager& store, qint32 type, qint32 account, qint32 envelope, QDate date, qint64 amount,
           const QString& pyto, qint32 mom = -1, qint32 counterpart = -1)
{
    const qint32 xid = store.newXid();
    XData& d = store.mutableData(XItem::dataKey(), xid);
    d.type = type;
    d.account = account;
    d.envelope = envelope;
    d.mom = mom;
    d.counterpart = counterpart;
    d.date = date;
    d.actCleared = NotCleared;
    d.envCleared = NotCleared;
    d.amount = amount;
    XData::setText(d.pyto, pyto);
    XData::setText(d.code, QString::number(xid % 1000));
    return xid;
}

const Fixture& fixture(int recordTotal)
{
    static QMap<int, std::shared_ptr<Fixture>> fixtures;
    if (const auto found = fixtures.find(recordTotal); found != fixtures.end())
        return **found;
    auto f = std::make_shared<Fixture>();
    f->store = std::make_unique<XManager>();
    XManager& store = *f->store;
    std::mt19937 random(42);
    QStringList payees;
    for (int i = 0; i < 500; ++i)
        payees.append(QString("Payee %1 %2").arg(random() % 997).arg(i));
    for (int i = 1; i <= accountCount; ++i)
        f->names.accountNames.insert(i, QString("Account %1").arg(random() % 101));
    for (int i = 1; i <= envelopeCount; ++i)
        f->names.envelopeNames.insert(i, QString("Envelope %1").arg(random() % 307));
    const QDate start(2015, 1, 1);
    for (int t = 0; store.slotCount() < recordTotal; ++t) {
        const QDate date = start.addDays(int(random() % 3650));
        const qint32 account = 1 + qint32(random() % accountCount);
        const qint32 envelope = 1 + qint32(random() % envelopeCount);
        const qint64 amount = qint64(random() % 200000) - 150000;
        const QString& pyto = payees[qsizetype(random() % 500)];
        switch (t % 10) {
        case 0: {
            const qint32 first = add(store, Xfer, account, -1, date, amount, pyto);
            const qint32 second =
                add(store, Xfer, 1 + qint32(random() % accountCount), -1, date, -amount, pyto, -1, first);
            store.mutableData(XItem::dataKey(), first).counterpart = second;
            break;
        }
        case 1: {
            const qint32 mom = add(store, ActMult, account, -1, date, 0, pyto);
            qint64 total = 0;
            for (int line = 0; line < 3; ++line) {
                const qint64 share = amount / 3;
                add(store, ActMultKid, -1, 1 + qint32(random() % envelopeCount), date, share, pyto, mom);
                total += share;
            }
            store.mutableData(XItem::dataKey(), mom).amount = total;
            f->multiples.append(mom);
            break;
        }
        default:
            add(store, Simple, account, envelope, date, amount, pyto);
            break;
        }
    }
    fixtures.insert(recordTotal, f);
    return *f;
}

class AllLive : public XFilter
{
public:
    bool test(const XData& data) override { return !data.isFree(); }
};

// Pushes the store out of the processor's caches by walking a buffer larger than them.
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

void finish(benchmark::State& state, int records)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * records);
    state.counters["records"] = records;
}

void BM_Sum(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        evictCaches(state);
        AllLive filter;
        benchmark::DoNotOptimize(f.store->sum(filter));
    }
    finish(state, f.store->slotCount());
}

void BM_Query(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    XIndex index;
    for (auto _ : state) {
        evictCaches(state);
        AllLive filter;
        f.store->queryInto(index, XTotalKind::Amount, filter, XSortSpec(), f.names);
        benchmark::DoNotOptimize(index.data());
    }
    finish(state, f.store->slotCount());
}

void sortBy(benchmark::State& state, qint32 key)
{
    const Fixture& f = fixture(int(state.range(0)));
    XIndex index;
    for (auto _ : state) {
        evictCaches(state);
        AllLive filter;
        f.store->queryInto(index, XTotalKind::Amount, filter, XSortSpec(key, 0), f.names);
        benchmark::DoNotOptimize(index.data());
    }
    finish(state, f.store->slotCount());
}

void BM_SortDate(benchmark::State& state)
{
    sortBy(state, 4);
}
void BM_SortPayee(benchmark::State& state)
{
    sortBy(state, 12);
}
void BM_SortEnvelopeName(benchmark::State& state)
{
    sortBy(state, 3);
}

// The lines of every multiple, as syncing, validating and deleting multiples ask for them.
void BM_MultipleLines(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    XIndex index;
    for (auto _ : state) {
        evictCaches(state);
        for (const qint32 mom : f.multiples) {
            XFilterMultKids kids(mom);
            f.store->queryInto(index, XTotalKind::NoTotal, kids, XSortSpec(), f.names);
            benchmark::DoNotOptimize(index.data());
        }
    }
    finish(state, f.store->slotCount());
}

} // namespace

#define VELMORA_BENCH(name)                                                                                  \
    BENCHMARK(name)->Args({10000, 0})->Args({100000, 0})->Unit(benchmark::kMillisecond);                     \
    BENCHMARK(name)->Args({10000, 1})->Args({100000, 1})->Iterations(20)->Unit(benchmark::kMillisecond)

VELMORA_BENCH(BM_Sum);
VELMORA_BENCH(BM_Query);
VELMORA_BENCH(BM_SortDate);
VELMORA_BENCH(BM_SortPayee);
VELMORA_BENCH(BM_SortEnvelopeName);
VELMORA_BENCH(BM_MultipleLines);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
