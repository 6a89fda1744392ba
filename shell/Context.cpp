#include "shell/Context.h"

#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>

Context::Context(const QString &folder, const QString &settingsFile)
    : programFolder(folder)
    , settings(std::make_unique<SettingsStore>(settingsFile))
    , dialogs(std::make_unique<Dialogs>())
    , desktop(std::make_unique<Desktop>())
{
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
    return programFolder + QLatin1Char('/') + n;
}
