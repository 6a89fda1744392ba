#include "platform/SafeWrite.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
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

int openRetrying(const char *path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool sameFile(int fd, const char *path)
{
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::lstat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QString tempPrefix(const QString &fileName)
{
    return QStringLiteral(".") + fileName + QStringLiteral(".tmp");
}

QByteArray newTempName(const QString &folder, const QString &fileName)
{
    return QFile::encodeName(folder + QLatin1Char('/') + tempPrefix(fileName)
                             + QString::number(QRandomGenerator::global()->generate(), 36));
}

bool isOurTemp(const QString &entry, const QString &prefix)
{
    if (!entry.startsWith(prefix))
        return false;
    const qsizetype digits = entry.size() - prefix.size();
    if (digits < 1 || digits > 13)
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const QChar c = entry[i];
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
            return false;
    }
    return true;
}

// Temporaries of earlier saves of this file that died before their rename.
// A running save holds a lock on its temporary until after the rename, so
// one that can be locked belongs to no running save.
void removeStaleTemps(const QString &folder, const QString &fileName)
{
    const QString prefix = tempPrefix(fileName);
    // No name filter: a "[" in the file name would read as a wildcard.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!isOurTemp(name, prefix))
            continue;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        int fd = openRetrying(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            fd = openRetrying(path.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && sameFile(fd, path.constData()))
            ::unlink(path.constData());
        ::close(fd);
    }
}

// The temporary of one save: an open, locked file in the target's folder.
struct Temp
{
    int fd = -1;
    QByteArray name;   // empty while the file has no name

    ~Temp()
    {
        if (fd >= 0)
            ::close(fd);
        if (!name.isEmpty())
            ::unlink(name.constData());
    }
};

// An unnamed file (O_TMPFILE) where the file system has them.
bool openUnnamed(Temp &t, const QString &folder)
{
    t.fd = openRetrying(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (t.fd >= 0 && ::flock(t.fd, LOCK_EX) != 0) {
        ::close(t.fd);
        t.fd = -1;
    }
    return t.fd >= 0;
}

bool openNamed(Temp &t, const QString &folder, const QString &fileName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = newTempName(folder, fileName);
        const int fd = openRetrying(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        t.fd = fd;
        t.name = name;
        // Locked before anything is written; if another save's clean-up took
        // the name away in the moment before the lock, take another name.
        if (::flock(fd, LOCK_EX) != 0)
            return false;
        if (sameFile(fd, name.constData()))
            return true;
        ::close(fd);
        t.fd = -1;
        t.name.clear();
    }
    errno = EEXIST;
    return false;
}

// Gives the unnamed file a hidden name beside the target, for the rename.
bool linkUnnamed(Temp &t, const QString &folder, const QString &fileName)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(t.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = newTempName(folder, fileName);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            t.name = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// The bytes written, synced and closed; false with errno set.
bool fill(const Temp &t, const QByteArray &bytes, const struct stat *old)
{
    if (old) {
        // Same owner and mode as the file it replaces; an owner change only
        // works for root and is not worth failing the save over.
        if (::fchown(t.fd, old->st_uid, old->st_gid) != 0) {
            // not permitted for a plain user unless unchanged: keep going
        }
        if (::fchmod(t.fd, old->st_mode & 07777) != 0)
            return false;
    }
    return writeAll(t.fd, bytes.constData(), bytes.size()) && ::fsync(t.fd) == 0;
}

// The rename made durable. A file system that cannot sync a folder, or a
// folder we may not open for reading, leaves nothing more to do.
int syncFolder(const QString &folder)
{
    const int dirFd = openRetrying(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    int err = 0;
    if (::fsync(dirFd) != 0 && errno != EINVAL && errno != EOPNOTSUPP)
        err = errno;
    ::close(dirFd);
    return err;
}

} // namespace

namespace SafeWrite {

void ignoreFileSizeSignal()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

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
    const QString fileName = targetInfo.fileName();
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

    // Also frees the room that dead saves took on a full disk.
    removeStaleTemps(folder, fileName);

    // The temporary lives beside the target, so the rename stays on one file
    // system. Where an unnamed file cannot be had or linked in, a named one
    // takes its place; its error is the one reported.
    Temp temp;
    bool ready = false;
    if (openUnnamed(temp, folder)) {
        if (!fill(temp, bytes, exists ? &old : nullptr)) {
            setError(error, errno);
            return false;
        }
        ready = linkUnnamed(temp, folder, fileName);
        if (!ready) {
            ::close(temp.fd);
            temp.fd = -1;
        }
    }
    if (!ready) {
        if (!openNamed(temp, folder, fileName) || !fill(temp, bytes, exists ? &old : nullptr)) {
            setError(error, errno);
            return false;
        }
    }

    // The lock stays on a second descriptor until the rename is done, so that
    // the close, which reports late write errors, is checked first.
    const int lockFd = ::fcntl(temp.fd, F_DUPFD_CLOEXEC, 0);
    const int closed = ::close(temp.fd);
    temp.fd = lockFd;
    if (closed != 0 || lockFd < 0) {
        setError(error, closed != 0 ? errno : EMFILE);
        return false;
    }
    if (::rename(temp.name.constData(), targetName.constData()) != 0) {
        setError(error, errno);
        return false;
    }
    temp.name.clear();

    if (const int err = syncFolder(folder)) {
        setError(error, err);
        return false;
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
