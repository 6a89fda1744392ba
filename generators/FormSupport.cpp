/*
 * Gives the generator dialogs their shared key filter, label clicks, frame-aware sizing and access
 * to the main window. The size functions all rest on the difference between a window's frame
 * geometry and its own size. The Context functions pass through MainHost or the main widget and
 * cope with either being absent.
 */
#include "generators/FormSupport.h"

#include "core/Context.h"
#include "core/MainHost.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>

KeyPreview::KeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> handler)
    : QObject(window)
    , m_window(window)
    , m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

// The filter sits on the application and so sees the events of all windows; presses outside
// m_window pass untouched. A combo box's open list is a window of its own and is passed over too.
bool KeyPreview::eventFilter(QObject *obj, QEvent *e)
{
    if (e->type() != QEvent::KeyPress || !obj->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(obj);
    if (w->window() != m_window)
        return false;
    return m_handler(static_cast<QKeyEvent *>(e));
}

void PickLabel::mousePressEvent(QMouseEvent *e)
{
    // Accepting the press makes this label the receiver of the release.
    e->accept();
}

void PickLabel::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    // The release arrives even when the pointer has left the label, so the position is tested:
    // dragging off cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

NumberBox::NumberBox(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight);
}

void NumberBox::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // A box entered at its start has its whole value selected.
    const int start = cursorPosition();
    setSelection(start, int(text().size()));
}

int frameExtraWidth(const QWidget *w)
{
    return w->frameGeometry().width() - w->width();
}

int frameExtraHeight(const QWidget *w)
{
    return w->frameGeometry().height() - w->height();
}

double outerWidthTwips(const QWidget *w)
{
    return Twips::fromPxX(w->frameGeometry().width());
}

double outerHeightTwips(const QWidget *w)
{
    return Twips::fromPxY(w->frameGeometry().height());
}

void setOuterWidthTwips(QWidget *w, double twips)
{
    w->resize(std::max(0, Twips::toPxX(twips) - frameExtraWidth(w)), w->height());
}

void setOuterHeightTwips(QWidget *w, double twips)
{
    w->resize(w->width(), std::max(0, Twips::toPxY(twips) - frameExtraHeight(w)));
}

QWidget *generatorOwner(Context &ctx)
{
    return ctx.mainWidget();
}

void takeMainIcon(Context &ctx, QWidget *w)
{
    if (QWidget *main = ctx.mainWidget())
        w->setWindowIcon(main->windowIcon());
}

// Null without a main window; callers must check.
SrcBox *mainSrcBox(Context &ctx)
{
    MainHost *main = ctx.mainHost();
    return main ? main->editor() : nullptr;
}

void refreshPreview(Context &ctx)
{
    if (MainHost *main = ctx.mainHost())
        main->refreshPreview();
}

void exclusive(QWidget *owner, const QList<QAbstractButton *> &buttons)
{
    // The group belongs to owner, the buttons keep their own parents.
    auto *g = new QButtonGroup(owner);
    g->setExclusive(true);
    for (QAbstractButton *b : buttons)
        g->addButton(b);
}
