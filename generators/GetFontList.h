#pragma once
// Fills a combo box with the installed font families.
#include <QString>
#include <QStringList>

class QComboBox;

// Adds one family: its face name cut at the first NUL character.
void FontEnumCallback(QComboBox *combo, const QString &faceName);
// Clears combo and adds every family of families (as Desktop::fontFamilies
// reports them), in that order, unsorted.
void FillFontList(QComboBox *combo, const QStringList &families);
// The face names as FillFontList adds them.
QStringList GetFontList(const QStringList &families);
