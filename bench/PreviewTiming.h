#pragma once
// What bench_preview measures with, apart from the views themselves: an
// application that times every event this thread handles (the engine's
// browser side runs here too) and waits for a window's next repaint, the
// marks along each F5, the waits, and the CPU time of this process and of
// the engine's helper processes.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>
#include <algorithm>
#include <map>
#include <sys/resource.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace previewtiming {

// With QUILLON_BENCH_TRACE set: where each F5's time goes on this thread
// (the engine's browser side runs here too). Every event this thread
// handles is timed, from the outermost dispatch, and summed per receiver
// class and event type; marks along the load give its phases.
inline bool g_tracing = false;
inline QElapsedTimer g_clock;
inline std::map<QByteArray, double> g_spans;   // receiver class/event type -> ms, this F5
inline std::vector<std::pair<const char *, double>> g_marks;

inline void mark(const char *what)
{
    if (g_tracing)
        g_marks.emplace_back(what, double(g_clock.nsecsElapsed()) / 1e6);
}

// The window whose next repaint is waited for: a window of the engine's
// views repaints when a frame of the page has come, and is on screen once
// that repaint is done.
inline QWidget *g_frameWindow = nullptr;
inline QEventLoop *g_frameLoop = nullptr;
inline bool g_framed = false;

class TracingApp : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *e) override
    {
        if (g_frameWindow && receiver == g_frameWindow && e->type() == QEvent::UpdateRequest) {
            const bool r = tracedNotify(receiver, e);
            g_framed = true;
            if (g_frameLoop)
                g_frameLoop->quit();
            return r;
        }
        return tracedNotify(receiver, e);
    }

private:
    bool tracedNotify(QObject *receiver, QEvent *e)
    {
        if (!g_tracing || m_depth > 0) {
            ++m_depth;
            const bool r = QApplication::notify(receiver, e);
            --m_depth;
            return r;
        }
        QByteArray key = QByteArray(receiver->metaObject()->className()) + '/' + QByteArray::number(int(e->type()));
        QElapsedTimer t;
        t.start();
        ++m_depth;
        const bool r = QApplication::notify(receiver, e);
        --m_depth;
        g_spans[key] += double(t.nsecsElapsed()) / 1e6;
        return r;
    }

    int m_depth = 0;
};

// Until window has repainted once from now on; false when it did not
// within 200 ms: it had nothing more to draw (a view draws a large page
// while it still loads, and one that stays at the top may be done before
// its load ends).
inline bool waitFrame(QWidget *window)
{
    g_frameWindow = window;
    g_framed = false;
    QEventLoop loop;
    g_frameLoop = &loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    g_frameLoop = nullptr;
    g_frameWindow = nullptr;
    mark("next frame");
    return g_framed;
}

struct Trace
{
    std::map<QByteArray, std::vector<double>> spans;   // key -> ms per F5
    std::map<QByteArray, std::vector<double>> marks;   // phase -> ms from the F5's start
    int runs = 0;
};
inline std::map<std::tuple<int, bool, int>, Trace> g_traces;   // (bytes, declared, side)

inline void traceBegin()
{
    if (!g_tracing)
        return;
    g_spans.clear();
    g_marks.clear();
    g_clock.start();
}

inline void traceEnd(const std::tuple<int, bool, int> &key)
{
    if (!g_tracing)
        return;
    Trace &t = g_traces[key];
    const double total = double(g_clock.nsecsElapsed()) / 1e6;
    double busy = 0;
    for (const auto &[k, ms] : g_spans)
        busy += ms;
    g_spans["(all events)"] = busy;
    g_spans["(waiting)"] = total - busy;
    // Keys missing from an F5 count as 0 there.
    for (auto &[k, v] : t.spans)
        if (!g_spans.count(k))
            v.push_back(0);
    for (const auto &[k, ms] : g_spans) {
        auto &v = t.spans[k];
        v.resize(size_t(t.runs), 0.0);
        v.push_back(ms);
    }
    // The first time of each mark in this F5 (a signal may come twice).
    std::map<QByteArray, double> first;
    for (const auto &[what, at] : g_marks)
        first.emplace(what, at);
    for (const auto &[what, at] : first)
        t.marks[what].push_back(at);
    t.marks["end"].push_back(total);
    ++t.runs;
}

inline bool waitLoaded(QWebEngineView *view)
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

// Lets the views finish what they still do after a turn (the engine
// rasterises around what it has shown, on a thread all the views share),
// so that it does not fall into the next view's turn. Not timed.
inline void settle()
{
    QEventLoop loop;
    QTimer::singleShot(250, &loop, &QEventLoop::quit);
    loop.exec();
}

inline double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3
           + (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}

// CPU time of every process below this one (the engine's renderers and
// its other helpers), from /proc.
inline double helpersCpuMs()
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

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t k = v.size();
    return k % 2 ? v[k / 2] : (v[k / 2 - 1] + v[k / 2]) / 2;
}

} // namespace previewtiming
