#pragma once
// The markup that the generator dialogs compose, as plain functions of the
// dialogs' values. Every line break written is CR LF.
#include <QString>

namespace Markup {

struct TableInputs
{
    QString rows = QStringLiteral("2");     // read as a leading number
    QString cols = QStringLiteral("2");     // read as a leading number
    QString border = QStringLiteral("4");   // written as typed
    QString width = QStringLiteral("100");  // written as typed
    bool percent = true;                    // "%" after the width
    bool borderColors = true;
    QString lightColor = QStringLiteral("#E0E0E0");
    QString darkColor = QStringLiteral("#808080");
    bool filler = true;
    bool fillerVisible = true;              // false: filler as a comment
};
// An empty table: one "<TR>" block per row, one "<TD>" block per column.
// At most kMaxTableCells cells are written (rows are cut to fit).
constexpr int kMaxTableCells = 100000;
QString BuildTableCode(const TableInputs &in);
// The rows and columns that BuildTableCode writes; cut: fewer than asked.
struct TableShape
{
    int rows = 0;
    int cols = 0;
    bool cut = false;
};
TableShape TableShapeOf(const TableInputs &in);

struct FrameInputs
{
    QString border = QStringLiteral("4");
    QString width = QStringLiteral("100");
    bool percent = true;
    bool singleColor = false;               // "単色": one BORDERCOLOR
    QString lightColor = QStringLiteral("#0000FF");
    QString darkColor = QStringLiteral("#C000C0");
    bool background = true;
    QString backColor = QStringLiteral("#FFFFE0");
    bool pre = true;
    bool filler = true;
};
// A one-cell table around a block of text.
QString BuildFrameCode(const FrameInputs &in);

struct FontInputs
{
    bool size = false;
    QString sizeValue = QStringLiteral("+1");
    bool face = false;
    QString faceValue;
    bool color = false;
    QString colorValue;
    bool blink = false;
    bool marquee = false;
    bool bold = false, italic = false, underline = false, strike = false;
};
struct FontCode
{
    QString open, close;
};
// Opening tags (FONT, BLINK, MARQUEE, B, I, U, S) and their mirror.
FontCode BuildFontCode(const FontInputs &in);

struct TateInputs
{
    QString text;                           // CR LF breaks
    bool size = false;
    QString sizeValue = QStringLiteral("+1");
    bool face = false;
    QString faceValue;
    bool align = false;
    QString alignValue = QStringLiteral("center");
};
// Vertical writing: one cell per line, the last line leftmost, one
// character per line inside a cell.
QString BuildTateCode(const TateInputs &in);
// True when the text is long enough to deserve the file-size notice
// (more than 256 characters, a line break counting two).
bool TateNeedsSizeNotice(const QString &crlfText);

// Characters are code points: a surrogate pair ("𠮷", an emoji) is one
// character of two code units; a lone surrogate, such as the codec's escape
// for a byte that did not decode, is one character of one unit.
// Code units taken by the character that starts at i.
qsizetype characterLength(const QString &text, qsizetype i);
qsizetype characterCount(const QString &text);

// Lone LF (as a text box gives it) to CR LF; existing CR LF kept.
QString toCrLf(const QString &text);

}
