#pragma once
// How stored and typed texts are read as numbers and truth values.
#include <QString>

namespace Vb {
// The leading number of a text: blanks, tabs and line feeds skipped anywhere,
// optional sign, digits, optional fraction, or "&H" with hexadecimal digits
// (1-2 digits as they are, 3-4 wrap as 16-bit signed, 5-8 as 32-bit signed).
// Text that does not begin with a number reads 0.
double Val(const QString &text);
// Whole number, halves to the even neighbour; clamped to the int range.
int roundEven(double v);
// "True"/"False" in any case, else a number (0 false, other true);
// text that is neither gives fallback.
bool toBool(const QString &text, bool fallback);
}
