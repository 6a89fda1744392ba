// The preview window over the real web engine (offscreen), the preview
// routines with a stand-in for the main window's controls, and tiling
// applied to real windows.
#include "core/FirstPaint.h"
#include "platform/Codec.h"
#include "platform/Twips.h"
#include "preview/Preview.h"
#include "preview/PreviewScheme.h"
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
    QString copyPath;
    QString text;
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
            const QByteArray bytes = Codec::encode(text + QStringLiteral("\r\n"));
            return f.write(bytes) == bytes.size();
        };
        h.autoPreview = autoPreview;
        h.NsId = &nsId;
        h.Label2 = &label2;
        return h;
    }
};

QString bodyText(QWebEngineView *view)
{
    return evalJs(view, QStringLiteral("document.body ? document.body.innerText : ''")).toString().trimmed();
}

} // namespace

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

void TstGuiPreview::init()
{
    env = std::make_unique<TestEnv>();
    page = std::make_unique<PageStandIn>();
    pageDir = env->path(QStringLiteral("site dir"));
    QDir().mkpath(pageDir);
}

void TstGuiPreview::cleanup()
{
    delete env->ctx->windows->webformWin.data();
    page.reset();
    env.reset();
}

QString TstGuiPreview::writePage(const QString &name, const QByteArray &bytes)
{
    const QString path = pageDir + QLatin1Char('/') + name;
    writeBytes(path, bytes);
    return path;
}

webform *TstGuiPreview::loadedWindow(const QString &path)
{
    webform *w = PreviewWindow(*env->ctx);
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    w->navigate(path);
    if (!QTest::qWaitFor([&] { return loaded.count() > 0; }, kLoadTimeout))
        return nullptr;
    return w;
}

void TstGuiPreview::windowControls()
{
    webform *w = PreviewWindow(*env->ctx);
    QVERIFY(w);
    QCOMPARE(PreviewWindow(*env->ctx), w);   // one window while it lives
    QVERIFY(!w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("IE PreView"));
    QStringList items;
    for (int i = 0; i < w->Combo2->count(); ++i)
        items << w->Combo2->itemText(i);
    QCOMPARE(items, QStringList({"320", "400", "640", "800", "1024"}));
    QVERIFY(w->Combo2->isEditable());
    QCOMPARE(w->Combo2->currentText(), QStringLiteral("400"));
    QCOMPARE(w->srcbox1->width(), 400);
    QCOMPARE(w->Command1[0]->toolTip(), QStringLiteral("GoBack"));
    QCOMPARE(w->Command1[1]->toolTip(), QStringLiteral("GoForward"));
    QCOMPARE(w->Command1[2]->toolTip(), QStringLiteral("Stop"));
    QCOMPARE(w->Command1[3]->toolTip(), QStringLiteral("Reroad"));
    // Left to right after the combo: back, stop, forward, reload.
    QVERIFY(w->Combo2->geometry().right() < w->Command1[0]->x());
    QVERIFY(w->Command1[0]->x() < w->Command1[2]->x());
    QVERIFY(w->Command1[2]->x() < w->Command1[1]->x());
    QVERIFY(w->Command1[1]->x() < w->Command1[3]->x());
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
    auto ink = [](const QImage &img, int x, int y) { return qAlpha(img.pixel(x, y)) > 128; };
    // Triangles point with their tip to one side and open to the other.
    QVERIFY(ink(back, 4, 8) && !ink(back, 4, 3) && ink(back, 10, 4));
    QVERIFY(ink(forward, 11, 8) && !ink(forward, 12, 3) && ink(forward, 5, 4));
    // A filled square reaches its corners; the arrow's ring is hollow.
    QVERIFY(ink(stop, 4, 4) && ink(stop, 12, 12) && ink(stop, 8, 8));
    QVERIFY(!ink(reload, 8, 8) && ink(reload, 3, 8) && ink(reload, 8, 13));
}

void TstGuiPreview::titlePageShowsWindowWhenLoaded()
{
    const QString title = env->ctx->file(QStringLiteral("\\Title.htm"));
    QVERIFY(QFile::exists(title));
    webform *w = PreviewWindow(*env->ctx);
    QVERIFY(!w->isVisible());
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    QSignalSpy complete(w, &webform::navigateComplete);
    w->navigate(title);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeout);
    QCOMPARE(loaded.at(0).at(0).toBool(), true);
    QVERIFY(w->isVisible());
    QCOMPARE(w->Label1->text(), title);
    QCOMPARE(complete.count(), 1);
    QCOMPARE(complete.at(0).at(0).toString(), title);
}

void TstGuiPreview::charset_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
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
    QTest::newRow("declared UTF-8 stays UTF-8")
        << QByteArray("<html><head><meta charset=\"UTF-8\"></head><body>\xe6\x97\xa5\xe6\x9c\xac</body></html>\r\n")
        << QStringLiteral("日本");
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
    QCOMPARE(bodyText(w->srcbox1), expected);
}

void TstGuiPreview::servedByLabelOnlyWhenNeeded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("scheme");
    const QString file = QStringLiteral("file");
    const QString labelled = QString::fromLatin1(PreviewScheme::name);
    QTest::newRow("HTML without declaration")
        << "p.htm" << QByteArray("<html><body>\xb1\xb2\xb3</body></html>") << labelled;
    QTest::newRow("plain ASCII HTML without declaration")
        << "p.html" << QByteArray("<html><body>abc</body></html>") << labelled;
    QTest::newRow("META charset")
        << "p.htm" << QByteArray("<html><head><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\"></head></html>")
        << file;
    QTest::newRow("XML declaration")
        << "p.htm" << QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><html></html>") << file;
    QTest::newRow("not HTML") << "p.png" << QByteArray("\x89PNG\r\n\x1a\n") << file;
    QTest::newRow("missing file") << "" << QByteArray() << labelled;
}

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
    QCOMPARE(w->srcbox1->url().scheme(), QStringLiteral("file"));
    QCOMPARE(bodyText(w->srcbox1), QStringLiteral("リンク"));
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    evalJs(w->srcbox1, QStringLiteral("document.links[0].click(); 1"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1 && bodyText(w->srcbox1) == QStringLiteral("ｱｲｳ"), kLoadTimeout);
    QCOMPARE(w->Label1->text(), pageDir + QStringLiteral("/kana.htm"));
    QCOMPARE(w->srcbox1->url().fragment(), QStringLiteral("x"));
}

void TstGuiPreview::refreshKeepsThePlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray declared = "<meta charset=shift_jis>";
    QTest::newRow("undeclared page") << QByteArray() << QByteArray();
    QTest::newRow("declared page") << declared << declared;
    QTest::newRow("declaration added") << QByteArray() << declared;
    QTest::newRow("declaration removed") << declared << QByteArray();
}

void TstGuiPreview::refreshKeepsThePlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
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
    QTRY_COMPARE_WITH_TIMEOUT(evalJs(w->srcbox1, QStringLiteral("window.scrollY")).toInt(), 1500, kLoadTimeout);

    writeBytes(path, pageWith(after, "\x90\x56\x82\xb5\x82\xa2"));
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    w->refresh(path);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(evalJs(w->srcbox1, QStringLiteral("document.body.lastElementChild.innerText")).toString(),
                              QStringLiteral("新しい"), kLoadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(evalJs(w->srcbox1, QStringLiteral("window.scrollY")).toInt(), 1500, kLoadTimeout);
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
    int scrollAtEnd = -1;
    int shownAtEnd = -1;
    connect(w, &webform::reloadFinished, w, [&] {
        // Asked at once: scripts run in the order asked, so this reads the
        // document as the signal found it.
        shownAtEnd = int(shown.count());
        w->srcbox1->page()->runJavaScript(QStringLiteral("window.scrollY"),
                                          [&](const QVariant &y) { scrollAtEnd = y.toInt(); });
    });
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
    QCOMPARE(shownAtEnd, followCaret ? 1 : 0);
    QTRY_VERIFY_WITH_TIMEOUT(scrollAtEnd >= 0, kLoadTimeout);
    if (followCaret)
        QVERIFY(scrollAtEnd > 1500);   // the last element, far below the kept place
    else
        QCOMPARE(scrollAtEnd, 1500);
    QCOMPARE(w->srcbox1->url().scheme(), webform::urlForPath(path).scheme());
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
}

void TstGuiPreview::refreshWithNothingToShowStillEnds()
{
    webform *w = PreviewWindow(*env->ctx);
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
    while (bytes.size() < PreviewScheme::guessFromBytes)
        bytes += line;
    bytes += "<div>" + last + "</div></body></html>\r\n";
    const QString path = writePage(QStringLiteral("large.htm"), bytes);
    webform *w = PreviewWindow(*env->ctx);
    QSignalSpy finished(w, &webform::reloadFinished);
    w->navigate(path);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoadTimeout);
    QCOMPARE(evalJs(w->srcbox1, QStringLiteral("document.body.lastElementChild.innerText")).toString(), lastText);
    QCOMPARE(evalJs(w->srcbox1, QStringLiteral("document.characterSet")).toString(), charset);
    QCOMPARE(w->Label1->text(), path);
    QCOMPARE(w->srcbox1->url().scheme(), webform::urlForPath(path).scheme());

    evalJs(w->srcbox1, QStringLiteral("window.scrollTo(0, 1500); 1"));
    QTRY_COMPARE_WITH_TIMEOUT(evalJs(w->srcbox1, QStringLiteral("window.scrollY")).toInt(), 1500, kLoadTimeout);
    w->refresh(path);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kLoadTimeout);
    QCOMPARE(evalJs(w->srcbox1, QStringLiteral("document.body.lastElementChild.innerText")).toString(), lastText);
    QCOMPARE(evalJs(w->srcbox1, QStringLiteral("document.characterSet")).toString(), charset);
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
    QTest::newRow("Japanese after 160 KB of ASCII")
        << qsizetype(160 * 1024) << QByteArray("<p>\x93\xfa\x96\x7b\x8c\xea</p>\r\n")
        << QByteArray("\x90\x56\x82\xb5\x82\xa2") << QStringLiteral("新しい") << false;
    QTest::newRow("Japanese after 320 KB of ASCII")
        << qsizetype(320 * 1024) << QByteArray("<p>\x93\xfa\x96\x7b\x8c\xea</p>\r\n")
        << QByteArray("\x90\x56\x82\xb5\x82\xa2") << QStringLiteral("新しい") << true;
    QTest::newRow("ASCII, half-width kana at the end")
        << qsizetype(0) << QByteArray("<p>line of plain text</p>\r\n") << QByteArray("\xb1\xb2\xb3")
        << QStringLiteral("ｱｲｳ") << true;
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
    while (bytes.size() < asciiHead)
        bytes += "<p>line of plain text</p>\r\n";
    while (bytes.size() < asciiHead + PreviewScheme::guessFromBytes)
        bytes += line;
    bytes += "<div>" + last + "</div></body></html>\r\n";
    const QString path = writePage(QStringLiteral("large.htm"), bytes);
    webform *w = PreviewWindow(*env->ctx);
    QSignalSpy finished(w, &webform::reloadFinished);
    w->startEngine();
    QSignalSpy started(w->srcbox1, &QWebEngineView::loadStarted);
    w->navigate(path);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoadTimeout);
    QCOMPARE(evalJs(w->srcbox1, QStringLiteral("document.body.lastElementChild.innerText")).toString(), lastText);
    QCOMPARE(w->srcbox1->url().scheme(), labelled ? QString::fromLatin1(PreviewScheme::name) : QStringLiteral("file"));
    QCOMPARE(started.count(), 1);

    w->refresh(path);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kLoadTimeout);
    QCOMPARE(evalJs(w->srcbox1, QStringLiteral("document.body.lastElementChild.innerText")).toString(), lastText);
    QCOMPARE(started.count(), 2);
}

void TstGuiPreview::relativeLinksAndNavigation()
{
    QDir().mkpath(pageDir + QStringLiteral("/img"));
    QDir().mkpath(pageDir + QStringLiteral("/sub"));
    QImage img(7, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(pageDir + QStringLiteral("/img/b.png")));
    writePage(QStringLiteral("sub/other.htm"), "<html><body>other page</body></html>");
    const QString path = writePage(QStringLiteral("vanttmpindex.htm"),
                                   "<html><body><img src=\"./img/b.png\"><a href=\"./sub/other.htm\">x</a></body></html>");
    webform *w = loadedWindow(path);
    QVERIFY(w);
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
    webform *w = PreviewWindow(*env->ctx);
    // Nothing to go back to: ignored.
    w->Command1[0]->click();
    w->Command1[1]->click();
    w->Command1[2]->click();
    QVERIFY(loadedWindow(a));
    QVERIFY(loadedWindow(b));
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    w->Command1[0]->click();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeout);
    QCOMPARE(w->Label1->text(), a);
    w->Command1[1]->click();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, kLoadTimeout);
    QCOMPARE(w->Label1->text(), b);
    writeBytes(b, "<html><body>page b again</body></html>");
    w->Command1[3]->click();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 3, kLoadTimeout);
    QCOMPARE(bodyText(w->srcbox1), QStringLiteral("page b again"));
}

void TstGuiPreview::hostileScriptsDoNotBlock()
{
    const QWidgetList before = QApplication::topLevelWidgets();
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
    QVERIFY(env->ctx->windows->webformWin);
}

void TstGuiPreview::rrloadWabRewritesCopyAndReloads()
{
    page->copyPath = writePage(QStringLiteral("vanttmpindex.htm"), "<html><body>old</body></html>\r\n");
    webform *w = loadedWindow(page->copyPath);
    QVERIFY(w);
    w->hide();
    QCOMPARE(bodyText(w->srcbox1), QStringLiteral("old"));

    page->text = QStringLiteral("<html>\r\n<body>新しい本文</body>\r\n</html>");
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    PreviewRrloadWab(*env->ctx, page->host());
    const QByteArray expected = Codec::encode(page->text) + "\r\n";
    QCOMPARE(readBytes(page->copyPath), expected);
    QVERIFY(w->isVisible());
    QCOMPARE(page->label2.text(), QString::number(expected.size()) + QStringLiteral("Byte"));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kLoadTimeout);
    QCOMPARE(bodyText(w->srcbox1), QStringLiteral("新しい本文"));
    QCOMPARE(page->nsId, qint64(0));   // no external browser wanted
}

void TstGuiPreview::rrloadWabWithoutCopy_data()
{
    QTest::addColumn<bool>("pageOpen");
    QTest::newRow("no page open") << false;
    QTest::newRow("preview copy deleted") << true;
}

void TstGuiPreview::rrloadWabWithoutCopy()
{
    QFETCH(bool, pageOpen);
    if (pageOpen)
        page->copyPath = pageDir + QStringLiteral("/vanttmpgone.htm");
    page->text = QStringLiteral("<html>text</html>");
    page->label2.setText(QStringLiteral("99Byte"));
    PreviewRrloadWab(*env->ctx, page->host());
    QCOMPARE(page->writes, 0);
    if (pageOpen)
        QVERIFY(!QFile::exists(page->copyPath));
    QVERIFY(env->ctx->windows->webformWin);
    QVERIFY(env->ctx->windows->webformWin->isVisible());
    QCOMPARE(page->label2.text(), QStringLiteral("99Byte"));
}

void TstGuiPreview::rrloadWabWriteFailureEndsSilently()
{
    page->copyPath = writePage(QStringLiteral("vanttmpindex.htm"), "<html>kept</html>\r\n");
    page->failWrites = true;
    page->label2.setText(QStringLiteral("99Byte"));
    PreviewRrloadWab(*env->ctx, page->host());
    QCOMPARE(page->writes, 1);
    QVERIFY(!env->ctx->windows->webformWin || !env->ctx->windows->webformWin->isVisible());
    QCOMPARE(page->label2.text(), QStringLiteral("99Byte"));
    QCOMPARE(readBytes(page->copyPath), QByteArray("<html>kept</html>\r\n"));
}

void TstGuiPreview::recreatedWindowShowsCopy()
{
    webform *first = PreviewWindow(*env->ctx);
    first->show();
    QVERIFY(first->close());
    QTRY_VERIFY(!env->ctx->windows->webformWin);   // closing unloads it

    page->copyPath = writePage(QStringLiteral("vanttmpindex.htm"), "<html></html>\r\n");
    page->text = QStringLiteral("<html><body>after reopening</body></html>");
    PreviewRrloadWab(*env->ctx, page->host());
    webform *w = env->ctx->windows->webformWin;
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(w->Label1->text(), page->copyPath, kLoadTimeout);
    QCOMPARE(bodyText(w->srcbox1), QStringLiteral("after reopening"));
}

void TstGuiPreview::autoPreviewTicks()
{
    page->copyPath = writePage(QStringLiteral("vanttmpindex.htm"), "<html>old</html>\r\n");
    page->autoPreview = true;
    page->text = QStringLiteral("<html><body>自動</body></html>");
    page->label2.setText(QStringLiteral("1Byte"));
    webform *w = PreviewWindow(*env->ctx);
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    QTimer timer;   // Timer1 with a short interval
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] { PreviewTimerTick(*env->ctx, page->host()); });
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
    QCOMPARE(page->label2.text(), QStringLiteral("1Byte"));
    QCOMPARE(page->nsId, qint64(0));
}

void TstGuiPreview::autoPreviewOffDoesNothing()
{
    page->copyPath = writePage(QStringLiteral("vanttmpindex.htm"), "<html>old</html>\r\n");
    page->text = QStringLiteral("<html>new</html>");
    page->autoPreview = false;
    PreviewTimerTick(*env->ctx, page->host());
    QCOMPARE(page->writes, 0);
    // On, but the copy is gone: nothing is written either.
    page->autoPreview = true;
    QVERIFY(QFile::remove(page->copyPath));
    PreviewTimerTick(*env->ctx, page->host());
    QCOMPARE(page->writes, 0);
    QVERIFY(!QFile::exists(page->copyPath));
}

void TstGuiPreview::widthList_data()
{
    QTest::addColumn<QString>("text");   // "#n": choose list entry n
    QTest::addColumn<int>("width");
    QTest::newRow("choose 640") << "#2" << 640;
    QTest::newRow("choose 320") << "#0" << 320;
    QTest::newRow("choose 1024") << "#4" << 1024;
    QTest::newRow("typed 500.6 settles on 501") << "500.6" << 501;
    QTest::newRow("typed with blanks") << " 3 20" << 320;
    QTest::newRow("typed hexadecimal") << "&H200" << 512;
}

void TstGuiPreview::widthList()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    webform *w = PreviewWindow(*env->ctx);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (text.startsWith(QLatin1Char('#')))
        w->Combo2->setCurrentIndex(text.mid(1).toInt());
    else
        w->Combo2->setEditText(text);
    QTRY_COMPARE(w->srcbox1->width(), width);
    QCOMPARE(w->width(), w->srcbox1->x() + width);
    QTRY_COMPARE(w->Combo2->currentText(), QString::number(width));
}

void TstGuiPreview::widthListIgnoredWhenMaximised()
{
    webform *w = PreviewWindow(*env->ctx);
    w->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_VERIFY(w->isMaximized());
    QTRY_VERIFY(w->width() > 700);
    const int before = w->srcbox1->width();
    QCOMPARE(w->Combo2->currentText(), QString::number(before));
    w->Combo2->setCurrentIndex(0);   // 320
    QCoreApplication::processEvents();
    QCOMPARE(w->srcbox1->width(), before);
    QVERIFY(w->isMaximized());
}

void TstGuiPreview::resizeRule_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("wide") << 777 << 500;
    QTest::newRow("narrow: the address keeps its least width") << 120 << 300;
}

void TstGuiPreview::resizeRule()
{
    QFETCH(int, width);
    QFETCH(int, height);
    webform *w = PreviewWindow(*env->ctx);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->resize(width, height);
    QTRY_COMPARE(w->width(), width);
    QCOMPARE(w->srcbox1->size(), QSize(width, height - Twips::toPxY(240)));
    QCOMPARE(w->Combo2->currentText(), QString::number(width));
    const double tx = Twips::perPixelX();
    QCOMPARE(w->Label1->width(), Twips::toPx(qMax(30.0, width * tx + 120 - 2040 - 500), tx));
    QCOMPARE(w->width(), width);   // the list's change settled on the same width
}

void TstGuiPreview::keysHandFocusToEditor()
{
    webform *w = PreviewWindow(*env->ctx);
    int focused = 0;
    w->onFocusEditor = [&] { ++focused; };
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w->Combo2->lineEdit(), Qt::Key_A);
    QTRY_VERIFY(focused >= 1);
    const int afterCombo = focused;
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

void TstGuiPreview::keysInWidgetsAddedLater_data()
{
    // The engine puts its own widgets into the view once it starts.
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("reparented");
    QTest::newRow("a child of the view") << 1 << false;
    QTest::newRow("made inside a widget added later") << 2 << false;
    QTest::newRow("moved into the window") << 1 << true;
}

void TstGuiPreview::keysInWidgetsAddedLater()
{
    QFETCH(int, depth);
    QFETCH(bool, reparented);
    webform *w = PreviewWindow(*env->ctx);
    int focused = 0;
    w->onFocusEditor = [&] { ++focused; };
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QWidget *parent = w->srcbox1;
    for (int i = 1; i < depth; ++i)
        parent = new QWidget(parent);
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
    delete edit;
}

void TstGuiPreview::engineWaitsForTheFirstPaint_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("the window painted") << "paint";
    QTest::newRow("the window gone before its paint") << "gone";
    QTest::newRow("painted before the preview asked") << "before";
}

void TstGuiPreview::engineWaitsForTheFirstPaint()
{
    QFETCH(QString, then);
    auto *paint = new FirstPaint;
    if (then == QLatin1String("before")) {
        paint->seen();
        QTRY_VERIFY(paint->done());
    }
    webform *w = PreviewWindow(*env->ctx);
    w->startAfterFirstPaint(*paint);
    const QString title = env->ctx->file(QStringLiteral("\\Title.htm"));
    w->navigate(title);
    if (then != QLatin1String("before")) {
        QCoreApplication::processEvents();
        QVERIFY(!w->engineStarted());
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

void TstGuiPreview::label1ClickReturnsToEditor()
{
    webform *w = PreviewWindow(*env->ctx);
    int shown = 0;
    w->onShowEditor = [&] { ++shown; };
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::mouseClick(w->Label1, Qt::LeftButton);
    QCOMPARE(shown, 1);
    // Without a main window the default hooks do nothing.
    delete w;
    w = PreviewWindow(*env->ctx);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::mouseClick(w->Label1, Qt::LeftButton);
    QTest::keyClick(w->Combo2->lineEdit(), Qt::Key_1);
    QCoreApplication::processEvents();
    QVERIFY(env->ctx->windows->webformWin);
}

void TstGuiPreview::tilingAppliedToWindows()
{
    QWidget mainWindow;
    mainWindow.setGeometry(100, 120, 600, 500);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    webform *w = PreviewWindow(*env->ctx);
    w->setGeometry(50, 60, 400, 300);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();

    ApplyTiling(*env->ctx, &mainWindow, TileKind::ShowZ);
    QVERIFY(!w->isVisible());   // placed, not shown
    QCOMPARE(w->frameGeometry().topLeft(), mainWindow.frameGeometry().topLeft() + QPoint(Twips::toPxX(300), Twips::toPxY(300)));
    QCOMPARE(w->size(), QSize(400, 300));

    ApplyTiling(*env->ctx, &mainWindow, TileKind::ShowV);
    QTRY_COMPARE(mainWindow.frameGeometry().y(), 0);
    QCOMPARE(mainWindow.frameGeometry().height(), screen.height() / 2);
    QCOMPARE(w->frameGeometry().y(), screen.height() / 2);
    QCOMPARE(w->frameGeometry().height(), screen.height() / 2);
    QCOMPARE(w->frameGeometry().x(), mainWindow.frameGeometry().x());
    QCOMPARE(mainWindow.width(), 600);

    // Main window too wide for the room left of the preview.
    mainWindow.resize(screen.width() - 100, mainWindow.height());
    ApplyTiling(*env->ctx, &mainWindow, TileKind::ShowH);
    QCOMPARE(w->frameGeometry().x(), screen.width() - 400);
    QTRY_COMPARE(mainWindow.frameGeometry().x(), 0);
    QCOMPARE(mainWindow.frameGeometry().width(), qMax(screen.width() - 400, Twips::toPxX(kMainMinWidth)));
    QVERIFY(!w->isVisible());
}

QTEST_MAIN(TstGuiPreview)
#include "tst_gui_preview.moc"
