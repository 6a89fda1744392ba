/*
 * Reads numbers and booleans from loosely written text and rounds doubles to int within range. Val
 * uses as much of the front of the text as forms a number and gives 0 if there is none, whereas
 * toBool needs the whole text to fit and otherwise returns the caller's fallback.
 */
#include "platform/Vb.h"

#include <cmath>
#include <limits>

namespace Vb {

static bool isSkipped(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r') || c == QChar(0x3000);
}

static int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

double Val(const QString &text)
{
    // Blanks are dropped wherever they stand before reading.
    QString t;
    // Since blanks go first, "1 2" reads as 12.
    t.reserve(text.size());
    for (QChar c : text)
        if (!isSkipped(c))
            t += c;

    if (t.size() >= 2 && t[0] == QLatin1Char('&') && (t[1] == QLatin1Char('H') || t[1] == QLatin1Char('h'))) {
        quint64 v = 0;
        int n = 0;
        for (int i = 2; i < t.size() && n < 16; ++i, ++n) {
            const int d = hexDigit(t[i]);
            if (d < 0)
                break;
            v = (v << 4) | quint64(d);
        }
        if (n == 0)
            return 0;
        // The count of digits, leading zeros included, sets the width and so the sign: "&HFFFF" is
        // -1, but "&H0FFFF" is 65535. Beyond eight digits only the low 32 bits count.
        if (n <= 2)
            return double(v);
        if (n <= 4)
            return double(qint16(quint16(v)));
        return double(qint32(quint32(v)));
    }

    int i = 0;
    double sign = 1;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        if (t[i] == QLatin1Char('-'))
            sign = -1;
        ++i;
    }
    double v = 0;
    bool any = false;
    while (i < t.size() && t[i].unicode() >= '0' && t[i].unicode() <= '9') {
        v = v * 10 + (t[i].unicode() - '0');
        ++i;
        any = true;
    }
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        double scale = 0.1;
        while (i < t.size() && t[i].unicode() >= '0' && t[i].unicode() <= '9') {
            v += (t[i].unicode() - '0') * scale;
            scale /= 10;
            ++i;
            any = true;
        }
    }
    // A sign or a point without digits is no number.
    if (!any)
        return 0;
    // An exponent ("1E3") belongs to the number as well.
    if (i < t.size() && (t[i] == QLatin1Char('E') || t[i] == QLatin1Char('e'))) {
        // Looks ahead with j, so that an E without digits after it is ignored: "5E" is 5.
        int j = i + 1;
        double esign = 1;
        if (j < t.size() && (t[j] == QLatin1Char('+') || t[j] == QLatin1Char('-'))) {
            if (t[j] == QLatin1Char('-'))
                esign = -1;
            ++j;
        }
        int e = 0;
        bool eany = false;
        // Stops once e reaches 400, so e is at most 3999 and cannot overflow.
        while (j < t.size() && t[j].unicode() >= '0' && t[j].unicode() <= '9' && e < 400) {
            e = e * 10 + (t[j].unicode() - '0');
            ++j;
            eany = true;
        }
        if (eany)
            v *= std::pow(10.0, esign * e);
    }
    return sign * v;
}

int roundEven(double v)
{
    if (std::isnan(v))
        return 0;
    // 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v); // default rounding mode: to nearest, ties to even
    // Converting a double outside the range of int is undefined, so such values, infinities
    // included, are clamped first.
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

bool toBool(const QString &text, bool fallback)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Hexadecimal numbers are numbers too; "nan" and "inf" are not.
    if (t.size() > 2 && t.size() <= 10 && t[0] == QLatin1Char('&')
        && (t[1] == QLatin1Char('H') || t[1] == QLatin1Char('h'))) {
        // Val would accept "&H1G" as 1, so every digit is checked before it is called.
        for (qsizetype i = 2; i < t.size(); ++i)
            if (hexDigit(t[i]) < 0)
                return fallback;
        return Val(t) != 0;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    // Any finite number other than zero is true; text such as "yes" gives the fallback.
    if (ok && std::isfinite(d))
        return d != 0;
    return fallback;
}

}
