#include "platform/ProgramFolders.h"

#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <unistd.h>

#ifndef QUILLON_DATA_FROM_BIN
#define QUILLON_DATA_FROM_BIN "../share/quillon"
#endif

QString installedDataFolder(const QString &exeDir)
{
    return QDir::cleanPath(exeDir + QLatin1Char('/') + QStringLiteral(QUILLON_DATA_FROM_BIN));
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quillon");
}

bool copyIfMissing(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to))
        return true;
    const QFileInfo target(to);
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".new")
        + QString::number(::getpid());
    if (!SafeWrite::copyFile(from, temp))
        return false;
    // A hard link fails where the name is taken, so a copy that appeared
    // since the check above is kept; rename would replace it.
    const QByteArray tempName = QFile::encodeName(temp);
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    bool done = ::link(tempName.constData(), targetName.constData()) == 0 || errno == EEXIST;
    if (!done && !QFileInfo::exists(to)) // a file system without hard links
        done = ::rename(tempName.constData(), targetName.constData()) == 0;
    ::unlink(tempName.constData());
    return done || QFileInfo::exists(to);
}

ProgramFolders locateProgramFolders(const QString &exeDir, const QStringList &userFiles, const QString &userFolder)
{
    ProgramFolders f;
    f.executables = exeDir;
    const QString installed = installedDataFolder(exeDir);
    // Installed data belong to the package manager and are never written,
    // whoever runs the program; data beside the executable are, when allowed.
    const bool isInstalled = QFileInfo(installed).isDir();
    const QString shipped = isInstalled ? installed : exeDir;
    if (!isInstalled && QFileInfo(exeDir).isWritable()) {
        f.program = exeDir;
        return f;
    }
    if (userFolder.isEmpty() || !QDir().mkpath(userFolder)) {
        f.program = shipped;
        return f;
    }
    for (const QString &name : userFiles) {
        const QString from = shipped + QLatin1Char('/') + name;
        if (QFileInfo(from).isFile())
            copyIfMissing(from, userFolder + QLatin1Char('/') + name);
    }
    f.program = QDir::cleanPath(userFolder);
    f.shipped = shipped;
    return f;
}
