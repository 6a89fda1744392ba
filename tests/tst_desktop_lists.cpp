// Where the completion lists appear as a user types from outside the
// program (xdotool, as in tst_desktop_typing), and what assistive
// technology reads of the lists and the editor: next to the caret, at a
// wrap point, whole at the screen's or the main window's edge, on the X
// server's and the compositor's own terms.
//
// Skips where no key sender can reach the program (no X server, xdotool
// missing) and says so.
#include "assisttest.h"
#include "desktoptest.h"
#include "app/display_check.h"

#include <QAccessible>
#include <QAction>
#include <QImage>
#include <QScopeGuard>
#include <QScreen>
#include <cmath>

using namespace assisttest;
using namespace desktoptest;

namespace {

QList<QPair<QObject *, int>> g_descendants;
void recordDescendant(QAccessibleEvent *e)
{
    if (e->type() == QAccessible::ActiveDescendantChanged)
        g_descendants.append({e->object(), e->child()});
}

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

class TestDesktopLists : public QObject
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
    void listsAreWhereXPutsThem();
    void listAtWrapPoint();
    void listWholeAtEdge_data();
    void listWholeAtEdge();
    void listTellsAccessibilityTheCurrentEntry();
    void editorTellsAccessibilityTheColoursDrawn();
    void cleanupTestCase() { m_session.app.reset(); }

private:
    bool send(const QList<Step> &road, int delayMs) { return m_session.send(road, delayMs); }
    bool xdotool(const QStringList &args) { return m_session.xdotool(args); }
    KeySession m_session;
};

void TestDesktopLists::listsAreWhereXPutsThem()
{
    if (!onX11())
        QSKIP("X11 only: a Wayland client cannot read where its windows are");
    App &app = *m_session.app;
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

void TestDesktopLists::listTellsAccessibilityTheCurrentEntry()
{
    App &app = *m_session.app;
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

void TestDesktopLists::editorTellsAccessibilityTheColoursDrawn()
{
    App &app = *m_session.app;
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

void TestDesktopLists::listAtWrapPoint()
{
    // "<" typed where the line wraps goes to the start of the next visual
    // line, and the list opens there, under the line.
    App &app = *m_session.app;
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

void TestDesktopLists::listWholeAtEdge_data()
{
    QTest::addColumn<QString>("edge");
    QTest::newRow("right") << "right";
    QTest::newRow("bottom") << "bottom";
    QTest::newRow("bottom of a maximized main window") << "maximized";
}

void TestDesktopLists::listWholeAtEdge()
{
    // The attribute list opened with the caret at the editor's right end or
    // on its last visible line. On X11 the main window stands at the
    // screen's edge: the list stays on the screen (moved left, or above the
    // line). On Wayland the list reaches past the main window's edge: the
    // compositor shows it whole all the same. Either way it never covers the
    // caret's line.
    QFETCH(QString, edge);
    App &app = *m_session.app;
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

QTEST_MAIN(TestDesktopLists)
#include "tst_desktop_lists.moc"
