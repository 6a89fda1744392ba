/*
 * Carries one page from opening through saving and compares its file with what was last read or
 * written. opened(), reloaded() and saved() each renew the text, the disk identity and the clean
 * snapshot together, so that later comparisons rest on one state. File system events go through
 * the settle timer to diskMayHaveChanged(); checkDisk() then tells whether the bytes really
 * differ, and reads the file only when its metadata does.
 */
#include "core/OpenPage.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <sys/stat.h>

namespace {

DiskIdentity fromStat(const struct stat &st)
{
    DiskIdentity d;
    d.exists = true;
    d.device = quint64(st.st_dev);
    d.inode = quint64(st.st_ino);
    d.size = qint64(st.st_size);
    // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
    d.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return d;
}

} // namespace

DiskIdentity DiskIdentity::of(const QString &path)
{
    struct stat st{};
    // stat() follows links, so a linked page is known by its target; a folder or device counts as
    // no file.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return fromStat(st);
}

QByteArray DiskIdentity::hashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

bool readPageFile(const QString &path, QByteArray &bytes, DiskIdentity &identity)
{
    bytes.clear();
    identity = {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    struct stat st{};
    // If this fails, the size and hash set below still let sameBytes() compare the file.
    if (::fstat(f.handle(), &st) == 0)
        identity = fromStat(st);
    bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        bytes.clear();
        identity = {};
        return false;
    }
    // A file that grew or shrank while it was read is known by what was read.
    identity.size = bytes.size();
    identity.hash = DiskIdentity::hashOf(bytes);
    return true;
}

OpenPage::OpenPage(QObject *parent)
    : QObject(parent)
{
    m_recoveryTimer = new QTimer(this);
    m_recoveryTimer->setSingleShot(true);
    // Writers (and our own saves) change a file in several steps: one
    // report once they are done.
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(100);
    // Each event starts the 100 ms again: changes at 0, 60 and 120 ms give one report at about 220
    // ms.
    connect(m_settle, &QTimer::timeout, this, [this] {
        // Before the signal, so that a file replaced by a rename is watched again by the time
        // receivers look at it.
        rewatch();
        if (isOpen())
            emit diskMayHaveChanged();
    });
}

OpenPage::~OpenPage() = default;

QString OpenPage::previewPathFor(const QString &page)
{
    const QFileInfo fi(page);
    return fi.absolutePath() + QStringLiteral("/vanttmp") + fi.fileName();
}

void OpenPage::close()
{
    // The path and preview path stay: previewFile() still names the old copy, and opened()
    // compares the new path with the old one.
    m_state = State::None;
    m_settle->stop();
    if (m_watcher) {
        const QStringList all = m_watcher->files() + m_watcher->directories();
        if (!all.isEmpty())
            m_watcher->removePaths(all);
    }
    m_lock.release();
    m_openElsewhere = false;
}

void OpenPage::abandonNew()
{
    if (m_state == State::New)
        m_state = State::None;
}

void OpenPage::opened(const QString &path, const PageText &text, const DiskIdentity &identity, const QString &lockFolder)
{
    // Must be worked out before close(), which releases the lock, and before m_path is replaced.
    const bool samePage = path == m_path && m_lock.held();
    close();
    m_state = State::Open;
    m_path = path;
    m_previewPath = previewPathFor(path);
    m_text = text;
    m_bytesCache.valid = false;
    m_identity = identity;
    // Reopening the page here (Save As onto itself) is not another program.
    const PageLock::Result r = m_lock.take(lockFolder, path);
    m_openElsewhere = r == PageLock::Result::HeldElsewhere && !samePage;
    setClean(text.text());
    forgetAnswers();
    m_gone = Gone::NotYet;
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        auto changed = [this] { m_settle->start(); };
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    }
    rewatch();
}

void OpenPage::rewatch()
{
    if (!m_watcher || !isOpen())
        return;
    // The folder is watched as well, because the watch on a file ends when it is removed or
    // renamed over; the folder then reports the new one.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher->directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher->addPath(folder);
    if (!m_watcher->files().contains(m_path) && QFileInfo(m_path).isFile())
        m_watcher->addPath(m_path);
}

QByteArray OpenPage::bytesFor(const QString &text)
{
    if (m_bytesCache.valid && m_bytesCache.text.size() == text.size() && m_bytesCache.text == text)
        return m_bytesCache.bytes;
    // The bytes depend on m_text as well as on the text given, so whatever replaces m_text has to
    // mark the cache invalid.
    m_bytesCache = {true, text, m_text.bytesFor(text)};
    return m_bytesCache.bytes;
}

void OpenPage::saved(const QString &text, const QByteArray &bytes)
{
    m_text = m_text.saved(text, bytes);
    m_bytesCache.valid = false;
    DiskIdentity now = DiskIdentity::of(m_path);
    // Known by the bytes written: should another writer have come in
    // between, its file differs from them and is noticed.
    now.size = bytes.size();
    now.hash = DiskIdentity::hashOf(bytes);
    m_identity = now;
    setClean(text);
    forgetAnswers();
    rewatch();
}

void OpenPage::reloaded(const PageText &text, const DiskIdentity &identity)
{
    m_text = text;
    m_bytesCache.valid = false;
    m_identity = identity;
    setClean(text.text());
    // Only the answers about a changed file go here; forgetAnswers() would also clear
    // m_recreateAllowed and a noticed absence.
    m_keptOver = {};
    m_overwriteAllowed = {};
    rewatch();
}

void OpenPage::forgetAnswers()
{
    m_keptOver = {};
    m_overwriteAllowed = {};
    m_recreateAllowed = false;
    // A mere suspicion is left standing; opened() resets that itself.
    if (m_gone == Gone::Noticed)
        m_gone = Gone::NotYet;
}

QString OpenPage::caption() const
{
    return QFileInfo(m_path).fileName();
}

QString OpenPage::toolTip() const
{
    return m_path + QStringLiteral("\n文字コード: ") + m_text.encodingLabel();
}

QString OpenPage::windowTitle() const
{
    return QStringLiteral("Quillon Pad - %1 (%2)").arg(caption(), m_text.encodingLabel());
}

// Goes from cheap to costly: existence, then metadata, then the whole file and its hash. The two
// out parameters are filled only for Changed.
OpenPage::Disk OpenPage::checkDisk(QByteArray *bytes, DiskIdentity *now)
{
    const DiskIdentity meta = DiskIdentity::of(m_path);
    if (!meta.exists)
        return Disk::Gone;
    if (meta.sameMetadata(m_identity))
        return Disk::Same;
    QByteArray read;
    DiskIdentity found;
    // A file that is there but cannot be read counts as Same; m_identity is not updated, so the
    // next check tries to read it again.
    if (!readPageFile(m_path, read, found))
        return QFileInfo(m_path).isFile() ? Disk::Same : Disk::Gone;
    if (found.sameBytes(m_identity)) {
        m_identity = found;
        return Disk::Same;
    }
    if (bytes)
        *bytes = read;
    if (now)
        *now = found;
    return Disk::Changed;
}
