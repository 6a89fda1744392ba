/*
 * Puts font family names into a combo box or a list, passing each through faceNameOf and keeping
 * order and duplicates.
 */
#include "generators/GetFontList.h"

#include <QComboBox>

static QString faceNameOf(const QString &name)
{
    // A name without NUL is returned whole; "Arial", NUL, "x" gives "Arial".
    const qsizetype nul = name.indexOf(QChar(0));
    return nul < 0 ? name : name.left(nul);
}

void FontEnumCallback(QComboBox *combo, const QString &faceName)
{
    if (combo)
        combo->addItem(faceNameOf(faceName));
}

QStringList GetFontList(const QStringList &families)
{
    QStringList out;
    out.reserve(families.size());
    for (const QString &f : families)
        out << faceNameOf(f);
    return out;
}

void FillFontList(QComboBox *combo, const QStringList &families)
{
    if (!combo)
        return;
    combo->clear();
    for (const QString &f : families)
        FontEnumCallback(combo, f);
}
