// The typing road as a user types it: real key events from outside the
// program (xdotool through the X server, or the X server under a Wayland
// compositor's X11 window), at full speed and at 30 ms, through the three
// completion lists. Run by scripts/desktop-tests.sh on a bare X server,
// under real window managers and a Wayland compositor, where a list that
// took the keyboard used to lose keys.
//
// Skips where no key sender can reach the program (no X server, xdotool
// missing) and says so.
#include "assisttest.h"
#include "desktoptest.h"
#include "app/display_check.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

using namespace assisttest;
using namespace desktoptest;

namespace {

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

} // namespace

class TestDesktopTyping : public QObject
{
    Q_OBJECT
public:
    // As the programs start: the input method's mode is chosen before the
    // application object loads its module.
    static void initMain() { quillonInputMethodKeysInOrder(); }

private slots:
    void initTestCase()
    {
        if (const QString why = KeySession::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        m_session.start();
    }
    void road_data();
    void road();
    void newUserStartsTypingInTheEditor();
    void japaneseThroughFcitx5();
    void altLetterFromOutside();
    void keysInOrderUnderLoad();   // last: the program stays at nice 10
    void cleanupTestCase() { m_session.app.reset(); }

private:
    bool send(const QList<Step> &road, int delayMs) { return m_session.send(road, delayMs); }
    bool xdotool(const QStringList &args) { return m_session.xdotool(args); }
    KeySession m_session;
};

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
    App &app = *m_session.app;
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
    App &app = *m_session.app;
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

void TestDesktopTyping::altLetterFromOutside()
{
    // Alt with a letter, as the keyboard sends it (Alt pressed first): a
    // letter with no menu types nothing, Alt+F opens the file menu.
    App &app = *m_session.app;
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
    App &app = *m_session.app;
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
    m_session.keysCpus = all;
    m_session.keysFree = true;
    const auto unpin = qScopeGuard([&] {
        m_session.keysFree = false;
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
