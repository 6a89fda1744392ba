#include "platform/SrcBox.h"

#include "platform/Codec.h"
#include "platform/PageText.h"
#include "platform/SrcBoxAccessible.h"
#include "platform/SrcBoxGuards.h"
#include "platform/SrcBoxPositions.h"

#include <algorithm>
#include <array>
#include <memory>

#include <QFile>
#include <QMenu>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

using srcbox::normalizeBreaks;

// The vertical scroll bar: while the control holds its view, changes that
// end where they began repaint nothing. A pass moves the caret to 0 and
// back, and repainting the bar (gradients over its whole height, which Qt
// fills on its thread pool) cost a small page more than the rest of the pass.
class SrcBoxScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;
    void hold()
    {
        if (m_holds++ == 0)
            m_held = state();
    }
    void release()
    {
        if (m_holds > 0 && --m_holds == 0 && state() != m_held)
            update();
    }

protected:
    void sliderChange(SliderChange change) override
    {
        if (m_holds == 0)
            QScrollBar::sliderChange(change);
    }

private:
    std::array<int, 4> state() const { return {minimum(), maximum(), value(), pageStep()}; }
    int m_holds = 0;
    std::array<int, 4> m_held{};
};

// The document's layout. An edit that bakes line colours runs inside a
// step of ours, and the document tells its layout of changes only when the
// step ends; the control's own key handling asks for the caret's line in
// between (and would find no line for a caret past the text laid out).
// While such a step is open, a line whose text changed is laid out anew.
class SrcBoxLayout : public QPlainTextDocumentLayout
{
public:
    SrcBoxLayout(QTextDocument *doc, const int &bakeDepth) : QPlainTextDocumentLayout(doc), m_bakeDepth(bakeDepth) {}
    QRectF blockBoundingRect(const QTextBlock &block) const override
    {
        if (m_bakeDepth > 0 && block.isValid()) {
            const QTextLayout *l = block.layout();
            const int n = l->lineCount();
            if (n > 0) {
                const QTextLine last = l->lineAt(n - 1);
                if (last.textStart() + last.textLength() != block.length() - 1)
                    QTextBlock(block).clearLayout();
            }
        }
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

private:
    const int &m_bakeDepth;
};

SrcBox::SrcBox(QWidget *parent) : QPlainTextEdit(parent)
{
    srcbox::installAccessible();
    // Raw HTML wants no ligatures or contextual forms. Without them, Latin and
    // Japanese runs skip the shaper, which was most of the time of laying out
    // a line. Text that needs it gets it back (shapeFrom).
    QFont unshaped = font();
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    setFont(unshaped);
    auto *doc = new QTextDocument(this);
    doc->setDocumentLayout(new SrcBoxLayout(doc, m_bakeDepth));
    doc->setDefaultFont(font());
    setDocument(doc);
    m_vbar = new SrcBoxScrollBar(Qt::Vertical, this);
    setVerticalScrollBar(m_vbar);
    // The control pages through its lines itself; the new bar keeps that.
    if (metaObject()->indexOfSlot("_q_verticalScrollbarActionTriggered(int)") >= 0)
        connect(m_vbar, SIGNAL(actionTriggered(int)), this, SLOT(_q_verticalScrollbarActionTriggered(int)));
    m_fontName = font().family();
    connect(document(), &QTextDocument::contentsChange, this, &SrcBox::onContentsChange);
    setBackColor(m_backColor);
    m_pendingTimer = new QTimer(this);
    m_pendingTimer->setInterval(0);
    connect(m_pendingTimer, &QTimer::timeout, this, &SrcBox::applyPendingSlice);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &SrcBox::applyPendingInView);
    for (QWidget *bar : {static_cast<QWidget *>(verticalScrollBar()), static_cast<QWidget *>(horizontalScrollBar())}) {
        bar->installEventFilter(this);
        if (bar->parentWidget() && bar->parentWidget() != this)
            bar->parentWidget()->installEventFilter(this);   // the bar's container
    }
}

namespace {

// Characters that Qt draws the same without the shaper. Combining marks and
// variation selectors join the run of the letter before them and would stand
// beside it instead of over it; emoji sequences and scripts such as Thai
// or Arabic need the shaper too.
bool drawnAlikeUnshaped(char16_t u)
{
    return u < 0x0300                       // Latin, spacing modifiers
        || (u >= 0x0370 && u < 0x0483)      // Greek, Cyrillic letters
        || (u >= 0x2010 && u < 0x202A)      // dashes, quotes, bullets, breaks
        || (u >= 0x2030 && u < 0x205F)      // per mille, primes, marks
        || (u >= 0x2070 && u < 0x20D0)      // super- and subscripts, currency
        || (u >= 0x2100 && u < 0x2C00)      // symbols, arrows, box drawing
        || (u >= 0x3000 && u < 0x3099)      // CJK punctuation, hiragana
        || (u >= 0x309B && u < 0xA000)      // katakana, kanji
        || (u >= 0xF900 && u < 0xFB00)      // compatibility kanji
        || (u >= 0xFF00 && u < 0xFFF0);     // full and half width forms
}

bool needsShaping(QStringView text)
{
    return !std::all_of(text.begin(), text.end(), [](QChar c) { return drawnAlikeUnshaped(c.unicode()); });
}

} // namespace

// From the first text that needs the shaper on, the control shapes all its
// text; the font changes once the edit is over.
void SrcBox::shapeFrom(int from, int added)
{
    if (m_shaped || added <= 0 || m_formatDepth > 0 || m_bakeDepth > 0)
        return;
    if (m_insertedText) {
        if (!needsShaping(*m_insertedText))
            return;
    } else {
        QTextCursor c(document());
        c.setPosition(from);
        c.setPosition(std::min(from + added, document()->characterCount() - 1), QTextCursor::KeepAnchor);
        if (!needsShaping(c.selectedText()))
            return;
    }
    m_shaped = true;
    QTimer::singleShot(0, this, [this] {
        QFont f = font();
        f.setStyleStrategy(QFont::PreferDefault);
        SrcBoxFormatGuard guard(m_formatDepth);
        setFont(f);
    });
}

void SrcBox::onContentsChange(int from, int removed, int added)
{
    shapeFrom(from, added);
    if (m_mayHaveLineColours && m_formatDepth == 0 && m_bakeDepth == 0 && !m_lineColoursRestored
        && (removed > 0 || added > 0))
        keepLineColours(from, removed, added);
    if (m_pendingLeft > 0 && m_formatDepth == 0)
        movePendingRuns(from, removed, added);
    m_lineColoursRestored = false;
    m_blockCount = document()->blockCount();
    if (m_formatDepth > 0 || (removed == 0 && added == 0))
        return;
    if (m_editDepth > 0) {
        m_editChanged = true;
        return;
    }
    emit changed();
}

// --- edits ---

void SrcBox::setText(const QString &text)
{
    SrcBoxEditGuard edit(this);
    QTextDocument *doc = document();
    const QTextCharFormat fmt = currentCharFormat();
    // Writing replaces everything: the history of the old text goes with it.
    doc->setUndoRedoEnabled(false);
    QTextCursor c(doc);
    c.select(QTextCursor::Document);
    m_insertedText = &text;   // read here, not again from the document
    c.insertText(normalizeBreaks(text), fmt);
    m_insertedText = nullptr;
    doc->setUndoRedoEnabled(true);
    // Everything is replaced: colours of the old lines, and those still to
    // come, have nothing left.
    dropPending();
    dropLineColours();
    m_loneBakeSteps = -1;
    QTextCursor home(doc);
    home.setCharFormat(fmt);
    setTextCursor(home);
    m_editChanged = true;
}

void SrcBox::appendText(const QString &text)
{
    SrcBoxEditGuard edit(this);
    QTextDocument *doc = document();
    const int end = doc->characterCount() - 1;
    editing(end, end, [&] {
        const QTextCharFormat fmt = currentCharFormat();
        const bool undo = doc->isUndoRedoEnabled();
        doc->setUndoRedoEnabled(false);
        QTextCursor c(doc);
        c.movePosition(QTextCursor::End);
        c.insertText(normalizeBreaks(text), fmt);
        doc->setUndoRedoEnabled(undo);
    });
    m_editChanged = true;
}

// --- selection and view ---

void SrcBox::setSelStart(int pos)
{
    QTextCursor c = textCursor();
    c.setPosition(toDoc(pos));
    if (m_viewHolds == 0) {
        setTextCursor(c);
        return;
    }
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    setTextCursor(c);
    verticalScrollBar()->setValue(y);
    horizontalScrollBar()->setValue(x);
}

// With the text area's painting off, Qt moves the view without scrolling
// pixels, so holding and restoring its position costs no repaint.
void SrcBox::holdView()
{
    if (m_viewHolds++ > 0)
        return;
    viewport()->setUpdatesEnabled(false);
    m_vbar->hold();
}

void SrcBox::releaseView()
{
    if (m_viewHolds == 0 || --m_viewHolds > 0)
        return;
    m_vbar->release();
    viewport()->setUpdatesEnabled(true);   // repaints it
}

// --- edits of the selection ---

QTextCharFormat SrcBox::insertionFormat(const QTextCursor &c) const
{
    if (!c.hasSelection())
        return currentCharFormat();
    // A replaced selection hands its first character's format on.
    QTextCursor first(document());
    first.setPosition(c.selectionStart());
    first.setPosition(c.selectionStart() + 1, QTextCursor::KeepAnchor);
    return first.charFormat();
}

void SrcBox::insertPlain(QTextCursor &c, const QString &text)
{
    const QTextCharFormat fmt = insertionFormat(c);
    c.beginEditBlock();
    if (text.isEmpty())
        c.removeSelectedText();
    else
        c.insertText(normalizeBreaks(text), fmt);
    c.endEditBlock();
}

void SrcBox::replaceSel(const QString &text)
{
    SrcBoxEditGuard edit(this);
    editingSelection([&] {
        QTextCursor c = textCursor();
        insertPlain(c, text);
        setTextCursor(c);
    });
}

// --- the control as a whole ---

QString SrcBox::fontName() const
{
    return m_fontName;
}

void SrcBox::setFontName(const QString &family)
{
    m_fontName = family;
    if (!textCursor().hasSelection())
        setSelFontName(family);
}

double SrcBox::fontSize() const
{
    return font().pointSizeF();
}

void SrcBox::setFontSize(double points)
{
    if (points <= 0)
        return;
    QFont f = font();
    f.setPointSizeF(points);
    SrcBoxFormatGuard guard(m_formatDepth);
    setFont(f);
}

ColorNumber SrcBox::backColor() const
{
    return m_backColor;
}

void SrcBox::setBackColor(ColorNumber color)
{
    m_backColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Base, toQColor(color));
    setPalette(p);
}

// A colouring pass disables the control for a moment and enables it again;
// the frame and the scroll bars look the same before and after, and
// repainting the scroll bars (gradients over their whole height) cost more
// than the rest of the pass on a small page.
bool SrcBox::eventFilter(QObject *watched, QEvent *e)
{
    if (m_viewHolds > 0 && e->type() == QEvent::EnabledChange && watched != viewport())
        return true;
    return QPlainTextEdit::eventFilter(watched, e);
}

bool SrcBox::focusNextPrevChild(bool next)
{
    // Qt asks this when a focused control is disabled; held, it stays put.
    if (m_viewHolds > 0 && !isEnabled())
        return true;
    return QPlainTextEdit::focusNextPrevChild(next);
}

void SrcBox::changeEvent(QEvent *e)
{
    if (m_viewHolds > 0 && e->type() == QEvent::EnabledChange)
        return;
    // A font change re-lays out the document; that is no edit.
    SrcBoxFormatGuard guard(m_formatDepth);
    QPlainTextEdit::changeEvent(e);
}

// --- find, span ---

int SrcBox::find(const QString &what, int start, bool matchCase)
{
    if (what.isEmpty() || start < 0 || start > length())
        return -1;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    int foundAt = -1;
    if (what.contains(u'\r') || what.contains(u'\n')) {
        // Rare: a match across lines; search the CR LF text itself.
        foundAt = int(text().indexOf(what, start, cs));
    } else {
        const int from = toDoc(start);
        QTextBlock b = document()->findBlock(from);
        int offset = from - b.position();
        while (b.isValid()) {
            const int i = int(b.text().indexOf(what, offset, cs));
            if (i >= 0) {
                foundAt = toCrlf(b.position() + i);
                break;
            }
            b = b.next();
            offset = 0;
        }
    }
    if (foundAt < 0)
        return -1;
    QTextCursor c = textCursor();
    c.setPosition(toDoc(foundAt));
    c.setPosition(toDoc(foundAt + int(what.size())), QTextCursor::KeepAnchor);
    setTextCursor(c);
    return foundAt;
}

void SrcBox::spanSelect(const QString &set)
{
    const bool stopAtBreak = set.contains(u'\r') || set.contains(u'\n');
    QTextDocument *doc = document();
    QTextCursor cur = textCursor();

    int a = cur.selectionStart();
    QTextBlock b = doc->findBlock(a);
    for (;;) {
        const QString t = b.text();
        int i = a - b.position();
        while (i > 0 && !set.contains(t.at(i - 1)))
            --i;
        a = b.position() + i;
        if (i > 0 || stopAtBreak || !b.previous().isValid())
            break;
        b = b.previous();
        a = b.position() + b.length() - 1;
    }

    int e = cur.selectionEnd();
    b = doc->findBlock(e);
    for (;;) {
        const QString t = b.text();
        int i = e - b.position();
        while (i < t.size() && !set.contains(t.at(i)))
            ++i;
        e = b.position() + i;
        if (i < t.size() || stopAtBreak || !b.next().isValid())
            break;
        b = b.next();
        e = b.position();
    }

    QTextCursor c(doc);
    c.setPosition(a);
    c.setPosition(e, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

SrcBox::LoadResult SrcBox::loadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return LoadResult::Unreadable;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return LoadResult::Unreadable;
    if (bytes.contains('\0'))
        return LoadResult::NotText;
    const PageText page = PageText::fromBytes(bytes);
    const QString &text = page.text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape (a byte that did not decode), not the second half of a pair.
        const char16_t c = text.at(i).unicode();
        if (c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && text.at(i - 1).isHighSurrogate()))
            return LoadResult::NotText;
    }
    replaceAll(page.text());
    return LoadResult::Loaded;
}

void SrcBox::replaceAll(const QString &text)
{
    SrcBoxEditGuard edit(this);
    // Only the stretch that differs is replaced, so the rest keeps its
    // colours and fonts.
    const QString old = this->text();
    const QString now = textAsStored(text);
    const qsizetype most = std::min(old.size(), now.size());
    qsizetype head = 0;
    while (head < most && old.at(head) == now.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < most - head && old.at(old.size() - 1 - tail) == now.at(now.size() - 1 - tail))
        ++tail;
    // Never cut a CR LF pair or a surrogate pair.
    auto splits = [&old](qsizetype at) {
        return at > 0 && at < old.size()
            && ((old.at(at - 1) == u'\r' && old.at(at) == u'\n') || old.at(at - 1).isHighSurrogate());
    };
    if (splits(head))
        --head;
    if (splits(old.size() - tail))
        --tail;
    QTextCursor c(document());
    c.setPosition(toDoc(int(head)));
    c.setPosition(toDoc(int(old.size() - tail)), QTextCursor::KeepAnchor);
    const QString middle = now.mid(head, now.size() - tail - head);
    // The colours of the lines replaced go with them, and come back on undo.
    if (c.hasSelection() || !middle.isEmpty())
        editing(c.selectionStart(), c.selectionEnd(), [&] { insertPlain(c, middle); });
    QTextCursor home(document());
    home.setCharFormat(currentCharFormat());
    setTextCursor(home);
    if (old != now)
        m_editChanged = true;
}

QRect SrcBox::caretRectPx() const
{
    return cursorRect().translated(viewport()->geometry().topLeft());
}

int SrcBox::caretLine() const
{
    return textCursor().blockNumber();
}

void SrcBox::setCaretLine(int line)
{
    const QTextBlock b = document()->findBlockByNumber(std::clamp(line, 0, document()->blockCount() - 1));
    QTextCursor c(b);
    setTextCursor(c);
}

int SrcBox::scrollPosition() const
{
    return verticalScrollBar()->value();
}

void SrcBox::setScrollPosition(int value)
{
    verticalScrollBar()->setValue(value);
}

void SrcBox::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    applyPendingInView();
}

void SrcBox::contextMenuEvent(QContextMenuEvent *e)
{
    // The menu's edits go the way of the keys, so that the lines they join
    // or split keep their colours and undo takes a bake with its edit.
    const QTextCursor c = textCursor();
    applyPendingNear(c.selectionStart(), c.selectionEnd());
    std::unique_ptr<QMenu> menu(createStandardContextMenu(e->pos()));
    if (!menu)
        return;
    for (QAction *a : menu->actions()) {
        const QString name = a->objectName();
        std::function<void()> run;
        if (name == QLatin1String("edit-undo"))
            run = [this] { undo(); };   // ours: a bake of its own goes with the step before it
        else if (name == QLatin1String("edit-cut"))
            run = [this] { editingSelection([this] { cut(); }); };
        else if (name == QLatin1String("edit-delete"))
            run = [this] { editingSelection([this] { textCursor().removeSelectedText(); }); };
        else if (name == QLatin1String("edit-paste"))
            run = [this] { editingSelection([this] { paste(); }); };
        else
            continue;
        disconnect(a, &QAction::triggered, nullptr, nullptr);
        connect(a, &QAction::triggered, this, [this, run] {
            SrcBoxEditGuard guard(this);
            run();
        });
    }
    menu->exec(e->globalPos());
}

