// F5 to the preview's loadFinished, against a bare QWebEngineView in the
// same process that reloads the same bytes from a file.
//   ours - the main window with a Shift_JIS page of about the given size
//          open and edited: RrloadWab (the preview copy written from the
//          editor's text, the preview reloaded) until the preview has
//          scrolled to the caret's element near the end of the page (it is
//          put back at the top before each F5)
//   bare - a plain QWebEngineView showing a file: URL; the same bytes that
//          ours wrote are written to its file, then reload() until
//          loadFinished
//   scheme - for a page without a declaration, a plain QWebEngineView too,
//          but on a profile of its own that serves the page through the
//          labelling scheme, whatever its size (ours leaves large pages to
//          the browser's guess): what the engine's delivery through a
//          scheme handler costs by itself
// A page that declares its charset is shown from its file: URL, one without
// through the labelling scheme; the second argument picks which.
// They take turns, one F5 each per iteration, so that both meet the same
// load of a shared machine. Besides the time, the CPU time of this process
// (all its threads, the browser engine's own included) and of the engine's
// helper processes (the renderers) is taken per F5, and for ours the time
// until RrloadWab returned (our own share: the copy written, the reload
// asked for).
// Run it under X: xvfb-run -a build/bench/bench_preview
#include "bench/BenchSupport.h"
#include "bench/PageGen.h"
#include "platform/Codec.h"
#include "platform/SrcBox.h"
#include "preview/Preview.h"
#include "preview/PreviewScheme.h"
#include "preview/webform.h"
#include "core/Context.h"
#include "shell/K7Qmain.h"
#include "shell/K7Qmodule.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

bool waitLoaded(QWebEngineView *view)
{
    QEventLoop loop;
    bool ok = false;
    auto c = QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&](bool done) {
        ok = done;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return ok;
}

// Until the preview has brought the caret's element into view (or found it
// in view) after the load that armed is waiting for. An event loop, not
// QTest::qWaitFor: that sleeps 10 ms between rounds of events, and the
// engine's browser side runs on this thread, so every message of a load
// would wait (a 6 KB reload took 2 s that way).
bool waitCaretShown(webform *preview, const bool &shown)
{
    if (shown)
        return true;
    QEventLoop loop;
    const auto c = QObject::connect(preview, &webform::caretShown, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return shown;
}

double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3
           + (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}

// CPU time of every process below this one (the engine's renderers and
// its other helpers), from /proc.
double helpersCpuMs()
{
    std::map<int, std::pair<int, double>> procs;   // pid -> parent, CPU ms
    const long tick = sysconf(_SC_CLK_TCK);
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = name.toInt(&isPid);
        if (!isPid)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        // Fields after the command name in parentheses: state ppid ... utime(14) stime(15).
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            continue;
        procs[pid] = {fields.at(1).toInt(), (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1e3 / double(tick)};
    }
    const int self = int(getpid());
    double sum = 0;
    for (const auto &[pid, info] : procs) {
        for (int p = info.first; p > 1; p = procs.count(p) ? procs[p].first : 0) {
            if (p == self) {
                sum += info.second;
                break;
            }
        }
    }
    return sum;
}

struct Sample
{
    double ms = 0, cpuMs = 0, helpersMs = 0;
    double callMs = 0;   // ours: until RrloadWab returned (copy written, reload asked)
};
enum Side { Ours, Bare, Scheme };
std::map<std::tuple<int, bool, int>, std::vector<Sample>> g_samples;   // (bytes, declared, side)

// A page of about `bytes` bytes in Shift_JIS, with or without its META.
QString pageOf(qint64 bytes, bool declared)
{
    QString text = PageGen().page(int(bytes));
    if (!declared) {
        const qsizetype meta = text.indexOf(QLatin1String("<META"));
        text.remove(meta, text.indexOf(QLatin1Char('\n'), meta) + 1 - meta);
    }
    while (Codec::encode(text).size() > bytes)
        text.chop(text.size() / 50 + 1);
    return text;
}

void BM_PreviewF5(benchmark::State &state)
{
    const int bytes = int(state.range(0));
    const bool declared = state.range(1) != 0;
    bench::MainWindow mw;
    const QTemporaryDir &dir = mw.dir;
    Context &ctx = *mw.ctx;
    K7Qmain &w = *mw.w;
    const QString page = mw.writePage(Codec::encode(pageOf(bytes, declared)));
    webform *preview = PreviewWindow(ctx, mw.windows);
    w.HtmFileOpen(page);
    if (!waitLoaded(preview->srcbox1)) {
        state.SkipWithError("the preview did not load");
        return;
    }
    const QString copy = w.previewCopyPath();

    // The bare peer, beside ours, showing a file of its own.
    const QString bareFile = dir.filePath(QStringLiteral("bare/page.htm"));
    QDir().mkpath(QFileInfo(bareFile).absolutePath());
    QFile::copy(copy, bareFile);
    QWebEngineView bare;
    bare.resize(preview->srcbox1->size());
    bare.move(preview->x() + 40, preview->y() + 40);
    bare.show();
    bare.load(QUrl::fromLocalFile(bareFile));
    if (!waitLoaded(&bare)) {
        state.SkipWithError("the bare view did not load");
        return;
    }

    // The engine's own cost of a scheme handler, where ours uses one.
    const QString schemeFile = dir.filePath(QStringLiteral("scheme/page.htm"));
    QWebEngineProfile schemeProfile;
    std::unique_ptr<QWebEngineView> schemeView;
    if (!declared) {
        QDir().mkpath(QFileInfo(schemeFile).absolutePath());
        QFile::copy(copy, schemeFile);
        schemeProfile.installUrlSchemeHandler(PreviewScheme::name, new PreviewSchemeHandler(&schemeProfile));
        schemeView = std::make_unique<QWebEngineView>();
        schemeView->setPage(new QWebEnginePage(&schemeProfile, schemeView.get()));
        schemeView->page()->settings()->setDefaultTextEncoding(QStringLiteral("Shift_JIS"));
        schemeView->resize(preview->srcbox1->size());
        schemeView->move(preview->x() + 80, preview->y() + 80);
        schemeView->show();
        QUrl labelled;   // whatever its size: urlForPath leaves large pages to the browser's guess
        labelled.setScheme(QString::fromLatin1(PreviewScheme::name));
        labelled.setPath(schemeFile);
        schemeView->load(labelled);
        if (!waitLoaded(schemeView.get()) || schemeView->url().scheme() != QLatin1String(PreviewScheme::name)) {
            state.SkipWithError("the scheme's view did not load through the scheme");
            return;
        }
    }

    int n = 0;
    for (auto _ : state) {
        // An edit near the end of the page, as an author makes between F5s.
        state.PauseTiming();
        w.editor()->setSelStart(w.editor()->length() - 20);
        w.editor()->replaceSel(QStringLiteral("<!--%1-->").arg(++n));
        bool atTop = false;
        preview->srcbox1->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 0)"),
                                                [&](const QVariant &) { atTop = true; });
        if (!QTest::qWaitFor([&] { return atTop; }, 60000)) {
            state.SkipWithError("the preview did not scroll to its top");
            break;
        }
        bool shown = false;
        const auto c = QObject::connect(preview, &webform::caretShown, [&](bool, bool) { shown = true; });
        QCoreApplication::processEvents();
        state.ResumeTiming();

        Sample ours;
        double cpu = processCpuMs(), helpers = helpersCpuMs();
        QElapsedTimer t;
        t.start();
        w.RrloadWab();
        ours.callMs = double(t.nsecsElapsed()) / 1e6;
        const bool loaded = waitCaretShown(preview, shown);
        QObject::disconnect(c);
        ours.ms = double(t.nsecsElapsed()) / 1e6;
        ours.cpuMs = processCpuMs() - cpu;
        ours.helpersMs = helpersCpuMs() - helpers;
        if (!loaded) {
            state.SkipWithError("the preview did not reload");
            break;
        }
        state.SetIterationTime(ours.ms / 1000.0);
        g_samples[{bytes, declared, Ours}].push_back(ours);

        state.PauseTiming();
        QFile in(copy);
        in.open(QIODevice::ReadOnly);
        const QByteArray same = in.readAll();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        Sample peer;
        cpu = processCpuMs();
        helpers = helpersCpuMs();
        t.start();
        {
            QFile out(bareFile);
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            out.write(same);
        }
        bare.reload();
        const bool bareLoaded = waitLoaded(&bare);
        peer.ms = double(t.nsecsElapsed()) / 1e6;
        peer.cpuMs = processCpuMs() - cpu;
        peer.helpersMs = helpersCpuMs() - helpers;
        if (!bareLoaded) {
            state.SkipWithError("the bare view did not reload");
            break;
        }
        g_samples[{bytes, declared, Bare}].push_back(peer);

        if (!schemeView)
            continue;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        Sample served;
        cpu = processCpuMs();
        helpers = helpersCpuMs();
        t.start();
        {
            QFile out(schemeFile);
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            out.write(same);
        }
        schemeView->reload();
        const bool schemeLoaded = waitLoaded(schemeView.get());
        served.ms = double(t.nsecsElapsed()) / 1e6;
        served.cpuMs = processCpuMs() - cpu;
        served.helpersMs = helpersCpuMs() - helpers;
        if (!schemeLoaded) {
            state.SkipWithError("the scheme's view did not reload");
            break;
        }
        g_samples[{bytes, declared, Scheme}].push_back(served);
    }
    state.counters["bytes"] = double(QFile(copy).size());
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t k = v.size();
    return k % 2 ? v[k / 2] : (v[k / 2 - 1] + v[k / 2]) / 2;
}

double medianOf(const std::vector<Sample> &s, double Sample::*field)
{
    std::vector<double> v;
    for (const Sample &x : s)
        v.push_back(x.*field);
    return median(v);
}

void printTable()
{
    std::printf("\nMedians per F5 (ms), one process, ours and the bare view in turn (%s)\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("%-16s %10s %10s %10s %12s %12s %14s %14s %12s\n", "size", "ours", "bare", "ratio", "CPU ours",
                "CPU bare", "helpers ours", "helpers bare", "ours' call");
    const auto &samples = g_samples;
    for (const auto &[key, o] : samples) {
        const auto &[bytes, declared, side] = key;
        if (side != Ours)
            continue;
        const auto peer = samples.find({bytes, declared, Bare});
        if (o.empty() || peer == samples.end() || peer->second.empty())
            continue;
        const auto &b = peer->second;
        const QString label = (bytes >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(bytes / (1024 * 1024))
                                                     : QStringLiteral("%1 KB").arg(bytes / 1024))
                              + (declared ? QString() : QStringLiteral(" no META"));
        const double om = medianOf(o, &Sample::ms), bm = medianOf(b, &Sample::ms);
        std::printf("%-16s %10.1f %10.1f %10.2f %12.1f %12.1f %14.1f %14.1f %12.1f\n", qPrintable(label), om, bm,
                    bm > 0 ? om / bm : 0.0, medianOf(o, &Sample::cpuMs), medianOf(b, &Sample::cpuMs),
                    medianOf(o, &Sample::helpersMs), medianOf(b, &Sample::helpersMs), medianOf(o, &Sample::callMs));
    }
    std::printf("\nPages without a declaration: a plain view through the scheme handler (ms)\n");
    std::printf("%-16s %10s %10s %10s %12s %12s %14s\n", "size", "scheme", "bare", "sch/bare", "ours/sch",
                "CPU scheme", "helpers sch");
    for (const auto &[key, sv] : samples) {
        const auto &[bytes, declared, side] = key;
        if (side != Scheme || sv.empty())
            continue;
        const auto o = samples.find({bytes, declared, Ours});
        const auto b = samples.find({bytes, declared, Bare});
        if (o == samples.end() || b == samples.end() || o->second.empty() || b->second.empty())
            continue;
        const QString label = (bytes >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(bytes / (1024 * 1024))
                                                     : QStringLiteral("%1 KB").arg(bytes / 1024))
                              + QStringLiteral(" no META");
        const double sm = medianOf(sv, &Sample::ms), bm = medianOf(b->second, &Sample::ms),
                     om = medianOf(o->second, &Sample::ms);
        std::printf("%-16s %10.1f %10.1f %10.2f %12.2f %12.1f %14.1f\n", qPrintable(label), sm, bm, bm > 0 ? sm / bm : 0.0,
                    sm > 0 ? om / sm : 0.0, medianOf(sv, &Sample::cpuMs), medianOf(sv, &Sample::helpersMs));
    }
}

} // namespace

BENCHMARK(BM_PreviewF5)->ArgNames({"bytes", "declared"})
    ->Args({6 * 1024, 1})->Args({100 * 1024, 1})->Args({1024 * 1024, 1})
    ->Args({100 * 1024, 0})->Args({1024 * 1024, 0})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
