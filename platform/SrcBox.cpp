#include "platform/SrcBox.h"

#include "platform/Codec.h"
#include "platform/PageText.h"

#include <algorithm>
#include <array>

#include <QAbstractTextDocumentLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>
#include <QUrl>

// Our own formatting must not look like an edit to the owners.
class SrcBoxFormatGuard
{
public:
    explicit SrcBoxFormatGuard(int &depth) : m_depth(depth) { ++m_depth; }
    ~SrcBoxFormatGuard() { --m_depth; }

private:
    int &m_depth;
};

// One changed() for one operation of ours, however many document changes it
// takes (setText clears and inserts, replaceSel removes and inserts).
class SrcBoxEditGuard
{
public:
    explicit SrcBoxEditGuard(SrcBox *box) : m_box(box) { ++m_box->m_editDepth; }
    ~SrcBoxEditGuard()
    {
        if (--m_box->m_editDepth == 0 && m_box->m_editChanged) {
            m_box->m_editChanged = false;
            emit m_box->changed();
        }
    }

private:
    SrcBox *m_box;
};

namespace {

const QChar kSep = QChar::ParagraphSeparator;

// Every break form becomes the document's one separator.
QString normalizeBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (ch == u'\r') {
            out += u'\n';
            if (i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
        } else if (ch == kSep) {
            out += u'\n';
        } else {
            out += ch;
        }
    }
    return out;
}

int shiftState(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= SrcBox::ShiftMask;
    if (m & Qt::ControlModifier)
        s |= SrcBox::CtrlMask;
    if (m & Qt::AltModifier)
        s |= SrcBox::AltMask;
    return s;
}

int buttonMask(Qt::MouseButtons b)
{
    int m = 0;
    if (b & Qt::LeftButton)
        m |= 1;
    if (b & Qt::RightButton)
        m |= 2;
    if (b & Qt::MiddleButton)
        m |= 4;
    return m;
}

// Windows virtual-key code of a Qt key (US layout positions for symbols).
int winKeyCode(const QKeyEvent *e)
{
    const int k = e->key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    if (e->modifiers() & Qt::KeypadModifier) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return 96 + (k - Qt::Key_0);
        switch (k) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return k;   // Qt uses the ASCII codes, as Windows does
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Kana_Shift: case Qt::Key_Hiragana_Katakana: return 21;
    case Qt::Key_Kanji: return 25;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Henkan: return 28;
    case Qt::Key_Muhenkan: return 29;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Exclam: return 49;
    case Qt::Key_At: return 50;
    case Qt::Key_NumberSign: return 51;
    case Qt::Key_Dollar: return 52;
    case Qt::Key_Percent: return 53;
    case Qt::Key_AsciiCircum: return 54;
    case Qt::Key_Ampersand: return 55;
    case Qt::Key_Asterisk: return 56;
    case Qt::Key_ParenLeft: return 57;
    case Qt::Key_ParenRight: return 48;
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: case Qt::Key_Plus: return 187;
    case Qt::Key_Comma: case Qt::Key_Less: return 188;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 189;
    case Qt::Key_Period: case Qt::Key_Greater: return 190;
    case Qt::Key_Slash: case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 222;
    case Qt::Key_yen: return 220;
    default: return 0;
    }
}

// The character a key press types, or -1 for keys that type nothing
// (navigation, Ctrl shortcuts).
int typedChar(const QKeyEvent *e)
{
    const bool ctrl = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ctrl ? -1 : 13;
    case Qt::Key_Backspace:
        return ctrl ? -1 : 8;
    case Qt::Key_Tab:
        return ctrl ? -1 : 9;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    const QString t = e->text();
    if (t.isEmpty())
        return -1;
    const char32_t u = t.toUcs4().value(0);
    if (u < 0x20 || u == 0x7F)
        return -1;
    return int(u);
}

// Document text [a, b), separators as U+2029. Short stretches (the typing
// rule reads 129 characters per key) are copied from the fragments: a cursor
// would lay out and shape the whole block under each end it is moved to,
// only to remember its x.
QString rawText(const QTextDocument *doc, int a, int b)
{
    if (b <= a)
        return QString();
    if (b - a > 4096) {
        QTextCursor c(const_cast<QTextDocument *>(doc));
        c.setPosition(a);
        c.setPosition(b, QTextCursor::KeepAnchor);
        return c.selectedText();
    }
    QString s;
    s.reserve(b - a);
    for (QTextBlock blk = doc->findBlock(a); blk.isValid(); blk = blk.next()) {
        const int bp = blk.position();
        if (bp >= b)
            break;
        const int sep = bp + blk.length() - 1;
        if (a - bp > 4096) {
            // Deep into a long line: skipping its fragments would cost more
            // than looking each character up.
            for (int i = a, e = std::min(b, sep); i < e; ++i)
                s += doc->characterAt(i);
        } else {
            // Fragments follow each other: positions by adding lengths.
            int fs = bp;
            for (auto it = blk.begin(); !it.atEnd() && fs < b; ++it) {
                const QTextFragment f = it.fragment();
                const int fe = fs + f.length();
                if (fe > a) {
                    const int from = std::max(fs, a);
                    s += QStringView(f.text()).mid(from - fs, std::min(fe, b) - from);
                }
                fs = fe;
            }
        }
        if (sep >= a && sep < b)
            s += kSep;
    }
    return s;
}

QTextCharFormat runFormat(ColorNumber color, const QString &family)
{
    QTextCharFormat f;
    f.setForeground(QBrush(toQColor(color)));
    f.setFontFamilies(QStringList{family});
    return f;
}

} // namespace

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

SrcBox::SrcBox(QWidget *parent) : QPlainTextEdit(parent)
{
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

void SrcBox::onContentsChange(int from, int removed, int added)
{
    if (m_pendingLeft > 0 && m_formatDepth == 0) {
        // An edit that did not go through us: the runs still to come move
        // with the text, and none reaches into what changed.
        std::vector<Run> moved;
        moved.reserve(m_pending.size() + 1);
        m_pendingLeft = 0;
        const int delta = added - removed;
        for (const Run &r : m_pending) {
            if (r.a >= r.b)
                continue;
            if (r.a < from)
                moved.push_back({r.a, std::min(r.b, from), r.format});
            if (r.b > from + removed)
                moved.push_back({std::max(r.a, from + removed) + delta, r.b + delta, r.format});
        }
        for (const Run &r : moved)
            m_pendingLeft += r.a < r.b;
        m_pending = std::move(moved);
        m_pendingNext = 0;
    }
    if (m_formatDepth > 0 || (removed == 0 && added == 0))
        return;
    if (m_editDepth > 0) {
        m_editChanged = true;
        return;
    }
    emit changed();
}

// --- positions ---

int SrcBox::toCrlf(int docPos) const
{
    const QTextDocument *doc = document();
    docPos = std::clamp(docPos, 0, doc->characterCount() - 1);
    return docPos + doc->findBlock(docPos).blockNumber();
}

int SrcBox::toDoc(int crlfPos) const
{
    const QTextDocument *doc = document();
    if (crlfPos <= 0)
        return 0;
    // Block b starts at CR LF position b.position() + b.blockNumber(); find
    // the last block that starts at or before crlfPos.
    int lo = 0, hi = doc->blockCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        const QTextBlock b = doc->findBlockByNumber(mid);
        if (b.position() + mid <= crlfPos)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock b = doc->findBlockByNumber(lo);
    const int offset = crlfPos - (b.position() + lo);
    const int len = b.length() - 1;
    if (offset <= len)
        return b.position() + offset;
    // Between CR and LF (or past the end): after the pair.
    const QTextBlock next = b.next();
    return next.isValid() ? next.position() : b.position() + len;
}

// --- text ---

QString SrcBox::text() const
{
    return textAsStored(document()->toRawText());
}

void SrcBox::setText(const QString &text)
{
    // Everything is replaced: formats still to come have nothing left to format.
    m_pendingLeft = 0;
    dropPendingIfDone();
    SrcBoxEditGuard edit(this);
    QTextDocument *doc = document();
    const QTextCharFormat fmt = currentCharFormat();
    // Writing replaces everything: the history of the old text goes with it.
    doc->setUndoRedoEnabled(false);
    QTextCursor c(doc);
    c.select(QTextCursor::Document);
    c.insertText(normalizeBreaks(text), fmt);
    doc->setUndoRedoEnabled(true);
    QTextCursor home(doc);
    home.setCharFormat(fmt);
    setTextCursor(home);
    m_editChanged = true;
}

void SrcBox::appendText(const QString &text)
{
    flushPendingFormats();
    SrcBoxEditGuard edit(this);
    QTextDocument *doc = document();
    const QTextCharFormat fmt = currentCharFormat();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    c.insertText(normalizeBreaks(text), fmt);
    doc->setUndoRedoEnabled(undo);
    m_editChanged = true;
}

// Also turns the document's own text, whose only break is the separator,
// into CR LF text. Counted first, then copied once: QString::replace of one
// character by two moves the tail again per batch of matches, seconds on a
// large page.
QString SrcBox::textAsStored(const QString &text)
{
    // The document also turns its frame markers into paragraph breaks. The
    // breaks are found by QStringView's search, many characters at a time:
    // a whole page is read this way for every colouring pass and F5.
    static constexpr char16_t kBreaks[] = {u'\r', u'\n', 0x2029, 0xFDD0, 0xFDD1};
    constexpr int kinds = int(std::size(kBreaks));
    const QStringView v(text);
    const qsizetype n = v.size();
    qsizetype next[kinds];
    auto find = [&](int k, qsizetype from) {
        const qsizetype i = v.indexOf(QChar(kBreaks[k]), from);
        next[k] = i < 0 ? n : i;
    };
    for (int k = 0; k < kinds; ++k)
        find(k, 0);
    // Each break: where it starts and where the text after it starts.
    std::vector<std::pair<qsizetype, qsizetype>> breaks;
    qsizetype grow = 0;
    for (;;) {
        const qsizetype i = *std::min_element(next, next + kinds);
        if (i >= n)
            break;
        qsizetype after = i + 1;
        if (v[i] == u'\r' && after < n && v[after] == u'\n')
            ++after;
        else
            ++grow;
        breaks.emplace_back(i, after);
        for (int k = 0; k < kinds; ++k)
            if (next[k] < after)
                find(k, after);
    }
    if (grow == 0)   // only CR LF pairs, if any
        return text;
    QString out(n + grow, Qt::Uninitialized);
    const QChar *from = text.constData();
    QChar *to = out.data();
    qsizetype copied = 0;
    for (const auto &[at, after] : breaks) {
        to = std::copy(from + copied, from + at, to);
        *to++ = u'\r';
        *to++ = u'\n';
        copied = after;
    }
    std::copy(from + copied, from + n, to);
    return out;
}

int SrcBox::length() const
{
    const QTextDocument *doc = document();
    return doc->characterCount() - 1 + doc->blockCount() - 1;
}

QString SrcBox::textBefore(int pos, int maxChars) const
{
    if (maxChars <= 0)
        return QString();
    const int end = toDoc(pos);
    // Each document character is at least one CR LF character, so maxChars
    // document characters always cover maxChars CR LF characters.
    const QString s = textAsStored(rawText(document(), std::max(0, end - maxChars), end));
    return s.size() > maxChars ? s.right(maxChars) : s;
}

QString SrcBox::textRange(int start, int length) const
{
    if (length <= 0)
        return QString();
    const int total = this->length();
    start = std::clamp(start, 0, total);
    const int a = toDoc(start);
    // An end between CR and LF reads the pair; left() then drops the LF.
    const int b = toDoc(std::min(total, toCrlf(a) + length));
    return textAsStored(rawText(document(), a, b)).left(length);
}

// --- selection ---

int SrcBox::selStart() const
{
    return toCrlf(textCursor().selectionStart());
}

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

int SrcBox::selLength() const
{
    const QTextCursor c = textCursor();
    return toCrlf(c.selectionEnd()) - toCrlf(c.selectionStart());
}

void SrcBox::setSelLength(int len)
{
    QTextCursor c = textCursor();
    const int a = c.selectionStart();
    c.setPosition(a);
    c.setPosition(toDoc(toCrlf(a) + std::max(0, len)), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString SrcBox::selText() const
{
    return textAsStored(textCursor().selectedText());
}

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
    flushPendingFormats();
    SrcBoxEditGuard edit(this);
    QTextCursor c = textCursor();
    insertPlain(c, text);
    setTextCursor(c);
}

void SrcBox::setSelColor(ColorNumber color)
{
    flushPendingFormats();
    QTextCharFormat f;
    f.setForeground(QBrush(toQColor(color)));
    SrcBoxFormatGuard guard(m_formatDepth);
    mergeCurrentCharFormat(f);
}

void SrcBox::setSelFontName(const QString &family)
{
    flushPendingFormats();
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    SrcBoxFormatGuard guard(m_formatDepth);
    mergeCurrentCharFormat(f);
}

void SrcBox::formatRange(int start, int length, ColorNumber color, const QString &family)
{
    flushPendingFormats();
    if (length <= 0)
        return;
    SrcBoxFormatGuard guard(m_formatDepth);
    QTextCursor c(document());
    c.setPosition(toDoc(start));
    c.setPosition(toDoc(start + length), QTextCursor::KeepAnchor);
    c.mergeCharFormat(runFormat(color, family));
}

namespace {

// Walks the fragments once, in step with ascending ranges, to tell whether a
// range already carries the wanted colour and family (separators included:
// a separator's format is the next block's character format). A format
// index seen to match is remembered, so most fragments cost one compare.
class FormatSweep
{
public:
    explicit FormatSweep(QTextDocument *doc) : m_doc(doc) {}

    void seek(int pos)
    {
        const QTextBlock blk = m_doc->findBlock(pos);
        enter(blk, blk.isValid() ? blk.position() : 0);
    }

    // known: the format indexes last seen to carry this colour and family
    // (first) and not to (second).
    bool carries(int a, int b, const QColor &color, const QStringList &families, std::pair<int, int> &known)
    {
        auto matches = [&](int idx, auto format) {
            if (idx == known.first)
                return true;
            if (idx == known.second)
                return false;
            const QTextCharFormat cf = format();
            const bool ok = cf.foreground().style() == Qt::SolidPattern && cf.foreground().color() == color
                            && cf.fontFamilies().toStringList() == families;
            (ok ? known.first : known.second) = idx;
            return ok;
        };
        while (m_blk.isValid() && m_blkPos + m_blk.length() <= a)
            enterNext();
        while (m_blk.isValid() && m_blkPos < b) {
            if (!m_inBlock) {
                m_it = m_blk.begin();
                m_inBlock = true;
            }
            // Fragments of a block follow each other: positions by adding.
            for (; !m_it.atEnd(); ++m_it, m_pos += m_len) {
                const QTextFragment f = m_it.fragment();
                m_len = f.length();
                const int fs = m_pos, fe = fs + m_len;
                if (fe <= a)
                    continue;
                if (fs >= b)
                    return true;
                if (!matches(f.charFormatIndex(), [&] { return f.charFormat(); }))
                    return false;
                if (fe > b)
                    return true;   // it reaches into the next range
            }
            const int sep = m_blkPos + m_blk.length() - 1;
            if (sep >= b)
                return true;
            const QTextBlock next = m_blk.next();
            if (sep >= a && next.isValid() && !matches(next.charFormatIndex(), [&] { return next.charFormat(); }))
                return false;
            enterNext();
        }
        return true;
    }

private:
    // Blocks follow each other too: a block's position is an O(log n) walk
    // of the document's tree, the sum of lengths is not.
    void enter(const QTextBlock &blk, int pos)
    {
        m_blk = blk;
        m_blkPos = m_pos = pos;
        m_len = 0;
        m_inBlock = false;   // its fragments are looked up when needed
    }
    void enterNext()
    {
        const int pos = m_blkPos + m_blk.length();
        enter(m_blk.next(), pos);
    }

    QTextDocument *m_doc;
    QTextBlock m_blk;
    QTextBlock::iterator m_it;
    bool m_inBlock = false;
    int m_blkPos = 0;
    int m_pos = 0;    // start of the fragment at m_it
    int m_len = 0;
};

} // namespace

void SrcBox::formatRuns(const QString &textAsRead, const std::vector<std::pair<int, int>> &ranges,
                        ColorNumber color, const QString &family)
{
    if (ranges.empty())
        return;
    if (m_batchDepth == 0) {
        beginFormatBatch();
        formatRuns(textAsRead, ranges, color, family);
        endFormatBatch();
        flushPendingFormats();
        return;
    }
    const QTextDocument *doc = document();
    const int n = int(textAsRead.size());
    const int docEnd = doc->characterCount() - 1;
    const QChar *t = textAsRead.constData();
    // Every LF of the text is the second half of one document separator, so
    // a CR LF position P is document position P minus the LFs before it; a
    // position between CR and LF lands after the pair on its own.
    // The LFs are found by QStringView's search, many characters at a time.
    const QStringView view(t, n);
    int lfs = 0, last = 0;
    qsizetype nextLf = view.indexOf(u'\n');
    auto toDocPos = [&](int p) {
        p = std::clamp(p, 0, n);
        if (p < last) {
            lfs = 0;
            nextLf = view.indexOf(u'\n');
        }
        last = p;
        while (nextLf >= 0 && nextLf < p) {
            ++lfs;
            nextLf = view.indexOf(u'\n', nextLf + 1);
        }
        return std::min(p - lfs, docEnd);
    };
    const QColor qcolor = toQColor(color);
    int format = 0;
    while (format < int(m_runFormats.size())
           && !(m_runFormats[format].color == qcolor && m_runFormats[format].family == family))
        ++format;
    if (format == int(m_runFormats.size()))
        m_runFormats.push_back({runFormat(color, family), qcolor, family});
    m_batchListStarts.push_back(m_batchRuns.size());
    for (const auto &[start, end] : ranges) {
        if (end <= start)
            continue;
        const int a = toDocPos(start);
        const int b = toDocPos(end);
        if (a < b)
            m_batchRuns.push_back({a, b, format});
    }
}

void SrcBox::applyRuns(QTextCursor &c, size_t from, size_t to)
{
    // First find the runs that need a change, in one sweep over fragments
    // that nothing changes meanwhile, then change them: seeking afresh after
    // every change cost as much as the changes themselves.
    FormatSweep sweep(document());
    bool placed = false;
    std::vector<std::pair<int, int>> known(m_runFormats.size(), {-1, -1});
    std::vector<QStringList> families;
    families.reserve(m_runFormats.size());
    for (const RunFormat &f : m_runFormats)
        families.push_back(QStringList{f.family});
    std::vector<size_t> change;
    for (size_t i = from; i < to; ++i) {
        Run &r = m_pending[i];
        if (r.a >= r.b)
            continue;
        if (!placed) {
            sweep.seek(r.a);
            placed = true;
        }
        const RunFormat &f = m_runFormats[size_t(r.format)];
        if (!sweep.carries(r.a, r.b, f.color, families[size_t(r.format)], known[size_t(r.format)]))
            change.push_back(i);
        else
            r.b = r.a;
        --m_pendingLeft;
    }
    for (const size_t i : change) {
        Run &r = m_pending[i];
        c.setPosition(r.a);
        c.setPosition(r.b, QTextCursor::KeepAnchor);
        c.setCharFormat(m_runFormats[size_t(r.format)].format);
        r.b = r.a;
    }
}

// Pending runs go in as our own formatting, and the pass stays one undo
// step: later slices join it as long as nothing else has entered the
// history since.
void SrcBox::inPendingStep(const std::function<void(QTextCursor &)> &work)
{
    SrcBoxFormatGuard guard(m_formatDepth);
    QTextCursor c(document());
    if (m_batchDepth > 0) {   // inside the pass's own step
        c.beginEditBlock();
        work(c);
        c.endEditBlock();
        return;
    }
    const int before = document()->availableUndoSteps();
    const bool join = m_passUndoSteps >= 0 && before == m_passUndoSteps;
    if (join)
        c.joinPreviousEditBlock();
    else
        c.beginEditBlock();
    work(c);
    c.endEditBlock();
    // The history counts commands, not steps: what to expect next time is
    // the count right after our own step.
    const int steps = document()->availableUndoSteps();
    if (join || steps != before)
        m_passUndoSteps = steps;
}

void SrcBox::dropPendingIfDone()
{
    if (m_pendingLeft > 0)
        return;
    m_pendingTimer->stop();
    m_pending = {};
}

void SrcBox::applyPendingInView()
{
    if (m_pendingLeft == 0)
        return;
    QTextBlock blk = firstVisibleBlock();
    if (!blk.isValid())
        return;
    const int va = blk.position();
    int vb = va;
    const qreal height = viewport()->height();
    qreal top = blockBoundingGeometry(blk).translated(contentOffset()).top();
    for (; blk.isValid() && top <= height; blk = blk.next()) {
        top += blockBoundingRect(blk).height();
        vb = blk.position() + blk.length();
    }
    const auto first = std::partition_point(m_pending.begin(), m_pending.end(),
                                            [va](const Run &r) { return r.b <= va; });
    const auto last = std::partition_point(first, m_pending.end(), [vb](const Run &r) { return r.a < vb; });
    const size_t i0 = size_t(first - m_pending.begin());
    const size_t i1 = size_t(last - m_pending.begin());
    if (i0 == i1)
        return;
    inPendingStep([&](QTextCursor &c) { applyRuns(c, i0, i1); });
    if (m_pendingNext >= i0 && m_pendingNext < i1)
        m_pendingNext = i1;
}

void SrcBox::applyPendingSlice()
{
    // Whatever has come into view goes in first, and is repainted; the runs
    // left are all out of view, so the layout's call for a repaint of the
    // whole text area is kept back: one per slice made the background
    // colouring of a large page several times slower.
    applyPendingInView();
    if (m_pendingLeft > 0) {
        QAbstractTextDocumentLayout *layout = document()->documentLayout();
        const int lines = document()->lineCount();
        QElapsedTimer clock;
        clock.start();
        {
            const QSignalBlocker quiet(layout);
            inPendingStep([&](QTextCursor &c) {
                while (m_pendingLeft > 0 && clock.elapsed() < 8) {
                    if (m_pendingNext >= m_pending.size()) {
                        // On to the runs before the view, in a step of their
                        // own: the document reports one changed stretch per
                        // step, and one reaching over the view would have the
                        // layout of every line in view thrown away.
                        m_pendingNext = 0;
                        break;
                    }
                    const size_t to = std::min(m_pending.size(), m_pendingNext + 256);
                    applyRuns(c, m_pendingNext, to);
                    m_pendingNext = to;
                }
            });
        }
        // A block laid out anew may have wrapped differently: the scroll bar
        // still has to hear of it.
        if (document()->lineCount() != lines)
            emit layout->documentSizeChanged(layout->documentSize());
    }
    dropPendingIfDone();
}

void SrcBox::flushPendingFormats()
{
    if (m_pendingLeft == 0)
        return;
    inPendingStep([&](QTextCursor &c) { applyRuns(c, 0, m_pending.size()); });
    dropPendingIfDone();
}

void SrcBox::undo()
{
    flushPendingFormats();
    QPlainTextEdit::undo();
}

void SrcBox::redo()
{
    flushPendingFormats();
    QPlainTextEdit::redo();
}

void SrcBox::beginFormatBatch()
{
    if (m_batchDepth++ > 0)
        return;
    flushPendingFormats();
    m_runFormats.clear();
    m_batchRuns.clear();
    m_batchListStarts.clear();
    ++m_formatDepth;
    viewport()->setUpdatesEnabled(false);
    m_stepsAtBatch = document()->availableUndoSteps();
    m_batchCursor = QTextCursor(document());
    m_batchCursor.beginEditBlock();
}

void SrcBox::endFormatBatch()
{
    if (m_batchDepth == 0 || m_batchDepth > 1) {
        if (m_batchDepth > 0)
            --m_batchDepth;
        return;
    }
    if (!m_batchRuns.empty()) {
        // Each formatRuns call gave ascending runs, and no two runs overlap.
        auto at = [this](size_t i) { return m_batchRuns.begin() + std::ptrdiff_t(i); };
        for (size_t k = 1; k < m_batchListStarts.size(); ++k) {
            const size_t end = k + 1 < m_batchListStarts.size() ? m_batchListStarts[k + 1] : m_batchRuns.size();
            std::inplace_merge(m_batchRuns.begin(), at(m_batchListStarts[k]), at(end),
                               [](const Run &x, const Run &y) { return x.a < y.a; });
        }
        m_pending = std::move(m_batchRuns);
        m_batchRuns = {};
        m_pendingLeft = int(m_pending.size());
        m_pendingNext = 0;
        applyPendingInView();   // still inside the batch's step
    }
    --m_batchDepth;
    m_batchCursor.endEditBlock();   // the one layout update, still ours
    m_batchCursor = QTextCursor();
    --m_formatDepth;
    const int steps = document()->availableUndoSteps();
    m_passUndoSteps = steps != m_stepsAtBatch ? steps : -1;
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
    if (m_pendingLeft > 0)
        m_pendingTimer->start();
    else
        m_pending = {};
}

static QTextCharFormat formatAt(const QTextDocument *doc, int d)
{
    const QTextBlock b = doc->findBlock(d);
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.contains(d))
            return f.charFormat();
    }
    // The separator: its format is the next block's character format.
    const QTextBlock next = b.next();
    return next.isValid() ? next.charFormat() : b.charFormat();
}

ColorNumber SrcBox::colorAt(int pos) const
{
    // A query sees the result of the whole pass.
    const_cast<SrcBox *>(this)->flushPendingFormats();
    const QTextCharFormat f = formatAt(document(), toDoc(pos));
    if (f.foreground().style() == Qt::NoBrush)
        return fromQColor(palette().color(QPalette::Text));
    return fromQColor(f.foreground().color());
}

QString SrcBox::fontNameAt(int pos) const
{
    const_cast<SrcBox *>(this)->flushPendingFormats();
    const QTextCharFormat f = formatAt(document(), toDoc(pos));
    const QStringList fams = f.fontFamilies().toStringList();
    return fams.isEmpty() ? document()->defaultFont().family() : fams.first();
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
    // The formats still to come belong to the text being replaced; undo
    // must bring them back with it.
    flushPendingFormats();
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
    if (c.hasSelection() || !middle.isEmpty())
        insertPlain(c, middle);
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

void SrcBox::setDragMode(Mode m)
{
    m_dragMode = m;
}

void SrcBox::setDropMode(Mode m)
{
    m_dropMode = m;
}

// --- keys ---

void SrcBox::keyPressEvent(QKeyEvent *e)
{
    flushPendingFormats();
    // The owners hear of a typed change once the key is fully handled, so
    // that they may replace the text from their change handler.
    SrcBoxEditGuard guard(this);
    const int shift = shiftState(e->modifiers());
    int code = winKeyCode(e);
    if (onKeyDown && code) {
        onKeyDown(code, shift);
        if (code == 0) {
            e->accept();
            return;
        }
    }
    const int typed = typedChar(e);
    int k = typed;
    if (typed >= 0 && onKeyPress) {
        onKeyPress(k, shift);
        if (k == 0) {
            e->accept();
            return;
        }
    }
    if (k == 13) {
        // Shift+Enter would make a line separator inside the line; a break
        // is a break.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return,
                        e->modifiers() & ~Qt::ShiftModifier, QStringLiteral("\r"));
        QPlainTextEdit::keyPressEvent(&enter);
        e->setAccepted(enter.isAccepted());
        return;
    }
    if (k != typed) {
        if (k == 8) {
            QKeyEvent bs(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QPlainTextEdit::keyPressEvent(&bs);
        } else if (k > 0) {
            QKeyEvent other(QEvent::KeyPress, e->key(), e->modifiers() & ~Qt::ControlModifier,
                            QString::fromUcs4(reinterpret_cast<const char32_t *>(&k), 1));
            QPlainTextEdit::keyPressEvent(&other);
        }
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void SrcBox::keyReleaseEvent(QKeyEvent *e)
{
    const int code = winKeyCode(e);
    if (onKeyUp && code)
        onKeyUp(code, shiftState(e->modifiers()));
    QPlainTextEdit::keyReleaseEvent(e);
}

void SrcBox::inputMethodEvent(QInputMethodEvent *e)
{
    flushPendingFormats();
    m_composing = !e->preeditString().isEmpty();
    const QString commit = e->commitString();
    if (commit.isEmpty() || !onKeyPress) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    // Commit character by character, so that each takes the format that the
    // key handler chose for it. The handler sees the pop-up triggers too
    // (the typing rule colours a "<"), but isComposing() holds meanwhile, so
    // no pop-up opens on text an input method committed.
    m_committing = true;
    bool first = true;
    QString pending;
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        QInputMethodEvent part;
        part.setCommitString(pending, first ? e->replacementStart() : 0,
                             first ? e->replacementLength() : 0);
        first = false;
        pending.clear();
        QPlainTextEdit::inputMethodEvent(&part);
    };
    for (const char32_t u : commit.toUcs4()) {
        int k = int(u);
        onKeyPress(k, 0);
        if (k > 0) {
            const char32_t out = char32_t(k == 13 ? u'\n' : k);
            pending = QString::fromUcs4(&out, 1);
            flush();
        }
    }
    m_committing = false;
    QInputMethodEvent rest(e->preeditString(), e->attributes());
    if (first)
        rest.setCommitString(QString(), e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&rest);
    e->accept();
}

// --- mouse ---

void SrcBox::mousePressEvent(QMouseEvent *e)
{
    flushPendingFormats();   // a press may start moving text
    if (m_dragMode == Mode::Manual && e->button() == Qt::LeftButton
        && !(e->modifiers() & Qt::ShiftModifier) && textCursor().hasSelection()) {
        // A press inside the selection would start a drag: without dragging
        // it is an ordinary click that drops the selection.
        const int at = cursorForPosition(e->position().toPoint()).position();
        QTextCursor c = textCursor();
        if (at >= c.selectionStart() && at <= c.selectionEnd()) {
            c.setPosition(at);
            setTextCursor(c);
        }
    }
    QPlainTextEdit::mousePressEvent(e);
    if (onMouseDown) {
        const QPoint p = e->position().toPoint();
        onMouseDown(buttonMask(e->button()), shiftState(e->modifiers()), p.x(), p.y());
    }
}

void SrcBox::mouseMoveEvent(QMouseEvent *e)
{
    QPlainTextEdit::mouseMoveEvent(e);
    if (onMouseMove) {
        const QPoint p = e->position().toPoint();
        onMouseMove(buttonMask(e->buttons()), shiftState(e->modifiers()), p.x(), p.y());
    }
}

void SrcBox::mouseReleaseEvent(QMouseEvent *e)
{
    QPlainTextEdit::mouseReleaseEvent(e);
    if (onMouseUp) {
        const QPoint p = e->position().toPoint();
        onMouseUp(buttonMask(e->button()), shiftState(e->modifiers()), p.x(), p.y());
    }
}

// --- focus ---

void SrcBox::focusInEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusInEvent(e);
    if (onGotFocus)
        onGotFocus();
}

void SrcBox::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (onLostFocus)
        onLostFocus();
}

// --- drag and drop, clipboard ---

// Whether the widget's own drag handling should see the event; in manual
// drop mode the program takes text and files, reporting a copy to the source.
bool SrcBox::takeDrag(QDragMoveEvent *e)
{
    const QMimeData *md = e->mimeData();
    if (m_dropMode == Mode::Manual) {
        if (md->hasText() || md->hasUrls()) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return false;
    }
    if (!canInsertFromMimeData(md)) {
        e->ignore();
        return false;
    }
    return true;
}

void SrcBox::dragEnterEvent(QDragEnterEvent *e)
{
    if (takeDrag(e))
        QPlainTextEdit::dragEnterEvent(e);
}

void SrcBox::dragMoveEvent(QDragMoveEvent *e)
{
    if (takeDrag(e))
        QPlainTextEdit::dragMoveEvent(e);
}

void SrcBox::dropEvent(QDropEvent *e)
{
    flushPendingFormats();
    if (m_dropMode == Mode::Automatic) {
        QPlainTextEdit::dropEvent(e);
        return;
    }
    const QMimeData *md = e->mimeData();
    DropData data;
    for (const QUrl &u : md->urls()) {
        if (u.isLocalFile())
            data.files << u.toLocalFile();
    }
    // File managers offer the paths as text too; files win, as with a drop
    // of files on Windows, which offers no text.
    if (data.files.isEmpty() && md->hasText())
        data.text = md->text();
    e->setDropAction(Qt::CopyAction);
    e->accept();
    if (onDrop)
        onDrop(data);
}

void SrcBox::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    applyPendingInView();
}

void SrcBox::contextMenuEvent(QContextMenuEvent *e)
{
    flushPendingFormats();   // its commands edit and undo
    QPlainTextEdit::contextMenuEvent(e);
}

bool SrcBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void SrcBox::insertFromMimeData(const QMimeData *source)
{
    flushPendingFormats();
    if (!source->hasText())
        return;
    SrcBoxEditGuard edit(this);
    QTextCursor c = textCursor();
    insertPlain(c, source->text());
    setTextCursor(c);
    ensureCursorVisible();
}

QMimeData *SrcBox::createMimeDataFromSelection() const
{
    auto *md = new QMimeData;
    QString t = textCursor().selectedText();
    t.replace(kSep, u'\n');
    md->setText(t);
    return md;
}
