// Line colours and edits: what a character shows, and the bakes that give
// the lines an edit may reach their colours as character formats first.
#include "platform/SrcBoxRuns.h"

#include "platform/SrcBox.h"
#include "platform/SrcBoxGuards.h"

#include <algorithm>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>

using namespace SrcBoxLines;

namespace {

QTextCharFormat fragmentFormatAt(const QTextDocument *doc, int d)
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

} // namespace

// Line colours before and after a bake, as one command of the history:
// undoing it puts back what the lines showed. Its lines are numbered as the
// document stood when it was made, which is how the history brings the
// document back before it.
class SrcBoxLineColours : public QAbstractUndoItem
{
public:
    struct Line {
        int number;
        Ranges before;
        Ranges after;
    };
    explicit SrcBoxLineColours(SrcBox *box) : m_box(box) {}
    std::vector<Line> lines;

    void undo() override { apply(false); }
    void redo() override { apply(true); }

private:
    void apply(bool after)
    {
        if (lines.empty())
            return;
        QTextBlock blk = m_box->document()->findBlockByNumber(lines.front().number);
        int at = lines.front().number;
        for (const Line &l : lines) {
            while (blk.isValid() && at < l.number) {
                blk = blk.next();
                ++at;
            }
            if (!blk.isValid())
                break;
            setLineColours(blk, after ? l.after : l.before);
        }
        m_box->m_mayHaveLineColours = true;
        m_box->m_lineColoursRestored = true;
    }
    SrcBox *m_box;
};

// --- line colours and edits ---

QTextCharFormat SrcBox::shownFormat(int d) const
{
    // A query sees the result of the whole pass.
    const_cast<SrcBox *>(this)->flushPendingFormats();
    QTextCharFormat f = fragmentFormatAt(document(), d);
    QTextBlock b = document()->findBlock(d);
    int o = d - b.position();
    if (!b.next().isValid() && o >= b.length() - 1 && b.previous().isValid()) {
        // The end of the text reads the format of the separator before
        // its line, which the line before keeps.
        b = b.previous();
        o = b.length() - 1;
    }
    if (b.userState() != kColoured)
        return f;
    for (const auto &r : b.layout()->formats()) {
        if (o >= r.start && o < r.start + r.length) {
            f.merge(r.format);
            break;
        }
    }
    return f;
}

bool SrcBox::colouredNear(int docFrom, int docTo) const
{
    if (!m_mayHaveLineColours)
        return false;
    auto [blk, last] = linesReached(document(), docFrom, docTo);
    for (; blk.isValid(); blk = blk.next()) {
        if (blk.userState() == kColoured)
            return true;
        if (blk == last)
            break;
    }
    return false;
}

// The line colours of the lines an edit of [docFrom, docTo] may reach (one
// line either side: a key may join lines) become character formats, as the
// pass would have left them, in the current step of the history.
void SrcBox::bakeLines(int docFrom, int docTo)
{
    if (!colouredNear(docFrom, docTo))
        return;
    QTextDocument *doc = document();
    SrcBoxFormatGuard guard(m_formatDepth);
    auto [blk, last] = linesReached(doc, docFrom, docTo);
    const int docEnd = doc->characterCount() - 1;
    auto *change = new SrcBoxLineColours(this);
    QTextCursor c(doc);
    for (; blk.isValid(); blk = blk.next()) {
        if (blk.userState() == kColoured) {
            const int bp = blk.position();
            Ranges before = blk.layout()->formats();
            for (const auto &r : before) {
                const int a = std::min(bp + r.start, docEnd), b = std::min(bp + r.start + r.length, docEnd);
                if (a >= b)
                    continue;
                c.setPosition(a);
                c.setPosition(b, QTextCursor::KeepAnchor);
                c.setCharFormat(r.format);
            }
            setLineColours(blk, {});
            change->lines.push_back({blk.blockNumber(), std::move(before), {}});
        }
        if (blk == last)
            break;
    }
    doc->appendUndoItem(change);
}

// An edit of [docFrom, docTo] with the line colours it reaches baked first,
// the two as one undo step. When nothing was edited after all, the bake is
// taken back, so that no step of the history changes nothing on screen.
void SrcBox::editing(int docFrom, int docTo, const std::function<void()> &edit)
{
    if (m_bakeDepth > 0) {   // inside an edit that baked: join its step
        bakeLines(docFrom, docTo);
        edit();
        return;
    }
    applyPendingNear(docFrom, docTo);
    if (!colouredNear(docFrom, docTo)) {
        edit();
        return;
    }
    QTextDocument *doc = document();
    const bool history = doc->isUndoRedoEnabled();
    QTextCursor step(doc);
    ++m_bakeDepth;
    step.beginEditBlock();
    bakeLines(docFrom, docTo);
    const int baked = doc->availableUndoSteps();
    edit();
    const bool edited = !history || doc->availableUndoSteps() != baked;
    if (edited) {
        step.endEditBlock();
    } else {
        SrcBoxFormatGuard guard(m_formatDepth);
        step.endEditBlock();
        doc->undo();
    }
    --m_bakeDepth;
    applyPendingInView();   // lines the edit scrolled into view
}

void SrcBox::editingSelection(const std::function<void()> &edit)
{
    const QTextCursor c = textCursor();
    editing(c.selectionStart(), c.selectionEnd(), edit);
}

// A bake as a step of its own, for an edit that comes later (an input
// method's composition is drawn into the line's layout, over its colours);
// the edit that follows joins it.
void SrcBox::bakeStep(int docFrom, int docTo)
{
    applyPendingNear(docFrom, docTo);
    if (!colouredNear(docFrom, docTo))
        return;
    QTextCursor step(document());
    ++m_bakeDepth;
    step.beginEditBlock();
    bakeLines(docFrom, docTo);
    {
        SrcBoxFormatGuard guard(m_formatDepth);
        step.endEditBlock();
    }
    --m_bakeDepth;
    m_loneBakeSteps = document()->availableUndoSteps();
}

// An edit that did not go through us (text dragged away from the control):
// the colours of a line edited within itself move with its text; lines
// joined or split lose theirs.
void SrcBox::keepLineColours(int from, int removed, int added)
{
    QTextDocument *doc = document();
    QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(from + added);
    if (first == last && doc->blockCount() == m_blockCount) {
        if (first.userState() != kColoured)
            return;
        const int o = from - first.position();
        const int delta = added - removed;
        Ranges moved;
        for (const auto &r : first.layout()->formats()) {
            const int s = r.start, e = r.start + r.length;
            if (s < o)
                moved.append({s, std::min(e, o) - s, r.format});
            if (e > o + removed) {
                const int ms = std::max(s, o + removed) + delta;
                moved.append({ms, e + delta - ms, r.format});
            }
        }
        setLineColours(first, moved);
        return;
    }
    for (; first.isValid(); first = first.next()) {
        setLineColours(first, {});
        if (first == last)
            break;
    }
}

void SrcBox::dropLineColours()
{
    if (!m_mayHaveLineColours)
        return;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        setLineColours(b, {});
    m_mayHaveLineColours = false;
}

void SrcBox::undo()
{
    // A bake left on its own by a composition that put nothing in goes
    // with the step before it.
    if (m_loneBakeSteps >= 0 && document()->availableUndoSteps() == m_loneBakeSteps) {
        SrcBoxFormatGuard guard(m_formatDepth);
        document()->undo();
    }
    m_loneBakeSteps = -1;
    QPlainTextEdit::undo();
}

void SrcBox::redo()
{
    QPlainTextEdit::redo();
}

ColorNumber SrcBox::colorAt(int pos) const
{
    const QTextCharFormat f = shownFormat(toDoc(pos));
    if (f.foreground().style() == Qt::NoBrush)
        return fromQColor(palette().color(QPalette::Text));
    return fromQColor(f.foreground().color());
}

QString SrcBox::fontNameAt(int pos) const
{
    const QTextCharFormat f = shownFormat(toDoc(pos));
    const QStringList fams = f.fontFamilies().toStringList();
    return fams.isEmpty() ? document()->defaultFont().family() : fams.first();
}

QTextCharFormat SrcBox::shownRun(int d, int *from, int *to) const
{
    const QTextDocument *doc = document();
    d = std::clamp(d, 0, std::max(0, doc->characterCount() - 2));   // the last character
    // Only the runs of a pass that reach this line go in: a reader walking
    // the text does not wait for the whole page.
    const_cast<SrcBox *>(this)->applyPendingNear(d, d);
    QTextBlock b = doc->findBlock(d);
    const int bp = b.position();
    int lo = d, hi = d + 1;
    QTextCharFormat f;
    bool inFragment = false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        if (fr.contains(d)) {
            f = fr.charFormat();
            lo = fr.position();
            hi = fr.position() + fr.length();
            inFragment = true;
            break;
        }
    }
    if (!inFragment)
        f = fragmentFormatAt(doc, d);   // a line's separator, or the end
    if (b.userState() == kColoured) {
        const int o = d - bp;
        int rlo = 0, rhi = b.length();   // the separator too
        for (const auto &r : b.layout()->formats()) {
            if (r.start + r.length <= o) {
                rlo = std::max(rlo, r.start + r.length);
            } else if (r.start > o) {
                rhi = std::min(rhi, r.start);
                break;
            } else {
                rlo = r.start;
                rhi = r.start + r.length;
                f.merge(r.format);
                break;
            }
        }
        lo = std::max(lo, bp + rlo);
        hi = std::min(hi, bp + rhi);
    }
    *from = lo;
    *to = hi;
    return f;
}
