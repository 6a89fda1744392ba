#pragma once
// Every setting Quillon keeps between runs, each declared once with its
// section, key and default, and read and written through the typed
// functions below. The store matches sections and keys without regard to
// case; values are text: numbers as decimal text, truth values as "True" or
// "False". A read never creates an entry; a value that is absent reads as
// the default (converted to text and read as stored text would be).
#include "platform/Color.h"

#include <QLatin1StringView>
#include <QString>

class SettingsStore;

namespace Settings {

template <typename T>
struct Entry
{
    const char *section;
    const char *key;
    T def;
    // The key's spelling on writing, where it differs from the read's.
    const char *writtenAs = nullptr;
};

// A setting of every placed window, under the section of the window's name.
struct WindowEntry
{
    const char *key;
    double def;
};

// The display colours and fonts (the display settings dialog writes them).
inline constexpr Entry<ColorNumber> colorBack{"color", "back", 0xE4F7D4};
inline constexpr Entry<ColorNumber> colorStr{"color", "str", 0x500000};
inline constexpr Entry<ColorNumber> colorTag{"color", "tag", 0xFF};
inline constexpr Entry<ColorNumber> colorKakko{"color", "kakko", 0xFF0000};
inline constexpr Entry<QLatin1StringView> colorStrFont{"color", "strfont", QLatin1StringView("MS UI Gothic")};
inline constexpr Entry<QLatin1StringView> colorTagFont{"color", "tagfont", QLatin1StringView("Courier New"), "TagFont"};

// The recent pages, [1] the newest ([0] is no setting).
inline constexpr Entry<QLatin1StringView> recent[6] = {
    {"recent", "", QLatin1StringView()},  {"recent", "1", QLatin1StringView()}, {"recent", "2", QLatin1StringView()},
    {"recent", "3", QLatin1StringView()}, {"recent", "4", QLatin1StringView()}, {"recent", "5", QLatin1StringView()}};

// The main window's own.
inline constexpr Entry<int> asistMode{"K7Qmain", "asistmode", 1};
inline constexpr Entry<bool> dragMode{"K7Qmain", "dragmode", true};
inline constexpr Entry<bool> followCaret{"K7Qmain", "followcaret", true};
inline constexpr Entry<double> editorFont{"K7Qmain", "font", 9};   // points; written, never read

// The table generator's last values (its fields' text as typed).
inline constexpr Entry<QLatin1StringView> tableCols{"TableForm", "tcols", QLatin1StringView("2")};
inline constexpr Entry<QLatin1StringView> tableRows{"TableForm", "trows", QLatin1StringView("2")};
inline constexpr Entry<QLatin1StringView> tableWidth{"TableForm", "twidth", QLatin1StringView("100")};
inline constexpr Entry<QLatin1StringView> tableBorder{"TableForm", "tborder", QLatin1StringView("4")};
inline constexpr Entry<int> tableBorderColor{"TableForm", "tbordercolor", 1};   // a check box's state 0, 1, 2
inline constexpr Entry<int> tableFiller{"TableForm", "tindumy", 1};
inline constexpr Entry<bool> tableFillerShown{"TableForm", "tduty", true};

// Window placement in twips, under each window's name; the tag list's
// position marker "PosLabel" has top and left only.
inline constexpr QLatin1StringView mainWindow("K7Qmain");
inline constexpr QLatin1StringView previewWindow("webform");
inline constexpr QLatin1StringView fontWindow("FontForm");
inline constexpr QLatin1StringView frameWindow("WAKUform");
inline constexpr QLatin1StringView listMarker("PosLabel");
inline constexpr WindowEntry placeTop{"top", 100};
inline constexpr WindowEntry placeLeft{"left", 100};
inline constexpr WindowEntry placeWidth{"width", 6030};
inline constexpr WindowEntry placeHeight{"height", 8000};

// Reading: text as stored; a number as its leading number (Vb::Val); a
// whole number rounded halves to even; a colour to the nearest integer,
// kept to its low three bytes; a truth value "True"/"False" in any case or
// a number (0 false), anything else the default.
QString read(const SettingsStore &s, const Entry<QLatin1StringView> &setting);
int read(const SettingsStore &s, const Entry<int> &setting);
double read(const SettingsStore &s, const Entry<double> &setting);
bool read(const SettingsStore &s, const Entry<bool> &setting);
ColorNumber read(const SettingsStore &s, const Entry<ColorNumber> &setting);
double read(const SettingsStore &s, const WindowEntry &setting, const QString &window);
// Whether the store holds the setting at all.
bool isStored(const SettingsStore &s, const WindowEntry &setting, const QString &window);

void write(SettingsStore &s, const Entry<QLatin1StringView> &setting, const QString &value);
void write(SettingsStore &s, const Entry<int> &setting, int value);
void write(SettingsStore &s, const Entry<double> &setting, double value);
void write(SettingsStore &s, const Entry<bool> &setting, bool value);
void write(SettingsStore &s, const Entry<ColorNumber> &setting, ColorNumber value);
void write(SettingsStore &s, const WindowEntry &setting, const QString &window, double value);

} // namespace Settings
