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
//   placed - a bare view too, but put where ours ended before it reloads:
//          the engine keeps the place across a reload, so it lays out and
//          draws the same part of the page as ours, where the bare view at
//          the top draws the page's top (and may be done drawing before its
//          load ends)
//   scheme - for a page without a declaration, a plain QWebEngineView too,
//          but on a profile of its own that serves the page through the
//          labelling scheme, whatever its size (ours leaves large pages to
//          the browser's guess): what the engine's delivery through a
//          scheme handler costs by itself
// Each side is also timed until its window's next repaint after that end
// (a frame of the page on screen), or its end when no repaint follows
// within 200 ms.
// A page that declares its charset is shown from its file: URL, one without
// through the labelling scheme below 256 KB; the second argument picks which.
// They take turns, one F5 each per iteration, so that all meet the same
// load of a shared machine; between turns the views get 250 ms, untimed, to
// finish what they still do, which would otherwise fall into the next
// turn. Besides the time, the CPU time of this process
// (all its threads, the browser engine's own included) and of the engine's
// helper processes (the renderers) is taken per F5, and for ours the time
// until RrloadWab returned (our own share: the copy written, the reload
// asked for).
// With QUILLON_BENCH_TRACE set it also prints, per size and side, the
// median time of each step of the load (loadStarted, loadFinished, the
// caret's element shown, the next repaint) and where this thread spent the
// time: each event it handled, summed by receiver class and event type.
// Run it under X: xvfb-run -a build/bench/bench_preview
#include "bench/BenchSupport.h"
#include "bench/PageGen.h"
#include "bench/PreviewTiming.h"
#include "platform/Codec.h"
#include "platform/SrcBox.h"
#include "preview/Preview.h"
#include "preview/PreviewScheme.h"
#include "preview/webform.h"
#include "core/Context.h"
#include "core/CaretElement.h"
#include <QJsonArray>
#include <QJsonDocument>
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
#include <QComboBox>
#include <QLabel>
#include <QQuickWidget>
#include <QToolButton>
#include <QWebEngineScript>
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

using namespace previewtiming;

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


// With QUILLON_BENCH_TRAITS (a comma-separated list), more views take a turn
// after the placed one, each a plain view with one trait of ours, to find
// what makes our view's load slower:
//   win, winq, wintop - inside a window like the preview's (the top row's
//          controls, a hidden QQuickWidget but in winq, the view under the
//          top row but in wintop)
//   page   - a page class with our page's overrides
//   prof, profpage - a profile made as ours (off the record, memory cache,
//          the labelling scheme, our page settings), with our overrides too
//   world  - after each load a script in an isolated world that brings the
//          last element into view (and back to the top before the next)
//   worldmain - that script in the page's own world
//   walk, walkmain - that, reading every element's name first, as our
//          caret script does (walkmain in the page's own world)
//   bigsrc, bigwalk - world and walk with our caret's path passed in
//   own, ownworld, ownwalk - our own view, reloaded directly (no F5), bare
//          or with the world or walk script
// QUILLON_BENCH_NOFOLLOW puts the caret in the head before each F5, so the
// preview does not follow it; QUILLON_BENCH_ITERS sets the F5s per size.
class LikeOurPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
protected:
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    bool acceptNavigationRequest(const QUrl &, NavigationType, bool) override { return true; }
};

struct TraitView
{
    QByteArray name;
    QString file;
    std::unique_ptr<QWidget> window;
    QWebEngineView *view = nullptr;
    std::unique_ptr<QWebEngineProfile> profile;
    bool world = false;   // runs a script around each load, in an isolated world unless mainWorld
    bool walk = false;    // ... and reads every element's name, as ours once did
    bool mainWorld = false;
    bool bigsrc = false;   // the script carries the caret's whole path, as ours once did
};

struct Sample
{
    double ms = 0, cpuMs = 0, helpersMs = 0;
    double callMs = 0;   // ours: until RrloadWab returned (copy written, reload asked)
    // Until the window's first repaint after the end, or the end when none
    // came (framed false).
    double frameMs = 0;
    bool framed = false;
};
enum Side { Ours, Bare, Scheme, BareAtPlace };

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(bytes);
}

// A plain view's turn: its file gets the bytes, it reloads; the time, the
// CPU of this process and of the helpers until loadFinished; a turn that
// is traced is also timed until its window's next repaint. False when the
// view did not reload.
bool timedReload(QWebEngineView *view, const QString &file, const QByteArray &bytes, bool traced, Sample *s)
{
    const double cpu = processCpuMs(), helpers = helpersCpuMs();
    if (traced)
        traceBegin();
    QElapsedTimer t;
    t.start();
    writeFile(file, bytes);
    mark("written");
    view->reload();
    const bool loaded = waitLoaded(view);
    s->ms = double(t.nsecsElapsed()) / 1e6;
    s->cpuMs = processCpuMs() - cpu;
    s->helpersMs = helpersCpuMs() - helpers;
    if (loaded && traced) {
        s->framed = waitFrame(view);
        s->frameMs = s->framed ? double(t.nsecsElapsed()) / 1e6 : s->ms;
    }
    return loaded;
}
std::map<int, QByteArray> g_traitNames;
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

    // A bare view too, but reloaded while it shows the part of the page that
    // ours ended at (the engine keeps the place across a reload), so that it
    // lays out and draws the same part.
    const QString placedFile = dir.filePath(QStringLiteral("placed/page.htm"));
    QDir().mkpath(QFileInfo(placedFile).absolutePath());
    QFile::copy(copy, placedFile);
    QWebEngineView placed;
    placed.resize(preview->srcbox1->size());
    placed.move(preview->x() + 60, preview->y() + 60);
    placed.show();
    placed.load(QUrl::fromLocalFile(placedFile));
    if (!waitLoaded(&placed)) {
        state.SkipWithError("the placed bare view did not load");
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


    // The views with one trait of ours each (QUILLON_BENCH_TRAITS).
    std::vector<std::unique_ptr<TraitView>> traits;
    const QByteArrayList wanted = qgetenv("QUILLON_BENCH_TRAITS").split(',');
    int offset = 100;
    for (const QByteArray &name : wanted) {
        if (name.isEmpty())
            continue;
        auto tv = std::make_unique<TraitView>();
        tv->name = name;
        if (name == "own" || name == "ownworld" || name == "ownwalk") {
            tv->file = copy;
            tv->world = name != "own";
            tv->walk = name == "ownwalk";
            tv->view = preview->srcbox1;
            traits.push_back(std::move(tv));
            continue;
        }
        tv->file = dir.filePath(QString::fromLatin1("trait-" + name + "/page.htm"));
        QDir().mkpath(QFileInfo(tv->file).absolutePath());
        QFile::copy(copy, tv->file);
        if (name == "win" || name == "winq" || name == "wintop") {
            auto *win = new QWidget(nullptr, Qt::Window);
            win->setAttribute(Qt::WA_ShowWithoutActivating);
            if (name != "winq")
                (new QQuickWidget(win))->hide();
            auto *combo = new QComboBox(win);
            combo->setEditable(true);
            combo->addItems({QStringLiteral("320"), QStringLiteral("400")});
            combo->setGeometry(0, 0, 68, preview->srcbox1->y());
            auto *label = new QLabel(QStringLiteral("x"), win);
            label->setGeometry(140, 0, 200, preview->srcbox1->y());
            tv->view = new QWebEngineView(win);
            tv->view->move(0, name == "wintop" ? 0 : preview->srcbox1->y());
            tv->view->resize(preview->srcbox1->size());
            win->resize(preview->size());
            tv->window.reset(win);
        } else {
            tv->view = new QWebEngineView;
            tv->window.reset(tv->view);
            tv->view->resize(preview->srcbox1->size());
        }
        if (name == "page") {
            tv->view->setPage(new LikeOurPage(tv->view));
        } else if (name == "prof" || name == "profpage") {
            tv->profile = std::make_unique<QWebEngineProfile>();
            tv->profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
            tv->profile->installUrlSchemeHandler(PreviewScheme::name, new PreviewSchemeHandler(tv->profile.get()));
            QWebEnginePage *pg = name == "profpage" ? new LikeOurPage(tv->profile.get(), tv->view)
                                                    : new QWebEnginePage(tv->profile.get(), tv->view);
            pg->settings()->setDefaultTextEncoding(QStringLiteral("Shift_JIS"));
            pg->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
            pg->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
            tv->view->setPage(pg);
        } else if (name == "world") {
            tv->world = true;
        } else if (name == "bigsrc" || name == "bigwalk") {
            tv->world = true;
            tv->bigsrc = true;
            tv->walk = name == "bigwalk";
        } else if (name == "worldmain") {
            tv->world = true;
            tv->mainWorld = true;
        } else if (name == "walkmain") {
            tv->world = true;
            tv->walk = true;
            tv->mainWorld = true;
        } else if (name == "walk") {
            tv->world = true;
            tv->walk = true;
        }
        tv->window->move(preview->x() + offset, preview->y() + offset);
        offset += 20;
        tv->window->show();
        tv->view->load(QUrl::fromLocalFile(tv->file));
        if (!waitLoaded(tv->view)) {
            state.SkipWithError("a trait view did not load");
            return;
        }
        traits.push_back(std::move(tv));
    }
    std::fprintf(stderr, "sizes: ours view %dx%d window %dx%d dpr %.2f; bare %dx%d dpr %.2f; active %s\n",
                 preview->srcbox1->width(), preview->srcbox1->height(), preview->width(), preview->height(),
                 preview->srcbox1->devicePixelRatioF(), bare.width(), bare.height(), bare.devicePixelRatioF(),
                 QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");

    // Phases of each load, for the trace.
    QObject marks;
    QObject::connect(preview->srcbox1, &QWebEngineView::loadStarted, &marks, [] { mark("loadStarted"); });
    QObject::connect(preview->srcbox1, &QWebEngineView::loadFinished, &marks, [] { mark("loadFinished, our handler run"); });
    QObject::connect(preview, &webform::caretShown, &marks, [](bool, bool scrolled) {
        mark(scrolled ? "caretShown, scrolled there" : "caretShown, in view already");
    });
    QObject::connect(&bare, &QWebEngineView::loadStarted, &marks, [] { mark("loadStarted"); });
    QObject::connect(&bare, &QWebEngineView::loadFinished, &marks, [] { mark("loadFinished"); });
    QObject::connect(&placed, &QWebEngineView::loadStarted, &marks, [] { mark("loadStarted"); });
    QObject::connect(&placed, &QWebEngineView::loadFinished, &marks, [] { mark("loadFinished"); });
    QObject::connect(preview->srcbox1->page(), &QWebEnginePage::loadProgress, &marks, [](int p) {
        if (p == 100)
            mark("loadProgress 100");
    });

    int n = 0;
    for (auto _ : state) {
        // An edit near the end of the page, as an author makes between F5s.
        state.PauseTiming();
        w.editor()->setSelStart(w.editor()->length() - 20);
        w.editor()->replaceSel(QStringLiteral("<!--%1-->").arg(++n));
        if (qEnvironmentVariableIsSet("QUILLON_BENCH_NOFOLLOW"))
            w.editor()->setSelStart(0);
        bool atTop = false;
        preview->srcbox1->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 0)"),
                                                [&](const QVariant &) { atTop = true; });
        if (!QTest::qWaitFor([&] { return atTop; }, 60000)) {
            state.SkipWithError("the preview did not scroll to its top");
            break;
        }
        bool shown = false;
        const auto c = QObject::connect(preview, &webform::caretShown, [&](bool, bool) { shown = true; });
        settle();
        state.ResumeTiming();

        Sample ours;
        double cpu = processCpuMs(), helpers = helpersCpuMs();
        QElapsedTimer t;
        traceBegin();
        t.start();
        w.RrloadWab();
        ours.callMs = double(t.nsecsElapsed()) / 1e6;
        mark("RrloadWab returned");
        const bool loaded = waitCaretShown(preview, shown);
        QObject::disconnect(c);
        ours.ms = double(t.nsecsElapsed()) / 1e6;
        ours.cpuMs = processCpuMs() - cpu;
        ours.helpersMs = helpersCpuMs() - helpers;
        if (!loaded) {
            state.SkipWithError("the preview did not reload");
            break;
        }
        ours.framed = waitFrame(preview);
        ours.frameMs = ours.framed ? double(t.nsecsElapsed()) / 1e6 : ours.ms;
        traceEnd({bytes, declared, Ours});
        state.SetIterationTime(ours.ms / 1000.0);
        g_samples[{bytes, declared, Ours}].push_back(ours);

        state.PauseTiming();
        QFile in(copy);
        in.open(QIODevice::ReadOnly);
        const QByteArray same = in.readAll();
        settle();
        state.ResumeTiming();

        Sample peer;
        if (!timedReload(&bare, bareFile, same, true, &peer)) {
            state.SkipWithError("the bare view did not reload");
            break;
        }
        traceEnd({bytes, declared, Bare});
        g_samples[{bytes, declared, Bare}].push_back(peer);

        // The placed bare view goes to where ours ended.
        state.PauseTiming();
        QVariant y;
        preview->srcbox1->page()->runJavaScript(QStringLiteral("window.scrollY"), [&](const QVariant &v) { y = v; });
        bool there = QTest::qWaitFor([&] { return y.isValid(); }, 60000);
        QVariant placedY;
        placed.page()->runJavaScript(QStringLiteral("window.scrollTo(0, %1); window.scrollY").arg(y.toDouble()),
                                     [&](const QVariant &v) { placedY = v; });
        there = there && QTest::qWaitFor([&] { return placedY.isValid(); }, 60000);
        settle();
        state.ResumeTiming();
        if (!there) {
            state.SkipWithError("the placed bare view did not scroll");
            break;
        }
        Sample atPlace;
        if (!timedReload(&placed, placedFile, same, true, &atPlace)) {
            state.SkipWithError("the placed bare view did not reload");
            break;
        }
        traceEnd({bytes, declared, BareAtPlace});
        g_samples[{bytes, declared, BareAtPlace}].push_back(atPlace);


        for (size_t ti = 0; ti < traits.size(); ++ti) {
            TraitView &tv = *traits[ti];
            state.PauseTiming();
            bool top = false;
            tv.view->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 0)"), [&](const QVariant &) { top = true; });
            if (!QTest::qWaitFor([&] { return top; }, 60000)) {
                state.SkipWithError("a trait view did not scroll to its top");
                break;
            }
            settle();
            state.ResumeTiming();
            Sample ts;
            traceBegin();
            cpu = processCpuMs();
            helpers = helpersCpuMs();
            t.start();
            writeFile(tv.file, same);
            tv.view->reload();
            bool ok = waitLoaded(tv.view);
            mark("trait loadFinished");
            if (ok && tv.world && tv.bigsrc) {
                bool done = false;
                const CaretElement ce = FindCaretElement(w.editor()->text(), w.editor()->length() - 20);
                const QString pathJson = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ce.path)).toJson(QJsonDocument::Compact));
                const QString body = tv.walk ? QStringLiteral("var n=0;for(var i=0;i<e.length;++i)if(e[i].localName===path[i])++n;") : QString();
                tv.view->page()->runJavaScript(
                    QStringLiteral("(function(path){var e=document.body.getElementsByTagName('*');") + body
                        + QStringLiteral("var l=e[e.length-1];var r=l.getBoundingClientRect();window.scrollTo(0, window.scrollY+r.top-100);return path.length;})(%1)").arg(pathJson),
                    QWebEngineScript::ApplicationWorld, [&](const QVariant &) { done = true; });
                ok = QTest::qWaitFor([&] { return done; }, 60000);
            } else if (ok && tv.world) {
                bool done = false;
                tv.view->page()->runJavaScript(tv.walk ?
                    QStringLiteral("(function(){var e=document.body.getElementsByTagName('*');var n=0;for(var i=0;i<e.length;++i)if(e[i].localName==='zz')++n;var l=e[e.length-1];"
                                   "var r=l.getBoundingClientRect();window.scrollTo(0, window.scrollY+r.top-100);return [n,e.length];})()") :
                    QStringLiteral("(function(){var e=document.body.getElementsByTagName('*');var l=e[e.length-1];"
                                   "var r=l.getBoundingClientRect();window.scrollTo(0, window.scrollY+r.top-100);return e.length;})()"),
                    tv.mainWorld ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld, [&](const QVariant &) { done = true; });
                ok = QTest::qWaitFor([&] { return done; }, 60000);
            }
            ts.ms = double(t.nsecsElapsed()) / 1e6;
            traceEnd({bytes, declared, 100 + int(ti)});
            ts.cpuMs = processCpuMs() - cpu;
            ts.helpersMs = helpersCpuMs() - helpers;
            if (!ok) {
                state.SkipWithError("a trait view did not reload");
                break;
            }
            g_samples[{bytes, declared, 100 + int(ti)}].push_back(ts);
            g_traitNames[100 + int(ti)] = tv.name;
        }

        if (!schemeView)
            continue;
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        Sample served;
        if (!timedReload(schemeView.get(), schemeFile, same, false, &served)) {
            state.SkipWithError("the scheme's view did not reload");
            break;
        }
        g_samples[{bytes, declared, Scheme}].push_back(served);
    }
    state.counters["bytes"] = double(QFile(copy).size());
}

double medianOf(const std::vector<Sample> &s, double Sample::*field)
{
    std::vector<double> v;
    for (const Sample &x : s)
        v.push_back(x.*field);
    return median(v);
}

int framedCount(const std::vector<Sample> &s)
{
    return int(std::count_if(s.begin(), s.end(), [](const Sample &x) { return x.framed; }));
}

void printTable()
{
    std::printf("\nMedians per F5 (ms), one process, ours and the bare view in turn (%s)\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("%-16s %10s %10s %10s %12s %12s %14s %14s %12s %12s %12s %10s\n", "size", "ours", "bare", "ratio",
                "CPU ours", "CPU bare", "helpers ours", "helpers bare", "ours' call", "ours+frame", "bare+frame",
                "ratio");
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
        const double of = medianOf(o, &Sample::frameMs), bf = medianOf(b, &Sample::frameMs);
        std::printf("%-16s %10.1f %10.1f %10.2f %12.1f %12.1f %14.1f %14.1f %12.1f %12.1f %12.1f %10.2f\n",
                    qPrintable(label), om, bm, bm > 0 ? om / bm : 0.0, medianOf(o, &Sample::cpuMs),
                    medianOf(b, &Sample::cpuMs), medianOf(o, &Sample::helpersMs), medianOf(b, &Sample::helpersMs),
                    medianOf(o, &Sample::callMs), of, bf, bf > 0 ? of / bf : 0.0);
    }
    std::printf("\nA bare view reloaded at the place ours ended at (ms)\n");
    std::printf("%-16s %10s %10s %10s %12s %12s %10s %16s\n", "size", "ours", "placed", "ratio", "ours+frame",
                "placed+frame", "ratio", "repainted o/b/p");
    for (const auto &[key, o] : samples) {
        const auto &[bytes, declared, side] = key;
        const auto p = samples.find({bytes, declared, BareAtPlace});
        if (side != Ours || o.empty() || p == samples.end() || p->second.empty())
            continue;
        const QString label = (bytes >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(bytes / (1024 * 1024))
                                                     : QStringLiteral("%1 KB").arg(bytes / 1024))
                              + (declared ? QString() : QStringLiteral(" no META"));
        const double om = medianOf(o, &Sample::ms), pm = medianOf(p->second, &Sample::ms);
        const double of = medianOf(o, &Sample::frameMs), pf = medianOf(p->second, &Sample::frameMs);
        const auto b = samples.find({bytes, declared, Bare});
        std::printf("%-16s %10.1f %10.1f %10.2f %12.1f %12.1f %10.2f %10d/%d/%d\n", qPrintable(label), om, pm,
                    pm > 0 ? om / pm : 0.0, of, pf, pf > 0 ? of / pf : 0.0, framedCount(o),
                    b == samples.end() ? 0 : framedCount(b->second), framedCount(p->second));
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

    std::printf("\nViews with one trait of ours (ms)\n");
    for (const auto &[key, tvs] : samples) {
        const auto &[bytes, declared, side] = key;
        if (side < 100 || tvs.empty())
            continue;
        const auto o = samples.find({bytes, declared, Ours});
        const auto b = samples.find({bytes, declared, Bare});
        const double tm = medianOf(tvs, &Sample::ms), bm = medianOf(b->second, &Sample::ms), om = medianOf(o->second, &Sample::ms);
        std::printf("%8d %d %-10s %10.1f bare %10.1f ours %10.1f  t/bare %.2f ours/t %.2f  helpers t %.0f bare %.0f ours %.0f\n",
                    bytes, int(declared), g_traitNames[side].constData(), tm, bm, om, tm / bm, om / tm,
                    medianOf(tvs, &Sample::helpersMs), medianOf(b->second, &Sample::helpersMs), medianOf(o->second, &Sample::helpersMs));
    }
}

void printTrace()
{
    for (const auto &[key, t] : g_traces) {
        const auto &[bytes, declared, side] = key;
        std::printf("\nTrace, %d bytes%s, %s: medians over %d F5s (ms)\n", bytes, declared ? "" : " no META",
                    side >= 100 ? g_traitNames[side].constData() : side == Ours ? "ours" : side == Bare ? "bare" : side == Scheme ? "scheme" : "bare at the place", t.runs);
        std::vector<std::pair<double, QByteArray>> marks;
        for (const auto &[what, v] : t.marks)
            marks.emplace_back(median(v), what);
        std::sort(marks.begin(), marks.end());
        for (const auto &[at, what] : marks)
            std::printf("  at %7.2f  %s\n", at, what.constData());
        std::vector<std::pair<double, QByteArray>> spans;
        for (const auto &[what, v] : t.spans) {
            std::vector<double> all = v;
            all.resize(size_t(t.runs), 0.0);
            double sum = 0;
            for (double x : all)
                sum += x;
            spans.emplace_back(sum / t.runs, what);
        }
        std::sort(spans.begin(), spans.end(), std::greater<>());
        for (size_t i = 0; i < spans.size() && i < 16; ++i)
            std::printf("  mean %7.2f  %s\n", spans[i].first, spans[i].second.constData());
    }
}

} // namespace

BENCHMARK(BM_PreviewF5)->ArgNames({"bytes", "declared"})
    ->Args({6 * 1024, 1})->Args({100 * 1024, 1})->Args({1024 * 1024, 1})
    ->Args({100 * 1024, 0})->Args({1024 * 1024, 0})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(qEnvironmentVariableIsSet("QUILLON_BENCH_ITERS") ? qEnvironmentVariableIntValue("QUILLON_BENCH_ITERS") : 30);

int main(int argc, char **argv)
{
    g_tracing = qEnvironmentVariableIsSet("QUILLON_BENCH_TRACE");
    TracingApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    printTrace();
    return 0;
}
