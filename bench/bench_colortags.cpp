// Colouring pass against its limits on generated Japanese pages:
//   ColorTags  - our pass on SrcBox, from the call until the editor takes
//                input again and has repainted (one round of events after)
//   all in     - from the call until the last run off screen has its format
//                (the editor takes input meanwhile)
//   Scan       - the pure scan that only computes the runs (the floor)
//   QScintilla - QScintilla's HTML lexer styling the whole document, then
//                the repaint; it takes turns with ours, round by round
// The summary table at the end gives medians, the ratios, and the thread's
// CPU time of ours and QScintilla (which the load of other processes on a
// shared machine leaves nearly alone).
#include "bench/PageGen.h"
#include "editor/ColorTags.h"
#include "platform/SrcBox.h"
#include "core/Context.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace {

const int kSizes[] = {6 * 1024, 100 * 1024, 1024 * 1024, 5 * 1024 * 1024};

const QString &pageOf(int bytes)
{
    static std::map<int, QString> pages;
    auto it = pages.find(bytes);
    if (it == pages.end())
        it = pages.emplace(bytes, PageGen(42).page(bytes)).first;
    return it->second;
}

// Per benchmark and size: every sample in milliseconds.
std::map<std::pair<int, int>, std::vector<double>> g_samples;
enum Kind { kOurs, kScan, kQsci, kAllIn, kOursCpu, kQsciCpu };

Context &context()
{
    static QTemporaryDir dir;
    static Context ctx(dir.path(), dir.path() + QStringLiteral("/Quillon.conf"));
    return ctx;
}

double threadCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Ours and QScintilla take turns on the same text, one round each per
// iteration, so that both meet the same load of a shared machine.
void BM_ColorTagsAndQScintilla(benchmark::State &state)
{
    const int bytes = int(state.range(0));
    const QString &page = pageOf(bytes);
    SrcBox box;
    box.resize(900, 700);
    box.show();
    Context &ctx = context();
    const QByteArray utf8 = page.toUtf8();
    QsciScintilla editor;
    editor.setUtf8(true);
    QsciLexerHTML lexer;
    editor.setLexer(&lexer);
    editor.resize(900, 700);
    editor.show();
    for (auto _ : state) {
        // A freshly opened page: every character in the text format.
        box.setText(QString());
        box.setSelColor(ctx.DisplayColors.str);
        box.setSelFontName(ctx.DisplayColors.strfont);
        box.setText(page);
        box.setSelStart(box.length() / 2);
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        double cpu = threadCpuMs();
        ColorTags(ctx, &box);
        QCoreApplication::processEvents();   // the repaint that follows
        const double ms = double(t.nsecsElapsed()) / 1e6;
        g_samples[{kOursCpu, bytes}].push_back(threadCpuMs() - cpu);
        state.SetIterationTime(ms / 1000.0);
        g_samples[{kOurs, bytes}].push_back(ms);
        while (box.formatsPending())
            QCoreApplication::processEvents();
        g_samples[{kAllIn, bytes}].push_back(double(t.nsecsElapsed()) / 1e6);

        editor.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
        editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, utf8.constData());
        QCoreApplication::processEvents();
        t.start();
        cpu = threadCpuMs();
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        QCoreApplication::processEvents();
        g_samples[{kQsci, bytes}].push_back(double(t.nsecsElapsed()) / 1e6);
        g_samples[{kQsciCpu, bytes}].push_back(threadCpuMs() - cpu);
    }
    state.counters["chars"] = double(page.size());
}

void BM_Scan(benchmark::State &state)
{
    const int bytes = int(state.range(0));
    const QString &page = pageOf(bytes);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TagRuns runs = ScanTagRuns(page);
        benchmark::DoNotOptimize(runs);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        g_samples[{kScan, bytes}].push_back(ms);
    }
}

void registerAll()
{
    for (int size : kSizes) {
        const int reps = size >= 5 * 1024 * 1024 ? 5 : size >= 1024 * 1024 ? 7 : 15;
        benchmark::RegisterBenchmark("ColorTagsAndQScintilla", BM_ColorTagsAndQScintilla)->Arg(size)
            ->UseManualTime()->Iterations(reps)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Scan", BM_Scan)->Arg(size)->UseManualTime()
            ->Iterations(reps * 4)->Unit(benchmark::kMillisecond);
    }
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printTable()
{
    std::printf("\nMedians (ms) and ratios, one process, same text, ours and QScintilla in turn\n");
    std::printf("%-8s %12s %10s %12s %14s %12s %10s %16s %10s %10s %12s\n", "size", "ColorTags", "Scan",
                "QScintilla", "ours/QScint.", "ours/scan", "all in", "all in/QScint.", "CPU ours", "CPU QSci",
                "CPU ratio");
    for (int size : kSizes) {
        const double ours = median(g_samples[{kOurs, size}]);
        const double scan = median(g_samples[{kScan, size}]);
        const double qsci = median(g_samples[{kQsci, size}]);
        if (ours == 0 && scan == 0 && qsci == 0)
            continue;
        const QString label = size >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(size / (1024 * 1024))
                                                   : QStringLiteral("%1 KB").arg(size / 1024);
        const double all = median(g_samples[{kAllIn, size}]);
        const double oursCpu = median(g_samples[{kOursCpu, size}]);
        const double qsciCpu = median(g_samples[{kQsciCpu, size}]);
        std::printf("%-8s %12.2f %10.3f %12.2f %14.2f %12.1f %10.2f %16.2f %10.2f %10.2f %12.2f\n",
                    qPrintable(label), ours, scan, qsci, qsci > 0 ? ours / qsci : 0.0, scan > 0 ? ours / scan : 0.0,
                    all, qsci > 0 ? all / qsci : 0.0, oursCpu, qsciCpu, qsciCpu > 0 ? oursCpu / qsciCpu : 0.0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
