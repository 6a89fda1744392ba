#pragma once
// What the benchmarks that drive the real main window share: the window over
// a program folder of its own, keys sent as the window system sends them,
// and main().
#include "core/Context.h"
#include "core/FeatureWindows.h"
#include "preview/webform.h"
#include "shell/K7Qmain.h"
#include "shell/K7Qmodule.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace bench {

// Key press and release as the window system delivers them to the focus.
inline void sendKey(QWidget *w, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

inline void waitActive(QWidget *w)
{
    QElapsedTimer t;
    t.start();
    while (!w->isActiveWindow() && t.elapsed() < 5000)
        QCoreApplication::processEvents();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// The main window over a temporary program folder with no stored settings
// and recovery copies of its own (edited pages must not leave copies in the
// user's folder, to be offered at the next real start), loaded and shown as
// the program starts it. fillFolder, where given, puts
// files into the folder before the window loads.
struct MainWindow
{
    QTemporaryDir dir;
    std::unique_ptr<Context> ctx;
    // The feature windows, owned here as the program's start owns them:
    // they outlive the main window.
    FeatureWindows windows;
    std::unique_ptr<K7Qmain> w;

    explicit MainWindow(const std::function<void(const QTemporaryDir &)> &fillFolder = {})
    {
        if (fillFolder)
            fillFolder(dir);
        ctx = std::make_unique<Context>(dir.path(), dir.filePath(QStringLiteral("q.conf")));
        ctx->recoveryFolder = dir.filePath(QStringLiteral("recovery"));
        // Ending the program only marks the context here: a quit would stop
        // the event loops the benchmarks wait in.
        Context *raw = ctx.get();
        ctx->endProcess = [raw] { raw->ended = true; };
        LoadDisplayColors(*ctx);
        w = std::make_unique<K7Qmain>(*ctx, windows);
        w->Load();
        w->show();
    }

    MainWindow(const MainWindow &) = delete;
    MainWindow &operator=(const MainWindow &) = delete;

    // The preview goes first, as at the program's end: its web page must not
    // outlive the profile the main window's context owns.
    ~MainWindow()
    {
        if (w)
            w->currentPage().setEditFrg(0);
        delete windows.webformWin.data();
        w.reset();
    }

    // Writes page.htm into the program folder; its path.
    QString writePage(const QByteArray &bytes) const
    {
        const QString path = dir.filePath(QStringLiteral("page.htm"));
        writeFile(path, bytes);
        return path;
    }
};

// main() of a benchmark program; offscreen unless QT_QPA_PLATFORM names a
// platform.
inline int runBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace bench
