// Safe writes: temporary file, checked writes, rename; faults on a full
// tmpfs, a read-only mount and a file-size limit leave the old file as it
// was, and no temporary stays behind.
#include "platform/SafeWrite.h"
#include "childprocess.h"
#include "mounthelper.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Faults that cannot be had on demand are made in this program's own system
// calls while their flag is set: a folder's fsync fails as a failing disk
// would, and linkat as on a system without /proc, where an unnamed file
// cannot be given a name. Every other call goes to the system.
static bool g_failFolderSync = false;
static bool g_failLink = false;
// Having C linkage and the system call's own name, this definition stands in front of the C
// library's for calls that resolve to the test program. SafeWrite is thus tested unchanged and
// meets the fault where a real one would appear.
extern "C" int fsync(int fd)
{
    // RTLD_NEXT asks for the definition that comes after this one in the search order. Calling
    // fsync() by name here would come straight back to this function. The static makes the lookup
    // happen once.
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    // Syncing a regular file still succeeds while the flag is set, so the failure a test sees
    // comes from the folder and not from the written data.
    if (g_failFolderSync && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}
extern "C" int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    static const auto real = reinterpret_cast<int (*)(int, const char *, int, const char *, int)>(
        ::dlsym(RTLD_NEXT, "linkat"));
    // The flag reaches the whole process. A test that sets it must clear it before its first
    // check, because a failing QVERIFY returns at once and would leave the fault on for later
    // tests.
    if (g_failLink) {
        errno = ENOENT;
        return -1;
    }
    return real(fromDir, from, toDir, to, flags);
}

// Hidden is needed because the temporaries start with a dot, and without it a left-over would go
// unseen. Sorting by name lets two listings be compared directly. A folder that does not exist
// gives an empty list.
static QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The bytes climb from the seed and start over after 61: pattern(3, 'a') is "abc", and byte 61 is
// 'a' again. As 61 does not divide the usual block sizes, a block lost or written twice shifts
// what follows and shows up in a comparison. Different seeds keep old and new content apart from
// the first byte.
static QByteArray pattern(int size, char seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(seed + i % 61);
    return b;
}

// stat() follows links, so the mode is that of the file a link leads to. The mask drops the file
// type and keeps the permission, set-id and sticky bits. An unreachable file gives 0, which equals
// none of the modes the tests expect.
static mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// The child's part: one write under the limit its parent set, reported as
// "ok" or "failed" and the error.
static int runScenario()
{
    // The four arguments are the word "write", the target path, the byte count, and "ignore" or
    // anything else for the signal's inherited action.
    const QStringList args = ChildProcess::arguments();
    // value(0) gives an empty string on an empty list, where an index would fail. Exit code 2
    // marks a wrong call; a failed write still exits with 0 and is told by the printed lines.
    if (args.value(0) != QLatin1String("write") || args.size() != 4)
        return 2;
    // This has to come before the write. The default action of SIGXFSZ ends the process inside the
    // write, and nothing would be printed.
    if (args[3] == QLatin1String("ignore"))
        SafeWrite::ignoreFileSizeSignal();
    QString error;
    const bool ok = SafeWrite::writeFile(args[1], pattern(args[2].toInt(), 'n'), &error);
    // Two lines are printed in either case, the result and then the error, which is blank after a
    // success, so the parent can pick them by position.
    std::printf("%s\n%s\n", ok ? "ok" : "failed", qPrintable(error));
    return 0;
}

// Qt Test runs a slot once for each row of the _data() slot that shares its name, and once if
// there is none. Each test makes its own TestEnv, so none relies on files of another or on the
// order of the slots.
class TestSafeWrite : public ChildProcess::TestObject<runScenario>
{
    Q_OBJECT
private slots:
    void writeFile_data();
    void writeFile();
    void newFileTakesTheUmask();
    void permissionsKept_data();
    void permissionsKept();
    void symlinkWrittenThrough_data();
    void symlinkWrittenThrough();
    void failsWithoutTouching_data();
    void failsWithoutTouching();
    void copyFile();
    void copyFromMissingSource();
    void fullDisk_data();
    void fullDisk();
    void readOnlyMount();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void staleTemporariesRemoved_data();
    void staleTemporariesRemoved();
    void folderSyncFailure();
    void programsIgnoreFileSizeSignal_data();
    void programsIgnoreFileSizeSignal();
};

void TestSafeWrite::writeFile_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<bool>("oldExists");
    QTest::addColumn<QByteArray>("bytes");
    // The CR LF pairs must come back as they are: a write in text mode could change line ends.
    QTest::newRow("new file") << QByteArray() << false << QByteArray("<html>\r\n</html>\r\n");
    // A write in place without truncation would leave the tail of the 5000 old bytes after the new
    // text.
    QTest::newRow("replace longer with shorter") << pattern(5000, 'a') << true << QByteArray("short\r\n");
    QTest::newRow("replace shorter with longer") << QByteArray("x") << true << pattern(300000, 'b');
    // Saving nothing must still leave a file, of length zero, and not remove it or keep "old".
    QTest::newRow("empty bytes") << QByteArray("old") << true << QByteArray();
    QTest::newRow("every byte value") << QByteArray("old") << true << pattern(256, '\0');
}

void TestSafeWrite::writeFile()
{
    QFETCH(QByteArray, old);
    QFETCH(bool, oldExists);
    QFETCH(QByteArray, bytes);
    TestEnv env;
    const QString folder = env.path(QStringLiteral("site"));
    // A folder of its own lets the listing at the end be compared with exactly one name.
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/index.htm");
    if (oldExists)
        writeBytes(file, old);
    // The text set beforehand shows that a successful write clears the caller's error and does not
    // merely leave it alone.
    QString error = QStringLiteral("stale");
    QVERIFY(SafeWrite::writeFile(file, bytes, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(readBytes(file), bytes);
    QCOMPARE(QFileInfo(file).size(), qint64(bytes.size()));
    // Any temporary still in the folder would add a second name here.
    QCOMPARE(entries(folder), QStringList{QStringLiteral("index.htm")});
}

void TestSafeWrite::newFileTakesTheUmask()
{
    TestEnv env;
    // The umask belongs to the whole process, so the results are kept in variables and the old
    // mask is put back before the first check can leave the function.
    const mode_t saved = ::umask(022);
    const QString file = env.path(QStringLiteral("new.htm"));
    const bool ok = SafeWrite::writeFile(file, "x");
    ::umask(027);
    const QString file2 = env.path(QStringLiteral("new2.htm"));
    const bool ok2 = SafeWrite::writeFile(file2, "x");
    ::umask(saved);
    QVERIFY(ok && ok2);
    // A new file asks for 0666 less the mask: 0666 without 022 is 0644, and without 027 it is
    // 0640. The second mask shows that the value is taken at each write and not remembered from
    // the first.
    QCOMPARE(modeOf(file), mode_t(0644));
    QCOMPARE(modeOf(file2), mode_t(0640));
}

void TestSafeWrite::permissionsKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0640") << 0640;
    QTest::newRow("0600") << 0600;
    // The execute bits here and the group's write bit in the next row are ones a newly made file
    // would lack under the common umask 022, so they must be copied from the old file.
    QTest::newRow("0755") << 0755;
    QTest::newRow("0664") << 0664;
}

void TestSafeWrite::permissionsKept()
{
    QFETCH(int, mode);
    TestEnv env;
    const QString file = env.path(QStringLiteral("page.htm"));
    writeBytes(file, "old");
    // chmod() sets the mode exactly, whereas a mode given when a file is created is cut down by
    // the umask.
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
    QVERIFY(SafeWrite::writeFile(file, "new"));
    QCOMPARE(readBytes(file), QByteArray("new"));
    QCOMPARE(modeOf(file), mode_t(mode));
}

void TestSafeWrite::symlinkWrittenThrough_data()
{
    QTest::addColumn<QString>("linkTarget"); // as stored in the link
    QTest::addColumn<bool>("chain");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("relative link") << "real/page.htm" << false << true;
    // The test's folder is not known while the rows are built, so '@' holds its place:
    // "@/real/page.htm" becomes the root path followed by "/real/page.htm".
    QTest::newRow("absolute link") << "@/real/page.htm" << false << true;
    QTest::newRow("link to a link") << "real/page.htm" << true << true;
    QTest::newRow("dangling link creates its target") << "real/page.htm" << false << false;
}

void TestSafeWrite::symlinkWrittenThrough()
{
    QFETCH(QString, linkTarget);
    QFETCH(bool, chain);
    QFETCH(bool, targetExists);
    TestEnv env;
    QDir().mkpath(env.path(QStringLiteral("real")));
    const QString real = env.path(QStringLiteral("real/page.htm"));
    if (targetExists)
        writeBytes(real, "old page");
    if (linkTarget.startsWith(QLatin1Char('@')))
        linkTarget = env.root.path() + linkTarget.mid(1);
    const QString link = env.path(QStringLiteral("link.htm"));
    QCOMPARE(::symlink(QFile::encodeName(linkTarget).constData(), QFile::encodeName(link).constData()), 0);
    QString written = link;
    // The chain runs link2.htm, link.htm, real/page.htm. The text stored in link2.htm is a bare
    // name, resolved from the folder the link is in.
    if (chain) {
        written = env.path(QStringLiteral("link2.htm"));
        QCOMPARE(::symlink("link.htm", QFile::encodeName(written).constData()), 0);
    }
    QVERIFY(SafeWrite::writeFile(written, "new page"));
    QCOMPARE(readBytes(real), QByteArray("new page"));
    // Renaming the temporary onto the link's own name would turn the link into a regular file and
    // leave the real page old. The link must still be one, and still lead to the same file.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFile::symLinkTarget(link), real);
    if (chain)
        QVERIFY(QFileInfo(written).isSymLink());
    // The temporary must not stay beside the real page either.
    QCOMPARE(entries(env.path(QStringLiteral("real"))), QStringList{QStringLiteral("page.htm")});
}

void TestSafeWrite::failsWithoutTouching_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("missing folder") << "nofolder/page.htm";
    QTest::newRow("target is a folder") << "afolder";
    QTest::newRow("folder is a file") << "afile/page.htm";
    QTest::newRow("empty path") << "";
}

void TestSafeWrite::failsWithoutTouching()
{
    QFETCH(QString, target);
    TestEnv env;
    QDir().mkpath(env.path(QStringLiteral("afolder")));
    writeBytes(env.path(QStringLiteral("afile")), "plain");
    // Taken after the setup and before the attempt, so that a stray temporary or a newly made
    // "nofolder" shows as a difference.
    const QStringList before = entries(env.root.path());
    QString error;
    // The empty row hands over an empty path itself instead of one built by env.path(), which
    // would put the test's folder in front.
    QVERIFY(!SafeWrite::writeFile(target.isEmpty() ? QString() : env.path(target), "bytes", &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(entries(env.root.path()), before);
    // The listing of the root does not look into subfolders, so this one is checked by itself.
    QCOMPARE(entries(env.path(QStringLiteral("afolder"))), QStringList());
    QCOMPARE(readBytes(env.path(QStringLiteral("afile"))), QByteArray("plain"));
}

void TestSafeWrite::copyFile()
{
    TestEnv env;
    const QString from = env.path(QStringLiteral("page.htm"));
    const QString to = env.path(QStringLiteral("BkVANTpage.htm"));
    // 70000 bytes are more than 64 KiB, so a copy that reads in pieces of up to that size has to
    // go round more than once.
    const QByteArray bytes = pattern(70000, 'c');
    writeBytes(from, bytes);
    QVERIFY(SafeWrite::copyFile(from, to));
    QCOMPARE(readBytes(to), bytes);
    // Replacing an older copy keeps its mode.
    writeBytes(from, "second");
    QCOMPARE(::chmod(QFile::encodeName(to).constData(), 0600), 0);
    QVERIFY(SafeWrite::copyFile(from, to));
    QCOMPARE(readBytes(to), QByteArray("second"));
    QCOMPARE(modeOf(to), mode_t(0600));
    // The source must come through the copy unchanged.
    QCOMPARE(readBytes(from), QByteArray("second"));
}

void TestSafeWrite::copyFromMissingSource()
{
    TestEnv env;
    const QString to = env.path(QStringLiteral("copy.htm"));
    writeBytes(to, "keep me");
    QString error;
    // The source has to be found missing before the destination is replaced, or the older copy
    // would be lost with nothing to put in its place.
    QVERIFY(!SafeWrite::copyFile(env.path(QStringLiteral("missing.htm")), to, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readBytes(to), QByteArray("keep me"));
}

void TestSafeWrite::fullDisk_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("fillFirst");
    QTest::addColumn<bool>("viaCopy");
    // This many bytes exceed the mount even without a filler, so the write begins with room and
    // runs out part of the way.
    QTest::newRow("disk fills during a large write") << 200000 << false << false;
    QTest::newRow("small page on a full disk") << 100 << true << false;
    QTest::newRow("copy onto a full disk") << 3000 << true << true;
}

void TestSafeWrite::fullDisk()
{
    QFETCH(int, size);
    QFETCH(bool, fillFirst);
    QFETCH(bool, viaCopy);
    TestEnv env;
    const QString dir = env.path(QStringLiteral("small"));
    // Declared after env and therefore destroyed before it, while the folder it is mounted on
    // still exists.
    TestMount tmpfs;
    if (!tmpfs.tmpfs(dir, 64))
        QSKIP(qPrintable(QStringLiteral("full-disk faults not tested: ") + tmpfs.why()));
    const QString page = dir + QStringLiteral("/page.htm");
    const QByteArray old = pattern(8000, 'o');
    writeBytes(page, old);
    // The old page is written first, while there is room for it. The listing below is taken after
    // the filler, so it counts the filler as something that belongs there.
    if (fillFirst)
        QVERIFY(TestMount::fillUp(dir + QStringLiteral("/filler")));
    const QStringList before = entries(dir);

    const QByteArray bytes = pattern(size, 'n');
    QString error;
    bool ok;
    if (viaCopy) {
        // The source lies outside the small mount, so making it does not need room there and the
        // failure can come from the destination alone.
        const QString source = env.path(QStringLiteral("source.htm"));
        writeBytes(source, bytes);
        ok = SafeWrite::copyFile(source, page, &error);
    } else {
        ok = SafeWrite::writeFile(page, bytes, &error);
    }
    QVERIFY(!ok);
    // The caller must get the system's own text for a full disk, not an error met later while
    // cleaning up.
    QCOMPARE(error, qt_error_string(ENOSPC));
    QCOMPARE(readBytes(page), old);
    QCOMPARE(entries(dir), before);

    // Once there is room again the same write succeeds.
    QFile::remove(dir + QStringLiteral("/filler"));
    // The rows of 100 and 3000 bytes are tried again. The one of 200000 would still not fit, and
    // for it there was no filler to remove.
    if (size < 40000) {
        QVERIFY(SafeWrite::writeFile(page, bytes, &error));
        QCOMPARE(readBytes(page), bytes);
    }
}

void TestSafeWrite::readOnlyMount()
{
    TestEnv env;
    const QString source = env.path(QStringLiteral("rw"));
    QDir().mkpath(source);
    // Both files are made before the mount; the bind then shows the same page through a path that
    // refuses writes.
    writeBytes(source + QStringLiteral("/page.htm"), "old page");
    writeBytes(env.path(QStringLiteral("new.htm")), "new page");
    TestMount ro;
    const QString dir = env.path(QStringLiteral("ro"));
    if (!ro.readOnlyBind(source, dir))
        QSKIP(qPrintable(QStringLiteral("read-only faults not tested: ") + ro.why()));
    const QString page = dir + QStringLiteral("/page.htm");

    QString error;
    QVERIFY(!SafeWrite::writeFile(page, "new page", &error));
    QCOMPARE(error, qt_error_string(EROFS));
    QVERIFY(!SafeWrite::copyFile(env.path(QStringLiteral("new.htm")), page, &error));
    QCOMPARE(error, qt_error_string(EROFS));
    // A name that does not exist yet must be refused as well, and the listing below shows that
    // nothing was made for it.
    QVERIFY(!SafeWrite::writeFile(dir + QStringLiteral("/other.htm"), "x", &error));
    QCOMPARE(readBytes(page), QByteArray("old page"));
    QCOMPARE(entries(dir), QStringList{QStringLiteral("page.htm")});
}

void TestSafeWrite::fileSizeLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("ignored");
    QTest::addColumn<bool>("saved");
    // The programs ignore SIGXFSZ: the write fails with EFBIG and is reported.
    QTest::newRow("page over the limit") << 100000 << true << false;
    QTest::newRow("page within the limit") << 3000 << true << true;
    // A save that the signal kills half-way, as any kill would.
    QTest::newRow("save killed by the signal") << 100000 << false << false;
}

void TestSafeWrite::fileSizeLimit()
{
    QFETCH(int, size);
    QFETCH(bool, ignored);
    QFETCH(bool, saved);
    TestEnv env;
    const QString dir = env.path(QStringLiteral("site"));
    QDir().mkpath(dir);
    const QString page = dir + QStringLiteral("/page.htm");
    const QByteArray old = pattern(8000, 'o');
    writeBytes(page, old);

    // The limit and the signal concern a whole process, so a child takes them. 4096 lies between
    // the two sizes used: 3000 bytes pass and 100000 do not.
    const ChildProcess::Result r = ChildProcess::run(
        {QStringLiteral("write"), page, QString::number(size), ignored ? QStringLiteral("ignore") : QStringLiteral("default")},
        4096);
    QVERIFY(r.finished);
    QCOMPARE(r.killed, !ignored);
    if (ignored) {
        // A killed child has printed no result, so its lines are read just in the rows that ignore
        // the signal. value() gives an empty string for a missing line, which fails the comparison
        // without a crash.
        QCOMPARE(r.lines.value(0), saved ? QStringLiteral("ok") : QStringLiteral("failed"));
        if (!saved)
            QCOMPARE(r.lines.value(1), qt_error_string(EFBIG));
    }
    // The 100000-byte rows must show the 8000 old bytes, the 3000-byte row the new ones. A partly
    // written page matches neither.
    QCOMPARE(readBytes(page), saved ? pattern(size, 'n') : old);
    QCOMPARE(entries(dir), QStringList{QStringLiteral("page.htm")});

    // Without the limit the same save goes through and leaves nothing behind.
    QVERIFY(SafeWrite::writeFile(page, pattern(size, 'n')));
    QCOMPARE(readBytes(page), pattern(size, 'n'));
    QCOMPARE(entries(dir), QStringList{QStringLiteral("page.htm")});
}

void TestSafeWrite::staleTemporariesRemoved_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("unnamed temporary") << false;
    QTest::newRow("named temporary where there are no unnamed files") << true;
}

void TestSafeWrite::staleTemporariesRemoved()
{
    QFETCH(bool, named);
    TestEnv env;
    const QString dir = env.path(QStringLiteral("site"));
    QDir().mkpath(dir);
    const QString page = dir + QStringLiteral("/page.htm");
    writeBytes(page, "old");
    // Left by saves that died: removed by the next save of the same file.
    writeBytes(dir + QStringLiteral("/.page.htm.tmp1x2y3z"), "dead save");
    writeBytes(dir + QStringLiteral("/.page.htm.tmpq"), "");
    // Not ours to touch: a save of the same file still writing (it holds its
    // lock), the temporary of another file, names of another pattern.
    const QString running = dir + QStringLiteral("/.page.htm.tmp9abc");
    writeBytes(running, "running save");
    // Reading access is enough for flock(). The lock belongs to this open file, not to the
    // process, so a second open of the same file by SafeWrite meets it as it would meet another
    // program's lock.
    const int runningFd = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(runningFd >= 0);
    QCOMPARE(::flock(runningFd, LOCK_EX), 0);
    // Each name misses the pattern in one way: another file's name, capitals in the ending, a sign
    // in it, no leading dot, and no ending at all.
    const QStringList others{QStringLiteral(".other.htm.tmp1x2y3z"), QStringLiteral(".page.htm.tmpABC"),
                             QStringLiteral(".page.htm.tmp-1"), QStringLiteral("page.htm.tmp1x2y3z"),
                             QStringLiteral(".page.htm.tmp")};
    for (const QString &name : others)
        writeBytes(dir + QLatin1Char('/') + name, "keep");

    // With linkat failing, the save cannot give an unnamed file its name and has to go by way of a
    // named temporary. The old left-overs must be cleared on both ways.
    g_failLink = named;
    const bool ok = SafeWrite::writeFile(page, "new");
    g_failLink = false;
    QVERIFY(ok);
    ::close(runningFd);
    QCOMPARE(readBytes(page), QByteArray("new"));
    // The two dead temporaries are the ones missing from this list. sort() puts the names in the
    // same case-sensitive order as the folder listing.
    QStringList expected = others;
    expected << QStringLiteral(".page.htm.tmp9abc") << QStringLiteral("page.htm");
    expected.sort();
    QCOMPARE(entries(dir), expected);
    QCOMPARE(readBytes(running), QByteArray("running save"));
}

void TestSafeWrite::folderSyncFailure()
{
    TestEnv env;
    const QString page = env.path(QStringLiteral("page.htm"));
    writeBytes(page, "old");
    // Set after the old page is written and cleared before the checks, so the fault covers one
    // save.
    g_failFolderSync = true;
    QString error;
    const bool ok = SafeWrite::writeFile(page, "new", &error);
    g_failFolderSync = false;
    QVERIFY(!ok);
    QCOMPARE(error, qt_error_string(EIO));
    // The same path is saved again with the fault gone: the failure must leave nothing that blocks
    // the next save.
    QVERIFY(SafeWrite::writeFile(page, "newer", &error));
    QCOMPARE(readBytes(page), QByteArray("newer"));
}

void TestSafeWrite::programsIgnoreFileSizeSignal_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("Quillon") << "Quillon";
    QTest::newRow("Lexmend") << "Lexmend";
}

// The running program's set of ignored signals, as the kernel reports it.
static quint64 ignoredSignals(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line holds a hexadecimal mask in which bit n-1 stands for signal n; "SigIgn:" is 7
    // characters long. A process that cannot be read gives 0, which the caller takes as "not
    // ignored so far".
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

void TestSafeWrite::programsIgnoreFileSizeSignal()
{
    QFETCH(QString, program);
    TestEnv env;
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    // The programs have windows. The offscreen platform lets them start without a display, and the
    // folder below keeps them off the user's own settings.
    pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    pe.insert(QStringLiteral("XDG_CONFIG_HOME"), env.path(QStringLiteral("config")));
    p.setProcessEnvironment(pe);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    // Whatever this runner inherited, the program starts with the default action.
    p.setChildProcessModifier([] { ::signal(SIGXFSZ, SIG_DFL); });
    p.start(QStringLiteral(QUILLON_PROGRAM_DIR) + QLatin1Char('/') + program, {});
    QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
    // On x86 Linux SIGXFSZ is 25, so this is bit 24, or 0x1000000.
    const quint64 bit = quint64(1) << (SIGXFSZ - 1);
    QElapsedTimer t;
    t.start();
    quint64 mask = 0;
    // A started program has not necessarily reached the call that ignores the signal, so the mask
    // is read again every 20 ms, for 20 seconds at the longest.
    while (!(mask & bit) && p.state() == QProcess::Running && t.elapsed() < 20000) {
        mask = ignoredSignals(p.processId());
        if (!(mask & bit))
            QThread::msleep(20);
    }
    // The program is ended before the check, as a failing check returns and would leave it
    // running.
    p.kill();
    p.waitForFinished();
    QVERIFY2(mask & bit, qPrintable(program + QStringLiteral(" does not ignore SIGXFSZ")));
}

// Gives a core application without a display, enough for QProcess. The include below is needed
// because the Q_OBJECT class is defined in this source file itself.
QTEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
