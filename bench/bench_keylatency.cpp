// A key typed from outside the program, through the window system and the
// input method, until its character is in the editor: what a typist waits
// for each key. Needs an X display with a window manager and xdotool; in a
// session of scripts/desktop-tests.sh it goes through that session's input
// method:
//   DESKTOP_COMMAND="build/bench/bench_keylatency" bash scripts/desktop-tests.sh build ibus
// once as the program sets the method up, once with IBUS_ENABLE_SYNC_MODE=0
// (or FCITX_QT_USE_SYNC=0 under fcitx5) for the asynchronous mode it would
// otherwise use. Counters: "median_us" and "p90_us" over the keys.
#include "bench/BenchSupport.h"
#include "app/display_check.h"
#include "platform/SrcBox.h"

#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double percentile(std::vector<double> v, double share)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t k = std::min(v.size() - 1, size_t(std::ceil(share * double(v.size()))) - 1);
    return v[k];
}

// Lets events run until done() holds, waking for each event rather than
// spinning, so that the wait takes no processor from the key's way.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(50);
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void BM_KeyFromOutside(benchmark::State &state)
{
    bench::MainWindow mw;
    K7Qmain &w = *mw.w;
    w.HtmFileOpen(mw.writePage("<html>\r\n"));
    w.activateWindow();
    bench::waitActive(&w);
    SrcBox *box = w.editor();
    box->setFocus();
    box->setSelStart(box->length());
    // One xdotool for all keys, reading them from its input as they come.
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("-")});
    if (!xdotool.waitForStarted(10000)) {
        state.SkipWithError("xdotool does not start");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const int before = box->length();
        QElapsedTimer t;
        t.start();
        xdotool.write("key a\n");
        xdotool.waitForBytesWritten(1000);
        if (!waitFor([&] { return box->length() > before; }, 5000)) {
            state.SkipWithError("the key did not reach the editor");
            break;
        }
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        times.push_back(s * 1e6);
        // Back to the same text, untimed.
        xdotool.write("key BackSpace\n");
        xdotool.waitForBytesWritten(1000);
        waitFor([&] { return box->length() == before; }, 5000);
        waitFor([] { return false; }, 20);   // the key's release and repaint done
    }
    xdotool.closeWriteChannel();
    xdotool.waitForFinished(5000);
    state.counters["median_us"] = percentile(times, 0.5);
    state.counters["p90_us"] = percentile(times, 0.9);
}

} // namespace

BENCHMARK(BM_KeyFromOutside)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

int main(int argc, char **argv)
{
    // As the program starts: the input method's mode before the application.
    quillonInputMethodKeysInOrder();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return bench::runBenchmarks(argc, argv);
}
