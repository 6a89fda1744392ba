#pragma once
// Faults that end a process (a file-size limit ends a writer with SIGXFSZ)
// are tried in a child, never in the test runner: the test program is started
// again, and its test class's initMain() runs the one scenario named in the
// environment and exits before any test runs.
//
//   class TestX : public ChildProcess::TestObject<runScenario> { Q_OBJECT ... };
#include <QCoreApplication>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

namespace ChildProcess {

inline const char *variable()
{
    return "QUILLON_TEST_CHILD";
}

inline bool isChild()
{
    return qEnvironmentVariableIsSet(variable());
}

// In the child: the scenario's name, then its arguments.
inline QStringList arguments()
{
    return qEnvironmentVariable(variable()).split(QLatin1Char('\n'));
}

// Base of such a test class: QTest's main() calls initMain() before any test.
template<int (*Scenario)()>
class TestObject : public QObject
{
public:
    static void initMain()
    {
        if (isChild())
            std::exit(Scenario());
    }
};

struct Result
{
    bool finished = false;   // false: it did not end within the time
    bool killed = false;     // ended by a signal
    int exitCode = -1;
    QStringList lines;       // what it printed
};

inline const char *limitVariable()
{
    return "QUILLON_TEST_FILE_SIZE_LIMIT";
}

// In the child, for LimitFrom::Child: from here on no file grows beyond the
// limit given to run(). A scenario that starts the web engine sets it only
// for the step under test: Chromium cannot make its shared memory under a
// small limit and ends the process (Qt 6.8).
inline void limitFileSize()
{
    bool ok = false;
    const qint64 n = qEnvironmentVariable(limitVariable()).toLongLong(&ok);
    if (!ok)
        return;
    const rlimit limit{rlim_t(n), rlim_t(n)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

enum class LimitFrom { Start, Child };

// Runs the scenario with SIGXFSZ at its default action and, unless
// fileSizeLimit is negative, no file growing beyond fileSizeLimit bytes:
// from the start, or from where the child calls limitFileSize().
inline Result run(const QStringList &scenarioAndArgs, qint64 fileSizeLimit,
                  const QProcessEnvironment &extra = QProcessEnvironment(), LimitFrom from = LimitFrom::Start)
{
    // The child's temporary files go in a folder of ours: a child that the
    // limit kills leaves nothing behind.
    QTemporaryDir tmp;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    env.insert(extra);
    env.insert(QString::fromLatin1(variable()), scenarioAndArgs.join(QLatin1Char('\n')));
    if (from == LimitFrom::Child) {
        env.insert(QString::fromLatin1(limitVariable()), QString::number(fileSizeLimit));
        fileSizeLimit = -1;
    }
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setChildProcessModifier([fileSizeLimit] {
        ::signal(SIGXFSZ, SIG_DFL);
        if (fileSizeLimit >= 0) {
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    p.start(QCoreApplication::applicationFilePath(), {});
    Result r;
    r.finished = p.waitForFinished(120000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return r;
}

} // namespace ChildProcess
