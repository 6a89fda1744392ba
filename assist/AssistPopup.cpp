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

void AssistList::navigate(QKeyEvent *e)
{
    // Straight to the view's own handling: sent as an event, a key the list
    // does not use would be tried as a main window shortcut.
    QListWidget::keyPressEvent(e);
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

// On Wayland a surface of our own, even a pop-up surface that asks for no
// keyboard, is the compositor's to focus and place (weston hands the
// keyboard to another of our windows when one closes): there the list is a
// child of the main window, drawn inside it.
bool insideOwner(const QWidget *owner)
{
    return owner && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

AssistPopup::AssistPopup(Context &ctx, QWidget *owner, const QString &name)
    : QWidget(owner, insideOwner(owner) ? Qt::Widget
                                        : Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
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
        m_watched = nullptr;
    }
    if (!on)
        return;
    if (SrcBox *ed = editor()) {
        m_watched = ed;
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
    // Placed before it appears, as it appears nowhere else first.
    if (!activated()) {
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

double AssistPopup::prepareActivation()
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
    const QScreen *scr = screen() ? screen() : QGuiApplication::primaryScreen();
    double bottomTwips = scr ? scr->geometry().height() * Twips::perPixelY() : 1e9;
    // Inside the main window its bottom is the limit.
    if (!isWindow() && parentWidget())
        bottomTwips = parentWidget()->mapToGlobal(QPoint(0, parentWidget()->height())).y() * Twips::perPixelY();
    const QPoint pos = PopupLogic::placeUnderCaret(m_ctx.CaretPoint, fs, height() * Twips::perPixelY(), bottomTwips);
    PosLabel.Top = pos.y();
    PosLabel.Left = pos.x();
    const QPoint global(Twips::toPxX(PosLabel.Left), Twips::toPxY(PosLabel.Top));
    move(isWindow() || !parentWidget() ? global : parentWidget()->mapFromGlobal(global));
    return fs;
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
    if (key == 8) {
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

int AssistPopup::keyAscii(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    // Alt with a character is a menu's key, no character to type.
    if ((e->modifiers() & Qt::AltModifier) && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return 0;
    const QString t = e->text();
    if (t.isEmpty())
        return 0;
    const char16_t c = t.at(0).unicode();
    // Delete and other control keys other than those above are no characters.
    if (c < 32 || c == 127)
        return 0;
    return c;
}

void AssistPopup::handleKey(QKeyEvent *e)
{
    const int k = keyAscii(e);
    if (k == 0) {
        // Arrows, page keys and the like: the list's own.
        List1->navigate(e);
        return;
    }
    windowKey(k);
    if (sl < 0)
        hidePopup();
    listKey(k);
}

bool AssistPopup::eventFilter(QObject *watched, QEvent *e)
{
    SrcBox *ed = m_watched;
    if (!ed || (watched != ed && watched != ed->viewport()))
        return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        // A key typed before the queued showing: the list is there first.
        if (m_pending)
            showNow();
        if (!isVisible())
            break;
        // The main window's shortcuts wait: while the list is shown, a key
        // is the list's.
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        handleKey(static_cast<QKeyEvent *>(e));
        return true;
    case QEvent::KeyRelease:
        return isVisible();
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
