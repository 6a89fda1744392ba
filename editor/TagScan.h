#pragma once
// The scan of the colouring pass, apart from the edit control: plain text in,
// runs out.
#include <QChar>
#include <QString>
#include <utility>
#include <vector>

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
