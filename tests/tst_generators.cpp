// The generators' text: colour texts, the palette picture, and the table,
// frame, font and vertical-writing code.
#include "generators/ColorText.h"
#include "generators/GetFontList.h"
#include "generators/MarkupCode.h"
#include "generators/Palette.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

using namespace Markup;

// Compares the text the generators return with exact expected text, CR LF breaks included, and
// samples single pixels of the palette pictures. The input structs are declared as metatypes so
// that they can travel as columns of Qt Test's data tables. Most _data slots change one struct
// step by step and stream it into a row, which stores a copy, and the slot of the same name
// without _data then runs once per row. Longer results come from data files through expected(),
// shorter ones stand in the rows, and line() picks out a single line where the rest doesn't
// matter.
Q_DECLARE_METATYPE(Markup::TableInputs)
Q_DECLARE_METATYPE(Markup::FrameInputs)
Q_DECLARE_METATYPE(Markup::FontInputs)
Q_DECLARE_METATYPE(Markup::TateInputs)

static QString expected(const QString &name)
{
    QFile f(QStringLiteral(QUILLON_TEST_DIR "/data/generators/") + name);
    // Opened without QIODevice::Text, so the CR LF breaks in the file reach the comparison
    // unchanged on every platform. A missing file yields a marker with its name, which makes the
    // comparison fail with a readable reason instead of comparing against empty text.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing %1>").arg(name);
    return QString::fromUtf8(f.readAll());
}

// Line n (1-based) of a CR LF text, without its break.
static QString line(const QString &code, int n)
{
    // value() returns an empty string when n is past the last line, so code that is too short
    // fails the comparison rather than stopping the program on a bad index.
    return code.split(QStringLiteral("\r\n")).value(n - 1);
}

class TstGenerators : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the rows by name: the slot ending in _data fills the table for the slot
    // without the ending. Rename both together, or QFETCH finds no data.
    void colorToHex_data();
    void colorToHex();

    void builtInPalette_data();
    void builtInPalette();
    void basepaternReplacesPalette_data();
    void basepaternReplacesPalette();
    void paletteColorOutside();

    void tableInitialInputs();
    void tableVariants_data();
    void tableVariants();
    void tableHugeCountsStayBounded();
    void tableShape_data();
    void tableShape();

    void frameInitialInputs();
    void frameVariants_data();
    void frameVariants();

    void fontCode_data();
    void fontCode();

    void tateGolden_data();
    void tateGolden();
    void tateCells_data();
    void tateCells();
    void tateSizeNotice_data();
    void tateSizeNotice();
    void crlf_data();
    void crlf();

    void fontListKeepsOrderAndCutsAtNul();
};

void TstGenerators::colorToHex_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("green");
    QTest::addColumn<QString>("blue");
    QTest::addColumn<QString>("text");
    QTest::newRow("black") << 0x000000u << "00" << "00" << "00" << "#000000";
    QTest::newRow("white") << 0xFFFFFFu << "FF" << "FF" << "FF" << "#FFFFFF";
    QTest::newRow("pure red 0x0000FF") << 0x0000FFu << "FF" << "00" << "00" << "#FF0000";
    // Red sits in the lowest byte and blue in the third: 0x123456 gives red 56, green 34 and blue
    // 12, so the text reads the bytes backwards.
    QTest::newRow("0x123456 bytes reversed") << 0x123456u << "56" << "34" << "12" << "#563412";
    QTest::newRow("0xC0FFFF light yellow") << 0xC0FFFFu << "FF" << "FF" << "C0" << "#FFFFC0";
    QTest::newRow("single digits padded 0x0A0B0C") << 0x0A0B0Cu << "0C" << "0B" << "0A" << "#0C0B0A";
    // Bits above the third byte must be dropped. Here 01 disappears and blue is AB, not 1AB.
    QTest::newRow("top byte set keeps low blue byte") << 0x01ABCDEFu << "EF" << "CD" << "AB" << "#EFCDAB";
}

void TstGenerators::colorToHex()
{
    QFETCH(quint32, value);
    QFETCH(QString, red);
    QFETCH(QString, green);
    QFETCH(QString, blue);
    QFETCH(QString, text);
    const HexRGB h = ColorToHex(value);
    QCOMPARE(h.red, red);
    QCOMPARE(h.green, green);
    QCOMPARE(h.blue, blue);
    QCOMPARE(ColorText(value), text);
    // ColorDigits is the same text without its leading #, so the text column serves both checks.
    QCOMPARE(ColorDigits(value), text.mid(1));
}

// Colours as RRGGBB for readable rows.
static quint32 rgb(quint32 rrggbb)
{
    // Swaps the outer bytes and leaves green in place, since a colour number keeps red lowest:
    // 0x123456 becomes 0x12 | 0x3400 | 0x560000 = 0x563412.
    return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}

void TstGenerators::builtInPalette_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<quint32>("rrggbb");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("top-left white") << 0 << 0 << 0xFFFFFFu << 0;
    QTest::newRow("top-right white") << 127 << 0 << 0xFFFFFFu << 0;
    QTest::newRow("top quarter grey, same across the row (x=10)") << 10 << 10 << 0x797979u << 8;
    QTest::newRow("top quarter grey, same across the row (x=100)") << 100 << 10 << 0x797979u << 8;
    QTest::newRow("row 19 black") << 64 << 19 << 0x000000u << 0;
    QTest::newRow("row 50 left: red") << 0 << 50 << 0xFF0000u << 0;
    // If the hues run evenly over columns 0 to 127, a sixth of the way is column 21.17, so whole
    // columns only come close to the pure colours. The worst case is column 64 against 63.5: a
    // channel changes by about 255 / 21.17 = 12 levels per column, so half a column is about 6,
    // inside the tolerance of 8.
    QTest::newRow("row 50 a sixth across: yellow") << 21 << 50 << 0xFFFF00u << 8;
    QTest::newRow("row 50 a third across: green") << 42 << 50 << 0x00FF00u << 8;
    QTest::newRow("row 50 half across: cyan") << 64 << 50 << 0x00FFFFu << 8;
    QTest::newRow("row 50 two thirds across: blue") << 85 << 50 << 0x0000FFu << 8;
    QTest::newRow("row 50 right: back to red") << 127 << 50 << 0xFF0000u << 0;
    QTest::newRow("row 35 half-bright green") << 42 << 35 << 0x008000u << 12;
    // Two columns with different hues in row 50 must both end up white in row 76, the last one.
    QTest::newRow("bottom row white under blue") << 85 << 76 << 0xFFFFFFu << 3;
    QTest::newRow("bottom row white under red") << 0 << 76 << 0xFFFFFFu << 3;
}

void TstGenerators::builtInPalette()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(quint32, rrggbb);
    QFETCH(int, tolerance);
    const QImage img = builtInPalettePicture();
    QCOMPARE(img.size(), QSize(128, 77));
    // At least 24 bits per pixel rules out an indexed picture, whose limited colours would make
    // the gradients coarse.
    QVERIFY(img.depth() >= 24);
    const auto c = paletteColorAt(img, x, y);
    QVERIFY(c.has_value());
    const QColor got = toQColor(*c);
    const QColor want = toQColor(rgb(rrggbb));
    // The largest difference of the three channels decides, not their sum: 0x797979 against
    // 0x7F7F7F counts as 6 and would pass a tolerance of 8.
    const int diff = qMax(qAbs(got.red() - want.red()), qMax(qAbs(got.green() - want.green()), qAbs(got.blue() - want.blue())));
    QVERIFY2(diff <= tolerance, qPrintable(QStringLiteral("got %1 want %2").arg(got.name(), want.name())));
}

void TstGenerators::basepaternReplacesPalette_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("replaces");
    QTest::newRow("BASEPATERN.BMP") << "BASEPATERN.BMP" << true;
    QTest::newRow("lower case basepatern.bmp") << "basepatern.bmp" << true;
    QTest::newRow("mixed case BasePatern.Bmp") << "BasePatern.Bmp" << true;
    // Case is ignored but spelling is not: the doubled T makes this another file.
    QTest::newRow("other name BASEPATTERN.BMP") << "BASEPATTERN.BMP" << false;
    QTest::newRow("no file") << "" << false;
}

void TstGenerators::basepaternReplacesPalette()
{
    QFETCH(QString, fileName);
    QFETCH(bool, replaces);
    TestEnv env;
    // The empty name stands for a folder without a picture; nothing is saved and the load must
    // come back null.
    if (!fileName.isEmpty()) {
        QImage bmp(10, 6, QImage::Format_RGB888);
        // An even fill with three different channel values shows a swap of red and blue: the pixel
        // must read as 0x563412, red lowest.
        bmp.fill(QColor(0x12, 0x34, 0x56));
        QVERIFY(bmp.save(env.programFolder + QLatin1Char('/') + fileName, "BMP"));
    }
    const QImage img = LoadPalettePicture(env.programFolder);
    QCOMPARE(!img.isNull(), replaces);
    if (replaces) {
        QCOMPARE(img.size(), QSize(10, 6));
        // Comparing with an optional makes a missing colour fail here too, without a separate
        // has_value() check.
        QCOMPARE(paletteColorAt(img, 3, 3), std::optional<ColorNumber>(0x563412));
    }
}

void TstGenerators::paletteColorOutside()
{
    const QImage img = builtInPalettePicture();
    // The picture is 128 x 77, so 128 and 77 are the first coordinates past its edge. An
    // out-of-range position or a null picture gives no colour instead of a default one.
    QVERIFY(!paletteColorAt(img, 128, 0).has_value());
    QVERIFY(!paletteColorAt(img, 0, 77).has_value());
    QVERIFY(!paletteColorAt(img, -1, 5).has_value());
    QVERIFY(!paletteColorAt(QImage(), 0, 0).has_value());
}

void TstGenerators::tableInitialInputs()
{
    const QString code = BuildTableCode(TableInputs{});
    QCOMPARE(code, expected(QStringLiteral("table_initial.txt")));
    // The default table is 2 x 2 with filler. A cell takes three lines (TD, filler, /TD) and a row
    // adds TR and /TR, so 1 + 2 * (2 + 2 * 3) + 1 = 18 breaks. This also notices a data file and a
    // generator that lost their CR LF together.
    QCOMPARE(code.count(QStringLiteral("\r\n")), 18);
}

void TstGenerators::tableVariants_data()
{
    QTest::addColumn<TableInputs>("in");
    QTest::addColumn<QString>("wholeCode");   // compared whole when given
    QTest::addColumn<int>("lineNo");
    QTest::addColumn<QString>("lineText");

    // Assigning {} puts every field back to its default, so a row differs from the initial inputs
    // only by the fields set after it. Where the reset is left out, the earlier changes carry over
    // on purpose, so check this before moving or inserting rows.
    TableInputs t;
    t.fillerVisible = false;
    QTest::newRow("HideText filler of cell 1-1 is a comment") << t << QString() << 4 << "\t<!--You write here 1-1 /-->";
    t = {};
    t.borderColors = false;
    QTest::newRow("colours off") << t << QString() << 1 << "<TABLE BORDER=4 WIDTH=100%>";
    t = {};
    t.percent = false;
    QTest::newRow("Pixel: no percent sign")
        << t << QString() << 1 << "<TABLE BORDER=4 WIDTH=100 BORDERCOLORLIGHT=\"#E0E0E0\" BORDERCOLORDARK=\"#808080\">";
    t = {};
    t.width = QStringLiteral("50px");
    t.borderColors = false;
    QTest::newRow("width 50px written as typed, with %") << t << QString() << 1 << "<TABLE BORDER=4 WIDTH=50px%>";
    // Colours stay off and the width stays 50px from the row above; only the percent sign goes.
    t.percent = false;
    QTest::newRow("width 50px written as typed, Pixel") << t << QString() << 1 << "<TABLE BORDER=4 WIDTH=50px>";
    t = {};
    t.filler = false;
    t.rows = QStringLiteral("1");
    t.cols = QStringLiteral("1");
    t.borderColors = false;
    // A row with whole text gives 0 as line number, which switches the single-line check off.
    QTest::newRow("filler off: each cell is exactly two lines")
        << t << "<TABLE BORDER=4 WIDTH=100%>\r\n<TR>\r\n\t<TD>\r\n\t</TD>\r\n</TR>\r\n</TABLE>\r\n" << 0 << QString();
    t = {};
    t.rows = QStringLiteral("0");
    QTest::newRow("rows 0: no rows at all")
        << t << "<TABLE BORDER=4 WIDTH=100% BORDERCOLORLIGHT=\"#E0E0E0\" BORDERCOLORDARK=\"#808080\">\r\n</TABLE>\r\n" << 0 << QString();
    t = {};
    t.rows = QStringLiteral("abc");
    QTest::newRow("rows abc read as 0")
        << t << "<TABLE BORDER=4 WIDTH=100% BORDERCOLORLIGHT=\"#E0E0E0\" BORDERCOLORDARK=\"#808080\">\r\n</TABLE>\r\n" << 0 << QString();
    t = {};
    // The count is cut down to whole rows, not rounded: 2.5 would round up to 3.
    t.rows = QStringLiteral("2.5");
    t.cols = QStringLiteral("1");
    t.borderColors = false;
    QTest::newRow("rows 2.5: rows 1 and 2 only")
        << t
        << "<TABLE BORDER=4 WIDTH=100%>\r\n"
           "<TR>\r\n\t<TD>\r\n\t*** You write here *** 1-1 \r\n\t</TD>\r\n</TR>\r\n"
           "<TR>\r\n\t<TD>\r\n\t*** You write here *** 2-1 \r\n\t</TD>\r\n</TR>\r\n"
           "</TABLE>\r\n"
        << 0 << QString();
    t = {};
    t.rows = QStringLiteral("3abc");
    t.cols = QStringLiteral("3");
    QTest::newRow("3abc rows x 3 cols: filler of cell 3-3 on line 32") << t << QString() << 32 << "\t*** You write here *** 3-3 ";
    t = {};
    t.border = QString();
    QTest::newRow("empty border written as is") << t << QString() << 1
                                                << "<TABLE BORDER= WIDTH=100% BORDERCOLORLIGHT=\"#E0E0E0\" BORDERCOLORDARK=\"#808080\">";
    t = {};
    t.lightColor = QStringLiteral("#123456");
    t.darkColor = QStringLiteral("#ABCDEF");
    QTest::newRow("picked colours go into the attributes")
        << t << QString() << 1 << "<TABLE BORDER=4 WIDTH=100% BORDERCOLORLIGHT=\"#123456\" BORDERCOLORDARK=\"#ABCDEF\">";
}

void TstGenerators::tableVariants()
{
    QFETCH(TableInputs, in);
    QFETCH(QString, wholeCode);
    QFETCH(int, lineNo);
    QFETCH(QString, lineText);
    const QString code = BuildTableCode(in);
    // Holds for each variant, so rows that look at one line only still prove that the table was
    // closed.
    QVERIFY(code.endsWith(QStringLiteral("</TABLE>\r\n")));
    if (!wholeCode.isEmpty())
        QCOMPARE(code, wholeCode);
    if (lineNo > 0)
        QCOMPARE(line(code, lineNo), lineText);
}

void TstGenerators::tableHugeCountsStayBounded()
{
    TableInputs t;
    t.rows = QStringLiteral("1E12");
    t.cols = QStringLiteral("99999");
    t.filler = false;
    const QString code = BuildTableCode(t);
    // Integer division from left to right gives the cells of the whole rows that fit: with a limit
    // of 100000 cells, 100000 / 99999 is 1, so one row of 99999 cells remains. 1E12 is also beyond
    // a 32-bit int, so the count has to be limited before it is narrowed.
    QCOMPARE(code.count(QStringLiteral("\t<TD>")), qsizetype(kMaxTableCells / 99999 * 99999));
    // The limit must fall between rows; stopping inside one would leave out its closing tag.
    QVERIFY(code.endsWith(QStringLiteral("</TR>\r\n</TABLE>\r\n")));
}

void TstGenerators::tableShape_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("cols");
    QTest::addColumn<int>("outRows");
    QTest::addColumn<int>("outCols");
    QTest::addColumn<bool>("cut");
    QTest::newRow("2 x 2") << "2" << "2" << 2 << 2 << false;
    QTest::newRow("fractions: whole parts") << "2.5" << "3.9" << 2 << 3 << false;
    QTest::newRow("exactly 100000 cells") << "1000" << "100" << 1000 << 100 << false;
    // 1001 * 100 = 100100 cells is over the limit, and 100000 / 100 leaves 1000 rows. Columns are
    // kept and rows give way.
    QTest::newRow("one row too many") << "1001" << "100" << 1000 << 100 << true;
    // Columns are limited to 100000 first, which then leaves room for exactly one row.
    QTest::newRow("too many columns") << "1" << "100001" << 1 << 100000 << true;
    QTest::newRow("1E12 rows of 99999") << "1E12" << "99999" << 1 << 99999 << true;
    // With either count at 0 there are no cells to lose, so cut stays false even though the other
    // count is brought down to 100000.
    QTest::newRow("no rows: no cells, nothing cut") << "0" << "1E9" << 0 << 100000 << false;
    QTest::newRow("no columns: nothing cut") << "1E9" << "abc" << 100000 << 0 << false;
}

void TstGenerators::tableShape()
{
    QFETCH(QString, rows);
    QFETCH(QString, cols);
    QFETCH(int, outRows);
    QFETCH(int, outCols);
    QFETCH(bool, cut);
    TableInputs t;
    t.rows = rows;
    t.cols = cols;
    // The filler adds nothing to the counts of TR and TD below and would only make the largest
    // tables longer.
    t.filler = false;
    const TableShape shape = TableShapeOf(t);
    QCOMPARE(shape.rows, outRows);
    QCOMPARE(shape.cols, outCols);
    QCOMPARE(shape.cut, cut);
    // Builds the code from the same inputs, so that the shape reported and the table written can't
    // drift apart. In the 1E9 x abc row this means 100000 TR tags without a single TD.
    const QString code = BuildTableCode(t);
    QCOMPARE(code.count(QStringLiteral("<TR>")), qsizetype(outRows));
    // The cast gives both sides of QCOMPARE the type that count() returns.
    QCOMPARE(code.count(QStringLiteral("\t<TD>")), qsizetype(outRows) * outCols);
}

void TstGenerators::frameInitialInputs()
{
    QCOMPARE(BuildFrameCode(FrameInputs{}), expected(QStringLiteral("frame_initial.txt")));
}

void TstGenerators::frameVariants_data()
{
    QTest::addColumn<FrameInputs>("in");
    QTest::addColumn<QString>("code");
    FrameInputs f;
    f.singleColor = true;
    // A dark colour unlike the default makes it visible if it slips into the single-colour output,
    // which has to use the light one, #0000FF.
    f.darkColor = QStringLiteral("#999999");
    QTest::newRow("単色: one BORDERCOLOR, dark colour unused")
        << f
        << "<TABLE BORDER=4 WIDTH=100% BORDERCOLOR=\"#0000FF\" BGCOLOR=\"#FFFFE0\"><TR><TD><PRE>\r\n\t*** You write here ***\r\n</PRE></TD></TR></TABLE>\r\n";
    f = {};
    f.pre = false;
    QTest::newRow("Check2 off: no PRE")
        << f
        << "<TABLE BORDER=4 WIDTH=100% BORDERCOLORLIGHT=\"#0000FF\" BORDERCOLORDARK=\"#C000C0\" BGCOLOR=\"#FFFFE0\"><TR><TD>\r\n\t*** You write here ***\r\n</TD></TR></TABLE>\r\n";
    f = {};
    f.filler = false;
    QTest::newRow("filler off: two lines, second begins with </PRE>")
        << f
        << "<TABLE BORDER=4 WIDTH=100% BORDERCOLORLIGHT=\"#0000FF\" BORDERCOLORDARK=\"#C000C0\" BGCOLOR=\"#FFFFE0\"><TR><TD><PRE>\r\n</PRE></TD></TR></TABLE>\r\n";
    // The filler is still off from the row above, so this tests both switches together.
    f.pre = false;
    QTest::newRow("filler and PRE off: second line begins with </TD>")
        << f
        << "<TABLE BORDER=4 WIDTH=100% BORDERCOLORLIGHT=\"#0000FF\" BORDERCOLORDARK=\"#C000C0\" BGCOLOR=\"#FFFFE0\"><TR><TD>\r\n</TD></TR></TABLE>\r\n";
    f = {};
    f.percent = false;
    f.background = false;
    QTest::newRow("Pixel, no background")
        << f
        << "<TABLE BORDER=4 WIDTH=100 BORDERCOLORLIGHT=\"#0000FF\" BORDERCOLORDARK=\"#C000C0\"><TR><TD><PRE>\r\n\t*** You write here ***\r\n</PRE></TD></TR></TABLE>\r\n";
    f = {};
    f.border = QString();
    // Border and width are pasted in unchecked: an empty border leaves BORDER= bare, and the blank
    // in 50 px stays, with the percent sign added behind it.
    f.width = QStringLiteral("50 px");
    QTest::newRow("empty border, odd width, verbatim")
        << f
        << "<TABLE BORDER= WIDTH=50 px% BORDERCOLORLIGHT=\"#0000FF\" BORDERCOLORDARK=\"#C000C0\" BGCOLOR=\"#FFFFE0\"><TR><TD><PRE>\r\n\t*** You write here ***\r\n</PRE></TD></TR></TABLE>\r\n";
}

void TstGenerators::frameVariants()
{
    QFETCH(FrameInputs, in);
    QFETCH(QString, code);
    QCOMPARE(BuildFrameCode(in), code);
}

void TstGenerators::fontCode_data()
{
    QTest::addColumn<FontInputs>("in");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    FontInputs f;
    QTest::newRow("nothing ticked") << f << "" << "";
    f.blink = true;
    QTest::newRow("only blink, no FONT") << f << "<BLINK>" << "</BLINK>";
    f = {};
    f.face = true;
    f.faceValue = QStringLiteral("ＭＳ Ｐゴシック");
    QTest::newRow("face alone keeps its blank, unquoted") << f << "<FONT FACE=ＭＳ Ｐゴシック>" << "</FONT>";
    f = {};
    f.size = true;
    f.sizeValue = QStringLiteral("+2");
    f.color = true;
    f.colorValue = QStringLiteral("#FF0000");
    // No size or colour style is implied by these; bold and underline go inside FONT, and the
    // closing tags come in the opposite order to the opening ones.
    f.bold = f.underline = true;
    QTest::newRow("size+colour+bold+underline") << f << "<FONT SIZE=+2 COLOR=#FF0000><B><U>" << "</U></B></FONT>";
    f = {};
    f.bold = f.italic = f.underline = f.strike = true;
    QTest::newRow("all four styles") << f << "<B><I><U><S>" << "</S></U></I></B>";
    f = {};
    // Sets one option from each group at once to pin the nesting order: FONT, BLINK, MARQUEE, then
    // the styles. The blank in front of -1 must survive as well.
    f.size = f.face = f.color = f.blink = f.marquee = f.bold = f.strike = true;
    f.sizeValue = QStringLiteral(" -1");
    f.faceValue = QStringLiteral("Courier New");
    f.colorValue = QStringLiteral("#C0FFFF");
    QTest::newRow("everything: FONT outermost, then BLINK, MARQUEE")
        << f << "<FONT SIZE= -1 FACE=Courier New COLOR=#C0FFFF><BLINK><MARQUEE><B><S>"
        << "</S></B></MARQUEE></BLINK></FONT>";
    f = {};
    // The tick decides, not the value: an empty colour still writes the attribute and the FONT
    // pair.
    f.color = true;
    QTest::newRow("colour with empty caption still makes FONT") << f << "<FONT COLOR=>" << "</FONT>";
}

void TstGenerators::fontCode()
{
    QFETCH(FontInputs, in);
    QFETCH(QString, open);
    QFETCH(QString, close);
    const FontCode c = BuildFontCode(in);
    QCOMPARE(c.open, open);
    QCOMPARE(c.close, close);
}

void TstGenerators::tateGolden_data()
{
    QTest::addColumn<TateInputs>("in");
    QTest::addColumn<QString>("file");
    TateInputs t;
    t.text = QStringLiteral("あい、\r\nう。");
    // Face isn't ticked here, so this value must not show up in the result.
    t.faceValue = QStringLiteral("ＤＦＰ行書体");
    QTest::newRow("example あい、/う。, no options") << t << "tate_example.txt";
    // The text carries over from the first row; only the options change.
    t.size = t.face = t.align = true;
    t.sizeValue = QStringLiteral("+2");
    t.faceValue = QStringLiteral("HG行書体");
    t.alignValue = QStringLiteral("right");
    QTest::newRow("size +2, face HG行書体, align right") << t << "tate_options.txt";
    t = {};
    // The break at the end leaves an empty last line. Lines become cells from last to first, so
    // that the text reads from right to left, which puts the empty cell in front.
    t.text = QStringLiteral("文書入力\r\n（縦書き変換）\r\n");
    QTest::newRow("initial input: empty cell first") << t << "tate_initial.txt";
}

void TstGenerators::tateGolden()
{
    QFETCH(TateInputs, in);
    QFETCH(QString, file);
    QCOMPARE(BuildTateCode(in), expected(file));
}

void TstGenerators::tateCells_data()
{
    QTest::addColumn<TateInputs>("in");
    QTest::addColumn<QString>("code");
    TateInputs t;
    // Empty text gives no cell at all, unlike a lone break, which gives two empty ones in the last
    // row below.
    QTest::newRow("empty input: empty row")
        << t << "<TABLE CELLSPACING=10 CELLPADDING=0>\r\n<TR ALIGN=RIGHT></TR>\r\n</TABLE>\r\n";
    t.text = QStringLiteral("あ");
    t.size = true;
    // Size and face share one font tag: ticking either writes both attributes, so the face value
    // appears although face is off.
    t.faceValue = QStringLiteral("ＤＦＰ行書体");
    QTest::newRow("only Size still writes FACE")
        << t
        << "<TABLE CELLSPACING=10 CELLPADDING=0>\r\n<TR ALIGN=RIGHT><TD ALIGN=\"RIGHT\"VALIGN=\"TOP\"><font size=+1 FACE=\"ＤＦＰ行書体\" > あ<br></font></TD>\r\n</TR>\r\n</TABLE>\r\n";
    t.size = false;
    // With size off the tag still says size=+1. Ticking the face also puts a CR LF in front of the
    // table, which the size alone doesn't.
    t.face = true;
    QTest::newRow("only 書体: size +1, CR LF before the table")
        << t
        << "\r\n<TABLE CELLSPACING=10 CELLPADDING=0>\r\n<TR ALIGN=RIGHT><TD ALIGN=\"RIGHT\"VALIGN=\"TOP\"><font size=+1 FACE=\"ＤＦＰ行書体\" > あ<br></font></TD>\r\n</TR>\r\n</TABLE>\r\n";
    t = {};
    // Each character gets its own <br>, the blank too, and the marks 、 and 。 are replaced by ` and
    // ﾟ.
    t.text = QStringLiteral("a b、。");
    t.align = true;
    QTest::newRow("align center, blank and punctuation each a line")
        << t
        << "<TABLE CELLSPACING=10 CELLPADDING=0 ALIGN=center>\r\n<TR ALIGN=RIGHT><TD ALIGN=\"RIGHT\"VALIGN=\"TOP\">a<br> <br>b<br>`<br>ﾟ<br></TD>\r\n</TR>\r\n</TABLE>\r\n";
    const QString cell = QStringLiteral("<TABLE CELLSPACING=10 CELLPADDING=0>\r\n<TR ALIGN=RIGHT><TD ALIGN=\"RIGHT\"VALIGN=\"TOP\">%1</TD>\r\n</TR>\r\n</TABLE>\r\n");
    t = {};
    // 𠮷 and 😀 are surrogate pairs, two QChars each. Stepping through the text by QChar would put a
    // <br> inside a pair and break the character.
    t.text = u"𠮷野😀"_s;
    QTest::newRow("characters outside the BMP stay whole") << t << cell.arg(u"𠮷<br>野<br>😀<br>"_s);
    // Two low surrogates in a row form no pair, so each must be kept and get a line of its own.
    t.text = QString(QChar(0xDC98)) + QChar(0xDC80) + u"あ"_s;
    QTest::newRow("undecodable bytes: one character each")
        << t << cell.arg(QString(QChar(0xDC98)) + u"<br>"_s + QChar(0xDC80) + u"<br>あ<br>"_s);
    t.text = u"😀😀"_s;
    QTest::newRow("two emoji in a row") << t << cell.arg(u"😀<br>😀<br>"_s);
    t = {};
    t.text = QStringLiteral("\r\n");
    QTest::newRow("one break: two empty cells")
        << t
        << "<TABLE CELLSPACING=10 CELLPADDING=0>\r\n<TR ALIGN=RIGHT><TD ALIGN=\"RIGHT\"VALIGN=\"TOP\"></TD>\r\n<TD ALIGN=\"RIGHT\"VALIGN=\"TOP\"></TD>\r\n</TR>\r\n</TABLE>\r\n";
}

void TstGenerators::tateCells()
{
    QFETCH(TateInputs, in);
    QFETCH(QString, code);
    QCOMPARE(BuildTateCode(in), code);
}

void TstGenerators::tateSizeNotice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("notice");
    QTest::newRow("256 characters: no notice") << QString(256, QChar(0x3042)) << false;
    QTest::newRow("257 characters: notice") << QString(257, QChar(0x3042)) << true;
    // CR and LF count as one character each: 255 + 2 = 257 is over the limit of 256, while 254 + 2
    // just meets it.
    QTest::newRow("255 + CR LF = 257: notice") << QString(255, QLatin1Char('a')) + QStringLiteral("\r\n") << true;
    QTest::newRow("254 + CR LF = 256: no notice") << QString(254, QLatin1Char('a')) + QStringLiteral("\r\n") << false;
    QTest::newRow("empty") << QString() << false;
    // The count is in characters, not QChars: this text holds 512 QChars and still needs no
    // notice.
    QTest::newRow("256 characters outside the BMP: no notice") << u"𠮷"_s.repeated(256) << false;
    QTest::newRow("257 characters outside the BMP: notice") << u"𠮷"_s.repeated(257) << true;
    QTest::newRow("256 undecodable bytes: no notice") << QString(256, QChar(0xDC98)) << false;
}

void TstGenerators::tateSizeNotice()
{
    QFETCH(QString, text);
    QFETCH(bool, notice);
    QCOMPARE(TateNeedsSizeNotice(text), notice);
}

void TstGenerators::crlf_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("LF") << "a\nb\n" << "a\r\nb\r\n";
    QTest::newRow("CR LF kept") << "a\r\nb" << "a\r\nb";
    QTest::newRow("lone CR") << "a\rb" << "a\r\nb";
    // A CR followed by LF is one break, any other CR or LF is one by itself: LF, CR LF, CR makes
    // three. Replacing the two characters separately would double the middle one.
    QTest::newRow("mixed") << "\n\r\n\r" << "\r\n\r\n\r\n";
}

void TstGenerators::crlf()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(toCrLf(in), out);
}

void TstGenerators::fontListKeepsOrderAndCutsAtNul()
{
    // The names are deliberately unsorted, and one has a NUL in the middle: the order must stay as
    // given, and Alpha must lose the NUL and what follows it.
    const QStringList families = {QStringLiteral("Zeta"), QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("Alpha") + QChar(0) + QStringLiteral("junk"),
                  QStringLiteral("Beta")};
    QCOMPARE(GetFontList(families), QStringList({QStringLiteral("Zeta"), QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("Alpha"), QStringLiteral("Beta")}));
}

// A QCoreApplication is enough because QImage and QColor work without a GUI application and the
// font families are passed in as a list. A test that needs QPixmap or the font database would need
// a different main.
QTEST_GUILESS_MAIN(TstGenerators)
#include "tst_generators.moc"
