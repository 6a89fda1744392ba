/*
 * Composes the HTML for tables, frames, font tags and vertical writing from plain input
 * structures, without touching any widget. TableShapeOf settles the table's size before
 * BuildTableCode writes it. The vertical writing goes through tateLine, which steps by
 * characterLength so that surrogate pairs stay whole. BuildTateCode splits at CR LF only, so text
 * with other line breaks has to pass through toCrLf first.
 */
#include "generators/MarkupCode.h"

#include "platform/Vb.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Markup {

static const QString kCrLf = QStringLiteral("\r\n");

// A count below 1 becomes 0. For 40000 rows by 3 columns, 120000 cells are too many, so the rows
// drop to 100000 / 3 = 33333 and cut is set.
TableShape TableShapeOf(const TableInputs &in)
{
    // Counts compare as numbers (2.5 rows give rows 1 and 2). A typing slip
    // such as 99999 x 99999 would build gigabytes of text: the cell count is
    // held to kMaxTableCells, cutting rows.
    const double rowsVal = Vb::Val(in.rows);
    const double colsVal = Vb::Val(in.cols);
    TableShape t;
    // The limit is applied while the value is still a double, since a huge number would not fit an
    // int. It also keeps cols at or below kMaxTableCells, so the division further down leaves at
    // least one row.
    t.cols = colsVal < 1 ? 0 : int(std::min<double>(std::floor(colsVal), kMaxTableCells));
    t.rows = rowsVal < 1 ? 0 : int(std::min<double>(std::floor(rowsVal), kMaxTableCells));
    if (t.rows == 0 || t.cols == 0)
        return t;   // no cells at all: nothing to cut
    // Compared with the rounded-down counts, so that 2.5 rows giving 2 does not count as a cut.
    t.cut = t.cols < std::floor(colsVal) || t.rows < std::floor(rowsVal);
    // The product is formed in 64 bits: 100000 x 100000 exceeds an int.
    if (qint64(t.rows) * t.cols > kMaxTableCells) {
        t.rows = kMaxTableCells / t.cols;
        t.cut = true;
    }
    return t;
}

// With no rows only the TABLE tags are written; with rows but no columns, each row is an empty TR
// pair.
QString BuildTableCode(const TableInputs &in)
{
    const TableShape shape = TableShapeOf(in);
    const int rows = shape.rows;
    const int cols = shape.cols;

    QString code = QStringLiteral("<TABLE BORDER=") + in.border + QStringLiteral(" WIDTH=") + in.width;
    if (in.percent)
        code += QLatin1Char('%');
    if (in.borderColors)
        code += QStringLiteral(" BORDERCOLORLIGHT=\"") + in.lightColor + QStringLiteral("\" BORDERCOLORDARK=\"")
            + in.darkColor + QLatin1Char('"');
    code += QLatin1Char('>') + kCrLf;

    for (int r = 1; r <= rows; ++r) {
        code += QStringLiteral("<TR>") + kCrLf;
        for (int c = 1; c <= cols; ++c) {
            code += QStringLiteral("\t<TD>") + kCrLf;
            if (in.filler) {
                // Row and column number from 1, such as " 2-1 " for the first cell of the second
                // row.
                const QString label = QLatin1Char(' ') + QString::number(r) + QLatin1Char('-') + QString::number(c)
                    + QLatin1Char(' ');
                if (in.fillerVisible)
                    code += QStringLiteral("\t*** You write here ***") + label + kCrLf;
                else
                    code += QStringLiteral("\t<!--You write here") + label + QStringLiteral("/-->") + kCrLf;
            }
            code += QStringLiteral("\t</TD>") + kCrLf;
        }
        code += QStringLiteral("</TR>") + kCrLf;
    }
    code += QStringLiteral("</TABLE>") + kCrLf;
    return code;
}

QString BuildFrameCode(const FrameInputs &in)
{
    QString code = QStringLiteral("<TABLE BORDER=") + in.border + QStringLiteral(" WIDTH=") + in.width;
    if (in.percent)
        code += QLatin1Char('%');
    if (in.singleColor)
        code += QStringLiteral(" BORDERCOLOR=\"") + in.lightColor + QLatin1Char('"');
    else
        code += QStringLiteral(" BORDERCOLORLIGHT=\"") + in.lightColor + QStringLiteral("\" BORDERCOLORDARK=\"")
            + in.darkColor + QLatin1Char('"');
    if (in.background)
        code += QStringLiteral(" BGCOLOR=\"") + in.backColor + QLatin1Char('"');
    code += QStringLiteral("><TR><TD>");
    if (in.pre)
        code += QStringLiteral("<PRE>");
    code += kCrLf;
    if (in.filler)
        code += QStringLiteral("\t*** You write here ***") + kCrLf;
    // The PRE tag opened before the line break is closed here, ahead of the cell, so the tags stay
    // nested.
    if (in.pre)
        code += QStringLiteral("</PRE>");
    code += QStringLiteral("</TD></TR></TABLE>") + kCrLf;
    return code;
}

// One FONT tag carries size, face and colour together and is left out when none is chosen. Bold
// with size "+1" gives "<FONT SIZE=+1><B>" and "</B></FONT>".
FontCode BuildFontCode(const FontInputs &in)
{
    FontCode f;
    const bool font = in.size || in.face || in.color;
    if (font)
        f.open += QStringLiteral("<FONT");
    if (in.size)
        f.open += QStringLiteral(" SIZE=") + in.sizeValue;
    if (in.face)
        f.open += QStringLiteral(" FACE=") + in.faceValue;
    if (in.color)
        f.open += QStringLiteral(" COLOR=") + in.colorValue;
    if (font)
        f.open += QLatin1Char('>');
    if (in.blink)
        f.open += QStringLiteral("<BLINK>");
    if (in.marquee)
        f.open += QStringLiteral("<MARQUEE>");
    if (in.bold)
        f.open += QStringLiteral("<B>");
    if (in.italic)
        f.open += QStringLiteral("<I>");
    if (in.underline)
        f.open += QStringLiteral("<U>");
    if (in.strike)
        f.open += QStringLiteral("<S>");

    // Closing runs in the reverse order of opening. A new tag must be added to both halves at
    // mirrored places, or the nesting breaks.
    if (in.strike)
        f.close += QStringLiteral("</S>");
    if (in.underline)
        f.close += QStringLiteral("</U>");
    if (in.italic)
        f.close += QStringLiteral("</I>");
    if (in.bold)
        f.close += QStringLiteral("</B>");
    if (in.marquee)
        f.close += QStringLiteral("</MARQUEE>");
    if (in.blink)
        f.close += QStringLiteral("</BLINK>");
    if (font)
        f.close += QStringLiteral("</FONT>");
    return f;
}

// i must be a valid index of text. The result is at least 1, so loops that advance by it come to
// an end.
qsizetype characterLength(const QString &text, qsizetype i)
{
    // A lone surrogate (the codec's escape for a byte that did not decode is
    // one) is a character of its own.
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

qsizetype characterCount(const QString &text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); i += characterLength(text, i))
        ++n;
    return n;
}

// Follows every character with "<br>" to stack them vertically; "ab" becomes "a<br>b<br>".
static QString tateLine(const QString &line)
{
    QString out;
    // One code unit plus the four of "<br>" make five.
    out.reserve(line.size() * 5);
    for (qsizetype i = 0; i < line.size();) {
        const qsizetype n = characterLength(line, i);
        const QChar ch = line.at(i);
        if (ch == QChar(0x3001))        // 、
            out += QLatin1Char('`');
        else if (ch == QChar(0x3002))   // 。
            out += QChar(0xFF9F);       // ﾟ
        else
            out += QStringView(line).mid(i, n);
        out += QStringLiteral("<br>");
        i += n;
    }
    return out;
}

QString BuildTateCode(const TateInputs &in)
{
    // Splitting an empty text would give one empty line and so an empty cell; the empty list gives
    // none.
    const QStringList lines = in.text.isEmpty() ? QStringList() : in.text.split(kCrLf);

    QString code = in.face ? kCrLf : QString();
    if (in.align)
        code += QStringLiteral("<TABLE CELLSPACING=10 CELLPADDING=0 ALIGN=") + in.alignValue + QLatin1Char('>') + kCrLf;
    else
        code += QStringLiteral("<TABLE CELLSPACING=10 CELLPADDING=0>") + kCrLf;
    code += QStringLiteral("<TR ALIGN=RIGHT>");
    const bool font = in.size || in.face;
    // Cells run from left to right, so going backwards puts the first line at the far right, where
    // vertical reading starts.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        code += QStringLiteral("<TD ALIGN=\"RIGHT\"VALIGN=\"TOP\">");
        if (font)
            code += QStringLiteral("<font size=") + in.sizeValue + QStringLiteral(" FACE=\"") + in.faceValue
                + QStringLiteral("\" > ");
        code += tateLine(lines.at(i));
        if (font)
            code += QStringLiteral("</font>");
        code += QStringLiteral("</TD>") + kCrLf;
    }
    code += QStringLiteral("</TR>") + kCrLf + QStringLiteral("</TABLE>") + kCrLf;
    return code;
}

bool TateNeedsSizeNotice(const QString &crlfText)
{
    // There are never more characters than code units, so the quick size test spares short texts
    // the count. 200 emoji take 400 units but count as 200 characters: no notice.
    return crlfText.size() > 256 && characterCount(crlfText) > 256;
}

// A lone CR is converted as well. CR followed by LF is one break, while LF followed by CR gives
// two.
QString toCrLf(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\r')) {
            out += kCrLf;
            // Skips the LF of a CR LF pair, which would otherwise add a second break.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (ch == QLatin1Char('\n')) {
            out += kCrLf;
        } else {
            out += ch;
        }
    }
    return out;
}

}
