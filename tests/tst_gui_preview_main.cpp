// The preview routines and the preview window with the real main window:
// its controls feed the routines, its editor takes the focus back, and its
// size rules meet the tiling.
#include "generators/FontForm.h"
#include "core/FormPlacement.h"
#include "platform/Codec.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"
#include "preview/Preview.h"
#include "preview/Tiling.h"
#include "preview/webform.h"
#include "shell/K7Qmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <algorithm>

namespace {
constexpr int kLoadTimeout = 30000;
}

class TstGuiPreviewMain : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void engineStartsAfterTheMainWindowIsPainted_data();
    void engineStartsAfterTheMainWindowIsPainted();
    void previewFromTheMainWindowsControls();
    void placedRightOfTheMainWindow();
    void keysAndLabelClickReturnToEditor();
    void tilingKeepsMainWindowMinimum();

private:
    K7Qmain *main();
    std::unique_ptr<TestEnv> env;
};

void TstGuiPreviewMain::init()
{
    env = std::make_unique<TestEnv>();
}

void TstGuiPreviewMain::cleanup()
{
    delete env->windows.webformWin.data();
    env.reset();
}

K7Qmain *TstGuiPreviewMain::main()
{
    K7Qmain *w = env->startMain();
    if (w && !QTest::qWaitForWindowExposed(w))
        return nullptr;
    return w;
}

// Notes, at the main window's first paint, whether the preview's engine had
// started, or the font window been made, by then.
class FirstPaintOfMain : public QObject
{
public:
    explicit FirstPaintOfMain(FeatureWindows &windows) : m_windows(windows) { qApp->installEventFilter(this); }
    ~FirstPaintOfMain() override { qApp->removeEventFilter(this); }
    bool painted = false;
    bool engineBefore = false;
    bool fontFormBefore = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!painted && e->type() == QEvent::Paint && qobject_cast<K7Qmain *>(o)) {
            painted = true;
            engineBefore = m_windows.webformWin && m_windows.webformWin->engineStarted();
            // Under construction counts: the window gets its name first.
            const QWidgetList windows = QApplication::topLevelWidgets();
            fontFormBefore = std::any_of(windows.begin(), windows.end(), [](const QWidget *w) {
                return w->objectName() == QLatin1String("FontForm");
            });
        }
        return false;
    }

private:
    FeatureWindows &m_windows;
};

void TstGuiPreviewMain::engineStartsAfterTheMainWindowIsPainted_data()
{
    QTest::addColumn<bool>("pageOnCommandLine");
    QTest::newRow("no page: the title page") << false;
    QTest::newRow("page named: its preview copy") << true;
}

void TstGuiPreviewMain::engineStartsAfterTheMainWindowIsPainted()
{
    QFETCH(bool, pageOnCommandLine);
    const QString page = env->path(QStringLiteral("start.htm"));
    writeBytes(page, "<html><head><meta charset=\"Shift_JIS\"></head><body>x</body></html>\r\n");
    FirstPaintOfMain watch(env->windows);
    K7Qmain *w = env->startMain(pageOnCommandLine ? page : QString());
    QVERIFY(w);
    webform *pv = env->windows.webformWin;
    QVERIFY(pv);
    QTRY_VERIFY_WITH_TIMEOUT(pv->engineStarted(), kLoadTimeout);
    QVERIFY(watch.painted);
    QVERIFY(!watch.engineBefore);
    // Nor does the font window hold the paint up; it is there, hidden, soon
    // after.
    QVERIFY(!watch.fontFormBefore);
    QTRY_VERIFY(!env->windows.fontFormWin.isNull());
    QVERIFY(!env->windows.fontFormWin->isVisible());
    // What was asked for meanwhile is what the preview shows.
    const QString shown = pageOnCommandLine ? w->previewCopyPath() : env->ctx->file(QStringLiteral("\\Title.htm"));
    QTRY_COMPARE_WITH_TIMEOUT(pv->Label1->text(), shown, kLoadTimeout);
    QVERIFY(pv->isVisible());
    QVERIFY(pv->srcbox1->isVisible());
}

void TstGuiPreviewMain::previewFromTheMainWindowsControls()
{
    K7Qmain *w = main();
    QVERIFY(w);
    const QString folder = env->path(QStringLiteral("site"));
    QDir().mkpath(folder);
    const QString pagePath = folder + QStringLiteral("/index.htm");
    writeBytes(pagePath, "<html><body>\x8c\xc3\x82\xa2</body></html>\r\n");   // 古い
    w->HtmFileOpen(pagePath);
    const QString copy = w->previewCopyPath();
    QCOMPARE(copy, folder + QStringLiteral("/vanttmpindex.htm"));

    w->editor()->setText(QStringLiteral("<html><body>新しい</body></html>"));
    webform *pv = PreviewWindow(*env->ctx, env->windows);
    QSignalSpy loaded(pv->srcbox1, &QWebEngineView::loadFinished);
    QSignalSpy reloaded(pv, &webform::reloadFinished);
    auto *label2 = control<QLabel>(w, "Label2");
    w->RrloadWab();   // the preview routine on the window's own controls
    const QByteArray expected = Codec::encode(w->editor()->text());
    QCOMPARE(readBytes(copy), expected);
    QCOMPARE(label2->text(), QString::number(expected.size()) + QStringLiteral("Byte"));
    // Its new text is drawn once the preview has its page.
    QVERIFY(!label2->updatesEnabled());
    QVERIFY(pv->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, kLoadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(reloaded.count(), 1, kLoadTimeout);
    QVERIFY(label2->updatesEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(pv->Label1->text(), copy, kLoadTimeout);
    QCOMPARE(readBytes(pagePath), QByteArray("<html><body>\x8c\xc3\x82\xa2</body></html>\r\n"));   // the page itself untouched

    // A preview closed before its page came does not leave the label undrawn.
    w->RrloadWab();
    QVERIFY(!label2->updatesEnabled());
    pv->close();
    QTRY_VERIFY_WITH_TIMEOUT(label2->updatesEnabled(), 500);
}

void TstGuiPreviewMain::placedRightOfTheMainWindow()
{
    K7Qmain *w = main();
    QVERIFY(w);
    delete env->windows.webformWin.data();   // created afresh after the main window moved
    w->move(40, 30);
    QTRY_COMPARE(w->frameGeometry().topLeft(), QPoint(40, 30));
    webform *pv = PreviewWindow(*env->ctx, env->windows);
    QCOMPARE(pv->windowIcon().cacheKey(), w->windowIcon().cacheKey());
    QVERIFY(!pv->isVisible());
    // Placed when it first appears, once its page has loaded.
    pv->navigate(env->ctx->file(QStringLiteral("\\Title.htm")));
    QTRY_VERIFY_WITH_TIMEOUT(pv->isVisible(), kLoadTimeout);
    // Right of the main window where the screen has room for it (the rule's
    // other cases are tst_tiling's).
    // (The preview's own width rule may change its width by a few pixels
    // once shown.)
    const QPoint want = BesidePlacement(w->frameGeometry(), pv->frameGeometry().size(), w->screen()->availableGeometry());
    QVERIFY2(qAbs(pv->frameGeometry().x() - want.x()) <= 8 && pv->frameGeometry().y() == want.y(),
             qPrintable(QStringLiteral("at (%1,%2), want (%3,%4)").arg(pv->frameGeometry().x()).arg(pv->frameGeometry().y())
                            .arg(want.x()).arg(want.y())));
}

void TstGuiPreviewMain::keysAndLabelClickReturnToEditor()
{
    K7Qmain *w = main();
    QVERIFY(w);
    webform *pv = PreviewWindow(*env->ctx, env->windows);
    pv->show();
    pv->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pv));
    QTest::keyClick(pv->Combo2->lineEdit(), Qt::Key_Left);
    QTRY_VERIFY(w->isActiveWindow());
    QTRY_VERIFY(w->editor()->hasFocus());

    pv->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pv));
    QVERIFY(!w->editor()->hasFocus());
    w->hide();
    QTest::mouseClick(pv->Label1, Qt::LeftButton);
    QVERIFY(w->isVisible());
    QTRY_VERIFY(w->isActiveWindow());
    QTRY_VERIFY(w->editor()->hasFocus());
}

void TstGuiPreviewMain::tilingKeepsMainWindowMinimum()
{
    K7Qmain *w = main();
    QVERIFY(w);
    webform *pv = PreviewWindow(*env->ctx, env->windows);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    pv->resize(screen.width() - Twips::toPxX(4000), 300);   // leaves less than the minimum
    w->move(100, 50);
    ApplyTiling(*env->ctx, env->windows, w, TileKind::ShowH);
    QCOMPARE(pv->frameGeometry().x(), screen.width() - pv->frameGeometry().width());
    QTRY_COMPARE(w->frameGeometry().x(), 0);
    // Narrowed to end where the preview begins, but not below its minimum.
    QCOMPARE(w->frameGeometry().width(), Twips::toPxX(kMainMinWidth));
    QVERIFY(!pv->isVisible());
}

QTEST_MAIN(TstGuiPreviewMain)
#include "tst_gui_preview_main.moc"
