#pragma once
// Tests on page names and page text that the shell and the features share.
#include <QString>

// Name tests; both strip leading and trailing blanks from name in place.
bool IsHtmlName(QString &name);
bool IsImageName(QString &name);

// The whole file decoded from Shift_JIS, line ends kept; empty on failure.
QString ReadTextFile(const QString &path);

// The name of the tag that text ends inside, or "" (looks at most 129
// characters back).
QString CurrentTagName(const QString &text);
