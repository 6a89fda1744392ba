#include "editor/ColorTags.h"

#include "platform/SrcBox.h"
#include "core/Context.h"
#include "core/NameTests.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The closing steps run whatever happens in the pass, so the editor is never
// left disabled, read-only, held or in a formatting batch.
class PassGuard
{
public:
    PassGuard(SrcBox *box, int caret) : m_box(box), m_caret(caret) { box->holdView(); }
    ~PassGuard()
    {
        if (!m_box)
            return;
        if (m_inBatch)
            m_box->endFormatBatch();
        m_box->setEnabled(true);
        m_box->setReadOnly(false);
        m_box->setVisible(true);
        // The view stays where the user left it.
        m_box->setSelStart(m_caret);
        m_box->releaseView();
        m_box->setFocus();
    }
    void batchStarted() { m_inBatch = true; }
    void batchEnded() { m_inBatch = false; }
    bool alive() const { return !m_box.isNull(); }

private:
    QPointer<SrcBox> m_box;
    int m_caret;
    bool m_inBatch = false;
};

} // namespace

void ColorTags(Context &ctx, SrcBox *box)
{
    if (!box)
        return;
    const DisplayColorsRec colors = ctx.DisplayColors;
    PassGuard guard(box, box->selStart());

    // Held, the editor keeps the focus while disabled: handing it to the
    // next control would count as leaving the editor (validation,
    // auto-preview). Disabled, it takes no input all the same.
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
