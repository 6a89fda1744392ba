// The edit-control adapter: key codes, cancelled and replaced keys, input
// method commits, plain-text paste and copy, drops.
#include "srcboxtest.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

// Feeds the edit box synthesised key, input method, clipboard and drop events, then checks which
// callbacks run and what text and colours result. The key handlers take the code by reference, so
// most key tests follow one path: event in, translated code to the handler, the handler's possibly
// changed code back, text in or not. Slots with a _data partner run once per row. Every test
// builds its own box; what they share is the application clipboard, which the paste test
// overwrites. Positions count a line break as two characters, CR and LF, and the expected indexes
// rely on that.
class TestSrcBoxInput : public QObject
{
    Q_OBJECT

private slots:
    void pasteBringsPlainText();
    void keyCodes_data();
    void keyCodes();
    void keyPressCancelAndReplace();
    void keyTaker_data();
    void keyTaker();
    void typeChar_data();
    void typeChar();
    void inputMethodCommit();
    void inputMethodWithoutTextKeepsColours_data();
    void inputMethodWithoutTextKeepsColours();
    void manualDrop();

private:
    // Turns a list of codes into one string such as "16,65", so a row can hold a whole expected
    // sequence in a single column. An empty list gives an empty string, which is how a row says
    // that no call is expected.
    static QString joined(const QList<int> &v)
    {
        QStringList s;
        for (int x : v)
            s << QString::number(x);
        return s.join(u',');
    }
};

void TestSrcBoxInput::pasteBringsPlainText()
{
    TestBox box;
    // The caret is left between "a" and "b", so the paste lands inside blue text and has a format
    // to take over.
    showBlueAb(box);

    // HTML with no plain-text alternative is refused outright; the box does not convert it.
    QMimeData htmlOnly;
    htmlOnly.setHtml(QStringLiteral("<b>bold</b>"));
    QVERIFY(!box.canInsertFromMimeData(&htmlOnly));

    // Allocated with new because the clipboard takes ownership in setMimeData; deleting it here
    // would free it twice.
    auto *rich = new QMimeData;
    // The markup sets a colour, a family, a size, a weight and an image, so that each check below
    // would fail if the HTML part were used instead of the text part.
    rich->setHtml(QStringLiteral("<span style=\"color:#ff0000;font-family:Serif;font-size:40pt\"><b>R</b>"
                                 "<img src=\"x.png\"></span><br>S"));
    rich->setText(QStringLiteral("R\nS"));
    QApplication::clipboard()->setMimeData(rich);
    // Where the platform does not hand the data back, the rest of this test, copying included, is
    // skipped rather than failed.
    if (!QApplication::clipboard()->mimeData() || !QApplication::clipboard()->mimeData()->hasHtml())
        QSKIP("this platform has no clipboard");
    box.paste();
    // The clipboard text has a bare LF, yet text() gives CR LF: "R\nS" goes in between "a" and "b"
    // and the length becomes 6.
    QCOMPARE(box.text(), QStringLiteral("aR\r\nSb"));
    for (int i = 0; i < box.length(); ++i) {
        QCOMPARE(box.colorAt(i), kBlue);   // the insertion point's format
        QCOMPARE(box.fontNameAt(i), QStringLiteral("MS UI Gothic"));
    }
    QTextCursor c(box.document());
    // Document positions count a break as one, unlike the box's own. charFormat() describes the
    // character before the cursor, so position 2 asks about the pasted "R".
    c.setPosition(2);
    QVERIFY(!c.charFormat().hasProperty(QTextFormat::FontPointSize));
    QVERIFY(!c.charFormat().hasProperty(QTextFormat::FontWeight));
    // QTextDocument stands an inline image in the text as this character, so its absence shows
    // that the img tag brought nothing in.
    QVERIFY(!box.toPlainText().contains(QChar::ObjectReplacementCharacter));

    // What leaves the control is plain text only.
    box.selectAll();
    box.copy();
    const QMimeData *out = QApplication::clipboard()->mimeData();
    QVERIFY(out->hasText());
    QVERIFY(!out->hasHtml());
    // On the clipboard the break is a single LF again; the CR LF form belongs to text() alone.
    QCOMPARE(out->text(), QStringLiteral("aR\nSb"));
}

// Each row gives one Qt key event and the code sequences expected from the three handlers. Down
// and up codes name the key, press codes the character, so the two differ for most printable keys.
void TestSrcBoxInput::keyCodes_data()
{
    // Held modifiers arrive as their own keys first (Shift 16, Ctrl 17, Alt 18).
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("downs");
    QTest::addColumn<QString>("ups");
    // The mask the handlers receive: 1 for Shift, 2 for Ctrl, 4 for Alt, 0 for none.
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("presses");
    // The key code is that of the capital, 65, with or without Shift; only the press code tells
    // "a" (97) from "A" (65).
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << "65" << "65" << 0 << "97";
    // Releases come in reverse: the letter goes up first, then Shift, hence "16,65" down and
    // "65,16" up.
    QTest::newRow("shift letter") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << "16,65" << "65,16" << 1 << "65";
    QTest::newRow("enter") << int(Qt::Key_Return) << 0 << "\r" << "13" << "13" << 0 << "13";
    // The keypad modifier is not a held key: it sends no code of its own and leaves the mask at 0.
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << "13" << "13" << 0 << "13";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "\b" << "8" << "8" << 0 << "8";
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << "\x1b" << "27" << "27" << 0 << "27";
    QTest::newRow("space") << int(Qt::Key_Space) << 0 << " " << "32" << "32" << 0 << "32";
    QTest::newRow("ctrl space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << " " << "17,32" << "32,17" << 2 << "32";
    QTest::newRow("less than") << int(Qt::Key_Less) << int(Qt::ShiftModifier) << "<" << "16,188" << "188,16" << 1 << "60";
    QTest::newRow("equals") << int(Qt::Key_Equal) << 0 << "=" << "187" << "187" << 0 << "61";
    // A key without text calls the down and up handlers but never the press handler.
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << "" << "112" << "112" << 0 << "";
    QTest::newRow("F9") << int(Qt::Key_F9) << 0 << "" << "120" << "120" << 0 << "";
    QTest::newRow("F12 alt") << int(Qt::Key_F12) << int(Qt::AltModifier) << "" << "18,123" << "123,18" << 4 << "";
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << "" << "37" << "37" << 0 << "";
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << "" << "46" << "46" << 0 << "";
    // The event carries the text "\x03", but no press is reported for it, whereas Ctrl+Space above
    // does report its 32.
    QTest::newRow("ctrl c") << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03" << "17,67" << "67,17" << 2 << "";
    QTest::newRow("digit") << int(Qt::Key_5) << 0 << "5" << "53" << "53" << 0 << "53";
    // With key 0 there is nothing to report as down or up, so the character reaches the press
    // handler only, as its Unicode value.
    QTest::newRow("kana, no key code") << 0 << 0 << "あ" << "" << "" << 0 << QString::number(int(u'あ'));
}

void TestSrcBoxInput::keyCodes()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, downs);
    QFETCH(QString, ups);
    QFETCH(int, shift);
    QFETCH(QString, presses);
    SrcBox box;
    box.show();
    box.setFocus();
    QList<int> gotDowns, gotPresses, gotUps;
    // -1 is no valid mask, so a handler that never ran cannot pass for one that saw 0.
    int downShift = -1, upShift = -1;
    // Overwritten on each call, so what remains is the mask of the last key down: the key itself,
    // after its modifiers.
    box.onKeyDown = [&](int &k, int s) { gotDowns << k; downShift = s; };
    box.onKeyPress = [&](int &k, int) { gotPresses << k; };
    // Only the first release is kept, because the key goes up before its modifier and the mask
    // must still show the modifier as held.
    box.onKeyUp = [&](int k, int s) { if (gotUps.isEmpty()) upShift = s; gotUps << k; };
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // sendKeyEvent sends the modifier's own press before the key and its release after it. The
    // text is passed explicitly so that control characters arrive exactly as the row gives them.
    QTest::sendKeyEvent(QTest::Press, &box, Qt::Key(key), text, mods);
    QTest::sendKeyEvent(QTest::Release, &box, Qt::Key(key), text, mods);
    QCOMPARE(joined(gotDowns), downs);
    QCOMPARE(joined(gotUps), ups);
    // The kana row has no down or up calls, so both masks are still -1 there.
    if (!downs.isEmpty()) {
        QCOMPARE(downShift, shift);
        QCOMPARE(upShift, shift);
    }
    QCOMPARE(joined(gotPresses), presses);
}

// The steps build on one another: each expected text includes what the earlier keys left, so a
// step cannot be moved or dropped alone.
void TestSrcBoxInput::keyPressCancelAndReplace()
{
    SrcBox box;
    box.show();
    box.setFocus();
    box.setText(QStringLiteral("ab"));
    // setText leaves the caret at 0, so it is moved behind "ab" before typing.
    box.setSelStart(2);

    // The handler sees the character before it goes in, may insert text
    // itself and cancel the key.
    QString textSeen;
    box.onKeyPress = [&](int &k, int) {
        textSeen = box.text();
        if (k == 13) {
            box.replaceSel(QStringLiteral("<BR>"));
            // Setting 0 cancels the break itself; otherwise CR LF would follow the inserted
            // "<BR>".
            k = 0;
        } else if (k == 'x') {
            k = 0;
        } else if (k == 'a') {
            k = 'b';
        }
    };
    QTest::keyClick(&box, 'x');
    QCOMPARE(box.text(), QStringLiteral("ab"));
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.text(), QStringLiteral("ab<BR>"));
    QTest::keyClick(&box, 'a');
    QCOMPARE(box.text(), QStringLiteral("ab<BR>b"));
    // No branch matches "<", so it goes in unchanged, and textSeen still holds the text from
    // before it.
    QTest::keyClick(&box, '<');
    QCOMPARE(textSeen, QStringLiteral("ab<BR>b"));
    QCOMPARE(box.text(), QStringLiteral("ab<BR>b<"));

    // Shift+Enter still makes a break that counts two.
    box.onKeyPress = nullptr;
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(box.text(), QStringLiteral("ab<BR>b<\r\n"));

    // Backspace cancelled deletes nothing; key down swallowing stops all.
    box.onKeyPress = [](int &k, int) { if (k == 8) k = 0; };
    QTest::keyClick(&box, Qt::Key_Backspace);
    // Eight characters plus CR LF make 10. Had the Backspace gone through, the break would have
    // vanished whole and left 8.
    QCOMPARE(box.length(), 10);
    bool pressed = false;
    // Key down compares with the capital because it gets a key code, although the key typed is
    // "q". Setting it to 0 keeps the press handler from running at all.
    box.onKeyDown = [](int &k, int) { if (k == 'Q') k = 0; };
    box.onKeyPress = [&](int &, int) { pressed = true; };
    QTest::keyClick(&box, 'q');
    QVERIFY(!pressed);
    QCOMPARE(box.length(), 10);
}

void TestSrcBoxInput::keyTaker_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    // The character the key types, or -1 when it types none.
    QTest::addColumn<int>("ch");
    QTest::addColumn<int>("shift");
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << 65 << int('a') << 0;
    QTest::newRow("\"<\" with Shift") << int(Qt::Key_Less) << int(Qt::ShiftModifier) << "<" << 188 << int('<') << 1;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "\b" << 8 << 8 << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << "\x1b" << 27 << 27 << 0;
    QTest::newRow("Down: no character") << int(Qt::Key_Down) << 0 << "" << 40 << -1 << 0;
    // As for the press handler, the control character "\x03" does not count as a character, so ch
    // is -1 while the code stays 67.
    QTest::newRow("Ctrl+C: no character") << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03" << 67 << -1 << 2;
}

void TestSrcBoxInput::keyTaker()
{
    // While a taker holds the keys, each comes to it translated once and
    // goes no further: no key handlers, no text, no shortcut, no release.
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(int, ch);
    QFETCH(int, shift);
    // Records each key offered and claims it. Clearing holds makes it decline, which hands the
    // keyboard back without unregistering it. It is declared before the box, so it outlives the
    // pointer the box keeps.
    struct Taker : SrcBoxKeyTaker {
        bool holds = true;
        QList<SrcBox::Key> keys;
        bool takesKeys(bool) override { return holds; }
        bool takeKey(const SrcBox::Key &k) override { keys << k; return true; }
    } taker;
    SrcBox box;
    box.show();
    box.setFocus();
    int handled = 0;
    box.onKeyDown = [&](int &, int) { ++handled; };
    box.onKeyPress = [&](int &, int) { ++handled; };
    box.onKeyUp = [&](int, int) { ++handled; };
    box.setKeyTaker(&taker);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // Qt sends this event before a key press to ask whether the widget wants the key. It starts
    // out ignored, so an accepted one shows that the box claimed the key ahead of any shortcut.
    QKeyEvent over(QEvent::ShortcutOverride, key, mods, text);
    QApplication::sendEvent(&box, &over);
    QVERIFY(over.isAccepted());
    QTest::sendKeyEvent(QTest::Press, &box, Qt::Key(key), text, mods);
    QTest::sendKeyEvent(QTest::Release, &box, Qt::Key(key), text, mods);
    // The key itself last, after the presses of its modifier keys.
    QVERIFY(!taker.keys.isEmpty());
    QCOMPARE(taker.keys.last().code, code);
    QCOMPARE(taker.keys.last().ch, ch);
    QCOMPARE(taker.keys.last().shift, shift);
    // No row holds more than one modifier, so Ctrl+C gives two entries and a plain letter one. A
    // release or the override event being passed on would raise the count.
    QCOMPARE(taker.keys.size(), 1 + (modifiers ? 1 : 0));
    QCOMPARE(handled, 0);
    QCOMPARE(box.text(), QString());
    // Once it lets go, keys are the editor's again.
    taker.holds = false;
    const qsizetype before = taker.keys.size();
    QTest::keyClick(&box, 'z');
    QCOMPARE(taker.keys.size(), before);
    QCOMPARE(box.text(), QStringLiteral("z"));
    QVERIFY(handled > 0);
}

// All rows start from "ab" with the caret at the end and type "=", so the expected text shows
// directly what the handler did to it.
void TestSrcBoxInput::typeChar_data()
{
    QTest::addColumn<QString>("handler");   // what onKeyPress does
    QTest::addColumn<QString>("text");
    QTest::newRow("no handler") << "" << "ab=";
    QTest::newRow("handler lets it in") << "keep" << "ab=";
    QTest::newRow("handler cancels it") << "cancel" << "ab";
    QTest::newRow("handler replaces it") << "replace" << "ab-";
    QTest::newRow("handler inserts text itself first") << "insert" << "ab<=";
}

void TestSrcBoxInput::typeChar()
{
    // A character put in as if typed: the key handler sees it at the caret
    // before it goes in, as for a key press, and one change is reported.
    QFETCH(QString, handler);
    QFETCH(QString, text);
    SrcBox box;
    box.setText(QStringLiteral("ab"));
    box.setSelStart(2);
    int seen = 0;
    int seenAt = -1;
    // The first row leaves onKeyPress unset, so the path without a handler is run too.
    if (!handler.isEmpty())
        box.onKeyPress = [&](int &k, int) {
            seen = k;
            seenAt = box.selStart();
            if (handler == QLatin1String("cancel"))
                k = 0;
            else if (handler == QLatin1String("replace"))
                k = '-';
            else if (handler == QLatin1String("insert"))
                box.replaceSel(QStringLiteral("<"));
        };
    // Attached after setText, so that filling the box is not counted.
    QSignalSpy changed(&box, &SrcBox::changed);
    box.typeChar('=');
    QCOMPARE(box.text(), text);
    QCOMPARE(box.selStart(), box.length());
    if (!handler.isEmpty()) {
        QCOMPARE(seen, int('='));
        QCOMPARE(seenAt, 2);
    }
    // Still one change in the "insert" row, though both "<" and "=" go in. A cancelled key reports
    // none.
    QCOMPARE(changed.size(), text == QLatin1String("ab") ? 0 : 1);
}

void TestSrcBoxInput::inputMethodCommit()
{
    SrcBox box;
    box.show();
    box.setFocus();
    QString seen;
    // Starts true and can only turn false, so one call outside composition is enough to fail the
    // check at the end.
    bool composingSeen = true;
    box.onKeyPress = [&](int &k, int) {
        seen += QChar(k);
        composingSeen = composingSeen && box.isComposing();
        // Sets the insertion format just before the character goes in, so each committed character
        // can get a colour of its own.
        box.setSelColor(k == u'本' ? kRed : kBlue);
    };
    // This event has preedit text only. It starts a composition but adds nothing to the box's
    // text, so the length stays 0.
    QInputMethodEvent compose(QStringLiteral("にほん"), {});
    QApplication::sendEvent(&box, &compose);
    QVERIFY(box.isComposing());
    QCOMPARE(box.length(), 0);

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral(u"日本 <語>="));
    QApplication::sendEvent(&box, &commit);
    QVERIFY(!box.isComposing());
    QCOMPARE(box.text(), QStringLiteral(u"日本 <語>="));
    // Every character passes the key handler, pop-up triggers included,
    // and the box counts as composing all along.
    QCOMPARE(seen, QStringLiteral(u"日本 <語>="));
    QVERIFY(composingSeen);
    // The committed characters sit at 0 to 6, with the one coloured red at 1. Blue again at 2
    // shows that the format is applied per character, not to the commit as a whole.
    QCOMPARE(box.colorAt(0), kBlue);
    QCOMPARE(box.colorAt(1), kRed);
    QCOMPARE(box.colorAt(2), kBlue);
    QCOMPARE(box.colorAt(4), kBlue);
}

void TestSrcBoxInput::inputMethodWithoutTextKeepsColours_data()
{
    // Input methods send events that carry no text: IBus on every focus
    // change, a cancelled composition, a caret move.
    QTest::addColumn<bool>("composeFirst");
    QTest::addColumn<bool>("cursorAttribute");
    // No preedit, no commit string and no attributes: the barest event an input method can send.
    QTest::newRow("empty") << false << false;
    QTest::newRow("caret attribute only") << false << true;
    QTest::newRow("composition cancelled") << true << false;
}

void TestSrcBoxInput::inputMethodWithoutTextKeepsColours()
{
    QFETCH(bool, composeFirst);
    QFETCH(bool, cursorAttribute);
    SrcBox box;
    box.show();
    box.setFocus();
    const QString text = QStringLiteral("<P>x</P>\r\n<B>y</B>");
    box.setText(text);
    // The caret goes between "x" and "</P>", on a coloured line, where a composition would be
    // placed.
    box.setSelStart(4);
    // The colours as a colouring pass leaves them: kept for the lines.
    box.beginFormatBatch();
    // Runs are start and end pairs with the end excluded: {3, 4} is the "x" and {13, 14} the "y".
    // The tags get the other colour next, and the break at 8 and 9 is in no run.
    box.formatRuns(text, {{3, 4}, {13, 14}}, kBlue, QStringLiteral("MS UI Gothic"));
    box.formatRuns(text, {{0, 3}, {4, 8}, {10, 13}, {14, 18}}, kRed, QStringLiteral("Courier New"));
    box.endFormatBatch();
    QCOMPARE(box.colorAt(1), kRed);
    if (composeFirst) {
        QInputMethodEvent compose(QStringLiteral("に"), {});
        QApplication::sendEvent(&box, &compose);
    }
    QList<QInputMethodEvent::Attribute> attrs;
    if (cursorAttribute)
        attrs << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 0, 1);
    // Empty preedit and empty commit. After a composition this cancels it; otherwise it should
    // change nothing.
    QInputMethodEvent nothing(QString(), attrs);
    QApplication::sendEvent(&box, &nothing);
    QCOMPARE(box.text(), text);
    // One character from each of the six runs, so both the caret's line and the other line are
    // covered.
    for (const int at : {1, 3, 5, 11, 13, 15})
        QVERIFY2(box.colorAt(at) == (at == 3 || at == 13 ? kBlue : kRed),
                 qPrintable(QStringLiteral("character %1 drawn in %2").arg(at).arg(box.colorAt(at), 6, 16)));
}

// By default the box inserts nothing on a drop and hands the data to onDrop; in Automatic mode it
// is the other way round.
void TestSrcBoxInput::manualDrop()
{
    SrcBox box;
    box.show();
    box.setText(QStringLiteral("abc"));
    QList<SrcBox::DropData> drops;
    box.onDrop = [&](const SrcBox::DropData &d) { drops << d; };

    QMimeData text;
    text.setText(QStringLiteral("dragged"));
    // Sent to the viewport, since a scroll area receives its drag events there. The enter event
    // comes first, as in a real drag.
    QDragEnterEvent enterText(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &enterText);
    QVERIFY(enterText.isAccepted());
    // Both actions are offered but copy is chosen, so the source is not told to remove what was
    // dragged.
    QCOMPARE(enterText.dropAction(), Qt::CopyAction);
    QDropEvent dropText(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &dropText);
    QVERIFY(dropText.isAccepted());
    QCOMPARE(dropText.dropAction(), Qt::CopyAction);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.htm")), QUrl::fromLocalFile(QStringLiteral("/tmp/p.gif"))});
    // Files are often dragged with their address as text as well. The checks below expect the
    // files to win and the text to be left empty.
    files.setText(QStringLiteral("file:///tmp/a%20b.htm"));
    QDragEnterEvent enterFiles(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &enterFiles);
    QDropEvent dropFiles(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &dropFiles);
    QCOMPARE(dropFiles.dropAction(), Qt::CopyAction);

    QCOMPARE(drops.size(), 2);
    QCOMPARE(drops[0].text, QStringLiteral("dragged"));
    QVERIFY(drops[0].files.isEmpty());
    QVERIFY(drops[1].text.isEmpty());
    // Local paths in the order given, not addresses.
    QCOMPARE(drops[1].files, QStringList({QStringLiteral("/tmp/a b.htm"), QStringLiteral("/tmp/p.gif")}));
    QCOMPARE(box.text(), QStringLiteral("abc"));   // the handler decides what goes in

    // Automatic: the control takes the text itself, plain.
    box.setDropMode(SrcBox::Mode::Automatic);
    drops.clear();
    QMimeData rich;
    rich.setHtml(QStringLiteral("<b>B</b>"));
    rich.setText(QStringLiteral("B"));
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &rich, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &enter);
    QDropEvent dropAuto(QPointF(1, 1), Qt::CopyAction, &rich, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &dropAuto);
    QVERIFY(drops.isEmpty());
    // Only the length and the presence of "B" are checked, because where it lands depends on how
    // the font lays out the point (1, 1).
    QCOMPARE(box.length(), 4);
    QVERIFY(box.text().contains(u'B'));
}

QTEST_MAIN(TestSrcBoxInput)
#include "tst_gui_srcbox_input.moc"
