#pragma once
// Colour numbers as the settings and dialogs keep them: red in the lowest
// byte, then green, then blue; the top byte is zero.
#include <QColor>
#include <cstdint>

using ColorNumber = std::uint32_t;

inline QColor toQColor(ColorNumber c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline ColorNumber fromQColor(const QColor &q)
{
    return ColorNumber(q.red()) | (ColorNumber(q.green()) << 8) | (ColorNumber(q.blue()) << 16);
}
