// Keystrokes in the editor and the main window, driven with key events on
// the real main window.
#include "assisttest.h"

#include "platform/Twips.h"

#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

using namespace assisttest;
using namespace Qt::Literals::StringLiterals;

// Sends keystrokes to the real editor and checks the text, colours, caret, focus and the assist
// list that opens. A slot ending in _data fills a table of rows, and the slot of the same name
// without that ending runs once per row. Each run builds its own App and waits for ready() before
// it sends keys, so no test builds on the editor state of another. A list is shown by a queued
// step after its key, so a test that expects no list has to look at the pending flag or run the
// event queue first.
class TestKeys : public QObject
{
    Q_OBJECT
private slots:
    void enterKey_data();
    void enterKey();
    void enterTwiceAfterBr();
    void lessThan_data();
    void lessThan();
    void greaterThanHidesTagList();
    void spaceOpensAttributeList_data();
    void spaceOpensAttributeList();
    void equalsOpensValueList_data();
    void equalsOpensValueList();
    void ctrlSpace_data();
    void ctrlSpace();
    void f9SpanSelect_data();
    void f9SpanSelect();
    void gotFocusLowersShortcutList();
    void escapeHidesPalette();
    void functionKeysRunOnce_data();
    void functionKeysRunOnce();
    void f5RefreshesPreview();
    void autoPreviewOnLeavingEditor_data();
    void autoPreviewOnLeavingEditor();
    void inputMethodCommit_data();
    void inputMethodCommit();
    void noPopupWhileComposing();
    void altLetterIsAMenuKey_data();
    void altLetterIsAMenuKey();
    void altLetterWithAListShown();
    void keysInABurstKeepTheirOrder_data();
    void keysInABurstKeepTheirOrder();
    void wholeRoad();
};

// Enter writes <BR> when the caret stands right behind a line break, and a plain line break
// otherwise. Both characters of "\r\n" count, so the empty second line of "abc\r\n" starts at 5.
void TestKeys::enterKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("brAt");       // -1: no <BR>
    QTest::newRow("empty line after text") << "abc\r\n" << 5 << "abc\r\n<BR>" << 5;
    QTest::newRow("start of a line with text") << "abc\r\ndef" << 5 << "abc\r\n<BR>def" << 5;
    QTest::newRow("end of a line of text") << "abc" << 3 << "abc\r\n" << -1;
    QTest::newRow("middle of a line") << "abcd" << 2 << "ab\r\ncd" << -1;
    // The start of the text is a line start too, but no line break comes before it, so the result
    // is a plain break.
    QTest::newRow("caret at 0") << "abc" << 0 << "\r\nabc" << -1;
    QTest::newRow("caret at 1: plain break") << "abc" << 1 << "a\r\nbc" << -1;
    QTest::newRow("second line after an empty first") << "\r\nx" << 2 << "\r\n<BR>x" << 2;
}

void TestKeys::enterKey()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, result);
    QFETCH(int, brAt);
    App app;
    QVERIFY(app.ready());
    app.setText(text, caret);
    key(Qt::Key_Return);
    QCOMPARE(app.box()->text(), result);
    if (brAt >= 0) {
        // The four characters of <BR> take the tag colour and the caret ends behind them: for brAt
        // 5, positions 5 to 8 are coloured and the caret is at 9.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(app.box()->colorAt(brAt + i), app.ctx().DisplayColors.tag);
        QCOMPARE(app.box()->selStart(), brAt + 4);
    }
}

// The second Enter finds ">" before the caret, not a line break, so it breaks the line. The third
// then stands on a fresh line and writes <BR> again.
void TestKeys::enterTwiceAfterBr()
{
    App app;
    QVERIFY(app.ready());
    app.setText(QStringLiteral("abc\r\n"));
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    QCOMPARE(app.box()->text(), QStringLiteral("abc\r\n<BR>\r\n"));
    key(Qt::Key_Return);
    QCOMPARE(app.box()->text(), QStringLiteral("abc\r\n<BR>\r\n<BR>"));
}

// The list needs both a dictionary (mode 0 is none) and a character in front of the "<".
void TestKeys::lessThan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("opens");
    QTest::newRow("after text, dictionary 1") << "x" << 1 << true;
    QTest::newRow("at position 0") << "" << 1 << false;
    QTest::newRow("mode none") << "x" << 0 << false;
    QTest::newRow("dictionary 5") << "x" << 5 << true;
}

void TestKeys::lessThan()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(bool, opens);
    App app;
    app.w->mnAsistClick(mode);
    QVERIFY(app.ready());
    app.setText(text);
    type(QStringLiteral("<"));
    QCOMPARE(app.box()->text(), text + QStringLiteral("<"));
    QCOMPARE(app.box()->colorAt(text.size()), app.ctx().DisplayColors.tag);
    if (opens) {
        QVERIFY(opened(app.listform()));
        // ss is the position just behind the "<": for "x" the "<" lies at 1 and ss is 2.
        QCOMPARE(app.listform()->ss, text.size() + 1);
    } else {
        QVERIFY(!app.listform()->isVisible());
        // A list that is queued but not yet shown would pass the visibility check alone, so the
        // pending flag is checked as well.
        QVERIFY(!app.listform()->isPopUpPending());
        QVERIFY(app.box()->hasFocus());
        type(QStringLiteral("b"));
        QCOMPARE(app.box()->text(), text + QStringLiteral("<b"));
    }
}

void TestKeys::greaterThanHidesTagList()
{
    App app;
    QVERIFY(app.ready());
    app.setText(QStringLiteral("a"));
    type(QStringLiteral(">"));
    QCOMPARE(app.box()->text(), QStringLiteral("a>"));
    QVERIFY(!app.listform()->isVisible());
    // With the list showing (the editor still typing, as after a click
    // back into it before the list noticed), ">" typed in the editor hides it.
    app.listform()->popUp();
    QVERIFY(opened(app.listform()));
    app.box()->setFocus();
    QTest::keyClick(app.box(), '>');
    QVERIFY(!app.listform()->isVisible());
    QCOMPARE(app.box()->text(), QStringLiteral("a>>"));
}

// Space opens the list when the caret is inside a tag that has a name. The name is the first word
// behind the "<", so attributes already typed do not matter: "<img SRC=a.gif" gives "img".
void TestKeys::spaceOpensAttributeList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");     // "" : nothing opens
    QTest::newRow("after <TABLE") << "x<TABLE" << "TABLE";
    QTest::newRow("after <img and attribute") << "<img SRC=a.gif" << "img";
    QTest::newRow("between tags") << "<b>x</b>" << "";
    // The "<" has no name behind it, so there is no tag whose attributes could be listed.
    QTest::newRow("after a lone <") << "a <" << "";
    QTest::newRow("in text") << "hello" << "";
}

void TestKeys::spaceOpensAttributeList()
{
    QFETCH(QString, text);
    QFETCH(QString, tag);
    App app;
    QVERIFY(app.ready());
    app.setText(text);
    type(QStringLiteral(" "));
    QCOMPARE(app.box()->text(), text + QStringLiteral(" "));
    if (tag.isEmpty()) {
        QVERIFY(!app.attrs()->isVisible());
        QVERIFY(app.box()->hasFocus());
    } else {
        QVERIFY(opened(app.attrs()));
        QCOMPARE(app.attrs()->Tag, tag);
        QCOMPARE(app.attrs()->ss, text.size() + 1);
    }
}

// "=" looks up the word before it, which must follow a space. The lookup ignores case, and a word
// without a value list opens nothing.
void TestKeys::equalsOpensValueList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opens");
    QTest::newRow("listed word") << "<TD ALIGN" << true;
    QTest::newRow("listed word in lower case") << "<TD align" << true;
    QTest::newRow("word not listed") << "<TD NOWRAP" << false;
    // The text ends in the listed word ALIGN, but with no space close enough before it the word
    // counts as empty.
    QTest::newRow("no space within 17: empty word, no section") << "xxxxxxxxxxxxxxxxxxxxALIGN" << false;
    QTest::newRow("second character of the text") << "A" << false;
}

void TestKeys::equalsOpensValueList()
{
    QFETCH(QString, text);
    QFETCH(bool, opens);
    App app;
    QVERIFY(app.ready());
    app.setText(text);
    type(QStringLiteral("="));
    QCOMPARE(app.box()->text(), text + QStringLiteral("="));
    if (opens) {
        QVERIFY(opened(app.values()));
        QCOMPARE(app.values()->Tag.toUpper(), QStringLiteral("ALIGN"));
    } else {
        QVERIFY(!app.values()->isVisible());
        QVERIFY(app.box()->hasFocus());
    }
}

// Ctrl+Space types a space like the plain key and replaces the selection. With Shift added it
// types nothing and the selected "XYZ" stays.
void TestKeys::ctrlSpace_data()
{
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("result");
    QTest::newRow("Ctrl alone") << int(Qt::ControlModifier) << "a b";
    QTest::newRow("Ctrl+Shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << "aXYZb";
}

void TestKeys::ctrlSpace()
{
    QFETCH(int, mods);
    QFETCH(QString, result);
    App app;
    QVERIFY(app.ready());
    app.setText(QStringLiteral("aXYZb"), 1);
    app.box()->setSelLength(3);
    QTest::keyClick(app.box(), Qt::Key_Space, Qt::KeyboardModifiers(mods));
    QCoreApplication::processEvents();
    QCOMPARE(app.box()->text(), result);
    QVERIFY(!app.attrs()->isVisible());
}

// F9 selects what lies between the nearest brackets around the caret, without the brackets. This
// holds inside a tag and in the text between two tags.
void TestKeys::f9SpanSelect_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("selected");
    QTest::newRow("inside <TABLE BORDER=1> after BOR") << "<TABLE BORDER=1>" << 10 << "TABLE BORDER=1";
    // Position 6 lies between "som" and "e"; the selection runs from 3, behind the ">", up to the
    // "<" at 12.
    QTest::newRow("in text between tags") << "<b>some text</b>" << 6 << "some text";
}

void TestKeys::f9SpanSelect()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, selected);
    App app;
    QVERIFY(app.ready());
    app.setText(text, caret);
    key(Qt::Key_F9);
    QCOMPARE(app.box()->selText(), selected);
    QCOMPARE(app.box()->text(), text);
}

void TestKeys::gotFocusLowersShortcutList()
{
    App app;
    QVERIFY(app.ready());
    auto *list1 = control<QListWidget>(app.w, "List1");
    list1->raise();
    QWidget *client = app.w->centralWidget();
    // Qt keeps sibling widgets in children() in stacking order, the last one on top, so the
    // indexes tell which widget covers the other.
    QVERIFY(client->children().indexOf(list1) > client->children().indexOf(app.box()));
    // The focus has to leave the editor first: setting it on a widget that already has it sends no
    // focus-in event, and nothing would be restacked.
    control<QPushButton>(app.w, "Command5")->setFocus();
    app.box()->setFocus();
    QTRY_VERIFY(app.box()->hasFocus());
    QVERIFY(client->children().indexOf(list1) < client->children().indexOf(app.box()));
}

void TestKeys::escapeHidesPalette()
{
    App app;
    QVERIFY(app.ready());
    QWidget *pic1 = control(app.w, "pic1");
    pic1->show();
    key(Qt::Key_Escape);
    QVERIFY(!pic1->isVisible());
    QCOMPARE(app.box()->text(), QString());

    // A tool window owned by the main window (a modeless dialog) keeps its
    // Escape: the palette stays.
    pic1->show();
    // owned is declared after app, so it is destroyed first and takes itself out of its parent. In
    // the other order the parent would delete an object on the stack.
    QWidget owned(app.w, Qt::Tool);
    auto *field = new QLineEdit(&owned);
    owned.show();
    owned.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&owned));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(pic1->isVisible());
}

void TestKeys::functionKeysRunOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("action");
    QTest::newRow("F1 help") << int(Qt::Key_F1) << "mnShelp";
    QTest::newRow("F2 vertical writing") << int(Qt::Key_F2) << "tatefrm";
    QTest::newRow("F3 font decoration") << int(Qt::Key_F3) << "mnFont";
    QTest::newRow("F4 palette") << int(Qt::Key_F4) << "mnColPic";
    QTest::newRow("F6 framed text") << int(Qt::Key_F6) << "mnTxtBox";
    QTest::newRow("F7 table") << int(Qt::Key_F7) << "mnTable";
    QTest::newRow("F11 colouring") << int(Qt::Key_F11) << "mncoldsp";
}

// A count of 1 rules out both a key that is not bound and a key that is handled twice, for example
// by a shortcut and a key handler together.
void TestKeys::functionKeysRunOnce()
{
    QFETCH(int, key);
    QFETCH(QString, action);
    App app;
    QVERIFY(app.ready());
    QAction *a = app.w->findChild<QAction *>(action);
    QVERIFY(a);
    // The actions' own handlers may open windows; only the count matters here.
    a->disconnect(SIGNAL(triggered(bool)));
    // The spy has to be connected after the disconnect, which would otherwise cut it off too and
    // leave the count at 0.
    QSignalSpy spy(a, &QAction::triggered);
    QTest::keyClick(app.box(), Qt::Key(key));
    QCOMPARE(spy.count(), 1);
}

// F5 writes the editor's text to the preview copy. Putting "stale" there first shows that F5 did
// the writing and not an earlier refresh.
void TestKeys::f5RefreshesPreview()
{
    App app;
    QVERIFY(!app.w->previewCopyPath().isEmpty());
    QVERIFY(app.ready());
    app.setText(QStringLiteral("<p>edited"));
    writeBytes(app.w->previewCopyPath(), "stale");
    QTest::keyClick(app.box(), Qt::Key_F5);
    QCOMPARE(readBytes(app.w->previewCopyPath()), QByteArray("<p>edited"));
    QCOMPARE(app.box()->text(), QStringLiteral("<p>edited"));
}

// Leaving the editor refreshes the copy when auto preview is on, a page is open and the focus does
// not go to Command4. Each of the last three rows breaks one of these conditions.
void TestKeys::autoPreviewOnLeavingEditor_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("autoPreview");
    QTest::addColumn<bool>("pageOpen");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("to List1, on, page open") << "List1" << true << true << true;
    QTest::newRow("to Command2, on, page open") << "Command2" << true << true << true;
    QTest::newRow("to Command4 never") << "Command4" << true << true << false;
    QTest::newRow("AutoPreView off") << "List1" << false << true << false;
    QTest::newRow("no page open") << "List1" << true << false << false;
}

void TestKeys::autoPreviewOnLeavingEditor()
{
    QFETCH(QString, target);
    QFETCH(bool, autoPreview);
    QFETCH(bool, pageOpen);
    QFETCH(bool, refreshed);
    App app;
    control<QAction>(app.w, "ATR")->setChecked(autoPreview);
    QVERIFY(app.ready());
    app.setText(QStringLiteral("<p>x"));
    const QString copy = app.w->previewCopyPath();
    writeBytes(copy, "stale");
    if (!pageOpen)
        app.w->currentPage().close();
    QWidget *to = app.w->findChild<QWidget *>(target);
    QVERIFY(to);
    to->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(to->hasFocus());             // the focus is never held back
    // The file is read without waiting, so the refresh has to be complete by the time the focus
    // has arrived.
    QCOMPARE(readBytes(copy), refreshed ? QByteArray("<p>x") : QByteArray("stale"));
}

// Text an input method commits gets the typing rule, character by
// character, "<" included; it opens no pop-up.
void TestKeys::inputMethodCommit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("colours");   // per committed character: t tag, s document text
    // The ten letters match the ten committed characters: "<" is expected in the tag colour, the
    // "T" right behind it in the text colour, and from "A" on the tag colour again, the Japanese
    // characters included.
    QTest::newRow("< after text, then a tag name") << "x" << u"<TABLE =日本"_s << "tstttttttt";
    QTest::newRow("between tags") << "<p>" << u"日本 語"_s << "ssss";
    QTest::newRow("inside a tag") << "<TABLE" << " BORDER=1" << "ttttttttt";
    // The ">" still has the colour of the tag it closes, "x" is outside it, and the new "<" is
    // coloured as a tag again.
    QTest::newRow("> closes the tag") << "<b" << ">x<" << "tst";
}

void TestKeys::inputMethodCommit()
{
    QFETCH(QString, text);
    QFETCH(QString, commit);
    QFETCH(QString, colours);
    App app;
    QVERIFY(app.ready());
    app.setText(text);
    QInputMethodEvent e;
    e.setCommitString(commit);
    // sendEvent delivers the commit before it returns, and processEvents then runs what it queued,
    // so a list opened by the committed "<" would be showing by the checks below.
    QCoreApplication::sendEvent(app.box(), &e);
    QCoreApplication::processEvents();
    QCOMPARE(app.box()->text(), text + commit);
    for (int i = 0; i < commit.size(); ++i) {
        const ColorNumber want = colours.at(i) == u't' ? app.ctx().DisplayColors.tag : app.ctx().DisplayColors.str;
        // Character i of the commit lies at text.size() + i. The failure message is the commit up
        // to and including the character with the wrong colour.
        QVERIFY2(app.box()->colorAt(int(text.size()) + i) == want, qPrintable(commit.left(i + 1)));
    }
    QVERIFY(!app.listform()->isVisible());
    QVERIFY(!app.listform()->isPopUpPending());
    QVERIFY(!app.attrs()->isVisible());
    QVERIFY(!app.values()->isVisible());
    QVERIFY(app.box()->hasFocus());
}

void TestKeys::noPopupWhileComposing()
{
    App app;
    QVERIFY(app.ready());
    app.setText(QStringLiteral("x"));
    // "<" queues the list; a composition starting before it shows keeps it away.
    QTest::keyClick(app.box(), '<');
    // keyClick returns without running the event queue, so the list is still waiting here. Running
    // the queue before the preedit event would show it too early for this test.
    QVERIFY(app.listform()->isPopUpPending());
    QInputMethodEvent preedit(QStringLiteral("に"), {});
    QCoreApplication::sendEvent(app.box(), &preedit);
    QVERIFY(app.box()->isComposing());
    QCoreApplication::processEvents();
    QVERIFY(!app.listform()->isVisible());
    QVERIFY(app.box()->hasFocus());
    // Preedit text is not part of the document; the commit puts it there, behind the "<".
    QInputMethodEvent done;
    done.setCommitString(QStringLiteral("に"));
    QCoreApplication::sendEvent(app.box(), &done);
    QCOMPARE(app.box()->text(), QStringLiteral("x<に"));
}

// A letter with Alt belongs to the menu bar: it opens the menu that answers to it, or does nothing
// if there is none. In neither case may it change the text.
void TestKeys::altLetterIsAMenuKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("menu");   // the menu it opens, or none
    QTest::newRow("Alt+F opens the file menu") << int(Qt::Key_F) << int(Qt::AltModifier) << "mnFile";
    QTest::newRow("Alt+E opens the edit menu") << int(Qt::Key_E) << int(Qt::AltModifier) << "mnuEdit";
    QTest::newRow("Alt+X: no menu") << int(Qt::Key_X) << int(Qt::AltModifier) << "";
    QTest::newRow("Alt+Shift+B: no menu") << int(Qt::Key_B) << int(Qt::AltModifier | Qt::ShiftModifier) << "";
    QTest::newRow("Alt+1: no menu") << int(Qt::Key_1) << int(Qt::AltModifier) << "";
    // A "<" typed with Alt is no "<": no list opens either.
    QTest::newRow("Alt+<: no menu, no list") << int(Qt::Key_Less) << int(Qt::AltModifier) << "";
}

void TestKeys::altLetterIsAMenuKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, menu);
    App app;
    QVERIFY(app.ready());
    app.setText(QStringLiteral("<p>"));
    QTest::keyClick(app.box(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCoreApplication::processEvents();
    QCOMPARE(app.box()->text(), QStringLiteral("<p>"));
    QVERIFY(!app.listform()->isVisible() && !app.listform()->isPopUpPending());
    QMenu *open = nullptr;
    // The search goes by visibility and not by name, so a wrong menu that opened is found too and
    // named in the failure.
    for (QMenu *m : app.w->menuBar()->findChildren<QMenu *>())
        if (m->isVisible())
            open = m;
    if (menu.isEmpty()) {
        QVERIFY2(!open, qPrintable(open ? open->objectName() : QString()));
        return;
    }
    QTRY_VERIFY(open);
    QCOMPARE(open->objectName(), menu);
    open->close();
}

void TestKeys::altLetterWithAListShown()
{
    // The list takes the keys while it is shown; an Alt+letter is no
    // character for it either.
    App app;
    QVERIFY(app.ready());
    app.setText(QStringLiteral("<p>"));
    type(QStringLiteral("<"));
    QVERIFY(opened(app.listform()));
    // Neither key may change the text or close the list, which still has to be there for the plain
    // "b" that follows.
    QTest::keyClick(app.box(), Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(app.box(), Qt::Key_B, Qt::AltModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    QCOMPARE(app.box()->text(), QStringLiteral("<p><"));
    QVERIFY(app.listform()->isVisible());
    type(QStringLiteral("b"));
    QCOMPARE(app.box()->text(), QStringLiteral("<p><b"));
}

// The letters behind "<" pick an entry of the tag list and the space takes it without being typed
// itself, so the resulting text differs from the plain keys.
void TestKeys::keysInABurstKeepTheirOrder_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("tag list chosen") << QStringLiteral("<bo abcdefghij");
    QTest::newRow("tag, attribute and value lists") << QStringLiteral("<ta  bo=1 >xyz");
    QTest::newRow("two tags, > between") << QStringLiteral("<tr abc><ti d>e");
}

void TestKeys::keysInABurstKeepTheirOrder()
{
    // Keys typed faster than the program runs wait together in its queue.
    // The list that "<" opens is shown by a queued step: the keys already
    // waiting behind the "<" must still go through it in their order, and
    // give what the same keys give typed one at a time.
    QFETCH(QString, keys);
    App app;
    QVERIFY(app.ready());
    const QString start = QStringLiteral("<HTML>\r\n");
    app.setText(start);
    // One at a time, each to the editor itself: under a slow checked build
    // the preview's engine may still be starting and take the focus a moment.
    for (const QChar c : keys) {
        QTest::keyClick(app.box(), char(c.unicode()));
        QCoreApplication::processEvents();
    }
    const QString oneByOne = app.box()->text();
    // If the text equalled the keys, no list would have stepped in, and the comparison at the end
    // would prove nothing about their order.
    QVERIFY2(oneByOne != start + keys, "the lists took no part");
    // The lists differ in class, so the casts give the loop one element type. A list left open by
    // the first pass would catch keys of the second, so they are hidden before the text is reset.
    for (AssistPopup *p : {static_cast<AssistPopup *>(app.listform()), static_cast<AssistPopup *>(app.attrs()),
                           static_cast<AssistPopup *>(app.values())})
        p->hidePopup();
    app.setText(start);
    for (const QChar c : keys) {
        // Qt's key codes for letters and ASCII signs equal the upper-case character code: "b"
        // gives 0x42, which is Qt::Key_B.
        const int k = c.toUpper().unicode();
        // postEvent takes ownership of the event, so it has to be on the heap and must not be
        // deleted here.
        QCoreApplication::postEvent(app.box(), new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(app.box(), new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, QString(c)));
    }
    // The posted events are not handled until this line waits, so the whole row is queued by then:
    // the 14 keys of "<bo abcdefghij" make 28 events.
    QTRY_COMPARE(app.box()->text(), oneByOne);
}

// Follows one tag through the three lists, each step starting from the text the last one left. The
// space that takes an entry is not typed, so a second space is needed to open the attribute list.
void TestKeys::wholeRoad()
{
    App app;
    QVERIFY(app.ready());
    app.setText(QStringLiteral("<BODY>\r\n"));
    type(QStringLiteral("<"));
    QVERIFY(opened(app.listform()));
    type(QStringLiteral("TAB"));
    QCOMPARE(currentEntry(app.listform()), QStringLiteral("TABLE"));
    key(Qt::Key_Space);
    // Taking an entry gives the focus back to the editor, which may need a moment. The next key
    // has to arrive there, so the test waits.
    QTRY_VERIFY(app.box()->hasFocus());
    QCOMPARE(app.box()->text(), QStringLiteral("<BODY>\r\n<TABLE"));

    type(QStringLiteral(" "));
    QVERIFY(opened(app.attrs()));
    QCOMPARE(app.attrs()->Tag, QStringLiteral("TABLE"));
    type(QStringLiteral("BO"));
    QCOMPARE(currentEntry(app.attrs()), QStringLiteral("BORDER"));
    key(Qt::Key_Space);
    QTRY_VERIFY(app.box()->hasFocus());
    QCOMPARE(app.box()->text(), QStringLiteral("<BODY>\r\n<TABLE BORDER"));

    type(QStringLiteral("="));
    QVERIFY(opened(app.values()));
    QCOMPARE(app.values()->Tag, QStringLiteral("BORDER"));
    QCOMPARE(currentEntry(app.values()), QStringLiteral("*"));
    key(Qt::Key_Space);
    QTRY_VERIFY(app.box()->hasFocus());
    const QString expected = QStringLiteral("<BODY>\r\n<TABLE BORDER=\"*\"");
    QCOMPARE(app.box()->text(), expected);
    // "<BODY>" and its line break take 8 characters and "<TABLE BORDER=" takes 14, so the opening
    // quote is at 22 and the "*" at 23. It is left selected so that the next key replaces it.
    QCOMPARE(app.box()->selStart(), int(expected.indexOf(QLatin1Char('*'))));
    QCOMPARE(app.box()->selLength(), 1);
    // Everything typed after "<" is tag text.
    for (int i = 8; i < expected.size(); ++i)
        QCOMPARE(app.box()->colorAt(i), app.ctx().DisplayColors.tag);
    // Typing over the "*" goes on in the editor.
    type(QStringLiteral("2"));
    QCOMPARE(app.box()->text(), QStringLiteral("<BODY>\r\n<TABLE BORDER=\"2\""));
}

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included below; without it the program does not link.
QTEST_MAIN(TestKeys)
#include "tst_gui_keys.moc"
