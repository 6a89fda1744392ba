#pragma once
// Keys from outside the program, as a user's keyboard sends them: xdotool
// through the X server (or the X server under a Wayland compositor's X11
// window), into a running main window (assisttest.h's App). For the
// tst_desktop_* tests, which scripts/desktop-tests.sh runs under real window
// managers, input methods and Wayland compositors.
#include "assisttest.h"

#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <sched.h>
#include <sys/resource.h>

namespace desktoptest {

using assisttest::App;

constexpr int kWait = 60000;

// One part of a road: text typed character by character, or named keys.
struct Step
{
    bool keys;          // false: type the text; true: xdotool key names
    QString what;
};

// One xdotool run for the whole road, so that nothing but the delay stands
// between two keys: characters become key names.
inline QStringList xdotoolArgs(const QList<Step> &road, int delayMs)
{
    static const QHash<QChar, QString> names = {
        {u'<', QStringLiteral("less")},   {u'>', QStringLiteral("greater")}, {u'=', QStringLiteral("equal")},
        {u' ', QStringLiteral("space")},  {u'"', QStringLiteral("quotedbl")}, {u'/', QStringLiteral("slash")},
        {u'-', QStringLiteral("minus")},  {u'+', QStringLiteral("plus")},     {u'*', QStringLiteral("asterisk")}};
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delayMs)};
    for (const Step &s : road) {
        if (s.keys) {
            args << s.what.split(QLatin1Char(' '));
            continue;
        }
        for (const QChar c : s.what)
            args << names.value(c, QString(c));
    }
    return args;
}

inline bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Where X says a window is: its absolute upper-left corner.
inline QPoint xPosition(WId id)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    if (!p.waitForFinished(10000))
        return QPoint(-1, -1);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const auto x = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(out);
    const auto y = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(out);
    if (!x.hasMatch() || !y.hasMatch()) {
        qWarning("xwininfo: %s %s", qPrintable(out), p.readAllStandardError().constData());

        return QPoint(-1, -1);
    }
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The main window the keys go to, and the key sender.
class KeySession
{
public:
    std::unique_ptr<App> app;

    // Why keys cannot come from outside here; empty when they can.
    static QString unavailable()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
            return QStringLiteral("no X server with xdotool to type from outside the program");
        return QString();
    }

    // The main window over the shipped dictionaries (the roads are those a
    // new user types), active, with keys from outside arriving. The caller
    // returns when this fails.
    void start()
    {
        app = std::make_unique<App>(false);
        app->w->raise();
        QVERIFY2(QTest::qWaitForWindowActive(app->w, kWait), "the window manager did not activate the main window");
        QVERIFY(app->ready());
        // A window manager that is still setting up the keyboard as it starts
        // (kwin does) may drop a key: the roads begin once keys arrive.
        app->setText(QString());
        const bool arrives = QTest::qWaitFor([&] {
            if (!app->box()->text().isEmpty())
                return true;
            send({{false, QStringLiteral("a")}}, 0);
            return QTest::qWaitFor([&] { return !app->box()->text().isEmpty(); }, 1000);
        }, kWait);
        QVERIFY2(arrives, "no key typed from outside reaches the editor");
    }

    // Types the road from outside and waits until the keys have come.
    bool send(const QList<Step> &road, int delayMs) { return xdotool(xdotoolArgs(road, delayMs)); }

    // Runs xdotool with these arguments, as send() does.
    bool xdotool(const QStringList &args)
    {
        QProcess xdotool;
        // Under a nested compositor the keys go to its window on the outer X
        // server, whatever display the program itself uses.
        const QString keysDisplay = qEnvironmentVariable("QUILLON_TEST_KEYS_DISPLAY");
        if (!keysDisplay.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), keysDisplay);
            xdotool.setProcessEnvironment(env);
        }
        if (keysFree) {
            const cpu_set_t cpus = keysCpus;
            xdotool.setChildProcessModifier([cpus] { sched_setaffinity(0, sizeof cpus, &cpus); setpriority(PRIO_PROCESS, 0, 0); });
        }
        xdotool.start(QStringLiteral("xdotool"), args);
        if (!xdotool.waitForStarted(10000))
            return false;
        // The program's own event loop runs while the keys come.
        const bool done = QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, kWait);
        if (!done || xdotool.exitCode() != 0) {
            qWarning("xdotool: %s", xdotool.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    // While the program is held to one processor: where the key sender runs.
    bool keysFree = false;
    cpu_set_t keysCpus;
};

} // namespace desktoptest
