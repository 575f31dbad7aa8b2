/*
 * Compares the throughput of SHAAlgorithm::SHA256 with Qt's QCryptographicHash SHA-256 over one
 * shared 16 MiB buffer. Two benchmarks time each digest alone and report bytes processed. The
 * third runs both digests in every iteration under its own steady clock and reports their ratio.
 */
#include "hash/shaalgorithm.h"

#include <QCryptographicHash>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr qsizetype kBufferBytes = 16 * 1024 * 1024;

const QByteArray &buffer()
{
    // The function-local static is filled only on the first call, and each benchmark makes that
    // call before its timed loop.
    static const QByteArray bytes = [] {
        // Left uninitialised because the loop below writes every byte.
        QByteArray b(kBufferBytes, Qt::Uninitialized);
        for (qsizetype i = 0; i < b.size(); ++i)
            b[i] = static_cast<char>((i * 131 + (i >> 9)) & 0xFF);
        return b;
    }();
    return bytes;
}

void BM_Digest(benchmark::State &state)
{
    const QByteArray &bytes = buffer();
    SHAAlgorithm algorithm;
    for (auto _ : state)
        benchmark::DoNotOptimize(algorithm.SHA256(bytes));
    // Each iteration hashes the whole buffer, so bytes processed is iterations times 16,777,216.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_QtSha256(benchmark::State &state)
{
    const QByteArray &bytes = buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Both digests alternately in the same run, so drift of the machine affects
// both; "ratio" is our throughput over Qt's (the goal is at least 0.8).
void BM_DigestVsQt(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const QByteArray &bytes = buffer();
    SHAAlgorithm algorithm;
    Clock::duration own{}, qt{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(algorithm.SHA256(bytes));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        const auto t2 = Clock::now();
        own += t1 - t0;
        qt += t2 - t1;
    }
    // Example: 40 ms of total Qt time over 50 ms of total own time gives 0.8.
    state.counters["ratio"] = std::chrono::duration<double>(qt).count()
                              / std::chrono::duration<double>(own).count();
}

} // namespace

BENCHMARK(BM_Digest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSha256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DigestVsQt)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
