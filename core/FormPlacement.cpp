/*
 * Converts between a window's outer rectangle in pixels and four twips numbers kept in a settings
 * section. Saving records the frame geometry; restoring takes the frame's thickness off again,
 * because QWidget::resize sets the client area only. A window restored before it is shown has no
 * frame to measure, so a one-shot event filter corrects its size at the first show. The last
 * function works on plain pixel rectangles and touches neither settings nor widgets.
 */
#include "core/FormPlacement.h"

#include "core/Context.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/Vb.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

namespace {

double readNumber(Context &ctx, const QString &section, const char *key, const char *def)
{
    // The default goes through the same parsing as a stored text. Infinity or NaN becomes 0, so
    // callers convert finite numbers only.
    const double v = Vb::Val(ctx.settings->get(section, QString::fromLatin1(key), QString::fromLatin1(def)));
    return std::isfinite(v) ? v : 0.0;
}

// A window that is not shown yet has no frame: its stored outer size is
// applied again once the frame is known.
class OuterSizeOnShow : public QObject
{
public:
    // The window is the filter's parent, so a window that is never shown takes the filter with it
    // when it is destroyed.
    OuterSizeOnShow(QWidget *w, QSize outer) : QObject(w), m_outer(outer) { w->installEventFilter(this); }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            auto *w = static_cast<QWidget *>(o);
            const int extraW = w->frameGeometry().width() - w->width();
            const int extraH = w->frameGeometry().height() - w->height();
            // With an outer size of 400 x 500 and a frame adding 16 x 39, the client area becomes
            // 384 x 461. Without a frame the size set earlier stands.
            if (extraW > 0 || extraH > 0)
                w->resize(std::max(0, m_outer.width() - extraW), std::max(0, m_outer.height() - extraH));
            // Once only: a later hide and show must not undo the user's resizing. deleteLater,
            // because the object is still running its own eventFilter.
            w->removeEventFilter(this);
            deleteLater();
        }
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
    const double width = readNumber(ctx, name, "width", "6030");
    w->resize(std::max(0, Twips::toPxX(width) - extraW), w->height());
    const double height = readNumber(ctx, name, "height", "8000");
    w->resize(w->width(), std::max(0, Twips::toPxY(height) - extraH));
    if (position) {
        const double top = readNumber(ctx, name, "top", "100");
        // move() takes the frame's corner, so the other coordinate is read from frameGeometry to
        // stay put.
        w->move(w->frameGeometry().x(), Twips::toPxY(top));
        const double left = readNumber(ctx, name, "left", "100");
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
    ctx.settings->put(name, QStringLiteral("top"), QString::number(Twips::fromPxY(g.y())));
    ctx.settings->put(name, QStringLiteral("left"), QString::number(Twips::fromPxX(g.x())));
    ctx.settings->put(name, QStringLiteral("width"), QString::number(Twips::fromPxX(g.width())));
    ctx.settings->put(name, QStringLiteral("height"), QString::number(Twips::fromPxY(g.height())));
}

void SaveFormPosition(Context &ctx, const QString &name, double topTwips, double leftTwips)
{
    ctx.settings->put(name, QStringLiteral("top"), QString::number(topTwips));
    ctx.settings->put(name, QStringLiteral("left"), QString::number(leftTwips));
}

bool HasStoredPosition(const Context &ctx, const QString &name)
{
    // A stored value is never the NUL character: it tells "absent" apart.
    const QString absent(QChar(0));
    return ctx.settings->get(name, QStringLiteral("top"), absent) != absent
        || ctx.settings->get(name, QStringLiteral("left"), absent) != absent;
}

QPoint BesidePlacement(const QRect &main, QSize outer, const QRect &available)
{
    const int right = main.x() + main.width();
    if (right + outer.width() <= available.x() + available.width())
        return QPoint(right, main.y());
    const int below = main.y() + main.height();
    if (below + outer.height() <= available.y() + available.height())
        return QPoint(main.x(), below);
    // On a free area 1280 wide starting at 0, a window 500 wide goes to x 780; one wider than the
    // area starts at its left edge.
    return QPoint(std::max(available.x(), available.x() + available.width() - outer.width()), main.y());
}
