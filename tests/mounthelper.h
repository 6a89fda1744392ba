#pragma once
// Mounts for fault tests (root only): a small tmpfs and a read-only bind
// mount. Each mount is undone when its object goes out of scope.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

class TestMount
{
public:
    TestMount() = default;
    TestMount(const TestMount &) = delete;
    TestMount &operator=(const TestMount &) = delete;
    ~TestMount() { unmount(); }

    // A tmpfs of sizeKiB at dir (created if missing).
    bool tmpfs(const QString &dir, int sizeKiB)
    {
        QDir().mkpath(dir);
        return run({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                    QStringLiteral("size=%1k").arg(sizeKiB), QStringLiteral("tmpfs"), dir},
                   dir);
    }

    // source seen read-only at dir.
    bool readOnlyBind(const QString &source, const QString &dir)
    {
        QDir().mkpath(dir);
        if (!run({QStringLiteral("--bind"), source, dir}, dir))
            return false;
        QProcess p;
        p.start(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), dir});
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            unmount();
            return false;
        }
        return true;
    }

    void unmount()
    {
        if (m_dir.isEmpty())
            return;
        QProcess::execute(QStringLiteral("umount"), {m_dir});
        m_dir.clear();
    }

    // Fills the file system that holds file (a new file) until a write
    // fails; false if it never did.
    static bool fillUp(const QString &file)
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return true;   // not even room for the file
        const QByteArray chunk(1024, 'f');
        for (int i = 0; i < 100000; ++i)
            if (f.write(chunk) != chunk.size() || !f.flush())
                return true;
        return false;
    }

    // Why the last mount failed, for the skip message.
    QString why() const { return QStringLiteral("mounting is not allowed here (%1)").arg(m_why); }

private:
    bool run(const QStringList &args, const QString &dir)
    {
        QProcess p;
        p.start(QStringLiteral("mount"), args);
        if (!p.waitForStarted(30000)) {
            m_why = QStringLiteral("no mount command");
            return false;
        }
        p.waitForFinished(30000);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            return false;
        }
        m_dir = dir;
        return true;
    }

    QString m_dir;
    QString m_why;
};
