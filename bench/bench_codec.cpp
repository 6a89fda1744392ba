// Shift_JIS decode and encode of a 5 MB Japanese page.
#include "platform/Codec.h"

#include <benchmark/benchmark.h>

static QByteArray page()
{
    const QByteArray line = QByteArray::fromHex("3c703e82a082a282a482a682a83c2f703e") + "<a href=\"x.htm\">"
        + QByteArray::fromHex("8740b1") + "</a>\r\n";
    QByteArray p;
    // Whole lines are appended, so no two-byte character is cut at the end; the page exceeds 5 MB
    // by less than one line.
    while (p.size() < 5 * 1024 * 1024)
        p += line;
    return p;
}

static void BM_Decode5MB(benchmark::State &state)
{
    const QByteArray bytes = page();
    for (auto _ : state)
        benchmark::DoNotOptimize(Codec::decode(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_Decode5MB)->Unit(benchmark::kMillisecond);

static void BM_Encode5MB(benchmark::State &state)
{
    const QString text = Codec::decode(page());
    for (auto _ : state)
        benchmark::DoNotOptimize(Codec::encode(text));
    // Counts the UTF-16 input at two bytes per code unit, whereas the decode benchmark counts
    // Shift_JIS bytes, so the two rates do not compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_Encode5MB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
