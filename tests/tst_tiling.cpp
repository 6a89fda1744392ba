// Window arrangement of the main and preview windows, as pure geometry in
// twips (outer rectangles).
#include "core/FormPlacement.h"
#include "core/TileGeometry.h"

#include <QTest>

// Checks the arithmetic that places the preview window relative to the main window: Tile for the
// three arrangements, in twips, and BesidePlacement for a first placement, in pixels. Each table
// row gives the rectangles before and the ones expected after, and the test slot makes a single
// call and compares. Nothing is shown on a screen. The declarations here let the two types travel
// through the table's columns, and the toString below lets a failed comparison print a rectangle's
// numbers.
Q_DECLARE_METATYPE(TwipsRect)
Q_DECLARE_METATYPE(TileKind)

namespace QTest {
// Has to be declared before the first QCOMPARE of two TwipsRect values, or that comparison would
// be built without it.
template<>
char *toString(const TwipsRect &r)
{
    // QCOMPARE frees the text with delete[], and the Latin-1 bytes die at the end of this
    // statement, so a copy made by qstrdup is returned.
    return qstrdup(QStringLiteral("{left %1, top %2, width %3, height %4}")
                       .arg(r.left).arg(r.top).arg(r.width).arg(r.height).toLatin1().constData());
}
}

class TstTiling : public QObject
{
    Q_OBJECT
private slots:
    void tile_data();
    void tile();
    void besidePlacement_data();
    void besidePlacement();
};

// A new user's preview beside the main window (pixels).
void TstTiling::besidePlacement_data()
{
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1280, 1024);
    QTest::newRow("room to the right: right of it, at its top")
        << QRect(7, 7, 560, 560) << QSize(402, 533) << screen << QPoint(567, 7);
    // 878 + 402 = 1280: touching the screen's right edge still counts as room.
    QTest::newRow("exactly fits to the right") << QRect(0, 0, 878, 500) << QSize(402, 533) << screen << QPoint(878, 0);
    // To the right it would end at 1100 + 402 = 1502, past 1280. Below, 410 + 533 = 943 is within
    // 1024.
    QTest::newRow("no room to the right: below it, at its left")
        << QRect(100, 10, 1000, 400) << QSize(402, 533) << screen << QPoint(100, 410);
    // Below it would end at 910 + 533 = 1443, past 1024. The left is then 1280 - 402 = 878 and the
    // top stays the main window's 10, so the two overlap.
    QTest::newRow("room on neither side: as far right as the screen allows")
        << QRect(100, 10, 1000, 900) << QSize(402, 533) << screen << QPoint(878, 10);
    // The right limit is 1280 + 1920 = 3200, not 1920, so 1800 + 402 = 2202 fits.
    QTest::newRow("a second screen to the right of the first")
        << QRect(1300, 50, 500, 500) << QSize(402, 533) << QRect(1280, 0, 1920, 1080) << QPoint(1800, 50);
}

void TstTiling::besidePlacement()
{
    QFETCH(QRect, main);
    QFETCH(QSize, outer);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(BesidePlacement(main, outer, available), expected);
}

void TstTiling::tile_data()
{
    QTest::addColumn<TileKind>("kind");
    QTest::addColumn<TwipsRect>("main");
    QTest::addColumn<TwipsRect>("preview");
    QTest::addColumn<double>("screenW");
    QTest::addColumn<double>("screenH");
    QTest::addColumn<TwipsRect>("expMain");
    QTest::addColumn<TwipsRect>("expPreview");

    // A 1024 x 768 screen at 15 twips per pixel.
    const double W = 15360, H = 11520;

    QTest::newRow("V: halves of the screen, preview under main at its left, widths kept")
        << TileKind::ShowV << TwipsRect{100, 200, 9000, 8000} << TwipsRect{5000, 300, 6000, 7000} << W << H
        << TwipsRect{100, 0, 9000, 5760} << TwipsRect{100, 5760, 6000, 5760};
    // Twips are kept as doubles: 11535 / 2 = 5767.5 for each half, with no rounding that would
    // leave a gap or an overlap.
    QTest::newRow("V: odd screen height splits into halves with a fraction")
        << TileKind::ShowV << TwipsRect{0, 0, 8000, 100} << TwipsRect{0, 0, 100, 100} << W << 11535.0
        << TwipsRect{0, 0, 8000, 5767.5} << TwipsRect{0, 5767.5, 100, 5767.5};
    QTest::newRow("V: main window off-screen to the left keeps its left for both")
        << TileKind::ShowV << TwipsRect{-3000, 9000, 8000, 9000} << TwipsRect{200, 200, 5000, 5000} << W << H
        << TwipsRect{-3000, 0, 8000, 5760} << TwipsRect{-3000, 5760, 5000, 5760};

    // The preview's left is 15360 - 6000 = 9360 and the main window's 9360 - 5000 = 4360. Both get
    // the main window's top.
    QTest::newRow("H: fits, main ends where the preview begins at the right edge")
        << TileKind::ShowH << TwipsRect{1000, 500, 5000, 8000} << TwipsRect{0, 0, 6000, 7000} << W << H
        << TwipsRect{4360, 500, 5000, 8000} << TwipsRect{9360, 500, 6000, 7000};
    // 9360 - 12000 is negative, so the main window starts at 0 and its width becomes the 9360 left
    // of the preview.
    QTest::newRow("H: main too wide goes to the left edge and narrows to the preview")
        << TileKind::ShowH << TwipsRect{2000, 700, 12000, 8000} << TwipsRect{100, 100, 6000, 7000} << W << H
        << TwipsRect{0, 700, 9360, 8000} << TwipsRect{9360, 700, 6000, 7000};
    // The preview starts at 15360 - 9000 = 6360, but the main window narrows only to 8000, so they
    // overlap by 1640.
    QTest::newRow("H: narrowing stops at the main window's minimum width")
        << TileKind::ShowH << TwipsRect{0, 0, 12000, 8000} << TwipsRect{0, 0, 9000, 7000} << W << H
        << TwipsRect{0, 0, 8000, 8000} << TwipsRect{6360, 0, 9000, 7000};
    QTest::newRow("H: main exactly reaching the left edge is left as it is")
        << TileKind::ShowH << TwipsRect{500, 300, 9360, 8000} << TwipsRect{0, 0, 6000, 7000} << W << H
        << TwipsRect{0, 300, 9360, 8000} << TwipsRect{9360, 300, 6000, 7000};
    // Right alignment is kept even when it pushes the left edge out: 15360 - 20000 = -4640.
    QTest::newRow("H: preview wider than the screen")
        << TileKind::ShowH << TwipsRect{0, 0, 8000, 8000} << TwipsRect{0, 0, 20000, 7000} << W << H
        << TwipsRect{0, 0, 8000, 8000} << TwipsRect{-4640, 0, 20000, 7000};

    QTest::newRow("Z: preview 300 right and below, sizes kept")
        << TileKind::ShowZ << TwipsRect{1000, 2000, 9000, 8000} << TwipsRect{7000, 7000, 6000, 5000} << W << H
        << TwipsRect{1000, 2000, 9000, 8000} << TwipsRect{1300, 2300, 6000, 5000};
    // The offset is added without pulling anything back on screen: -500 + 300 = -200 and -100 +
    // 300 = 200.
    QTest::newRow("Z: main window partly off-screen")
        << TileKind::ShowZ << TwipsRect{-500, -100, 9000, 8000} << TwipsRect{0, 0, 6000, 5000} << W << H
        << TwipsRect{-500, -100, 9000, 8000} << TwipsRect{-200, 200, 6000, 5000};
}

void TstTiling::tile()
{
    QFETCH(TileKind, kind);
    QFETCH(TwipsRect, main);
    QFETCH(TwipsRect, preview);
    QFETCH(double, screenW);
    QFETCH(double, screenH);
    QFETCH(TwipsRect, expMain);
    QFETCH(TwipsRect, expPreview);

    const TilePair out = Tile(kind, TilePair{main, preview}, screenW, screenH, kMainMinWidth);
    QCOMPARE(out.main, expMain);
    QCOMPARE(out.preview, expPreview);
}

QTEST_GUILESS_MAIN(TstTiling)
#include "tst_tiling.moc"
