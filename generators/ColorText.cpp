/*
 * Turns colour numbers into uppercase hex text and keeps colours in the Window role of widget
 * palettes, where swatchColor reads back what setSwatchColor stored.
 */
#include "generators/ColorText.h"

#include <QPalette>
#include <QWidget>

static QString twoHex(quint32 v)
{
    // Written without leading zeros, then padded and cut to the last two.
    const QString s = QStringLiteral("00") + QString::number(v, 16).toUpper();
    return s.right(2);
}

HexRGB ColorToHex(ColorNumber value)
{
    const quint32 v = value;
    // The lowest byte comes first: 0x123456 gives "56", "34" and "12" in that order.
    return {twoHex(v % 256), twoHex((v / 256) % 256), twoHex(v / 65536)};
}

QString ColorDigits(ColorNumber value)
{
    const HexRGB h = ColorToHex(value);
    return h.red + h.green + h.blue;
}

QString ColorText(ColorNumber value)
{
    return QLatin1Char('#') + ColorDigits(value);
}

void setSwatchColor(QWidget *w, ColorNumber color)
{
    if (!w)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, toQColor(color));
    w->setPalette(p);
    // Without this a plain child widget would not paint the colour.
    w->setAutoFillBackground(true);
}

ColorNumber swatchColor(const QWidget *w)
{
    // A null widget reads as 0, the same number as black.
    return w ? fromQColor(w->palette().color(QPalette::Window)) : 0;
}
