// The preview follows the caret: after F5 (and the other refreshes the
// editor asks for) the element holding the caret is in view. Long pages of
// the kinds people write by hand; "|" marks the caret in each, id="t" the
// element that must then be in view (the program never looks at ids).
#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"
#include "platform/SrcBox.h"
#include "preview/Preview.h"
#include "preview/webform.h"
#include "shell/K7Qmain.h"
#include "testsupport.h"
#include "webtest.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>

using webtest::evalJs;
using webtest::kLoadTimeout;

namespace {


// Read through the document, as a page's own globals ("var scrollY") can
// hide the window's names.
int scrollY(QWebEngineView *view)
{
    return evalJs(view, QStringLiteral("document.scrollingElement.scrollTop")).toInt();
}

// Where the element marked "t" stands: its top in the view, and the view's
// height; "" when there is no such element.
QString placeOfMarked(QWebEngineView *view)
{
    return evalJs(view, QStringLiteral("(function () { var e = document.getElementById('t');"
                                       " if (!e) return '';"
                                       " var r = e.getBoundingClientRect();"
                                       " return (r.top | 0) + ' of ' + document.scrollingElement.clientHeight; })()"))
        .toString();
}

bool markedInView(QWebEngineView *view)
{
    return evalJs(view, QStringLiteral("(function () { var e = document.getElementById('t');"
                                       " var r = e.getBoundingClientRect();"
                                       " return r.bottom > 0 && r.top < document.scrollingElement.clientHeight; })()"))
        .toBool();
}

// Fills %n with a running number from 0, so a count of 150 ends with "paragraph 149". Lines end in
// CR LF, like the hand-written parts around them.
QByteArray lines(const char *pattern, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray(pattern).replace("%n", QByteArray::number(i)) + "\r\n";
    return out;
}

// The rows for a caret in the head replace "<title>Long" and "margin: 4px" in a copy of this text.
// Changing either here would leave those pages without a "|", and openPage would then return null.
const QByteArray kHead = "<html>\r\n<head>\r\n<title>Long page</title>\r\n"
                         "<style>p { margin: 4px }</style>\r\n</head>\r\n";

} // namespace

// Tests that need a long page get it from openPage, act on the editor or the preview, then wait
// for the caretShown signal and measure the page by script. checkMarkStored needs no page and
// starts the main window itself.
class TstGuiPreviewScroll : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void f5ShowsTheCaretsElement_data();
    void f5ShowsTheCaretsElement();
    void previewStaysPut_data();
    void previewStaysPut();
    void saveAndAutoPreviewFollow();
    void checkMarkStored();

private:
    // The main window with page open (the caret at "|") and its preview
    // loaded; the preview's place set to scroll.
    K7Qmain *openPage(QByteArray page, int scroll = 0);
    std::unique_ptr<TestEnv> env;
};

// Qt Test runs this before each data row as well as each plain test, so settings and windows from
// one row do not reach the next.
void TstGuiPreviewScroll::init()
{
    env = std::make_unique<TestEnv>();
}

void TstGuiPreviewScroll::cleanup()
{
    delete env->windows.webformWin.data();
    env.reset();
}

K7Qmain *TstGuiPreviewScroll::openPage(QByteArray page, int scroll)
{
    const int caret = int(page.indexOf('|'));
    if (caret < 0)
        return nullptr;
    page.remove(caret, 1);
    K7Qmain *w = env->startMain();
    if (!w || !QTest::qWaitForWindowExposed(w))
        return nullptr;
    const QString folder = env->path(QStringLiteral("site"));
    QDir().mkpath(folder);
    writeBytes(folder + QStringLiteral("/page.htm"), page);
    webform *pv = PreviewWindow(*env->ctx, env->windows);
    pv->resize(500, 400);
    QSignalSpy loaded(pv->srcbox1, &QWebEngineView::loadFinished);
    w->HtmFileOpen(folder + QStringLiteral("/page.htm"));
    if (!QTest::qWaitFor([&] { return !loaded.isEmpty(); }, kLoadTimeout))
        return nullptr;
    if (scroll) {
        evalJs(pv->srcbox1, QStringLiteral("document.scrollingElement.scrollTop = %1; 1").arg(scroll));
        if (!QTest::qWaitFor([&] { return scrollY(pv->srcbox1) == scroll; }, kLoadTimeout))
            return nullptr;
    }
    w->editor()->setSelStart(caret);   // ASCII pages: bytes and positions agree
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        return nullptr;
    w->editor()->setFocus();
    return w;
}

void TstGuiPreviewScroll::f5ShowsTheCaretsElement_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("matched");   // found by element, not by the caret's line

    QTest::newRow("paragraph 150 of 200")
        << kHead + "<body>\r\n" + lines("<p>paragraph %n</p>", 150) + "<p id=\"t\">the one |being edited</p>\r\n"
               + lines("<p>paragraph %n</p>", 50) + "</body>\r\n</html>\r\n"
        << true;
    QTest::newRow("table row, tbody implied")
        << kHead + "<body>\r\n<h1>Prices</h1>\r\n<table border=1>\r\n"
               + lines("<tr><td>item %n</td><td>100</td></tr>", 120)
               + "<tr><td id=\"t\">edited| item</td><td>5</td></tr>\r\n" + lines("<tr><td>item %n</td><td>1</td></tr>", 60)
               + "</table>\r\n</body>\r\n</html>\r\n"
        << true;
    QTest::newRow("list item in nested lists")
        << kHead + "<body>\r\n<ul>\r\n" + lines("<li>item %n<ul><li>sub a</li><li>sub b</li></ul></li>", 60)
               + "<li>item<ul><li>sub a</li><li id=\"t\">sub| b</li></ul></li>\r\n" + lines("<li>item %n</li>", 80)
               + "</ul>\r\n</body>\r\n</html>\r\n"
        << true;
    QTest::newRow("nested divs")
        << kHead + "<body>\r\n<div class=page>\r\n" + lines("<div><div><span>block %n</span></div></div>", 150)
               + "<div><div id=\"t\"><span>blo|ck</span></div></div>\r\n" + lines("<div>tail %n</div>", 50)
               + "</div>\r\n</body>\r\n</html>\r\n"
        << true;
    QTest::newRow("page without body")
        << kHead + "<h1>No body tag</h1>\r\n" + lines("<p>paragraph %n", 150) + "<p id=\"t\">here|\r\n"
               + lines("<p>paragraph %n", 50) + "</html>\r\n"
        << true;
    // The parser puts a paragraph that stands in a table outside any cell
    // in front of the table: far above where it is in the text.
    QTest::newRow("paragraph moved out of a table")
        << kHead + "<body>\r\n" + lines("<p>intro %n</p>", 30) + "<table border=1>\r\n"
               + lines("<tr><td>row %n</td></tr>", 150) + "<p id=\"t\">mov|ed</p>\r\n" + lines("<tr><td>row %n</td></tr>", 40)
               + "</table>\r\n</body>\r\n</html>\r\n"
        << true;
    QTest::newRow("after a moved paragraph")
        << kHead + "<body>\r\n<table border=1>\r\n<p>moved <b>out</b></p>\r\n" + lines("<tr><td>row %n</td></tr>", 150)
               + "<tr><td id=\"t\">ro|w</td></tr>\r\n" + lines("<tr><td>row %n</td></tr>", 50) + "</table>\r\n</body>\r\n</html>\r\n"
        << true;
    // Elements of the page's own naming, one named as what every script
    // object already has.
    QTest::newRow("own element names")
        << kHead + "<body>\r\n" + lines("<constructor><p>item %n</p></constructor>", 150)
               + "<constructor><p id=\"t\">ite|m</p></constructor>\r\n" + lines("<p>tail %n</p>", 60)
               + "</body>\r\n</html>\r\n"
        << true;
    // A page whose scripts hide the window's names with their own globals.
    QTest::newRow("page's own globals")
        << kHead + "<body>\r\n<script>var scrollX = 0, scrollY = 0, innerHeight = 1, Map = 0, Node = 0;"
                   " function scrollTo() {}</script>\r\n"
               + lines("<p>paragraph %n</p>", 150) + "<p id=\"t\">the one |being edited</p>\r\n"
               + lines("<p>paragraph %n</p>", 50) + "</body>\r\n</html>\r\n"
        << true;
    // Scripts forbidden by the page's own policy: the page's, not ours.
    QTest::newRow("page's script policy")
        << QByteArray(kHead).replace("</head>", "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'\">\r\n</head>")
               + "<body>\r\n" + lines("<p>paragraph %n</p>", 150) + "<p id=\"t\">the one |being edited</p>\r\n"
               + lines("<p>paragraph %n</p>", 50) + "</body>\r\n</html>\r\n"
        << true;
    // An element dropped by the parser (a form inside a form): the match is
    // unsure, so the caret's line gives the place.
    QTest::newRow("unsure: the caret's line")
        << kHead + "<body>\r\n<form><form>\r\n" + lines("<p>paragraph %n</p>", 150) + "<p id=\"t\">the one |being edited</p>\r\n"
               + lines("<p>paragraph %n</p>", 50) + "</form></form>\r\n</body>\r\n</html>\r\n"
        << false;
}

void TstGuiPreviewScroll::f5ShowsTheCaretsElement()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, matched);
    K7Qmain *w = openPage(page);
    QVERIFY(w);
    webform *pv = PreviewWindow(*env->ctx, env->windows);
    QVERIFY(!markedInView(pv->srcbox1));
    QSignalSpy shown(pv, &webform::caretShown);
    QTest::keyClick(w->editor(), Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, kLoadTimeout);
    QCOMPARE(shown.at(0).at(0).toBool(), matched);
    QVERIFY(shown.at(0).at(1).toBool());
    QTRY_VERIFY2_WITH_TIMEOUT(markedInView(pv->srcbox1), qPrintable(placeOfMarked(pv->srcbox1)), kLoadTimeout);
    if (matched) {
        // Its top a third down the view.
        const QStringList place = placeOfMarked(pv->srcbox1).split(QStringLiteral(" of "));
        QVERIFY2(qAbs(place.at(0).toInt() - place.at(1).toInt() / 3) <= 2, qPrintable(place.join(u'/')));
    }
    qInfo("%s: %s", QTest::currentDataTag(), qPrintable(placeOfMarked(pv->srcbox1)));

    // Once in view, a second F5 leaves the view where the reload puts it
    // (the engine keeps the place within a few pixels).
    const int y = scrollY(pv->srcbox1);
    QTest::keyClick(w->editor(), Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, kLoadTimeout);
    QVERIFY(!shown.at(1).at(1).toBool());
    QVERIFY2(qAbs(scrollY(pv->srcbox1) - y) <= 8, qPrintable(QStringLiteral("%1 then %2").arg(y).arg(scrollY(pv->srcbox1))));
    QVERIFY(markedInView(pv->srcbox1));
}

// In every row the view starts at 300 and must end there, though the cause differs: following
// switched off, a reload that did not come from the editor, or a caret in text that has no visible
// place.
void TstGuiPreviewScroll::previewStaysPut_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("ownReload");   // the preview's own reload button, not F5
    const QByteArray body = "<body>\r\n" + lines("<p>paragraph %n</p>", 150) + "<p>the one |being edited</p>\r\n"
                            + lines("<p>paragraph %n</p>", 50) + "</body>\r\n</html>\r\n";
    QTest::newRow("check mark off") << kHead + body << false << false;
    QTest::newRow("the preview's own reload") << kHead + body << true << true;
    QByteArray head = kHead;
    // The body's own "|" is removed in these rows because openPage takes the first one and would
    // leave a second in the page.
    head.replace("<title>Long", "<title>Lo|ng");
    QTest::newRow("caret in the head") << head + QByteArray(body).replace("|", "") << true << false;
    QByteArray style = kHead;
    style.replace("margin: 4px", "margin:| 4px");
    QTest::newRow("caret in a style") << style + QByteArray(body).replace("|", "") << true << false;
    // The script takes the place of paragraph 140, well below the starting view, so a wrong scroll
    // to it would show.
    QTest::newRow("caret in a script in the body")
        << kHead + QByteArray(body).replace("|", "").replace("<p>paragraph 140</p>", "<script>var a = |1;</script>")
        << true << false;
}

void TstGuiPreviewScroll::previewStaysPut()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, checked);
    QFETCH(bool, ownReload);
    K7Qmain *w = openPage(page, 300);
    QVERIFY(w);
    auto *follow = w->findChild<QAction *>(QStringLiteral("mnFollow"));
    QVERIFY(follow && follow->isChecked());
    if (!checked)
        follow->trigger();
    QCOMPARE(follow->isChecked(), checked);
    webform *pv = PreviewWindow(*env->ctx, env->windows);
    QSignalSpy loaded(pv->srcbox1, &QWebEngineView::loadFinished);
    QSignalSpy shown(pv, &webform::caretShown);
    if (ownReload) {
        QTest::keyClick(w->editor(), Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, kLoadTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(scrollY(pv->srcbox1) > 1000, kLoadTimeout);
        evalJs(pv->srcbox1, QStringLiteral("document.scrollingElement.scrollTop = 300; 1"));
        QTRY_COMPARE_WITH_TIMEOUT(scrollY(pv->srcbox1), 300, kLoadTimeout);
        loaded.clear();
        pv->Command1[3]->click();
    } else {
        QTest::keyClick(w->editor(), Qt::Key_F5);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kLoadTimeout);
    // Scripts run in order: by the time this one answers, any scroll of
    // ours has run.
    QTRY_COMPARE_WITH_TIMEOUT(scrollY(pv->srcbox1), 300, kLoadTimeout);
    QCOMPARE(shown.count(), (checked && !ownReload) ? 1 : int(ownReload));
    if (!shown.isEmpty())
        QVERIFY(!shown.last().at(1).toBool() || ownReload);
}

void TstGuiPreviewScroll::saveAndAutoPreviewFollow()
{
    const QByteArray page = kHead + "<body>\r\n" + lines("<p>paragraph %n</p>", 150) + "<p id=\"t\">edited |here</p>\r\n"
                            + lines("<p>paragraph %n</p>", 50) + "</body>\r\n</html>\r\n";
    K7Qmain *w = openPage(page);
    QVERIFY(w);
    webform *pv = PreviewWindow(*env->ctx, env->windows);
    QSignalSpy shown(pv, &webform::caretShown);

    // The overwrite save refreshes the preview, which follows.
    env->ctx->dialogs->queueAnswer(Dialogs::Yes);
    control<QPushButton>(w, "Command2")->click();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, kLoadTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(markedInView(pv->srcbox1), kLoadTimeout);

    // AutoPreView as the user types: the caret moves to a paragraph far
    // above; the next tick shows it.
    w->editor()->setSelStart(int(w->editor()->text().indexOf(QStringLiteral("paragraph 45</p>"))) + 12);
    QTest::keyClicks(w->editor(), QStringLiteral("typed"));
    control<QAction>(w, "ATR")->trigger();
    QVERIFY(control<QAction>(w, "ATR")->isChecked());
    w->Timer1Tick();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, kLoadTimeout);
    QVERIFY(shown.at(1).at(0).toBool());
    const QString typedInView = QStringLiteral(
        "(function () { var p = Array.from(document.querySelectorAll('p')).find("
        "function (e) { return e.textContent === 'paragraph 45typed'; });"
        " var r = p.getBoundingClientRect(); return r.bottom > 0 && r.top < innerHeight; })()");
    QTRY_VERIFY_WITH_TIMEOUT(evalJs(pv->srcbox1, typedInView).toBool(), kLoadTimeout);
    QVERIFY(!markedInView(pv->srcbox1));
}

void TstGuiPreviewScroll::checkMarkStored()
{
    // Stored before the main window starts, because the window takes the check mark's state from
    // the settings at startup.
    env->ctx->settings->put(QStringLiteral("K7Qmain"), QStringLiteral("followcaret"), QStringLiteral("False"));
    K7Qmain *w = env->startMain();
    QVERIFY(w);
    auto *follow = w->findChild<QAction *>(QStringLiteral("mnFollow"));
    QVERIFY(follow);
    QCOMPARE(follow->text(), QStringLiteral("プレビューをカーソルに合わせる"));
    QCOMPARE(follow->parent()->objectName(), QStringLiteral("doing"));
    QVERIFY(!follow->isChecked());
    // Flips the mark from off to on, so the value found at the end differs from the one put in and
    // must have been written by the program.
    follow->trigger();
    control<QAction>(w, "mnEnd")->trigger();
    QVERIFY(env->ctx->ended);
    // Reading through a second context shows what was stored, not what the first context still
    // holds.
    auto next = env->makeContext();
    QCOMPARE(next->settings->get(QStringLiteral("K7Qmain"), QStringLiteral("followcaret"), QString()), QStringLiteral("True"));
}

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a source file rather than a header.
QTEST_MAIN(TstGuiPreviewScroll)
#include "tst_gui_previewscroll.moc"
