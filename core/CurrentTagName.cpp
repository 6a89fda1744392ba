#include "core/NameTests.h"

// The typing rule runs this on every keystroke, so the backward look is
// bounded: a tag that began more than 129 characters back is not seen.
QString CurrentTagName(const QString &text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return QString();
    const qsizetype lowest = n > 129 ? n - 129 : 0;
    qsizetype i = n - 1;
    while (i > lowest && text.at(i) != u'<' && text.at(i) != u'>')
        --i;
    if (text.at(i) != u'<')
        return QString();
    const qsizetype space = text.indexOf(u' ', i + 1);
    if (space > i + 1)
        return text.mid(i + 1, space - i - 1);
    return text.mid(i + 1);
}
