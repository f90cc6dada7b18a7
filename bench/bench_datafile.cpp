// Saving and loading whole budgets of 10k and 100k slots, beside qCompress and qUncompress
// of the same payload alone and a bare streaming inflate into a small buffer, which no save
// or load can beat; saving also at 1M slots, beside a bare deflate, write and sync of the
// same payload (BM_SaveFloor); opening a budget as the File menu opens it, beside a bare
// load (BM_FileOpen); Revert and Restore Checkpoint beside an open at 1M slots
// (BM_RevertBesideOpen); the checkpoint of a budget with no unsaved change beside a plain
// copy of its file at 100k and 1M slots (BM_CleanCheckpoint). The memory benchmarks report the peak resident growth during one load
// (peakMB) beside what the loaded budget keeps (residentMB, heapMB).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "bench/scratchhome.h"
#include "app/filesession.h"
#include "foundation/ovrefusal.h"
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

// Loads the fixture's file into doc; when it cannot be read, the benchmark is skipped with
// the loader's message and the answer is false.
bool loadOrSkip(benchmark::State& state, VelmoraData& doc, const Fixture& f)
{
    try {
        doc.load(f.path);
        return true;
    } catch (const OvRefusal& refusal) {
        state.SkipWithError(qPrintable(refusal.text));
        return false;
    }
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
        if (!loadOrSkip(state, doc, f))
            break;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Save(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    VelmoraData doc;
    if (!loadOrSkip(state, doc, f))
        return;
    const QString out = gDir->filePath(QStringLiteral("saved.vmq"));
    for (auto _ : state) {
        try {
            doc.save(out);
        } catch (const OvRefusal& refusal) {
            state.SkipWithError(qPrintable(refusal.text));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What no save of the same budget can beat: its payload, built once beforehand, deflated at
// the default level into a buffer made once, written to a file and synced. Beside BM_Save
// in one run, so that the ratio of the two shows what building the payload, the header and
// the safe replacement of the file add.
void BM_SaveFloor(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    VelmoraData doc;
    if (!loadOrSkip(state, doc, f))
        return;
    const QByteArray payload = doc.payload();
    std::vector<Bytef> deflated(compressBound(uLong(payload.size())));
    const QByteArray out = QFile::encodeName(gDir->filePath(QStringLiteral("floor.bin")));
    for (auto _ : state) {
        uLongf length = uLongf(deflated.size());
        if (compress2(deflated.data(), &length, reinterpret_cast<const Bytef*>(payload.constData()),
                      uLong(payload.size()), Z_DEFAULT_COMPRESSION)
            != Z_OK) {
            state.SkipWithError("compress2 failed");
            break;
        }
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool written = fd >= 0;
        for (uLongf done = 0; written && done < length;) {
            const ssize_t n = ::write(fd, deflated.data() + done, length - done);
            written = n > 0;
            done += written ? uLongf(n) : 0;
        }
        written = written && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!written) {
            state.SkipWithError("the file could not be written");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["payloadMB"] = double(payload.size()) / (1024.0 * 1024.0);
}

// A bare inflate of the payload through a 64 KB buffer, the bytes dropped: the time no
// streamed load can beat.
void BM_Inflate(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    std::vector<unsigned char> buffer(64 * 1024);
    for (auto _ : state) {
        z_stream z = {};
        if (inflateInit(&z) != Z_OK) {
            state.SkipWithError("inflateInit failed");
            break;
        }
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(f.compressed.constData() + 4));
        z.avail_in = uInt(f.compressed.size() - 4);
        int result = Z_OK;
        while (result == Z_OK) {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            result = inflate(&z, Z_NO_FLUSH);
        }
        inflateEnd(&z);
        if (result != Z_STREAM_END) {
            state.SkipWithError("inflate failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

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

// Starts a peak measurement: hands freed memory back to the system and resets the
// resident high-water mark, so that the peak seen afterwards is this step's own.
bool startPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The resident high-water mark since startPeak, above the given resident size, in MB.
double peakAbove(long residentBefore)
{
    return double(statusKiB("VmHWM:") - residentBefore) / 1024.0;
}

// Peak resident growth while one budget loads into an empty document: the records built
// plus whatever the reader holds on the way.
void BM_LoadPeakMemory(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* doc = new VelmoraData;
        if (!startPeak()) {
            state.SkipWithError("cannot reset the resident high-water mark");
            delete doc;
            break;
        }
        const long before = statusKiB("VmRSS:");
        state.ResumeTiming();
        if (!loadOrSkip(state, *doc, f)) {
            delete doc;
            break;
        }
        state.PauseTiming();
        peak = peakAbove(before);
        delete doc;
        state.ResumeTiming();
    }
    state.counters["peakMB"] = peak;
}

// The same for qUncompress of the payload alone.
void BM_UncompressPeakMemory(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!startPeak()) {
            state.SkipWithError("cannot reset the resident high-water mark");
            break;
        }
        const long before = statusKiB("VmRSS:");
        state.ResumeTiming();
        QByteArray bytes = qUncompress(f.compressed);
        benchmark::DoNotOptimize(bytes.data());
        state.PauseTiming();
        peak = peakAbove(before);
        bytes = QByteArray();
        state.ResumeTiming();
    }
    state.counters["peakMB"] = peak;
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
        if (!loadOrSkip(state, *doc, f)) {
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

// Opening a budget through the file-open path (the session's open: the load, and the copy
// of the file Revert goes back to), beside a bare load of the same file in the same
// iterations. The counters give both in milliseconds and their ratio.
double millisecondsOf(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_FileOpen(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    VelmoraData doc;
    FileSession session(doc);
    VelmoraData bare;
    double openMs = 0;
    double loadMs = 0;
    for (auto _ : state) {
        try {
            openMs += millisecondsOf([&] { session.open(f.path); });
            state.PauseTiming();
            session.removeSnapshots();
            loadMs += millisecondsOf([&] { bare.load(f.path); });
            state.ResumeTiming();
        } catch (const OvRefusal& refusal) {
            state.SkipWithError(qPrintable(refusal.text));
            break;
        }
    }
    const double n = double(state.iterations());
    state.counters["openMs"] = openMs / n;
    state.counters["loadMs"] = loadMs / n;
    state.counters["openPerLoad"] = loadMs > 0 ? openMs / loadMs : 0;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Revert and Restore Checkpoint beside an open of the same budget, in the same iterations and
// on the same document, which holds the budget each time as it does in the program: time
// in milliseconds and the process's resident high-water mark in MB during each step, and
// their ratios to the open's.
void BM_RevertBesideOpen(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    VelmoraData doc;
    FileSession session(doc);
    double ms[3] = {0, 0, 0};
    double peak[3] = {0, 0, 0};
    const auto measure = [&](int which, const std::function<void()>& step) {
        if (!startPeak())
            throw ovRefused(QStringLiteral("cannot reset the resident high-water mark"));
        ms[which] += millisecondsOf(step);
        // The whole resident high-water mark: the budget held before the step counts, as
        // a second copy held beside it would.
        peak[which] = qMax(peak[which], double(statusKiB("VmHWM:")) / 1024.0);
    };
    try {
        session.open(f.path);
        for (auto _ : state) {
            session.removeSnapshots();
            measure(0, [&] { session.open(f.path); });
            measure(1, [&] { session.revert(); });
            state.PauseTiming();
            session.createCheckpoint();
            state.ResumeTiming();
            measure(2, [&] { session.restoreCheckpoint(); });
        }
    } catch (const OvRefusal& refusal) {
        state.SkipWithError(qPrintable(refusal.text));
        return;
    }
    const double n = double(state.iterations());
    const char* names[3] = {"open", "revert", "restore"};
    for (int i = 0; i < 3; ++i) {
        state.counters[std::string(names[i]) + "Ms"] = ms[i] / n;
        state.counters[std::string(names[i]) + "PeakMB"] = peak[i];
    }
    state.counters["revertPerOpenTime"] = ms[0] > 0 ? ms[1] / ms[0] : 0;
    state.counters["restorePerOpenTime"] = ms[0] > 0 ? ms[2] / ms[0] : 0;
    state.counters["revertPerOpenPeak"] = peak[0] > 0 ? peak[1] / peak[0] : 0;
    state.counters["restorePerOpenPeak"] = peak[0] > 0 ? peak[2] / peak[0] : 0;
}

// File > Import's checkpoint of a budget with no unsaved change, beside a plain copy of its
// file into the same folder (copyMs) and the same copy brought to the disk (syncedCopyMs):
// time in milliseconds and the ratio to each; the checkpoint should cost at most 1.5 times
// the plain copy.
void BM_CleanCheckpoint(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    VelmoraData doc;
    FileSession session(doc);
    const QString copy = QDir::tempPath() + QStringLiteral("/bench-plain-copy.vmq");
    double checkpointMs = 0;
    double copyMs = 0;
    double syncedMs = 0;
    try {
        session.open(f.path);
        // The fixture and the revert snapshot were just written: the disk takes them first,
        // so that the first checkpoint's sync does not wait for them too.
        ::sync();
        for (auto _ : state) {
            checkpointMs += millisecondsOf([&] { session.createCheckpoint(); });
            state.PauseTiming();
            QFile::remove(session.checkpointPath());
            QFile::remove(copy);
            copyMs += millisecondsOf([&] {
                if (!QFile::copy(f.path, copy))
                    throw ovRefused(QStringLiteral("cannot copy the budget"));
            });
            QFile::remove(copy);
            syncedMs += millisecondsOf([&] {
                QFile from(f.path);
                QFile to(copy);
                if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly)
                    || to.write(from.readAll()) != from.size() || !to.flush()
                    || ::fdatasync(to.handle()) != 0)
                    throw ovRefused(QStringLiteral("cannot copy the budget"));
            });
            QFile::remove(copy);
            state.ResumeTiming();
        }
    } catch (const OvRefusal& refusal) {
        state.SkipWithError(qPrintable(refusal.text));
        return;
    }
    const double n = double(state.iterations());
    state.counters["checkpointMs"] = checkpointMs / n;
    state.counters["copyMs"] = copyMs / n;
    state.counters["syncedCopyMs"] = syncedMs / n;
    state.counters["checkpointPerCopy"] = copyMs > 0 ? checkpointMs / copyMs : 0;
    state.counters["checkpointPerSyncedCopy"] = syncedMs > 0 ? checkpointMs / syncedMs : 0;
}

} // namespace

BENCHMARK(BM_LoadedMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPeakMemory)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UncompressPeakMemory)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Uncompress)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFloor)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RevertBesideOpen)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanCheckpoint)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanCheckpoint)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const ScratchHome home("bench_datafile");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    gDir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gDir = nullptr;
    return 0;
}
