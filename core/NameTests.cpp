// The file-name tests and the page reader.
#include "core/NameTests.h"

#include "platform/Codec.h"

#include <QFile>

namespace {

// Blanks are spaces, as the names come from the command line and drops.
void stripBlanks(QString &name)
{
    qsizetype b = 0;
    qsizetype e = name.size();
    while (b < e && name[b] == QLatin1Char(' '))
        ++b;
    while (e > b && name[e - 1] == QLatin1Char(' '))
        --e;
    if (b > 0 || e < name.size())
        name = name.mid(b, e - b);
}

} // namespace

bool IsHtmlName(QString &name)
{
    stripBlanks(name);
    const QString end = name.right(4).toLower();
    return end == QLatin1String(".htm") || end == QLatin1String("html");
}

bool IsImageName(QString &name)
{
    stripBlanks(name);
    // A search in one run of text: endings that straddle two entries pass too.
    static const QString list = QStringLiteral(".jpg.gif.bmp.tif.jpeg.jif.png.raw.wmf");
    return list.contains(name.right(4).toLower(), Qt::CaseInsensitive);
}

QString ReadTextFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return Codec::decode(f.readAll());
}
