/*
 * Joins the registry's install directory with a fixed program path and returns the result only if
 * a file stands there.
 */
#include "core/NetscapePath.h"

#include "platform/Registry.h"

#include <QFileInfo>

QString GetNetscapePath(const QString &registryFile)
{
    const QString dir = RegGetString(registryFile,
                                     QStringLiteral("Software\\Netscape\\Netscape Navigator\\Main"),
                                     QStringLiteral("Install Directory"));
    // An empty directory value leaves "/Program/netscape.exe", which has to pass the same file
    // test.
    const QString path = dir + QStringLiteral("/Program/netscape.exe");
    const QFileInfo file(path);
    if (file.isFile() && file.fileName().toLower() == QLatin1String("netscape.exe"))
        return path;
    return QString();
}

QString GetNetscapePath()
{
    return GetNetscapePath(Registry::defaultFile());
}
