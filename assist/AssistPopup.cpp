#include "assist/AssistPopup.h"

#include "assist/PopupLogic.h"
#include "core/Context.h"
#include "core/MainHost.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>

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
        if (row >= 0)
            setTopIndex(std::max(0, row - 3));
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

AssistPopup::AssistPopup(Context &ctx, QWidget *owner, const QString &name)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
    , m_ctx(ctx)
{
    setObjectName(name);
    setAccessibleName(name);
    List1 = new AssistList(this);
    List1->installEventFilter(this);
    // The double-clicked entry is the one chosen, selected or not by then.
    connect(List1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        List1->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
        choose();
    });
}

AssistPopup::~AssistPopup() = default;

SrcBox *AssistPopup::editor() const
{
    MainHost *main = m_ctx.mainHost();
    return main ? main->editor() : nullptr;
}

void AssistPopup::popUp()
{
    m_pending = true;
    // Queued: the keystroke that opens the pop-up goes into the editor first.
    QMetaObject::invokeMethod(this, [this] { showNow(); }, Qt::QueuedConnection);
}

void AssistPopup::showNow()
{
    if (!m_pending)
        return;
    m_pending = false;
    SrcBox *ed = editor();
    if (ed && ed->isComposing())
        return;
    if (!shouldShow())
        return;
    show();
    raise();
    activateWindow();
}

void AssistPopup::hidePopup()
{
    m_pending = false;
    if (!isVisible())
        return;
    const bool hadFocus = isActiveWindow();
    hide();
    if (hadFocus && m_ctx.mainWidget()) {
        m_ctx.mainWidget()->activateWindow();
        if (SrcBox *ed = editor())
            ed->setFocus(Qt::ActiveWindowFocusReason);
    }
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
    const double screenH = scr ? scr->geometry().height() * Twips::perPixelY() : 1e9;
    const QPoint pos = PopupLogic::placeUnderCaret(m_ctx.CaretPoint, fs, height() * Twips::perPixelY(), screenH);
    PosLabel.Top = pos.y();
    PosLabel.Left = pos.x();
    move(Twips::toPxX(PosLabel.Left), Twips::toPxY(PosLabel.Top));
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
    const QString t = e->text();
    if (t.isEmpty())
        return 0;
    const char16_t c = t.at(0).unicode();
    // Delete and other control keys other than those above are no characters.
    if (c < 32 || c == 127)
        return 0;
    return c;
}

bool AssistPopup::eventFilter(QObject *watched, QEvent *e)
{
    // The main window's shortcuts stay with the main window: a key pressed
    // in the pop-up is the pop-up's.
    if (watched == List1 && e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    if (watched == List1 && e->type() == QEvent::KeyPress) {
        const int k = keyAscii(static_cast<QKeyEvent *>(e));
        if (k == 0)
            return false;           // arrows and page keys: the list's own
        windowKey(k);
        if (sl < 0)
            hidePopup();
        listKey(k);
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

bool AssistPopup::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        if (isVisible())
            activated();
        break;
    case QEvent::WindowDeactivate:
        hidePopup();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}
