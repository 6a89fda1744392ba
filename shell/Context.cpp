/*
 * Holds the program's folders, settings, dialogs and desktop access, sets up how the program ends,
 * and finds program files by name.
 */
#include "shell/Context.h"

#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"
#include "shell/Recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

Context::Context(const QString &folder, const QString &settingsFile)
    : programFolder(folder)
    , recoveryFolder(Recovery::defaultFolder())
    , settings(std::make_unique<SettingsStore>(settingsFile))
    , dialogs(std::make_unique<Dialogs>())
    , desktop(std::make_unique<Desktop>())
{
    // exit() only asks the event loop to stop, so code after this call still runs; ended is
    // already set by then.
    endProcess = [this] {
        ended = true;
        QCoreApplication::exit(0);
    };
}

Context::~Context() = default;

QString Context::file(const QString &name) const
{
    QString n = name;
    while (n.startsWith(QLatin1Char('\\')) || n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    if (n.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        n.chop(4);
    const QString exact = programFolder + QLatin1Char('/') + n;
    // A name with a separator inside is returned as it stands, since the search below lists only
    // the folder itself. A name found nowhere also yields the exact path, not an error.
    if (n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || QFileInfo::exists(exact))
        return exact;
    // The program folder's names were chosen for a file system that ignores
    // case ("\\title.htm" names Title.htm): find the file in any case.
    const QStringList entries = QDir(programFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        if (e.compare(n, Qt::CaseInsensitive) == 0)
            return programFolder + QLatin1Char('/') + e;
    return exact;
}
