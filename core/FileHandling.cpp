/*
 * Probes numbered names against the disk until one is free; nothing is created here, so a second
 * call gives the same name until the caller writes the file.
 */
#include "core/FileHandling.h"

#include <QFileInfo>
#include <limits>

QString FreeFileName(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    QString base = folder;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The root keeps its own slash: "/" gives "/0a.htm", not "//0a.htm".
    if (base != QLatin1String("/"))
        base += QLatin1Char('/');
    for (int n = 0; n < std::numeric_limits<int>::max(); ++n) {
        const QString candidate = base + QString::number(n) + name;
        const QFileInfo fi(candidate);
        // A dangling link names a file too: writing there would create its target.
        if (!fi.exists() && !fi.isSymLink())
            return candidate;
    }
    return QString();
}
