#pragma once
// Tag colouring: the whole-text pass (F11, opening a small page, a new page)
// and the typing rule applied before each typed character.
#include <QChar>
#include <QString>
#include <utility>
#include <vector>

class Context;
class SrcBox;

// A blank: every UTF-16 code unit whose low byte is 0x20 or less (ASCII
// blanks and controls, but also U+3000 and U+4E00).
inline bool IsTagBlank(QChar c)
{
    return (c.unicode() & 0xFF) <= 0x20;
}

// The runs one pass gives a text: [0, textEnd) takes the text format, then
// each tag group [first, second) the tag format. After textEnd nothing is
// touched.
struct TagRuns
{
    int textEnd = 0;
    std::vector<std::pair<int, int>> tags;
};

// Pure scan over the text as the control gives it (CR LF breaks): finds the
// tag groups, merging tags that only blanks separate, and stops at a "<"
// with no ">" after it.
TagRuns ScanTagRuns(const QString &text);

// Re-formats the whole text of box with ctx.DisplayColors: read-only and
// disabled during the pass, background colour, one round of pending events
// before the scan, then the runs; afterwards the editor is enabled, writable,
// visible, has its caret back where it was with nothing selected, and has the
// focus, whatever happened in between. One undo step; emits no changed().
void ColorTags(Context &ctx, SrcBox *box);

// Before a character goes in: the control's font name and the colour for
// typed text from whether the caret stands inside a tag; "<" takes the tag
// colour. Reads at most 129 characters before the caret.
void ApplyTypingRule(Context &ctx, SrcBox *box, QChar typed);
// The same for a key handler's character code (keyAscii).
void ApplyTypingRule(Context &ctx, SrcBox *box, int typedChar);
