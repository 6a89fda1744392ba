// The main window's palette pic1: hover to image1, tool tip and clipboard;
// click inserts the six digits; BASEPATERN.BMP replaces the picture and
// the dialogs copy it.
#include "generators/ColorText.h"
#include "generators/Palette.h"
#include "generators/TableForm.h"
#include "platform/Desktop.h"
#include "platform/SrcBox.h"
#include "testsupport.h"

#include <QHBoxLayout>
#include <QTest>

// Drives the main window's palette as a real user would, by pointer and click, and checks what
// reaches the label, the tool tip, the clipboard and the editor. Each test builds its own
// environment and host widget, so no palette state passes between them. The hover test runs once
// per data row; the other two cover hiding and replacing the picture.
class TstGuiPalette : public QObject
{
    Q_OBJECT
private slots:
    void hoverThenClickInsertsDigits_data();
    void hoverThenClickInsertsDigits();
    void showAndEscapeHide();
    void basepaternReplacesAndDialogsCopy();
};

void TstGuiPalette::hoverThenClickInsertsDigits_data()
{
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("digits");
    QTest::newRow("red at row 50, at the caret") << 0 << QPoint(0, 50) << "FF0000";
    QTest::newRow("white at the top, over a selection") << 2 << QPoint(60, 0) << "FFFFFF";
}

void TstGuiPalette::hoverThenClickInsertsDigits()
{
    QFETCH(int, selLength);
    QFETCH(QPoint, at);
    QFETCH(QString, digits);
    TestEnv env;
    QWidget win;
    auto *lay = new QHBoxLayout(&win);
    auto *box = new SrcBox(&win);
    auto *image1 = new QLabel(QStringLiteral("C"), &win);
    lay->addWidget(box);
    lay->addWidget(image1);
    auto *pic1 = new MainPalette(*env.ctx, box);
    pic1->setIndicator(image1);
    pic1->setTarget(box);
    QCOMPARE(swatchColor(image1), ColorNumber(0xC0FFFF));   // FFFFC0
    QVERIFY(pic1->isHidden());
    box->setText(QStringLiteral("ab12cd"));
    box->setSelStart(2);
    box->setSelLength(selLength);
    win.show();
    // An active window is needed for the focus check at the end, since hasFocus() is false in an
    // inactive one.
    QVERIFY(QTest::qWaitForWindowActive(&win));
    pic1->showPalette();
    QVERIFY(pic1->isVisible());

    // Moving elsewhere first makes the move to the tested point a real change of position.
    QTest::mouseMove(pic1, QPoint(30, 30));
    QTest::mouseMove(pic1, at);
    QTRY_COMPARE(pic1->toolTip(), QLatin1Char('#') + digits);
    QCOMPARE(ColorDigits(swatchColor(image1)), digits);
    QCOMPARE(env.ctx->desktop->clipboardText(), QLatin1Char('#') + digits);

    QTest::mouseClick(pic1, Qt::LeftButton, {}, at);
    QVERIFY(pic1->isHidden());
    // With selLength 2 the "12" is replaced, giving "abFFFFFFcd"; with 0 the digits go in before
    // it, giving "abFF000012cd". Either way the caret ends at 2 + 6 = 8.
    QCOMPARE(box->text(), QStringLiteral("ab") + digits + QStringLiteral("12cd").mid(selLength));
    QCOMPARE(box->selStart(), 8);
    QTRY_VERIFY(box->hasFocus());
}

void TstGuiPalette::showAndEscapeHide()
{
    TestEnv env;
    QWidget host;
    MainPalette pic1(*env.ctx, &host);
    QCOMPARE(pic1.size(), QSize(128, 77));
    QVERIFY(!pic1.hideIfVisible());
    pic1.showPalette();
    // The host is not shown yet, so isVisible() would still be false here; isVisibleTo() ignores
    // that.
    QVERIFY(pic1.isVisibleTo(&host));
    host.show();
    QVERIFY(pic1.hideIfVisible());
    QVERIFY(pic1.isHidden());
}

void TstGuiPalette::basepaternReplacesAndDialogsCopy()
{
    TestEnv env;
    QImage bmp(40, 20, QImage::Format_RGB888);
    bmp.fill(QColor(0x11, 0x22, 0x33));
    QVERIFY(bmp.save(env.programFolder + QStringLiteral("/basepatern.bmp"), "BMP"));
    QWidget host;
    MainPalette pic1(*env.ctx, &host);
    // The file already exists, yet the palette keeps its own picture until LoadPalettePicture() is
    // called.
    QCOMPARE(pic1.picture().size(), QSize(128, 77));
    pic1.LoadPalettePicture();
    QCOMPARE(pic1.size(), QSize(40, 20));
    // Red sits in the low byte, so RGB 11 22 33 reads as 0x332211.
    QCOMPARE(pic1.colorAt(QPoint(5, 5)), std::optional<ColorNumber>(0x332211));
    // Without a main window a dialog takes the same replacement.
    TableForm t(*env.ctx);
    QCOMPARE(t.Picture1->picture().size(), QSize(40, 20));
}

QTEST_MAIN(TstGuiPalette)
#include "tst_gui_palette.moc"
