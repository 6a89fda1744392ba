// Colouring pass against its limits on generated Japanese pages:
//   ColorTags  - our pass on SrcBox, from the call until the editor takes
//                input again and has repainted (one round of events after)
//   all in     - from the call until the last run off screen has its format
//                (the editor takes input meanwhile)
//   Scan       - the pure scan that only computes the runs (the floor)
//   QScintilla - QScintilla's HTML lexer styling the whole document
// The summary table at the end gives medians and the two ratios.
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
enum Kind { kOurs, kScan, kQsci, kAllIn };

Context &context()
{
    static QTemporaryDir dir;
    static Context ctx(dir.path(), dir.path() + QStringLiteral("/Quillon.conf"));
    return ctx;
}

void BM_ColorTags(benchmark::State &state)
{
    const int bytes = int(state.range(0));
    const QString &page = pageOf(bytes);
    SrcBox box;
    box.resize(900, 700);
    box.show();
    Context &ctx = context();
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
        ColorTags(ctx, &box);
        QCoreApplication::processEvents();   // the repaint that follows
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        g_samples[{kOurs, bytes}].push_back(ms);
        while (box.formatsPending())
            QCoreApplication::processEvents();
        g_samples[{kAllIn, bytes}].push_back(double(t.nsecsElapsed()) / 1e6);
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

void BM_QScintillaHtml(benchmark::State &state)
{
    const int bytes = int(state.range(0));
    const QByteArray utf8 = pageOf(bytes).toUtf8();
    QsciScintilla editor;
    editor.setUtf8(true);
    QsciLexerHTML lexer;
    editor.setLexer(&lexer);
    editor.resize(900, 700);
    editor.show();
    for (auto _ : state) {
        editor.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
        editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, utf8.constData());
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        QCoreApplication::processEvents();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        g_samples[{kQsci, bytes}].push_back(ms);
    }
}

void registerAll()
{
    for (int size : kSizes) {
        const int reps = size >= 5 * 1024 * 1024 ? 5 : size >= 1024 * 1024 ? 7 : 15;
        benchmark::RegisterBenchmark("ColorTags", BM_ColorTags)->Arg(size)->UseManualTime()
            ->Iterations(reps)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Scan", BM_Scan)->Arg(size)->UseManualTime()
            ->Iterations(reps * 4)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("QScintillaHtml", BM_QScintillaHtml)->Arg(size)->UseManualTime()
            ->Iterations(reps)->Unit(benchmark::kMillisecond);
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
    std::printf("\nMedians (ms) and ratios, one process, same text\n");
    std::printf("%-8s %12s %10s %12s %14s %12s %10s %16s\n", "size", "ColorTags", "Scan", "QScintilla",
                "ours/QScint.", "ours/scan", "all in", "all in/QScint.");
    for (int size : kSizes) {
        const double ours = median(g_samples[{kOurs, size}]);
        const double scan = median(g_samples[{kScan, size}]);
        const double qsci = median(g_samples[{kQsci, size}]);
        if (ours == 0 && scan == 0 && qsci == 0)
            continue;
        const QString label = size >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(size / (1024 * 1024))
                                                   : QStringLiteral("%1 KB").arg(size / 1024);
        const double all = median(g_samples[{kAllIn, size}]);
        std::printf("%-8s %12.2f %10.3f %12.2f %14.2f %12.1f %10.2f %16.2f\n", qPrintable(label), ours, scan,
                    qsci, qsci > 0 ? ours / qsci : 0.0, scan > 0 ? ours / scan : 0.0, all,
                    qsci > 0 ? all / qsci : 0.0);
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
