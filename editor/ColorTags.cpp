#include "editor/ColorTags.h"

#include "platform/SrcBox.h"
#include "core/Context.h"
#include "core/NameTests.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScrollBar>

TagRuns ScanTagRuns(const QString &text)
{
    TagRuns runs;
    const int n = int(text.size());
    const QChar *d = text.constData();
    int from = 0;
    for (;;) {
        const int p = int(text.indexOf(u'<', from));
        if (p < 0)
            break;
        // The text run reaches through the "<" and the character after it.
        runs.textEnd = std::min(n, p + 2);
        int e = int(text.indexOf(u'>', p));
        if (e < 0)
            break;
        bool open = false;   // a merged "<" without ">": no tag run at all
        for (;;) {
            int q = e + 1;
            while (q < n && IsTagBlank(d[q]))
                ++q;
            if (q >= n || d[q] != u'<')
                break;
            const int e2 = int(text.indexOf(u'>', q));
            if (e2 < 0) {
                open = true;
                break;
            }
            e = e2;
        }
        if (open)
            break;
        runs.tags.emplace_back(p, e + 1);
        runs.textEnd = e + 1;
        from = e + 1;
    }
    return runs;
}

namespace {

// The closing steps run whatever happens in the pass, so the editor is never
// left disabled, read-only or in a formatting batch.
class PassGuard
{
public:
    PassGuard(SrcBox *box, int caret)
        : m_box(box), m_caret(caret), m_scrollX(box->horizontalScrollBar()->value()),
          m_scrollY(box->verticalScrollBar()->value())
    {
    }
    ~PassGuard()
    {
        if (!m_box)
            return;
        if (m_inBatch)
            m_box->endFormatBatch();
        m_box->setEnabled(true);
        m_box->setReadOnly(false);
        m_box->setVisible(true);
        // The view comes back where the user left it, then the caret, which
        // is then in view and scrolls nothing.
        m_box->verticalScrollBar()->setValue(m_scrollY);
        m_box->horizontalScrollBar()->setValue(m_scrollX);
        m_box->setSelStart(m_caret);
        m_box->setFocus();
    }
    void batchStarted() { m_inBatch = true; }
    void batchEnded() { m_inBatch = false; }
    bool alive() const { return !m_box.isNull(); }

private:
    QPointer<SrcBox> m_box;
    int m_caret;
    int m_scrollX;
    int m_scrollY;
    bool m_inBatch = false;
};

} // namespace

void ColorTags(Context &ctx, SrcBox *box)
{
    if (!box)
        return;
    const DisplayColorsRec colors = ctx.DisplayColors;
    PassGuard guard(box, box->selStart());

    // Disabling a focused widget hands the focus to the next control, which
    // would count as leaving the editor (validation, auto-preview); drop the
    // focus instead: the pass gives it back at the end.
    if (box->hasFocus())
        box->clearFocus();
    box->setReadOnly(true);
    box->setEnabled(false);

    const QString text = box->text();
    box->setSelStart(0);
    box->setBackColor(colors.back);

    QCoreApplication::processEvents();
    if (!guard.alive())
        return;

    const TagRuns runs = ScanTagRuns(text);
    box->beginFormatBatch();
    guard.batchStarted();
    // The whole stretch as text in one call, then one call per tag group.
    // Text runs are the gaps between tag groups; each side is one batch call,
    // and ranges already in their final format (a page just opened is all
    // text format; a second pass changes nothing) cost only a check.
    std::vector<std::pair<int, int>> gaps;
    gaps.reserve(runs.tags.size() + 1);
    int at = 0;
    for (const auto &[start, end] : runs.tags) {
        if (start > at)
            gaps.emplace_back(at, start);
        at = end;
    }
    if (runs.textEnd > at)
        gaps.emplace_back(at, runs.textEnd);
    box->formatRuns(text, gaps, colors.str, colors.strfont);
    box->formatRuns(text, runs.tags, colors.tag, colors.tagfont);
    box->endFormatBatch();
    guard.batchEnded();
}

void ApplyTypingRule(Context &ctx, SrcBox *box, QChar typed)
{
    if (!box)
        return;
    const DisplayColorsRec &colors = ctx.DisplayColors;
    const QString tag = CurrentTagName(box->textBefore(box->selStart(), 129));
    if (tag.isEmpty()) {
        box->setFontName(colors.strfont);
        box->setSelColor(colors.str);
    } else {
        box->setFontName(colors.tagfont);
        box->setSelColor(colors.tag);
    }
    if (typed == u'<')
        box->setSelColor(colors.tag);
}

void ApplyTypingRule(Context &ctx, SrcBox *box, int typedChar)
{
    ApplyTypingRule(ctx, box, typedChar == '<' ? QChar(u'<') : QChar(u' ' + 1));
}
