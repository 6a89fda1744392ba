#pragma once
// Where top-level windows stand between runs: their placement in the
// settings store, in twips.
#include <QString>

class Context;
class QWidget;

// Placement of a top-level window under the section named `name`, in twips
// (outer size, position on the screen). Restore reads width, height, top,
// left (defaults 6030, 8000, 100, 100) and applies each at once.
void RestoreFormPlacement(Context &ctx, QWidget *w, const QString &name);
void SaveFormPlacement(Context &ctx, QWidget *w, const QString &name);
// Writes only top and left (twips) under name.
void SaveFormPosition(Context &ctx, const QString &name, double topTwips, double leftTwips);
