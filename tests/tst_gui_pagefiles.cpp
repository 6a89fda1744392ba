// Pages on disk: open, the preview copy, the recent list, Save As, overwrite
// save with its backup, new pages, the modified flag, and saves that fail.
#include "childprocess.h"
#include "testsupport.h"

#include "core/NameTests.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/SafeWrite.h"
#include "platform/SettingsStore.h"
#include "platform/SrcBox.h"
#include "preview/webform.h"
#include "shell/K7Qmain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <unistd.h>

namespace {

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The child's part: the main window opens the page named, the page grows
// by the text given, "上書保存" is answered Yes; prints what the user was
// told ("asked:") and whether the edit is still there.
int runScenario()
{
    const QStringList args = ChildProcess::arguments();
    if (args.size() != 3 || args[0] != QLatin1String("overwrite save"))
        return 2;
    static int argc = 1;
    static char name[] = "pagefiles-child";
    static char *argv[] = {name, nullptr};
    // Before the application, as the program's main() does: a display makes Qt open
    // GL, and drivers write cache files that can pass the size limit.
    SafeWrite::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    TestEnv env;
    env.loadMain();
    K7Qmain *w = env.main;
    w->HtmFileOpen(args[1]);
    w->editor()->setSelStart(w->editor()->length());
    w->editor()->replaceSel(args[2]);
    env.ctx->dialogs->clearAsked();
    env.ctx->dialogs->queueAnswer(Dialogs::Yes);
    for (int i = 0; i < 3; ++i)   // a second message must not wait for a click
        env.ctx->dialogs->queueAnswer(Dialogs::Ok);
    // The preview's engine up first: it cannot start under the limit.
    if (env.windows.webformWin) {
        QSignalSpy loaded(env.windows.webformWin->srcbox1, &QWebEngineView::loadFinished);
        loaded.wait(20000);
    }
    ChildProcess::limitFileSize();
    w->Command2Click();
    for (const QString &m : env.ctx->dialogs->asked())
        std::printf("asked:%s\n", qPrintable(QString(m).replace(QLatin1Char('\n'), QLatin1Char('|'))));
    std::printf("modified:%d kept:%d\n", int(w->EditFrg()), int(w->editor()->text().endsWith(args[2])));
    return 0;
}

} // namespace

class TestPageFiles : public ChildProcess::TestObject<runScenario>
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    K7Qmain *w = nullptr;
    QStringList mounts;

private:

    QString page(const QString &name, const QByteArray &bytes)
    {
        const QString p = env->path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        writeBytes(p, bytes);
        return p;
    }

    // A small tmpfs (or a read-only bind mount) for fault rows; empty when
    // mounting is not allowed here.
    QString mountTmpfs(const QString &sizeOpt)
    {
        const QString dir = env->path(QStringLiteral("fs%1").arg(mounts.size()));
        QDir().mkpath(dir);
        if (!run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), sizeOpt, QStringLiteral("tmpfs"), dir}))
            return QString();
        mounts << dir;
        return dir;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        env->loadMain();
        w = env->main;
    }
    void cleanup()
    {
        env->closeMain();
        w = nullptr;
        for (const QString &m : mounts)
            run(QStringLiteral("umount"), {QStringLiteral("-l"), m});
        mounts.clear();
        env.reset();
    }

    void openMakesPreviewCopyAndRecentEntry()
    {
        const QByteArray bytes("<html>\r\n<p>\x82\xa0\x82\xa2</p>\r\n</html>");   // あい
        const QString p = page(QStringLiteral("web/index.htm"), bytes);
        w->HtmFileOpen(p);
        const QString preview = env->path(QStringLiteral("web/vanttmpindex.htm"));
        QCOMPARE(readBytes(preview), bytes);
        QCOMPARE(control<ClickLabel>(w, "RTFlabel")->text(), QStringLiteral("index.htm"));
        QCOMPARE(w->pagePath(), p);
        QCOMPARE(control<ClickLabel>(w, "RTFlabel")->toolTip(), p + QStringLiteral("\n文字コード: Shift_JIS"));
        QCOMPARE(w->previewCopyPath(), preview);
        QCOMPARE(control<QLabel>(w, "Label2")->text(), QStringLiteral("%1Byte").arg(bytes.size()));
        QCOMPARE(w->EditFrg(), short(0));
        QCOMPARE(env->ctx->settings->get(QStringLiteral("recent"), QStringLiteral("1"), QString()), p);
        QCOMPARE(w->editor()->text(), QStringLiteral("<html>\r\n<p>あい</p>\r\n</html>"));
        // Opening another page removes the first page's preview copy.
        const QString q = page(QStringLiteral("web/other.htm"), "x");
        w->HtmFileOpen(q);
        QVERIFY(!QFile::exists(preview));
    }

    void recentList()
    {
        QStringList p;
        for (int i = 1; i <= 5; ++i)
            p << page(QStringLiteral("P%1.htm").arg(i), "x");
        for (const QString &x : p)
            w->HtmFileOpen(x);
        w->HtmFileOpen(p[3]);
        const QStringList expected{p[3], p[4], p[3], p[2], p[1]};
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(w->RecentFiles()[i], expected[i - 1]);
            QCOMPARE(env->ctx->settings->get(QStringLiteral("recent"), QString::number(i), QString()), expected[i - 1]);
            QVERIFY(control<QAction>(w, QStringLiteral("mnrecent%1").arg(i))->text().startsWith(QStringLiteral("%1-").arg(i)));
        }
        // The page already first: nothing moves.
        w->HtmFileOpen(p[3]);
        QCOMPARE(w->RecentFiles()[2], p[4]);
    }

    void smallPagesAreColouredOnOpening_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("5999 bytes") << 5999 << true;
        QTest::newRow("6000 bytes") << 6000 << false;
    }
    void smallPagesAreColouredOnOpening()
    {
        QFETCH(int, size);
        QFETCH(bool, coloured);
        QByteArray bytes("<b>x</b>");
        bytes += QByteArray(size - bytes.size(), 'a');
        w->HtmFileOpen(page(QStringLiteral("c.htm"), bytes));
        QCOMPARE(w->editor()->colorAt(0) == env->ctx->DisplayColors.tag, coloured);
        QCOMPARE(w->editor()->colorAt(3), env->ctx->DisplayColors.str);
    }

    void saveAsOntoExistingFile()
    {
        const QString p = page(QStringLiteral("a.htm"), "<p>a</p>");
        const QString target = page(QStringLiteral("b.htm"), "old");
        w->HtmFileOpen(p);
        w->editor()->replaceSel(QStringLiteral("new "));
        env->ctx->dialogs->queuePath(target);
        env->ctx->dialogs->queueAnswer(Dialogs::Yes);
        w->mnSaveClick();
        QCOMPARE(env->ctx->dialogs->asked().value(1), QStringLiteral("同名ファイルがあります。上書きしますか？"));
        QCOMPARE(readBytes(target), QByteArray("new <p>a</p>"));
        QCOMPARE(w->pagePath(), target);
        QCOMPARE(w->EditFrg(), short(0));
        QCOMPARE(readBytes(p), QByteArray("<p>a</p>"));
    }

    void overwriteSaveKeepsBackup()
    {
        const QString p = page(QStringLiteral("index.htm"), "v1");
        w->HtmFileOpen(p);
        w->editor()->setText(QStringLiteral("v2"));
        QCOMPARE(w->EditFrg(), short(-1));
        env->ctx->dialogs->queueAnswer(Dialogs::Yes);
        w->Command2Click();
        QCOMPARE(readBytes(p), QByteArray("v2"));
        QCOMPARE(readBytes(env->path(QStringLiteral("BkVANTindex.htm"))), QByteArray("v1"));
        QCOMPARE(w->EditFrg(), short(0));
        QCOMPARE(w->Srcboxstr(), QStringLiteral("v2"));
        w->editor()->setText(QStringLiteral("v3"));
        env->ctx->dialogs->queueAnswer(Dialogs::Yes);
        w->Command2Click();
        QCOMPARE(readBytes(p), QByteArray("v3"));
        QCOMPARE(readBytes(env->path(QStringLiteral("BkVANTindex.htm"))), QByteArray("v2"));
        // No: nothing is written.
        w->editor()->setText(QStringLiteral("v4"));
        env->ctx->dialogs->queueAnswer(Dialogs::No);
        w->Command2Click();
        QCOMPARE(readBytes(p), QByteArray("v3"));
        QCOMPARE(w->EditFrg(), short(-1));
    }

    // Undoing back to the text as it was before an overwrite save is a change:
    // the disk holds the saved text.
    void undoAfterSaveIsAChange()
    {
        const QString p = page(QStringLiteral("u.htm"), "old");
        w->HtmFileOpen(p);
        w->editor()->setSelStart(3);
        w->editor()->replaceSel(QStringLiteral(" new"));
        env->ctx->dialogs->queueAnswer(Dialogs::Yes);
        w->Command2Click();
        QCOMPARE(w->EditFrg(), short(0));
        w->editor()->undo();
        QCOMPARE(w->editor()->text(), QStringLiteral("old"));
        QCOMPARE(w->EditFrg(), short(-1));
    }

    // Opening and saving without an edit gives the file byte for byte;
    // an edit changes only the bytes of what was edited.
    void savesKeepUneditedBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("insertAfter");   // where one character is typed ("" = no edit)
        QTest::addColumn<QByteArray>("expected");   // the page after the edit
        // NEC and IBM duplicate codes, which have a preferred twin.
        const QByteArray dup("<p>\xed\x40\xee\xef\x87\x90\xfa\x4a</p>\r\n<p>ab</p>");
        const QByteArray raw("<p>\x81<\x85\x40\xff</p>\rcr\nlf\r\n<p>ab</p>\n");
        QTest::newRow("duplicate codes, no final break, unedited") << dup << QString() << dup;
        QTest::newRow("duplicate codes, one character typed")
            << dup << QStringLiteral("<p>a") << QByteArray("<p>\xed\x40\xee\xef\x87\x90\xfa\x4a</p>\r\n<p>a\x82\xa0" "b</p>");
        QTest::newRow("undecodable bytes, lone CR and LF, unedited") << raw << QString() << raw;
        QTest::newRow("undecodable bytes, lone CR and LF, one character typed")
            << raw << QStringLiteral("<p>a")
            << QByteArray("<p>\x81<\x85\x40\xff</p>\rcr\nlf\r\n<p>a\x82\xa0" "b</p>\n");
        QTest::newRow("UTF-8 page") << QByteArray("<meta charset=utf-8><p>\xe3\x81\x84</p>") << QStringLiteral("<p>")
                                    << QByteArray("<meta charset=utf-8><p>\xe3\x81\x82\xe3\x81\x84</p>");
    }
    void savesKeepUneditedBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, insertAfter);
        QFETCH(QByteArray, expected);
        const QString p = page(QStringLiteral("keep.htm"), bytes);
        const QString other = env->path(QStringLiteral("other.htm"));
        w->HtmFileOpen(p);
        if (!insertAfter.isEmpty()) {
            const int at = int(w->editor()->text().indexOf(insertAfter)) + int(insertAfter.size());
            w->editor()->setSelStart(at);
            w->editor()->replaceSel(QStringLiteral("あ"));
        }
        // Overwrite save, with its preview copy and backup.
        env->ctx->dialogs->queueAnswer(Dialogs::Yes);
        w->Command2Click();
        QCOMPARE(readBytes(p).toHex(' '), expected.toHex(' '));
        QCOMPARE(readBytes(env->path(QStringLiteral("vanttmpkeep.htm"))), expected);
        QCOMPARE(readBytes(env->path(QStringLiteral("BkVANTkeep.htm"))), bytes);
        // Save As of the page as it now is, and once more after opening it.
        for (int i = 0; i < 2; ++i) {
            env->ctx->dialogs->queuePath(other);
            if (QFile::exists(other))
                env->ctx->dialogs->queueAnswer(Dialogs::Yes);
            w->mnSaveClick();
            QCOMPARE(readBytes(other).toHex(' '), expected.toHex(' '));
        }
        QCOMPARE(control<QLabel>(w, "Label2")->text(), QStringLiteral("%1Byte").arg(expected.size()));
    }

    // A UTF-8 page is shown as text, says so, and is written in UTF-8 even
    // after its declaration was edited: the encoding chosen at opening holds.
    void utf8PageKeepsItsEncoding()
    {
        const QByteArray bytes = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>試験</title></head>\r\n"
                                                "<body>日本語</body></html>\r\n").toUtf8();
        const QString p = page(QStringLiteral("u8.htm"), bytes);
        w->HtmFileOpen(p);
        QCOMPARE(w->editor()->text(), QString::fromUtf8(bytes));
        QVERIFY(control<ClickLabel>(w, "RTFlabel")->toolTip().endsWith(QStringLiteral("文字コード: UTF-8")));
        QVERIFY(w->windowTitle().contains(QStringLiteral("UTF-8")));
        QCOMPARE(readBytes(env->path(QStringLiteral("vanttmpu8.htm"))), bytes);
        QCOMPARE(control<QLabel>(w, "Label2")->text(), QStringLiteral("%1Byte").arg(bytes.size()));
        const int meta = int(w->editor()->text().indexOf(QStringLiteral("utf-8")));
        w->editor()->setSelStart(meta);
        w->editor()->setSelLength(5);
        w->editor()->replaceSel(QStringLiteral("shift_jis"));
        w->editor()->setSelStart(int(w->editor()->text().indexOf(QStringLiteral("</body>"))));
        w->editor()->replaceSel(QStringLiteral("漢字"));
        env->ctx->dialogs->queueAnswer(Dialogs::Yes);
        w->Command2Click();
        QCOMPARE(readBytes(p), QStringLiteral("<html><head><meta charset=\"shift_jis\"><title>試験</title></head>\r\n"
                                              "<body>日本語漢字</body></html>\r\n").toUtf8());
        QCOMPARE(control<QLabel>(w, "Label2")->text(), QStringLiteral("%1Byte").arg(readBytes(p).size()));
    }

    void undecodableBytesAndForeignCharactersSurvive()
    {
        // 0x81 0x3C is no Shift_JIS pair, 0x85 0x40 is unassigned, 0xFF a lone byte.
        const QByteArray bytes("<p>\x81<\x85\x40\xff</p>", 12);
        const QString p = page(QStringLiteral("raw.htm"), bytes);
        w->HtmFileOpen(p);
        env->ctx->dialogs->queueAnswer(Dialogs::Yes);
        w->Command2Click();
        QCOMPARE(readBytes(p), bytes);
        w->editor()->setSelStart(0);
        w->editor()->replaceSel(QStringLiteral("😀é"));
        env->ctx->dialogs->queueAnswer(Dialogs::Yes);
        w->Command2Click();
        QCOMPARE(readBytes(p), QByteArray("&#128512;&#233;") + bytes);
    }

    // The preview copy went missing, or cannot be written: the save is
    // made from the editor's text, or its failure is told.
    void overwriteSaveWithoutPreviewCopy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("preview copy deleted") << "deleted";
        QTest::newRow("preview copy cannot be written") << "blocked";
    }
    void overwriteSaveWithoutPreviewCopy()
    {
        QFETCH(QString, fault);
        const QString p = page(QStringLiteral("gone.htm"), "old");
        w->HtmFileOpen(p);
        w->editor()->setSelStart(3);
        w->editor()->replaceSel(QStringLiteral(" new"));
        const QString preview = env->path(QStringLiteral("vanttmpgone.htm"));
        QVERIFY(QFile::remove(preview));
        if (fault == QLatin1String("blocked"))
            QVERIFY(QDir().mkdir(preview));     // a folder where the copy should go
        env->ctx->dialogs->clearAsked();
        env->ctx->dialogs->queueAnswer(Dialogs::Yes);
        w->Command2Click();
        QCOMPARE(readBytes(p), QByteArray("old new"));
        QCOMPARE(readBytes(env->path(QStringLiteral("BkVANTgone.htm"))), QByteArray("old"));
        QCOMPARE(w->EditFrg(), short(0));
        QCOMPARE(env->ctx->dialogs->asked().size(), 1);
        if (fault == QLatin1String("deleted"))
            QCOMPARE(readBytes(preview), QByteArray("old new"));
    }

    void newPagesFromTemplate()
    {
        const QString folder = env->ctx->file(QStringLiteral("\\HtmNew"));
        QDir().mkpath(folder);
        writeBytes(folder + QStringLiteral("/1NewHtm.Htm"), "x");
        w->mnFnewClick();
        const QString created = folder + QStringLiteral("/0NewHtm.Htm");
        const QByteArray tmpl = readBytes(env->ctx->file(QStringLiteral("\\Template.dat")));
        QVERIFY(!tmpl.isEmpty());
        QCOMPARE(readBytes(created), tmpl + "\r\n");
        QCOMPARE(w->pagePath(), created);
        QCOMPARE(w->editor()->selStart(), 20);
        QCOMPARE(w->editor()->colorAt(0), env->ctx->DisplayColors.tag);
        // Without a template the built-in text is used, in the next free name.
        QFile::remove(env->ctx->file(QStringLiteral("\\Template.dat")));
        w->mnFnewClick();
        const QByteArray builtIn = readBytes(folder + QStringLiteral("/2NewHtm.Htm"));
        QVERIFY(builtIn.startsWith("<html>\r\n<head>\r\n   <meta http-equiv=\"Content-Type\""));
        QVERIFY(builtIn.endsWith("</html>\r\n\r\n"));
    }

    void typingWithoutPage_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes: a new page") << int(Dialogs::Yes);
        QTest::newRow("No: the text is cleared") << int(Dialogs::No);
    }
    void typingWithoutPage()
    {
        QFETCH(int, answer);
        env->ctx->dialogs->queueAnswer(answer);
        w->editor()->setFocus();
        QTest::keyClick(w->editor(), Qt::Key_Q);
        QCOMPARE(env->ctx->dialogs->asked().value(0), QStringLiteral("Create newfile?"));
        if (answer == Dialogs::Yes) {
            QVERIFY(w->pagePath().endsWith(QStringLiteral("/HtmNew/0NewHtm.Htm")));
            // The typed character is gone: the editor holds the new page as written.
            QCOMPARE(w->editor()->text(), ReadTextFile(w->pagePath()));
            QCOMPARE(w->EditFrg(), short(-1));
        } else {
            QCOMPARE(w->editor()->text(), QString());
            QCOMPARE(w->previewCopyPath(), QString());
        }
    }

    void largePageGoesInBySlices()
    {
        w->setPageSliceBytes(4096);
        QByteArray bytes;
        for (int i = 0; i < 3000; ++i)
            bytes += "<p>line " + QByteArray::number(i) + " \x82\xa0</p>\r\n";
        bytes += QByteArray(10000, 'z');             // one line longer than a slice
        for (int i = 0; i < 3000; ++i)                // nowhere to cut but after it
            bytes += "\x82\xa0";
        bytes += "\x82\xa0\r\nlone lf\nlone cr\r\x80\xa0\xfd undecodable\r\nend";
        const QString p = page(QStringLiteral("big.htm"), bytes);
        SrcBox whole;                                 // the page put in at once
        whole.setText(Codec::decode(bytes));
        const QString expected = whole.text();
        // The window keeps handling events while the page goes in.
        QList<int> seenWhileLoading;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [&] {
            if (w->currentPage().state() == OpenPage::State::Loading)
                seenWhileLoading << w->editor()->length();
        });
        timer.start();
        w->HtmFileOpen(p);
        timer.stop();
        QCOMPARE(w->editor()->length(), int(expected.size()));
        QVERIFY(w->editor()->text() == expected);
        QVERIFY(w->Srcboxstr() == w->editor()->text());
        QVERIFY(std::any_of(seenWhileLoading.begin(), seenWhileLoading.end(),
                            [&](int n) { return n > 0 && n < expected.size(); }));
        QCOMPARE(w->EditFrg(), short(0));
        QVERIFY(!w->editor()->isReadOnly());
        QCOMPARE(w->editor()->selStart(), 0);
        QCOMPARE(w->editor()->colorAt(int(expected.size()) - 1), env->ctx->DisplayColors.str);
    }

    void failedOverwriteSaveKeepsPageAndBackup_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("disk full during the preview copy") << "full";
        QTest::newRow("read-only folder") << "readonly";
    }
    void failedOverwriteSaveKeepsPageAndBackup()
    {
        QFETCH(QString, fault);
        if (geteuid() != 0)
            QSKIP("needs root to mount a small tmpfs");
        const QString dir = mountTmpfs(QStringLiteral("size=64k"));
        if (dir.isEmpty())
            QSKIP("mounting a tmpfs is not allowed here");
        const QString p = dir + QStringLiteral("/index.htm");
        writeBytes(p, "old page");
        writeBytes(dir + QStringLiteral("/BkVANTindex.htm"), "old backup");
        w->HtmFileOpen(p);
        if (fault == QLatin1String("full")) {
            w->editor()->setText(QString(200 * 1024, QLatin1Char('x')));   // larger than the disk
        } else {
            w->editor()->setText(QStringLiteral("new page"));
            QVERIFY(run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), dir}));
        }
        env->ctx->dialogs->clearAsked();
        env->ctx->dialogs->queueAnswer(Dialogs::Yes);
        env->ctx->dialogs->queueAnswer(Dialogs::Ok);
        w->Command2Click();
        QCOMPARE(readBytes(p), QByteArray("old page"));
        QCOMPARE(readBytes(dir + QStringLiteral("/BkVANTindex.htm")), QByteArray("old backup"));
        QCOMPARE(w->EditFrg(), short(-1));
        QCOMPARE(env->ctx->dialogs->asked().size(), 2);
        QVERIFY(env->ctx->dialogs->asked().at(1).startsWith(QStringLiteral("ページを保存できませんでした。")));
    }

    // A file-size limit (ulimit -f) is a failed save like any other: told,
    // the page and its backup as they were, no temporary left, the program
    // and the edit still there. Tried in a child: the limit would otherwise
    // end the test runner.
    void fileSizeLimitIsAFailedSave()
    {
        const QString dir = env->path(QStringLiteral("limited"));
        const QByteArray old("<html><body>old page</body></html>\r\n");
        const QString p = page(QStringLiteral("limited/index.htm"), old);
        writeBytes(dir + QStringLiteral("/BkVANTindex.htm"), "old backup");
        const ChildProcess::Result r = ChildProcess::run(
            {QStringLiteral("overwrite save"), p, QString(8192, QLatin1Char('x'))}, 4096, {},
            ChildProcess::LimitFrom::Child);
        QVERIFY(r.finished);
        QVERIFY(!r.killed);
        QCOMPARE(r.exitCode, 0);
        const QStringList asked = r.lines.filter(QRegularExpression(QStringLiteral("^asked:")));
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked[1].startsWith(QStringLiteral("asked:ページを保存できませんでした。|")), qPrintable(asked[1]));
        QVERIFY(r.lines.contains(QStringLiteral("modified:-1 kept:1")));
        QCOMPARE(readBytes(p), old);
        QCOMPARE(readBytes(dir + QStringLiteral("/BkVANTindex.htm")), QByteArray("old backup"));
        QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("vanttmpindex.htm"));
        QCOMPARE(left, QStringList({QStringLiteral("BkVANTindex.htm"), QStringLiteral("index.htm")}));
    }
};

QTEST_MAIN(TestPageFiles)
#include "tst_gui_pagefiles.moc"
