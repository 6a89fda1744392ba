// The external browser hand-off on a real X server (xvfb-run): the first
// start with the preview copy, later previews activating the window titled
// as the page and sending it Ctrl+Z, Ctrl+R, and the restart when that
// window is gone. The browser is a recording script named netscape.exe;
// the titled window is this program started again as a small Qt window
// that records the keys it receives.
#include "platform/Codec.h"
#include "platform/Desktop.h"
#include "preview/Preview.h"
#include "preview/webform.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWebEngineView>
#include <QWidget>

namespace {

// An upper limit in milliseconds, not a delay: the waits poll and end as soon as their condition
// holds.
constexpr int kTimeout = 30000;

// --- the titled window (child process) ---
class TitleWindow : public QWidget
{
public:
    explicit TitleWindow(const QString &log) : m_log(log) {}
    // Opens, appends and closes for every line, so the test process can read the log while this
    // window is still running.
    void note(const QString &line)
    {
        QFile f(m_log);
        if (f.open(QIODevice::Append))
            f.write(line.toUtf8() + '\n');
    }

protected:
    // Pressing Ctrl+Z also delivers a key event for Ctrl itself. Modifier presses are dropped so
    // that one keystroke gives one line.
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Control || e->key() == Qt::Key_Shift || e->key() == Qt::Key_Alt)
            return;
        // Portable text does not change with the user's language, so the tests can compare with
        // "Ctrl+Z". A plain letter is written in upper case: x gives "X".
        note(QKeySequence(e->keyCombination()).toString(QKeySequence::PortableText));
    }
    // Activation is noted here, and the event is then passed on. Without that last call QWidget
    // would not dispatch key events to keyPressEvent.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::WindowActivate)
            note(QStringLiteral("active"));
        return QWidget::event(e);
    }

private:
    QString m_log;
};

// The body of the child process. It expects the caption in argv[2] and the log's path in argv[3],
// the order in which startTitleWindow passes them.
int runTitleWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    TitleWindow w(QString::fromLocal8Bit(argv[3]));
    w.setWindowTitle(QString::fromUtf8(argv[2]));
    w.resize(200, 100);
    w.show();
    // "ready" is written only once the window is exposed, so whoever waits for it knows that the X
    // server shows the window. On failure the line never comes and the waiting side times out.
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    w.note(QStringLiteral("ready"));
    return app.exec();
}

QStringList logLines(const QString &path)
{
    QString text = QString::fromUtf8(readBytes(path));
    // Skipping empty parts drops the piece after the last newline, so the size of the list is the
    // number of lines written.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Each test prepares a page and a value of nsId, calls PreviewRrloadWab and then reads what
// happened from outside: the log of the browser script, the logs of the titled windows, nsId and
// the size label. With nsId 0 the browser is started; with another value a window captioned as the
// page is looked for first, and the browser is started when there is none. The hand-off finishes
// after the call returns, so most results are waited for.
class TstX11Browser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartGetsCopyPathAsOneArgument();
    void laterPreviewActivatesTitledWindow_data();
    void laterPreviewActivatesTitledWindow();
    void exactCaptionPreferredOverPrefix();
    void handOffWaitsWithoutBlocking();
    void ownWindowNeverActivated_data();
    void ownWindowNeverActivated();
    void activationFailureRestartsBrowser();
    void browserGoneAfterStartUp();
    void keystrokeNotation_data();
    void keystrokeNotation();

private:
    QProcess *startTitleWindow(const QString &title, QString *log);
    bool keysReached(const QString &log);
    PreviewHost host();

    // A pointer so that init can build a new environment for each row and cleanup can end it at a
    // chosen moment.
    std::unique_ptr<TestEnv> env;
    QString copyPath;
    QString pageText;
    QString browser;      // .../Program/netscape.exe
    QString browserLog;   // one line per start: "start" and the arguments, tab-separated
    // 0 means that no browser has been started yet. The code under test gets a pointer to it
    // through PreviewHost and writes the new id here.
    qint64 nsId = 0;
    QLabel label2;
    // Owned here until cleanup. A process's index in this list is also the number in its log's
    // name.
    QList<QProcess *> windows;
};

void TstX11Browser::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run under xvfb-run");
    // keysReached also calls xdotool for its report. A skip in initTestCase skips all the tests.
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("needs xdotool");
}

void TstX11Browser::init()
{
    env = std::make_unique<TestEnv>();
    // Folder names a shell would act on: nothing here may pass through one.
    const QString site = env->path(QStringLiteral("my site 'x' \"y\" $(touch PWNED); `touch PWNED2`"));
    QDir().mkpath(site);
    copyPath = site + QStringLiteral("/vanttmpindex.htm");
    writeBytes(copyPath, "<html></html>\r\n");

    const QString install = env->path(QStringLiteral("Navigator"));
    QDir().mkpath(install + QStringLiteral("/Program"));
    browser = install + QStringLiteral("/Program/netscape.exe");
    browserLog = browser + QStringLiteral(".log");
    // The braces send the whole line through one append. $0 is the script's own path, so the log
    // lands at browserLog. Each argument is preceded by a tab, so a path broken at its blanks
    // would show up as extra tabs.
    writeBytes(browser, "#!/bin/sh\n"
                        "{ printf 'start'; for a in \"$@\"; do printf '\\t%s' \"$a\"; done; printf '\\n'; } >> \"$0.log\"\n");
    // Without the execute right the script could not be started as a program.
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The registry file of this user points at the install folder.
    writeBytes(env->path(QStringLiteral("config/Quillon/registry.ini")),
               "[Software\\Netscape\\Netscape Navigator\\Main]\r\nInstall Directory=" + Codec::encode(install) + "\r\n");
    // Checks the set-up itself: if the look-up failed here, the later tests would fail for reasons
    // that are hard to read.
    QCOMPARE(GetNetscapePath(), browser);
    nsId = 0;
    // A marker for "not updated yet". The tests compare with it to see whether the hand-off has
    // reached the step that writes the size.
    label2.setText(QStringLiteral("99Byte"));
    pageText = QStringLiteral("<html><head><title>Quillon Test Page</title></head><body>x</body></html>");

    // The preview window has loaded before the hand-off starts.
    webform *w = PreviewWindow(*env->ctx, env->windows);
    // The spy is attached before navigate, so the end of the load cannot be missed.
    QSignalSpy loaded(w->srcbox1, &QWebEngineView::loadFinished);
    w->navigate(copyPath);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kTimeout);
}

// Runs after each row, also after a failed one. A titled window left running would be found by its
// caption in the next row and take the keys meant for another.
void TstX11Browser::cleanup()
{
    for (QProcess *p : windows) {
        p->kill();
        p->waitForFinished(5000);
        delete p;
    }
    windows.clear();
    // The preview window was made with env's context, so it is deleted while env still exists.
    delete env->windows.webformWin.data();
    env.reset();
}

// Collects what the hand-off needs from the test. The two functions read pageText when they are
// called, so a test must set it before the preview starts. The browser's path, by contrast, is
// looked up now and stays as it is even if the file goes away later.
PreviewHost TstX11Browser::host()
{
    PreviewHost h;
    h.copyPath = copyPath;
    h.pageText = [this] { return pageText; };
    h.writePage = [this](const QString &path) {
        QFile f(path);
        const QByteArray bytes = Codec::encode(pageText + QStringLiteral("\r\n"));
        // Reports success only if the file opened and every encoded byte was written; a short
        // write counts as failure.
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    h.browserPath = GetNetscapePath();
    h.browserFound = !h.browserPath.isEmpty();
    h.browserWanted = true;
    h.NsId = &nsId;
    h.Label2 = &label2;
    return h;
}

// Starts this program as a second process and returns once its window is showing, or null after
// the time limit. The log's path is handed back through log; its number is the list's size before
// the new process is added.
QProcess *TstX11Browser::startTitleWindow(const QString &title, QString *log)
{
    *log = env->path(QStringLiteral("window-%1.log").arg(windows.size()));
    auto *p = new QProcess;
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The arguments go as a list, so a title with quotes or blanks reaches the child as one
    // argument.
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--title-window"), title, *log});
    // Added before the wait, so cleanup also ends a process that never became ready.
    windows << p;
    const QString readyLog = *log;
    if (!QTest::qWaitFor([&] { return logLines(readyLog).contains(QStringLiteral("ready")); }, kTimeout))
        return nullptr;
    return p;
}

// Whether the two reload keys reached the window writing log; when they
// did not, what each window and the browser saw and where X put the focus.
bool TstX11Browser::keysReached(const QString &log)
{
    // Waits for exactly two lines with Ctrl+; which keys they were, and in what order, is left to
    // the caller.
    if (QTest::qWaitFor([&] { return logLines(log).filter(QStringLiteral("Ctrl+")).size() == 2; }, kTimeout))
        return true;
    for (int i = 0; i < windows.size(); ++i) {
        const QString name = env->path(QStringLiteral("window-%1.log").arg(i));
        qWarning("window %d: %s", i, qPrintable(logLines(name).join(QLatin1Char(' '))));
    }
    qWarning("browser: %s", qPrintable(logLines(browserLog).join(QLatin1Char(' '))));
    QProcess focus;
    focus.setProcessChannelMode(QProcess::MergedChannels);   // "focused window of 1": the pointer's
    focus.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")});
    focus.waitForFinished(5000);
    qWarning("focus: %s", focus.readAllStandardOutput().trimmed().constData());
    return false;
}

void TstX11Browser::firstStartGetsCopyPathAsOneArgument()
{
    const QDir site = QFileInfo(copyPath).dir();
    // init has left nsId at 0, so this takes the road of a first start.
    PreviewRrloadWab(*env->ctx, env->windows, host());
    QTRY_COMPARE_WITH_TIMEOUT(logLines(browserLog).size(), 1, kTimeout);
    // One tab and then the whole path: the blanks, quotes and shell characters in the folder's
    // name did not split or change it.
    QCOMPARE(logLines(browserLog).at(0), QStringLiteral("start\t") + copyPath);
    QVERIFY(nsId != 0);
    // init wrote a different, shorter page to this file, so equality shows that the copy was
    // written anew with the closing line break.
    QCOMPARE(readBytes(copyPath), Codec::encode(pageText) + "\r\n");
    QCOMPARE(label2.text(), QString::number(QFileInfo(copyPath).size()) + QStringLiteral("Byte"));
    QVERIFY(env->windows.webformWin && env->windows.webformWin->isVisible());
    // Had a shell read the path, its touch commands would have left these files. The places
    // checked are the current folder, the site folder and the environment's folder.
    for (const QString &name : {QStringLiteral("PWNED"), QStringLiteral("PWNED2")}) {
        QVERIFY(!QFile::exists(name));
        QVERIFY(!QFile::exists(site.filePath(name)));
        QVERIFY(!QFile::exists(env->path(name)));
    }
}

void TstX11Browser::laterPreviewActivatesTitledWindow_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::newRow("exact caption") << "Quillon Test Page" << "Quillon Test Page";
    QTest::newRow("caption in other case") << "QUILLON TEST PAGE" << "Quillon test page";
    QTest::newRow("caption beginning with the title") << "Quillon Test Page - Navigator" << "Quillon Test Page";
    // These characters mean something to a shell or in a search pattern; the title has to be
    // compared as plain text.
    QTest::newRow("title with quotes and shell characters")
        << "Tom's \"page\" $(x) [1]*?.|^ {2}" << "Tom's \"page\" $(x) [1]*?.|^ {2}";
    QTest::newRow("Japanese title") << "日本語のページ - Navigator" << "日本語のページ";
}

void TstX11Browser::laterPreviewActivatesTitledWindow()
{
    QFETCH(QString, caption);
    QFETCH(QString, title);
    QString log;
    QVERIFY(startTitleWindow(caption, &log));
    // The tags are in mixed case on purpose: the title has to be found whatever the case of its
    // tags.
    pageText = QStringLiteral("<HTML><head><Title>") + title + QStringLiteral("</title></head><body>y</body></HTML>");
    nsId = 4242;   // started earlier in this run
    PreviewRrloadWab(*env->ctx, env->windows, host());
    QVERIFY(keysReached(log));
    // The order matters as well: Ctrl+Z has to arrive before Ctrl+R.
    QCOMPARE(logLines(log).filter(QStringLiteral("Ctrl+")), QStringList({QStringLiteral("Ctrl+Z"), QStringLiteral("Ctrl+R")}));
    QVERIFY(logLines(log).contains(QStringLiteral("active")));
    QVERIFY(!QFile::exists(browserLog));   // no new browser
    // An unchanged id, together with the absent browser log, shows that the running browser was
    // used again.
    QCOMPARE(nsId, qint64(4242));
    QCOMPARE(label2.text(), QString::number(QFileInfo(copyPath).size()) + QStringLiteral("Byte"));
    QVERIFY(env->windows.webformWin->isVisible());
}

void TstX11Browser::exactCaptionPreferredOverPrefix()
{
    QString prefixLog, exactLog;
    // The window with the bare prefix is started first, so being found first cannot explain the
    // choice. The other caption differs from the title in case but still counts as equal.
    QVERIFY(startTitleWindow(QStringLiteral("Quillon Test Page (old)"), &prefixLog));
    QVERIFY(startTitleWindow(QStringLiteral("quillon test page"), &exactLog));
    nsId = 4242;
    PreviewRrloadWab(*env->ctx, env->windows, host());
    QVERIFY(keysReached(exactLog));
    QVERIFY(logLines(prefixLog).filter(QStringLiteral("Ctrl+")).isEmpty());
}

// F5 returns at once while the browser comes to the front; the keys and
// the rest of F5 follow. A second F5 within the wait takes its place: the
// browser is told to reload once.
void TstX11Browser::handOffWaitsWithoutBlocking()
{
    QString log;
    QVERIFY(startTitleWindow(QStringLiteral("Quillon Test Page"), &log));
    pageText = QStringLiteral("<html><title>Quillon Test Page</title><body>y</body></html>");
    nsId = 4242;
    PreviewRrloadWab(*env->ctx, env->windows, host());
    // The old text shows that the call returned before the hand-off had finished.
    QCOMPARE(label2.text(), QStringLiteral("99Byte"));   // the keys come first
    PreviewRrloadWab(*env->ctx, env->windows, host());
    QCOMPARE(label2.text(), QStringLiteral("99Byte"));
    QVERIFY(logLines(log).filter(QStringLiteral("Ctrl+")).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(label2.text(), QString::number(QFileInfo(copyPath).size()) + QStringLiteral("Byte"),
                              kTimeout);
    // The label changes in this process, but the log is written by another one, so the keys are
    // waited for separately.
    QTRY_COMPARE_WITH_TIMEOUT(logLines(log).filter(QStringLiteral("Ctrl+")),
                              QStringList({QStringLiteral("Ctrl+Z"), QStringLiteral("Ctrl+R")}), kTimeout);
    // Gives a second pair of keys time to arrive, in case the first F5 had not been replaced;
    // without the pause the count below could be taken too early.
    QTest::qWait(500);
    QCOMPARE(logLines(log).filter(QStringLiteral("Ctrl+")).size(), 2);
    QVERIFY(env->windows.webformWin->isVisible());
}

// A window of our own process captioned as the page: never the target of
// the keys (they would undo an edit in our own editor).
void TstX11Browser::ownWindowNeverActivated_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("ownCaption");
    QTest::addColumn<QString>("otherCaption");   // another program's window, "" for none
    QTest::newRow("own window equal, another with the browser's suffix")
        << "Quillon Test Page" << "Quillon Test Page" << "Quillon Test Page - Navigator";
    QTest::newRow("own window equal, nothing else: browser started again")
        << "Quillon Test Page" << "Quillon Test Page" << "";
    // "Quillon Pad" begins with "Q" and would do as a last resort, but it belongs to this process,
    // so the browser is started instead.
    QTest::newRow("one-letter title, own window begins with it") << "Q" << "Quillon Pad" << "";
    QTest::newRow("one-letter title, browser suffix elsewhere") << "Q" << "Q" << "Q - Navigator";
}

void TstX11Browser::ownWindowNeverActivated()
{
    QFETCH(QString, title);
    QFETCH(QString, ownCaption);
    QFETCH(QString, otherCaption);
    struct KeyCounter : QWidget
    {
        int keys = 0;
        // Counts every key press, bare modifiers included, so even a stray Ctrl would fail the
        // test.
        void keyPressEvent(QKeyEvent *) override { ++keys; }
    } own;
    own.setWindowTitle(ownCaption);
    own.resize(200, 100);
    own.show();
    // The window has to be showing on the X server before the preview starts, or it would not be
    // there to be wrongly chosen.
    QVERIFY(QTest::qWaitForWindowExposed(&own));
    QString log;
    if (!otherCaption.isEmpty())
        QVERIFY(startTitleWindow(otherCaption, &log));
    pageText = QStringLiteral("<html><title>") + title + QStringLiteral("</title></html>");
    nsId = 4242;
    PreviewRrloadWab(*env->ctx, env->windows, host());
    if (otherCaption.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(logLines(browserLog).size(), 1, kTimeout);
        QVERIFY(nsId != 4242);
    } else {
        // The answer is kept first and pending events are handled next, so that the failure
        // message gives an up-to-date count of keys that went to our own window.
        const bool reached = keysReached(log);
        QCoreApplication::processEvents();
        QVERIFY2(reached, qPrintable(QStringLiteral("keys to our own window: %1").arg(own.keys)));
        QVERIFY(!QFile::exists(browserLog));
    }
    // Key events still waiting in the queue are delivered before the count is checked; otherwise 0
    // could just mean "not yet".
    QCoreApplication::processEvents();
    QCOMPARE(own.keys, 0);
}

void TstX11Browser::activationFailureRestartsBrowser()
{
    // No window has this caption, so activation has to fail and the browser is started again with
    // a new id.
    pageText = QStringLiteral("<html><title>No window is called this 9Z</title></html>");
    nsId = 4242;
    PreviewRrloadWab(*env->ctx, env->windows, host());
    QTRY_COMPARE_WITH_TIMEOUT(logLines(browserLog).size(), 1, kTimeout);
    QCOMPARE(logLines(browserLog).at(0), QStringLiteral("start\t") + copyPath);
    QVERIFY(nsId != 4242 && nsId != 0);
    QVERIFY(env->windows.webformWin->isVisible());
    QCOMPARE(label2.text(), QStringLiteral("99Byte"));   // not updated on this road
    // The copy was still rewritten for the new browser.
    QCOMPARE(readBytes(copyPath), Codec::encode(pageText) + "\r\n");
}

void TstX11Browser::browserGoneAfterStartUp()
{
    // The host still says that the browser was found, while the file is removed on the next line.
    // The start then fails, and nsId has to keep its old value.
    const PreviewHost h = host();   // looked up while it existed
    QVERIFY(QFile::remove(browser));
    pageText = QStringLiteral("<html><title>No window is called this 9Z</title></html>");
    nsId = 4242;
    PreviewRrloadWab(*env->ctx, env->windows, h);
    QCOMPARE(nsId, qint64(4242));
    QVERIFY(env->windows.webformWin->isVisible());
    QCOMPARE(label2.text(), QStringLiteral("99Byte"));
    QVERIFY(!QFile::exists(browserLog));
}

void TstX11Browser::keystrokeNotation_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("received");   // empty: refused
    // "^" stands for Ctrl, "+" for Shift and "%" for Alt, each applying to the key that follows
    // it.
    QTest::newRow("ctrl z, ctrl r") << "^z^r" << QStringList({"Ctrl+Z", "Ctrl+R"});
    QTest::newRow("shift and alt") << "+a%b" << QStringList({"Shift+A", "Alt+B"});
    QTest::newRow("plain digit") << "7" << QStringList({"7"});
    QTest::newRow("brace refused") << "^{" << QStringList();
    // The string is refused as a whole: "a" is not sent either, although it comes before the
    // faulty part.
    QTest::newRow("modifier without key refused") << "a^" << QStringList();
    QTest::newRow("empty refused") << "" << QStringList();
}

void TstX11Browser::keystrokeNotation()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, received);
    QString log;
    QVERIFY(startTitleWindow(QStringLiteral("Key Target"), &log));
    Desktop &desktop = *env->ctx->desktop;
    // An empty title must not activate a window, although every caption begins with it.
    QVERIFY(!desktop.activateWindow(QString()));
    QVERIFY(desktop.activateWindow(QStringLiteral("key target")));
    // An empty received list means refusal, so the expected return value comes from the same
    // column as the expected keys.
    QCOMPARE(desktop.sendKeys(keys), !received.isEmpty());
    // A last key that is always sent marks the end of what arrived.
    QVERIFY(desktop.sendKeys(QStringLiteral("x")));
    // The log writes x as "X". Once it is there, whatever was sent before it has arrived too, so
    // even a refused row can be checked without a fixed delay.
    QTRY_VERIFY_WITH_TIMEOUT(logLines(log).contains(QStringLiteral("X")), kTimeout);
    QStringList got = logLines(log);
    got.removeAll(QStringLiteral("ready"));
    got.removeAll(QStringLiteral("active"));
    // Takes off the end mark "X", leaving just what the row's own keys produced.
    got.removeLast();
    QCOMPARE(got, received);
}

int main(int argc, char **argv)
{
    // Checked before anything else, because the child must not start the tests, and Qt Test would
    // not know this argument.
    if (argc >= 4 && qstrcmp(argv[1], "--title-window") == 0)
        return runTitleWindow(argc, argv);
    // With no display the X platform could not start and the program would end before reporting a
    // skip.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");   // initTestCase skips
    QApplication app(argc, argv);
    // Has to come after app: the test object holds a QLabel, and a widget cannot be made before
    // the QApplication exists.
    TstX11Browser test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11_browser.moc"
