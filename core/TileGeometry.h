#pragma once
// The geometry of the menu "表示"'s arrangements (ShowV, ShowH, ShowZ): a
// pure function of the main and preview windows' outer rectangles in twips.

struct TwipsRect
{
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipsRect &) const = default;
};

struct TilePair
{
    TwipsRect main;
    TwipsRect preview;
    bool operator==(const TilePair &) const = default;
};

enum class TileKind { ShowV, ShowH, ShowZ };

// ShowV: both windows half the screen high, the preview below the main
// window and at its left; widths unchanged.
TilePair TileShowV(TilePair p, double screenHeight);
// ShowH: the preview at the screen's right edge at the main window's top,
// the main window just left of it; pushed past the left edge it starts at 0
// and ends where the preview begins, but never narrower than mainMinWidth.
TilePair TileShowH(TilePair p, double screenWidth, double mainMinWidth);
// ShowZ: the preview 300 twips right of and below the main window.
TilePair TileShowZ(TilePair p);
TilePair Tile(TileKind kind, TilePair p, double screenWidth, double screenHeight, double mainMinWidth);

// The main window's least width in its normal state.
inline constexpr double kMainMinWidth = 8000;
