#pragma once
// Where both programs find their files.
//
// Built, the executables and a copy of the data share one folder, and that
// folder is the program folder as long as it is writable. Installed, the
// executables are in <prefix>/bin and the shipped data, read-only, in
// <prefix>/share/quillon; what the user changes (the dictionaries, new
// pages) lives in a per-user folder instead, $XDG_DATA_HOME/quillon. The
// files named by the caller are copied there once from the shipped data;
// a copy that exists is never replaced, so an upgrade keeps the user's
// dictionaries. Files the per-user folder lacks (title, help and template
// pages) are read from the shipped folder.
#include <QString>
#include <QStringList>

struct ProgramFolders
{
    QString program;      // read and written: the program folder
    QString shipped;      // read-only shipped data behind it; empty when that is program itself
    QString executables;  // folder of the executables, where one program finds the other
};

// The installed data folder of an executable in exeDir:
// exeDir/../share/quillon (cleaned), whether it exists or not.
QString installedDataFolder(const QString &exeDir);

// $XDG_DATA_HOME/quillon (usually ~/.local/share/quillon).
QString userDataFolder();

// Decides the folders for executables in exeDir and copies each of
// userFiles (plain names such as "Tag1.dat") that the per-user folder lacks
// from the shipped data. When the per-user folder cannot be created the
// shipped folder is the program folder (read-only: writes then fail as any
// failed write does).
ProgramFolders locateProgramFolders(const QString &exeDir, const QStringList &userFiles,
                                    const QString &userFolder = userDataFolder());

// Copies from to to unless to exists; an existing file is never replaced,
// even when another process creates it meanwhile. True when to exists
// afterwards.
bool copyIfMissing(const QString &from, const QString &to);
