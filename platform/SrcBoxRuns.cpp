// Colour runs: formatting, the pending runs of a colouring pass and their
// lazy application.
#include "platform/SrcBoxRuns.h"

#include "platform/SrcBox.h"
#include "platform/SrcBoxGuards.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>

namespace {

QTextCharFormat runFormat(ColorNumber color, const QString &family)
{
    QTextCharFormat f;
    f.setForeground(QBrush(toQColor(color)));
    f.setFontFamilies(QStringList{family});
    return f;
}

} // namespace

// An edit that did not go through us: the runs still to come move with the
// text, and none reaches into what changed.
void SrcBox::movePendingRuns(int from, int removed, int added)
{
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
