#pragma once
// What the programs treat as program-wide, owned in one place and passed to
// every window: the program folder, the settings store, the display colours,
// the platform services, and the main window as features see it
// (core/MainHost.h). Services only: the feature windows belong to the
// shell (core/FeatureWindows.h), which hands them to the features.
// A test builds a fresh Context with temporary folders and queued answers.
#include "platform/Color.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class SettingsStore;
class Dialogs;
class Desktop;
class MainHost;
class QWidget;

struct DisplayColorsRec
{
    ColorNumber tag = 0xFF;
    ColorNumber back = 0xE4F7D4;
    ColorNumber str = 0x500000;
    ColorNumber kakko = 0xFF0000;
    QString tagfont = QStringLiteral("Courier New");
    QString strfont = QStringLiteral("MS UI Gothic");
};

class Context
{
public:
    // programFolder: the program folder, platform/ProgramFolders.h (tests: a
    // temporary copy of data/).
    // settingsFile: the INI file of the settings store.
    Context(const QString &programFolder, const QString &settingsFile);
    ~Context();

    // Joins a name written with a leading backslash ("\\Tag1.dat") to the
    // program folder. A program file ("\\Lexmend.exe") is looked up in the
    // executables' folder instead; a file that the program folder lacks is
    // taken from the shipped folder when that has it. Names match in any
    // case; when nothing matches, the name is joined to the program folder.
    QString file(const QString &name) const;

    QString programFolder;
    QString shippedFolder;      // read-only shipped data behind the program folder, or empty
    QString executableFolder;   // where the other program is; empty: the program folder
    // Where recovery copies of unsaved pages are kept.
    QString recoveryFolder;
    // Where the pages open in this user's running programs are marked.
    QString lockFolder;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<Desktop> desktop;

    DisplayColorsRec DisplayColors;

    // The main window, through what features may use of it; null before it
    // is made and from when it goes.
    MainHost *mainHost() const;
    // The main window as a widget (the owner of dialogs); null likewise.
    QWidget *mainWidget() const;
    // The main window registers itself when it is made and withdraws (null)
    // when it goes.
    void setMainHost(MainHost *host);

    // Ends the process at once without unloading other windows. The default
    // leaves the event loop; tests replace it to observe the call.
    std::function<void()> endProcess;
    bool ended = false;

private:
    MainHost *m_mainHost = nullptr;
    QPointer<QWidget> m_mainWidget;
};
