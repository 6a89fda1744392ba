#pragma once
// Colour numbers (0x00BBGGRR) as the pages write them: "#RRGGBB".
#include "platform/Color.h"

#include <QString>

struct HexRGB
{
    QString red, green, blue;   // two upper-case hexadecimal digits each
};

// Splits a colour number into its three bytes as two-digit hexadecimal
// texts. Values above 0xFFFFFF keep only the low byte of each part.
HexRGB ColorToHex(ColorNumber value);

// "#" + red + green + blue, e.g. 0x00C0FFFF gives "#FFFFC0".
QString ColorText(ColorNumber value);
// The six digits without "#", as the editor receives them from the palette.
QString ColorDigits(ColorNumber value);

// Background colour shown by a swatch label.
class QWidget;
void setSwatchColor(QWidget *w, ColorNumber color);
ColorNumber swatchColor(const QWidget *w);
