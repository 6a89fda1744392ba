// The edit-control adapter: colour and font runs, the insertion format, and
// change notification (one per edit, none for formatting).
#include "srcboxtest.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

class TestSrcBoxFormats : public QObject
{
    Q_OBJECT

private slots:
    void formatRuns();
    void insertionFormat();
    void setTextTakesInsertionFormat();
    void changedCounts();
};

void TestSrcBoxFormats::formatRuns()
{
    SrcBox box;
    box.setText(QStringLiteral("<b>\r\nx</b>y"));   // 11 characters
    box.formatRange(0, 11, kBlue, QStringLiteral("MS UI Gothic"));
    box.formatRange(0, 3, kRed, QStringLiteral("Courier New"));   // "<b>"
    box.formatRange(6, 4, kRed, QStringLiteral("Courier New"));   // "</b>"
    QList<int> red;
    for (int i = 0; i < box.length(); ++i) {
        if (i == 3 || i == 4)
            continue;   // the break has no colour of its own to show
        const bool tag = i < 3 || (i >= 6 && i < 10);
        QCOMPARE(box.colorAt(i), tag ? kRed : kBlue);
        QCOMPARE(box.fontNameAt(i), tag ? QStringLiteral("Courier New") : QStringLiteral("MS UI Gothic"));
    }
    // A run that starts inside a CR LF pair starts after it.
    box.formatRange(4, 2, kGreen, QStringLiteral("Courier New"));
    QCOMPARE(box.colorAt(5), kGreen);
    QCOMPARE(box.colorAt(6), kRed);
    // Formats never carry a point size: the control's size scales all text.
    box.setFontSize(20);
    QCOMPARE(box.fontSize(), 20.0);
    QTextCursor c(box.document());
    c.setPosition(1);
    QVERIFY(!c.charFormat().hasProperty(QTextFormat::FontPointSize));
    QCOMPARE(box.text(), QStringLiteral("<b>\r\nx</b>y"));
}

void TestSrcBoxFormats::insertionFormat()
{
    SrcBox box;
    showBlueAb(box);
    box.setSelColor(kRed);
    box.setSelFontName(QStringLiteral("Courier New"));
    QCOMPARE(box.colorAt(0), kBlue);   // an empty selection formats nothing
    QTest::keyClick(&box, 'x');
    QCOMPARE(box.text(), QStringLiteral("axb"));
    QCOMPARE(box.colorAt(1), kRed);
    QCOMPARE(box.fontNameAt(1), QStringLiteral("Courier New"));
    QCOMPARE(box.colorAt(2), kBlue);

    // replaceSel takes the insertion format too.
    box.setSelStart(3);
    box.setSelColor(kGreen);
    box.replaceSel(QStringLiteral("<BR>"));
    for (int i = 3; i < 7; ++i)
        QCOMPARE(box.colorAt(i), kGreen);

    // With a selection the colour formats it, and the replacing text follows.
    box.setSelStart(0);
    box.setSelLength(2);
    box.setSelColor(kGreen);
    QCOMPARE(box.colorAt(0), kGreen);
    QCOMPARE(box.colorAt(1), kGreen);
    box.replaceSel(QStringLiteral("Q"));
    QCOMPARE(box.colorAt(0), kGreen);

    // The control's font name goes to the text typed next.
    box.setSelStart(box.length());
    box.setFontName(QStringLiteral("IPAGothic"));
    QCOMPARE(box.fontName(), QStringLiteral("IPAGothic"));
    QTest::keyClick(&box, 'z');
    QCOMPARE(box.fontNameAt(box.length() - 1), QStringLiteral("IPAGothic"));
}

void TestSrcBoxFormats::setTextTakesInsertionFormat()
{
    // How a page is opened: clear, select, format the insertion, put text in.
    SrcBox box;
    box.setText(QStringLiteral("old"));
    box.setText(QString());
    box.setSelStart(0);
    box.setSelLength(1);
    box.setSelFontName(QStringLiteral("MS UI Gothic"));
    box.setSelColor(kBlue);
    box.setText(QStringLiteral("<p>\r\n\r\nx"));
    for (int i = 0; i < box.length(); ++i) {
        QCOMPARE(box.colorAt(i), kBlue);
        QCOMPARE(box.fontNameAt(i), QStringLiteral("MS UI Gothic"));
    }
    QCOMPARE(box.selStart(), 0);
}

void TestSrcBoxFormats::changedCounts()
{
    TestBox box;
    box.show();
    box.setFocus();
    QSignalSpy spy(&box, &SrcBox::changed);

    box.setText(QStringLiteral("<p>ab</p>\r\ncd"));
    QCOMPARE(spy.count(), 1);

    box.setSelStart(box.length());
    QTest::keyClicks(&box, QStringLiteral("xyz"));
    QCOMPARE(spy.count(), 4);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(spy.count(), 5);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(spy.count(), 6);

    // Typing over a selection of the same length is still one edit.
    box.setSelStart(3);
    box.setSelLength(1);
    QTest::keyClick(&box, 'Q');
    QCOMPARE(spy.count(), 7);

    box.replaceSel(QStringLiteral("1\r\n2"));
    QCOMPARE(spy.count(), 8);
    box.setSelStart(0);
    box.setSelLength(3);
    box.replaceSel(QStringLiteral("<P>"));   // same length, other text
    QCOMPARE(spy.count(), 9);

    // Formatting is no edit, one call or a whole batch.
    const int before = spy.count();
    box.formatRange(0, box.length(), kRed, QStringLiteral("Courier New"));
    box.setSelStart(0);
    box.setSelLength(3);
    box.setSelColor(kBlue);
    box.setSelFontName(QStringLiteral("MS UI Gothic"));
    box.setSelStart(2);
    box.setSelColor(kGreen);
    box.setFontName(QStringLiteral("Courier New"));
    box.beginFormatBatch();
    for (int i = 0; i + 2 < box.length(); i += 3)
        box.formatRange(i, 2, i % 2 ? kRed : kBlue, QStringLiteral("MS UI Gothic"));
    box.endFormatBatch();
    box.setFontSize(18);
    box.setBackColor(kGreen);
    QCOMPARE(spy.count(), before);

    // A paste is one edit.
    QMimeData md;
    md.setText(QStringLiteral("p\r\nq"));
    box.insertFromMimeData(&md);
    QCOMPARE(spy.count(), before + 1);
}

QTEST_MAIN(TestSrcBoxFormats)
#include "tst_gui_srcbox_formats.moc"
