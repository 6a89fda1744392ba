// Recovery copies: nothing typed is lost when the program dies. A child
// process (this program started again with --child) opens a page, types,
// waits for its recovery copy and is killed; the next start offers the text.
#include "testsupport.h"

#include "platform/Dialogs.h"
#include "platform/Recovery.h"
#include "platform/SettingsStore.h"
#include "platform/SrcBox.h"
#include "shell/K7Qmain.h"
#include "shell/K7Qmodule.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <csignal>

namespace {

// The child: opens the page, types, and dies once the copy is on disk.
int runChild(const QString &programFolder, const QString &page)
{
    Context ctx(programFolder, SettingsStore::defaultPath());
    ctx.endProcess = [] {};
    FeatureWindows windows;
    K7Qmain *w = Main(ctx, windows, page);
    if (!w || w->pagePath().isEmpty())
        return 2;
    w->editor()->setSelStart(0);
    w->editor()->replaceSel(QStringLiteral("typed before the crash "));
    const QString copy = Recovery::fileFor(ctx.recoveryFolder, w->pagePath());
    for (int i = 0; i < 300 && !QFile::exists(copy); ++i)
        QTest::qWait(50);
    if (!QFile::exists(copy))
        return 3;
    std::raise(SIGKILL);
    return 4;
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    // Runs the child on page; true when it was killed as planned.
    bool crashChild(const QString &page)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), env->programFolder, page});
        return child.waitForFinished(60000) && child.exitStatus() == QProcess::CrashExit;
    }

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void restoredAfterACrash_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("pageOnCommandLine");
        QTest::newRow("page on the command line, Yes") << int(Dialogs::Yes) << true;
        QTest::newRow("page on the command line, No") << int(Dialogs::No) << true;
        QTest::newRow("started without a page, Yes") << int(Dialogs::Yes) << false;
    }
    void restoredAfterACrash()
    {
        QFETCH(int, answer);
        QFETCH(bool, pageOnCommandLine);
        const QString page = env->path(QStringLiteral("site/index.htm"));
        QDir().mkpath(QFileInfo(page).absolutePath());
        writeBytes(page, "<p>on disk</p>");
        QVERIFY(crashChild(page));
        QCOMPARE(readBytes(page), QByteArray("<p>on disk</p>"));   // recovery never writes the page

        env->ctx->dialogs->queueAnswer(answer);
        K7Qmain *w = env->startMain(pageOnCommandLine ? page : QString());
        QCOMPARE(env->ctx->dialogs->asked(), QStringList{QStringLiteral("前回保存されなかった変更があります。復元しますか。")});
        QCOMPARE(w->pagePath(), page);
        const bool restored = answer == Dialogs::Yes;
        QCOMPARE(w->editor()->text(), restored ? QStringLiteral("typed before the crash <p>on disk</p>")
                                             : QStringLiteral("<p>on disk</p>"));
        QCOMPARE(w->EditFrg(), short(restored ? -1 : 0));
        QCOMPARE(readBytes(page), QByteArray("<p>on disk</p>"));
        // No deletes the copy; Yes keeps it until the text is saved.
        QCOMPARE(Recovery::find(env->ctx->recoveryFolder, page).has_value(), restored);
        if (!restored)
            return;
        // Undo gives the page as it is on disk.
        w->editor()->undo();
        QCOMPARE(w->editor()->text(), QStringLiteral("<p>on disk</p>"));
        w->editor()->redo();
        env->ctx->dialogs->queueAnswer(Dialogs::Yes);
        w->Command2Click();
        QCOMPARE(readBytes(page), QByteArray("typed before the crash <p>on disk</p>"));
        QVERIFY(!Recovery::find(env->ctx->recoveryFolder, page).has_value());
    }

    // A copy is written a few seconds after an edit, and goes when the
    // changes are saved or given up.
    void copyFollowsTheEdits()
    {
        const QString page = env->path(QStringLiteral("p.htm"));
        writeBytes(page, "abc");
        K7Qmain *w = env->startMain(page);
        w->editor()->setSelStart(3);
        w->editor()->replaceSel(QStringLiteral("d"));
        QTRY_VERIFY_WITH_TIMEOUT(Recovery::find(env->ctx->recoveryFolder, page).has_value(), 15000);
        QCOMPARE(Recovery::find(env->ctx->recoveryFolder, page)->text, QStringLiteral("abcd"));
        env->ctx->dialogs->queueAnswer(Dialogs::Yes);
        w->Command2Click();
        QVERIFY(!Recovery::find(env->ctx->recoveryFolder, page).has_value());
        // Given up when another page is opened without saving.
        w->editor()->replaceSel(QStringLiteral("e"));
        QTRY_VERIFY_WITH_TIMEOUT(Recovery::find(env->ctx->recoveryFolder, page).has_value(), 15000);
        const QString other = env->path(QStringLiteral("q.htm"));
        writeBytes(other, "q");
        env->ctx->dialogs->queueAnswer(Dialogs::No);    // save?
        env->ctx->dialogs->queueAnswer(Dialogs::Yes);   // discard
        w->HtmFileOpen(other);
        QCOMPARE(w->pagePath(), other);
        QVERIFY(!Recovery::find(env->ctx->recoveryFolder, page).has_value());
    }

    // Any text survives the copy: escapes of undecodable bytes, pairs, breaks.
    void copyKeepsAnyText()
    {
        const QString text = QStringLiteral("a\r\n") + QChar(0xDC81) + QStringLiteral("😀\r\nあ");
        QVERIFY(Recovery::write(env->path(QStringLiteral("rec")), QStringLiteral("/x/ページ.htm"), text));
        const auto e = Recovery::find(env->path(QStringLiteral("rec")), QStringLiteral("/x/ページ.htm"));
        QVERIFY(e.has_value());
        QCOMPARE(e->text, text);
        QCOMPARE(e->pagePath, QStringLiteral("/x/ページ.htm"));
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        QApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    TestRecovery t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_gui_recovery.moc"
