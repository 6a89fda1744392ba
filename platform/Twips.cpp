/*
 * Converts between twips and pixels, separately for each axis, reading the primary screen's
 * logical DPI at every call so that a change takes effect at once.
 */
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>

// Never returns zero or less, so perPixelX can divide by it.
static double dpiX()
{
    if (auto *s = QGuiApplication::primaryScreen())
        return s->logicalDotsPerInchX() > 0 ? s->logicalDotsPerInchX() : 96.0;
    return 96.0;
}

static double dpiY()
{
    if (auto *s = QGuiApplication::primaryScreen())
        return s->logicalDotsPerInchY() > 0 ? s->logicalDotsPerInchY() : 96.0;
    return 96.0;
}

namespace Twips {
double perPixelX() { return 1440.0 / dpiX(); }
double perPixelY() { return 1440.0 / dpiY(); }
int toPxX(double twips) { return toPx(twips, perPixelX()); }
int toPxY(double twips) { return toPx(twips, perPixelY()); }
double fromPxX(int px) { return px * perPixelX(); }
double fromPxY(int px) { return px * perPixelY(); }
}
