#pragma once
// Window arrangement of the menu "表示": the main window and the preview
// window one above the other (ShowV), side by side (ShowH) or overlapping
// (ShowZ). The geometry is core/TileGeometry's; ApplyTiling reads the
// windows, computes, and places them.
class Context;
struct FeatureWindows;
class QWidget;

#include "core/TileGeometry.h"

// Arranges mainWindow and the preview window of windows (created hidden
// when missing; never shown by this). Minimised or maximised windows are
// first returned to their normal state, since a tiled place is a
// normal-state place.
void ApplyTiling(Context &ctx, FeatureWindows &windows, QWidget *mainWindow, TileKind kind);
