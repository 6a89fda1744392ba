#pragma once
// Twips: 1440 to the inch. One pixel is 1440 / logical DPI twips.
#include <QtGlobal>

namespace Twips {
// Twips per pixel of the primary screen (15 at 96 DPI).
double perPixelX();
double perPixelY();
inline int toPx(double twips, double tpp) { return qRound(twips / tpp); }
int toPxX(double twips);
int toPxY(double twips);
double fromPxX(int px);
double fromPxY(int px);
}
