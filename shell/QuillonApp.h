#pragma once
#include <QString>
#include <QStringList>

// Creates the application, the context over the program folder
// (platform/ProgramFolders.h) and the user's settings store, runs Main and
// the event loop.
int runQuillon(int argc, char **argv);

// The command line that Main receives: the arguments joined by blanks. A page
// named relative to the folder Quillon was started in becomes its full path,
// so the recent-files list finds it from anywhere later; anything else is
// passed as it stands.
QString startCommandLine(const QStringList &arguments, const QString &workingFolder);
