#include "assist/AssistPopup.h"

#include "assist/PopupLogic.h"
#include "core/Context.h"
#include "core/MainHost.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <cmath>

// --- AssistList ---

AssistList::AssistList(QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("List1"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // "Click on an entry", also raised when keys or the search move the
    // selection: the chosen row becomes the fourth visible one.
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        setTopIndex(std::max(0, row - 3));
        // The keyboard stays in the editor, so the view's own focus events
        // never tell a screen reader which entry is current.
        if (QAccessible::isActive()) {
            QAccessibleEvent ev(this, QAccessible::ActiveDescendantChanged);
            ev.setChild(row);
            QAccessible::updateAccessibility(&ev);
        }
    });
}

void AssistList::setEntries(const QStringList &entries)
{
    m_entries = PopupLogic::sortEntries(entries);
    m_keys.clear();
    m_keys.reserve(m_entries.size());
    for (const QString &e : std::as_const(m_entries))
        m_keys.push_back(PopupLogic::sortKey(e));
    const QSignalBlocker block(this);
    clear();
    addItems(m_entries);
}

int AssistList::findAtLeast(const QString &typed) const
{
    return PopupLogic::firstAtLeast(m_keys, typed);
}

void AssistList::navigate(int keyCode)
{
    using K = SrcBox::Key;
    CursorAction a;
    switch (keyCode) {
    case K::PageUp: a = MovePageUp; break;
    case K::PageDown: a = MovePageDown; break;
    case K::End: a = MoveEnd; break;
    case K::Home: a = MoveHome; break;
    case K::Left: a = MoveLeft; break;
    case K::Up: a = MoveUp; break;
    case K::Right: a = MoveRight; break;
    case K::Down: a = MoveDown; break;
    default: return;
    }
    // The view's own movement, as its keys would make it.
    const QModelIndex to = moveCursor(a, Qt::NoModifier);
    if (to.isValid())
        setCurrentIndex(to);
}

int AssistList::topIndex() const
{
    return verticalScrollBar()->value();
}

void AssistList::setTopIndex(int row)
{
    verticalScrollBar()->setValue(row);
}

int AssistList::integralHeight(int designPx) const
{
    const int frame = 2 * frameWidth();
    int rowH = count() > 0 ? sizeHintForRow(0) : -1;
    if (rowH <= 0)
        rowH = fontMetrics().height() + 2;
    const int rows = std::max(1, (designPx - frame) / rowH);
    return rows * rowH + frame;
}

// --- AssistPopup ---

namespace {

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Wayland's xdg_positioner, as Qt's plugin reads it from the window.
constexpr quint32 kSlideX = 1, kSlideY = 2, kFlipY = 8;

} // namespace

// A tool-tip window with the main window as its transient parent: on X11 an
// override-redirect window exactly where asked, on Wayland an xdg_popup of
// the main window without a grab, so the keyboard stays with the editor and
// the list may reach past the main window's edge (a compositor that applies
// the positioner's adjustments, as mutter and kwin do, also keeps it on the
// output; weston leaves a pop-up where asked).
AssistPopup::AssistPopup(Context &ctx, QWidget *owner, const QString &name)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_ctx(ctx)
{
    setObjectName(name);
    setAccessibleName(name);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A child would otherwise appear with its parent.
    hide();
    List1 = new AssistList(this);
    // A click on an entry must not move the focus out of the editor.
    List1->setFocusPolicy(Qt::NoFocus);
    // The double-clicked entry is the one chosen, selected or not by then.
    connect(List1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        List1->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
        choose();
    });
}

AssistPopup::~AssistPopup()
{
    watchEditor(false);
}

SrcBox *AssistPopup::editor() const
{
    MainHost *main = m_ctx.mainHost();
    return main ? main->editor() : nullptr;
}

void AssistPopup::watchEditor(bool on)
{
    if (m_watched) {
        m_watched->removeEventFilter(this);
        m_watched->viewport()->removeEventFilter(this);
        if (m_watched->keyTaker() == this)
            m_watched->setKeyTaker(nullptr);
        m_watched = nullptr;
    }
    if (!on)
        return;
    if (SrcBox *ed = editor()) {
        m_watched = ed;
        ed->setKeyTaker(this);
        ed->installEventFilter(this);
        ed->viewport()->installEventFilter(this);
    }
}

void AssistPopup::popUp()
{
    m_pending = true;
    watchEditor(true);
    // Queued: the keystroke that opens the pop-up goes into the editor first.
    QMetaObject::invokeMethod(this, [this] { showNow(); }, Qt::QueuedConnection);
}

void AssistPopup::showNow()
{
    if (!m_pending)
        return;
    m_pending = false;
    SrcBox *ed = editor();
    if (!ed || ed->isComposing() || !shouldShow()) {
        watchEditor(false);
        return;
    }
    // The caret as it is now: the opening character is in and laid out.
    const QRect inEditor = ed->caretRectPx();
    const QRect caret(ed->mapToGlobal(inEditor.topLeft()), inEditor.size());
    // Placed before it appears, as it appears nowhere else first.
    if (!activated(caret)) {
        hidePopup();
        return;
    }
    // A window that takes no focus and belongs to the main window.
    if (QWidget *owner = parentWidget(); owner && isWindow()) {
        winId();
        if (QWindow *own = windowHandle(); own && owner->window()->windowHandle())
            own->setTransientParent(owner->window()->windowHandle());
    }
    show();
    raise();
}

void AssistPopup::hidePopup()
{
    m_pending = false;
    watchEditor(false);
    if (isVisible())
        hide();
}

double AssistPopup::prepareActivation(const QRect &caret)
{
    SrcBox *ed = editor();
    if (!ed)
        return 0;
    ed->setSelColor(m_ctx.DisplayColors.tag);
    ed->setSelFontName(m_ctx.DisplayColors.tagfont);
    const double fs = ed->fontSize();
    QFont f = List1->font();
    if (fs > 0)
        f.setPointSizeF(fs);
    List1->setFont(f);
    QRect area;
    if (!onWayland()) {
        const QScreen *scr = QGuiApplication::screenAt(caret.center());
        if (!scr)
            scr = ed->screen();
        if (scr)
            area = scr->availableGeometry();
    } else if (const QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
               main && (main->isMaximized() || main->isFullScreen())) {
        // A Wayland client does not know where its windows are, and a
        // compositor may leave a pop-up where asked, past the output's edge.
        // A main window that fills the screen has its edges there, though.
        area = QRect(main->mapToGlobal(QPoint(0, 0)), main->size());
    }
    m_caret = caret;
    // At a fractional scale the window's place is rounded to the screen's
    // pixels, maybe up into the line's last row: one pixel more keeps it
    // clear.
    const qreal dpr = ed->devicePixelRatioF();
    if (dpr != std::floor(dpr))
        m_caret.setHeight(m_caret.height() + 1);
    m_area = area;
    place();
    return fs;
}

void AssistPopup::place()
{
    const QPoint pos = PopupLogic::placeAtCaret(m_caret, size(), m_area, Twips::toPxY(PopupLogic::kAboveGapTwips));
    PosLabel.Top = std::round(Twips::fromPxY(pos.y()));
    PosLabel.Left = std::round(Twips::fromPxX(pos.x()));
    placeAt(pos, m_caret);
}

void AssistPopup::placeAt(const QPoint &pos, const QRect &caret)
{
    move(pos);
    if (!onWayland())
        return;
    QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    winId();
    QWindow *own = windowHandle();
    if (!main || !own)
        return;
    // Read by Qt's xdg-shell plugin (6.5 and later) when the pop-up surface
    // is made: hung where it was placed, under the line or above it, from a
    // rectangle that ends at the caret's line, so that a compositor that
    // flips it puts it on the line's other side, never over it; slid along
    // the screen's edges. A compositor that adjusts nothing (weston) leaves
    // it where it was placed. Older plugins anchor the list's own corner and
    // only slide.
    const QPoint at = main->mapFromGlobal(pos);
    const QRect line(main->mapFromGlobal(caret.topLeft()), caret.size());
    const bool above = pos.y() < caret.top();
    const int from = above ? at.y() + height() : line.top();
    const int to = above ? line.top() + line.height() : at.y();
    const QRect anchor(at.x(), from, 1, std::max(1, to - from));
    own->setProperty("_q_waylandPopupAnchorRect", anchor);
    own->setProperty("_q_waylandPopupAnchor",
                     QVariant::fromValue(Qt::Edges((above ? Qt::TopEdge : Qt::BottomEdge) | Qt::LeftEdge)));
    own->setProperty("_q_waylandPopupGravity",
                     QVariant::fromValue(Qt::Edges((above ? Qt::TopEdge : Qt::BottomEdge) | Qt::RightEdge)));
    own->setProperty("_q_waylandPopupConstraintAdjustment", QVariant(kSlideX | kSlideY | kFlipY));
}

void AssistPopup::restartCount()
{
    sl = 0;
    if (SrcBox *ed = editor())
        ss = ed->selStart();
}

void AssistPopup::finishActivation()
{
    List1->resize(List1->width(), List1->integralHeight(m_designListHeightPx));
    resize(width(), List1->y() + List1->height());
    // Placed again at its final height, so that it still clears the line.
    place();
    if (List1->count() > 0 && List1->currentRow() <= 0) {
        List1->setCurrentRow(0);
        List1->setTopIndex(0);
    }
}

void AssistPopup::windowKey(int key)
{
    SrcBox *ed = editor();
    if (!ed)
        return;
    if (key == SrcBox::Key::Backspace) {
        --sl;
        const int at = ss + sl;
        if (at >= 0) {
            ed->setSelStart(at);
            ed->setSelLength(1);
            ed->replaceSel(QString());
        }
    } else if (PopupLogic::isSingleByteTyped(key)) {
        ed->replaceSel(QString(QChar(key)));
        ++sl;
    }
}

QString AssistPopup::choiceText() const
{
    const QListWidgetItem *item = List1->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void AssistPopup::choose()
{
    SrcBox *ed = editor();
    if (ed) {
        const QString text = choiceText();
        const int p = PopupLogic::placeholderPos(text);
        ed->setSelStart(ss);
        ed->setSelLength(std::max(0, sl));
        ed->replaceSel(text);
        if (p > 0) {
            ed->setSelStart(ss + p - 1);
            ed->setSelLength(1);
        }
    }
    hidePopup();
}

bool AssistPopup::takesKeys(bool pressing)
{
    // A key typed before the queued showing: the list is there first.
    if (pressing && m_pending)
        showNow();
    return isVisible();
}

bool AssistPopup::takeKey(const SrcBox::Key &key)
{
    // Backspace, Tab and Enter count as the list's keys with Ctrl held too.
    int k = key.ch;
    if (k < 0 && (key.code == SrcBox::Key::Backspace || key.code == SrcBox::Key::Tab || key.code == SrcBox::Key::Enter))
        k = key.code;
    if (k < 0) {
        // Arrows, page keys and the like: the list's own.
        List1->navigate(key.code);
        return true;
    }
    windowKey(k);
    if (sl < 0)
        hidePopup();
    listKey(k);
    return true;
}

bool AssistPopup::eventFilter(QObject *watched, QEvent *e)
{
    SrcBox *ed = m_watched;
    if (!ed || (watched != ed && watched != ed->viewport()))
        return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::InputMethod:
        // Text from an input method goes into the editor as typed; the list
        // does not follow it, so it closes.
        if (!static_cast<QInputMethodEvent *>(e)->commitString().isEmpty()
            || !static_cast<QInputMethodEvent *>(e)->preeditString().isEmpty())
            hidePopup();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::FocusOut:
        hidePopup();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}
