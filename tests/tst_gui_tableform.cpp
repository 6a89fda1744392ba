// The table dialog: its controls, validation, colour slots, OK into the
// editor and the settings it stores only when unloaded.
#include "generators/ColorText.h"
#include "generators/TableForm.h"
#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"
#include "platform/SrcBox.h"
#include "testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Works the table dialog through clicks, keys and focus moves, then checks its controls, the HTML
// it builds, the editor it writes to and the settings it keeps. Each test has its own TestEnv,
// which supplies the context, the window registry and the configuration file. Forms are either
// built on the stack or obtained from TableForm::instance, which registers them. Closing a
// registered form or pressing OK deletes it a little later, so tests hold it in a QPointer and
// wait; Escape merely hides it. Expected code comes from a file, and one that cannot be opened
// reads as an empty string.
static QString golden(const QString &name)
{
    QFile f(QStringLiteral(QUILLON_TEST_DIR "/data/generators/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Clicks a check box or option button on its indicator (a layout may make
// the widget much wider than its text).
static void clickButton(QAbstractButton *b)
{
    // The offset of 6 pixels from the left edge, at half the height, falls on the indicator
    // however wide the widget is.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// The tests reach into the form's widgets directly, so the names and indexes used here are part of
// what they depend on.
class TstGuiTableForm : public QObject
{
    Q_OBJECT
private slots:
    void initialState();
    void checkShowsInitialCode();
    void okReplacesSelectionOrInsertsAtCaret_data();
    void okReplacesSelectionOrInsertsAtCaret();
    void okAfterHideUsesCurrentInputs();
    void cellLimitIsTold_data();
    void cellLimitIsTold();
    void validationLiftsBelowOne_data();
    void validationLiftsBelowOne();
    void enteringBoxSelectsItsValue();
    void switchesEnableTheirControls();
    void paletteTracksClickedSlotOnly();
    void closeStoresSettingsAndNextLoadRestores();
    void escapeThenExitStoresNothing();
    void instanceRegistersInContext();
};

// The form is built but never shown, so these values come from construction alone.
void TstGuiTableForm::initialState()
{
    TestEnv env;
    TableForm f(*env.ctx);
    QCOMPARE(f.windowTitle(), QStringLiteral("Inset Table"));
    QCOMPARE(f.Table[0]->text(), QStringLiteral("2"));
    QCOMPARE(f.Table[1]->text(), QStringLiteral("2"));
    QCOMPARE(f.Table[2]->text(), QStringLiteral("4"));
    QCOMPARE(f.Table[3]->text(), QStringLiteral("100"));
    // Masked to the horizontal part, so the vertical alignment is free to differ.
    for (auto *t : f.Table)
        QCOMPARE(t->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(f.Table[2]->toolTip(), QStringLiteral("枠線の幅"));
    QCOMPARE(f.Frame1->toolTip(), QStringLiteral("テーブルの幅の設定"));
    QVERIFY(f.OptionWidth[0]->isChecked());
    QVERIFY(!f.OptionWidth[1]->isChecked());
    QCOMPARE(f.Check1->text(), QStringLiteral("BorderColer"));
    QVERIFY(f.Check1->isChecked());
    QVERIFY(f.Frame2->isEnabled());
    QCOMPARE(f.Bcolor[0]->text(), QStringLiteral("#E0E0E0"));
    QCOMPARE(f.Bcolor[1]->text(), QStringLiteral("#808080"));
    // Greys read the same in either byte order; the palette test is the one that pins down the
    // order.
    QCOMPARE(swatchColor(f.ColorPic[0]), ColorNumber(0xE0E0E0));
    QCOMPARE(swatchColor(f.ColorPic[1]), ColorNumber(0x808080));
    QCOMPARE(f.ColorPic[0]->toolTip(), QStringLiteral("ClickToPicColor"));
    QCOMPARE(f.Bcolor[0]->toolTip(), QStringLiteral("枠線の明るい色"));
    QCOMPARE(f.Bcolor[1]->toolTip(), QStringLiteral("枠線の暗い色"));
    QVERIFY(f.DumyFrg->isChecked());
    QVERIFY(f.dumy1[0]->isChecked());
    QVERIFY(!f.dumy1[1]->isChecked());
    QVERIFY(f.Text1->isReadOnly());
    QCOMPARE(f.codeText(), QStringLiteral("Check Table Code\r\n"));
    // -1 means that no colour slot follows the mouse.
    QCOMPARE(f.trackedSlot, -1);
    QCOMPARE(f.Picture1->picture().size(), QSize(128, 77));
}

void TstGuiTableForm::checkShowsInitialCode()
{
    TestEnv env;
    TableForm f(*env.ctx);
    // Old text is put in first to show that Check replaces what is displayed rather than adding to
    // it.
    f.Text1->setPlainText(QStringLiteral("old"));
    QTest::mouseClick(f.Command3, Qt::LeftButton);
    QCOMPARE(f.codeText(), golden(QStringLiteral("table_initial.txt")));
}

// Both rows start at position 3 of "abcXYZdef"; only the selected length differs.
void TstGuiTableForm::okReplacesSelectionOrInsertsAtCaret_data()
{
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::newRow("selection XYZ replaced") << 3 << 3;
    QTest::newRow("no selection: inserted at caret") << 3 << 0;
}

void TstGuiTableForm::okReplacesSelectionOrInsertsAtCaret()
{
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    TestEnv env;
    SrcBox box;
    box.setText(QStringLiteral("abcXYZdef"));
    box.setSelStart(selStart);
    box.setSelLength(selLength);
    // The form deletes itself after OK, so a guarded pointer is needed to see it go.
    QPointer<TableForm> f = TableForm::instance(*env.ctx, env.windows);
    // Must come before OK, since this is the box the code is written into.
    f->setTarget(&box);
    f->show();
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    const QString code = golden(QStringLiteral("table_initial.txt"));
    // With three characters selected, mid(3) leaves "def" behind the code; with none, mid(0)
    // leaves "XYZdef".
    const QString want = QStringLiteral("abc") + code + QStringLiteral("XYZdef").mid(selLength);
    QCOMPARE(box.text(), want);
    // The caret ends right behind the code. The sum works because the box counts a CR LF as two,
    // just as the string does.
    QCOMPARE(box.selStart(), 3 + int(code.size()));
    QCOMPARE(box.selLength(), 0);
    // The deletion happens in the event loop, so the test has to wait for it.
    QTRY_VERIFY(f.isNull());
    QVERIFY(env.windows.tableFormWin.isNull());
}

// A table held to the cell limit is built all the same, and the user is
// told so (Check and OK alike); a table within it asks nothing.
void TstGuiTableForm::cellLimitIsTold_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("cols");
    QTest::addColumn<bool>("ok");          // else Check
    QTest::addColumn<QString>("notice");   // "" none
    QTest::addColumn<int>("cells");
    // 3 × 4 is 12 cells, far within the limit, so no notice is expected.
    QTest::newRow("within the limit, Check") << "3" << "4" << false << "" << 12;
    // One row of 200000 is cut to 100000 columns.
    QTest::newRow("200000 columns, Check")
        << "1" << "200000" << false << u"セルの数は100000までのため、1行×100000列の表にします。"_s << 100000;
    // 30000 × 4 would be 120000 cells; with four columns kept, 100000 / 4 leaves 25000 rows.
    QTest::newRow("rows over the limit, OK")
        << "30000" << "4" << true << u"セルの数は100000までのため、25000行×4列の表にします。"_s << 100000;
}

void TstGuiTableForm::cellLimitIsTold()
{
    QFETCH(QString, rows);
    QFETCH(QString, cols);
    QFETCH(bool, ok);
    QFETCH(QString, notice);
    QFETCH(int, cells);
    TestEnv env;
    SrcBox box;
    QPointer<TableForm> f = TableForm::instance(*env.ctx, env.windows);
    f->setTarget(&box);
    f->show();
    clickButton(f->DumyFrg);   // no filler: fewer lines
    f->Table[0]->setText(rows);
    f->Table[1]->setText(cols);
    // The answer must be queued before the click, because the notice is asked while the click is
    // being handled.
    if (!notice.isEmpty())
        env.ctx->dialogs->queueAnswer(Dialogs::Ok);
    QTest::mouseClick(ok ? f->Command1 : f->Command3, Qt::LeftButton);
    // Compares the whole list, so a second notice would fail as well as a missing or differently
    // worded one.
    QCOMPARE(env.ctx->dialogs->asked(), notice.isEmpty() ? QStringList() : QStringList{notice});
    QVERIFY(!env.ctx->dialogs->hasQueued());
    const QString code = ok ? box.text() : f->codeText();
    // Each cell opens with a tab and a TD tag, so counting these counts the cells.
    QCOMPARE(code.count(QStringLiteral("\t<TD>")), qsizetype(cells));
    // A table cut to the limit must still be closed properly, not broken off.
    QVERIFY(code.endsWith(QStringLiteral("</TABLE>\r\n")));
    // Check leaves the form open, so it is closed here; OK has already done that.
    if (!ok)
        f->close();
    QTRY_VERIFY(f.isNull());
}

// The displayed code and the inputs are made to differ, to show which of them OK uses: it builds
// afresh from the inputs.
void TstGuiTableForm::okAfterHideUsesCurrentInputs()
{
    TestEnv env;
    SrcBox box;
    QPointer<TableForm> f = TableForm::instance(*env.ctx, env.windows);
    f->setTarget(&box);
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QTest::mouseClick(f->Command3, Qt::LeftButton);
    f->Table[0]->setText(QStringLiteral("1"));
    f->Table[1]->setText(QStringLiteral("1"));
    f->DumyFrg->setChecked(false);
    // Escape hides the form without deleting it, so the changed inputs survive for the next show.
    QTest::keyClick(f->Table[2], Qt::Key_Escape);
    QVERIFY(!f->isVisible());
    QVERIFY(!f.isNull());
    // While a hidden form is still registered, instance returns that one and makes no second.
    QCOMPARE(TableForm::instance(*env.ctx, env.windows), f.data());
    f->show();
    QCOMPARE(f->Table[0]->text(), QStringLiteral("1"));
    QCOMPARE(f->codeText(), golden(QStringLiteral("table_initial.txt")));   // last shown code kept
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    // One row, one column and no filler, as typed before the hide, although the display still
    // showed the code for the first inputs.
    QCOMPARE(box.text(),
             QStringLiteral("<TABLE BORDER=4 WIDTH=100% BORDERCOLORLIGHT=\"#E0E0E0\" BORDERCOLORDARK=\"#808080\">\r\n"
                            "<TR>\r\n\t<TD>\r\n\t</TD>\r\n</TR>\r\n</TABLE>\r\n"));
}

// The box column is an index into Table: 0 rows, 1 columns, 2 border, 3 width. What decides is the
// leading number: "3abc" counts as 3 and stays as typed, while "abc", an empty box and "0.5" fall
// below one and become "1".
void TstGuiTableForm::validationLiftsBelowOne_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::newRow("rows 0") << 0 << "0" << "1";
    QTest::newRow("cols -3") << 1 << "-3" << "1";
    QTest::newRow("border empty") << 2 << "" << "1";
    QTest::newRow("width abc") << 3 << "abc" << "1";
    QTest::newRow("rows 0.5") << 0 << "0.5" << "1";
    QTest::newRow("rows 3abc stays") << 0 << "3abc" << "3abc";
    QTest::newRow("width 50px stays") << 3 << "50px" << "50px";
    QTest::newRow("cols 1 stays") << 1 << "1" << "1";
}

void TstGuiTableForm::validationLiftsBelowOne()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    TestEnv env;
    TableForm f(*env.ctx);
    f.show();
    // Without an active window the focus changes that trigger the validation would not arrive.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.Table[box]->setFocus();
    QTRY_VERIFY(f.Table[box]->hasFocus());
    f.Table[box]->setText(typed);
    QCOMPARE(f.Table[box]->text(), typed);   // nothing while typing
    // Leaving for a button validates; the focus still moves.
    f.Command3->setFocus();
    QTRY_VERIFY(f.Command3->hasFocus());
    QCOMPARE(f.Table[box]->text(), after);
}

void TstGuiTableForm::enteringBoxSelectsItsValue()
{
    TestEnv env;
    TableForm f(*env.ctx);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.Table[3]->setText(QStringLiteral("250"));
    // Moving the cursor drops any selection, so the one found later must come from entering the
    // box.
    f.Table[3]->setCursorPosition(0);
    f.Command3->setFocus();
    QTRY_VERIFY(f.Command3->hasFocus());
    // A line edit selects its content by itself when reached with Tab. With this reason it does
    // not, so the selection must be the form's doing.
    f.Table[3]->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(f.Table[3]->hasFocus());
    QCOMPARE(f.Table[3]->selectedText(), QStringLiteral("250"));
    QCOMPARE(f.Table[3]->selectionStart(), 0);
}

void TstGuiTableForm::switchesEnableTheirControls()
{
    TestEnv env;
    TableForm f(*env.ctx);
    f.show();
    clickButton(f.Check1);
    QVERIFY(!f.Check1->isChecked());
    QVERIFY(!f.Frame2->isEnabled());
    QVERIFY(!f.Bcolor[0]->isEnabled());
    QVERIFY(!f.Bcolor[1]->isEnabled());
    QVERIFY(!f.Picture1->isEnabled());
    // The tag closes straight after the width, which shows that both colour attributes are gone
    // and not just empty.
    QVERIFY(f.BuildTableCode().startsWith(QStringLiteral("<TABLE BORDER=4 WIDTH=100%>\r\n")));
    clickButton(f.Check1);
    QVERIFY(f.Frame2->isEnabled());
    QVERIFY(f.Bcolor[1]->isEnabled());

    clickButton(f.DumyFrg);
    QVERIFY(!f.dumy1[0]->isEnabled());
    QVERIFY(!f.dumy1[1]->isEnabled());
    QVERIFY(!f.BuildTableCode().contains(QStringLiteral("You write here")));
    clickButton(f.DumyFrg);
    QVERIFY(f.dumy1[0]->isEnabled());
    clickButton(f.dumy1[1]);
    // The two filler options exclude each other, so choosing the second clears the first.
    QVERIFY(!f.dumy1[0]->isChecked());
    QVERIFY(f.OptionWidth[0]->isChecked());   // another group is untouched
    // The lines are the TABLE tag, TR, TD and then the filler, so index 3 is the filler of the
    // first cell.
    QCOMPARE(f.BuildTableCode().split(QStringLiteral("\r\n")).value(3), QStringLiteral("\t<!--You write here 1-1 /-->"));
    clickButton(f.OptionWidth[1]);
    // The second width option drops the percent sign. The blank after 100 in the expected text is
    // what tells the two apart.
    QVERIFY(f.BuildTableCode().startsWith(QStringLiteral("<TABLE BORDER=4 WIDTH=100 BORDERCOLORLIGHT")));
}

void TstGuiTableForm::paletteTracksClickedSlotOnly()
{
    TestEnv env;
    TableForm f(*env.ctx);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QPoint red(0, 50);        // built-in palette: full red on row 50
    const QPoint white(5, 0);

    // Before any swatch was clicked nothing follows the mouse.
    QTest::mouseMove(f.Picture1, red);
    QTRY_COMPARE(f.Bcolor[0]->text(), QStringLiteral("#E0E0E0"));
    QCOMPARE(f.Bcolor[1]->text(), QStringLiteral("#808080"));

    // Clicking a swatch picks the slot that follows the mouse from then on.
    QTest::mouseClick(f.ColorPic[1], Qt::LeftButton);
    QCOMPARE(f.trackedSlot, 1);
    // Goes to white first so that the next step is a real move; the pointer was left on the red
    // spot earlier, and a move to the same place might send no event.
    QTest::mouseMove(f.Picture1, white);
    QTest::mouseMove(f.Picture1, red);
    QTRY_COMPARE(f.Bcolor[1]->text(), QStringLiteral("#FF0000"));
    // The swatch number keeps red in the lowest byte, so the text #FF0000 corresponds to 0x0000FF.
    QCOMPARE(swatchColor(f.ColorPic[1]), ColorNumber(0x0000FF));
    QCOMPARE(f.Bcolor[0]->text(), QStringLiteral("#E0E0E0"));

    // A press on the palette ends tracking; the colour stays as last tracked.
    QTest::mousePress(f.Picture1, Qt::LeftButton, {}, red);
    QTest::mouseRelease(f.Picture1, Qt::LeftButton, {}, red);
    QCOMPARE(f.trackedSlot, -1);
    QTest::mouseMove(f.Picture1, white);
    QCOMPARE(f.Bcolor[1]->text(), QStringLiteral("#FF0000"));
    // The tracked colour also reaches the generated code, in the dark attribute only.
    QVERIFY(f.BuildTableCode().startsWith(
        QStringLiteral("<TABLE BORDER=4 WIDTH=100% BORDERCOLORLIGHT=\"#E0E0E0\" BORDERCOLORDARK=\"#FF0000\">")));
}

void TstGuiTableForm::closeStoresSettingsAndNextLoadRestores()
{
    TestEnv env;
    {
        QPointer<TableForm> f = TableForm::instance(*env.ctx, env.windows);
        f->show();
        f->Table[0]->setText(QStringLiteral("5"));
        // Deliberately not a clean number, to show that the text is stored as typed.
        f->Table[1]->setText(QStringLiteral("3x"));
        // Set from code without the box ever being entered and left, so the lift to 1 does not
        // happen and "0" is what gets stored.
        f->Table[2]->setText(QStringLiteral("0"));
        f->Table[3]->setText(QStringLiteral("640"));
        clickButton(f->Check1);
        // Has to come before the filler switch is clicked off, because that disables both options
        // and a click would then do nothing.
        clickButton(f->dumy1[1]);
        clickButton(f->DumyFrg);
        clickButton(f->OptionWidth[1]);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        // Settings are written on unloading, so they are read only once the form is gone.
        QTRY_VERIFY(f.isNull());
    }
    SettingsStore &s = *env.ctx->settings;
    const QString sec = QStringLiteral("TableForm");
    QCOMPARE(s.get(sec, QStringLiteral("trows"), QString()), QStringLiteral("5"));
    QCOMPARE(s.get(sec, QStringLiteral("tcols"), QString()), QStringLiteral("3x"));
    QCOMPARE(s.get(sec, QStringLiteral("tborder"), QString()), QStringLiteral("0"));
    QCOMPARE(s.get(sec, QStringLiteral("twidth"), QString()), QStringLiteral("640"));
    // The two check boxes are stored as "0" when off, while the filler choice below is stored as
    // the word "False" when the second option is chosen.
    QCOMPARE(s.get(sec, QStringLiteral("tbordercolor"), QString()), QStringLiteral("0"));
    QCOMPARE(s.get(sec, QStringLiteral("tindumy"), QString()), QStringLiteral("0"));
    QCOMPARE(s.get(sec, QStringLiteral("tduty"), QString()), QStringLiteral("False"));

    // A new load (next start) restores them, enabled states included; width
    // unit and colours are not stored.
    auto ctx2 = env.makeContext();
    TableForm g(*ctx2);
    QCOMPARE(g.Table[0]->text(), QStringLiteral("5"));
    QCOMPARE(g.Table[1]->text(), QStringLiteral("3x"));
    QCOMPARE(g.Table[2]->text(), QStringLiteral("0"));
    QCOMPARE(g.Table[3]->text(), QStringLiteral("640"));
    QVERIFY(!g.Check1->isChecked());
    QVERIFY(!g.Frame2->isEnabled());
    QVERIFY(!g.DumyFrg->isChecked());
    // The second option is restored as chosen even though the pair is disabled; the two states are
    // independent.
    QVERIFY(!g.dumy1[0]->isEnabled());
    QVERIFY(g.dumy1[1]->isChecked());
    QVERIFY(g.OptionWidth[0]->isChecked());
}

// Only unloading stores the settings. Hiding the form and then deleting it must leave the file
// exactly as it was.
void TstGuiTableForm::escapeThenExitStoresNothing()
{
    TestEnv env;
    env.ctx->settings->put(QStringLiteral("TableForm"), QStringLiteral("trows"), QStringLiteral("7"));
    // Written out now, so that the bytes read next already contain the 7 and serve as the
    // baseline.
    env.ctx->settings->sync();
    const QByteArray before = readBytes(env.configFile);
    // A plain pointer is enough, since the form is hidden, not closed, and the test deletes it
    // itself.
    auto *f = TableForm::instance(*env.ctx, env.windows);
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QCOMPARE(f->Table[0]->text(), QStringLiteral("7"));
    f->Table[0]->setText(QStringLiteral("9"));
    QTest::keyClick(f->Table[1], Qt::Key_Escape);
    QVERIFY(!f->isVisible());
    // The program ends without unloading the dialog.
    delete f;
    // Flushes anything the form might have put on its way out; without this an unwanted write
    // could still be pending and the comparison would miss it.
    env.ctx->settings->sync();
    // The whole file is compared, so a change to any setting is noticed, not just to the row
    // count.
    QCOMPARE(readBytes(env.configFile), before);
    QCOMPARE(env.ctx->settings->get(QStringLiteral("TableForm"), QStringLiteral("trows"), QString()), QStringLiteral("7"));
}

void TstGuiTableForm::instanceRegistersInContext()
{
    TestEnv env;
    QVERIFY(env.windows.tableFormWin.isNull());
    TableForm *f = TableForm::instance(*env.ctx, env.windows);
    QCOMPARE(env.windows.tableFormWin.data(), f);
    QCOMPARE(TableForm::instance(*env.ctx, env.windows), f);
    // instance builds and registers the form but leaves showing it to the caller.
    QVERIFY(!f->isVisible());
    // Closing unloads the form even though it was never shown.
    f->close();
    QTRY_VERIFY(env.windows.tableFormWin.isNull());
    // With the registry empty again, instance must build a new form.
    QVERIFY(TableForm::instance(*env.ctx, env.windows) != nullptr);
    // This second form is never closed, so the test deletes it itself.
    delete env.windows.tableFormWin.data();
}

QTEST_MAIN(TstGuiTableForm)
#include "tst_gui_tableform.moc"
