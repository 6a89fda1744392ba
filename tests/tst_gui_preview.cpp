// The preview window over the real web engine (offscreen): its controls,
// the pages it shows (charsets, the label of pages served without a
// declaration, large pages), the refresh that keeps the place and tells of
// its end, navigation, and pages' scripts.
#include "platform/Twips.h"
#include "preview/Preview.h"
#include "preview/PreviewScheme.h"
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

// The script allows for a document that has no body yet and then gives an empty string; trimming
// drops the line ends around the text.
QString bodyText(QWebEngineView *view)
{
    return evalJs(view, QStringLiteral("document.body ? document.body.innerText : ''")).toString().trimmed();
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for each data row,
// so every run starts with a new environment, an empty page folder and no preview window.
class TstGuiPreview : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowControls();
    void buttonPictures();
    void titlePageShowsWindowWhenLoaded();
    void charset_data();
    void charset();
    void servedByLabelOnlyWhenNeeded_data();
    void servedByLabelOnlyWhenNeeded();
    void linkToUndeclaredPageIsLabelled();
    void refreshKeepsThePlace_data();
    void refreshKeepsThePlace();
    void reloadFinishedEndsTheRefresh_data();
    void reloadFinishedEndsTheRefresh();
    void refreshWithNothingToShowStillEnds();
    void largeUndeclaredPageReadAsLabelled_data();
    void largeUndeclaredPageReadAsLabelled();
    void largeUndeclaredPageLoadedOnce_data();
    void largeUndeclaredPageLoadedOnce();
    void relativeLinksAndNavigation();
    void navigationButtons();
    void hostileScriptsDoNotBlock();

private:
    // Null if no load ended in time, so callers check the result before using the window.
    webform *loadedWindow(const QString &path);
    QString writePage(const QString &name, const QByteArray &bytes);

    std::unique_ptr<TestEnv> env;
    QString pageDir;
};

void TstGuiPreview::init()
{
    env = std::make_unique<TestEnv>();
    // The space in the folder's name makes the tests cover paths that have to be escaped in a URL
    // and turned back for display.
    pageDir = env->path(QStringLiteral("site dir"));
    QDir().mkpath(pageDir);
}

void TstGuiPreview::cleanup()
{
    // The window was built on env's context and window list, so it has to go before them. In tests
    // that never opened one the pointer is null, and deleting null does nothing.
    delete env->windows.webformWin.data();
    env.reset();
}

// Returns the full path, which is what navigate(), refresh() and the address label work with.
// Writing the same name again replaces the page.
QString TstGuiPreview::writePage(const QString &name, const QByteArray &bytes)
{
    const QString path = pageDir + QLatin1Char('/') + name;
    writeBytes(path, bytes);
    return path;
}

// PreviewWindow() hands out the same window as long as it lives, so a second call in one test goes
// on with its history; navigationButtons relies on that.
webform *TstGuiPreview::loadedWindow(const QString &path)
{
    webform *w = PreviewWindow(*env->ctx, env->windows);
    // The spy is attached before navigate(), so that even a very quick load is counted.
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    w->navigate(path);
    // A load that ended in failure also counts as ended here. Tests that care look at the page
    // itself or at the argument of the signal.
    if (!QTest::qWaitFor([&] { return loaded.count() > 0; }, kLoadTimeout))
        return nullptr;
    return w;
}

void TstGuiPreview::windowControls()
{
    webform *w = PreviewWindow(*env->ctx, env->windows);
    QVERIFY(w);
    QCOMPARE(PreviewWindow(*env->ctx, env->windows), w);   // one window while it lives
    QVERIFY(!w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("IE PreView"));
    QStringList items;
    for (int i = 0; i < w->Combo2->count(); ++i)
        items << w->Combo2->itemText(i);
    QCOMPARE(items, QStringList({"320", "400", "640", "800", "1024"}));
    QVERIFY(w->Combo2->isEditable());
    QCOMPARE(w->Combo2->currentText(), QStringLiteral("400"));
    // The view is as wide as the number in the combo box says, in pixels.
    QCOMPARE(w->srcbox1->width(), 400);
    QCOMPARE(w->Command1[0]->toolTip(), QStringLiteral("GoBack"));
    QCOMPARE(w->Command1[1]->toolTip(), QStringLiteral("GoForward"));
    QCOMPARE(w->Command1[2]->toolTip(), QStringLiteral("Stop"));
    QCOMPARE(w->Command1[3]->toolTip(), QStringLiteral("Reroad"));
    // Left to right after the combo: back, stop, forward, reload.
    QVERIFY(w->Combo2->geometry().right() < w->Command1[0]->x());
    // The index of a button names its action, not its place: index 2, Stop, stands between 0 and
    // 1.
    QVERIFY(w->Command1[0]->x() < w->Command1[2]->x());
    QVERIFY(w->Command1[2]->x() < w->Command1[1]->x());
    QVERIFY(w->Command1[1]->x() < w->Command1[3]->x());
    // Sizes are given in twips: at 96 dpi 255 make 17 pixels, 2040 make 136, and the 240 above the
    // view make 16.
    QCOMPARE(w->Command1[0]->width(), Twips::toPxX(255));
    QCOMPARE(w->Label1->x(), Twips::toPxX(2040));
    QCOMPARE(w->Label1->alignment(), Qt::AlignCenter);
    QCOMPARE(w->srcbox1->pos(), QPoint(0, Twips::toPxY(240)));
}

void TstGuiPreview::buttonPictures()
{
    const QImage back = webform::buttonPicture(0).toImage();
    const QImage forward = webform::buttonPicture(1).toImage();
    const QImage stop = webform::buttonPicture(2).toImage();
    const QImage reload = webform::buttonPicture(3).toImage();
    for (const QImage &img : {back, forward, stop, reload})
        QCOMPARE(img.size(), QSize(16, 16));
    // A pixel counts as drawn when it is more than half opaque, so the faint edge pixels of
    // smoothed shapes do not decide the outcome.
    auto ink = [](const QImage &img, int x, int y) { return qAlpha(img.pixel(x, y)) > 128; };
    // Triangles point with their tip to one side and open to the other.
    QVERIFY(ink(back, 4, 8) && !ink(back, 4, 3) && ink(back, 10, 4));
    // The tip is at the right, half way down (11,8); the corner above it (12,3) is empty, while
    // (5,4) lies in the broad side at the left. The back picture is tested the same way, mirrored.
    QVERIFY(ink(forward, 11, 8) && !ink(forward, 12, 3) && ink(forward, 5, 4));
    // A filled square reaches its corners; the arrow's ring is hollow.
    QVERIFY(ink(stop, 4, 4) && ink(stop, 12, 12) && ink(stop, 8, 8));
    // The centre (8,8) is empty, and the ring is met at its left (3,8) and at its bottom (8,13).
    QVERIFY(!ink(reload, 8, 8) && ink(reload, 3, 8) && ink(reload, 8, 13));
}

void TstGuiPreview::titlePageShowsWindowWhenLoaded()
{
    const QString title = env->ctx->file(QStringLiteral("\\Title.htm"));
    QVERIFY(QFile::exists(title));
    webform *w = PreviewWindow(*env->ctx, env->windows);
    QVERIFY(!w->isVisible());
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    QSignalSpy complete(w, &webform::navigateComplete);
    w->navigate(title);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeout);
    QCOMPARE(loaded.at(0).at(0).toBool(), true);
    // The test never calls show(): the window that was hidden before navigate() is made visible by
    // the load.
    QVERIFY(w->isVisible());
    QCOMPARE(w->Label1->text(), title);
    // One load gives one navigateComplete, and it carries the file path as the label shows it, not
    // the URL.
    QCOMPARE(complete.count(), 1);
    QCOMPARE(complete.at(0).at(0).toString(), title);
}

void TstGuiPreview::charset_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // A hex escape in a C++ string runs on over all hex digits that follow. The bytes here end at
    // a "<" or a quote; page text starting with a digit or a letter from a to f directly behind
    // them would be swallowed.
    const QByteArray sjisMeta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">";
    QTest::newRow("Shift_JIS with META")
        << "<html><head>" + sjisMeta + "<title>t</title></head><body>\x93\xfa\x96\x7b\x8c\xea</body></html>\r\n"
        << QStringLiteral("日本語");
    QTest::newRow("Shift_JIS without META")
        << QByteArray("<html><head><title>t</title></head><body>\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd</body></html>\r\n")
        << QStringLiteral("日本語の文章");
    // Too short for the browser's own guess, which reads it as Cyrillic.
    QTest::newRow("half-width katakana without META")
        << QByteArray("<html><body>\xb1\xb2\xb3</body></html>\r\n") << QStringLiteral("ｱｲｳ");
    QTest::newRow("lower-case meta charset attribute, Shift_JIS")
        << QByteArray("<html><head><meta charset=shift_jis></head><body>\xb1\xb2\xb3</body></html>\r\n")
        << QStringLiteral("ｱｲｳ");
    // A declaration in the page wins over the label.
    QTest::newRow("declared UTF-8 stays UTF-8")
        << QByteArray("<html><head><meta charset=\"UTF-8\"></head><body>\xe6\x97\xa5\xe6\x9c\xac</body></html>\r\n")
        << QStringLiteral("日本");
    // Pages without a declaration are not simply taken for Shift_JIS: text that is UTF-8 has to be
    // recognised as such.
    QTest::newRow("undeclared UTF-8 text")
        << QByteArray("<html><body>\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e</body></html>\r\n") << QStringLiteral("日本語");
}

void TstGuiPreview::charset()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString path = writePage(QStringLiteral("vanttmpcharset.htm"), bytes);
    webform *w = loadedWindow(path);
    QVERIFY(w);
    // The text the browser shows is compared, so the whole way from the bytes on disk through
    // label or declaration to the decoded page is covered.
    QCOMPARE(bodyText(w->srcbox1), expected);
}

void TstGuiPreview::servedByLabelOnlyWhenNeeded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("scheme");
    const QString file = QStringLiteral("file");
    // The two possible outcomes: the plain file scheme, or the scheme that serves the page
    // together with a charset label.
    const QString labelled = QString::fromLatin1(PreviewScheme::name);
    // The pages in this table are small. From PreviewScheme::guessFromBytes on, the choice also
    // depends on what the page holds, as the rows of largeUndeclaredPageLoadedOnce_data show.
    QTest::newRow("HTML without declaration")
        << "p.htm" << QByteArray("<html><body>\xb1\xb2\xb3</body></html>") << labelled;
    // ASCII reads the same either way, yet a small page of it is labelled as well; a large one is
    // not.
    QTest::newRow("plain ASCII HTML without declaration")
        << "p.html" << QByteArray("<html><body>abc</body></html>") << labelled;
    QTest::newRow("META charset")
        << "p.htm" << QByteArray("<html><head><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\"></head></html>")
        << file;
    QTest::newRow("XML declaration")
        << "p.htm" << QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><html></html>") << file;
    // An image has no charset to declare, so it keeps its file URL.
    QTest::newRow("not HTML") << "p.png" << QByteArray("\x89PNG\r\n\x1a\n") << file;
    // An empty name stands for a page that is never written. Its path ends in .htm, and with
    // nothing to read a declaration from, it goes the labelled way.
    QTest::newRow("missing file") << "" << QByteArray() << labelled;
}

// No window is needed, as both functions are static. addressText() has to undo urlForPath() for
// either scheme, because the user sees the path and not the scheme.
void TstGuiPreview::servedByLabelOnlyWhenNeeded()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, scheme);
    const QString path = name.isEmpty() ? pageDir + QStringLiteral("/gone.htm") : writePage(name, bytes);
    const QUrl url = webform::urlForPath(path);
    QCOMPARE(url.scheme(), scheme);
    QCOMPARE(webform::addressText(url), path);
}

void TstGuiPreview::linkToUndeclaredPageIsLabelled()
{
    // Read from its file: URL, the first page would hand the browser's own
    // guess a page too short for it.
    writePage(QStringLiteral("kana.htm"), "<html><body>\xb1\xb2\xb3</body></html>\r\n");
    const QString path = writePage(QStringLiteral("declared.htm"),
                                   "<html><head><meta charset=shift_jis></head><body><a href=\"kana.htm#x\">\x83\x8a\x83\x93\x83\x4e</a></body></html>");
    webform *w = loadedWindow(path);
    QVERIFY(w);
    // The starting page declares its charset and comes from a file URL, so its relative link leads
    // to a file URL too. The preview has to notice this and switch to the label.
    QCOMPARE(w->srcbox1->url().scheme(), QStringLiteral("file"));
    QCOMPARE(bodyText(w->srcbox1), QStringLiteral("リンク"));
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    // The closing 1 gives the script a plain value to return.
    evalJs(w->srcbox1, QStringLiteral("document.links[0].click(); 1"));
    // One load or more is accepted, since the switch of scheme on the way may add one. The text
    // decides when the right page has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1 && bodyText(w->srcbox1) == QStringLiteral("ｱｲｳ"), kLoadTimeout);
    // The label leaves out the fragment, while the URL has to keep it through the change of
    // scheme.
    QCOMPARE(w->Label1->text(), pageDir + QStringLiteral("/kana.htm"));
    QCOMPARE(w->srcbox1->url().fragment(), QStringLiteral("x"));
}

void TstGuiPreview::refreshKeepsThePlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray declared = "<meta charset=shift_jis>";
    // A page that keeps its kind can be reloaded where it is. In the two rows that add or remove
    // the declaration the address changes as well, and the place has to be carried over to the new
    // one.
    QTest::newRow("undeclared page") << QByteArray() << QByteArray();
    QTest::newRow("declared page") << declared << declared;
    QTest::newRow("declaration added") << QByteArray() << declared;
    QTest::newRow("declaration removed") << declared << QByteArray();
}

void TstGuiPreview::refreshKeepsThePlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // Builds 300 paragraphs so that the page is tall enough to scroll to 1500. The last paragraph
    // differs between the two versions and shows which one is on display.
    const auto pageWith = [](const QByteArray &head, const QByteArray &last) {
        QByteArray bytes = "<html><head>" + head + "</head><body>";
        for (int i = 0; i < 300; ++i)
            bytes += "<p>line " + QByteArray::number(i) + "</p>\r\n";
        return bytes + "<p>" + last + "</p></body></html>\r\n";
    };
    const QString path = writePage(QStringLiteral("long.htm"), pageWith(before, "\x8c\xc3\x82\xa2"));
    webform *w = loadedWindow(path);
    QVERIFY(w);
    evalJs(w->srcbox1, QStringLiteral("window.scrollTo(0, 1500); 1"));
    // The scroll has to be reported by the page before the refresh begins, or an earlier place
    // might be the one that is kept.
    QTRY_COMPARE_WITH_TIMEOUT(evalJs(w->srcbox1, QStringLiteral("window.scrollY")).toInt(), 1500, kLoadTimeout);

    // The file changes first, as a save would do it, and the refresh then has to read it again.
    writeBytes(path, pageWith(after, "\x90\x56\x82\xb5\x82\xa2"));
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    w->refresh(path);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(evalJs(w->srcbox1, QStringLiteral("document.body.lastElementChild.innerText")).toString(),
                              QStringLiteral("新しい"), kLoadTimeout);
    // loadFinished does not promise that the place is already restored, so the position is waited
    // for.
    QTRY_COMPARE_WITH_TIMEOUT(evalJs(w->srcbox1, QStringLiteral("window.scrollY")).toInt(), 1500, kLoadTimeout);
    // The scheme follows the new contents: with the declaration added it goes from the labelling
    // scheme to file, and the other way round when it is removed.
    QCOMPARE(w->srcbox1->url().scheme(), webform::urlForPath(path).scheme());
    QCOMPARE(w->Label1->text(), path);
}

// The signal comes once the refresh is whole: document loaded, place kept,
// caret's element shown; callers (the save, F5) wait on it, not on events.
void TstGuiPreview::reloadFinishedEndsTheRefresh_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("followCaret");
    const QByteArray declared = "<meta charset=shift_jis>";
    // The rows differ in what the refresh has to do: reload at the same address, move to another
    // scheme, or move and then also bring the caret's element into view.
    QTest::newRow("reload") << declared << declared << false;
    QTest::newRow("address changed") << declared << QByteArray() << false;
    QTest::newRow("address changed, caret followed") << QByteArray() << declared << true;
}

void TstGuiPreview::reloadFinishedEndsTheRefresh()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, followCaret);
    const auto pageWith = [](const QByteArray &head) {
        QByteArray bytes = "<html><head>" + head + "</head><body>";
        for (int i = 0; i < 300; ++i)
            bytes += "<p>line " + QByteArray::number(i) + "</p>\r\n";
        // The page has a single div, at its very end, so a caret path of just "div" leads there.
        return bytes + "<div id=end>end</div></body></html>\r\n";
    };
    const QString path = writePage(QStringLiteral("long.htm"), pageWith(before));
    webform *w = loadedWindow(path);
    QVERIFY(w);
    evalJs(w->srcbox1, QStringLiteral("window.scrollTo(0, 1500); 1"));
    QTRY_COMPARE_WITH_TIMEOUT(evalJs(w->srcbox1, QStringLiteral("window.scrollY")).toInt(), 1500, kLoadTimeout);

    writeBytes(path, pageWith(after));
    QSignalSpy finished(w, &webform::reloadFinished);
    QSignalSpy shown(w, &webform::caretShown);
    // Both start at -1, which neither a count nor a scroll position here can be, so a value not
    // yet delivered is told apart from 0.
    int scrollAtEnd = -1;
    int shownAtEnd = -1;
    connect(w, &webform::reloadFinished, w, [&] {
        // Asked at once: scripts run in the order asked, so this reads the
        // document as the signal found it.
        shownAtEnd = int(shown.count());
        // The answer comes later, through the event loop, which is why the test waits for
        // scrollAtEnd to leave -1 before comparing it.
        w->srcbox1->page()->runJavaScript(QStringLiteral("window.scrollY"),
                                          [&](const QVariant &y) { scrollAtEnd = y.toInt(); });
    });
    // The caret is handed over before the refresh, so that showing its element belongs to the
    // refresh and has to be over before reloadFinished.
    if (followCaret) {
        CaretElement caret;
        caret.follow = true;
        caret.path = QStringList({QStringLiteral("div")});
        caret.lineFraction = 0.99;
        w->followCaret(caret);
    }
    w->refresh(path);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoadTimeout);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // Counted at the moment of the signal: 1 means that caretShown came before reloadFinished, not
    // after it.
    QCOMPARE(shownAtEnd, followCaret ? 1 : 0);
    QTRY_VERIFY_WITH_TIMEOUT(scrollAtEnd >= 0, kLoadTimeout);
    if (followCaret)
        QVERIFY(scrollAtEnd > 1500);   // the last element, far below the kept place
    else
        QCOMPARE(scrollAtEnd, 1500);
    QCOMPARE(w->srcbox1->url().scheme(), webform::urlForPath(path).scheme());
    // A second signal that came late would show up within this wait; callers that wait for the end
    // must get one per refresh.
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
}

// The window has never loaded a page. The refresh must still end with its signal, or a caller
// waiting for it would hang; the signal carries false, and the web engine is not started for it.
void TstGuiPreview::refreshWithNothingToShowStillEnds()
{
    webform *w = PreviewWindow(*env->ctx, env->windows);
    QSignalSpy finished(w, &webform::reloadFinished);
    w->refresh();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoadTimeout);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!w->engineStarted());
}

// A large page without a declaration goes to the browser's own guess first;
// whichever way it is shown, it reads as its label says, on the first load
// and on F5.
void TstGuiPreview::largeUndeclaredPageReadAsLabelled_data()
{
    // The line fills the page up to its size, the last text shows whether its end was decoded
    // rightly, and the charset is the one that the browser itself has to report.
    QTest::addColumn<QByteArray>("line");       // repeated to the size
    QTest::addColumn<QByteArray>("last");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<QString>("charset");
    QTest::newRow("Japanese throughout, Shift_JIS")
        << QByteArray("<p>\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd</p>\r\n")
        << QByteArray("\x90\x56\x82\xb5\x82\xa2") << QStringLiteral("新しい") << QStringLiteral("Shift_JIS");
    QTest::newRow("Japanese throughout, UTF-8")
        << QByteArray("<p>\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e</p>\r\n")
        << QByteArray("\xe6\x96\xb0\xe3\x81\x97\xe3\x81\x84") << QStringLiteral("新しい") << QStringLiteral("UTF-8");
    // Next to nothing for the guess to go by.
    QTest::newRow("Latin letters, half-width kana at the end")
        << QByteArray("<p>line of plain text</p>\r\n") << QByteArray("\xb1\xb2\xb3") << QStringLiteral("ｱｲｳ")
        << QStringLiteral("Shift_JIS");
}

void TstGuiPreview::largeUndeclaredPageReadAsLabelled()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, last);
    QFETCH(QString, lastText);
    QFETCH(QString, charset);
    QByteArray bytes = "<html><head><title>t</title></head><body>";
    // Whole lines are added until the threshold is reached, so the page lands just above the size
    // from which the browser's guess is used.
    while (bytes.size() < PreviewScheme::guessFromBytes)
        bytes += line;
    bytes += "<div>" + last + "</div></body></html>\r\n";
    const QString path = writePage(QStringLiteral("large.htm"), bytes);
    webform *w = PreviewWindow(*env->ctx, env->windows);
    // The wait is for reloadFinished, not loadFinished: should the page be loaded a second time
    // with its label, the signal comes after that. The first navigation gives it as well as a
    // refresh.
    QSignalSpy finished(w, &webform::reloadFinished);
    w->navigate(path);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoadTimeout);
    QCOMPARE(evalJs(w->srcbox1, QStringLiteral("document.body.lastElementChild.innerText")).toString(), lastText);
    QCOMPARE(evalJs(w->srcbox1, QStringLiteral("document.characterSet")).toString(), charset);
    QCOMPARE(w->Label1->text(), path);
    // The address shown is the one urlForPath() would choose, so the two agree on how this page is
    // served.
    QCOMPARE(w->srcbox1->url().scheme(), webform::urlForPath(path).scheme());

    evalJs(w->srcbox1, QStringLiteral("window.scrollTo(0, 1500); 1"));
    QTRY_COMPARE_WITH_TIMEOUT(evalJs(w->srcbox1, QStringLiteral("window.scrollY")).toInt(), 1500, kLoadTimeout);
    w->refresh(path);
    // The spy is not cleared, so the count goes from 1 for navigate() to 2 for the refresh.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kLoadTimeout);
    QCOMPARE(evalJs(w->srcbox1, QStringLiteral("document.body.lastElementChild.innerText")).toString(), lastText);
    QCOMPARE(evalJs(w->srcbox1, QStringLiteral("document.characterSet")).toString(), charset);
    // Read once without waiting, because the place must already be restored when the signal comes.
    QCOMPARE(evalJs(w->srcbox1, QStringLiteral("window.scrollY")).toInt(), 1500);
    QCOMPARE(w->srcbox1->url().scheme(), webform::urlForPath(path).scheme());
}

// A large undeclared page whose guess would go wrong is labelled from the
// first load: no second load, no wrong text flashing, its scripts run once.
void TstGuiPreview::largeUndeclaredPageLoadedOnce_data()
{
    QTest::addColumn<qsizetype>("asciiHead");   // bytes of ASCII text before the rest
    QTest::addColumn<QByteArray>("line");        // repeated to 256 KB past the head
    QTest::addColumn<QByteArray>("last");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<bool>("labelled");          // served through the labelling scheme
    QTest::newRow("Japanese throughout")
        << qsizetype(0) << QByteArray("<p>\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd</p>\r\n")
        << QByteArray("\x90\x56\x82\xb5\x82\xa2") << QStringLiteral("新しい") << false;
    // This row and the next mark where the decision turns: other text that starts 160 KB in still
    // leaves the page to the guess, while text that starts 320 KB in gets it labelled.
    QTest::newRow("Japanese after 160 KB of ASCII")
        << qsizetype(160 * 1024) << QByteArray("<p>\x93\xfa\x96\x7b\x8c\xea</p>\r\n")
        << QByteArray("\x90\x56\x82\xb5\x82\xa2") << QStringLiteral("新しい") << false;
    QTest::newRow("Japanese after 320 KB of ASCII")
        << qsizetype(320 * 1024) << QByteArray("<p>\x93\xfa\x96\x7b\x8c\xea</p>\r\n")
        << QByteArray("\x90\x56\x82\xb5\x82\xa2") << QStringLiteral("新しい") << true;
    // The only bytes that are not ASCII stand at the very end, so the guess has next to nothing to
    // go by.
    QTest::newRow("ASCII, half-width kana at the end")
        << qsizetype(0) << QByteArray("<p>line of plain text</p>\r\n") << QByteArray("\xb1\xb2\xb3")
        << QStringLiteral("ｱｲｳ") << true;
    // With nothing but ASCII no guess can go wrong, so the file is served directly.
    QTest::newRow("all ASCII")
        << qsizetype(0) << QByteArray("<p>line of plain text</p>\r\n") << QByteArray("the end")
        << QStringLiteral("the end") << false;
}

void TstGuiPreview::largeUndeclaredPageLoadedOnce()
{
    QFETCH(qsizetype, asciiHead);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, last);
    QFETCH(QString, lastText);
    QFETCH(bool, labelled);
    QByteArray bytes = "<html><head><title>t</title></head><body>";
    // With a head of 0 this loop does not run, and the page consists of the row's own lines from
    // the start.
    while (bytes.size() < asciiHead)
        bytes += "<p>line of plain text</p>\r\n";
    // The size counts from the end of the head, so a head of 320 KB is followed by a further
    // guessFromBytes of the row's line.
    while (bytes.size() < asciiHead + PreviewScheme::guessFromBytes)
        bytes += line;
    bytes += "<div>" + last + "</div></body></html>\r\n";
    const QString path = writePage(QStringLiteral("large.htm"), bytes);
    webform *w = PreviewWindow(*env->ctx, env->windows);
    QSignalSpy finished(w, &webform::reloadFinished);
    // The engine is started before the spy is attached, so the counts below hold only the loads
    // that begin after this point.
    w->startEngine();
    QSignalSpy started(w->srcbox1, &QWebEngineView::loadStarted);
    w->navigate(path);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoadTimeout);
    QCOMPARE(evalJs(w->srcbox1, QStringLiteral("document.body.lastElementChild.innerText")).toString(), lastText);
    QCOMPARE(w->srcbox1->url().scheme(), labelled ? QString::fromLatin1(PreviewScheme::name) : QStringLiteral("file"));
    // Exactly one start means that the page was not first shown with a guess and then loaded
    // again.
    QCOMPARE(started.count(), 1);

    w->refresh(path);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kLoadTimeout);
    QCOMPARE(evalJs(w->srcbox1, QStringLiteral("document.body.lastElementChild.innerText")).toString(), lastText);
    // The refresh adds one load, not two: the choice of scheme is right at once here as well.
    QCOMPARE(started.count(), 2);
}

void TstGuiPreview::relativeLinksAndNavigation()
{
    QDir().mkpath(pageDir + QStringLiteral("/img"));
    QDir().mkpath(pageDir + QStringLiteral("/sub"));
    // The unusual width of 7 pixels lets the page itself tell that this very picture was loaded.
    QImage img(7, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(pageDir + QStringLiteral("/img/b.png")));
    writePage(QStringLiteral("sub/other.htm"), "<html><body>other page</body></html>");
    // The page declares no charset and is small, so it comes through the labelling scheme. Its
    // relative addresses have to lead to the neighbouring files all the same.
    const QString path = writePage(QStringLiteral("vanttmpindex.htm"),
                                   "<html><body><img src=\"./img/b.png\"><a href=\"./sub/other.htm\">x</a></body></html>");
    webform *w = loadedWindow(path);
    QVERIFY(w);
    // Until the picture is complete the script gives false, which reads as 0. A picture that could
    // not be found also has the natural width 0, so 7 proves that it arrived.
    QTRY_COMPARE_WITH_TIMEOUT(evalJs(w->srcbox1, QStringLiteral("document.images[0].complete && document.images[0].naturalWidth")).toInt(), 7, kLoadTimeout);

    // The page navigates elsewhere: the address follows.
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    evalJs(w->srcbox1, QStringLiteral("document.links[0].click(); 1"));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeout);
    QCOMPARE(bodyText(w->srcbox1), QStringLiteral("other page"));
    QCOMPARE(w->Label1->text(), pageDir + QStringLiteral("/sub/other.htm"));
}

void TstGuiPreview::navigationButtons()
{
    const QString a = writePage(QStringLiteral("a.htm"), "<html><body>page a</body></html>");
    const QString b = writePage(QStringLiteral("b.htm"), "<html><body>page b</body></html>");
    webform *w = PreviewWindow(*env->ctx, env->windows);
    // Nothing to go back to: ignored.
    w->Command1[0]->click();
    // These clicks come before any page was loaded; they must leave the window in a state in which
    // the loads below still work.
    w->Command1[1]->click();
    w->Command1[2]->click();
    // Both calls use the same window, so its history is a, then b.
    QVERIFY(loadedWindow(a));
    QVERIFY(loadedWindow(b));
    // Attached after the two loads, the spy counts only those made by the buttons: back is 1,
    // forward 2, reload 3.
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    w->Command1[0]->click();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeout);
    QCOMPARE(w->Label1->text(), a);
    w->Command1[1]->click();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, kLoadTimeout);
    QCOMPARE(w->Label1->text(), b);
    // The changed text shows that reload reads the file again instead of repeating what was shown
    // before.
    writeBytes(b, "<html><body>page b again</body></html>");
    w->Command1[3]->click();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 3, kLoadTimeout);
    QCOMPARE(bodyText(w->srcbox1), QStringLiteral("page b again"));
}

void TstGuiPreview::hostileScriptsDoNotBlock()
{
    // The windows that exist before the page runs are noted, so that only those added by it are
    // counted at the end.
    const QWidgetList before = QApplication::topLevelWidgets();
    // The loop asks for nine dialogs, three of each kind. If a single one waited for an answer,
    // the load would not end and loadedWindow() would return null after its time limit.
    const QString path = writePage(QStringLiteral("hostile.htm"),
                                   "<html><body>still here<script>"
                                   "for (var i = 0; i < 3; ++i) { alert('a'); confirm('b'); prompt('c'); }"
                                   "window.open('hostile.htm'); window.close();"
                                   "</script></body></html>");
    webform *w = loadedWindow(path);
    QVERIFY(w);
    QCOMPARE(bodyText(w->srcbox1), QStringLiteral("still here"));
    QList<QWidget *> added;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (!before.contains(t) && t != w && t->isVisible())
            added << t;
    QVERIFY2(added.isEmpty(), "a script opened a window");
    // The script's window.close() must not have taken the preview window away.
    QVERIFY(env->windows.webformWin);
}

QTEST_MAIN(TstGuiPreview)
#include "tst_gui_preview.moc"
