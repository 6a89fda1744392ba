/*
 * Converts between a window's frame rectangle in pixels and the twips kept in the settings store.
 * Saving writes the outer rectangle, and restoring takes the frame's share off again, because
 * resize() sets the client area only. A window restored while hidden gets a helper object that
 * repeats the size step at its next show. BesidePlacement() uses no store and works on plain
 * rectangles.
 */
#include "core/FormPlacement.h"

#include "core/Context.h"
#include "core/Settings.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <QEvent>
#include <QWidget>

namespace {

// A window that is not shown yet has no frame: its stored outer size is
// applied again once the frame is known.
class OuterSizeOnShow : public QObject
{
public:
    // As a child of the window the filter goes with it, even if the window is never shown.
    OuterSizeOnShow(QWidget *w, QSize outer) : QObject(w), m_outer(outer) { w->installEventFilter(this); }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            auto *w = static_cast<QWidget *>(o);
            const int extraW = w->frameGeometry().width() - w->width();
            const int extraH = w->frameGeometry().height() - w->height();
            // Works from the stored size, not the current one: where the frame adds anything, a
            // resize made between restoring and showing is replaced.
            if (extraW > 0 || extraH > 0)
                w->resize(std::max(0, m_outer.width() - extraW), std::max(0, m_outer.height() - extraH));
            // One show is enough; later shows keep the size the user has given the window.
            w->removeEventFilter(this);
            deleteLater();
        }
        // The show event still goes on to the window itself.
        return false;
    }

private:
    QSize m_outer;
};

} // namespace

namespace {

void restore(Context &ctx, QWidget *w, const QString &name, bool position)
{
    if (!w)
        return;
    // Outer size: what the frame adds to the client area.
    const QRect frame = w->frameGeometry();
    const int extraW = frame.width() - w->width();
    const int extraH = frame.height() - w->height();
    const double width = Settings::read(*ctx.settings, Settings::placeWidth, name);
    // With a frame adding 8 pixels, a stored outer width of 402 pixels gives a client width of
    // 394.
    w->resize(std::max(0, Twips::toPxX(width) - extraW), w->height());
    const double height = Settings::read(*ctx.settings, Settings::placeHeight, name);
    w->resize(w->width(), std::max(0, Twips::toPxY(height) - extraH));
    if (position) {
        const double top = Settings::read(*ctx.settings, Settings::placeTop, name);
        // move() places the frame's corner, so the other coordinate is taken from frameGeometry()
        // and stays as it was.
        w->move(w->frameGeometry().x(), Twips::toPxY(top));
        const double left = Settings::read(*ctx.settings, Settings::placeLeft, name);
        w->move(Twips::toPxX(left), w->frameGeometry().y());
    }
    if (!w->isVisible())
        new OuterSizeOnShow(w, QSize(Twips::toPxX(width), Twips::toPxY(height)));
}

} // namespace

void RestoreFormPlacement(Context &ctx, QWidget *w, const QString &name)
{
    restore(ctx, w, name, true);
}

void RestoreFormSize(Context &ctx, QWidget *w, const QString &name)
{
    restore(ctx, w, name, false);
}

void SaveFormPlacement(Context &ctx, QWidget *w, const QString &name)
{
    if (!w)
        return;
    const QRect g = w->frameGeometry();
    SettingsStore &s = *ctx.settings;
    Settings::write(s, Settings::placeTop, name, Twips::fromPxY(g.y()));
    Settings::write(s, Settings::placeLeft, name, Twips::fromPxX(g.x()));
    Settings::write(s, Settings::placeWidth, name, Twips::fromPxX(g.width()));
    Settings::write(s, Settings::placeHeight, name, Twips::fromPxY(g.height()));
}

void SaveFormPosition(Context &ctx, const QString &name, double topTwips, double leftTwips)
{
    Settings::write(*ctx.settings, Settings::placeTop, name, topTwips);
    Settings::write(*ctx.settings, Settings::placeLeft, name, leftTwips);
}

bool HasStoredPosition(const Context &ctx, const QString &name)
{
    return Settings::isStored(*ctx.settings, Settings::placeTop, name)
        || Settings::isStored(*ctx.settings, Settings::placeLeft, name);
}

QPoint BesidePlacement(const QRect &main, QSize outer, const QRect &available)
{
    // Not QRect::right(), which is one less than x + width. A main frame at x 100, 800 wide, gives
    // 900; a window 400 wide then ends at 1300 and fits a screen 1920 wide.
    const int right = main.x() + main.width();
    if (right + outer.width() <= available.x() + available.width())
        return QPoint(right, main.y());
    const int below = main.y() + main.height();
    if (below + outer.height() <= available.y() + available.height())
        return QPoint(main.x(), below);
    // On a screen 1000 wide starting at 0, a window 400 wide goes to x 600, covering part of the
    // main window; one wider than the screen starts at its left edge.
    return QPoint(std::max(available.x(), available.x() + available.width() - outer.width()), main.y());
}
