// The typing road as a user types it: real key events from outside the
// program (xdotool through the X server, or the X server under a Wayland
// compositor's X11 window), at full speed and at 30 ms, through the three
// completion lists. Run on a bare X server by the ordinary test run, and by
// scripts/desktop-tests.sh under real window managers and a Wayland
// compositor, where a list that took the keyboard used to lose keys.
//
// Skips where no key sender can reach the program (no X server, xdotool
// missing) and says so.
#include "assisttest.h"
#include "app/display_check.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <cmath>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QScopeGuard>

#include <sched.h>
#include <sys/resource.h>

using namespace assisttest;

namespace {

constexpr int kWait = 60000;

// One part of a road: text typed character by character, or named keys.
struct Step
{
    bool keys;          // false: type the text; true: xdotool key names
    QString what;
};

// One xdotool run for the whole road, so that nothing but the delay stands
// between two keys: characters become key names.
QStringList xdotoolArgs(const QList<Step> &road, int delayMs)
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

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Where X says a window is: its absolute upper-left corner.
QPoint xPosition(WId id)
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

// Watches a typing road: where each list appeared against the caret, and
// whether the editor ever lost the keyboard while the keys came.
class RoadWatch : public QObject
{
public:
    RoadWatch(App &app)
        : m_app(app)
    {
        for (AssistPopup *p : {static_cast<AssistPopup *>(app.listform()), static_cast<AssistPopup *>(app.attrs()),
                               static_cast<AssistPopup *>(app.values())})
            p->installEventFilter(this);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (QApplication::focusWidget() != m_app.box() || !m_app.w->isActiveWindow())
                ++lostKeyboard;
        });
        m_poll.start(2);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *w) {
            focusLog << (w ? w->objectName() + QLatin1Char('/') + w->title() : QStringLiteral("none"));
        });
    }
    ~RoadWatch() override
    {
        for (AssistPopup *p : {static_cast<AssistPopup *>(m_app.listform()), static_cast<AssistPopup *>(m_app.attrs()),
                               static_cast<AssistPopup *>(m_app.values())})
            if (p)
                p->removeEventFilter(this);
    }

    int shown = 0;
    int lostKeyboard = 0;
    QStringList focusLog;   // windows that had the keyboard meanwhile
    QStringList misplaced;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            ++shown;
            auto *p = static_cast<AssistPopup *>(o);
            // Part of the main window (inside it on Wayland), never a window
            // of its own.
            const bool owned = p->isWindow() ? p->windowHandle() && p->windowHandle()->transientParent() == m_app.w->windowHandle()
                                             : p->window() == m_app.w;
            if (!owned)
                misplaced << o->objectName() + QStringLiteral(" without the main window as its parent");
            // Under the caret line: the list's top left corner a line below
            // the caret, or above the line near the bottom of the screen.
            // "A line" is the list font's size, which may be a few pixels
            // less than the editor's line: the top may fall in the caret
            // line's lower half.
            const QRect caret(m_app.box()->mapToGlobal(m_app.box()->caretRectPx().topLeft()),
                              m_app.box()->caretRectPx().size());
            const QPoint at = p->mapToGlobal(QPoint(0, 0));
            const bool below = at.y() >= caret.top() + caret.height() / 2
                               && at.y() <= caret.bottom() + caret.height() + 12;
            const bool above = at.y() + p->height() <= caret.top() + 4;
            const bool left = qAbs(at.x() - caret.left()) <= 30;
            if (!(left && (below || above)))
                misplaced << QStringLiteral("%1 at (%2,%3), caret (%4,%5)")
                                 .arg(o->objectName()).arg(at.x()).arg(at.y()).arg(caret.left()).arg(caret.top());
        }
        return false;
    }

private:
    App &m_app;
    QTimer m_poll;
};

QList<QPair<QObject *, int>> g_descendants;
void recordDescendant(QAccessibleEvent *e)
{
    if (e->type() == QAccessible::ActiveDescendantChanged)
        g_descendants.append({e->object(), e->child()});
}

} // namespace

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestDesktopTyping : public QObject
{
    Q_OBJECT
public:
    // As the programs start: the input method's mode is chosen before the
    // application object loads its module.
    static void initMain() { quillonInputMethodKeysInOrder(); }

private slots:
    void initTestCase();
    void road_data();
    void road();
    void listsAreWhereXPutsThem();
    void listAtWrapPoint();
    void listWholeAtEdge_data();
    void listWholeAtEdge();
    void listTellsAccessibilityTheCurrentEntry();
    void editorTellsAccessibilityTheColoursDrawn();
    void newUserStartsTypingInTheEditor();
    void japaneseThroughFcitx5();
    void altLetterFromOutside();
    void keysInOrderUnderLoad();   // last: the program stays at nice 10
    void cleanupTestCase();

private:
    // Types the road from outside and waits until the keys have come.
    bool send(const QList<Step> &road, int delayMs);
    // Runs xdotool with these arguments, as send() does.
    bool xdotool(const QStringList &args);
    std::unique_ptr<App> m_app;
    // While the program is held to one processor: where the key sender runs.
    bool m_keysFree = false;
    cpu_set_t m_keysCpus;
};

void TestDesktopTyping::initTestCase()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen")
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("no X server with xdotool to type from outside the program");
    // The shipped dictionaries: the roads are those a new user types.
    m_app = std::make_unique<App>(false);
    m_app->w->raise();
    QVERIFY2(QTest::qWaitForWindowActive(m_app->w, kWait), "the window manager did not activate the main window");
    QVERIFY(m_app->ready());
    // A window manager that is still setting up the keyboard as it starts
    // (kwin does) may drop a key: the roads begin once keys arrive.
    m_app->setText(QString());
    const bool arrives = QTest::qWaitFor([&] {
        if (!m_app->box()->text().isEmpty())
            return true;
        send({{false, QStringLiteral("a")}}, 0);
        return QTest::qWaitFor([&] { return !m_app->box()->text().isEmpty(); }, 1000);
    }, kWait);
    QVERIFY2(arrives, "no key typed from outside reaches the editor");
}

void TestDesktopTyping::cleanupTestCase()
{
    m_app.reset();
}

bool TestDesktopTyping::send(const QList<Step> &road, int delayMs)
{
    return xdotool(xdotoolArgs(road, delayMs));
}

bool TestDesktopTyping::xdotool(const QStringList &args)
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
    if (m_keysFree) {
        const cpu_set_t cpus = m_keysCpus;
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

void TestDesktopTyping::road_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QString>("typed");       // what the editor gains
    QTest::addColumn<int>("delay");
    const QList<Step> a = {{false, QStringLiteral("<bo abcdefghij")}};
    const QList<Step> b = {{false, QStringLiteral("<p")}, {true, QStringLiteral("Escape")},
                           {false, QStringLiteral("klmnop")}};
    const QList<Step> c = {{false, QStringLiteral("<font  s=3 qrstuv")}};
    const QList<Step> d = {{false, QStringLiteral("<ta")}, {true, QStringLiteral("space")},
                           {false, QStringLiteral(" b")}, {true, QStringLiteral("space")},
                           {false, QStringLiteral("2")}, {true, QStringLiteral("End")},
                           {false, QStringLiteral(">xyz")}};
    const QList<Step> e = {{false, QStringLiteral("<tr")}, {true, QStringLiteral("Return BackSpace")},
                           {false, QStringLiteral("d>")}, {true, QStringLiteral("Return")},
                           {false, QStringLiteral("end")}};
    for (const int delay : {30, 5, 0}) {
        const QByteArray at = " at " + QByteArray::number(delay) + " ms";
        QTest::newRow("tag list, space chooses" + at) << a << QStringLiteral("<BODYabcdefghij") << delay;
        QTest::newRow("tag list, Escape closes" + at) << b << QStringLiteral("<pklmnop") << delay;
        QTest::newRow("tag, attribute and value lists" + at) << c << QStringLiteral("<FONT SIZE=\"3\"qrstuv") << delay;
        QTest::newRow("attribute chosen, typed over its *" + at)
            << d << QStringLiteral("<TABLE BORDER=\"2\">xyz") << delay;
        QTest::newRow("Enter does nothing in a list, then a line" + at)
            << e << QStringLiteral("<td>\r\nend") << delay;
    }
}

void TestDesktopTyping::road()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QString, typed);
    QFETCH(int, delay);
    App &app = *m_app;
    QVERIFY(app.ready());
    const QString start = QStringLiteral("<HTML>\r\n");
    app.setText(start);
    RoadWatch watch(app);
    QVERIFY(send(steps, delay));
    const bool right = QTest::qWaitFor([&] { return app.box()->text() == start + typed; }, 5000);
    QVERIFY2(right, qPrintable(QStringLiteral("typed %1, want %2; windows with the keyboard meanwhile: %3")
                                   .arg(app.box()->text(), start + typed, watch.focusLog.join(QStringLiteral(", ")))));
    QVERIFY2(watch.misplaced.isEmpty(), qPrintable(watch.misplaced.join(QStringLiteral("; "))));
    QVERIFY(watch.shown > 0);
    QVERIFY2(watch.lostKeyboard == 0, qPrintable(watch.focusLog.join(QStringLiteral(", "))));
    // Not stuck: the next key after the road is the editor's, as typed.
    QVERIFY(send({{true, QStringLiteral("Return")}, {false, QStringLiteral("ok")}}, delay));
    QTRY_COMPARE_WITH_TIMEOUT(app.box()->text(), start + typed + QStringLiteral("\r\nok"), 5000);
}

void TestDesktopTyping::listsAreWhereXPutsThem()
{
    if (!onX11())
        QSKIP("X11 only: a Wayland client cannot read where its windows are");
    App &app = *m_app;
    QVERIFY(app.ready());
    app.setText(QStringLiteral("<HTML>\r\n"));
    QVERIFY(send({{false, QStringLiteral("<")}}, 30));
    QVERIFY(opened(app.listform()));
    const QPoint real = xPosition(app.listform()->windowHandle()->winId());
    QCOMPARE(real, app.listform()->pos());
    const QPoint caret = app.box()->mapToGlobal(app.box()->caretRectPx().bottomLeft());
    QVERIFY2(qAbs(real.x() - caret.x()) <= 30 && real.y() >= caret.y() - 4 && real.y() <= caret.y() + 40,
             qPrintable(QStringLiteral("list at (%1,%2), caret line bottom (%3,%4)")
                            .arg(real.x()).arg(real.y()).arg(caret.x()).arg(caret.y())));
    QVERIFY(send({{true, QStringLiteral("Escape")}}, 30));
    QTRY_VERIFY(!app.listform()->isVisible());
}

void TestDesktopTyping::listTellsAccessibilityTheCurrentEntry()
{
    App &app = *m_app;
    QVERIFY(app.ready());
    app.setText(QStringLiteral("<HTML>\r\n"));
    // The bridge to AT-SPI comes up on its own once the session's
    // accessibility bus answers (QT_LINUX_ACCESSIBILITY_ALWAYS_ON).
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000))
        QSKIP("no accessibility bridge in this session");
    QAccessible::installUpdateHandler(recordDescendant);
    g_descendants.clear();
    const bool sent = send({{false, QStringLiteral("<t")}, {true, QStringLiteral("Down")}}, 30);
    QAccessible::installUpdateHandler(nullptr);
    QVERIFY(sent);
    Listform *lf = app.listform();
    QVERIFY(opened(lf));
    // Moving through the list names the entry a screen reader should read,
    // while the keyboard stays in the editor.
    QVERIFY(!g_descendants.isEmpty());
    QCOMPARE(g_descendants.last().first, static_cast<QObject *>(lf->List1));
    QCOMPARE(g_descendants.last().second, lf->List1->currentRow());
    QVERIFY(lf->List1->currentRow() > 0);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(lf->List1);
    QVERIFY(list);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("タグの候補"));
    QCOMPARE(list->role(), QAccessible::List);
    QVERIFY(list->childCount() >= lf->List1->count());
    QVERIFY(app.box()->hasFocus());
    QVERIFY(send({{true, QStringLiteral("Escape")}}, 30));
    QTRY_VERIFY(!lf->isVisible());
}


namespace {

// A D-Bus call from another process, as a screen reader makes it; the
// program's event loop runs meanwhile, so that its bridge can answer.
QString gdbus(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("gdbus"), QStringList{QStringLiteral("call")} + args);
    if (!p.waitForStarted(10000) || !QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Where AT-SPI clients reach this program's accessible objects: the
// accessibility bus and the bridge's name on it (empty when not found).
QPair<QString, QString> accessibilityBridge()
{
    const QString reply = gdbus({QStringLiteral("--session"), QStringLiteral("--dest"), QStringLiteral("org.a11y.Bus"),
                                 QStringLiteral("--object-path"), QStringLiteral("/org/a11y/bus"),
                                 QStringLiteral("--method"), QStringLiteral("org.a11y.Bus.GetAddress")});
    const auto address = QRegularExpression(QStringLiteral("^\\('([^']+)',\\)$")).match(reply);
    if (!address.hasMatch())
        return {};
    const QStringList bus{QStringLiteral("--address"), address.captured(1)};
    const QStringList daemon{QStringLiteral("--dest"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("--object-path"),
                             QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method")};
    const QString names = gdbus(bus + daemon + QStringList{QStringLiteral("org.freedesktop.DBus.ListNames")});
    auto it = QRegularExpression(QStringLiteral("'(:[0-9.]+)'")).globalMatch(names);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        const QString pid = gdbus(bus + daemon + QStringList{QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"), name});
        if (pid == QStringLiteral("(uint32 %1,)").arg(QCoreApplication::applicationPid()))
            return {address.captured(1), name};
    }
    return {};
}

} // namespace

void TestDesktopTyping::editorTellsAccessibilityTheColoursDrawn()
{
    App &app = *m_app;
    QVERIFY(app.ready());
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000))
        QSKIP("no accessibility bridge in this session");
    if (QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty())
        QSKIP("no gdbus to ask the accessibility bus");
    const auto [address, bridge] = accessibilityBridge();
    QVERIFY2(!bridge.isEmpty(), "the program's accessibility bridge is not on the accessibility bus");
    QAccessibleInterface *editor = QAccessible::queryAccessibleInterface(app.box());
    QVERIFY(editor);
    const QStringList object{QStringLiteral("--address"), address, QStringLiteral("--dest"), bridge, QStringLiteral("--object-path"),
                             QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(editor)),
                             QStringLiteral("--method")};
    QCOMPARE(gdbus(object + QStringList{QStringLiteral("org.freedesktop.DBus.Properties.Get"), QStringLiteral("org.a11y.atspi.Accessible"),
                                        QStringLiteral("Name")}),
             QStringLiteral("(<'SrcBox'>,)"));
    // fg-color and family-name of one character, as AT-SPI gives them.
    auto drawn = [&](int offset) {
        const QString reply = gdbus(object + QStringList{QStringLiteral("org.a11y.atspi.Text.GetAttributes"), QString::number(offset)});
        const QString fg = QRegularExpression(QStringLiteral("'fg-color': '([0-9,]+)'")).match(reply).captured(1);
        const QString family = QRegularExpression(QStringLiteral("'family-name': '\"([^\"]*)\"'")).match(reply).captured(1);
        return fg + QLatin1Char(' ') + family;
    };
    auto expect = [](ColorNumber c, const QString &family) {
        return QStringLiteral("%1,%2,%3 %4").arg(c & 0xFF).arg(c >> 8 & 0xFF).arg(c >> 16 & 0xFF).arg(family);
    };
    const DisplayColorsRec &dc = app.ctx().DisplayColors;
    app.box()->setFontName(dc.strfont);
    app.setText(QStringLiteral("<P>x</P>"), 4);
    app.box()->formatRange(0, 8, dc.str, dc.strfont);   // a page as it opens
    QCOMPARE(drawn(1), expect(dc.str, dc.strfont));
    // IBus's Anthy keeps F11 for its dictionary tool, in every program: there
    // the menu item stands in for the key. The input method's own events on
    // the way (focus moves as the pass disables the editor) still come.
    if (qEnvironmentVariable("QT_IM_MODULE") == QLatin1String("ibus"))
        app.w->findChild<QAction *>(QStringLiteral("mncoldsp"))->trigger();
    else
        QVERIFY(send({{true, QStringLiteral("F11")}}, 30));
    QTRY_VERIFY(app.box()->isEnabled() && !app.box()->isReadOnly());
    QCOMPARE(drawn(1), expect(dc.tag, dc.tagfont));      // "P"
    QCOMPARE(drawn(3), expect(dc.str, dc.strfont));      // "x"
    QVERIFY(send({{false, QStringLiteral("yz")}}, 30));
    QTRY_COMPARE(app.box()->text(), QStringLiteral("<P>xyz</P>"));
    QCOMPARE(drawn(5), expect(dc.str, dc.strfont));      // "z", typed
    QCOMPARE(drawn(7), expect(dc.tag, dc.tagfont));      // "/", still the tag's
}

void TestDesktopTyping::newUserStartsTypingInTheEditor()
{
    // The program as a new user starts it: no stored placement, a page on
    // the command line. Once the preview has appeared (after its page has
    // loaded), the main window still has the keyboard, and the preview
    // stands beside it.
    if (!onX11() || !run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})
                         .contains(QLatin1String("window id")))
        QSKIP("needs an X11 window manager that reports the active window");
    // This program's own windows step aside, as other programs' windows
    // would not be focused over a window the user is typing in.
    QList<QPointer<QWidget>> hidden;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) {
            hidden << w;
            w->hide();
        }
    const auto restore = qScopeGuard([&] {
        for (QWidget *w : std::as_const(hidden))
            if (w)
                w->show();
    });
    QTemporaryDir home;
    const QString page = home.filePath(QStringLiteral("start.htm"));
    writeBytes(page, "<html><head><title>start</title></head><body>x</body></html>\r\n");
    QProcess quillon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(v), home.filePath(QString::fromLatin1(v)));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    quillon.setProcessEnvironment(env);
    quillon.start(QStringLiteral(QUILLON_PROGRAM_DIR "/Quillon"), {page});
    QVERIFY(quillon.waitForStarted());
    // The new process's windows: this test's own, hidden, may still count
    // as visible for a while with some window managers.
    const QString pid = QString::number(quillon.processId());
    const auto windowId = [&pid](const QString &name) {
        return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--all"), QStringLiteral("--pid"), pid, QStringLiteral("--name"), name})
            .section(QLatin1Char('\n'), 0, 0);
    };
    QString mainId, previewId;
    QVERIFY(QTest::qWaitFor([&] {
        mainId = windowId(QStringLiteral("^Quillon Pad"));
        previewId = windowId(QStringLiteral("^IE PreView"));
        return !mainId.isEmpty() && !previewId.isEmpty();
    }, kWait));
    QTest::qWait(1500);   // what a window manager does on a new window, it has done by now
    const QString active = run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    const QString mainGeom = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), mainId});
    const QString previewGeom = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), previewId});
    const QString activeName = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), active});
    const QString activeClass = run(QStringLiteral("xprop"), {QStringLiteral("-id"), active, QStringLiteral("WM_CLASS")});
    quillon.kill();
    quillon.waitForFinished();
    QVERIFY2(active == mainId, qPrintable(QStringLiteral("active: %1 \"%2\" %3; main window %4, preview %5")
                                              .arg(active, activeName.trimmed(), activeClass.trimmed(), mainId, previewId)));
    // Beside: the preview's left edge right of the main window's left edge
    // plus its width (xdotool reports the client area).
    const auto number = [](const QString &text, const char *pattern) {
        return QRegularExpression(QString::fromLatin1(pattern)).match(text).captured(1).toInt();
    };
    const int mainX = number(mainGeom, "Position: (-?\\d+),");
    const int mainW = number(mainGeom, "Geometry: (\\d+)x");
    const int previewX = number(previewGeom, "Position: (-?\\d+),");
    QVERIFY2(previewX >= mainX + mainW, qPrintable(mainGeom + QLatin1String(" / ") + previewGeom));
}

void TestDesktopTyping::japaneseThroughFcitx5()
{
    // Run by scripts/desktop-tests.sh with fcitx5 and its Anthy engine: the
    // editor converts as a Japanese user types, and the lists still follow
    // keys that went through the input method (the roads above, with the
    // method switched off).
    if (qgetenv("QT_IM_MODULE") != "fcitx" || QStandardPaths::findExecutable(QStringLiteral("fcitx5-remote")).isEmpty())
        QSKIP("fcitx5 is not the input method of this run");
    App &app = *m_app;
    QVERIFY(app.ready());
    app.setText(QStringLiteral("<P>"));
    run(QStringLiteral("fcitx5-remote"), {QStringLiteral("-o")});
    const auto off = qScopeGuard([] { run(QStringLiteral("fcitx5-remote"), {QStringLiteral("-c")}); });
    QVERIFY(QTest::qWaitFor([] { return run(QStringLiteral("fcitx5-remote"), {}) == QLatin1String("2"); }, 10000));
    QVERIFY(send({{false, QStringLiteral("nihongo")}, {true, QStringLiteral("space Return")}}, 30));
    QTRY_COMPARE_WITH_TIMEOUT(app.box()->text(), QStringLiteral("<P>日本語"), 10000);
    // Converted text is document text, and opened no list.
    QCOMPARE(app.box()->colorAt(3), app.ctx().DisplayColors.str);
    QVERIFY(!app.listform()->isVisible());
}

namespace {

// The display the user sees: under a nested compositor its window on the
// outer X server.
QString seenDisplay()
{
    const QString keys = qEnvironmentVariable("QUILLON_TEST_KEYS_DISPLAY");
    return keys.isEmpty() ? qEnvironmentVariable("DISPLAY") : keys;
}

// What the display shows now; kept in QUILLON_TEST_SHOTS (a folder) as name
// when that is set, for a person to look at.
QImage screenShot(const QString &name)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), seenDisplay());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!p.waitForFinished(20000))
        return QImage();
    QImage shot = QImage::fromData(p.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
    const QString folder = qEnvironmentVariable("QUILLON_TEST_SHOTS");
    if (!folder.isEmpty() && !shot.isNull())
        shot.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return shot;
}

// Where the screen shows the colours c: the rectangle around their pixels.
QRect shownIn(const QImage &shot, std::initializer_list<QColor> c)
{
    QRect r;
    for (int y = 0; y < shot.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            for (const QColor &one : c)
                if ((line[x] & 0xFFFFFF) == (one.rgb() & 0xFFFFFF))
                    r |= QRect(x, y, 1, 1);
    }
    return r;
}

// No list left open by an earlier case.
void closeLists(App &app)
{
    for (AssistPopup *p : {static_cast<AssistPopup *>(app.listform()), static_cast<AssistPopup *>(app.attrs()),
                           static_cast<AssistPopup *>(app.values())})
        if (p)
            p->hidePopup();
}

QString rectText(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect caretOnScreen(SrcBox *box)
{
    const QRect r = box->caretRectPx();
    return QRect(box->mapToGlobal(r.topLeft()), r.size());
}

// Where the list's window is relative to the main window, in the screen's
// own pixels (QT_SCALE_FACTOR apart): on X11 as the X server has them, on
// Wayland as Qt asked the compositor.
QPoint listInMain(AssistPopup *p, QWidget *main)
{
    if (onX11())
        return xPosition(p->windowHandle()->winId()) - xPosition(main->windowHandle()->winId());
    return (p->windowHandle()->position() - main->windowHandle()->position()) * p->devicePixelRatioF();
}

// A rectangle of the main window's in the screen's own pixels, its top and
// left edges rounded down, its bottom and right edges up.
QRect inPixels(const QRect &r, qreal dpr)
{
    const QPointF tl = QPointF(r.topLeft()) * dpr;
    const QPointF br = QPointF(r.left() + r.width(), r.top() + r.height()) * dpr;
    return QRect(QPoint(int(std::floor(tl.x())), int(std::floor(tl.y()))),
                 QPoint(int(std::ceil(br.x())) - 1, int(std::ceil(br.y())) - 1));
}

} // namespace

void TestDesktopTyping::listAtWrapPoint()
{
    // "<" typed where the line wraps goes to the start of the next visual
    // line, and the list opens there, under the line.
    App &app = *m_app;
    closeLists(app);
    const auto closed = qScopeGuard([&] { closeLists(app); });
    QVERIFY(app.ready());
    SrcBox *box = app.box();
    const QString start = QStringLiteral("<HTML>\r\n");
    int n = 0;
    for (int len = 5; len < 600 && n == 0; ++len) {
        app.setText(start + QString(len, QLatin1Char('i')));
        const int y0 = box->caretRectPx().y();
        box->setSelFontName(app.ctx().DisplayColors.tagfont);   // as the "<" is typed
        box->replaceSel(QStringLiteral("<"));
        if (box->caretRectPx().y() > y0)
            n = len;
    }
    QVERIFY2(n > 0, "no line length makes the \"<\" wrap");
    app.setText(start + QString(n, QLatin1Char('i')));
    const QRect lineEnd = caretOnScreen(box);
    QVERIFY(send({{false, QStringLiteral("<")}}, 30));
    Listform *lf = app.listform();
    QVERIFY(opened(lf));
    QTest::qWait(300);   // drawn, for the screenshot
    screenShot(QStringLiteral("wrap-point"));
    const QRect caret = caretOnScreen(box);
    QVERIFY(caret.top() >= lineEnd.top() + lineEnd.height());
    const qreal dpr = lf->devicePixelRatioF();
    const QRect line = inPixels(caret.translated(-app.w->mapToGlobal(QPoint(0, 0))), dpr);
    const QPoint want(line.left(), line.bottom() + 1);
    const QPoint at = listInMain(lf, app.w);
    QVERIFY2(qAbs(at.x() - want.x()) <= 2 && at.y() >= want.y() && at.y() <= want.y() + 3,
             qPrintable(QStringLiteral("list at (%1,%2) in the main window, want (%3,%4); the line ended at x %5")
                            .arg(at.x()).arg(at.y()).arg(want.x()).arg(want.y())
                            .arg((lineEnd.left() - app.w->mapToGlobal(QPoint(0, 0)).x()) * dpr)));
    // Typing on keeps it there.
    QVERIFY(send({{false, QStringLiteral("b")}}, 30));
    QTRY_COMPARE(box->text(), start + QString(n, QLatin1Char('i')) + QStringLiteral("<b"));
    QCOMPARE(listInMain(lf, app.w), at);
    QVERIFY(send({{true, QStringLiteral("Escape")}}, 30));
    QTRY_VERIFY(!lf->isVisible());
}

void TestDesktopTyping::listWholeAtEdge_data()
{
    QTest::addColumn<QString>("edge");
    QTest::newRow("right") << "right";
    QTest::newRow("bottom") << "bottom";
    QTest::newRow("bottom of a maximized main window") << "maximized";
}

void TestDesktopTyping::listWholeAtEdge()
{
    // The attribute list opened with the caret at the editor's right end or
    // on its last visible line. On X11 the main window stands at the
    // screen's edge: the list stays on the screen (moved left, or above the
    // line). On Wayland the list reaches past the main window's edge: the
    // compositor shows it whole all the same. Either way it never covers the
    // caret's line.
    QFETCH(QString, edge);
    App &app = *m_app;
    closeLists(app);
    const auto closed = qScopeGuard([&] { closeLists(app); });
    QVERIFY(app.ready());
    SrcBox *box = app.box();
    const QRect oldGeometry = app.w->geometry();
    const auto restore = qScopeGuard([&] {
        if (app.w->isMaximized()) {
            // Back to its own size first: a Wayland compositor takes no
            // other size while the window is maximized.
            app.w->showNormal();
            (void)QTest::qWaitFor([&] { return !app.w->isMaximized() && app.w->size() != app.w->screen()->availableSize(); }, 5000);
        }
        if (onX11())
            app.w->setGeometry(oldGeometry);
    });
    const QString opener = QStringLiteral("<TABLE");
    QString text;
    if (edge == QLatin1String("right")) {
        // The caret near the line's right end, on one line.
        const int reach = box->viewport()->width() - 40;
        for (int len = 0; len < 400; ++len) {
            app.setText(QString(len, QLatin1Char('i')) + opener + QLatin1Char(' '));
            if (box->caretRectPx().y() > 10 || box->caretRectPx().x() >= reach)
                break;
            text = QString(len, QLatin1Char('i')) + opener;
        }
    } else {
        text = QStringLiteral("x\r\n").repeated(200) + opener;
    }
    const bool maximized = edge == QLatin1String("maximized");
    if (maximized && onX11()
        && !run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id")))
        QSKIP("no window manager to maximize the main window");
    if (maximized) {
        const QSize normal = app.w->size();
        app.w->showMaximized();
        QVERIFY2(QTest::qWaitFor([&] { return app.w->isMaximized() && app.w->size() != normal; }, 5000),
                 "the main window was not maximized");
        QTest::qWait(300);   // laid out at its new size
        QVERIFY(app.ready());
    }
    app.setText(text);
    box->ensureCursorVisible();
    if (onX11() && !maximized) {
        const QRect area = app.w->screen()->availableGeometry();
        const QRect frame = app.w->frameGeometry();
        QPoint to = frame.topLeft();
        if (edge == QLatin1String("right"))
            to.setX(area.right() + 1 - frame.width());
        else
            to.setY(area.bottom() + 1 - frame.height());
        app.w->move(to);
        QTRY_COMPARE_WITH_TIMEOUT(app.w->frameGeometry().topLeft(), to, 5000);
        QTest::qWait(300);   // the window manager is done moving it
    }
    tagproplist *a = app.attrs();
    QVERIFY(send({{false, QStringLiteral(" ")}}, 30));
    QVERIFY(opened(a));
    QCOMPARE(box->text(), text + QLatin1Char(' '));
    const QRect caret = caretOnScreen(box);
    const QPoint mainAt = app.w->mapToGlobal(QPoint(0, 0));
    const qreal dpr = a->devicePixelRatioF();
    const QRect caretInMain = inPixels(caret.translated(-mainAt), dpr);
    const QRect list(listInMain(a, app.w), a->size() * dpr);
    // Not over the line: wholly below it or wholly above it.
    QVERIFY2(list.top() >= caretInMain.top() + caretInMain.height() || list.bottom() < caretInMain.top(),
             qPrintable(QStringLiteral("list %1, caret %2 in the main window").arg(rectText(list), rectText(caretInMain))));
    if (onX11()) {
        const QRect area = app.w->screen()->availableGeometry();
        const QRect onScreen(QPointF(list.topLeft() / dpr).toPoint() + mainAt, a->size());
        // The edge is there: placed plainly under the caret, the list would
        // leave the screen.
        QVERIFY2(!area.contains(QRect(caret.left(), caret.top() + caret.height(), a->width(), a->height())),
                 qPrintable(QStringLiteral("caret %1, screen %2: not at its edge").arg(rectText(caret), rectText(area))));
        QVERIFY2(area.contains(onScreen), qPrintable(QStringLiteral("list %1, screen %2").arg(rectText(onScreen), rectText(area))));
    } else if (maximized) {
        // The main window fills the screen: the list stays within it.
        QVERIFY2(QRect(QPoint(0, 0), app.w->size() * dpr).contains(list),
                 qPrintable(QStringLiteral("list %1 beyond the main window %2x%3")
                                .arg(rectText(list)).arg(app.w->width()).arg(app.w->height())));
    } else {
        // The list reaches past the main window's edge.
        QVERIFY2(!QRect(QPoint(0, 0), app.w->size() * dpr).contains(list),
                 qPrintable(QStringLiteral("list %1 inside the main window %2x%3")
                                .arg(rectText(list)).arg(app.w->width()).arg(app.w->height())));
    }
    // What the screen shows of it: its pale green face with the selected
    // entry, whole, not a strip cut by an edge. On Wayland the compositor
    // alone can keep it on the output (weston does not: it leaves a pop-up
    // where asked), so there it must show at least the part of it that lies
    // on the output where it was asked to go, wherever the main window's
    // edge is; where the main window is, the editor's own face tells.
    const QRect face(a->List1->viewport()->mapTo(a, QPoint(0, 0)) * dpr, a->List1->viewport()->size() * dpr);
    const QColor pale(0xF0, 0xFF, 0xF0);
    const QColor selected = a->List1->palette().color(QPalette::Active, QPalette::Highlight);
    QSize want = face.size();
    QRect shown;
    QImage shot;
    QTest::qWait(300);   // the main window drawn too, for a person looking at the screenshot
    QVERIFY2(!screenShot(QStringLiteral("edge-") + edge).isNull(),
             "no screenshot of the display: ImageMagick's import is missing (scripts/deps.sh installs it)");
    const bool whole = QTest::qWaitFor([&] {
        shot = screenShot(QStringLiteral("edge-") + edge);
        shown = shownIn(shot, {pale, selected});
        if (!onX11()) {
            const QRect editorFace = shownIn(shot, {box->palette().color(QPalette::Base)});
            const QPoint mainOnShot = editorFace.topLeft() - box->viewport()->mapTo(app.w, QPoint(0, 0)) * dpr;
            const QRect asked(mainOnShot + list.topLeft() + face.topLeft(), face.size());
            const QRect output(QPoint(0, 0), app.w->screen()->geometry().size() * dpr);
            want = (asked & output).size();
        }
        return shown.width() >= want.width() - 2 && shown.height() >= want.height() - 2;
    }, 5000);
    qInfo("list face shown %dx%d of %dx%d (at least %dx%d wanted)", shown.width(), shown.height(), face.width(),
          face.height(), want.width(), want.height());
    QVERIFY2(whole, qPrintable(QStringLiteral("the screen shows %1 of the list's %2x%3, want %4x%5")
                                   .arg(rectText(shown)).arg(face.width()).arg(face.height())
                                   .arg(want.width()).arg(want.height())));
    QVERIFY(send({{true, QStringLiteral("Escape")}}, 30));
    QTRY_VERIFY(!a->isVisible());
}

void TestDesktopTyping::altLetterFromOutside()
{
    // Alt with a letter, as the keyboard sends it (Alt pressed first): a
    // letter with no menu types nothing, Alt+F opens the file menu.
    App &app = *m_app;
    QVERIFY(app.ready());
    app.setText(QStringLiteral("<P>"));
    QVERIFY(send({{true, QStringLiteral("alt+x alt+shift+b")}}, 30));
    // The keys held until the menu is there: weston refuses a menu's grab
    // once a later key event (letting go of the F or of Alt) came before
    // it, and closes the menu at once, Alt+E's as well.
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("keydown"), QStringLiteral("f")}));
    auto *file = app.w->findChild<QMenu *>(QStringLiteral("mnFile"));
    QVERIFY(file);
    // A menu this case failed to close would take the keys of the cases after it.
    const auto closed = qScopeGuard([file] { file->hide(); });
    const bool opened = QTest::qWaitFor([&] { return file->isVisible(); }, 5000);
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("f"), QStringLiteral("keyup"), QStringLiteral("alt")}));
    QVERIFY2(opened, qPrintable(QStringLiteral("no menu; the editor has %1").arg(app.box()->text())));
    QCOMPARE(app.box()->text(), QStringLiteral("<P>"));
    QVERIFY(send({{true, QStringLiteral("Escape Escape")}}, 30));
    // Qt 6.8 under mutter as a nested Wayland compositor passes no key to a
    // menu that a key opened, Qt's own Alt+E menu alike: there the menu is
    // closed for the cases after this one.
    if (!QTest::qWaitFor([&] { return !file->isVisible(); }, 3000)) {
        QVERIFY2(!onX11(), "Escape left the file menu open");
        qInfo("the compositor passed Escape to no menu; closing it");
        file->hide();
        QTest::qWait(1000);
    }
    QVERIFY(app.ready());
}

void TestDesktopTyping::keysInOrderUnderLoad()
{
    // As a fast typist on a busy machine: the program at nice 10, its window
    // thread on one processor beside two busy processes (its other threads
    // and the input method free to answer meanwhile), the same road again
    // and again. An input method module that hands a key back late while a
    // later one goes straight through wrote "<BASE" or "<BODYacdefghijb" for
    // "<BODYabcdefghij" here a few times in a hundred.
    App &app = *m_app;
    QVERIFY(app.ready());
    cpu_set_t all;
    QVERIFY(sched_getaffinity(0, sizeof all, &all) == 0);
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &all))
        ++cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    const QStringList threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &t : threads)
        setpriority(PRIO_PROCESS, t.toInt(), 10);
    QVERIFY(sched_setaffinity(0, sizeof one, &one) == 0);
    // The keys themselves come as fast as ever, from any processor.
    m_keysCpus = all;
    m_keysFree = true;
    const auto unpin = qScopeGuard([&] {
        m_keysFree = false;
        sched_setaffinity(0, sizeof all, &all);
    });
    std::vector<std::unique_ptr<QProcess>> busy;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setChildProcessModifier([one] { sched_setaffinity(0, sizeof one, &one); setpriority(PRIO_PROCESS, 0, 0); });
        p->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        QVERIFY(p->waitForStarted());
        busy.push_back(std::move(p));
    }
    const auto stop = qScopeGuard([&] {
        for (auto &p : busy) {
            p->kill();
            p->waitForFinished();
        }
    });
    const QString start = QStringLiteral("<HTML>\r\n");
    const QString want = start + QStringLiteral("<BODYabcdefghij");
    constexpr int runs = 100;
    QStringList wrong;
    for (int i = 0; i < runs; ++i) {
        app.setText(start);
        QVERIFY(send({{false, QStringLiteral("<bo abcdefghij")}}, 0));
        if (!QTest::qWaitFor([&] { return app.box()->text() == want; }, 3000))
            wrong << app.box()->text().mid(start.size());
        // A list that a wrong run left open closes before the next run.
        const auto anyOpen = [&] { return app.listform()->isVisible() || app.attrs()->isVisible() || app.values()->isVisible(); };
        if (anyOpen()) {
            QVERIFY(send({{true, QStringLiteral("Escape")}}, 0));
            QTRY_VERIFY(!anyOpen());
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 of %2 runs typed another text: %3")
                                             .arg(wrong.size()).arg(runs).arg(wrong.join(QStringLiteral(", ")))));
}

QTEST_MAIN(TestDesktopTyping)
#include "tst_desktop_typing.moc"
