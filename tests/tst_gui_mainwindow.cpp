// The main window: start-up from the command line, placement, layout, the
// ways to close and the settings written by the closing step.
#include "mounthelper.h"
#include "testsupport.h"

#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"
#include "shell/K7Qmain.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTest>

// Each test runs against its own TestEnv, which supplies the folders, the settings file and the
// context with its scripted dialogs. Answers are queued before the action that asks, and the
// questions asked are checked afterwards.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    // Expected sizes are in twips while Qt reports pixels. At 96 dpi one pixel is 1440 / 96 = 15
    // twips, which is the tolerance used in the comparisons below. The two axes are converted
    // separately because their resolutions can differ.
    double twipsW(int px) { return Twips::fromPxX(px); }
    double twipsH(int px) { return Twips::fromPxY(px); }

private slots:
    // Qt Test calls init() and cleanup() around every data row, not just every function, so
    // settings and pages from one row never reach the next.
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void commandLine_data()
    {
        QTest::addColumn<QString>("fileName");   // file created under the test folder ("" = none)
        QTest::addColumn<QString>("commandLine"); // %1 = the folder
        QTest::addColumn<bool>("opens");
        QTest::newRow("quoted path with blanks") << "My Pages/a.htm" << "\"%1/My Pages/a.htm\"" << true;
        // Quotes are dropped wherever they stand, not only around the whole path.
        QTest::newRow("quotes inside the text") << "My Pages/b.htm" << "%1/My \"Pages\"/b.htm" << true;
        // Blanks at either end are cut off, and the file extension is compared without regard to
        // case.
        QTest::newRow("blanks around, upper-case .HTML") << "c.HTML" << "  %1/c.HTML  " << true;
        // The file does exist here; it is the extension that keeps it from being opened.
        QTest::newRow(".txt name") << "d.txt" << "%1/d.txt" << false;
        QTest::newRow("empty command line") << "" << "" << false;
        QTest::newRow("missing page") << "" << "%1/none.htm" << false;
    }
    void commandLine()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, commandLine);
        QFETCH(bool, opens);
        const QString folder = env->path(QStringLiteral("pages"));
        if (!fileName.isEmpty()) {
            // Writing a file does not create its folder, and some rows use a subfolder with a
            // blank in its name.
            QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + fileName).absolutePath());
            writeBytes(folder + QLatin1Char('/') + fileName, "<p>page</p>");
        }
        // arg() is applied only when there is a placeholder, because Qt prints a warning when it
        // finds none to replace.
        K7Qmain *w = env->startMain(commandLine.contains(QLatin1String("%1")) ? commandLine.arg(folder) : commandLine);
        QVERIFY(w);
        if (opens) {
            QCOMPARE(w->editor()->text(), QStringLiteral("<p>page</p>"));
            QCOMPARE(w->pagePath(), QFileInfo(folder + QLatin1Char('/') + fileName).absoluteFilePath());
            // 0 means unmodified and -1 modified, so loading a page must not count as an edit.
            QCOMPARE(w->EditFrg(), short(0));
        } else {
            // A start without a usable page leaves an empty editor, no preview copy, and the
            // label's invitation to drop a file.
            QCOMPARE(w->editor()->text(), QString());
            QCOMPARE(w->previewCopyPath(), QString());
            QCOMPARE(control<ClickLabel>(w, "RTFlabel")->text(), QStringLiteral("Drop Htm File"));
        }
    }

    void placementWithEmptyStore()
    {
        K7Qmain *w = env->startMain();
        const QRect g = w->frameGeometry();
        // 6030 twips wide is widened to the minimum of 8000.
        QVERIFY2(qAbs(twipsW(g.width()) - 8000) <= 15, qPrintable(QString::number(twipsW(g.width()))));
        QVERIFY2(qAbs(twipsH(g.height()) - 8000) <= 15, qPrintable(QString::number(twipsH(g.height()))));
        // 100 twips are 6.67 pixels at 96 dpi; a window placed at 6 or 7 pixels converts back to
        // 90 or 105, both within the tolerance.
        QVERIFY(qAbs(twipsW(g.x()) - 100) <= 15);
        QVERIFY(qAbs(twipsH(g.y()) - 100) <= 15);
        // The default colours reach the editor.
        QCOMPARE(w->editor()->backColor(), ColorNumber(0xE4F7D4));
        QCOMPARE(env->ctx->DisplayColors.tag, ColorNumber(0xFF));
        QCOMPARE(env->ctx->DisplayColors.str, ColorNumber(0x500000));
        QCOMPARE(env->ctx->DisplayColors.kakko, ColorNumber(0xFF0000));
    }

    // A settings file edited by hand, its sections and keys in any case.
    void handWrittenSettingsInAnyCase_data()
    {
        QTest::addColumn<QByteArray>("file");
        // All three rows hold the same values, so one set of expectations serves them and only the
        // spelling of the names is under test.
        QTest::newRow("as the settings table spells them")
            << QByteArray("[K7Qmain]\nasistmode=3\ndragmode=False\n[color]\nback=255\n[recent]\n1=/x/a.htm\n");
        QTest::newRow("upper case")
            << QByteArray("[K7QMAIN]\nASISTMODE=3\nDRAGMODE=False\n[COLOR]\nBACK=255\n[RECENT]\n1=/x/a.htm\n");
        QTest::newRow("mixed case")
            << QByteArray("[k7QMain]\nAsistMode=3\nDragMode=False\n[Color]\nBack=255\n[Recent]\n1=/x/a.htm\n");
    }
    void handWrittenSettingsInAnyCase()
    {
        QFETCH(QByteArray, file);
        writeBytes(env->configFile, file);
        // The context made along with the environment predates this file, so a new one is needed
        // to read it.
        env->ctx = env->makeContext();
        K7Qmain *w = env->startMain();
        QCOMPARE(w->assistMode(), 3);
        QVERIFY(!control<QAction>(w, "drgmode")->isChecked());
        QCOMPARE(w->editor()->backColor(), ColorNumber(255));
        // A menu entry is its number, a hyphen and the stored path; the page need not exist to be
        // listed.
        QCOMPARE(control<QAction>(w, "mnrecent1")->text(), QStringLiteral("1-/x/a.htm"));
        // The closing step writes into the same entries.
        w->mnAsistClick(2);
        control<QAction>(w, "mnEnd")->trigger();
        // Pending changes must reach the disk before the file is read directly.
        env->ctx->settings->sync();
        // Lower-casing the file makes the counts cover every spelling. Writing a second key next
        // to a hand-written "ASISTMODE" would give a count of 2, and which of them wins at the
        // next start would be unclear.
        const QByteArray after = readBytes(env->configFile).toLower();
        QCOMPARE(after.count("asistmode="), 1);
        QVERIFY(after.contains("asistmode=2"));
        QCOMPARE(after.count("dragmode="), 1);
    }

    // The closing step writes every setting at once: a folder that takes no
    // writes is told once, the old file stays, and the program still ends.
    void settingsWriteFailureToldOnceAtExit()
    {
        const QByteArray old("[K7Qmain]\nasistmode=3\n");
        const QString source = env->path(QStringLiteral("rw"));
        QDir().mkpath(source);
        // The old settings go in through the writable folder before it is shown read-only under
        // the second path.
        writeBytes(source + QStringLiteral("/Quillon.conf"), old);
        const QString folder = env->path(QStringLiteral("ro"));
        TestMount ro;
        if (!ro.readOnlyBind(source, folder))
            QSKIP(qPrintable(QStringLiteral("read-only settings folder not tested: ") + ro.why()));
        // The context is built by hand because its settings file must lie in the read-only folder,
        // not at the environment's usual place.
        env->ctx = std::make_unique<Context>(env->programFolder, folder + QStringLiteral("/Quillon.conf"));
        Context *ctx = env->ctx.get();
        // The hook sets a flag instead of ending the process, so the test can go on and see that
        // the closing step got this far.
        ctx->endProcess = [ctx] { ctx->ended = true; };
        K7Qmain *w = env->startMain();
        // Reading still works in the folder; only the write at the end is refused.
        QCOMPARE(w->assistMode(), 3);
        w->mnAsistClick(2);
        QCoreApplication::processEvents();
        ctx->dialogs->queueAnswer(Dialogs::Ok);
        control<QAction>(w, "mnEnd")->trigger();
        QVERIFY(ctx->ended);
        // Only the failure message is counted. One message per setting, instead of one for the
        // whole write, would show as a larger number.
        const QStringList told = ctx->dialogs->asked().filter(QStringLiteral("設定を保存できませんでした。"));
        QCOMPARE(told.size(), 1);
        QVERIFY(told[0].contains(folder + QStringLiteral("/Quillon.conf")));
        QCOMPARE(readBytes(folder + QStringLiteral("/Quillon.conf")), old);
        // The new value stays in the store's memory although the disk still holds 3.
        QCOMPARE(ctx->settings->get(QStringLiteral("K7Qmain"), QStringLiteral("asistmode"), QString()),
                 QStringLiteral("2"));
    }

    void garbageSettingsStillStart()
    {
        // Each value is broken in its own way: text for a number, a number out of range, a word
        // that is neither True nor False, a hex prefix without hex digits, and a page that does
        // not exist.
        env->ctx->settings->put(QStringLiteral("K7Qmain"), QStringLiteral("width"), QStringLiteral("abc"));
        env->ctx->settings->put(QStringLiteral("K7Qmain"), QStringLiteral("asistmode"), QStringLiteral("9"));
        env->ctx->settings->put(QStringLiteral("K7Qmain"), QStringLiteral("dragmode"), QStringLiteral("maybe"));
        env->ctx->settings->put(QStringLiteral("color"), QStringLiteral("back"), QStringLiteral("&HZZ"));
        env->ctx->settings->put(QStringLiteral("recent"), QStringLiteral("1"), QStringLiteral("/no/such/page.htm"));
        K7Qmain *w = env->startMain();
        QVERIFY(w->isVisible());
        // An unreadable width ends at the same minimum of 8000 as an empty store.
        QVERIFY(qAbs(twipsW(w->frameGeometry().width()) - 8000) <= 15);
        QCOMPARE(w->editor()->backColor(), ColorNumber(0));         // not a number: black
        QCOMPARE(w->assistMode(), 1);                             // out of range: the default dictionary
        // A word that is not understood leaves drag mode on; "False" is what turns it off in the
        // hand-written files above.
        QVERIFY(control<QAction>(w, "drgmode")->isChecked());
        QCOMPARE(control<QAction>(w, "mnrecent1")->text(), QStringLiteral("1-/no/such/page.htm"));
        // An unused slot shows its number and hyphen alone.
        QCOMPARE(control<QAction>(w, "mnrecent2")->text(), QStringLiteral("2-"));
        w->mnrecentClick(1);                                      // the page has gone: nothing happens
        QCOMPARE(w->previewCopyPath(), QString());
    }

    void layoutKeepsBarAtBottomRight()
    {
        K7Qmain *w = env->startMain();
        // At 96 dpi 10000 twips are about 667 pixels, well above the minimum width, so the layout
        // is tested without the limit interfering.
        w->resize(Twips::toPxX(10000), Twips::toPxY(7000));
        // Returning to the event loop once lets resize events still waiting be handled before
        // positions are read.
        QTest::qWait(0);
        QWidget *client = w->centralWidget();
        auto *frame1 = control<QFrame>(w, "Frame1");
        auto *list1 = control<QListWidget>(w, "List1");
        auto *label2 = control<QLabel>(w, "Label2");
        QCOMPARE(frame1->y() + frame1->height(), client->height());
        // The horizontal rules start from the width of the window with its frame, while the
        // vertical ones use the client area. Mixing them up shifts the bar by the width of the
        // borders.
        QCOMPARE(frame1->x(), w->frameGeometry().width() - frame1->width() - Twips::toPxX(200));
        QCOMPARE(list1->y() + list1->height(), client->height());
        // The editor fills the space above the bar and stops 30 twips short of it.
        QCOMPARE(w->editor()->height(), frame1->y() - Twips::toPxY(30));
        QCOMPARE(w->editor()->width(), w->frameGeometry().width() - Twips::toPxX(150));
        // The size of a page of tens of megabytes shows whole, left of "C".
        label2->setText(QStringLiteral("52431900Byte"));
        QVERIFY(label2->sizeHint().width() <= label2->width());
        QVERIFY(label2->geometry().right() < control<QLabel>(w, "image1")->geometry().left());
        // The bar is placed from the right edge and the list from the left, so a narrow window is
        // where they could collide.
        QVERIFY(frame1->x() > list1->geometry().right());
        // Below the minimum the window is held at 8000 x 2000 twips.
        w->resize(Twips::toPxX(3000), Twips::toPxY(500));
        // The limit is allowed to miss by one pixel, since 8000 twips are not a whole number of
        // pixels at 96 dpi.
        QVERIFY2(twipsW(w->frameGeometry().width()) >= 8000 - 15, qPrintable(QString::number(w->frameGeometry().width())));
        QVERIFY(twipsH(w->frameGeometry().height()) >= 2000 - 15);
    }

    void menusAndControlsAsListed()
    {
        K7Qmain *w = env->startMain();
        QStringList menus;
        for (QAction *a : w->menuBar()->actions())
            menus << a->text();
        // The texts are compared exactly, so the ampersand that marks a keyboard shortcut counts:
        // the Edit menu has one and the File menu does not.
        QCOMPARE(menus, (QStringList{QStringLiteral("ファイル(F)"), QStringLiteral("編集(&E)"), QStringLiteral("挿入"),
                                     QStringLiteral("表示"), QStringLiteral("動作"), QStringLiteral("ヘルプ")}));
        // The blank at the end is part of the expected text.
        QCOMPARE(control<QAction>(w, "mncoldsp")->text(), QStringLiteral("色分け表示する "));
        QCOMPARE(control<QAction>(w, "mncoldsp")->shortcut(), QKeySequence(Qt::Key_F11));
        QCOMPARE(control<QAction>(w, "mnTable")->shortcut(), QKeySequence(Qt::Key_F7));
        // With an empty store the first font size and the first dictionary are the ones marked.
        QVERIFY(control<QAction>(w, "mnFS1")->isChecked());
        QVERIFY(control<QAction>(w, "mnAsist1")->isChecked());
        // The undo entry must be both hidden and disabled; a hidden action that is still enabled
        // is a separate state, so each is checked.
        QVERIFY(!control<QAction>(w, "mnuEditUndo")->isVisible());
        QVERIFY(!control<QAction>(w, "mnuEditUndo")->isEnabled());
        QCOMPARE(control<QPushButton>(w, "Command5")->text(), QStringLiteral("見る(F5)"));
        QCOMPARE(control<QPushButton>(w, "Command2")->text(), QStringLiteral("上書保存"));
        QCOMPARE(control<QPushButton>(w, "Command4")->accessibleName(), QStringLiteral("終了"));
        QCOMPARE(control<QLabel>(w, "image1")->toolTip(), QStringLiteral("Get RGB Color"));
        QCOMPARE(control<QListWidget>(w, "List1")->count(), 5);
        QVERIFY(!control(w, "pic1")->isVisible());
        QVERIFY(!control<QCheckBox>(w, "NS")->isVisible());
    }

    // Assistive technology reads a label by the text it shows, whatever the
    // program put there; a label showing nothing by its control name.
    void labelsReadAsShown_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("pageOpen");
        QTest::addColumn<bool>("previewed");
        QTest::addColumn<QString>("name");       // "*": the text it shows
        QTest::newRow("size label before any preview") << "Label2" << false << false << "Label2";
        // The size is not written into the table; the star tells the test to take whatever the
        // label shows at that moment.
        QTest::newRow("size label after a preview") << "Label2" << true << true << "*";
        QTest::newRow("page label with no page") << "RTFlabel" << false << false << "Drop Htm File";
        // With a page open the label shows the file name without its folder.
        QTest::newRow("page label with a page open") << "RTFlabel" << true << false << "index.htm";
    }
    void labelsReadAsShown()
    {
        QFETCH(QString, label);
        QFETCH(bool, pageOpen);
        QFETCH(bool, previewed);
        QFETCH(QString, name);
        const QString page = env->path(QStringLiteral("index.htm"));
        writeBytes(page, "<p>x</p>");
        K7Qmain *w = env->startMain(pageOpen ? page : QString());
        // The size label gets its text from the preview, so the button has to be pressed before
        // the label is looked up by its content.
        if (previewed)
            QTest::mouseClick(control<QPushButton>(w, "Command5"), Qt::LeftButton);
        auto *l = w->findChild<QLabel *>(label);
        QVERIFY(l);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(l);
        QVERIFY(a);
        if (name == QLatin1String("*")) {
            // This comes before the label's own text is taken as the expectation, or an empty
            // label would be compared with itself and the row would prove nothing.
            QVERIFY(l->text().endsWith(QStringLiteral("Byte")));
            name = l->text();
        }
        QCOMPARE(a->text(QAccessible::Name), name);
        // Every label of the window that shows text is read by it.
        for (QLabel *other : w->findChildren<QLabel *>()) {
            // Labels without text are left out because they are read by their control name, as the
            // first row shows.
            if (!other->text().isEmpty())
                QCOMPARE(QAccessible::queryAccessibleInterface(other)->text(QAccessible::Name), other->text());
        }
    }

    void closingStepWritesSettings()
    {
        const QString page = env->path(QStringLiteral("index.htm"));
        writeBytes(page, "<p>x</p>");
        K7Qmain *w = env->startMain(page);
        // The preview copy lies beside the page, named with "vanttmp" in front, and already exists
        // once the page is open.
        const QString preview = env->path(QStringLiteral("vanttmpindex.htm"));
        QVERIFY(QFile::exists(preview));
        // The third font entry is the one stored as 14 below.
        w->mnFSClick(3);
        // Triggering a checkable action flips it. The store is empty, so drag mode starts marked
        // and ends unmarked.
        control<QAction>(w, "drgmode")->trigger();               // unmark
        w->mnAsistClick(4);
        // The edit makes the closing step ask first, which shows that giving up the page's changes
        // does not give up the settings.
        w->editor()->replaceSel(QStringLiteral("modified"));
        QCOMPARE(w->EditFrg(), short(-1));
        env->ctx->dialogs->queueAnswer(Dialogs::No);              // the changes are given up
        control<QAction>(w, "mnEnd")->trigger();
        QCOMPARE(env->ctx->dialogs->asked(), QStringList{QStringLiteral("変更を保存しますか。")});
        QVERIFY(env->ctx->ended);
        // The preview copy is removed on the way out, even though the changes were not saved.
        QVERIFY(!QFile::exists(preview));
        QCOMPARE(readBytes(page), QByteArray("<p>x</p>"));       // nothing saved
        // A new context reads the file again, so the values checked are those on disk and not what
        // the first store remembers.
        auto next = env->makeContext();
        QCOMPARE(next->settings->get(QStringLiteral("K7Qmain"), QStringLiteral("font"), QString()), QStringLiteral("14"));
        QCOMPARE(next->settings->get(QStringLiteral("K7Qmain"), QStringLiteral("dragmode"), QString()), QStringLiteral("False"));
        QCOMPARE(next->settings->get(QStringLiteral("K7Qmain"), QStringLiteral("asistmode"), QString()), QStringLiteral("4"));
        // The exact width depends on the window system, so it is enough that something was
        // written. The line below uses other letter case to check that look-ups ignore it too.
        QVERIFY(!next->settings->get(QStringLiteral("K7Qmain"), QStringLiteral("width"), QString()).isEmpty());
        QVERIFY(!next->settings->get(QStringLiteral("k7qmain"), QStringLiteral("TOP"), QString()).isEmpty());
    }

    // The "終了" button, "終了" of the File menu and the close box all ask
    // the same question about unsaved changes, and act alike on the answer.
    void closingAsksWhenModified_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("modified");
        // The first answer is for the question about saving, the second for the one about
        // overwriting. An empty list means that no question is expected.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QByteArray>("saved");   // the page afterwards
        // Three ways to close times five cases give 15 rows, with the same expectation for each
        // way.
        for (const char *how : {"Command4", "mnEnd", "close box"}) {
            const QByteArray h(how);
            QTest::newRow(h + ": unmodified, closes at once") << how << false << QList<int>{} << true << QByteArray("<p>x</p>");
            QTest::newRow(h + ": No, closes") << how << true << QList<int>{Dialogs::No} << true << QByteArray("<p>x</p>");
            QTest::newRow(h + ": Cancel, stays") << how << true << QList<int>{Dialogs::Cancel} << false << QByteArray("<p>x</p>");
            // Yes leads to Save As even for a page that already has a file. Cancelling there must
            // cancel the close as well, or the edit would be lost.
            QTest::newRow(h + ": Yes, Save As cancelled, stays")
                << how << true << QList<int>{Dialogs::Yes} << false << QByteArray("<p>x</p>");
            // The inserted "y" comes first in the saved page because the cursor stands at the
            // start after loading.
            QTest::newRow(h + ": Yes, saved, closes")
                << how << true << QList<int>{Dialogs::Yes, Dialogs::Yes} << true << QByteArray("y<p>x</p>");
        }
    }
    void closingAsksWhenModified()
    {
        QFETCH(QString, how);
        QFETCH(bool, modified);
        QFETCH(QList<int>, answers);
        QFETCH(bool, closes);
        QFETCH(QByteArray, saved);
        const QString page = env->path(QStringLiteral("p.htm"));
        writeBytes(page, "<p>x</p>");
        K7Qmain *w = env->startMain(page);
        if (modified)
            w->editor()->replaceSel(QStringLiteral("y"));
        if (!answers.isEmpty())
            env->ctx->dialogs->queueAnswer(answers.first());
        if (answers.value(0) == Dialogs::Yes) {
            // Save As: cancelled, or onto the page itself after "overwrite?" Yes.
            env->ctx->dialogs->queuePath(answers.size() > 1 ? page : QString());
            // Only the answers after the first remain to be queued here; for a cancelled Save As
            // there are none.
            for (int a : answers.mid(1))
                env->ctx->dialogs->queueAnswer(a);
        }
        if (how == QLatin1String("Command4"))
            QTest::mouseClick(control<QPushButton>(w, "Command4"), Qt::LeftButton);
        else if (how == QLatin1String("mnEnd"))
            control<QAction>(w, "mnEnd")->trigger();
        else
            w->close();
        QCOMPARE(env->ctx->ended, closes);
        QCOMPARE(w->isVisible(), !closes);
        // value(0) gives an empty string when nothing was asked, which is what an unmodified page
        // expects.
        QCOMPARE(env->ctx->dialogs->asked().value(0),
                 modified ? QStringLiteral("変更を保存しますか。") : QString());
        QCOMPARE(readBytes(page), saved);
        // Nothing may be left over: an unused answer would mean that an expected question, such as
        // the one about overwriting, never came.
        QVERIFY(!env->ctx->dialogs->hasQueued());
    }

    // The desktop session ends: with a chance to ask, as closing does;
    // without one, nothing is saved and the text waits in a recovery copy.
    void sessionEnd_data()
    {
        // An answer of 0 stands for none queued, used where the program may not ask at all.
        QTest::addColumn<bool>("mayAsk");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("proceeds");
        QTest::newRow("may ask: Cancel holds the session") << true << int(Dialogs::Cancel) << false;
        QTest::newRow("may ask: No lets it end") << true << int(Dialogs::No) << true;
        QTest::newRow("may not ask: recovery copy") << false << 0 << true;
    }
    void sessionEnd()
    {
        QFETCH(bool, mayAsk);
        QFETCH(int, answer);
        QFETCH(bool, proceeds);
        const QString page = env->path(QStringLiteral("s.htm"));
        writeBytes(page, "<p>x</p>");
        K7Qmain *w = env->startMain(page);
        w->editor()->replaceSel(QStringLiteral("typed "));
        if (answer)
            env->ctx->dialogs->queueAnswer(answer);
        // The result tells the session whether it may go on: false only when the user cancels.
        QCOMPARE(w->sessionEnding(mayAsk), proceeds);
        QCOMPARE(env->ctx->dialogs->asked().size(), mayAsk ? 1 : 0);
        // The page on disk stays as it was in every row, whether the user refused or could not be
        // asked.
        QCOMPARE(readBytes(page), QByteArray("<p>x</p>"));
        // After Cancel the program simply carries on, so there is no close or restart to follow.
        if (!proceeds)
            return;
        // The session closes the window; it must not ask again.
        w->close();
        QVERIFY(env->ctx->ended);
        // The count must not have grown: the decision made when the session ended also covers the
        // close that follows.
        QCOMPARE(env->ctx->dialogs->asked().size(), mayAsk ? 1 : 0);
        // The next start offers the text typed (only when nothing was asked).
        delete w;
        // The second start uses the same context, so the flag and the list of questions are
        // cleared to make the checks below speak of that start alone.
        env->ctx->ended = false;
        env->ctx->dialogs->clearAsked();
        // An answer is queued only when a recovery copy is expected. After a No the user has given
        // the text up, and nothing should be offered.
        if (!mayAsk)
            env->ctx->dialogs->queueAnswer(Dialogs::Yes);
        K7Qmain *again = env->startMain(page);
        QCOMPARE(env->ctx->dialogs->asked().size(), mayAsk ? 0 : 1);
        // With the copy accepted the editor shows the typed text, while the file on disk still
        // holds only "<p>x</p>". After a No the page comes back as stored.
        QCOMPARE(again->editor()->text(), mayAsk ? QStringLiteral("<p>x</p>") : QStringLiteral("typed <p>x</p>"));
    }

    void lexmendMissingDoesNothing()
    {
        K7Qmain *w = env->startMain();
        // The program is removed after the start, so it is the menu entry itself that has to cope
        // with its absence.
        QFile::remove(env->ctx->file(QStringLiteral("\\Lexmend.exe")));
        control<QAction>(w, "mnDicedit")->trigger();             // no crash, no message
        QVERIFY(env->ctx->dialogs->asked().isEmpty());
    }
};

// The class is declared in a source file, so the moc output is included below, after the full
// definition that it needs.
QTEST_MAIN(TestMainWindow)
#include "tst_gui_mainwindow.moc"
