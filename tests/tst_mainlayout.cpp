// The main window's arithmetic as numbers: where its controls go for a size
// of the window, and the smallest size it keeps.
#include "core/MainLayout.h"

#include <QTest>

// Feeds plain numbers to the two layout functions and compares the sizes and positions they
// return, so no window is needed. layOutMain places the editor, the bar and the list from the
// outer width and the client height. atLeastMinimum raises a client size to the smallest one
// allowed. Each test takes its rows from the data function of the same name.
class TestMainLayout : public QObject
{
    Q_OBJECT
private slots:
    void layout_data()
    {
        QTest::addColumn<int>("outerWidth");
        QTest::addColumn<int>("clientHeight");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<QSize>("editor");
        QTest::addColumn<QPoint>("frame1");
        QTest::addColumn<QPoint>("list1");
        // Frame1 500 x 17, List1 64 high, the editor at y 0, margins 10, 13, 2.
        QTest::newRow("design size") << 622 << 560 << false << QSize(612, 541) << QPoint(109, 543) << QPoint(0, 496);
        QTest::newRow("narrower than the bar: the bar goes left of 0") << 400 << 300 << false << QSize(390, 281)
                                                                       << QPoint(-113, 283) << QPoint(0, 236);
        // Here 10 - 17 - 2 gives -9, which is raised to 0. The positions are not limited and do go
        // negative.
        QTest::newRow("too low for the editor: height 0, not below") << 622 << 10 << false << QSize(612, 0)
                                                                     << QPoint(109, -7) << QPoint(0, -54);
        // The editor keeps the height passed in, 77. The two points are placeholders, as the test
        // skips them when nothing moved.
        QTest::newRow("minimized: only the editor's width") << 622 << 0 << true << QSize(612, 77) << QPoint() << QPoint();
    }

    void layout()
    {
        QFETCH(int, outerWidth);
        QFETCH(int, clientHeight);
        QFETCH(bool, minimized);
        MainLayoutIn in;
        in.outerWidth = outerWidth;
        in.clientHeight = clientHeight;
        in.frame1 = QSize(500, 17);
        in.list1Height = 64;
        in.editorTop = 0;
        in.editorHeight = 77;
        in.minimized = minimized;
        in.editorRightMargin = 10;
        in.frame1RightMargin = 13;
        in.editorBottomGap = 2;
        const MainLayoutOut out = layOutMain(in);
        QTEST(out.editor, "editor");
        QCOMPARE(out.moved, !minimized);
        if (out.moved) {
            QTEST(out.frame1, "frame1");
            QTEST(out.list1, "list1");
        }
    }

    void minimum_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QSize>("expected");
        // Outer minimum 533 x 133, the frame adding 8 x 30.
        QTest::newRow("large enough") << QSize(800, 600) << QSize(800, 600);
        QTest::newRow("too narrow") << QSize(402, 600) << QSize(525, 600);
        QTest::newRow("too low") << QSize(800, 50) << QSize(800, 103);
        QTest::newRow("exactly the minimum") << QSize(525, 103) << QSize(525, 103);
    }

    void minimum()
    {
        QFETCH(QSize, client);
        QTEST(atLeastMinimum(client, QSize(8, 30), QSize(533, 133)), "expected");
    }
};

QTEST_GUILESS_MAIN(TestMainLayout)
#include "tst_mainlayout.moc"
