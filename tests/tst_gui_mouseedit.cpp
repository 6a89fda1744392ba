// The editor's mouse rules for the drop mode, selection dragging, the Edit
// menu on the clipboard, the font-size menu and the shortcut list List1.
#include "testsupport.h"

#include "platform/SettingsStore.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"
#include "shell/K7Qmain.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTextCursor>

using Mode = SrcBox::Mode;
// The Mode columns of dropModeRules_data travel through Qt's meta-type system, so the enum has to
// be known to it before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(SrcBox::Mode)

class TestMouseEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Borrowed from env->main and set by start(). It is null until a test calls start() and must
    // not be used after env is reset.
    K7Qmain *w = nullptr;

    // Each test calls this itself instead of having init() do it, because dragSwitch has to put
    // its stored setting in place before the window loads.
    void start()
    {
        QVERIFY(env->loadMain());
        w = env->main;
        // With no page open the editor keeps no text: open one.
        writeBytes(env->path(QStringLiteral("page.htm")), QByteArrayLiteral("<HTML>\r\n"));
        w->HtmFileOpen(env->path(QStringLiteral("page.htm")));
        // A preview copy path that is not empty is taken as the sign that the page really opened.
        QVERIFY(!w->previewCopyPath().isEmpty());
        // The tests work with on-screen positions and keyboard focus, so the window has to be
        // exposed before they go on.
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    // Centre of the character at pos of a one-line text, in viewport pixels.
    QPoint charPoint(int pos)
    {
        // This is a separate cursor on the same document. Moving it to measure a position leaves
        // the editor's own caret and selection untouched, which matters because dropModeRules sets
        // the selection before it calls charPoint.
        QTextCursor c(w->editor()->document());
        c.setPosition(pos);
        const QRect r = w->editor()->cursorRect(c);
        // cursorRect gives the left edge of the character in viewport coordinates. Three pixels to
        // the right puts the point inside that character instead of on the border with the one
        // before it.
        return QPoint(r.x() + 3, r.center().y());
    }

    void moveNoButton(QWidget *target, const QPoint &p)
    {
        // Both the button and the held buttons are NoButton, so this is plain hovering and not a
        // drag. sendEvent delivers it before returning, so the caller can check the result on the
        // next line.
        QMouseEvent e(QEvent::MouseMove, p, target->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }

private slots:
    // Runs before every test and every data row, so settings or a window changed by one row do not
    // reach the next.
    void init()
    {
        env = std::make_unique<TestEnv>();
    }
    void cleanup()
    {
        // Cleared before env goes, so the pointer never outlives the environment it came from.
        w = nullptr;
        env.reset();
    }

    // Editor text "hello world here" with "hello" selected before the event.
    void dropModeRules_data()
    {
        QTest::addColumn<bool>("dragging");     // drgmode marked
        QTest::addColumn<QString>("event");     // press / release / move
        QTest::addColumn<int>("button");        // Qt::MouseButton
        QTest::addColumn<int>("at");            // character under the mouse
        QTest::addColumn<bool>("selected");     // "hello" selected beforehand
        QTest::addColumn<Mode>("initial");
        QTest::addColumn<Mode>("expected");
        QTest::addColumn<int>("selLengthAfter");

        const int L = Qt::LeftButton, R = Qt::RightButton;
        // In "hello world here" position 2 is inside the selected "hello" and position 12 is the
        // "h" of "here", outside it. Initial and expected modes differ in the rows where the event
        // must switch the mode, and are equal where it must leave it alone.
        QTest::newRow("press on a selection: the control takes the drop")
            << true << "press" << L << 2 << true << Mode::Manual << Mode::Automatic << 5;
        QTest::newRow("press with nothing selected: drops go to the program")
            << true << "press" << L << 12 << false << Mode::Automatic << Mode::Manual << 0;
        QTest::newRow("press beside a selection drops it: program")
            << true << "press" << L << 12 << true << Mode::Automatic << Mode::Manual << 0;
        QTest::newRow("right press on a selection changes nothing")
            << true << "press" << R << 2 << true << Mode::Manual << Mode::Manual << 5;
        // The same spot and state as the left press above, which ends in Manual. Only the button
        // differs, so this row pins the rule to the left button.
        QTest::newRow("right press, nothing selected, changes nothing")
            << true << "press" << R << 12 << false << Mode::Automatic << Mode::Automatic << 0;
        // Only the mode stays unchanged here. The press still drops the selection, hence the
        // length 0 where the same press with dragging on keeps 5.
        QTest::newRow("dragging off: press on a selection changes nothing")
            << false << "press" << L << 2 << true << Mode::Automatic << Mode::Automatic << 0;
        // The press alone would end in Automatic, as the first row shows. The release then clears
        // the selection, and with nothing selected the mode has to end as Manual.
        QTest::newRow("click on a selection: the release leaves nothing selected")
            << true << "click" << L << 2 << true << Mode::Automatic << Mode::Manual << 0;
        QTest::newRow("dragging off: release changes nothing")
            << false << "release" << L << 2 << true << Mode::Automatic << Mode::Automatic << 5;
        // Pairs with the row above: the same release over the same selection changes the mode only
        // while drgmode is marked.
        QTest::newRow("dragging on: release over a kept selection")
            << true << "release" << L << 2 << true << Mode::Manual << Mode::Automatic << 5;
        QTest::newRow("move, no button, nothing selected")
            << true << "move" << 0 << 12 << false << Mode::Automatic << Mode::Manual << 0;
        // The hover rule does not depend on drgmode: with nothing selected the mode becomes Manual
        // whether dragging is on or off. The button column is 0 and unused for moves.
        QTest::newRow("move, no button, dragging off")
            << false << "move" << 0 << 12 << false << Mode::Automatic << Mode::Manual << 0;
        QTest::newRow("move over a selection keeps the mode")
            << true << "move" << 0 << 2 << true << Mode::Automatic << Mode::Automatic << 5;
    }
    // Brings the editor to the row's state, sends one mouse event to the viewport, then checks
    // both the drop mode and the length of the selection that is left.
    void dropModeRules()
    {
        QFETCH(bool, dragging);
        QFETCH(QString, event);
        QFETCH(int, button);
        QFETCH(int, at);
        QFETCH(bool, selected);
        QFETCH(Mode, initial);
        QFETCH(Mode, expected);
        QFETCH(int, selLengthAfter);

        start();
        auto *drgmode = control<QAction>(w, "drgmode");
        // trigger() inverts the mark, so it is called only when the mark differs from what the row
        // wants.
        if (drgmode->isChecked() != dragging)
            drgmode->trigger();
        QCOMPARE(drgmode->isChecked(), dragging);
        // A right press must not open the editor's context menu here.
        w->editor()->setContextMenuPolicy(Qt::NoContextMenu);
        w->editor()->setText(QStringLiteral("hello world here"));
        w->editor()->setSelStart(0);
        w->editor()->setSelLength(selected ? 5 : 0);
        // Set last, after the drgmode click and the changes to text and selection, so that the
        // event under test starts from exactly this mode.
        w->editor()->setDropMode(initial);

        QWidget *vp = w->editor()->viewport();
        const QPoint p = charPoint(at);
        const auto b = Qt::MouseButton(button);
        if (event == QLatin1String("press")) {
            QTest::mousePress(vp, b, {}, p);
        } else if (event == QLatin1String("click")) {
            QTest::mousePress(vp, b, {}, p);
            QTest::mouseRelease(vp, b, {}, p);
        } else if (event == QLatin1String("release")) {
            // A release alone, as after a press that the editor did not see.
            QMouseEvent e(QEvent::MouseButtonRelease, p, vp->mapToGlobal(p), b, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
        } else {
            moveNoButton(vp, p);
        }
        QCOMPARE(w->editor()->dropMode(), expected);
        QCOMPARE(w->editor()->selLength(), selLengthAfter);
    }

    void deactivationHandsDropsToTheProgram()
    {
        start();
        // Starts from the opposite of the expected mode, so the check passes only if the
        // deactivation event itself made the switch.
        w->editor()->setDropMode(Mode::Automatic);
        QEvent e(QEvent::WindowDeactivate);
        QApplication::sendEvent(w, &e);
        QCOMPARE(w->editor()->dropMode(), Mode::Manual);
    }

    void dragSwitch_data()
    {
        QTest::addColumn<QString>("stored");   // "dragmode" at start ("" = none)
        QTest::addColumn<bool>("marked");
        QTest::newRow("default: on") << "" << true;
        QTest::newRow("stored False") << "False" << false;
        QTest::newRow("stored True") << "True" << true;
    }
    void dragSwitch()
    {
        QFETCH(QString, stored);
        QFETCH(bool, marked);
        // Must come before start(), so that the window finds the value while loading. For the
        // empty row no key is written at all, which is how the default is tested.
        if (!stored.isEmpty())
            env->ctx->settings->put(QStringLiteral("K7Qmain"), QStringLiteral("dragmode"), stored);
        start();
        // This concerns dragMode(), not the dropMode() of dropModeRules. They are two separate
        // properties of the editor that share the Mode type.
        auto modeOf = [](bool m) { return m ? Mode::Automatic : Mode::Manual; };
        auto *drgmode = control<QAction>(w, "drgmode");
        QCOMPARE(drgmode->isChecked(), marked);
        QCOMPARE(w->editor()->dragMode(), modeOf(marked));
        // Each click inverts the mark and the drag mode follows.
        drgmode->trigger();
        QCOMPARE(drgmode->isChecked(), !marked);
        QCOMPARE(w->editor()->dragMode(), modeOf(!marked));
        drgmode->trigger();
        QCOMPARE(drgmode->isChecked(), marked);
        QCOMPARE(w->editor()->dragMode(), modeOf(marked));
    }

    // The clipboard holds rich text; only its plain text arrives, in the
    // insertion point's colour.
    void pasteTakesPlainText()
    {
        start();
        w->editor()->setText(QStringLiteral("<P>[]</P>"));
        // All nine characters get one colour and font, so any formatting that came in with the
        // paste would stand out in the checks below.
        w->editor()->formatRange(0, 9, 0x00FF00, QStringLiteral("Courier New"));
        // Start 4 and length 1 select the "]", which the paste must replace.
        w->editor()->setSelStart(4);
        w->editor()->setSelLength(1);
        auto *md = new QMimeData;
        // The HTML differs visibly from the plain text: it is bold and red and carries an image.
        // If the paste took it, the text or the colour check would fail.
        md->setHtml(QStringLiteral("<b style=\"color:#ff0000\">太字</b><img src=\"x.gif\">"));
        md->setText(QStringLiteral("太字"));
        // The clipboard takes ownership of md, so it is not deleted here.
        QApplication::clipboard()->setMimeData(md);
        control<QAction>(w, "mnuEditPaste")->trigger();
        QCOMPARE(w->editor()->text(), QStringLiteral("<P>[太字</P>"));
        QCOMPARE(w->editor()->colorAt(4), ColorNumber(0x00FF00));
        QCOMPARE(w->editor()->fontNameAt(5), QStringLiteral("Courier New"));
        // The two pasted characters take positions 4 and 5, so the caret ends after them at 4 + 2
        // = 6.
        QCOMPARE(w->editor()->selStart(), 6);
    }

    void pasteWithoutTextDeletesTheSelection()
    {
        start();
        w->editor()->setText(QStringLiteral("abcdef"));
        w->editor()->setSelStart(1);
        w->editor()->setSelLength(2);
        auto *md = new QMimeData;
        // Only an image is on the clipboard. The paste then acts as if the text were empty: the
        // selected "bc" goes and "adef" is left.
        md->setImageData(QImage(2, 2, QImage::Format_RGB32));
        QApplication::clipboard()->setMimeData(md);
        control<QAction>(w, "mnuEditPaste")->trigger();
        QCOMPARE(w->editor()->text(), QStringLiteral("adef"));
    }

    void cutAndCopyPutPlainText_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("after");
        // A line break counts as two characters, CR and LF, so a length of 7 covers "<B>x", the
        // break and "y".
        QTest::newRow("copy") << false << 7 << "<B>x\r\ny" << "<B>x\r\ny</B>";
        QTest::newRow("cut") << true << 7 << "<B>x\r\ny" << "</B>";
        // With nothing selected the expected clipboard text is empty, not the earlier "before":
        // the command still replaces the clipboard while the text stays whole.
        QTest::newRow("copy with nothing selected") << false << 0 << "" << "<B>x\r\ny</B>";
        QTest::newRow("cut with nothing selected") << true << 0 << "" << "<B>x\r\ny</B>";
    }
    void cutAndCopyPutPlainText()
    {
        QFETCH(bool, cut);
        QFETCH(int, selLength);
        QFETCH(QString, clip);
        QFETCH(QString, after);
        start();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        w->editor()->setText(QStringLiteral("<B>x\r\ny</B>"));
        // Gives the selection a colour and a font, so the hasHtml() check further down has
        // formatting that could leak.
        w->editor()->formatRange(0, 3, 0xFF, QStringLiteral("Courier New"));
        w->editor()->setSelStart(0);
        w->editor()->setSelLength(selLength);
        control<QAction>(w, cut ? "mnuEditCut" : "mnuEditCopy")->trigger();
        QCOMPARE(w->editor()->text(), after);
        const QMimeData *md = QApplication::clipboard()->mimeData();
        QVERIFY(md);
        QVERIFY(!md->hasHtml());
        // The clipboard's own line breaks: the text as the editor reads it.
        QString got = md->text();
        // Bare LF breaks are widened only when no CR is present, so breaks that are already CR LF
        // are not doubled.
        if (!got.contains(QLatin1Char('\r')))
            got.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QCOMPARE(got, clip);
    }

    // Ctrl+C in the editor goes the same way: no formatting leaves.
    void copyKeyInTheEditor()
    {
        start();
        w->editor()->setText(QStringLiteral("<B>bold</B>"));
        w->editor()->formatRange(0, 3, 0xFF, QStringLiteral("Courier New"));
        w->editor()->setSelStart(0);
        // Three characters of tag and four of word: the selection crosses from formatted into
        // unformatted text.
        w->editor()->setSelLength(7);
        w->editor()->setFocus();
        QTest::keyClick(w->editor(), Qt::Key_C, Qt::ControlModifier);
        const QMimeData *md = QApplication::clipboard()->mimeData();
        QVERIFY(md);
        QCOMPARE(md->text(), QStringLiteral("<B>bold"));
        QVERIFY(!md->hasHtml());
    }

    void selectAll()
    {
        start();
        w->editor()->setText(QStringLiteral("ab\r\ncd"));
        // The caret starts away from 0, so the selStart of 0 below can only come from the menu
        // item. The length of 6 counts the break as two.
        w->editor()->setSelStart(3);
        control<QAction>(w, "mnuEditDSelectAll")->trigger();
        QCOMPARE(w->editor()->selStart(), 0);
        QCOMPARE(w->editor()->selLength(), 6);
    }

    void undoItemNeverShows()
    {
        start();
        QVERIFY(!control<QAction>(w, "mnuEditUndo")->isVisible());
        QVERIFY(!control<QAction>(w, "mnuEditUndo")->isEnabled());
        w->editor()->setText(QStringLiteral("abc"));
        w->editor()->setSelStart(3);
        w->editor()->setFocus();
        // Typed as a key and not set with setText, so that the editor has an undo step of its own
        // to take back.
        QTest::keyClicks(w->editor(), QStringLiteral("d"));
        QCOMPARE(w->editor()->text(), QStringLiteral("abcd"));
        // Ctrl+Z belongs to the editor's own undo.
        QTest::keyClick(w->editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->editor()->text(), QStringLiteral("abc"));
    }

    // The index is the number at the end of the action's name, mnFS0 to mnFS3. Index 1 is the size
    // already marked at the start, so that row checks that choosing it again does not unmark it.
    void fontSizeMenu_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("points");
        QTest::newRow("8") << 0 << 8.0;
        QTest::newRow("9 again") << 1 << 9.0;
        QTest::newRow("11") << 2 << 11.0;
        QTest::newRow("14") << 3 << 14.0;
    }
    void fontSizeMenu()
    {
        QFETCH(int, index);
        QFETCH(double, points);
        start();
        QVERIFY(control<QAction>(w, "mnFS1")->isChecked());
        w->editor()->setText(QStringLiteral("<P>text</P>"));
        w->editor()->formatRange(0, 3, 0xFF, QStringLiteral("Courier New"));
        control<QAction>(w, QStringLiteral("mnFS%1").arg(index))->trigger();
        // Exactly one of the four items may be marked: the one just chosen.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(control<QAction>(w, QStringLiteral("mnFS%1").arg(i))->isChecked(), i == index);
        QCOMPARE(w->editor()->fontSize(), points);
        // The whole text scales, runs keep their own family.
        QCOMPARE(w->editor()->fontNameAt(0), QStringLiteral("Courier New"));
    }

    void shortcutList()
    {
        start();
        QListWidget *list = control<QListWidget>(w, "List1");
        QCOMPARE(list->count(), 5);
        QCOMPARE(list->item(0)->text(), QStringLiteral("                  Short Cut Key"));
        QCOMPARE(list->item(4)->text(), QStringLiteral("   Ctl+Z      Ctl+X    Shft+Curs   Ctl+V"));
        QCOMPARE(list->width(), Twips::toPxX(kList1NarrowTwips));
        w->activateWindow();
        // A widget gets the keyboard focus only in an active window, so the focus checks below
        // wait for the activation first.
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->editor()->setFocus();
        QTRY_VERIFY(w->editor()->hasFocus());
        // A row other than 0, so that the later check shows the opening list going back to its
        // first row.
        list->setCurrentRow(3);

        const QString text = w->editor()->text();
        // The mouse passing over the sliver opens the table.
        moveNoButton(list->viewport(), QPoint(2, 2));
        // Width and row are checked straight after the move, while the focus is given time to
        // arrive.
        QCOMPARE(list->width(), Twips::toPxX(kList1WideTwips));
        QCOMPARE(list->currentRow(), 0);
        QTRY_VERIFY(list->hasFocus());
        // Raising a widget moves it to the end of its parent's child list, so being last means
        // being drawn over its siblings.
        QCOMPARE(w->centralWidget()->children().last(), list);   // in front

        // Any key goes back to the editor; the list narrows as it loses the focus.
        list->setCurrentRow(2);
        QTest::keyClick(list, Qt::Key_A);
        QTRY_VERIFY(w->editor()->hasFocus());
        QCOMPARE(list->width(), Twips::toPxX(kList1NarrowTwips));
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(w->editor()->text(), text);   // the key is not typed

        // Losing the focus any other way narrows it too.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), list->mapToGlobal(QPointF(2, 2)));
        // Opens the list by an enter event this time, so both ways the mouse can arrive are
        // covered.
        QApplication::sendEvent(list, &enter);
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(list->width(), Twips::toPxX(kList1WideTwips));
        // The focus goes to a button and no key is pressed, so the narrowing here has to come from
        // losing the focus and not from the key handling.
        control<QPushButton>(w, "Command5")->setFocus();
        QTRY_VERIFY(!list->hasFocus());
        QCOMPARE(list->width(), Twips::toPxX(kList1NarrowTwips));
    }
};

// Supplies a main() with the QApplication that the widgets and the clipboard need. The moc output
// is included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestMouseEdit)
#include "tst_gui_mouseedit.moc"
