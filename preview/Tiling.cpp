/*
 * Measures the outer frames of both windows in twips, lets Tile compute the new pair, and turns
 * the result back into pixels only for a window whose rectangle changed.
 */
#include "preview/Tiling.h"

#include "platform/Twips.h"
#include "preview/Preview.h"
#include "preview/webform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

TwipsRect outerTwips(const QWidget *w)
{
    const QRect r = w->frameGeometry();
    const double tx = Twips::perPixelX(), ty = Twips::perPixelY();
    return {r.x() * tx, r.y() * ty, r.width() * tx, r.height() * ty};
}

void placeOuter(QWidget *w, const TwipsRect &r)
{
    const double tx = Twips::perPixelX(), ty = Twips::perPixelY();
    // The frame stays as thick as it is; only the client area is sized.
    const int frameW = w->frameGeometry().width() - w->width();
    const int frameH = w->frameGeometry().height() - w->height();
    // resize() takes the client size: with 416 px outside and 400 inside, the frame is 16, so a
    // 300 px target gives a client of 284. A target smaller than the frame stops at 0.
    w->resize(qMax(0, Twips::toPx(r.width, tx) - frameW), qMax(0, Twips::toPx(r.height, ty) - frameH));
    // For a top-level window move() places the frame's corner, so no frame thickness is taken off
    // here.
    w->move(Twips::toPx(r.left, tx), Twips::toPx(r.top, ty));
}

void toNormalState(QWidget *w)
{
    const Qt::WindowStates st = w->windowState();
    if (st & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        w->setWindowState(st & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

} // namespace

void ApplyTiling(Context &ctx, FeatureWindows &windows, QWidget *mainWindow, TileKind kind)
{
    if (!mainWindow)
        return;
    QWidget *preview = PreviewWindow(ctx, windows);
    toNormalState(mainWindow);
    toNormalState(preview);
    QSize screen(1024, 768);
    // Only the size is used, panels included; without a primary screen 1024 x 768 stands.
    if (QScreen *s = QGuiApplication::primaryScreen())
        screen = s->geometry().size();
    const TilePair in{outerTwips(mainWindow), outerTwips(preview)};
    const TilePair out = Tile(kind, in, screen.width() * Twips::perPixelX(),
                              screen.height() * Twips::perPixelY(), kMainMinWidth);
    if (!(out.main == in.main))
        placeOuter(mainWindow, out.main);
    if (!(out.preview == in.preview))
        placeOuter(preview, out.preview);
}
