// Files and text dropped on the editor from outside, through Qt's drop path:
// drag-enter and drop events carrying file URLs or text, sent to the editor.
#include "testsupport.h"

#include "editor/DropFiles.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/SrcBox.h"
#include "shell/K7Qmain.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>

// Checks how the main window's editor turns a drop into text: markup for a dropped file, or the
// content of a file named by dropped text. Each test prepares files below a temporary root, sets
// the editor's text and selection, and sends synthetic drag events through drop(), which
// dropFiles() wraps for URL lists. Questions to the user are answered from a queue that must be
// filled before the drop, and the log of asked questions is compared afterwards. init() builds a
// fresh environment with index.htm open for each data row, so rows share no state.
class TestDrop : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Borrowed from env and valid only between init() and cleanup().
    K7Qmain *w = nullptr;

    QString site(const QString &rel) const { return env->path(QStringLiteral("site/") + rel); }

    // Creates missing parent folders first, so a test can name a nested path directly. The
    // one-byte default content is enough for the fileDrop() rows, where the expected markup
    // differs by file name alone.
    void makeFile(const QString &rel, const QByteArray &bytes = QByteArrayLiteral("x"))
    {
        QDir().mkpath(QFileInfo(site(rel)).absolutePath());
        writeBytes(site(rel), bytes);
    }

    // Opens the page as the user would; the preview copy lands beside it.
    void openPage(const QString &rel)
    {
        // Overwrites whatever the page file held before, so a test that needs particular page
        // content has to write it itself and not go through this helper.
        makeFile(rel, QByteArrayLiteral("<HTML>\r\n</HTML>\r\n"));
        w->HtmFileOpen(site(rel));
        // A failed QCOMPARE here returns from this helper alone; the calling test is marked failed
        // but runs on.
        QCOMPARE(QFileInfo(w->previewCopyPath()).absolutePath(), QFileInfo(site(rel)).absolutePath());
    }

    // The text goes in first because the selection positions refer to it. The change flag is
    // cleared last, since setting the text would otherwise leave the page marked as edited and a
    // later page change would ask about saving.
    void setEditor(const QString &text, int selStart, int selLength)
    {
        w->editor()->setText(text);
        w->editor()->setSelStart(selStart);
        w->editor()->setSelLength(selLength);
        w->currentPage().setEditFrg(0);
    }

    // Drag-enter, drag-move and drop at the bottom right of the editor.
    // Returns the action reported to the source (IgnoreAction if refused).
    Qt::DropAction drop(QMimeData *md)
    {
        QWidget *vp = w->editor()->viewport();
        // The point lies four pixels inside the corner, away from the start of the text. The
        // expected results in fileDrop() have the markup at the selection, so the drop position
        // must not decide where it goes.
        const QPoint pos(vp->width() - 4, vp->height() - 4);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(pos, offered, md, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &enter);
        // Qt sends no move or drop to a widget that refused the enter event, so the sequence stops
        // here in the same way.
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDragMoveEvent move(pos, offered, md, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QDropEvent dropEv(pos, offered, md, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &dropEv);
        // The drop action is meaningful only for an accepted event; a refused one is folded into
        // IgnoreAction so callers compare a single value.
        return dropEv.isAccepted() ? dropEv.dropAction() : Qt::IgnoreAction;
    }

    // Sends all the paths in one drop, as a file manager does with a multiple selection. The mime
    // data can live on the stack because sendEvent() delivers synchronously and drop() returns
    // before it goes out of scope.
    Qt::DropAction dropFiles(const QStringList &paths, bool alsoAsText = false)
    {
        QMimeData md;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls << QUrl::fromLocalFile(p);
        md.setUrls(urls);
        // File managers also offer the URLs as plain text.
        if (alsoAsText)
            md.setText(QUrl::toStringList(urls).join(QLatin1Char('\n')));
        return drop(&md);
    }

private slots:
    // QtTest runs this before every test function and every data row. If a check fails here, the
    // test body is skipped, so tests may rely on w and on an open page.
    void init()
    {
        env = std::make_unique<TestEnv>();
        QVERIFY(env->loadMain());
        w = env->main;
        // Drops from outside reach the program's handler.
        w->editor()->setDropMode(SrcBox::Mode::Manual);
        // Without a page the editor keeps no text.
        openPage(QStringLiteral("index.htm"));
    }
    // The pointer is dropped before the environment it came from is destroyed, so nothing can
    // reach the old window through it.
    void cleanup()
    {
        w = nullptr;
        env.reset();
    }

    // Calls the markup builder directly with a fixed path and name, without sending a drop. The
    // kind is carried as an int column and cast back to DropKind in markup().
    void markup_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QString>("expected");
        QTest::newRow("page") << int(DropKind::Page) << false << "<A HREF=\"./r.htm\">*</A>";
        QTest::newRow("image") << int(DropKind::Image) << false << "<IMG SRC=\"./r.htm\" ALT=\"n.gif\">";
        // The blank after the closing bracket is part of the result, so the expected texts in
        // fileDrop_data() for embedded files carry it as well.
        QTest::newRow("other, ends in a blank") << int(DropKind::Other) << false
                                                << "<EMBED SRC=\"./r.htm\" LOOP=\"infinite\" > ";
        // Inside a tag the kind no longer matters: the three kinds give the same quoted path, with
        // no element around it and no ALT text.
        QTest::newRow("page inside a tag") << int(DropKind::Page) << true << "\"./r.htm\"";
        QTest::newRow("image inside a tag") << int(DropKind::Image) << true << "\"./r.htm\"";
        QTest::newRow("other inside a tag") << int(DropKind::Other) << true << "\"./r.htm\"";
    }
    void markup()
    {
        QFETCH(int, kind);
        QFETCH(bool, inside);
        QFETCH(QString, expected);
        QCOMPARE(DropMarkup(DropKind(kind), inside, QStringLiteral("./r.htm"), QStringLiteral("n.gif")), expected);
    }

    // A file drop with the page open, the editor text with [selection] and
    // the answer to "CreateLink ?" (0: no question expected).
    void fileDrop_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("before");     // "[" and "]" mark the selection
        QTest::addColumn<QStringList>("files");  // relative to the site; first is dropped
        // Also decides how many questions are allowed: with 0 nothing is queued and the log must
        // stay empty, otherwise exactly one question must have been asked.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("after");

        const QStringList logo{QStringLiteral("img/logo.gif")};
        QTest::newRow("image in a subfolder, caret between tags")
            << "index.htm" << "<BODY>[]</BODY>" << logo << 0
            << "<BODY><IMG SRC=\"./img/logo.gif\" ALT=\"logo.gif\"></BODY>";
        QTest::newRow("other file: looping EMBED")
            << "index.htm" << "<BODY>[]</BODY>" << QStringList{"snd/loop.mid"} << 0
            << "<BODY><EMBED SRC=\"./snd/loop.mid\" LOOP=\"infinite\" > </BODY>";
        QTest::newRow("page, Yes: link with a placeholder")
            << "index.htm" << "<BODY>[]</BODY>" << QStringList{"about.htm"} << int(Dialogs::Yes)
            << "<BODY><A HREF=\"./about.htm\">*</A></BODY>";
        QTest::newRow("page inside <A HREF=, Yes: the quoted path only")
            << "index.htm" << "<A HREF=[]>x</A>" << QStringList{"about.htm"} << int(Dialogs::Yes)
            << "<A HREF=\"./about.htm\">x</A>";
        // The caret follows an opening bracket that has not been closed yet, so a whole IMG
        // element would end up nested in the tag. The path brings its own quotes, because the text
        // before the caret has none.
        QTest::newRow("image inside <IMG SRC=: the quoted path only")
            << "index.htm" << "<IMG SRC=[]>" << logo << 0 << "<IMG SRC=\"./img/logo.gif\">";
        QTest::newRow("upper-case .HTML page beside")
            << "index.htm" << "[]" << QStringList{"Other.HTML"} << int(Dialogs::Yes)
            << "<A HREF=\"./Other.HTML\">*</A>";
        // The extension is matched without regard to case, but the name is written into SRC and
        // ALT exactly as it is on disk.
        QTest::newRow("photo.JPEG is an image")
            << "index.htm" << "[]" << QStringList{"photo.JPEG"} << 0
            << "<IMG SRC=\"./photo.JPEG\" ALT=\"photo.JPEG\">";
        QTest::newRow("scan.tiff is embedded")
            << "index.htm" << "[]" << QStringList{"scan.tiff"} << 0
            << "<EMBED SRC=\"./scan.tiff\" LOOP=\"infinite\" > ";
        QTest::newRow("three files: only the first")
            << "index.htm" << "<P>[]" << QStringList{"img/logo.gif", "about.htm", "snd/loop.mid"} << 0
            << "<P><IMG SRC=\"./img/logo.gif\" ALT=\"logo.gif\">";
        QTest::newRow("a selection is replaced")
            << "index.htm" << "<P>[old text]</P>" << logo << 0
            << "<P><IMG SRC=\"./img/logo.gif\" ALT=\"logo.gif\"></P>";
        // Links are relative to the folder of the open page, not to the site root. From
        // sub/page.htm to b.gif in the root takes one step up, hence ../b.gif.
        QTest::newRow("one folder up")
            << "sub/page.htm" << "[]" << QStringList{"b.gif"} << 0 << "<IMG SRC=\"../b.gif\" ALT=\"b.gif\">";
        QTest::newRow("two folders up and down again")
            << "a/b/page.htm" << "[]" << QStringList{"x/c.gif"} << 0
            << "<IMG SRC=\"../../x/c.gif\" ALT=\"c.gif\">";
        // Web and WEB are different folders here, so the link must leave one and enter the other.
        // Treating them as equal would give ./Img/B.gif, which points below the wrong folder. The
        // row presumes a file system that tells case apart.
        QTest::newRow("folder differing in case only: another folder")
            << "Web/a.htm" << "[]" << QStringList{"WEB/Img/B.gif"} << 0
            << "<IMG SRC=\"../WEB/Img/B.gif\" ALT=\"B.gif\">";
        QTest::newRow("Japanese names, after a line break")
            << "index.htm" << "<P>\r\n[]" << QStringList{"画像/写真.png"} << 0
            << "<P>\r\n<IMG SRC=\"./画像/写真.png\" ALT=\"写真.png\">";
        // The opening bracket is 139 characters before the caret: 9 for the start of the tag and
        // 130 letters. That is beyond the distance searched backwards, so the caret counts as
        // outside a tag and the full element is inserted.
        QTest::newRow("tag that began too far back is not recognised")
            << "index.htm" << "<IMG SRC=" + QString(130, QLatin1Char('a')) + "[]" << logo << 0
            << "<IMG SRC=" + QString(130, QLatin1Char('a')) + "<IMG SRC=\"./img/logo.gif\" ALT=\"logo.gif\">";
    }
    void fileDrop()
    {
        QFETCH(QString, page);
        QFETCH(QString, before);
        QFETCH(QStringList, files);
        QFETCH(int, answer);
        QFETCH(QString, after);

        // init() has already opened index.htm; another page is opened on top of it, which moves
        // the folder that links are relative to.
        if (page != QLatin1String("index.htm"))
            openPage(page);
        QStringList paths;
        for (const QString &f : files) {
            makeFile(f);
            paths << site(f);
        }
        const int start = before.indexOf(QLatin1Char('['));
        const int end = before.indexOf(QLatin1Char(']'));
        QString text = before;
        // The closing mark goes first so that the index of the opening one stays valid. For
        // "<P>[old text]</P>" start is 3 and end is 12, so the selection begins at 3 with length
        // 12 - 3 - 1 = 8.
        text.remove(end, 1).remove(start, 1);
        setEditor(text, start, end - start - 1);
        // Forgets questions logged while the page was opened, so the log compared below covers the
        // drop alone.
        env->ctx->dialogs->clearAsked();
        if (answer)
            env->ctx->dialogs->queueAnswer(answer);

        QCOMPARE(dropFiles(paths), Qt::CopyAction);

        QCOMPARE(w->editor()->text(), after);
        QCOMPARE(env->ctx->dialogs->asked(), answer ? QStringList{"CreateLink ?"} : QStringList());
        // An answer left in the queue would mean the expected question did not come up.
        QVERIFY(!env->ctx->dialogs->hasQueued());
        // The caret ends after the inserted text.
        const int inserted = after.length() - (text.length() - (end - start - 1));
        // In the row that replaces "old text", the text has 15 characters, 7 without the
        // selection, and the result has 48. So 41 were inserted and the caret must stand at 3 + 41
        // = 44.
        QCOMPARE(w->editor()->selStart(), start + inserted);
        QCOMPARE(w->editor()->selLength(), 0);
    }

    // File managers send the URLs as text as well: still a file drop.
    void fileDropOfferingTextToo()
    {
        makeFile(QStringLiteral("img/logo.gif"));
        setEditor(QString(), 0, 0);
        QCOMPARE(dropFiles({site(QStringLiteral("img/logo.gif"))}, true), Qt::CopyAction);
        QCOMPARE(w->editor()->text(), QStringLiteral("<IMG SRC=\"./img/logo.gif\" ALT=\"logo.gif\">"));
    }

    void pageDropNoOpensThePage()
    {
        // Encoded with the program's own codec, so the Japanese text compared below can come back
        // unchanged when the page is loaded.
        makeFile(QStringLiteral("about.htm"), Codec::encode(QStringLiteral("<P>概要</P>\r\n")));
        setEditor(QStringLiteral("<BODY></BODY>"), 6, 0);
        env->ctx->dialogs->queueAnswer(Dialogs::No);
        QCOMPARE(dropFiles({site(QStringLiteral("about.htm"))}), Qt::CopyAction);
        // One question is enough because setEditor() cleared the change flag;
        // pageDropNoAsksAboutChanges() covers the case with unsaved edits.
        QCOMPARE(env->ctx->dialogs->asked(), QStringList{"CreateLink ?"});
        QCOMPARE(w->editor()->text(), QStringLiteral("<P>概要</P>\r\n"));
        QCOMPARE(w->pagePath(), QFileInfo(site(QStringLiteral("about.htm"))).absoluteFilePath());
        QCOMPARE(QFileInfo(w->previewCopyPath()).fileName(), QStringLiteral("vanttmpabout.htm"));
    }

    // Dropping with unsaved changes and answering No: opening the page asks
    // about the changes first.
    void pageDropNoAsksAboutChanges()
    {
        makeFile(QStringLiteral("about.htm"), QByteArrayLiteral("<P>about</P>\r\n"));
        // Set directly and not through setEditor(), which would clear the change flag this test
        // depends on.
        w->editor()->setText(QStringLiteral("edited"));
        QVERIFY(w->EditFrg() != 0);
        env->ctx->dialogs->clearAsked();
        env->ctx->dialogs->queueAnswer(Dialogs::No);   // CreateLink ?
        env->ctx->dialogs->queueAnswer(Dialogs::No);   // save changes?
        env->ctx->dialogs->queueAnswer(Dialogs::No);   // discard? No keeps the page
        dropFiles({site(QStringLiteral("about.htm"))});
        // value(0) gives an empty string for an empty log, so a missing question shows up as a
        // failed comparison and not as an out-of-range access.
        QCOMPARE(env->ctx->dialogs->asked().value(0), QStringLiteral("CreateLink ?"));
        QCOMPARE(env->ctx->dialogs->asked().size(), 3);
        QCOMPARE(w->editor()->text(), QStringLiteral("edited"));
    }

    void nothingHappens_data()
    {
        QTest::addColumn<QString>("dropped");    // relative to the site
        QTest::addColumn<bool>("pageOpen");
        // The folder exists because nothingHappens() creates img/logo.gif before the drop. The two
        // missing names are never created, and the missing page must not even raise the link
        // question.
        QTest::newRow("a folder") << "img" << true;
        QTest::newRow("a missing file") << "none.gif" << true;
        QTest::newRow("a missing page") << "none.htm" << true;
        QTest::newRow("an image with no page open") << "img/logo.gif" << false;
    }
    void nothingHappens()
    {
        QFETCH(QString, dropped);
        QFETCH(bool, pageOpen);
        makeFile(QStringLiteral("img/logo.gif"));
        setEditor(QStringLiteral("<BODY></BODY>"), 6, 0);
        // Closing comes after setEditor(), because the editor keeps no text without a page.
        // Closing the page object leaves the text standing, so the comparison below holds for this
        // row too.
        if (!pageOpen)
            w->currentPage().close();
        env->ctx->dialogs->clearAsked();
        // Taken after the page may have been closed, so each row is compared with its own state
        // just before the drop.
        const QString before = w->previewCopyPath();
        dropFiles({site(dropped)});
        QCOMPARE(w->editor()->text(), QStringLiteral("<BODY></BODY>"));
        QCOMPARE(w->EditFrg(), short(0));
        QCOMPARE(w->previewCopyPath(), before);
        QVERIFY(env->ctx->dialogs->asked().isEmpty());
    }

    // A text drop names a file that replaces the editor's content; the page
    // stays the open page, and one undo brings its text back.
    void textDropLoadsTheFile()
    {
        const QString src = env->path(QStringLiteral("notes.txt"));
        writeBytes(src, Codec::encode(QStringLiteral("一行目\r\n二行目\r\n")));
        setEditor(QStringLiteral("old"), 0, 0);
        const QString tag = w->previewCopyPath();
        QMimeData md;
        // Plain text with no URL list beside it; when both are offered the URLs win, as
        // fileDropOfferingTextToo() checks.
        md.setText(src);
        QCOMPARE(drop(&md), Qt::CopyAction);
        QCOMPARE(w->editor()->text(), QStringLiteral("一行目\r\n二行目\r\n"));
        QCOMPARE(w->previewCopyPath(), tag);
        // The loaded text counts as an unsaved change to the page that was open before.
        QVERIFY(w->EditFrg() != 0);
        w->editor()->setFocus();
        QTest::keyClick(w->editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->editor()->text(), QStringLiteral("old"));
    }

    // A file that is not text is refused with a word, and the editor keeps
    // its text.
    void textDropOfBinaryFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The length is given because the bytes contain NULs; without it the array would end at
        // the first one, after 7 of the 10 bytes, and the row would lose what it tests.
        QTest::newRow("NUL bytes") << QByteArray("GIF89a\x01\0\x01\0", 10);
        QTest::newRow("bytes that do not decode") << QByteArray("\x80\xA0\xFD\xFE\xFF abc\x82");
    }
    void textDropOfBinaryFile()
    {
        QFETCH(QByteArray, bytes);
        const QString src = env->path(QStringLiteral("blob.bin"));
        writeBytes(src, bytes);
        setEditor(QStringLiteral("old"), 0, 0);
        env->ctx->dialogs->clearAsked();
        env->ctx->dialogs->queueAnswer(Dialogs::Ok);
        QMimeData md;
        md.setText(src);
        QCOMPARE(drop(&md), Qt::CopyAction);
        QCOMPARE(w->editor()->text(), QStringLiteral("old"));
        QCOMPARE(env->ctx->dialogs->asked().size(), 1);
        // Compares the beginning only, so the message may go on after this sentence.
        QVERIFY(env->ctx->dialogs->asked().at(0).startsWith(QStringLiteral("テキストファイルではないため読み込めません。")));
    }

    void textDropLoadsNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("words that name no file") << "hello world" << QStringList();
        // The marker is replaced by the environment's root folder in the test body; rows without a
        // marker pass through arg() unchanged.
        QTest::newRow("a folder") << "%1" << QStringList();
        // A size limit alone would not stop this one: the device reports no size but can be read
        // without end.
        QTest::newRow("a device that never ends") << "/dev/zero" << QStringList();
        QTest::newRow("a file over 50 MB")
            << "%1/huge.htm" << QStringList{QStringLiteral("50MBを超えるファイルは読み込めません。")};
    }
    void textDropLoadsNothing()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, asked);
        QFile huge(env->path(QStringLiteral("huge.htm")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused.
        QVERIFY(huge.resize(kMaxDroppedFileBytes + 1));   // sparse: no real 50 MB written
        huge.close();
        setEditor(QStringLiteral("kept"), 0, 0);
        env->ctx->dialogs->clearAsked();
        if (!asked.isEmpty())
            env->ctx->dialogs->queueAnswer(Dialogs::Ok);
        QMimeData md;
        md.setText(text.arg(env->root.path()));
        // The source is told "copied" either way, so it never deletes.
        QCOMPARE(drop(&md), Qt::CopyAction);
        QCOMPARE(w->editor()->text(), QStringLiteral("kept"));
        QCOMPARE(env->ctx->dialogs->asked(), asked);
    }

    // While a selection is dragged inside the editor, the control takes the
    // drop itself: the text goes in as text, not as a file name.
    void automaticDropModeBypassesTheHandler()
    {
        makeFile(QStringLiteral("img/logo.gif"));
        setEditor(QStringLiteral("abc"), 0, 0);
        // Undoes the manual mode set by init(), so the editor control handles the drop and the
        // program's handler is not called.
        w->editor()->setDropMode(SrcBox::Mode::Automatic);
        QMimeData md;
        md.setText(site(QStringLiteral("img/logo.gif")));
        drop(&md);
        QVERIFY(w->editor()->text().contains(site(QStringLiteral("img/logo.gif"))));
        QVERIFY(!w->editor()->text().contains(QStringLiteral("<IMG")));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDrop)
#include "tst_gui_drop.moc"
