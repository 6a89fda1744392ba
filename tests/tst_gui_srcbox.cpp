// The edit-control adapter over the real QPlainTextEdit: CR LF positions,
// the reads, selections, find, span-select, whole-text replacement and loads.
#include "srcboxtest.h"
#include "testsupport.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

// Drives a real SrcBox and checks that its positions count a line break as two characters, CR and
// LF, whatever form the break had going in. Slots with a _data partner run once per row and fetch
// the columns by name and type, so the two have to change together. The test bodies each build
// their own box, so nothing carries over between rows. Selections move a position inside a CR LF
// pair to after it, while range reads may stop between the two characters. The geometry tests show
// the box first, because they read positions from laid-out lines.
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
    void spanSelect_data();
    void spanSelect();
    void replaceAllKeepsUnchangedFormats();
    void loadFile_data();
    void loadFile();
    void caretRect();
    void marksStandOverTheirLetters_data();
    void marksStandOverTheirLetters();
};

void TestSrcBox::setTextBreaks_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("crlf") << kLines << kLines;
    QTest::newRow("lone lf") << QStringLiteral("ab\ncd\n\nef") << kLines;
    QTest::newRow("lone cr") << QStringLiteral("ab\rcd\r\ref") << kLines;
    // The first CR has no LF after it and is a break by itself; the second joins its LF. CR CR LF
    // therefore makes two breaks, and the lone LF after b makes a third.
    QTest::newRow("mixed, cr then crlf") << QStringLiteral("a\r\r\nb\n") << QStringLiteral("a\r\n\r\nb\r\n");
    QTest::newRow("japanese") << QStringLiteral(u"日本\n語") << QStringLiteral(u"日本\r\n語");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("nbsp kept") << QStringLiteral(u"a\u00A0b") << QStringLiteral(u"a\u00A0b");
    // QTextDocument uses U+2029, U+FDD0 and U+FDD1 as block and frame boundaries, so they come
    // back as CR LF. U+2028 only separates lines inside a block and stays one character.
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
    // The static form must predict what the control will hold, without needing a control.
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
    // In kLines "ab" is at 0 and 1, the first break at 2 and 3, "cd" at 4 and 5, two more breaks
    // at 6 to 9 and "ef" at 10 and 11, so the end is 12.
    QTest::newRow("first line") << 0 << 2 << 0 << 2 << "ab";
    QTest::newRow("the break itself") << 2 << 2 << 2 << 2 << "\r\n";
    QTest::newRow("second line") << 4 << 2 << 4 << 2 << "cd";
    QTest::newRow("across one break") << 1 << 4 << 1 << 4 << "b\r\nc";
    QTest::newRow("empty line, two breaks") << 6 << 4 << 6 << 4 << "\r\n\r\n";
    QTest::newRow("last line") << 10 << 2 << 10 << 2 << "ef";
    // 10 + 5 is 15, which is clipped to the end at 12 and leaves a length of 2.
    QTest::newRow("length past the end") << 10 << 5 << 10 << 2 << "ef";
    QTest::newRow("start inside pair is after it") << 3 << 0 << 4 << 0 << "";
    // Position 3 lies between CR and LF, so the start moves to 4. The length counts from the moved
    // start, giving 4 to 6 and not 4 to 5.
    QTest::newRow("start inside pair, length kept") << 3 << 2 << 4 << 2 << "cd";
    // The end, 2 + 1 = 3, falls inside the pair and moves on to 4, so the reported length is 2
    // although 1 was asked for.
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
    // Setting the start collapses the selection, so the start has to be set before the length; the
    // other way round the length would be lost.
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
    // The caret ends up after the inserted X, with nothing selected.
    QCOMPARE(box.selStart(), 2);
    QCOMPARE(box.selLength(), 0);

    // Inserted breaks of every form count two and come back as CR LF.
    box.setSelStart(3);
    box.replaceSel(QStringLiteral("1\n2\r3\r\n"));
    QCOMPARE(box.text(), QStringLiteral("aXd1\r\n2\r\n3\r\n\r\n\r\nef"));
    // The six characters passed in hold three breaks and three digits, which makes 3 * 2 + 3 = 9
    // positions, so the caret moves from 3 to 12.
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
    // "<p>" takes 0 to 2, so "one" is at 3. The first line and its break fill 0 to 11, the second
    // starts at 12 and the third at 24, which puts the kanji after "<td>" at 28.
    QTest::newRow("first line") << page << "one" << 0 << false << 3;
    QTest::newRow("later line, case-insensitive") << page << "<p>two" << 0 << false << 12;
    QTest::newRow("later line, match case fails") << page << "<p>Two" << 0 << true << -1;
    QTest::newRow("match case succeeds") << page << "<P>Two" << 0 << true << 12;
    QTest::newRow("start past first match") << page << "<p>" << 1 << false << 12;
    // Position 11 is the LF of the first break, so the search goes on from 12 and still finds the
    // tag that starts there.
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
    // A selection made beforehand shows that a failed search leaves it where it was, at 2 with
    // length 1.
    box.setSelStart(2);
    box.setSelLength(1);
    QCOMPARE(box.find(what, start, matchCase), found);
    if (found < 0) {
        QCOMPARE(box.selStart(), 2);
        QCOMPARE(box.selLength(), 1);
    } else {
        QCOMPARE(box.selStart(), found);
        // The length also holds for the row that crosses a break, because the search text spells
        // the break as CR LF and the selection counts it as two.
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
    // A read may cut a pair in half: one character back from 4 is the LF alone.
    QTest::newRow("only the LF of a pair") << 4 << 1 << "\n";
    // Position 3 moves to 4 first, so the two characters before it are the whole pair and not
    // "b\r".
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
    // The end of a range is not moved off the middle of a pair: 1 + 2 = 3 stops after the CR,
    // where a selection would have taken the LF too.
    QTest::newRow("ending after a CR") << 1 << 2 << "b\r";
    QTest::newRow("across") << 1 << 5 << "b\r\ncd";
    // 8 + 10 passes the end, so only the four characters from 8 to 11 come back.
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
    // The twenty short lines take 570 characters and the long one 11004, so the long line ends at
    // 11574. Reading 11500 to 11580 crosses that break and takes in "<BR>".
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
    // The length counts both brackets: for "<P>" at 0 the '>' is at 2, and 2 - 0 + 1 is 3. The
    // search goes on from at + 1, or it would find the same tag for ever.
    for (int at = int(page.indexOf(u'<')); at >= 0; at = int(page.indexOf(u'<', at + 1)))
        box.formatRange(at, int(page.indexOf(u'>', at)) - at + 1, kRed, QStringLiteral("Courier New"));
    box.endFormatBatch();
    // Proves that the colours reached the long line; without them the reads below would not meet
    // the many runs they are meant to cross.
    QCOMPARE(box.colorAt(int(page.indexOf(QStringLiteral("<TD>"), 9000))), kRed);
    // QString::mid clips without complaint, so a row reaching past the page would compare
    // shortened text.
    QVERIFY(pos + len <= page.size());
    QCOMPARE(box.textRange(pos, len), page.mid(pos, len));
    QCOMPARE(box.textBefore(pos + len, len), page.mid(pos, len));
}

void TestSrcBox::spanSelect_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("start");
    // The caret at 13 is inside BORDER. Extending both ways stops at the '<' at 3 and the '>' at
    // 18, which are left out, so the selection runs from 4 to 17.
    QTest::newRow("inside a tag") << "<p><TABLE BORDER=1>x" << 13 << "TABLE BORDER=1" << 4;
    QTest::newRow("text between tags, across lines") << "<b>one\r\ntwo</b>" << 5 << "one\r\ntwo" << 3;
    QTest::newRow("nothing to extend") << "<>" << 1 << "" << 1;
    // With no delimiter on either side the span runs to the ends of the text.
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
    // The old and new text share the first seven characters and the last six, so only the X goes
    // in, at 7. The green "</b>" moves from 9 to 10 and keeps its colour.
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
    // The length is given because QByteArray would otherwise stop at the first NUL and the row
    // would hold plain letters only.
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
    // For the missing-file row nothing is written, so the path names no file.
    if (result != int(SrcBox::LoadResult::Unreadable))
        writeBytes(path, bytes);
    SrcBox box;
    box.setText(QStringLiteral("old"));
    QSignalSpy spy(&box, &SrcBox::changed);
    QCOMPARE(int(box.loadFile(path)), result);
    QCOMPARE(box.text(), text);
    // A refused load must leave the text alone and stay silent; a successful one reports a single
    // change, however many lines it brings.
    QCOMPARE(spy.count(), text == QLatin1String("old") ? 0 : 1);
    // A load is an ordinary edit: undo brings the old text back.
    box.undo();
    // In the rows where the load was refused, this also shows that undo does not take back the
    // setText above.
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
    // The break takes 6 and 7, so 8 is the start of the second line, before the g.
    box.setSelStart(8);
    const QRect r8 = box.caretRectPx();
    QVERIFY(r4.x() > r0.x());
    QCOMPARE(r4.y(), r0.y());
    QVERIFY(r8.y() > r0.y());
    QVERIFY(box.rect().contains(r0.topLeft()));
}

void TestSrcBox::marksStandOverTheirLetters_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("mark");
    QTest::newRow("acute in a page opened") << QString() << QStringLiteral("<p>cafe\u0301</p>") << "e" << "\u0301";
    QTest::newRow("acute pasted later") << QStringLiteral("<p>abc</p>\r\n") << QStringLiteral("cafe\u0301") << "e"
                                        << "\u0301";
    QTest::newRow("dakuten pasted later") << QStringLiteral("<p>abc</p>\r\n") << QStringLiteral("\u304B\u3099")
                                          << "\u304B" << "\u3099";
}

// Where the mark's glyph stands against its letter's, in the line drawn.
void TestSrcBox::marksStandOverTheirLetters()
{
    QFETCH(QString, before);
    QFETCH(QString, inserted);
    QFETCH(QString, letter);
    QFETCH(QString, mark);
    SrcBox box;
    box.resize(400, 300);
    box.show();
    // The two branches take different ways in: whole-text replacement, and insertion at the end of
    // text that is already there.
    if (before.isEmpty()) {
        box.setText(inserted);
    } else {
        box.setText(before);
        box.setSelStart(box.length());
        box.replaceSel(inserted);
    }
    QCoreApplication::processEvents();
    // These are QTextDocument positions, where a break counts one, not the box's own. The count
    // includes the final block's end, so the last character is at count - 2.
    const QTextBlock block = box.document()->findBlock(box.document()->characterCount() - 2);
    QTextLayout *layout = block.layout();
    QVERIFY(layout && layout->lineCount() > 0);
    // Shaped, the pair is drawn as one composed glyph, or the mark is placed
    // over its letter; unshaped, the mark starts where its letter ends.
    const QString composed = (letter + mark).normalized(QString::NormalizationForm_C);
    bool seen = false;
    for (const QGlyphRun &run : layout->lineAt(0).glyphRuns()) {
        const QRawFont font = run.rawFont();
        // Glyph numbers mean something only within one font, so they are looked up again for each
        // run. Number 0 is the missing glyph, hence the tests against 0 below.
        const quint32 letterGlyph = font.glyphIndexesForString(letter).value(0);
        const quint32 markGlyph = font.glyphIndexesForString(mark).value(0);
        const quint32 composedGlyph = composed.size() == 1 ? font.glyphIndexesForString(composed).value(0) : 0;
        const QList<quint32> glyphs = run.glyphIndexes();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            if (composedGlyph != 0 && glyphs.at(i) == composedGlyph) {
                seen = true;
            } else if (i > 0 && markGlyph != 0 && glyphs.at(i) == markGlyph && glyphs.at(i - 1) == letterGlyph) {
                seen = true;
                const qreal letterX = run.positions().at(i - 1).x();
                const qreal advance = font.advancesForGlyphIndexes(QList<quint32>{letterGlyph}).value(0).x();
                const qreal markX = run.positions().at(i).x();
                // The half pixel keeps rounding from passing a mark that merely follows its
                // letter. With the letter at 24 and an advance of 8, the mark has to start before
                // 31.5.
                QVERIFY2(markX < letterX + advance - 0.5, qPrintable(QStringLiteral("letter at %1 (advance %2), mark at %3")
                                                                        .arg(letterX).arg(advance).arg(markX)));
            }
        }
    }
    // Without either form in a run nothing was measured, so the row is skipped and not counted as
    // passed.
    if (!seen)
        QSKIP("no font here draws the letter and its mark");
}

QTEST_MAIN(TestSrcBox)
#include "tst_gui_srcbox.moc"
