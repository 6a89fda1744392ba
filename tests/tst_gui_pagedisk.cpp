// The open page and other programs: a page written, replaced, touched,
// removed or opened by someone else while it is open here, with real files,
// real writers in other processes and the real file watch.
#include "childprocess.h"
#include "testsupport.h"

#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/SrcBox.h"
#include "shell/K7Qmain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

namespace {

const QString kChanged = QStringLiteral("「index.htm」は他のプログラムによって変更されました。読み込み直しますか。");
const QString kOverwrite = QStringLiteral("他のプログラムによる変更を上書きしますか。");
const QString kSave = QStringLiteral("ファイルを上書き保存します。");

// The child's part: a Quillon that opens the page named and keeps it open
// until it is killed.
int runScenario()
{
    const QStringList args = ChildProcess::arguments();
    if (args.size() != 3 || args[0] != QLatin1String("hold"))
        return 2;
    static int argc = 1;
    static char name[] = "pagedisk-child";
    static char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    TestEnv env;
    env.ctx->lockFolder = args[1];
    env.loadMain();
    env.main->HtmFileOpen(args[2]);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

// Another program at work on a file: a shell doing one command.
void shell(const QString &script, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + args);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
}

// Lines "line 0" .. "line n-1", CR LF breaks, Shift_JIS.
QByteArray lines(int n, const QByteArray &tag)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += "line " + QByteArray::number(i) + " " + tag + "\r\n";
    return b;
}

} // namespace

class TestPageDisk : public ChildProcess::TestObject<runScenario>
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    K7Qmain *w = nullptr;
    QString page;

    Dialogs &dialogs() { return *env->ctx->dialogs; }
    QLabel *note() { return control<QLabel>(w, "DiskNote"); }

    // The other program writes bytes to the page: in place (the same file
    // truncated and written) or as a new file renamed over it.
    void otherWrites(const QByteArray &bytes, bool renameOver)
    {
        const QString src = env->path(QStringLiteral("other.tmp"));
        writeBytes(src, bytes);
        if (renameOver)
            shell(QStringLiteral("mv -f \"$1\" \"$2\""), {src, page});
        else
            shell(QStringLiteral("cat \"$1\" > \"$2\""), {src, page});
    }

    void typeAtEnd(const QString &text)
    {
        w->editor()->setSelStart(w->editor()->length());
        w->editor()->replaceSel(text);
    }

    void undo()
    {
        w->editor()->setFocus();
        QTest::keyClick(w->editor(), Qt::Key_Z, Qt::ControlModifier);
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        env->loadMain();
        w = env->main;
        QDir().mkpath(env->path(QStringLiteral("site")));
        page = env->path(QStringLiteral("site/index.htm"));
        writeBytes(page, lines(200, "old"));
        w->HtmFileOpen(page);
        QCOMPARE(w->EditFrg(), short(0));
        dialogs().clearAsked();
    }
    void cleanup()
    {
        env->closeMain();
        w = nullptr;
        env.reset();
    }

    void writerKinds_data()
    {
        QTest::addColumn<bool>("renameOver");
        QTest::newRow("written in place") << false;
        QTest::newRow("a new file renamed over it") << true;
    }

    // Unedited: the page is read again as one edit, the caret keeps its line
    // and the view its place, a note says so; the watch outlives the
    // replaced file, so a second change is read as well.
    void uneditedPageIsReadAgain_data() { writerKinds_data(); }
    void uneditedPageIsReadAgain()
    {
        QFETCH(bool, renameOver);
        SrcBox *box = w->editor();
        box->setCaretLine(120);
        box->setScrollPosition(100);
        const int scroll = box->scrollPosition();
        QVERIFY(scroll > 0);
        const QString before = box->text();
        const QByteArray second = lines(200, "new");
        otherWrites(second, renameOver);
        QTRY_COMPARE_WITH_TIMEOUT(box->text(), Codec::decode(second), 5000);
        QCOMPARE(w->EditFrg(), short(0));
        QCOMPARE(box->caretLine(), 120);
        QCOMPARE(box->scrollPosition(), scroll);
        QVERIFY(note()->isVisible());
        QVERIFY(note()->text().contains(QStringLiteral("index.htm")));
        QVERIFY(dialogs().asked().isEmpty());
        QCOMPARE(readBytes(w->previewCopyPath()), second);

        const QByteArray third = lines(150, "third");
        otherWrites(third, renameOver);
        QTRY_COMPARE_WITH_TIMEOUT(box->text(), Codec::decode(third), 5000);

        undo();
        QCOMPARE(box->text(), Codec::decode(second));
        undo();
        QCOMPARE(box->text(), before);
        QCOMPARE(w->EditFrg(), short(-1));   // no longer what the page holds
    }

    // Edited: asked once per change. 読み込み直す takes the page, the user's
    // text one undo away; このまま編集 keeps the text, and the save then asks
    // before it overwrites: いいえ leaves the other program's bytes as they
    // are, はい writes the text over them (their bytes in the backup).
    void editedPageAsks_data()
    {
        QTest::addColumn<bool>("renameOver");
        QTest::addColumn<int>("reloadAnswer");
        QTest::addColumn<int>("overwriteAnswer");   // 0: no save
        QTest::newRow("in place, 読み込み直す") << false << int(Dialogs::Yes) << 0;
        QTest::newRow("renamed over, 読み込み直す") << true << int(Dialogs::Yes) << 0;
        QTest::newRow("in place, このまま編集, save: いいえ") << false << int(Dialogs::No) << int(Dialogs::No);
        QTest::newRow("renamed over, このまま編集, save: いいえ") << true << int(Dialogs::No) << int(Dialogs::No);
        QTest::newRow("renamed over, このまま編集, save: はい") << true << int(Dialogs::No) << int(Dialogs::Yes);
    }
    void editedPageAsks()
    {
        QFETCH(bool, renameOver);
        QFETCH(int, reloadAnswer);
        QFETCH(int, overwriteAnswer);
        SrcBox *box = w->editor();
        typeAtEnd(QStringLiteral("mine"));
        const QString mine = box->text();
        QCOMPARE(w->EditFrg(), short(-1));
        const QByteArray theirs = lines(10, "theirs");
        dialogs().queueAnswer(reloadAnswer);
        otherWrites(theirs, renameOver);
        QTRY_COMPARE_WITH_TIMEOUT(dialogs().asked(), QStringList{kChanged}, 5000);
        if (reloadAnswer == Dialogs::Yes) {
            QCOMPARE(box->text(), Codec::decode(theirs));
            QCOMPARE(w->EditFrg(), short(0));
            undo();
            QCOMPARE(box->text(), mine);
            return;
        }
        QCOMPARE(box->text(), mine);
        QCOMPARE(w->EditFrg(), short(-1));
        // Once per change: looking again (the window activated) asks nothing.
        w->checkPageOnDisk();
        QCOMPARE(dialogs().asked().size(), 1);

        dialogs().queueAnswer(Dialogs::Yes);
        dialogs().queueAnswer(overwriteAnswer);
        w->Command2Click();
        QCOMPARE(dialogs().asked().mid(1), (QStringList{kSave, kOverwrite}));
        if (overwriteAnswer == Dialogs::No) {
            QCOMPARE(readBytes(page), theirs);
            QVERIFY(!QFile::exists(env->path(QStringLiteral("site/BkVANTindex.htm"))));
            QCOMPARE(w->EditFrg(), short(-1));
        } else {
            QCOMPARE(readBytes(page), Codec::encode(mine));
            QCOMPARE(readBytes(env->path(QStringLiteral("site/BkVANTindex.htm"))), theirs);
            QCOMPARE(w->EditFrg(), short(0));
        }
    }

    // A change the watch has not reported yet is still seen by the save.
    void saveLooksAtTheFileItself()
    {
        typeAtEnd(QStringLiteral("mine"));
        const QByteArray theirs("theirs");
        // Written here, with the watch's report not yet delivered.
        writeBytes(page, theirs);
        dialogs().queueAnswer(Dialogs::Yes);
        dialogs().queueAnswer(Dialogs::No);
        w->Command2Click();
        QCOMPARE(dialogs().asked(), (QStringList{kSave, kOverwrite}));
        QCOMPARE(readBytes(page), theirs);
    }

    // The save is one straight sequence: nothing queued (a timer, another
    // window's work, the next click) runs between the look at the page and
    // its write, so the first event to run finds the page written and the
    // page unedited.
    void nothingRunsInsideTheSave()
    {
        typeAtEnd(QStringLiteral("mine"));
        const QString mine = w->editor()->text();
        QByteArray seen;
        short modifiedSeen = 1;
        QTimer::singleShot(0, this, [&] {
            seen = readBytes(page);
            modifiedSeen = w->EditFrg();
        });
        dialogs().queueAnswer(Dialogs::Yes);
        w->Command2Click();
        QTRY_VERIFY(modifiedSeen != 1);
        QCOMPARE(seen, Codec::encode(mine));
        QCOMPARE(modifiedSeen, short(0));
        QCOMPARE(readBytes(env->path(QStringLiteral("site/BkVANTindex.htm"))), lines(200, "old"));
    }

    // A backup that cannot be written stops the save before the page is
    // touched: the page stays as it was, the text stays edited, the failure
    // is told; the preview copy has the text, as it had before the save.
    void unwritableBackupStopsTheSave()
    {
        const QString backup = env->path(QStringLiteral("site/BkVANTindex.htm"));
        QVERIFY(QDir().mkpath(backup));
        typeAtEnd(QStringLiteral("mine"));
        const QString mine = w->editor()->text();
        dialogs().queueAnswer(Dialogs::Yes);
        dialogs().queueAnswer(Dialogs::Ok);
        w->Command2Click();
        QCOMPARE(dialogs().asked().size(), 2);
        QCOMPARE(dialogs().asked().at(0), kSave);
        QVERIFY2(dialogs().asked().at(1).startsWith(QStringLiteral("ページを保存できませんでした。\n") + backup),
                 qPrintable(dialogs().asked().at(1)));
        QCOMPARE(readBytes(page), lines(200, "old"));
        QCOMPARE(w->EditFrg(), short(-1));
        QCOMPARE(readBytes(w->previewCopyPath()), Codec::encode(mine));
    }

    // The window activated looks at the page at once, before the watch's
    // report has settled.
    void activationLooksAtThePage()
    {
        const QByteArray theirs = lines(5, "theirs");
        writeBytes(page, theirs);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(w, &activate);
        QCoreApplication::processEvents();
        QCOMPARE(w->editor()->text(), Codec::decode(theirs));
        QVERIFY(note()->isVisible());
    }

    // Save As onto the page itself asks as "上書保存" does.
    void saveAsOntoThePageAsks_data()
    {
        QTest::addColumn<int>("overwriteAnswer");
        QTest::newRow("いいえ") << int(Dialogs::No);
        QTest::newRow("はい") << int(Dialogs::Yes);
    }
    void saveAsOntoThePageAsks()
    {
        QFETCH(int, overwriteAnswer);
        typeAtEnd(QStringLiteral("mine"));
        const QString mine = w->editor()->text();
        const QByteArray theirs("theirs");
        writeBytes(page, theirs);
        dialogs().queuePath(page);
        dialogs().queueAnswer(Dialogs::Yes);
        dialogs().queueAnswer(overwriteAnswer);
        w->mnSaveClick();
        QCOMPARE(dialogs().asked().mid(1), (QStringList{QStringLiteral("同名ファイルがあります。上書きしますか？"), kOverwrite}));
        QCOMPARE(readBytes(page), overwriteAnswer == Dialogs::Yes ? Codec::encode(mine) : theirs);
        QCOMPARE(w->EditFrg(), short(overwriteAnswer == Dialogs::Yes ? 0 : -1));
    }

    // touch changes the time and not the bytes: nothing happens, edited or not.
    void touchIsNoChange_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("unedited") << false;
        QTest::newRow("edited") << true;
    }
    void touchIsNoChange()
    {
        QFETCH(bool, edited);
        if (edited)
            typeAtEnd(QStringLiteral("mine"));
        const QString text = w->editor()->text();
        QSignalSpy looked(&w->currentPage(), &OpenPage::diskMayHaveChanged);
        shell(QStringLiteral("touch -d '+1 hour' \"$1\""), {page});
        QTRY_VERIFY_WITH_TIMEOUT(looked.count() > 0, 5000);
        w->checkPageOnDisk();
        QVERIFY(dialogs().asked().isEmpty());
        QVERIFY(!note()->isVisible());
        QCOMPARE(w->editor()->text(), text);
        QCOMPARE(w->EditFrg(), short(edited ? -1 : 0));
        // Saving over a touched page asks nothing more than usual.
        dialogs().queueAnswer(Dialogs::Yes);
        w->Command2Click();
        QCOMPARE(dialogs().asked(), QStringList{kSave});
        QCOMPARE(readBytes(page), Codec::encode(text));
    }

    // Our own saves, one after another with the watch reporting each: never
    // taken for another program's change.
    void ownSavesAreNoChange()
    {
        QSignalSpy looked(&w->currentPage(), &OpenPage::diskMayHaveChanged);
        for (int i = 0; i < 100; ++i) {
            typeAtEnd(QString::number(i % 10));
            const QString text = w->editor()->text();
            const int seen = looked.count();
            dialogs().queueAnswer(Dialogs::Yes);
            w->Command2Click();
            QCOMPARE(w->EditFrg(), short(0));
            QTRY_VERIFY_WITH_TIMEOUT(looked.count() > seen, 5000);
            QCOMPARE(w->editor()->text(), text);
        }
        w->checkPageOnDisk();
        QCOMPARE(dialogs().asked(), QStringList(100, kSave));
        QVERIFY(!note()->isVisible());
        QCOMPARE(readBytes(page), Codec::encode(w->editor()->text()));
    }

    // The page removed or moved away: said once, the text stays and counts
    // as unsaved; "上書保存" writes it back after asking.
    void pageGone_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("removed") << "rm -f \"$1\"";
        QTest::newRow("moved away") << "mv \"$1\" \"$1.moved\"";
    }
    void pageGone()
    {
        QFETCH(QString, script);
        const QString text = w->editor()->text();
        dialogs().queueAnswer(Dialogs::Ok);
        shell(script, {page});
        QTRY_COMPARE_WITH_TIMEOUT(dialogs().asked().size(), 1, 5000);
        QVERIFY(dialogs().asked().constFirst().contains(QStringLiteral("削除または移動されました")));
        QCOMPARE(w->editor()->text(), text);
        QCOMPARE(w->EditFrg(), short(-1));
        w->checkPageOnDisk();
        QCOMPARE(dialogs().asked().size(), 1);

        dialogs().queueAnswer(Dialogs::Yes);
        dialogs().queueAnswer(Dialogs::Yes);
        w->Command2Click();
        QCOMPARE(dialogs().asked().size(), 3);
        QCOMPARE(readBytes(page), Codec::encode(text));
        QCOMPARE(w->EditFrg(), short(0));
    }

    // The other program wrote UTF-8: the page is read in it, and written
    // back in it.
    void readAgainInItsEncoding()
    {
        const QByteArray utf8 = QStringLiteral("<p>日本語のページ</p>\r\n").toUtf8();
        otherWrites(utf8, true);
        QTRY_COMPARE_WITH_TIMEOUT(w->editor()->text(), QStringLiteral("<p>日本語のページ</p>\r\n"), 5000);
        QVERIFY(control<QLabel>(w, "RTFlabel")->toolTip().endsWith(QStringLiteral("文字コード: UTF-8")));
        QVERIFY(w->windowTitle().contains(QStringLiteral("UTF-8")));
        typeAtEnd(QStringLiteral("語"));
        dialogs().queueAnswer(Dialogs::Yes);
        w->Command2Click();
        QCOMPARE(readBytes(page), utf8 + QStringLiteral("語").toUtf8());
    }

    // A page open in another running Quillon is named at opening; once that
    // one is killed outright, nothing is left to say so.
    void openInAnotherQuillon()
    {
        env->closeMain();
        QProcess other;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QString::fromLatin1(ChildProcess::variable()),
                  QStringList{QStringLiteral("hold"), env->ctx->lockFolder, page}.join(QLatin1Char('\n')));
        other.setProcessEnvironment(pe);
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(other.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += other.readAllStandardOutput()).contains("ready") || other.state() != QProcess::Running,
                                 60000);
        QCOMPARE(other.state(), QProcess::Running);

        env->loadMain();
        w = env->main;
        dialogs().queueAnswer(Dialogs::Ok);
        w->HtmFileOpen(page);
        QCOMPARE(dialogs().asked(), QStringList{QStringLiteral("「index.htm」は別の Quillon でも開かれています。")});

        other.kill();   // SIGKILL: the other program cleans nothing up
        QVERIFY(other.waitForFinished());
        dialogs().clearAsked();
        env->loadMain();
        w = env->main;
        w->HtmFileOpen(page);
        QVERIFY(dialogs().asked().isEmpty());
    }
};

QTEST_MAIN(TestPageDisk)
#include "tst_gui_pagedisk.moc"
