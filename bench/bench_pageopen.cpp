// Opening a Shift_JIS page until the window accepts input again.
#include "bench/PageGen.h"
#include "platform/Codec.h"
#include "platform/SrcBox.h"
#include "shell/Context.h"
#include "shell/K7Qmain.h"
#include "shell/K7Qmodule.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void BM_OpenPage(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString page = dir.path() + QStringLiteral("/page.htm");
    {
        QFile f(page);
        f.open(QIODevice::WriteOnly);
        f.write(Codec::encode(PageGen().page(int(state.range(0)))));
    }
    Context ctx(dir.path(), dir.path() + QStringLiteral("/q.conf"));
    LoadDisplayColors(ctx);
    K7Qmain w(ctx);
    w.Load();
    w.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w.HtmFileOpen(page);
        QCoreApplication::processEvents();   // responsive again
        state.PauseTiming();
        w.EditFrg = 0;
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
    QTemporaryDir dir;
    Context ctx(dir.path(), dir.path() + QStringLiteral("/q.conf"));
    LoadDisplayColors(ctx);
    K7Qmain w(ctx);
    w.Load();
    w.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w.HtmFileOpen(page);
        QCoreApplication::processEvents();
        state.PauseTiming();
        w.EditFrg = 0;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenGivenPage)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_OpenPage)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
