// The preview routines (F5, AutoPreView) with a stand-in for the main
// window's controls, the preview window's width list, resize rule and keys
// back to the editor, its engine's start, and tiling applied to real
// windows.
#include "core/FirstPaint.h"
#include "platform/Codec.h"
#include "platform/Twips.h"
#include "preview/Preview.h"
#include "preview/Tiling.h"
#include "preview/webform.h"
#include "testsupport.h"
#include "webtest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

using webtest::evalJs;
using webtest::kLoadTimeout;

namespace {

// What the main window gives the preview routines, kept in plain members.
struct PageStandIn
{
    // Path of the preview copy on disk; left empty it stands for no page open, as in the first row
    // of rrloadWabWithoutCopy.
    QString copyPath;
    QString text;
    // Counts attempts, not successes: the hook raises it before it looks at failWrites, so a
    // refused write still reads as 1.
    int writes = 0;
    bool failWrites = false;
    qint64 nsId = 0;
    QLabel label2;
    bool autoPreview = false;

    PreviewHost host()
    {
        PreviewHost h;
        h.copyPath = copyPath;
        h.pageText = [this] { return text; };
        h.writePage = [this](const QString &path) {
            ++writes;
            if (failWrites)
                return false;
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
            // The line end is added here, not by the tests, so the file holds the encoded text
            // plus two bytes. Expected contents and byte counts further down include them.
            const QByteArray bytes = Codec::encode(text + QStringLiteral("\r\n"));
            return f.write(bytes) == bytes.size();
        };
        h.autoPreview = autoPreview;
        h.NsId = &nsId;
        h.Label2 = &label2;
        return h;
    }
};

// Gives an empty string while the document has no body, so it can be polled during a load.
// Trimming drops the line break that ends the written copy.
QString bodyText(QWebEngineView *view)
{
    return evalJs(view, QStringLiteral("document.body ? document.body.innerText : ''")).toString().trimmed();
}

} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so no window, page
// or file carries over from one row to the next. A slot ending in _data feeds the slot of the same
// name without that ending.
class TstGuiPreviewRoutines : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rrloadWabRewritesCopyAndReloads();
    void rrloadWabWithoutCopy_data();
    void rrloadWabWithoutCopy();
    void rrloadWabWriteFailureEndsSilently();
    void recreatedWindowShowsCopy();
    void autoPreviewTicks();
    void autoPreviewOffDoesNothing();

    void widthList_data();
    void widthList();
    void widthListIgnoredWhenMaximised();
    void resizeRule_data();
    void resizeRule();
    void keysHandFocusToEditor();
    void keysInWidgetsAddedLater_data();
    void engineWaitsForTheFirstPaint_data();
    void engineWaitsForTheFirstPaint();
    void keysInWidgetsAddedLater();
    void label1ClickReturnsToEditor();

    void tilingAppliedToWindows();

private:
    webform *loadedWindow(const QString &path);
    QString writePage(const QString &name, const QByteArray &bytes);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<PageStandIn> page;
    QString pageDir;
};

void TstGuiPreviewRoutines::init()
{
    env = std::make_unique<TestEnv>();
    page = std::make_unique<PageStandIn>();
    // The folder name has a blank in it, so the paths handed to the preview and shown in Label1
    // are tested with one too.
    pageDir = env->path(QStringLiteral("site dir"));
    QDir().mkpath(pageDir);
}

void TstGuiPreviewRoutines::cleanup()
{
    // The window goes first, while the context and window list it was made from still exist. The
    // pointer is empty if a test made no window or closed it, and deleting null does nothing.
    delete env->windows.webformWin.data();
    page.reset();
    env.reset();
}

// Puts the bytes on disk exactly as given, with no encoding and no added line end, unlike the
// host's writePage hook. It neither counts in writes nor heeds failWrites.
QString TstGuiPreviewRoutines::writePage(const QString &name, const QByteArray &bytes)
{
    const QString path = pageDir + QLatin1Char('/') + name;
    writeBytes(path, bytes);
    return path;
}

// Returns null when no load ends within the time limit, so callers must check the result before
// using it. The signal's success flag is not looked at; callers compare the body text instead.
webform *TstGuiPreviewRoutines::loadedWindow(const QString &path)
{
    webform *w = PreviewWindow(*env->ctx, env->windows);
    // The spy has to exist before navigate(), or a load that ends quickly would go unnoticed and
    // the wait would run out.
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    w->navigate(path);
    if (!QTest::qWaitFor([&] { return loaded.count() > 0; }, kLoadTimeout))
        return nullptr;
    return w;
}

void TstGuiPreviewRoutines::rrloadWabRewritesCopyAndReloads()
{
    page->copyPath = writePage(QStringLiteral("vanttmpindex.htm"), "<html><body>old</body></html>\r\n");
    webform *w = loadedWindow(page->copyPath);
    QVERIFY(w);
    // Hidden on purpose, so that the visibility check further down shows PreviewRrloadWab bringing
    // the window up itself.
    w->hide();
    QCOMPARE(bodyText(w->srcbox1), QStringLiteral("old"));

    page->text = QStringLiteral("<html>\r\n<body>新しい本文</body>\r\n</html>");
    // A second spy, so the load that loadedWindow waited for is not counted; exactly one more must
    // follow.
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    PreviewRrloadWab(*env->ctx, env->windows, page->host());
    const QByteArray expected = Codec::encode(page->text) + "\r\n";
    QCOMPARE(readBytes(page->copyPath), expected);
    QVERIFY(w->isVisible());
    // The label gives the size of the written file in encoded bytes, line end included, and not
    // the number of characters. With Japanese text the two differ.
    QCOMPARE(page->label2.text(), QString::number(expected.size()) + QStringLiteral("Byte"));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeout);
    QCOMPARE(bodyText(w->srcbox1), QStringLiteral("新しい本文"));
    QCOMPARE(page->nsId, qint64(0));   // no external browser wanted
}

void TstGuiPreviewRoutines::rrloadWabWithoutCopy_data()
{
    QTest::addColumn<bool>("pageOpen");
    QTest::newRow("no page open") << false;
    QTest::newRow("preview copy deleted") << true;
}

void TstGuiPreviewRoutines::rrloadWabWithoutCopy()
{
    QFETCH(bool, pageOpen);
    // The path is set but no file is ever made there, which is how a deleted copy looks to the
    // routine.
    if (pageOpen)
        page->copyPath = pageDir + QStringLiteral("/vanttmpgone.htm");
    page->text = QStringLiteral("<html>text</html>");
    // A marker value: if it is still there at the end, the routine left the size label alone. The
    // window is shown all the same.
    page->label2.setText(QStringLiteral("99Byte"));
    PreviewRrloadWab(*env->ctx, env->windows, page->host());
    QCOMPARE(page->writes, 0);
    if (pageOpen)
        QVERIFY(!QFile::exists(page->copyPath));
    QVERIFY(env->windows.webformWin);
    QVERIFY(env->windows.webformWin->isVisible());
    QCOMPARE(page->label2.text(), QStringLiteral("99Byte"));
}

void TstGuiPreviewRoutines::rrloadWabWriteFailureEndsSilently()
{
    page->copyPath = writePage(QStringLiteral("vanttmpindex.htm"), "<html>kept</html>\r\n");
    page->failWrites = true;
    page->label2.setText(QStringLiteral("99Byte"));
    PreviewRrloadWab(*env->ctx, env->windows, page->host());
    QCOMPARE(page->writes, 1);
    // Either outcome will do: no window made, or one made but kept hidden. The null test comes
    // first because nothing here has created a window beforehand.
    QVERIFY(!env->windows.webformWin || !env->windows.webformWin->isVisible());
    QCOMPARE(page->label2.text(), QStringLiteral("99Byte"));
    QCOMPARE(readBytes(page->copyPath), QByteArray("<html>kept</html>\r\n"));
}

void TstGuiPreviewRoutines::recreatedWindowShowsCopy()
{
    webform *first = PreviewWindow(*env->ctx, env->windows);
    first->show();
    QVERIFY(first->close());
    QTRY_VERIFY(!env->windows.webformWin);   // closing unloads it

    page->copyPath = writePage(QStringLiteral("vanttmpindex.htm"), "<html></html>\r\n");
    page->text = QStringLiteral("<html><body>after reopening</body></html>");
    PreviewRrloadWab(*env->ctx, env->windows, page->host());
    // PreviewRrloadWab made this window itself, so no spy could be attached before its load began.
    // The test waits for the address in Label1 instead and reads the body after that.
    webform *w = env->windows.webformWin;
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(w->Label1->text(), page->copyPath, kLoadTimeout);
    QCOMPARE(bodyText(w->srcbox1), QStringLiteral("after reopening"));
}

void TstGuiPreviewRoutines::autoPreviewTicks()
{
    page->copyPath = writePage(QStringLiteral("vanttmpindex.htm"), "<html>old</html>\r\n");
    page->autoPreview = true;
    page->text = QStringLiteral("<html><body>自動</body></html>");
    page->label2.setText(QStringLiteral("1Byte"));
    webform *w = PreviewWindow(*env->ctx, env->windows);
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    QTimer timer;   // Timer1 with a short interval
    timer.setInterval(50);
    // host() is called anew on each tick, so a tick sees the members as they are then. The lambda
    // holds references to this test's surroundings; the timer is a local, so ticks end with the
    // function even if a check returns early.
    QObject::connect(&timer, &QTimer::timeout, [&] { PreviewTimerTick(*env->ctx, env->windows, page->host()); });
    timer.start();
    // Rewritten again and again although the text stays the same.
    QTRY_VERIFY_WITH_TIMEOUT(page->writes >= 3, kLoadTimeout);
    timer.stop();
    // On a busy machine every tick may come before the last load ended and
    // start it again: the load finishes once the ticks stop.
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, kLoadTimeout);
    QCOMPARE(readBytes(page->copyPath), Codec::encode(page->text) + "\r\n");
    // The last tick's reload may still be replacing the document: compare the very
    // reading that succeeded, not a second one (QTRY_COMPARE reads again at the end).
    QString shown;
    const bool settled = QTest::qWaitFor([&] { return (shown = bodyText(w->srcbox1)) == QStringLiteral("自動"); }, kLoadTimeout);
    QVERIFY2(settled, qPrintable(QStringLiteral("shown: ") + shown));
    QCOMPARE(w->Label1->text(), page->copyPath);
    // Unlike PreviewRrloadWab, the timer's refresh does not touch the size label, so the marker
    // set above remains.
    QCOMPARE(page->label2.text(), QStringLiteral("1Byte"));
    QCOMPARE(page->nsId, qint64(0));
}

void TstGuiPreviewRoutines::autoPreviewOffDoesNothing()
{
    page->copyPath = writePage(QStringLiteral("vanttmpindex.htm"), "<html>old</html>\r\n");
    page->text = QStringLiteral("<html>new</html>");
    page->autoPreview = false;
    // The copy exists here and only the option is off. The second half turns this round: option
    // on, copy removed, and the file must not come back.
    PreviewTimerTick(*env->ctx, env->windows, page->host());
    QCOMPARE(page->writes, 0);
    // On, but the copy is gone: nothing is written either.
    page->autoPreview = true;
    QVERIFY(QFile::remove(page->copyPath));
    PreviewTimerTick(*env->ctx, env->windows, page->host());
    QCOMPARE(page->writes, 0);
    QVERIFY(!QFile::exists(page->copyPath));
}

void TstGuiPreviewRoutines::widthList_data()
{
    // Rows starting with "#" pick an entry, so "#2" becomes index 2 and gives 640. The others are
    // typed: 500.6 rounds to 501, blanks inside a number are dropped, and &H200 is hexadecimal, 2
    // * 256 = 512.
    QTest::addColumn<QString>("text");   // "#n": choose list entry n
    QTest::addColumn<int>("width");
    QTest::newRow("choose 640") << "#2" << 640;
    QTest::newRow("choose 320") << "#0" << 320;
    QTest::newRow("choose 1024") << "#4" << 1024;
    QTest::newRow("typed 500.6 settles on 501") << "500.6" << 501;
    QTest::newRow("typed with blanks") << " 3 20" << 320;
    QTest::newRow("typed hexadecimal") << "&H200" << 512;
}

void TstGuiPreviewRoutines::widthList()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    webform *w = PreviewWindow(*env->ctx, env->windows);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (text.startsWith(QLatin1Char('#')))
        w->Combo2->setCurrentIndex(text.mid(1).toInt());
    else
        w->Combo2->setEditText(text);
    // The chosen number is the width of the browser view, and the window is then sized to fit
    // round it. Afterwards the list shows the settled whole number, so a typed "500.6" ends as
    // "501".
    QTRY_COMPARE(w->srcbox1->width(), width);
    QCOMPARE(w->width(), w->srcbox1->x() + width);
    QTRY_COMPARE(w->Combo2->currentText(), QString::number(width));
}

void TstGuiPreviewRoutines::widthListIgnoredWhenMaximised()
{
    webform *w = PreviewWindow(*env->ctx, env->windows);
    w->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_VERIFY(w->isMaximized());
    // Makes sure the maximised width is well away from 320; otherwise a wrongly applied choice
    // could pass unseen.
    QTRY_VERIFY(w->width() > 700);
    const int before = w->srcbox1->width();
    QCOMPARE(w->Combo2->currentText(), QString::number(before));
    w->Combo2->setCurrentIndex(0);   // 320
    // Lets any pending resize happen before the width is compared, as a check made at once could
    // pass too early.
    QCoreApplication::processEvents();
    QCOMPARE(w->srcbox1->width(), before);
    QVERIFY(w->isMaximized());
}

void TstGuiPreviewRoutines::resizeRule_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("wide") << 777 << 500;
    QTest::newRow("narrow: the address keeps its least width") << 120 << 300;
}

void TstGuiPreviewRoutines::resizeRule()
{
    QFETCH(int, width);
    QFETCH(int, height);
    webform *w = PreviewWindow(*env->ctx, env->windows);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->resize(width, height);
    QTRY_COMPARE(w->width(), width);
    // The view takes the full width and leaves a strip of 240 twips of the height. At 15 twips to
    // the pixel that is 16 pixels, so a height of 500 leaves 484.
    QCOMPARE(w->srcbox1->size(), QSize(width, height - Twips::toPxY(240)));
    QCOMPARE(w->Combo2->currentText(), QString::number(width));
    const double tx = Twips::perPixelX();
    // Worked in twips with a floor of 30. At 15 twips to the pixel, width 777 gives 11655 + 120 -
    // 2040 - 500 = 9235, about 615 pixels; width 120 gives -620, so the floor applies and 2 pixels
    // remain.
    QCOMPARE(w->Label1->width(), Twips::toPx(qMax(30.0, width * tx + 120 - 2040 - 500), tx));
    QCOMPARE(w->width(), width);   // the list's change settled on the same width
}

void TstGuiPreviewRoutines::keysHandFocusToEditor()
{
    webform *w = PreviewWindow(*env->ctx, env->windows);
    int focused = 0;
    w->onFocusEditor = [&] { ++focused; };
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w->Combo2->lineEdit(), Qt::Key_A);
    QTRY_VERIFY(focused >= 1);
    // One key may call the hook more than once, so the checks ask for growth from a noted count,
    // not for exact numbers.
    const int afterCombo = focused;
    // A web view can pass its focus to an inner widget, and real keys arrive there. The view
    // itself is used when it has no such proxy.
    QWidget *browserInput = w->srcbox1->focusProxy() ? w->srcbox1->focusProxy() : w->srcbox1;
    QTest::keyClick(browserInput, Qt::Key_B);
    QTRY_VERIFY(focused > afterCombo);

    // Keys in another window do not count.
    QLineEdit other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    const int before = focused;
    QTest::keyClick(&other, Qt::Key_C);
    QCoreApplication::processEvents();
    QCOMPARE(focused, before);
}

void TstGuiPreviewRoutines::keysInWidgetsAddedLater_data()
{
    // The engine puts its own widgets into the view once it starts.
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("reparented");
    QTest::newRow("a child of the view") << 1 << false;
    QTest::newRow("made inside a widget added later") << 2 << false;
    QTest::newRow("moved into the window") << 1 << true;
}

void TstGuiPreviewRoutines::keysInWidgetsAddedLater()
{
    QFETCH(int, depth);
    QFETCH(bool, reparented);
    webform *w = PreviewWindow(*env->ctx, env->windows);
    int focused = 0;
    w->onFocusEditor = [&] { ++focused; };
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QWidget *parent = w->srcbox1;
    // Runs depth - 1 times: depth 1 puts the edit straight into the view, depth 2 puts one plain
    // widget between them.
    for (int i = 1; i < depth; ++i)
        parent = new QWidget(parent);
    // The reparented row creates the edit as a window of its own and moves it in afterwards, so it
    // enters the preview complete, not as a child from its construction.
    QLineEdit *edit = reparented ? new QLineEdit : new QLineEdit(parent);
    if (reparented)
        edit->setParent(parent);
    QTest::keyClick(edit, Qt::Key_X);
    QTRY_VERIFY(focused >= 1);
    // Once it has left the window, its keys no longer count.
    edit->setParent(nullptr);
    const int before = focused;
    QTest::keyClick(edit, Qt::Key_Y);
    QCoreApplication::processEvents();
    QCOMPARE(focused, before);
    // Without a parent nothing else will delete the edit. A widget put in between still belongs to
    // the view and goes with it.
    delete edit;
}

void TstGuiPreviewRoutines::engineWaitsForTheFirstPaint_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("the window painted") << "paint";
    QTest::newRow("the window gone before its paint") << "gone";
    QTest::newRow("painted before the preview asked") << "before";
}

void TstGuiPreviewRoutines::engineWaitsForTheFirstPaint()
{
    QFETCH(QString, then);
    // On the heap, because the "gone" row has to destroy it halfway through the test.
    auto *paint = new FirstPaint;
    if (then == QLatin1String("before")) {
        paint->seen();
        // Waited for, as done() need not turn true within the call to seen().
        QTRY_VERIFY(paint->done());
    }
    webform *w = PreviewWindow(*env->ctx, env->windows);
    w->startAfterFirstPaint(*paint);
    const QString title = env->ctx->file(QStringLiteral("\\Title.htm"));
    // Asked for before the engine may run in the "paint" and "gone" rows, so the window has to
    // keep the address until the start.
    w->navigate(title);
    if (then != QLatin1String("before")) {
        QCoreApplication::processEvents();
        QVERIFY(!w->engineStarted());
        // Either event must release the engine: the paint being seen, or the FirstPaint object
        // being destroyed. Otherwise a main window that goes away unpainted would leave the
        // preview waiting. The exchange leaves paint null, so the delete at the end does no harm.
        if (then == QLatin1String("paint"))
            paint->seen();
        else
            delete std::exchange(paint, nullptr);
    }
    QTRY_VERIFY_WITH_TIMEOUT(w->engineStarted(), kLoadTimeout);
    // The load asked for meanwhile is the one made.
    QTRY_COMPARE_WITH_TIMEOUT(w->Label1->text(), title, kLoadTimeout);
    delete paint;
}

void TstGuiPreviewRoutines::label1ClickReturnsToEditor()
{
    webform *w = PreviewWindow(*env->ctx, env->windows);
    int shown = 0;
    w->onShowEditor = [&] { ++shown; };
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::mouseClick(w->Label1, Qt::LeftButton);
    QCOMPARE(shown, 1);
    // Without a main window the default hooks do nothing.
    delete w;
    // Deleting the old window emptied the shared pointer, so this is a new window with neither
    // hook set. A click and a key must both pass without effect, and the window must still exist.
    w = PreviewWindow(*env->ctx, env->windows);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::mouseClick(w->Label1, Qt::LeftButton);
    QTest::keyClick(w->Combo2->lineEdit(), Qt::Key_1);
    QCoreApplication::processEvents();
    QVERIFY(env->windows.webformWin);
}

void TstGuiPreviewRoutines::tilingAppliedToWindows()
{
    QWidget mainWindow;
    mainWindow.setGeometry(100, 120, 600, 500);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    webform *w = PreviewWindow(*env->ctx, env->windows);
    w->setGeometry(50, 60, 400, 300);
    // The whole screen, not the area left free by task bars; the halves and edges below are
    // reckoned from it.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();

    ApplyTiling(*env->ctx, env->windows, &mainWindow, TileKind::ShowZ);
    QVERIFY(!w->isVisible());   // placed, not shown
    // ShowZ staggers the preview 300 twips right of and below the main window's frame, 20 pixels
    // at 15 twips to the pixel, and keeps its size.
    QCOMPARE(w->frameGeometry().topLeft(), mainWindow.frameGeometry().topLeft() + QPoint(Twips::toPxX(300), Twips::toPxY(300)));
    QCOMPARE(w->size(), QSize(400, 300));

    ApplyTiling(*env->ctx, env->windows, &mainWindow, TileKind::ShowV);
    // ShowV stacks the two: on a screen 1080 high the main window takes 0 to 540 and the preview
    // starts at 540. Left edge and main width stay as they were. The wait allows for a visible
    // window being moved with a delay.
    QTRY_COMPARE(mainWindow.frameGeometry().y(), 0);
    QCOMPARE(mainWindow.frameGeometry().height(), screen.height() / 2);
    QCOMPARE(w->frameGeometry().y(), screen.height() / 2);
    QCOMPARE(w->frameGeometry().height(), screen.height() / 2);
    QCOMPARE(w->frameGeometry().x(), mainWindow.frameGeometry().x());
    QCOMPARE(mainWindow.width(), 600);

    // Main window too wide for the room left of the preview.
    mainWindow.resize(screen.width() - 100, mainWindow.height());
    // ShowH puts the preview, still 400 wide, at the right edge. On a screen 1920 wide it starts
    // at 1520, and the main window, 1820 wide by now, moves to 0 and shrinks to 1520, though never
    // below kMainMinWidth.
    ApplyTiling(*env->ctx, env->windows, &mainWindow, TileKind::ShowH);
    QCOMPARE(w->frameGeometry().x(), screen.width() - 400);
    QTRY_COMPARE(mainWindow.frameGeometry().x(), 0);
    QCOMPARE(mainWindow.frameGeometry().width(), qMax(screen.width() - 400, Twips::toPxX(kMainMinWidth)));
    QVERIFY(!w->isVisible());
}

// The test class with Q_OBJECT is defined in a .cpp, so moc's output has to be included here,
// after the class.
QTEST_MAIN(TstGuiPreviewRoutines)
#include "tst_gui_preview_routines.moc"
