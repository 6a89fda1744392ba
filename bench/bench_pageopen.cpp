// Opening a Shift_JIS page until the window accepts input again.
#include "bench/BenchSupport.h"
#include "bench/PageGen.h"
#include "platform/Codec.h"
#include "platform/SrcBox.h"
#include "core/Context.h"
#include "shell/K7Qmain.h"
#include "shell/K7Qmodule.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

// Times the main window opening a page and handling the events that follow, for a generated page
// and for a file named in the environment. Both functions build a window, drain its pending
// events, then time HtmFileOpen plus processEvents, with setEditFrg(0) kept off the clock. The
// second also runs a timer to find the longest stall.
static void BM_OpenPage(benchmark::State &state)
{
    const QByteArray bytes = Codec::encode(PageGen().page(int(state.range(0))));
    QString page;
    bench::MainWindow mw([&](const QTemporaryDir &dir) {
        page = dir.filePath(QStringLiteral("page.htm"));
        bench::writeFile(page, bytes);
    });
    K7Qmain &w = *mw.w;
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w.HtmFileOpen(page);
        QCoreApplication::processEvents();   // responsive again
        state.PauseTiming();
        w.currentPage().setEditFrg(0);
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(QFile(page).size());
}
// Any page named by QUILLON_BENCH_PAGE (a huge or binary file, say).
static void BM_OpenGivenPage(benchmark::State &state)
{
    const QString page = QString::fromLocal8Bit(qgetenv("QUILLON_BENCH_PAGE"));
    if (page.isEmpty()) {
        state.SkipWithError("QUILLON_BENCH_PAGE not set");
        return;
    }
    bench::MainWindow mw;
    K7Qmain &w = *mw.w;
    QCoreApplication::processEvents();
    // The longest time the window went without handling events.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    // A zero interval fires whenever the event loop gets round to it, so a long gap between ticks
    // means events were waiting.
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    for (auto _ : state) {
        sinceTick.start();
        ticker.start();
        w.HtmFileOpen(page);
        QCoreApplication::processEvents();
        // Counts the stretch since the last tick too; if no tick ran, this is the whole open.
        longestGap = std::max(longestGap, sinceTick.elapsed());
        ticker.stop();
        state.PauseTiming();
        w.currentPage().setEditFrg(0);
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = double(longestGap);
}
BENCHMARK(BM_OpenGivenPage)->Unit(benchmark::kMillisecond)->Iterations(1);

// Asks PageGen for 1 << 20 = 1,048,576; the bytes counter reports the size the encoded file really
// has.
BENCHMARK(BM_OpenPage)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
