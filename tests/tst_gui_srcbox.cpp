// The edit-control adapter over the real QPlainTextEdit: CR LF positions,
// formats, change notification, plain-text paste and drop, key codes.
#include "platform/Codec.h"
#include "platform/SrcBox.h"
#include "testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {
const QString kLines = QStringLiteral("ab\r\ncd\r\n\r\nef");   // length 12
const ColorNumber kRed = 0x0000FF;
const ColorNumber kBlue = 0xFF0000;
const ColorNumber kGreen = 0x00FF00;

// Reaches the protected mime hooks the way a paste or a drop does.
class TestBox : public SrcBox
{
public:
    using SrcBox::canInsertFromMimeData;
    using SrcBox::insertFromMimeData;
};
}

class TestSrcBox : public QObject
{
    Q_OBJECT

private slots:
    void setTextBreaks_data();
    void setTextBreaks();
    void selectionRoundTrip_data();
    void selectionRoundTrip();
    void replaceSelAcrossBreak();
    void find_data();
    void find();
    void textBefore_data();
    void textBefore();
    void textRange_data();
    void textRange();
    void readingColouredAndLongLines_data();
    void readingColouredAndLongLines();
    void formatRuns();
    void insertionFormat();
    void setTextTakesInsertionFormat();
    void changedCounts();
    void pasteBringsPlainText();
    void keyCodes_data();
    void keyCodes();
    void keyPressCancelAndReplace();
    void inputMethodCommit();
    void spanSelect_data();
    void spanSelect();
    void manualDrop();
    void replaceAllKeepsUnchangedFormats();
    void loadFile_data();
    void loadFile();
    void caretRect();

private:
    static QString joined(const QList<int> &v)
    {
        QStringList s;
        for (int x : v)
            s << QString::number(x);
        return s.join(u',');
    }
};

void TestSrcBox::setTextBreaks_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("crlf") << kLines << kLines;
    QTest::newRow("lone lf") << QStringLiteral("ab\ncd\n\nef") << kLines;
    QTest::newRow("lone cr") << QStringLiteral("ab\rcd\r\ref") << kLines;
    QTest::newRow("mixed, cr then crlf") << QStringLiteral("a\r\r\nb\n") << QStringLiteral("a\r\n\r\nb\r\n");
    QTest::newRow("japanese") << QStringLiteral(u"日本\n語") << QStringLiteral(u"日本\r\n語");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("nbsp kept") << QStringLiteral(u"a\u00A0b") << QStringLiteral(u"a\u00A0b");
    QTest::newRow("separators and frame markers")
        << QStringLiteral(u"a\u2029b\uFDD0c\uFDD1d\u2028e") << QStringLiteral(u"a\r\nb\r\nc\r\nd\u2028e");
    const QString kept = QStringLiteral(u"\u0000\u0001\u001A\t") + QChar(0xDC80) + QChar(0xDCFF);
    QTest::newRow("controls and escapes kept") << kept << kept;
    QTest::newRow("ends in a lone cr") << QStringLiteral("ab\r") << QStringLiteral("ab\r\n");
}

void TestSrcBox::setTextBreaks()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    SrcBox box;
    box.setText(in);
    QCOMPARE(box.text(), out);
    QCOMPARE(box.length(), int(out.size()));
    QCOMPARE(SrcBox::textAsStored(in), out);
    // Appended slices add up to the same text.
    box.setText(QStringLiteral("x\r\n"));
    box.appendText(in);
    QCOMPARE(box.text(), QStringLiteral("x\r\n") + out);
}

void TestSrcBox::selectionRoundTrip_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("len");
    QTest::addColumn<int>("gotStart");
    QTest::addColumn<int>("gotLen");
    QTest::addColumn<QString>("sel");
    QTest::newRow("first line") << 0 << 2 << 0 << 2 << "ab";
    QTest::newRow("the break itself") << 2 << 2 << 2 << 2 << "\r\n";
    QTest::newRow("second line") << 4 << 2 << 4 << 2 << "cd";
    QTest::newRow("across one break") << 1 << 4 << 1 << 4 << "b\r\nc";
    QTest::newRow("empty line, two breaks") << 6 << 4 << 6 << 4 << "\r\n\r\n";
    QTest::newRow("last line") << 10 << 2 << 10 << 2 << "ef";
    QTest::newRow("length past the end") << 10 << 5 << 10 << 2 << "ef";
    QTest::newRow("start inside pair is after it") << 3 << 0 << 4 << 0 << "";
    QTest::newRow("start inside pair, length kept") << 3 << 2 << 4 << 2 << "cd";
    QTest::newRow("end inside pair takes the pair") << 2 << 1 << 2 << 2 << "\r\n";
    QTest::newRow("inside second empty pair") << 9 << 1 << 10 << 1 << "e";
    QTest::newRow("at the end") << 12 << 0 << 12 << 0 << "";
    QTest::newRow("past the end") << 40 << 3 << 12 << 0 << "";
}

void TestSrcBox::selectionRoundTrip()
{
    QFETCH(int, start);
    QFETCH(int, len);
    QFETCH(int, gotStart);
    QFETCH(int, gotLen);
    QFETCH(QString, sel);
    SrcBox box;
    box.setText(kLines);
    box.setSelStart(start);
    QCOMPARE(box.selLength(), 0);
    box.setSelLength(len);
    QCOMPARE(box.selStart(), gotStart);
    QCOMPARE(box.selLength(), gotLen);
    QCOMPARE(box.selText(), sel);
    QCOMPARE(box.textRange(box.selStart(), box.selLength()), sel);
}

void TestSrcBox::replaceSelAcrossBreak()
{
    SrcBox box;
    box.setText(kLines);
    box.setSelStart(1);
    box.setSelLength(4);   // "b\r\nc"
    box.replaceSel(QStringLiteral("X"));
    QCOMPARE(box.text(), QStringLiteral("aXd\r\n\r\nef"));
    QCOMPARE(box.selStart(), 2);
    QCOMPARE(box.selLength(), 0);

    // Inserted breaks of every form count two and come back as CR LF.
    box.setSelStart(3);
    box.replaceSel(QStringLiteral("1\n2\r3\r\n"));
    QCOMPARE(box.text(), QStringLiteral("aXd1\r\n2\r\n3\r\n\r\n\r\nef"));
    QCOMPARE(box.selStart(), 12);
    QCOMPARE(box.textBefore(box.selStart(), 3), QStringLiteral("3\r\n"));

    // Empty replacement deletes the selection.
    box.setSelStart(3);
    box.setSelLength(9);
    QCOMPARE(box.selText(), QStringLiteral("1\r\n2\r\n3\r\n"));
    box.replaceSel(QString());
    QCOMPARE(box.text(), QStringLiteral("aXd\r\n\r\nef"));
}

void TestSrcBox::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("found");
    const QString page = QStringLiteral("<p>one</p>\r\n<P>Two</P>\r\n<td>三</td>");
    QTest::newRow("first line") << page << "one" << 0 << false << 3;
    QTest::newRow("later line, case-insensitive") << page << "<p>two" << 0 << false << 12;
    QTest::newRow("later line, match case fails") << page << "<p>Two" << 0 << true << -1;
    QTest::newRow("match case succeeds") << page << "<P>Two" << 0 << true << 12;
    QTest::newRow("start past first match") << page << "<p>" << 1 << false << 12;
    QTest::newRow("start inside pair") << page << "<P>" << 11 << false << 12;
    QTest::newRow("japanese on third line") << page << "三" << 0 << false << 28;
    QTest::newRow("across a break") << page << "</p>\r\n<P" << 0 << false << 6;
    QTest::newRow("not found") << page << "table" << 0 << false << -1;
    QTest::newRow("start past the end") << page << "p" << 100 << false << -1;
    QTest::newRow("empty what") << page << "" << 0 << false << -1;
}

void TestSrcBox::find()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(int, start);
    QFETCH(bool, matchCase);
    QFETCH(int, found);
    SrcBox box;
    box.setText(text);
    box.setSelStart(2);
    box.setSelLength(1);
    QCOMPARE(box.find(what, start, matchCase), found);
    if (found < 0) {
        QCOMPARE(box.selStart(), 2);
        QCOMPARE(box.selLength(), 1);
    } else {
        QCOMPARE(box.selStart(), found);
        QCOMPARE(box.selLength(), int(what.size()));
        QCOMPARE(box.selText().compare(what, Qt::CaseInsensitive), 0);
    }
}

void TestSrcBox::textBefore_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("before");
    QTest::newRow("start") << 0 << 5 << "";
    QTest::newRow("short, clipped at the start") << 2 << 5 << "ab";
    QTest::newRow("after a break") << 4 << 3 << "b\r\n";
    QTest::newRow("only the LF of a pair") << 4 << 1 << "\n";
    QTest::newRow("inside pair reads the pair") << 3 << 2 << "\r\n";
    QTest::newRow("whole") << 12 << 129 << kLines;
    QTest::newRow("two breaks") << 10 << 5 << "d\r\n\r\n";
    QTest::newRow("zero chars") << 10 << 0 << "";
}

void TestSrcBox::textBefore()
{
    QFETCH(int, pos);
    QFETCH(int, max);
    QFETCH(QString, before);
    SrcBox box;
    box.setText(kLines);
    QCOMPARE(box.textBefore(pos, max), before);
}

void TestSrcBox::textRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("len");
    QTest::addColumn<QString>("range");
    QTest::newRow("ending after a CR") << 1 << 2 << "b\r";
    QTest::newRow("across") << 1 << 5 << "b\r\ncd";
    QTest::newRow("tail") << 8 << 10 << "\r\nef";
    QTest::newRow("nothing") << 5 << 0 << "";
}

void TestSrcBox::textRange()
{
    QFETCH(int, start);
    QFETCH(int, len);
    QFETCH(QString, range);
    SrcBox box;
    box.setText(kLines);
    QCOMPARE(box.textRange(start, len), range);
}

// The reads over a coloured page (many format runs per line), deep inside a
// line far longer than the short reads cover, and over long stretches: the
// same characters as the whole text gives.
void TestSrcBox::readingColouredAndLongLines_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("len");
    QTest::newRow("across runs and breaks") << 40 << 129;
    QTest::newRow("from the start") << 0 << 300;
    QTest::newRow("deep in the long line") << 9000 << 129;
    QTest::newRow("long line into the next") << 11500 << 80;
    QTest::newRow("stretch longer than a short read") << 100 << 11000;
}

void TestSrcBox::readingColouredAndLongLines()
{
    QFETCH(int, pos);
    QFETCH(int, len);
    QString page;
    for (int i = 0; i < 20; ++i)
        page += QStringLiteral(u"<P>行%1 <B>太字</B> text</P>\r\n\r\n").arg(i);
    QString longLine;
    while (longLine.size() < 11000)
        longLine += QStringLiteral(u"<TD>あいう</TD>");
    page += longLine + QStringLiteral("\r\n<BR>\r\nend");
    SrcBox box;
    box.setText(page);
    QCOMPARE(box.text(), page);
    // A run on every tag, as the colouring pass leaves it.
    box.beginFormatBatch();
    for (int at = int(page.indexOf(u'<')); at >= 0; at = int(page.indexOf(u'<', at + 1)))
        box.formatRange(at, int(page.indexOf(u'>', at)) - at + 1, kRed, QStringLiteral("Courier New"));
    box.endFormatBatch();
    QCOMPARE(box.colorAt(int(page.indexOf(QStringLiteral("<TD>"), 9000))), kRed);
    QVERIFY(pos + len <= page.size());
    QCOMPARE(box.textRange(pos, len), page.mid(pos, len));
    QCOMPARE(box.textBefore(pos + len, len), page.mid(pos, len));
}

void TestSrcBox::formatRuns()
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

void TestSrcBox::insertionFormat()
{
    SrcBox box;
    box.show();
    box.setFocus();
    box.setText(QStringLiteral("ab"));
    box.formatRange(0, 2, kBlue, QStringLiteral("MS UI Gothic"));
    box.setSelStart(1);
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

void TestSrcBox::setTextTakesInsertionFormat()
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

void TestSrcBox::changedCounts()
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

void TestSrcBox::pasteBringsPlainText()
{
    TestBox box;
    box.show();
    box.setFocus();
    box.setText(QStringLiteral("ab"));
    box.formatRange(0, 2, kBlue, QStringLiteral("MS UI Gothic"));
    box.setSelStart(1);

    QMimeData htmlOnly;
    htmlOnly.setHtml(QStringLiteral("<b>bold</b>"));
    QVERIFY(!box.canInsertFromMimeData(&htmlOnly));

    auto *rich = new QMimeData;
    rich->setHtml(QStringLiteral("<span style=\"color:#ff0000;font-family:Serif;font-size:40pt\"><b>R</b>"
                                 "<img src=\"x.png\"></span><br>S"));
    rich->setText(QStringLiteral("R\nS"));
    QApplication::clipboard()->setMimeData(rich);
    if (!QApplication::clipboard()->mimeData() || !QApplication::clipboard()->mimeData()->hasHtml())
        QSKIP("this platform has no clipboard");
    box.paste();
    QCOMPARE(box.text(), QStringLiteral("aR\r\nSb"));
    for (int i = 0; i < box.length(); ++i) {
        QCOMPARE(box.colorAt(i), kBlue);   // the insertion point's format
        QCOMPARE(box.fontNameAt(i), QStringLiteral("MS UI Gothic"));
    }
    QTextCursor c(box.document());
    c.setPosition(2);
    QVERIFY(!c.charFormat().hasProperty(QTextFormat::FontPointSize));
    QVERIFY(!c.charFormat().hasProperty(QTextFormat::FontWeight));
    QVERIFY(!box.toPlainText().contains(QChar::ObjectReplacementCharacter));

    // What leaves the control is plain text only.
    box.selectAll();
    box.copy();
    const QMimeData *out = QApplication::clipboard()->mimeData();
    QVERIFY(out->hasText());
    QVERIFY(!out->hasHtml());
    QCOMPARE(out->text(), QStringLiteral("aR\nSb"));
}

void TestSrcBox::keyCodes_data()
{
    // Held modifiers arrive as their own keys first (Shift 16, Ctrl 17, Alt 18).
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("downs");
    QTest::addColumn<QString>("ups");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("presses");
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << "65" << "65" << 0 << "97";
    QTest::newRow("shift letter") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << "16,65" << "65,16" << 1 << "65";
    QTest::newRow("enter") << int(Qt::Key_Return) << 0 << "\r" << "13" << "13" << 0 << "13";
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << "13" << "13" << 0 << "13";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "\b" << "8" << "8" << 0 << "8";
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << "\x1b" << "27" << "27" << 0 << "27";
    QTest::newRow("space") << int(Qt::Key_Space) << 0 << " " << "32" << "32" << 0 << "32";
    QTest::newRow("ctrl space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << " " << "17,32" << "32,17" << 2 << "32";
    QTest::newRow("less than") << int(Qt::Key_Less) << int(Qt::ShiftModifier) << "<" << "16,188" << "188,16" << 1 << "60";
    QTest::newRow("equals") << int(Qt::Key_Equal) << 0 << "=" << "187" << "187" << 0 << "61";
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << "" << "112" << "112" << 0 << "";
    QTest::newRow("F9") << int(Qt::Key_F9) << 0 << "" << "120" << "120" << 0 << "";
    QTest::newRow("F12 alt") << int(Qt::Key_F12) << int(Qt::AltModifier) << "" << "18,123" << "123,18" << 4 << "";
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << "" << "37" << "37" << 0 << "";
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << "" << "46" << "46" << 0 << "";
    QTest::newRow("ctrl c") << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03" << "17,67" << "67,17" << 2 << "";
    QTest::newRow("digit") << int(Qt::Key_5) << 0 << "5" << "53" << "53" << 0 << "53";
    QTest::newRow("kana, no key code") << 0 << 0 << "あ" << "" << "" << 0 << QString::number(int(u'あ'));
}

void TestSrcBox::keyCodes()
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
    int downShift = -1, upShift = -1;
    box.onKeyDown = [&](int &k, int s) { gotDowns << k; downShift = s; };
    box.onKeyPress = [&](int &k, int) { gotPresses << k; };
    box.onKeyUp = [&](int k, int s) { if (gotUps.isEmpty()) upShift = s; gotUps << k; };
    const auto mods = Qt::KeyboardModifiers(modifiers);
    QTest::sendKeyEvent(QTest::Press, &box, Qt::Key(key), text, mods);
    QTest::sendKeyEvent(QTest::Release, &box, Qt::Key(key), text, mods);
    QCOMPARE(joined(gotDowns), downs);
    QCOMPARE(joined(gotUps), ups);
    if (!downs.isEmpty()) {
        QCOMPARE(downShift, shift);
        QCOMPARE(upShift, shift);
    }
    QCOMPARE(joined(gotPresses), presses);
}

void TestSrcBox::keyPressCancelAndReplace()
{
    SrcBox box;
    box.show();
    box.setFocus();
    box.setText(QStringLiteral("ab"));
    box.setSelStart(2);

    // The handler sees the character before it goes in, may insert text
    // itself and cancel the key.
    QString textSeen;
    box.onKeyPress = [&](int &k, int) {
        textSeen = box.text();
        if (k == 13) {
            box.replaceSel(QStringLiteral("<BR>"));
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
    QCOMPARE(box.length(), 10);
    bool pressed = false;
    box.onKeyDown = [](int &k, int) { if (k == 'Q') k = 0; };
    box.onKeyPress = [&](int &, int) { pressed = true; };
    QTest::keyClick(&box, 'q');
    QVERIFY(!pressed);
    QCOMPARE(box.length(), 10);
}

void TestSrcBox::inputMethodCommit()
{
    SrcBox box;
    box.show();
    box.setFocus();
    QString seen;
    bool composingSeen = true;
    box.onKeyPress = [&](int &k, int) {
        seen += QChar(k);
        composingSeen = composingSeen && box.isComposing();
        box.setSelColor(k == u'本' ? kRed : kBlue);
    };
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
    QCOMPARE(box.colorAt(0), kBlue);
    QCOMPARE(box.colorAt(1), kRed);
    QCOMPARE(box.colorAt(2), kBlue);
    QCOMPARE(box.colorAt(4), kBlue);
}

void TestSrcBox::spanSelect_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("start");
    QTest::newRow("inside a tag") << "<p><TABLE BORDER=1>x" << 13 << "TABLE BORDER=1" << 4;
    QTest::newRow("text between tags, across lines") << "<b>one\r\ntwo</b>" << 5 << "one\r\ntwo" << 3;
    QTest::newRow("nothing to extend") << "<>" << 1 << "" << 1;
    QTest::newRow("to the ends") << "abc" << 1 << "abc" << 0;
}

void TestSrcBox::spanSelect()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, selected);
    QFETCH(int, start);
    SrcBox box;
    box.setText(text);
    box.setSelStart(caret);
    box.spanSelect(QStringLiteral("<>"));
    QCOMPARE(box.selText(), selected);
    QCOMPARE(box.selStart(), start);
}

void TestSrcBox::manualDrop()
{
    SrcBox box;
    box.show();
    box.setText(QStringLiteral("abc"));
    QList<SrcBox::DropData> drops;
    box.onDrop = [&](const SrcBox::DropData &d) { drops << d; };

    QMimeData text;
    text.setText(QStringLiteral("dragged"));
    QDragEnterEvent enterText(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &enterText);
    QVERIFY(enterText.isAccepted());
    QCOMPARE(enterText.dropAction(), Qt::CopyAction);
    QDropEvent dropText(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &dropText);
    QVERIFY(dropText.isAccepted());
    QCOMPARE(dropText.dropAction(), Qt::CopyAction);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.htm")), QUrl::fromLocalFile(QStringLiteral("/tmp/p.gif"))});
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
    QCOMPARE(box.length(), 4);
    QVERIFY(box.text().contains(u'B'));
}

// Only the stretch that differs is replaced: the rest keeps its colours,
// and one undo brings the old text back.
void TestSrcBox::replaceAllKeepsUnchangedFormats()
{
    SrcBox box;
    box.setText(QStringLiteral("<b>ab\r\ncd</b>"));
    box.formatRange(0, 3, 0x0000FF, QString());
    box.formatRange(9, 4, 0x00FF00, QString());
    QSignalSpy spy(&box, &SrcBox::changed);
    box.replaceAll(QStringLiteral("<b>ab\r\nXcd</b>"));
    QCOMPARE(box.text(), QStringLiteral("<b>ab\r\nXcd</b>"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(box.colorAt(0), ColorNumber(0x0000FF));
    QCOMPARE(box.colorAt(10), ColorNumber(0x00FF00));
    box.replaceAll(box.text());            // nothing differs: no change
    QCOMPARE(spy.count(), 1);
    box.undo();
    QCOMPARE(box.text(), QStringLiteral("<b>ab\r\ncd</b>"));
}

void TestSrcBox::loadFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    const int loaded = int(SrcBox::LoadResult::Loaded);
    const int notText = int(SrcBox::LoadResult::NotText);
    QTest::newRow("Shift_JIS") << QByteArray("<p>\x82\xa0\r\nb\n", 9) << loaded << QStringLiteral(u"<p>あ\r\nb\r\n");
    QTest::newRow("UTF-8, decided as a page is") << QByteArray("<p>\xe3\x81\x82</p>") << loaded << QStringLiteral(u"<p>あ</p>");
    QTest::newRow("a NUL byte") << QByteArray("GIF89a\0\0", 8) << notText << QStringLiteral("old");
    QTest::newRow("bytes that do not decode") << QByteArray("<p>\x82\xa0\xff\xfe</p>") << notText << QStringLiteral("old");
    QTest::newRow("missing file") << QByteArray() << int(SrcBox::LoadResult::Unreadable) << QStringLiteral("old");
}

void TestSrcBox::loadFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(QString, text);
    TestEnv env;
    const QString path = env.path(QStringLiteral("page.htm"));
    if (result != int(SrcBox::LoadResult::Unreadable))
        writeBytes(path, bytes);
    SrcBox box;
    box.setText(QStringLiteral("old"));
    QSignalSpy spy(&box, &SrcBox::changed);
    QCOMPARE(int(box.loadFile(path)), result);
    QCOMPARE(box.text(), text);
    QCOMPARE(spy.count(), text == QLatin1String("old") ? 0 : 1);
    // A load is an ordinary edit: undo brings the old text back.
    box.undo();
    QCOMPARE(box.text(), QStringLiteral("old"));
}

void TestSrcBox::caretRect()
{
    SrcBox box;
    box.resize(400, 300);
    box.show();
    box.setText(QStringLiteral("abcdef\r\nghi"));
    box.setSelStart(0);
    const QRect r0 = box.caretRectPx();
    box.setSelStart(4);
    const QRect r4 = box.caretRectPx();
    box.setSelStart(8);
    const QRect r8 = box.caretRectPx();
    QVERIFY(r4.x() > r0.x());
    QCOMPARE(r4.y(), r0.y());
    QVERIFY(r8.y() > r0.y());
    QVERIFY(box.rect().contains(r0.topLeft()));
}

QTEST_MAIN(TestSrcBox)
#include "tst_gui_srcbox.moc"
