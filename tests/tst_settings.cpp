// The per-user settings store over an INI file.
#include "platform/SafeWrite.h"
#include "platform/SettingsStore.h"
#include "childprocess.h"
#include "mounthelper.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>

// Names with a leading dot are listed too, so a temporary left next to the settings file makes a
// comparison fail.
static QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Enough settings that a write needs more room than a full disk or a small
// file-size limit leaves.
static void putMany(SettingsStore &s, const QString &tag)
{
    // The tag goes into each value, so a call with a new tag changes five entries and gives the
    // store something to write again. With the tag "b", recent/1 is /home/user/site/b/page1.htm.
    for (int i = 1; i <= 5; ++i)
        s.put(QStringLiteral("recent"), QString::number(i), QStringLiteral("/home/user/site/%1/page%2.htm").arg(tag).arg(i));
}

// The child's part: the store under its parent's file-size limit, two
// writes, then how often it told and what each write gave.
static int runScenario()
{
    const QStringList args = ChildProcess::arguments();
    if (args.size() != 2 || args[0] != QLatin1String("settings"))
        return 2;
    SafeWrite::ignoreFileSizeSignal();   // as both programs' main() does
    SettingsStore s(args[1]);
    int told = 0;
    QString reason;
    // The handler counts the calls and keeps the latest reason. Both go to the parent, which
    // cannot see into this process.
    s.onWriteFailure = [&](const QString &, const QString &r) {
        ++told;
        reason = r;
    };
    putMany(s, QStringLiteral("first"));
    // The results of both writes are kept, so the parent can tell "failed twice, told once" from
    // "failed once".
    const bool first = s.sync();
    putMany(s, QStringLiteral("second"));
    const bool second = s.sync();
    // Each line starts with its own word, so the parent can look for a whole line and need not
    // rely on the order. The last one asks the store after both failures and thus shows what it
    // holds in memory.
    std::printf("told:%d\nwrites:%d,%d\nreason:%s\nread:%s\n", told, int(first), int(second), qPrintable(reason),
                qPrintable(s.get(QStringLiteral("recent"), QStringLiteral("1"), QString())));
    return 0;
}

// Many tests put the writing store in a block of its own. Its end destroys that store, and a
// second one then has to find the values without help from the first.
class TestSettings : public ChildProcess::TestObject<runScenario>
{
    Q_OBJECT
private slots:
    void namesIgnoreCase_data();
    void namesIgnoreCase();
    void handWrittenNamesInAnyCase_data();
    void handWrittenNamesInAnyCase();
    void missingKeyGivesDefaultAndCreatesNothing();
    void readLeavesExistingFileAlone();
    void valuesSurviveANewStore_data();
    void valuesSurviveANewStore();
    void laterWriteReplaces();
    void defaultPathFollowsXdg();
    void folderUnderARegularFile();
    void readOnlyFolder();
    void writeFaultsToldOnce_data();
    void writeFaultsToldOnce();
    void fileSizeLimitToldOnce();
    void writtenFileReadsBackInQSettings();
};

void TestSettings::namesIgnoreCase_data()
{
    QTest::addColumn<QString>("writeSection");
    QTest::addColumn<QString>("writeKey");
    QTest::addColumn<QString>("readSection");
    QTest::addColumn<QString>("readKey");
    QTest::newRow("TagFont written, tagfont read") << "color" << "TagFont" << "color" << "tagfont";
    QTest::newRow("tagfont written, TagFont read") << "color" << "tagfont" << "color" << "TagFont";
    QTest::newRow("section case") << "K7Qmain" << "asistmode" << "k7qmain" << "ASISTMODE";
    QTest::newRow("numbered key") << "recent" << "1" << "Recent" << "1";
}

void TestSettings::namesIgnoreCase()
{
    QFETCH(QString, writeSection);
    QFETCH(QString, writeKey);
    QFETCH(QString, readSection);
    QFETCH(QString, readKey);
    TestEnv env;
    {
        // sync() is not called here: what was put must be kept by the time the block ends and the
        // store is gone.
        SettingsStore s(env.configFile);
        s.put(writeSection, writeKey, QStringLiteral("Courier New"));
        // Asked while the same store is alive, so the other spelling must already match before a
        // new store reads anything.
        QCOMPARE(s.get(readSection, readKey, QStringLiteral("none")), QStringLiteral("Courier New"));
        // A second write under the other spelling replaces the same entry.
        s.put(readSection, readKey, QStringLiteral("IPAGothic"));
        QCOMPARE(s.get(writeSection, writeKey, QStringLiteral("none")), QStringLiteral("IPAGothic"));
    }
    SettingsStore again(env.configFile);
    QCOMPARE(again.get(readSection, readKey, QStringLiteral("none")), QStringLiteral("IPAGothic"));
    QCOMPARE(again.get(writeSection, writeKey, QStringLiteral("none")), QStringLiteral("IPAGothic"));
    // One entry in the file, not two.
    const QByteArray file = readBytes(env.configFile);
    // Counting in the raw bytes finds a second entry that reading through the store would hide
    // behind the first.
    QCOMPARE(file.count("IPAGothic"), 1);
    QVERIFY(!file.contains("Courier New"));
}

// A file written by hand, its names in any case: read, and a write replaces
// the entry where it stands instead of adding a second one.
void TestSettings::handWrittenNamesInAnyCase_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("[K7Qmain] asistmode") << QByteArray("[K7Qmain]\nasistmode=3\n") << "K7Qmain" << "asistmode" << "3";
    QTest::newRow("key in mixed case") << QByteArray("[k7qmain]\nAsistMode=3\n") << "K7Qmain" << "asistmode" << "3";
    QTest::newRow("both in upper case") << QByteArray("[COLOR]\nTAGFONT=IPAGothic\n") << "color" << "TagFont"
                                        << "IPAGothic";
    QTest::newRow("numbered key, section in mixed case") << QByteArray("[Recent]\n1=/a.htm\n") << "recent" << "1"
                                                         << "/a.htm";
    QTest::newRow("among other sections") << QByteArray("[TableForm]\ntrows=5\n[WebForm]\nTop=120\n") << "webform"
                                          << "top" << "120";
    // Two sections differ in case alone. The lower-case one wins although it stands second, so the
    // value expected is 4 and not 3.
    QTest::newRow("our own lower-case entry first")
        << QByteArray("[K7QMAIN]\nasistmode=3\n[k7qmain]\nasistmode=4\n") << "K7Qmain" << "asistmode" << "4";
}

void TestSettings::handWrittenNamesInAnyCase()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    TestEnv env;
    writeBytes(env.configFile, file);
    {
        SettingsStore s(env.configFile);
        QCOMPARE(s.get(section, key, QStringLiteral("none")), value);
        // Section and key are changed in opposite directions, so at least one of them differs from
        // the spelling in the file.
        QCOMPARE(s.get(section.toUpper(), key.toLower(), QStringLiteral("none")), value);
        s.put(section, key, QStringLiteral("written"));
        QCOMPARE(s.get(section, key, QStringLiteral("none")), QStringLiteral("written"));
    }
    SettingsStore again(env.configFile);
    QCOMPARE(again.get(section, key, QStringLiteral("none")), QStringLiteral("written"));
    // Where the file has "=4" once, none may be left after the write, which is the 1 - 1 compared
    // below. A write that added a new entry would leave the old one and keep the count at 1.
    const QByteArray after = readBytes(env.configFile);
    QCOMPARE(after.count("written"), 1);
    // The entry read is the one replaced.
    QCOMPARE(after.count("=" + value.toUtf8()), file.count("=" + value.toUtf8()) - 1);
}

void TestSettings::missingKeyGivesDefaultAndCreatesNothing()
{
    TestEnv env;
    // Neither of the two folder levels exists, so creating either one by a mere read would show.
    const QString folder = env.path(QStringLiteral("fresh/Quillon"));
    const QString file = folder + QStringLiteral("/Quillon.conf");
    {
        SettingsStore s(file);
        QCOMPARE(s.get(QStringLiteral("color"), QStringLiteral("back"), QStringLiteral("&HE4F7D4")),
                 QStringLiteral("&HE4F7D4"));
        QCOMPARE(s.get(QStringLiteral("recent"), QStringLiteral("1"), QString()), QString());
        // With nothing put, a sync has nothing to write and must not create the file or its
        // folder.
        s.sync();
    }
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(folder));
}

void TestSettings::readLeavesExistingFileAlone()
{
    TestEnv env;
    {
        SettingsStore s(env.configFile);
        s.put(QStringLiteral("color"), QStringLiteral("back"), QStringLiteral("15005652"));
    }
    const QByteArray before = readBytes(env.configFile);
    // Guards the comparison at the end, which would also hold if both readings were empty.
    QVERIFY(!before.isEmpty());
    {
        SettingsStore s(env.configFile);
        // The first read misses a key in a section that exists, the next one a whole section.
        // Neither default may find its way into the file.
        QCOMPARE(s.get(QStringLiteral("color"), QStringLiteral("tag"), QStringLiteral("&HFF")), QStringLiteral("&HFF"));
        QCOMPARE(s.get(QStringLiteral("webform"), QStringLiteral("top"), QStringLiteral("100")), QStringLiteral("100"));
        s.sync();
    }
    QCOMPARE(readBytes(env.configFile), before);
}

void TestSettings::valuesSurviveANewStore_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("decimal colour") << "15005652";
    QTest::newRow("fractional twips") << "1234.5";
    QTest::newRow("font name with blanks") << "MS UI Gothic";
    QTest::newRow("Japanese font name") << "ＭＳ Ｐゴシック";
    // QSettings takes an unquoted comma in an INI value as the divider of a list, so these values
    // come back as one string only if they are quoted on writing.
    QTest::newRow("comma") << "a,b";
    QTest::newRow("comma and blank") << "a, b";
    QTest::newRow("three commas") << "1,2,3,";
    QTest::newRow("comma alone") << ",";
    QTest::newRow("path with comma") << "/home/user/web,old/index.htm";
    // Blanks around an unquoted value are dropped when an INI file is read.
    QTest::newRow("blanks at both ends") << "  spaced  ";
    // The read uses "none" as its default, so an entry stored empty can be told from one that is
    // absent.
    QTest::newRow("empty") << "";
    // A semicolon can begin a comment in an INI file, and without quotes the rest of the value
    // could be lost.
    QTest::newRow("semicolon") << "a;b";
    QTest::newRow("equals sign") << "a=b";
    QTest::newRow("hash") << "#1";
    QTest::newRow("backslash") << "C:\\web\\index.htm";
    QTest::newRow("double quote") << "say \"hi\"";
    // The capital must survive: turning the text into a truth value and back would give "true".
    QTest::newRow("truth value") << "True";
    QTest::newRow("hexadecimal text") << "&HE4F7D4";
    QTest::newRow("line break") << "two\r\nlines";
    QTest::newRow("tab first") << "\tx";
    // In the file a control character becomes a hexadecimal escape, and a hex digit right after it
    // could be read as part of it. The literal is split for the same reason, since the compiler
    // too would take "abc" into the escape.
    QTest::newRow("control then hex digits") << QStringLiteral("\x01" "abc\x1f" "7");
    // The length is given because a NUL would otherwise end the string: a, NUL, 1 and b make 4.
    // The split keeps the 1 from joining the octal escape.
    QTest::newRow("NUL inside") << QString::fromUtf16(u"a\0" "1b", 4);
    // QSettings marks values of other types with a leading '@', and "@Invalid()" is its form for
    // no value at all. As plain text it must be escaped to come back.
    QTest::newRow("leading @") << "@Invalid()";
    QTest::newRow("doubled @") << "@@x";
    // A backslash at the end could escape a closing quote or join the line to the next one.
    QTest::newRow("backslash last") << "C:\\web\\";
    QTest::newRow("character outside the BMP") << QString::fromUtf16(u"\U0001F600 smile");
    // Half of a surrogate pair has no UTF-8 form, so a plain conversion would put a replacement
    // character in its place.
    QTest::newRow("lone surrogate") << QString(QChar(0xDC98)) + QStringLiteral("x");
    QTest::newRow("quote, comma and blank at the end") << "\"a\", b ";
}

void TestSettings::valuesSurviveANewStore()
{
    QFETCH(QString, value);
    TestEnv env;
    {
        SettingsStore s(env.configFile);
        s.put(QStringLiteral("recent"), QStringLiteral("1"), value);
        // The first read is answered by the store that took the value, the second by a new one. A
        // fault in one but not the other tells holding a value from storing it.
        QCOMPARE(s.get(QStringLiteral("recent"), QStringLiteral("1"), QStringLiteral("none")), value);
    }
    SettingsStore again(env.configFile);
    QCOMPARE(again.get(QStringLiteral("recent"), QStringLiteral("1"), QStringLiteral("none")), value);
}

void TestSettings::laterWriteReplaces()
{
    TestEnv env;
    {
        SettingsStore s(env.configFile);
        s.put(QStringLiteral("color"), QStringLiteral("back"), QStringLiteral("&HE4F7D4"));
        // Sends the first value out by itself, so the second put has to replace an entry already
        // written, and under another spelling.
        s.sync();
        s.put(QStringLiteral("color"), QStringLiteral("Back"), QStringLiteral("15005652"));
    }
    SettingsStore again(env.configFile);
    QCOMPARE(again.get(QStringLiteral("Color"), QStringLiteral("back"), QString()), QStringLiteral("15005652"));
    // Rewrites of the same size in quick turns (on a memory file system where
    // there is one, where they take microseconds), each read by a new store
    // of this process, which QSettings answers from a cache when it takes
    // the file for unchanged.
    QTemporaryDir fast(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/settings-XXXXXX")
                                                                 : QString());
    const QString file = fast.filePath(QStringLiteral("Quillon.conf"));
    for (int i = 0; i < 50; ++i) {
        // The numbers run from 10000000 to 10000099, all of eight digits, so the file size stays
        // the same and cannot give a change away. No number comes twice, so a stale answer is
        // recognised.
        const QString first = QString::number(10000000 + 2 * i);
        const QString second = QString::number(10000001 + 2 * i);
        {
            SettingsStore s(file);
            s.put(QStringLiteral("color"), QStringLiteral("back"), first);
            // Each value is written separately. Without this sync the two puts could end in one
            // write, and there would be no quick rewrite to miss.
            QVERIFY(s.sync());
            s.put(QStringLiteral("color"), QStringLiteral("back"), second);
            QVERIFY(s.sync());
        }
        SettingsStore next(file);
        QCOMPARE(next.get(QStringLiteral("color"), QStringLiteral("back"), QString()), second);
    }
}

void TestSettings::defaultPathFollowsXdg()
{
    TestEnv env; // sets XDG_CONFIG_HOME to its own folder
    // The path has to follow the environment as it is at this call.
    QCOMPARE(SettingsStore::defaultPath(), env.configFile);
}

void TestSettings::folderUnderARegularFile()
{
    // The configuration folder cannot exist: its parent is a regular file.
    TestEnv env;
    const QString blocker = env.path(QStringLiteral("blocker"));
    writeBytes(blocker, "not a folder");
    const QString file = blocker + QStringLiteral("/Quillon/Quillon.conf");
    {
        SettingsStore s(file);
        QString reason;
        s.onWriteFailure = [&reason](const QString &, const QString &r) { reason = r; };
        // A file that cannot be reached must not stop reading: the default comes back as for a
        // missing key.
        QCOMPARE(s.get(QStringLiteral("color"), QStringLiteral("tag"), QStringLiteral("&HFF")), QStringLiteral("&HFF"));
        s.put(QStringLiteral("color"), QStringLiteral("tag"), QStringLiteral("255"));
        QVERIFY(!s.sync());
        // The path leads through a regular file, which the system reports as ENOTDIR. The handler
        // has to be given that reason.
        QCOMPARE(reason, qt_error_string(ENOTDIR));
    }
    // The value 255 had nowhere to go, so a new store falls back to the default.
    SettingsStore again(file);
    QCOMPARE(again.get(QStringLiteral("color"), QStringLiteral("tag"), QStringLiteral("&HFF")), QStringLiteral("&HFF"));
    QCOMPARE(readBytes(blocker), QByteArray("not a folder"));
}

void TestSettings::readOnlyFolder()
{
    TestEnv env;
    const QString source = env.path(QStringLiteral("rw"));
    QDir().mkpath(source + QStringLiteral("/Quillon"));
    {
        // The file is made through the writable folder before the mount; later the same file is
        // opened through the read-only path.
        SettingsStore s(source + QStringLiteral("/Quillon/Quillon.conf"));
        s.put(QStringLiteral("color"), QStringLiteral("back"), QStringLiteral("15005652"));
    }
    const QByteArray before = readBytes(source + QStringLiteral("/Quillon/Quillon.conf"));
    QVERIFY(!before.isEmpty());

    TestMount ro;
    const QString roDir = env.path(QStringLiteral("ro"));
    if (!ro.readOnlyBind(source, roDir))
        QSKIP(qPrintable(QStringLiteral("read-only configuration folder not tested: ") + ro.why()));
    const QString file = roDir + QStringLiteral("/Quillon/Quillon.conf");
    {
        SettingsStore s(file);
        // Reading still works: the stored value is preferred to the default, and the key after it,
        // which is not stored, gets its default.
        QCOMPARE(s.get(QStringLiteral("color"), QStringLiteral("back"), QStringLiteral("&HE4F7D4")), QStringLiteral("15005652"));
        QCOMPARE(s.get(QStringLiteral("color"), QStringLiteral("tag"), QStringLiteral("&HFF")), QStringLiteral("&HFF"));
        s.put(QStringLiteral("color"), QStringLiteral("back"), QStringLiteral("0"));
        s.put(QStringLiteral("recent"), QStringLiteral("1"), QStringLiteral("/x.htm"));
        s.sync();
    }
    // The dropped writes never reach the file. (Within one process QSettings
    // keeps them in its shared cache, so only the bytes tell.)
    QCOMPARE(readBytes(file), before);
    // Both paths show the same file, and neither may differ from the bytes taken before the mount.
    QCOMPARE(readBytes(source + QStringLiteral("/Quillon/Quillon.conf")), before);
    // A read-only folder without a file reads defaults.
    const QString emptyFile = roDir + QStringLiteral("/Other/Quillon.conf");
    // The folder "Other" does not exist either, so the store can neither read there nor create
    // anything.
    SettingsStore none(emptyFile);
    QCOMPARE(none.get(QStringLiteral("K7Qmain"), QStringLiteral("asistmode"), QStringLiteral("1")), QStringLiteral("1"));
    none.put(QStringLiteral("K7Qmain"), QStringLiteral("asistmode"), QStringLiteral("3"));
    none.sync();
    QVERIFY(!QFileInfo::exists(emptyFile));
}

void TestSettings::writeFaultsToldOnce_data()
{
    QTest::addColumn<bool>("fullDisk");   // else a read-only folder
    QTest::newRow("full disk") << true;
    QTest::newRow("read-only folder") << false;
}

// A write that cannot reach the disk: told once however often it is tried,
// the old file as it was, the values kept in memory and written as soon as
// the disk takes them; a later failure is told again.
void TestSettings::writeFaultsToldOnce()
{
    QFETCH(bool, fullDisk);
    TestEnv env;
    const QByteArray old("[color]\nback=255\n");
    // Declared after env and so destroyed before it, while the mount's folder is still in place.
    TestMount mount;
    QString folder;
    if (fullDisk) {
        folder = env.path(QStringLiteral("small"));
        if (!mount.tmpfs(folder, 64))
            QSKIP(qPrintable(QStringLiteral("full disk not tested: ") + mount.why()));
        // The old file goes in while there is room; the filler then takes what is left.
        writeBytes(folder + QStringLiteral("/Quillon.conf"), old);
        QVERIFY(TestMount::fillUp(folder + QStringLiteral("/filler")));
    } else {
        const QString source = env.path(QStringLiteral("rw"));
        QDir().mkpath(source);
        // Written by way of the source folder, because the mounted path will refuse it.
        writeBytes(source + QStringLiteral("/Quillon.conf"), old);
        folder = env.path(QStringLiteral("ro"));
        if (!mount.readOnlyBind(source, folder))
            QSKIP(qPrintable(QStringLiteral("read-only folder not tested: ") + mount.why()));
    }
    const QString file = folder + QStringLiteral("/Quillon.conf");
    const QStringList before = entries(folder);

    SettingsStore s(file);
    int told = 0;
    QString reason;
    // A failing QCOMPARE in here returns from the handler alone: the failure is recorded and the
    // test goes on.
    s.onWriteFailure = [&](const QString &f, const QString &r) {
        ++told;
        reason = r;
        QCOMPARE(f, file);
    };
    putMany(s, QStringLiteral("a"));
    QVERIFY(!s.sync());
    // New values make the second attempt a real one. With nothing changed, a sync could pass
    // without writing and the single report would prove nothing.
    putMany(s, QStringLiteral("b"));
    s.put(QStringLiteral("color"), QStringLiteral("back"), QStringLiteral("0"));
    QVERIFY(!s.sync());
    QCoreApplication::processEvents();   // the write that put() leaves to the event loop
    // Two failed syncs and the pending write of the event loop together give one report.
    QCOMPARE(told, 1);
    QCOMPARE(reason, qt_error_string(fullDisk ? ENOSPC : EROFS));
    QCOMPARE(readBytes(file), old);
    QCOMPARE(entries(folder), before);
    // The file still holds just the old entry, so this answer, from the second round, can only
    // come from memory.
    QCOMPARE(s.get(QStringLiteral("recent"), QStringLiteral("1"), QString()), QStringLiteral("/home/user/site/b/page1.htm"));

    // Room again: what was put goes to the file.
    if (fullDisk)
        QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
    else
        mount.unmount();
    // Nothing is put again before this call, so the values that reach the file are those kept
    // through the failures.
    QVERIFY(s.sync());
    QCOMPARE(told, 1);
    {
        SettingsStore again(file);
        // The last entry of the second round and the changed colour are both looked up, so a write
        // of merely a part would be noticed.
        QCOMPARE(again.get(QStringLiteral("recent"), QStringLiteral("5"), QString()),
                 QStringLiteral("/home/user/site/b/page5.htm"));
        QCOMPARE(again.get(QStringLiteral("color"), QStringLiteral("back"), QString()), QStringLiteral("0"));
    }
    // The second fault is staged on the small mount alone, where filling it again is enough.
    if (!fullDisk)
        return;
    QVERIFY(TestMount::fillUp(folder + QStringLiteral("/filler")));
    putMany(s, QStringLiteral("c"));
    QVERIFY(!s.sync());
    // The successful write in between ends the silence, so the next failure counts as a new one: 1
    // + 1.
    QCOMPARE(told, 2);
}

// A file-size limit would end the test runner: the writes run in a child.
void TestSettings::fileSizeLimitToldOnce()
{
    TestEnv env;
    const QByteArray old("[color]\nback=255\n");
    writeBytes(env.configFile, old);
    // The old file is 17 bytes long and fits the limit of 64. Two of the new entries, about 34
    // bytes each with their line ends, already pass it.
    const ChildProcess::Result r = ChildProcess::run({QStringLiteral("settings"), env.configFile}, 64);
    QVERIFY(r.finished);
    // The store's process has to live through the failed write, which it does because it ignores
    // the signal first.
    QVERIFY(!r.killed);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.lines.contains(QStringLiteral("told:1")), qPrintable(r.lines.join(QLatin1Char('|'))));
    // Both syncs must report failure. Being told once must not be had by the second one claiming
    // success.
    QVERIFY(r.lines.contains(QStringLiteral("writes:0,0")));
    QVERIFY(r.lines.contains(QStringLiteral("reason:") + qt_error_string(EFBIG)));
    // The child still answers with its second value although neither write reached the file.
    QVERIFY(r.lines.contains(QStringLiteral("read:/home/user/site/second/page1.htm")));
    QCOMPARE(readBytes(env.configFile), old);
    QCOMPARE(entries(QFileInfo(env.configFile).absolutePath()), QStringList{QStringLiteral("Quillon.conf")});
}

// What the store writes is what QSettings itself reads, entries it never
// touched included, under names in any spelling.
void TestSettings::writtenFileReadsBackInQSettings()
{
    TestEnv env;
    // These entries cover forms a rewrite could damage: a key outside named groups, blanks written
    // as %20, a quoted comma, an unquoted list and a key with a subgroup.
    writeBytes(env.configFile, "[General]\nroot=1\n[Window%20Pos]\nx%20y=\"a, b\"\nlist=1, 2\n"
                               "[K7Qmain]\nsub\\key=nested\n");
    {
        SettingsStore s(env.configFile);
        s.put(QStringLiteral("color"), QStringLiteral("TagFont"), QStringLiteral("ＭＳ ゴシック"));
        // The blanks at both ends must be quoted in the file, or QSettings would trim them.
        s.put(QStringLiteral("K7Qmain"), QStringLiteral("top"), QStringLiteral(" 100 "));
        QVERIFY(s.sync());
    }
    // A copy, so that no cached reading of the file answers.
    const QString copy = env.path(QStringLiteral("copy.ini"));
    QVERIFY(QFile::copy(env.configFile, copy));
    QSettings q(copy, QSettings::IniFormat);
    // QSettings gives the keys of [General] without a group name.
    QCOMPARE(q.value(QStringLiteral("root")).toString(), QStringLiteral("1"));
    QCOMPARE(q.value(QStringLiteral("Window Pos/x y")).toString(), QStringLiteral("a, b"));
    // Unquoted, "1, 2" is a list of two and is joined again as "1,2". Had the store quoted it, one
    // string with a blank inside would come back.
    QCOMPARE(q.value(QStringLiteral("Window Pos/list")).toStringList().join(QLatin1Char(',')), QStringLiteral("1,2"));
    // A backslash in a key of the file is read as the slash between groups.
    QCOMPARE(q.value(QStringLiteral("K7Qmain/sub/key")).toString(), QStringLiteral("nested"));
    QCOMPARE(q.value(QStringLiteral("color/tagfont")).toString(), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(q.value(QStringLiteral("k7qmain/top")).toString(), QStringLiteral(" 100 "));
    // Four entries from the start, root, x y, list and sub/key, and the two that were put. More
    // would mean a double, fewer a loss.
    QCOMPARE(q.allKeys().size(), 6);
}

// The core application made here also provides the event loop that the test of repeated faults
// runs by hand.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
