// Colour runs: formatting, and the colours of a colouring pass kept per
// line for display.
#include "platform/SrcBoxRuns.h"

#include "platform/SrcBox.h"
#include "platform/SrcBoxGuards.h"

#include <algorithm>
#include <utility>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QTimer>

using namespace SrcBoxLines;

namespace {

QTextCharFormat runFormat(ColorNumber color, const QString &family)
{
    QTextCharFormat f;
    f.setForeground(QBrush(toQColor(color)));
    f.setFontFamilies(QStringList{family});
    return f;
}

// The old ranges with the new ones painted over them; both ascending and
// without overlaps, and so is the result.
Ranges paintOver(const Ranges &old, const Ranges &add)
{
    if (old.isEmpty())
        return add;
    Ranges out;
    out.reserve(old.size() + add.size());
    qsizetype k = 0;
    for (const auto &o : old) {
        int s = o.start;
        const int e = o.start + o.length;
        while (k < add.size() && add[k].start + add[k].length <= s)
            ++k;
        for (qsizetype j = k; j < add.size() && add[j].start < e && s < e; ++j) {
            if (add[j].start > s)
                out.append({s, add[j].start - s, o.format});
            s = std::max(s, add[j].start + add[j].length);
        }
        if (s < e)
            out.append({s, e - s, o.format});
    }
    out.append(add);
    std::sort(out.begin(), out.end(), [](const auto &x, const auto &y) { return x.start < y.start; });
    return out;
}

} // namespace

namespace SrcBoxLines {

void setLineColours(QTextBlock blk, const Ranges &r)
{
    if (r.isEmpty()) {
        if (blk.userState() == kColoured) {
            blk.layout()->setFormats({});
            blk.setUserState(-1);
        }
        return;
    }
    blk.layout()->setFormats(r);
    blk.setUserState(kColoured);
}

Ranges lineColours(const QTextBlock &blk)
{
    return blk.userState() == kColoured ? blk.layout()->formats() : Ranges();
}

// The lines of [docFrom, docTo] and one either side: what an edit there may
// reach (a key may join lines).
std::pair<QTextBlock, QTextBlock> linesReached(const QTextDocument *doc, int docFrom, int docTo)
{
    QTextBlock first = doc->findBlock(docFrom);
    if (first.previous().isValid())
        first = first.previous();
    QTextBlock last = doc->findBlock(docTo);
    if (last.next().isValid())
        last = last.next();
    return {first, last};
}

} // namespace SrcBoxLines

// A colouring pass as one command of the history: its runs, as positions of
// the text it coloured, and the colours the lines had before it. The runs go
// in from the event loop after the pass; undoing the pass drops what is
// still to come and puts back what every line showed, redoing it paints all
// its runs again. The history undoes later edits first, so the document
// stands as the pass left it whenever this is undone or redone.
class SrcBoxPassColours : public QAbstractUndoItem
{
public:
    explicit SrcBoxPassColours(SrcBox *box) : m_box(box) {}
    std::vector<SrcBox::Run> runs;
    std::vector<SrcBox::RunFormat> formats;
    std::vector<std::pair<int, Ranges>> before;   // line number, its colours

    void undo() override
    {
        m_box->dropPending();
        auto it = before.begin();
        int number = 0;
        for (QTextBlock b = m_box->document()->begin(); b.isValid(); b = b.next(), ++number) {
            if (it != before.end() && it->first == number)
                setLineColours(b, (it++)->second);
            else
                setLineColours(b, {});
        }
        m_box->m_lineColoursRestored = true;
    }
    void redo() override
    {
        m_box->dropPending();
        std::vector<SrcBox::Run> all = runs;
        m_box->paintRuns(all, 0, all.size(), formats);
        m_box->m_lineColoursRestored = true;
    }

private:
    SrcBox *m_box;
};

// With a selection the format changes the text: its lines are baked first.
// Without, only the format of the text typed next changes; the edit that
// puts that text in bakes its line.
void SrcBox::mergeSelFormat(const QTextCharFormat &f)
{
    auto merge = [&] {
        SrcBoxFormatGuard guard(m_formatDepth);
        mergeCurrentCharFormat(f);
    };
    if (textCursor().hasSelection())
        editingSelection(merge);
    else
        merge();
}

void SrcBox::setSelColor(ColorNumber color)
{
    QTextCharFormat f;
    f.setForeground(QBrush(toQColor(color)));
    mergeSelFormat(f);
}

void SrcBox::setSelFontName(const QString &family)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    mergeSelFormat(f);
}

void SrcBox::formatRange(int start, int length, ColorNumber color, const QString &family)
{
    if (length <= 0)
        return;
    const int a = toDoc(start), b = toDoc(start + length);
    editing(a, b, [&] {
        SrcBoxFormatGuard guard(m_formatDepth);
        QTextCursor c(document());
        c.setPosition(a);
        c.setPosition(b, QTextCursor::KeepAnchor);
        c.mergeCharFormat(runFormat(color, family));
    });
}

void SrcBox::formatRuns(const QString &textAsRead, const std::vector<std::pair<int, int>> &ranges,
                        ColorNumber color, const QString &family)
{
    if (ranges.empty())
        return;
    if (m_batchDepth == 0) {
        beginFormatBatch();
        formatRuns(textAsRead, ranges, color, family);
        endFormatBatch();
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
        m_runFormats.push_back({runFormat(color, family), qcolor, family, QStringList{family}});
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

void SrcBox::beginFormatBatch()
{
    if (m_batchDepth++ > 0)
        return;
    flushPendingFormats();   // the runs of the pass before
    m_runFormats.clear();
    m_batchRuns.clear();
    m_batchListStarts.clear();
    ++m_formatDepth;
    viewport()->setUpdatesEnabled(false);
    m_batchCursor = QTextCursor(document());
    m_batchCursor.beginEditBlock();
}

// Runs [from, to) of runs (ascending, not overlapping; emptied ones
// skipped), line by line, painted over the colours each line shows; each
// run is emptied once it is in. Positions by adding lengths, since a
// block's position is a walk of the document's tree. A range over text that
// already carries its colour and family (a page just opened is all text
// format) is left out, as long as the line shows no colours of its own.
int SrcBox::paintRuns(std::vector<Run> &runs, size_t from, size_t to, const std::vector<RunFormat> &formats)
{
    while (from < to && runs[from].a >= runs[from].b)
        ++from;
    if (from >= to)
        return 0;
    // A format index seen to match or not is remembered, so most fragments
    // cost one compare.
    std::vector<std::pair<int, int>> known(formats.size(), {-1, -1});
    auto matches = [&](int idx, int format, auto charFormat) {
        std::pair<int, int> &k = known[size_t(format)];
        if (idx == k.first)
            return true;
        if (idx == k.second)
            return false;
        const QTextCharFormat cf = charFormat();
        const bool ok = cf.foreground().style() == Qt::SolidPattern
                        && cf.foreground().color() == formats[size_t(format)].color
                        && cf.fontFamilies().toStringList() == formats[size_t(format)].families;
        (ok ? k.first : k.second) = idx;
        return ok;
    };
    // A line's fragments and the format of its separator are read once per
    // line: QTextBlock::begin() and charFormatIndex() look the line up in
    // the document's trees, and a line holds many runs.
    struct Fragment {
        int end;
        QTextFragment f;
    };
    std::vector<Fragment> fragments;
    bool fragmentsRead = false;
    int separatorIndex = -2;   // -2: not read yet; -1: the last line
    auto carries = [&](const QTextBlock &blk, int bp, int a, int b, int format) {
        if (!fragmentsRead) {
            fragments.clear();
            int fs = bp;
            for (auto it = blk.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                fs += f.length();
                fragments.push_back({fs, f});
            }
            fragmentsRead = true;
        }
        int fs = bp;
        for (const Fragment &g : fragments) {
            if (fs >= b)
                break;
            if (g.end > a && !matches(g.f.charFormatIndex(), format, [&] { return g.f.charFormat(); }))
                return false;
            fs = g.end;
        }
        if (b > bp + blk.length() - 1) {
            const QTextBlock next = blk.next();
            if (separatorIndex == -2)
                separatorIndex = next.isValid() ? next.charFormatIndex() : -1;
            if (separatorIndex >= 0 && !matches(separatorIndex, format, [&] { return next.charFormat(); }))
                return false;
        }
        return true;
    };
    int done = 0;
    QTextBlock blk = document()->findBlock(runs[from].a);
    int bp = blk.position();
    size_t i = from;
    while (i < to && blk.isValid()) {
        const int be = bp + blk.length();
        Ranges add;
        const bool plain = blk.userState() != kColoured;
        while (i < to && runs[i].a < be) {
            Run &r = runs[i];
            if (r.a >= r.b) {
                ++i;
                continue;
            }
            const int s = std::max(r.a, bp);
            const int e = std::min(r.b, be);
            if (s < e && !(plain && carries(blk, bp, s, e, r.format)))
                add.append({s - bp, e - s, formats[size_t(r.format)].format});
            if (r.b > be)
                break;   // it goes on in the next line
            r.b = r.a;
            ++done;
            ++i;
        }
        if (!add.isEmpty()) {
            setLineColours(blk, plain ? add : paintOver(lineColours(blk), add));
            m_mayHaveLineColours = true;
        }
        fragmentsRead = false;
        separatorIndex = -2;
        if (i < to && runs[i].a >= be + 4096) {
            // A long way to the next run: look its line up.
            blk = document()->findBlock(runs[i].a);
            bp = blk.position();
        } else {
            blk = blk.next();
            bp = be;
        }
    }
    return done;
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
        keepRunsAsLineColours();
    }
    --m_batchDepth;
    m_batchCursor.endEditBlock();   // the one layout update, still ours
    m_batchCursor = QTextCursor();
    --m_formatDepth;
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
    if (m_pendingLeft > 0)
        m_pendingTimer->start();
    else
        m_pending = {};
}

// The runs as colours of the page's lines, those in view at once,
// the others from the event loop.
void SrcBox::keepRunsAsLineColours()
{
    {
        auto *pass = new SrcBoxPassColours(this);
        if (m_mayHaveLineColours) {
            int number = 0;
            for (QTextBlock b = document()->begin(); b.isValid(); b = b.next(), ++number)
                if (b.userState() == kColoured)
                    pass->before.emplace_back(number, b.layout()->formats());
        }
        pass->runs = m_batchRuns;
        pass->formats = m_runFormats;
        document()->appendUndoItem(pass);   // inside the batch's step
        m_pending = std::move(m_batchRuns);
        m_batchRuns = {};
        m_pendingLeft = int(m_pending.size());
        m_pendingNext = 0;
        applyPendingInView();   // still inside the batch's step
    }
}

// --- runs still to come ---

// An edit: the runs still to come move with the text, and none reaches
// into what changed.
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
    if (m_pendingLeft == 0)
        dropPending();
}

void SrcBox::dropPending()
{
    m_pendingLeft = 0;
    m_pendingNext = 0;
    m_pending = {};
    m_pendingTimer->stop();
}

// Runs [i0, i1) of those still to come go in, as our own formatting that
// enters no history (the pass's own command stands for them).
void SrcBox::applyPending(size_t i0, size_t i1)
{
    if (i0 >= i1)
        return;
    SrcBoxFormatGuard guard(m_formatDepth);
    QTextCursor c(document());
    c.beginEditBlock();
    m_pendingLeft -= paintRuns(m_pending, i0, i1, m_runFormats);
    c.endEditBlock();
    if (m_pendingLeft <= 0)
        dropPending();
}

// The runs that reach the lines of [docFrom, docTo], one line either side.
void SrcBox::applyPendingNear(int docFrom, int docTo)
{
    if (m_pendingLeft <= 0)
        return;
    const auto [first, last] = linesReached(document(), docFrom, docTo);
    const int va = first.position(), vb = last.position() + last.length();
    const auto lo = std::partition_point(m_pending.begin(), m_pending.end(),
                                         [va](const Run &r) { return r.b <= va && r.a < va; });
    const auto hi = std::partition_point(lo, m_pending.end(), [vb](const Run &r) { return r.a < vb; });
    applyPending(size_t(lo - m_pending.begin()), size_t(hi - m_pending.begin()));
}

void SrcBox::applyPendingInView()
{
    // Inside an edit step of ours the text has changed, but the runs move
    // only when the step reports its change as it closes; the step paints
    // the view then.
    if (m_pendingLeft <= 0 || m_bakeDepth > 0)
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
    applyPendingNear(va, std::max(va, vb - 1));
}

void SrcBox::applyPendingSlice()
{
    // Whatever has come into view goes in first, and is repainted; the runs
    // left are all out of view, so the layout's call for a repaint of the
    // whole text area is kept back.
    applyPendingInView();
    if (m_pendingLeft <= 0)
        return;
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const int lines = document()->lineCount();
    QElapsedTimer clock;
    clock.start();
    {
        const QSignalBlocker quiet(layout);
        while (m_pendingLeft > 0 && clock.elapsed() < 8 && m_pendingNext < m_pending.size()) {
            const size_t to = std::min(m_pending.size(), m_pendingNext + 1024);
            const size_t next = to;
            applyPending(m_pendingNext, to);
            m_pendingNext = next;
        }
    }
    // A line laid out anew may have wrapped differently: the scroll bar
    // still has to hear of it.
    if (document()->lineCount() != lines)
        emit layout->documentSizeChanged(layout->documentSize());
    if (m_pendingLeft > 0 && m_pendingNext >= m_pending.size())
        m_pendingNext = 0;
}

void SrcBox::flushPendingFormats()
{
    if (m_pendingLeft > 0)
        applyPending(0, m_pending.size());
}
