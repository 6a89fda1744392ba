#include "core/PathText.h"

#include "platform/Codec.h"

#include <QDir>
#include <QStringList>

// Compaction follows the shell's PathCompactPathEx on the Shift_JIS form:
// the limit counts a terminating NUL, so the result holds at most limit - 1
// bytes, and a double-byte character is never cut in half. Separator "/".
//   fits:                      unchanged
//   file part fits:            leading characters + "..." + "/name"
//   file part does not fit:    "..." + "/" + leading part of the name + "..."
//   a bare name (no "/"):      leading part + "..."
// Below 8 bytes of room only "..." (or as much of it as fits) is left; the
// shell's behaviour there is undocumented and no caller asks for it.

namespace {

const QString Dots = QStringLiteral("...");

// Leading whole characters of s that take at most budget bytes.
QString leadingBytes(const QString &s, int budget)
{
    int used = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype n = (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
        const int len = Codec::encodedLength(s.mid(i, n));
        if (used + len > budget)
            break;
        used += len;
        i += n;
    }
    return s.left(i);
}

} // namespace

QString CompactPath(const QString &path, int limit)
{
    const int room = limit - 1;
    if (path.isEmpty() || room < 0)
        return QString();
    if (Codec::encodedLength(path) <= room)
        return path;
    if (room < 8)
        return Dots.left(room);

    const qsizetype sep = path.lastIndexOf(QLatin1Char('/'));
    if (sep < 0)
        return leadingBytes(path, room - 3) + Dots; // a bare name: keep its start
    const QString filePart = path.mid(sep);
    const int fileBytes = Codec::encodedLength(filePart);
    if (3 + fileBytes <= room)
        return leadingBytes(path.left(sep), room - 3 - fileBytes) + Dots + filePart;

    const QString name = filePart.mid(1);
    return Dots + QLatin1Char('/') + leadingBytes(name, room - 7) + Dots;
}

// Relative path between two files, as PathRelativePathTo builds it: the
// common folders, compared on whole components; then one ".." per remaining
// folder of fromPath (or "." when none) and the rest of toPath. Folder names
// compare exactly: here "Web" and "WEB" are two folders, and a link through
// the wrong one would name a file that does not exist. Every absolute path
// shares "/", so there is always an answer; empty input gives empty text.
QString RelativePath(const QString &fromPath, const QString &toPath)
{
    if (fromPath.isEmpty() || toPath.isEmpty())
        return QString();
    QStringList from = QDir::cleanPath(fromPath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList to = QDir::cleanPath(toPath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (to.isEmpty())
        return QString();
    if (!from.isEmpty())
        from.removeLast(); // the from-file's name
    const qsizetype toFolders = to.size() - 1;

    qsizetype common = 0;
    while (common < from.size() && common < toFolders
           && from[common] == to[common])
        ++common;

    QString result;
    const qsizetype ups = from.size() - common;
    if (ups == 0) {
        result = QStringLiteral(".");
    } else {
        for (qsizetype i = 0; i < ups; ++i) {
            if (i)
                result += QLatin1Char('/');
            result += QStringLiteral("..");
        }
    }
    for (qsizetype i = common; i < to.size(); ++i)
        result += QLatin1Char('/') + to[i];
    return result;
}
