#include "platform/PageLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString PageLock::defaultFolder()
{
    const QString base = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!base.isEmpty())
        return base + QStringLiteral("/Quillon/pages");
    // Without a runtime folder: one of our own in the temporary folder,
    // used only while it is ours alone (take() checks).
    return QDir::tempPath() + QStringLiteral("/Quillon-%1/pages").arg(::getuid());
}

PageLock::Result PageLock::take(const QString &folder, const QString &page)
{
    release();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return Result::Unavailable;
    // Another user's folder (or a link to one) could hold false marks.
    struct stat dir{};
    if (::lstat(QFile::encodeName(folder).constData(), &dir) != 0 || !S_ISDIR(dir.st_mode) || dir.st_uid != ::getuid())
        return Result::Unavailable;
    // The names tell which pages are open: for this user's eyes only.
    if ((dir.st_mode & 077) != 0)
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    const QByteArray id = QCryptographicHash::hash(page.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString file = folder + QLatin1Char('/') + QString::fromLatin1(id) + QStringLiteral(".lock");
    const QByteArray name = QFile::encodeName(file);
    // A holder that lets go removes the file; one that opened it just before
    // would lock a name that no longer exists, so the lock counts only while
    // the name still leads to the file locked.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return Result::Unavailable;
        int r;
        do
            r = ::flock(fd, LOCK_EX | LOCK_NB);
        while (r != 0 && errno == EINTR);
        if (r != 0) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            return busy ? Result::HeldElsewhere : Result::Unavailable;
        }
        struct stat locked{}, named{};
        if (::fstat(fd, &locked) == 0 && ::stat(name.constData(), &named) == 0
            && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            m_fd = fd;
            m_file = file;
            return Result::Taken;
        }
        ::close(fd);
    }
    return Result::Unavailable;
}

void PageLock::release()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_file).constData());
    ::close(m_fd);
    m_fd = -1;
    m_file.clear();
}
