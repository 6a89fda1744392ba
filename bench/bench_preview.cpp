// F5 to the preview's loadFinished: the preview copy rewritten from the
// editor's text and the web engine reloading it, for a page of about the
// given size in Shift_JIS bytes.
#include "bench/pagegen.h"
#include "platform/Codec.h"
#include "preview/Preview.h"
#include "preview/webform.h"
#include "core/Context.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <benchmark/benchmark.h>

static bool waitLoaded(QWebEngineView *view)
{
    QEventLoop loop;
    bool ok = false;
    auto c = QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&](bool) { ok = true; loop.quit(); });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return ok;
}

static void BM_PreviewF5ToLoaded(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString copy = dir.path() + QStringLiteral("/vanttmppage.htm");
    QString text = generatePage(int(state.range(0)));
    while (Codec::encode(text).size() > state.range(0))
        text.chop(text.size() / 50 + 1);
    {
        QFile f(copy);
        f.open(QIODevice::WriteOnly);
        f.write(Codec::encode(text) + "\r\n");
    }
    Context ctx(dir.path(), dir.path() + QStringLiteral("/q.conf"));
    QLabel label2;
    int n = 0;
    PreviewHost host;
    host.copyPath = copy;
    host.pageText = [&] { return text; };
    host.writePage = [&](const QString &path) {
        QFile f(path);
        const QByteArray bytes = Codec::encode(text + QStringLiteral("\r\n"));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    host.Label2 = &label2;
    webform *w = PreviewWindow(ctx);
    w->navigate(copy);
    if (!waitLoaded(w->srcbox1)) {
        state.SkipWithError("the preview did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        text.replace(text.size() - 7, 0, QStringLiteral("<!--%1-->").arg(++n));   // an edit
        state.ResumeTiming();
        PreviewRrloadWab(ctx, host);
        if (!waitLoaded(w->srcbox1)) {
            state.SkipWithError("the preview did not reload");
            break;
        }
    }
    state.counters["bytes"] = double(QFile(copy).size());
    delete w;
}
BENCHMARK(BM_PreviewF5ToLoaded)->Arg(100 * 1024)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
