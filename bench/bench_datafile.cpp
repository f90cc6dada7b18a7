// Saving and loading whole budgets of 10k and 100k slots, beside qCompress and qUncompress
// of the same payload alone, which no save or load can beat.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

#include "model/velmoradata.h"
#include "tests/model/budgetwriter.h"

namespace {

QTemporaryDir* gDir = nullptr;

struct Fixture
{
    QByteArray payload;
    QByteArray compressed;
    QString path;
};

const Fixture& fixture(int slotTotal)
{
    static QMap<int, Fixture> fixtures;
    auto it = fixtures.find(slotTotal);
    if (it != fixtures.end())
        return *it;
    Fixture f;
    const BudgetWriter w = BudgetWriter::realistic(slotTotal);
    f.payload = w.payload();
    f.compressed = qCompress(f.payload);
    f.path = gDir->filePath(QStringLiteral("budget-%1.vmq").arg(slotTotal));
    QFile file(f.path);
    if (!file.open(QIODevice::WriteOnly) || file.write(w.fileFromPayload(f.compressed)) < 0)
        qFatal("cannot write the benchmark budget");
    file.close();
    return *fixtures.insert(slotTotal, f);
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

void BM_Uncompress(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        QByteArray bytes = qUncompress(f.compressed);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Compress(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        QByteArray bytes = qCompress(f.payload);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Load(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    VelmoraData doc;
    for (auto _ : state) {
        try {
            doc.load(f.path);
        } catch (const QString& message) {
            state.SkipWithError(qPrintable(message));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Save(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    VelmoraData doc;
    try {
        doc.load(f.path);
    } catch (const QString& message) {
        state.SkipWithError(qPrintable(message));
        return;
    }
    const QString out = gDir->filePath(QStringLiteral("saved.vmq"));
    for (auto _ : state) {
        try {
            doc.save(out);
        } catch (const QString& message) {
            state.SkipWithError(qPrintable(message));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Memory that a loaded budget adds to an empty document: resident pages, and heap bytes in
// use (which also counts reserved but untouched record chunks). Runs first, before other
// benchmarks leave freed memory behind for the allocator to reuse.
void BM_LoadedMemory(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    double megabytes = 0;
    double heapMegabytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* doc = new VelmoraData;
        const long before = residentKiB();
        const size_t heapBefore = heapInUse();
        state.ResumeTiming();
        try {
            doc->load(f.path);
        } catch (const QString& message) {
            state.SkipWithError(qPrintable(message));
            delete doc;
            break;
        }
        state.PauseTiming();
        megabytes = double(residentKiB() - before) / 1024.0;
        heapMegabytes = double(heapInUse() - heapBefore) / (1024.0 * 1024.0);
        delete doc;
        state.ResumeTiming();
    }
    state.counters["residentMB"] = megabytes;
    state.counters["heapMB"] = heapMegabytes;
}

} // namespace

BENCHMARK(BM_LoadedMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Uncompress)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    gDir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gDir = nullptr;
    return 0;
}
