#pragma once
// Start-up steps that both programs share, run once the application object
// exists.
#include <QString>

#include <thread>

class QThread;

// Loads Qt's own Japanese texts (the standard buttons, the file and colour
// dialogs) into the application. False when they are not installed.
bool loadQtJapanese();

// The installed family that stands in for a Windows font name ("Courier New",
// "MS UI Gothic", ...): the first installed of a short list of families that
// hold both Japanese and ASCII glyphs, with upright ASCII quotes. "" for a
// name without stand-ins or when none of them is installed.
QString standInFamily(const QString &windowsName);

// The family that draws a Windows font name: the name itself when a font of
// that name is installed, else its stand-in, else the name.
QString drawnFamily(const QString &windowsName);

// Makes each Windows font name that the programs and their stored settings
// use draw in its stand-in. The stored names stay as they are.
void substituteWindowsFonts();

// The application's font becomes the stand-in for "MS UI Gothic" at the
// desktop's size, unless the desktop's font draws Japanese itself.
void useJapaneseUiFont();

// Loads fontconfig's configuration and font caches on a thread of its own,
// made before the application object, which takes long to make and reads
// no fonts. The thread is waited for when this goes.
class FontconfigAhead
{
public:
    FontconfigAhead();
    ~FontconfigAhead();
    FontconfigAhead(const FontconfigAhead &) = delete;
    FontconfigAhead &operator=(const FontconfigAhead &) = delete;

private:
    std::thread m_thread;
};

// Reads the installed fonts into Qt's font database on a thread of its own
// while this one starts the accessibility bridge, which waits for the
// session bus: the main window needs both before it can be built, and they
// need each other not. The thread is waited for when this goes.
class FontsReadAhead
{
public:
    FontsReadAhead();
    ~FontsReadAhead();
    FontsReadAhead(const FontsReadAhead &) = delete;
    FontsReadAhead &operator=(const FontsReadAhead &) = delete;

private:
    QThread *m_thread;
};
