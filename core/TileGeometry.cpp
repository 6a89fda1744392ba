/*
 * Works out window rectangles for the three arrangements. The pair is passed by value, so the
 * caller's rectangles change only when it uses the result.
 */
#include "core/TileGeometry.h"

#include <QtGlobal>

TilePair TileShowV(TilePair p, double screenHeight)
{
    const double h = screenHeight / 2;
    p.preview.left = p.main.left;
    p.main.top = 0;
    p.preview.top = h;
    p.main.height = h;
    p.preview.height = h;
    return p;
}

TilePair TileShowH(TilePair p, double screenWidth, double mainMinWidth)
{
    p.preview.top = p.main.top;
    p.preview.left = screenWidth - p.preview.width;
    p.main.left = p.preview.left - p.main.width;
    // With a 15000 screen, a 9000 preview and an 8000 main window, left would be -2000. It becomes
    // 0, and the 8000 minimum beats the 6000 available, so the windows overlap by 2000.
    if (p.main.left < 0) {
        p.main.left = 0;
        p.main.width = qMax(p.preview.left, mainMinWidth);
    }
    return p;
}

TilePair TileShowZ(TilePair p)
{
    p.preview.top = p.main.top + 300;
    p.preview.left = p.main.left + 300;
    return p;
}

TilePair Tile(TileKind kind, TilePair p, double screenWidth, double screenHeight, double mainMinWidth)
{
    switch (kind) {
    case TileKind::ShowV: return TileShowV(p, screenHeight);
    case TileKind::ShowH: return TileShowH(p, screenWidth, mainMinWidth);
    case TileKind::ShowZ: return TileShowZ(p);
    }
    return p;
}
