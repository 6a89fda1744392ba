// The preview window on a real X server (xvfb-run), where a window is made
// anew when it needs another kind of surface: the offscreen platform never
// does that.
#include "core/FirstPaint.h"
#include "preview/Preview.h"
#include "preview/webform.h"
#include "testsupport.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

namespace {
constexpr int kLoadTimeout = 30000;
}

class TstX11Preview : public QObject
{
    Q_OBJECT
private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup()
    {
        delete env->windows.webformWin.data();
        env.reset();
    }
    void shownBeforeItsEngineKeepsItsWindow();

private:
    std::unique_ptr<TestEnv> env;
};

void TstX11Preview::shownBeforeItsEngineKeepsItsWindow()
{
    // As under Wayland, where the preview appears before the main window
    // and so before its engine starts: the engine's arrival must not make
    // the window anew (a new window there takes the keyboard).
    FirstPaint neverPainted;
    webform *w = PreviewWindow(*env->ctx, env->windows);
    w->startAfterFirstPaint(neverPainted);
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    const QString title = env->ctx->file(QStringLiteral("\\Title.htm"));
    w->navigate(title);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(!w->engineStarted());
    QVERIFY(loaded.isEmpty());
    const WId before = w->winId();
    w->startEngine();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeout);
    QVERIFY(loaded.at(0).at(0).toBool());
    QCOMPARE(w->winId(), before);
    QCOMPARE(w->Label1->text(), title);
}

QTEST_MAIN(TstX11Preview)
#include "tst_x11_preview.moc"
