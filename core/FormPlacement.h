#pragma once
// Where top-level windows stand between runs: their placement in the
// settings store, in twips.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class Context;
class QWidget;

// Placement of a top-level window under the section named `name`, in twips
// (outer size, position on the screen). Restore reads width, height, top,
// left (defaults 6030, 8000, 100, 100) and applies each at once.
void RestoreFormPlacement(Context &ctx, QWidget *w, const QString &name);
// Only the width and height of the same rule.
void RestoreFormSize(Context &ctx, QWidget *w, const QString &name);
void SaveFormPlacement(Context &ctx, QWidget *w, const QString &name);
// Writes only top and left (twips) under name.
void SaveFormPosition(Context &ctx, const QString &name, double topTwips, double leftTwips);

// Whether the store holds a position (top or left) for the window `name`.
bool HasStoredPosition(const Context &ctx, const QString &name);

// Where a window of outer size `outer` goes beside the main window's frame
// `main` on a screen whose free area is `available` (pixels): right of it at
// its top; below it at its left when there is no room to the right; when
// there is room on neither side, right of it as far as the screen allows.
QPoint BesidePlacement(const QRect &main, QSize outer, const QRect &available);
