/*
 * Converts typed settings to stored text and back; the entry's type picks the overload. Reads hand
 * the default to the store as text, so an absent entry takes the same parsing path as a stored
 * one. Program settings go through stored() and put(), which supply section and key, while window
 * settings use the window's name as the section.
 */
#include "core/Settings.h"

#include "platform/SettingsStore.h"
#include "platform/Vb.h"

#include <cmath>

namespace Settings {

namespace {

template <typename T>
QString stored(const SettingsStore &s, const Entry<T> &setting, const QString &def)
{
    return s.get(QLatin1StringView(setting.section), QLatin1StringView(setting.key), def);
}

// A key with a second spelling is written under that one: colorTagFont is read as "tagfont" and
// written as "TagFont". Both reach one entry because the store ignores case.
template <typename T>
void put(SettingsStore &s, const Entry<T> &setting, const QString &value)
{
    s.put(QLatin1StringView(setting.section), QLatin1StringView(setting.writtenAs ? setting.writtenAs : setting.key), value);
}

// Infinity and NaN become 0; std::llround in the colour read has no defined result for them.
double finite(double v) { return std::isfinite(v) ? v : 0.0; }

QString truth(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

QString read(const SettingsStore &s, const Entry<QLatin1StringView> &setting)
{
    return stored(s, setting, setting.def.toString());
}

int read(const SettingsStore &s, const Entry<int> &setting)
{
    // Halves go to the even neighbour: "2.5" reads as 2, "3.5" as 4.
    return Vb::roundEven(Vb::Val(stored(s, setting, QString::number(setting.def))));
}

double read(const SettingsStore &s, const Entry<double> &setting)
{
    return finite(Vb::Val(stored(s, setting, QString::number(setting.def))));
}

bool read(const SettingsStore &s, const Entry<bool> &setting)
{
    // The default serves twice: as text when the entry is absent, and as the fallback when the
    // stored text is no truth value.
    return Vb::toBool(stored(s, setting, truth(setting.def)), setting.def);
}

ColorNumber read(const SettingsStore &s, const Entry<ColorNumber> &setting)
{
    // A stored "-1" becomes 0xFFFFFFFF as quint32 and reads as 0xFFFFFF.
    const double v = finite(Vb::Val(stored(s, setting, QString::number(setting.def))));
    // Anything outside the colour range is kept to its low three bytes, as
    // a colour number has no top byte.
    return ColorNumber(quint32(std::llround(v)) & 0xFFFFFF);
}

double read(const SettingsStore &s, const WindowEntry &setting, const QString &window)
{
    return finite(Vb::Val(s.get(window, QLatin1StringView(setting.key), QString::number(setting.def))));
}

// A plain read cannot tell a stored 100 from the default 100; this can.
bool isStored(const SettingsStore &s, const WindowEntry &setting, const QString &window)
{
    // A stored value is never the NUL character: it tells "absent" apart.
    const QString absent(QChar(0));
    return s.get(window, QLatin1StringView(setting.key), absent) != absent;
}

void write(SettingsStore &s, const Entry<QLatin1StringView> &setting, const QString &value)
{
    put(s, setting, value);
}

void write(SettingsStore &s, const Entry<int> &setting, int value)
{
    put(s, setting, QString::number(value));
}

void write(SettingsStore &s, const Entry<double> &setting, double value)
{
    // QString::number keeps six significant digits: 12345.67 is stored as "12345.7".
    put(s, setting, QString::number(value));
}

void write(SettingsStore &s, const Entry<bool> &setting, bool value)
{
    put(s, setting, truth(value));
}

void write(SettingsStore &s, const Entry<ColorNumber> &setting, ColorNumber value)
{
    put(s, setting, QString::number(value));
}

void write(SettingsStore &s, const WindowEntry &setting, const QString &window, double value)
{
    s.put(window, QLatin1StringView(setting.key), QString::number(value));
}

} // namespace Settings
