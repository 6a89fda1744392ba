#include "core/Context.h"

#include "core/MainHost.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/PageLock.h"
#include "platform/Recovery.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

Context::Context(const QString &folder, const QString &settingsFile)
    : programFolder(folder)
    , recoveryFolder(Recovery::defaultFolder())
    , lockFolder(PageLock::defaultFolder())
    , settings(std::make_unique<SettingsStore>(settingsFile))
    , dialogs(std::make_unique<Dialogs>())
    , desktop(std::make_unique<Desktop>())
{
    endProcess = [this] {
        ended = true;
        QCoreApplication::exit(0);
    };
    // Settings are written at exit (and when the dialogs that keep some
    // close): one message for a write that failed, not one per key.
    settings->onWriteFailure = [this](const QString &file, const QString &reason) {
        MainHost *host = mainHost();
        dialogs->msgBox(host ? host->widget() : nullptr,
                        QStringLiteral("設定を保存できませんでした。\n%1\n%2").arg(file, reason), Dialogs::OkOnly);
    };
}

Context::~Context() = default;

MainHost *Context::mainHost() const
{
    return m_mainWidget ? m_mainHost : nullptr;
}

QWidget *Context::mainWidget() const
{
    return m_mainWidget.data();
}

void Context::setMainHost(MainHost *host)
{
    m_mainHost = host;
    m_mainWidget = host ? host->widget() : nullptr;
}

namespace {

// folder + "/" + name, the name matched without regard to case: the program
// folder's names were chosen for a file system that ignores case
// ("\\title.htm" names Title.htm). Empty when there is no such entry.
QString findIn(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return QString();
    const QString exact = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + e;
    return QString();
}

} // namespace

QString Context::file(const QString &name) const
{
    QString n = name;
    while (n.startsWith(QLatin1Char('\\')) || n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    if (n.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        n.chop(4);
        const QString folder = executableFolder.isEmpty() ? programFolder : executableFolder;
        const QString found = findIn(folder, n);
        return found.isEmpty() ? folder + QLatin1Char('/') + n : found;
    }
    const QString exact = programFolder + QLatin1Char('/') + n;
    if (n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')))
        return exact;
    QString found = findIn(programFolder, n);
    if (found.isEmpty()) {
        // Only files come from the shipped data: a folder such as the
        // new-page folder is made where the user may write.
        found = findIn(shippedFolder, n);
        if (!found.isEmpty() && !QFileInfo(found).isFile())
            found.clear();
    }
    return found.isEmpty() ? exact : found;
}
