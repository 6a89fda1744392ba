#pragma once
// Test fixtures: every test gets its own temporary program folder (a copy of
// data/) and its own configuration folder, so no test touches user files.
// The main window's part (loadMainWindow, mainWindowPart, loadMain,
// startMain) is in mainsupport.cpp, in the library testsupport_main.
#include "core/Context.h"
#include "core/FeatureWindows.h"

#include <QPointer>
#include <QWidget>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class K7Qmain;

// The main window over ctx's folders and settings as the tests load it: the
// display colours read, the window made, its load step run, and shown unless
// show is false. *loaded: the load step's answer.
K7Qmain *loadMainWindow(Context &ctx, FeatureWindows &windows, bool show = true, bool *loaded = nullptr);

// A control or menu item of the main window by the name the window gives
// it: its controls are its own, so tests find them as a user would, by
// what they are. Stops the test program when there is no such part.
QObject *mainWindowPart(K7Qmain *w, const QString &name);
template <typename T = QWidget>
T *control(K7Qmain *w, const QString &name)
{
    T *part = qobject_cast<T *>(mainWindowPart(w, name));
    if (!part)
        qFatal("the main window has no %s of the type asked for", qPrintable(name));
    return part;
}

struct TestEnv
{
    TestEnv();
    // Deletes the main window first: it still uses the Context as it goes.
    ~TestEnv();
    QTemporaryDir root;
    QString programFolder;     // root/program, a copy of data/
    QString configFile;        // root/config/Quillon/Quillon.conf
    std::unique_ptr<Context> ctx;
    // The feature windows, owned as the program's start owns them. Each is
    // made over the Context in use then: a test replaces ctx before any.
    FeatureWindows windows;

    // A new Context over the same folders (a "next start").
    std::unique_ptr<Context> makeContext() const;

    // The main window over ctx, held in main until closeMain() or the end
    // of the fixture. loadMain: loadMainWindow, answering the load step's
    // result; startMain: the program's start routine on commandLine.
    QPointer<K7Qmain> main;
    bool loadMain(bool show = true);
    K7Qmain *startMain(const QString &commandLine = QString());
    // Deletes the main window and lets the events that follow run.
    void closeMain();
    // How the main window made by loadMain or startMain goes (set where the
    // window's class is known).
    std::function<void()> m_deleteMain;
    QString path(const QString &rel) const { return root.path() + QLatin1Char('/') + rel; }
};

// Raw file helpers: tests compare bytes, not text.
QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);
