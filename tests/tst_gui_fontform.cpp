// The font decoration dialog: code after every input, Paste with its
// backup, UnDo, the two heights and the size rule.
#include "generators/ColorText.h"
#include "generators/FontForm.h"
#include "generators/GetFontList.h"
#include "platform/Desktop.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"
#include "testsupport.h"

#include <QTest>
#include <QWindow>

// Clicks 6 pixels from the left edge at half height instead of at the centre. A check box answers
// only on its indicator and label, so a centre click could miss when the widget is wider than its
// text.
static void clickButton(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// A bare editor whose change notification disables UnDo, as the main
// window's change rule does.
struct Editor
{
    SrcBox box;
    explicit Editor(FontForm &f, const QString &text)
    {
        // The text goes in before the connection below is made, so loading it does not count as a
        // change and UnDo keeps its starting state.
        box.setText(text);
        f.setTarget(&box);
        // Both objects live in one thread, so the slot runs inside the call that changes the text.
        // The tests can therefore look at Command3 straight after an edit, without waiting.
        QObject::connect(&box, &SrcBox::changed, &f, &FontForm::K7QSrcValdt);
    }
};

// Each slot builds its own TestEnv and form, so no test depends on another or on their order. The
// form sits on the stack, except where the registration in env.windows is itself tested; there it
// comes from instance().
class TstGuiFontForm : public QObject
{
    Q_OBJECT
private slots:
    void creationState();
    void codeFollowsEveryInput();
    void colourFromPalette();
    void pasteKeepsSelectionAndNests();
    void undoRestoresTextAndSelection();
    void typingDisablesUndo();
    void pasteWithNothingTicked();
    void heights();
    void hideKeysAndCloseBox();
};

void TstGuiFontForm::creationState()
{
    TestEnv env;
    FontForm *f = FontForm::instance(*env.ctx, env.windows);
    QCOMPARE(env.windows.fontFormWin.data(), f);
    QVERIFY(!f->isVisible());
    QCOMPARE(f->windowTitle(), QStringLiteral("Font Style"));
    QCOMPARE(f->Fval[1]->currentText(), QStringLiteral("ＭＳ Ｐゴシック"));
    QStringList listed;
    for (int i = 0; i < f->Fval[1]->count(); ++i)
        listed << f->Fval[1]->itemText(i);
    // The face shown is a fixed name, while the list depends on the machine's fonts. The two are
    // checked apart, and nothing here asks that the name be in the list.
    QCOMPARE(listed, GetFontList(env.ctx->desktop->fontFamilies()));
    QVERIFY(!listed.isEmpty());
    QCOMPARE(f->Fval[0]->currentText(), QStringLiteral("+1"));
    QCOMPARE(f->Fval[0]->count(), 7);
    QVERIFY(!f->Fval[0]->isEnabled());
    QVERIFY(!f->Fval[1]->isEnabled());
    QVERIFY(!f->ColorLabel->isEnabled());
    QCOMPARE(f->ColorLabel->text(), QStringLiteral("#C0FFFF"));
    QCOMPARE(swatchColor(f->ColorLabel), ColorNumber(0xC0FFFF));
    for (bool s : f->FstyleState)
        QVERIFY(!s);
    QVERIFY(f->Text1->text().isEmpty());
    QVERIFY(f->Text2->text().isEmpty());
    QVERIFY(f->Command3->isEnabled());
    // The form has not been shown, so isVisible() would be false for its children. isVisibleTo(f)
    // asks whether the label would appear once the form does.
    QVERIFY(f->Label1->isVisibleTo(f));
    QVERIFY(f->Picture1->isHidden());
    QCOMPARE(f->Fstyle[0]->iconSize(), QSize(16, 16));
    QCOMPARE(f->frameGeometry().width(), Twips::toPxX(7860));
    delete f;
}

void TstGuiFontForm::codeFollowsEveryInput()
{
    TestEnv env;
    FontForm f(*env.ctx);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    clickButton(f.Fopt[0]);
    QVERIFY(f.Fval[0]->isEnabled());
    QCOMPARE(f.Text1->text(), QStringLiteral("<FONT SIZE=+1>"));
    QCOMPARE(f.Text2->text(), QStringLiteral("</FONT>"));
    f.Fval[0]->setCurrentIndex(3);                      // "+2"
    QCOMPARE(f.Text1->text(), QStringLiteral("<FONT SIZE=+2>"));
    // This changes the text without choosing an item, so the code has to follow what the box says
    // and not its index.
    f.Fval[0]->setEditText(QStringLiteral("7"));
    QCOMPARE(f.Text1->text(), QStringLiteral("<FONT SIZE=7>"));
    clickButton(f.Fopt[0]);
    QVERIFY(!f.Fval[0]->isEnabled());
    QCOMPARE(f.Text1->text(), QString());

    clickButton(f.Fopt[1]);
    QCOMPARE(f.Text1->text(), QStringLiteral("<FONT FACE=ＭＳ Ｐゴシック>"));
    clickButton(f.Fopt[1]);
    clickButton(f.Fblink);
    QCOMPARE(f.Text1->text(), QStringLiteral("<BLINK>"));
    QCOMPARE(f.Text2->text(), QStringLiteral("</BLINK>"));
    // Blink is still ticked from above, so the tags add up: BLINK outermost, then MARQUEE, then
    // the four styles in index order. The closing tags must come in exactly the reverse order.
    clickButton(f.Fmarq);
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(f.Fstyle[i], Qt::LeftButton);
    QCOMPARE(f.Text1->text(), QStringLiteral("<BLINK><MARQUEE><B><I><U><S>"));
    QCOMPARE(f.Text2->text(), QStringLiteral("</S></U></I></B></MARQUEE></BLINK>"));
    QTest::mouseClick(f.Fstyle[1], Qt::LeftButton);
    QVERIFY(!f.FstyleState[1]);
    QVERIFY(f.FstyleState[2]);
    QCOMPARE(f.Text1->text(), QStringLiteral("<BLINK><MARQUEE><B><U><S>"));
    QVERIFY(f.Fstyle[0]->styleSheet().contains(QStringLiteral("#F0FFFF")));
    QVERIFY(!f.Fstyle[1]->styleSheet().contains(QStringLiteral("#F0FFFF")));
}

void TstGuiFontForm::colourFromPalette()
{
    TestEnv env;
    FontForm f(*env.ctx);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTest::mouseClick(f.ColorLabel, Qt::LeftButton);   // disabled: nothing
    QVERIFY(f.Picture1->isHidden());
    clickButton(f.Fcolor);
    QVERIFY(f.ColorLabel->isEnabled());
    QCOMPARE(f.Text1->text(), QStringLiteral("<FONT COLOR=#C0FFFF>"));
    QTest::mouseClick(f.ColorLabel, Qt::LeftButton);
    QVERIFY(f.Picture1->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(f.Picture1));
    // The palette floats in its own small window.
    QWindow *pal = f.Picture1->windowHandle();
    QVERIFY(pal);
    // The first move puts the pointer somewhere else, so that the second is a real change of
    // position.
    QTest::mouseMove(pal, QPoint(3, 3));
    QTest::mouseMove(pal, QPoint(0, 50));
    QTRY_COMPARE(f.ColorLabel->text(), QStringLiteral("#FF0000"));
    // The number holds red in its lowest byte, the reverse of the label's text: #FF0000 there is
    // 0x0000FF here.
    QCOMPARE(swatchColor(f.ColorLabel), ColorNumber(0x0000FF));
    QCOMPARE(f.Text1->text(), QStringLiteral("<FONT COLOR=#C0FFFF>"));   // composed on the click
    // The click falls on the point already hovered over. It takes that colour, closes the palette
    // and only now puts the colour into the code.
    QTest::mouseClick(pal, Qt::LeftButton, {}, QPoint(0, 50));
    QVERIFY(f.Picture1->isHidden());
    QCOMPARE(f.Text1->text(), QStringLiteral("<FONT COLOR=#FF0000>"));
}

void TstGuiFontForm::pasteKeepsSelectionAndNests()
{
    TestEnv env;
    FontForm f(*env.ctx);
    Editor ed(f, QStringLiteral("hello\r\nworld!"));
    QTest::mouseClick(f.Fstyle[0], Qt::LeftButton);
    // Positions count CR and LF as one character each: "hello" is 5, the line end 2, so 7 is the
    // "w". Five more characters leave the "!" outside.
    ed.box.setSelStart(7);
    ed.box.setSelLength(5);
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    QCOMPARE(ed.box.text(), QStringLiteral("hello\r\n<B>world</B>!"));
    // The selection moves by the length of the opening tag, 7 + 3 = 10, and still covers just the
    // word. That is what lets a second paste nest inside the first.
    QCOMPARE(ed.box.selStart(), 10);
    QCOMPARE(ed.box.selLength(), 5);
    QCOMPARE(ed.box.selText(), QStringLiteral("world"));
    // The paste is itself a change and so disables UnDo through the connected slot. The form has
    // to enable it again after writing the text.
    QVERIFY(f.Command3->isEnabled());
    QCOMPARE(f.bkSrc, QStringLiteral("hello\r\nworld!"));
    QCOMPARE(f.bkSrcSS, 7);
    QCOMPARE(f.bkSrcSL, 5);

    // A user edit of the code boxes is pasted as it stands.
    f.Text1->setText(QStringLiteral("<I>"));
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    // Only Text1 was edited, so the closing tag is still the one composed for B.
    QCOMPARE(ed.box.text(), QStringLiteral("hello\r\n<B><I>world</B></B>!"));
    QCOMPARE(ed.box.selText(), QStringLiteral("world"));
}

void TstGuiFontForm::undoRestoresTextAndSelection()
{
    TestEnv env;
    FontForm f(*env.ctx);
    Editor ed(f, QStringLiteral("abc def"));
    clickButton(f.Fblink);
    ed.box.setSelStart(4);
    ed.box.setSelLength(3);
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    QCOMPARE(ed.box.text(), QStringLiteral("abc <BLINK>def</BLINK>"));
    QTest::mouseClick(f.Command3, Qt::LeftButton);
    QCOMPARE(ed.box.text(), QStringLiteral("abc def"));
    QCOMPARE(ed.box.selStart(), 4);
    QCOMPARE(ed.box.selLength(), 3);
    // Setting the text was a change: UnDo is now off.
    QVERIFY(!f.Command3->isEnabled());
    // The editor's own history is kept: its undo steps back through both.
    ed.box.undo();
    QCOMPARE(ed.box.text(), QStringLiteral("abc <BLINK>def</BLINK>"));
    // Two more steps are taken back through the paste; the text after the first of them is not
    // checked.
    ed.box.undo();
    ed.box.undo();
    QCOMPARE(ed.box.text(), QStringLiteral("abc def"));
}

void TstGuiFontForm::typingDisablesUndo()
{
    TestEnv env;
    FontForm f(*env.ctx);
    Editor ed(f, QString());
    // Before any paste UnDo stays enabled until the first change.
    QVERIFY(f.Command3->isEnabled());
    ed.box.setText(QStringLiteral("page"));
    QVERIFY(!f.Command3->isEnabled());
    clickButton(f.Fmarq);
    ed.box.setSelStart(0);
    ed.box.setSelLength(4);
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    QVERIFY(f.Command3->isEnabled());
    ed.box.show();
    QVERIFY(QTest::qWaitForWindowActive(&ed.box));
    // The paste leaves "page" selected behind the 9 characters of <MARQUEE>. Without this line the
    // x would replace it there, and the text would not start with x.
    ed.box.setSelStart(0);
    QTest::keyClicks(&ed.box, QStringLiteral("x"));
    QVERIFY(ed.box.text().startsWith(QLatin1Char('x')));
    QVERIFY(!f.Command3->isEnabled());
}

void TstGuiFontForm::pasteWithNothingTicked()
{
    TestEnv env;
    FontForm f(*env.ctx);
    Editor ed(f, QStringLiteral("same"));
    // Turns UnDo off first, so that finding it enabled at the end proves the paste did it, even
    // though the text stayed the same.
    f.K7QSrcValdt();
    ed.box.setSelStart(1);
    ed.box.setSelLength(2);
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    QCOMPARE(ed.box.text(), QStringLiteral("same"));
    QCOMPARE(ed.box.selText(), QStringLiteral("am"));
    QCOMPARE(f.bkSrc, QStringLiteral("same"));
    QVERIFY(f.Command3->isEnabled());
}

void TstGuiFontForm::heights()
{
    TestEnv env;
    FontForm f(*env.ctx);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.frameGeometry().height(), Twips::toPxY(1240));
    QTest::mouseClick(f.Label1, Qt::LeftButton);
    QCOMPARE(f.frameGeometry().height(), Twips::toPxY(2060));
    QVERIFY(f.Label1->isHidden());
    QVERIFY(f.Text2->isVisible());
    QTest::mouseClick(f.Label2, Qt::LeftButton);
    QCOMPARE(f.frameGeometry().height(), Twips::toPxY(1240));
    QVERIFY(f.Label1->isVisible());

    // Dragging larger stops at 2100 twips; the width never changes.
    f.resize(f.width() + 200, 600);
    // An inch is 1440 twips, so at 96 dots an inch 2100 twips are 140 pixels, far below the 600
    // asked for.
    QCOMPARE(f.frameGeometry().height(), Twips::toPxY(2100));
    QCOMPARE(f.frameGeometry().width(), Twips::toPxX(7860));
}

void TstGuiFontForm::hideKeysAndCloseBox()
{
    TestEnv env;
    QPointer<FontForm> f = FontForm::instance(*env.ctx, env.windows);
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
        f->show();
        QVERIFY(QTest::qWaitForWindowActive(f));
        // The keys go to a child with the focus, so this also shows that the line edit does not
        // keep Escape or Return from the form.
        f->Text1->setFocus();
        QTest::keyClick(f->Text1, Qt::Key(key));
        QVERIFY(!f->isVisible());
    }
    f->show();
    QTest::mouseClick(f->Command2, Qt::LeftButton);
    QVERIFY(!f->isVisible());
    QVERIFY(!f.isNull());
    f->show();
    f->close();
    // Hiding kept the object alive, but closing destroys it. The deletion may wait for the event
    // loop, hence the retrying check; the guarded pointers then read null.
    QTRY_VERIFY(f.isNull());
    QVERIFY(env.windows.fontFormWin.isNull());
}

QTEST_MAIN(TstGuiFontForm)
#include "tst_gui_fontform.moc"
