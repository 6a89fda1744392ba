#include "platform/SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Plain POSIX calls rather than QSaveFile: every write, the fsync and the
// close are checked here, so a full disk can never end in a truncated page
// reported as saved.

namespace {

void setError(QString *error, int err)
{
    if (error)
        *error = qt_error_string(err);
}

// The file that a chain of symbolic links ends at (which may not exist yet).
QString resolveLinks(const QString &path)
{
    QString p = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo fi(p);
        if (!fi.isSymLink())
            return p;
        p = fi.symLinkTarget(); // absolute, relative links resolved against their folder
    }
    return p;
}

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

namespace SafeWrite {

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    if (error)
        error->clear();
    if (path.isEmpty()) {
        setError(error, ENOENT);
        return false;
    }
    const QString target = resolveLinks(path);
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    const QByteArray targetName = QFile::encodeName(targetInfo.absoluteFilePath());

    struct stat old {};
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        setError(error, EISDIR);
        return false;
    }
    // The rename could replace a file that its owner made read-only; honour that.
    if (exists && ::access(targetName.constData(), W_OK) != 0) {
        setError(error, errno);
        return false;
    }

    // A hidden temporary beside the target, so the rename stays on one file system.
    int fd = -1;
    QByteArray tempName;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = QFile::encodeName(folder + QStringLiteral("/.") + targetInfo.fileName()
                                     + QStringLiteral(".tmp") + QString::number(QRandomGenerator::global()->generate(), 36));
        do {
            fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) {
            setError(error, errno);
            return false;
        }
    }
    if (fd < 0) {
        setError(error, EEXIST);
        return false;
    }

    auto fail = [&](int err) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempName.constData());
        setError(error, err);
        return false;
    };

    if (exists) {
        // Same owner and mode as the file it replaces; an owner change only
        // works for root and is not worth failing the save over.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // not permitted for a plain user unless unchanged: keep going
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return fail(errno);
    }
    if (!writeAll(fd, bytes.constData(), bytes.size()))
        return fail(errno);
    if (::fsync(fd) != 0)
        return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (::rename(tempName.constData(), targetName.constData()) != 0)
        return fail(errno);

    // Make the rename itself durable; the data is already safe either way.
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool copyFile(const QString &from, const QString &to, QString *error)
{
    QFile src(from);
    if (!src.open(QIODevice::ReadOnly)) {
        if (error)
            *error = src.errorString();
        return false;
    }
    const QByteArray bytes = src.readAll();
    if (src.error() != QFileDevice::NoError) {
        if (error)
            *error = src.errorString();
        return false;
    }
    return writeFile(to, bytes, error);
}

} // namespace SafeWrite
