// The framed-text dialog: code, OK into the editor, the palette shown by a
// swatch, and its placement rule.
#include "generators/ColorText.h"
#include "generators/WAKUform.h"
#include "platform/SettingsStore.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"
#include "platform/Vb.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

// Works the framed-text dialog with mouse and keys and compares its code, its colours and its
// stored placement with expected values. Code is composed from the current state of the controls.
// The palette writes to whichever swatch was clicked last, whose index is kept in trackedSlot. The
// form reads its placement from the settings when it is built and writes it back on a close, so
// the tests seed the settings before construction and read them after closing. OK and close both
// end the form's life, which the tests follow through guarded pointers.
static QString golden(const QString &name)
{
    QFile f(QStringLiteral(QUILLON_TEST_DIR "/data/generators/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Presses 6 pixels from the left edge at mid height, because check boxes and radio buttons need
// not react in the empty space to the right of their label.
static void clickButton(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

class TstGuiWakuForm : public QObject
{
    Q_OBJECT
private slots:
    void initialState();
    void checkComposesFromControls();
    void okInsertsFreshCodeOverEditedBox_data();
    void okInsertsFreshCodeOverEditedBox();
    void paletteShownBySwatchHiddenByClick();
    void placementRule_data();
    void placementRule();
    void closeStoresPlacementEscapeDoesNot();
};

void TstGuiWakuForm::initialState()
{
    TestEnv env;
    WAKUform f(*env.ctx);
    QCOMPARE(f.windowTitle(), QStringLiteral("囲み枠"));
    QVERIFY(f.windowFlags() & Qt::Tool);
    QCOMPARE(f.Table[3]->text(), QStringLiteral("100"));
    QCOMPARE(f.Table[2]->text(), QStringLiteral("4"));
    QVERIFY(f.OptionWidth[0]->isChecked());
    QVERIFY(f.Option1[1]->isChecked());
    QCOMPARE(f.Frame1->title(), QStringLiteral("枠幅"));
    QCOMPARE(f.Frame2->title(), QStringLiteral("枠線"));
    const QString caps[3] = {QStringLiteral("#0000FF"), QStringLiteral("#C000C0"), QStringLiteral("#FFFFE0")};
    // A ColorNumber holds blue in its high byte and red in its low one, the reverse of the
    // caption: "#FFFFE0" is 0xE0FFFF. "#C000C0" reads the same both ways and so says nothing about
    // the order.
    const ColorNumber cols[3] = {0xFF0000, 0xC000C0, 0xE0FFFF};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(f.Bcolor[i]->text(), caps[i]);
        QCOMPARE(swatchColor(f.ColorPic[i]), cols[i]);
        QCOMPARE(f.ColorPic[i]->toolTip(), QStringLiteral("ClickToPicColor"));
    }
    QVERIFY(f.Check1->isChecked());
    QVERIFY(f.Check2->isChecked());
    QCOMPARE(f.Check2->text(), QStringLiteral("整形済み〈PRE〉"));
    QVERIFY(f.DumyFrg->isChecked());
    QVERIFY(f.Picture1->isHidden());
    // The value -1 means that no swatch has been clicked yet. Afterwards it is an index into
    // ColorPic and Bcolor.
    QCOMPARE(f.trackedSlot, -1);
    QVERIFY(f.Text1->toPlainText().isEmpty());
}

void TstGuiWakuForm::checkComposesFromControls()
{
    TestEnv env;
    WAKUform f(*env.ctx);
    f.show();
    QTest::mouseClick(f.Command3, Qt::LeftButton);
    QCOMPARE(f.codeText(), golden(QStringLiteral("frame_initial.txt")));
    // Flips five controls away from their defaults and composes again. Taken together, the width
    // loses its percent sign, a single BORDERCOLOR replaces the light and dark pair, BGCOLOR goes,
    // and the cell holds only a line break.
    clickButton(f.Option1[0]);
    clickButton(f.Check2);
    clickButton(f.DumyFrg);
    clickButton(f.OptionWidth[1]);
    clickButton(f.Check1);
    QTest::mouseClick(f.Command3, Qt::LeftButton);
    QCOMPARE(f.codeText(), QStringLiteral("<TABLE BORDER=4 WIDTH=100 BORDERCOLOR=\"#0000FF\"><TR><TD>\r\n</TD></TR></TABLE>\r\n"));
}

// Position 4 in "12\r\nXYZ" lies just before the X, as the line break takes two places. A length
// of 3 replaces XYZ, while 0 leaves it standing after the inserted code.
void TstGuiWakuForm::okInsertsFreshCodeOverEditedBox_data()
{
    QTest::addColumn<int>("selLength");
    QTest::newRow("replaces the selection") << 3;
    QTest::newRow("inserts at the caret") << 0;
}

void TstGuiWakuForm::okInsertsFreshCodeOverEditedBox()
{
    QFETCH(int, selLength);
    TestEnv env;
    SrcBox box;
    box.setText(QStringLiteral("12\r\nXYZ"));
    box.setSelStart(4);
    box.setSelLength(selLength);
    QPointer<WAKUform> f = WAKUform::instance(*env.ctx, env.windows);
    QCOMPARE(env.windows.wakuFormWin.data(), f.data());
    f->setTarget(&box);
    f->show();
    // OK composes anew from the controls, so this text must not reach the editor.
    f->Text1->setPlainText(QStringLiteral("edited by hand"));
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    const QString code = golden(QStringLiteral("frame_initial.txt"));
    QCOMPARE(box.text(), QStringLiteral("12\r\n") + code + QStringLiteral("XYZ").mid(selLength));
    // The caret ends right behind the inserted code, whether or not a selection was replaced.
    QCOMPARE(box.selStart(), 4 + int(code.size()));
    // Runs the event loop while waiting, since the form may be deleted only after the click has
    // returned.
    QTRY_VERIFY(f.isNull());
    QVERIFY(env.windows.wakuFormWin.isNull());
}

void TstGuiWakuForm::paletteShownBySwatchHiddenByClick()
{
    TestEnv env;
    WAKUform f(*env.ctx);
    f.show();
    // Mouse moves need a window that is really on screen before they can be relied on to reach the
    // palette.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTest::mouseClick(f.ColorPic[2], Qt::LeftButton);
    QCOMPARE(f.trackedSlot, 2);
    QVERIFY(f.Picture1->isVisible());
    QVERIFY(f.rect().contains(QRect(f.Picture1->pos(), f.Picture1->size())));
    // Moving somewhere else first makes the next move a real change of position, wherever the
    // pointer was before. The colour follows the pointer without a click.
    QTest::mouseMove(f.Picture1, QPoint(3, 3));
    QTest::mouseMove(f.Picture1, QPoint(0, 50));
    QTRY_COMPARE(f.Bcolor[2]->text(), QStringLiteral("#FF0000"));
    QCOMPARE(swatchColor(f.ColorPic[2]), ColorNumber(0x0000FF));
    // This click only puts the palette away, and the colour picked by hovering stays.
    QTest::mouseClick(f.Picture1, Qt::LeftButton, {}, QPoint(0, 50));
    QVERIFY(f.Picture1->isHidden());
    QCOMPARE(f.trackedSlot, 2);   // hiding does not end tracking

    // Another swatch shows it again and becomes the tracked one.
    QTest::mouseClick(f.ColorPic[0], Qt::LeftButton);
    QCOMPARE(f.trackedSlot, 0);
    QVERIFY(f.Picture1->isVisible());
    QTest::mouseMove(f.Picture1, QPoint(127, 0));
    QTRY_COMPARE(f.Bcolor[0]->text(), QStringLiteral("#FFFFFF"));
    // Slot 2 keeps its red, as hovering now changes slot 0 alone. The tag below shows where each
    // slot goes: 0 is the light border, 1 the dark border and 2 the background.
    QCOMPARE(f.Bcolor[2]->text(), QStringLiteral("#FF0000"));
    QVERIFY(f.BuildFrameCode().startsWith(QStringLiteral(
        "<TABLE BORDER=4 WIDTH=100% BORDERCOLORLIGHT=\"#FFFFFF\" BORDERCOLORDARK=\"#C000C0\" BGCOLOR=\"#FF0000\">")));
}

// Sizes are in twips. A stored width below 9330 discards the stored height as well, so 8000 x 4000
// becomes 9330 x 2640 even though 4000 is the larger height. At exactly 9330 both stored values
// hold.
void TstGuiWakuForm::placementRule_data()
{
    QTest::addColumn<QString>("storedWidth");
    QTest::addColumn<QString>("storedHeight");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::newRow("nothing stored: 9330 x 2640") << "" << "" << 9330.0 << 2640.0;
    QTest::newRow("width 8000: both forced") << "8000" << "4000" << 9330.0 << 2640.0;
    QTest::newRow("width exactly 9330 keeps height 4005") << "9330" << "4005" << 9330.0 << 4005.0;
}

void TstGuiWakuForm::placementRule()
{
    QFETCH(QString, storedWidth);
    QFETCH(QString, storedHeight);
    QFETCH(double, width);
    QFETCH(double, height);
    TestEnv env;
    // An empty row writes nothing, so the form meets absent keys and not empty strings. The values
    // must be in place before the form is constructed, because its geometry is checked without
    // showing it.
    if (!storedWidth.isEmpty()) {
        env.ctx->settings->put(QStringLiteral("WAKUform"), QStringLiteral("width"), storedWidth);
        env.ctx->settings->put(QStringLiteral("WAKUform"), QStringLiteral("height"), storedHeight);
    }
    WAKUform f(*env.ctx);
    QCOMPARE(f.frameGeometry().width(), Twips::toPxX(width));
    QCOMPARE(f.frameGeometry().height(), Twips::toPxY(height));
}

void TstGuiWakuForm::closeStoresPlacementEscapeDoesNot()
{
    TestEnv env;
    const QString sec = QStringLiteral("WAKUform");
    auto *f = WAKUform::instance(*env.ctx, env.windows);
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f));
    // Escape hides the form without closing it for good: the same object is shown again below, and
    // the fallback "none" proves that no width was written.
    QTest::keyClick(f->Table[2], Qt::Key_Escape);
    QVERIFY(!f->isVisible());
    QCOMPARE(env.ctx->settings->get(sec, QStringLiteral("width"), QStringLiteral("none")), QStringLiteral("none"));
    f->show();
    f->move(150, 90);
    QCOMPARE(f->frameGeometry().width(), Twips::toPxX(9330));   // outer, frame included
    // Copied before the close, because the form is gone once the registry's pointer is null.
    const QRect outer = f->frameGeometry();
    f->close();
    QTRY_VERIFY(env.windows.wakuFormWin.isNull());
    QCOMPARE(Vb::Val(env.ctx->settings->get(sec, QStringLiteral("width"), QString())), Twips::fromPxX(outer.width()));
    QCOMPARE(Vb::Val(env.ctx->settings->get(sec, QStringLiteral("height"), QString())), Twips::fromPxY(outer.height()));
    // move() places the outer frame, so the stored left and top correspond to 150 and 90 pixels
    // without any allowance for the border.
    QCOMPARE(Vb::Val(env.ctx->settings->get(sec, QStringLiteral("left"), QString())), Twips::fromPxX(150));
    QCOMPARE(Vb::Val(env.ctx->settings->get(sec, QStringLiteral("top"), QString())), Twips::fromPxY(90));
}

QTEST_MAIN(TstGuiWakuForm)
#include "tst_gui_wakuform.moc"
