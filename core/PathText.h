#pragma once
#include <QString>

// Shortens a path for display to fit limit - 1 bytes in its Shift_JIS form:
// keeps the file part, replaces what does not fit with "...".
QString CompactPath(const QString &path, int limit);

// Path of toPath relative to the folder of fromPath, with "/" separators,
// beginning with "./" or "../". Both are taken as files; folder names
// compare exactly (letter case counts).
QString RelativePath(const QString &fromPath, const QString &toPath);
