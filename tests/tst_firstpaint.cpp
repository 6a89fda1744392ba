// The main window's first paint as one signal: told once, after the paint
// has had its round of events, or by the fallback when no paint comes.
#include "core/FirstPaint.h"

#include <QSignalSpy>
#include <QTest>

class TstFirstPaint : public QObject
{
    Q_OBJECT
private slots:
    void toldOnce_data();
    void toldOnce();
    void waitersRunOnceWhenDone();
};

void TstFirstPaint::toldOnce_data()
{
    QTest::addColumn<int>("paints");
    QTest::addColumn<int>("fallbackMs");   // -1: none armed
    QTest::newRow("one paint") << 1 << -1;
    QTest::newRow("several paints") << 3 << -1;
    QTest::newRow("a paint, then the fallback") << 1 << 20;
    QTest::newRow("no paint: the fallback") << 0 << 20;
}

void TstFirstPaint::toldOnce()
{
    QFETCH(int, paints);
    QFETCH(int, fallbackMs);
    FirstPaint first;
    QSignalSpy painted(&first, &FirstPaint::painted);
    if (fallbackMs >= 0)
        first.fallBackAfter(fallbackMs);
    for (int i = 0; i < paints; ++i)
        QCOMPARE(first.seen(), i == 0);
    // Not while the paint is still being drawn.
    QCOMPARE(painted.count(), 0);
    QVERIFY(!first.done());
    QTRY_COMPARE(painted.count(), 1);
    QVERIFY(first.done());
    // Whatever comes later (a paint, the fallback's time) tells nothing more.
    QVERIFY(!first.seen());
    QTest::qWait(fallbackMs + 30);
    QCOMPARE(painted.count(), 1);
}

void TstFirstPaint::waitersRunOnceWhenDone()
{
    FirstPaint first;
    int before = 0, after = 0, ofGone = 0;
    QObject receiver;
    first.whenDone(&receiver, [&] { ++before; });
    {
        QObject gone;
        first.whenDone(&gone, [&] { ++ofGone; });
    }
    first.seen();
    QCOMPARE(before, 0);
    QTRY_COMPARE(before, 1);
    // Asked for once it is done: at once.
    first.whenDone(&receiver, [&] { ++after; });
    QCOMPARE(after, 1);
    first.seen();
    first.fallBackAfter(0);
    QTest::qWait(20);
    QCOMPARE(before, 1);
    QCOMPARE(after, 1);
    QCOMPARE(ofGone, 0);
}

QTEST_GUILESS_MAIN(TstFirstPaint)
#include "tst_firstpaint.moc"
