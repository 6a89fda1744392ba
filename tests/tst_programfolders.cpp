// Where the programs find their files: beside the executables while they may
// write there, otherwise in a per-user copy of the dictionaries in front of
// the read-only shipped data; and how the context looks a name up in them.
#include "mounthelper.h"
#include "platform/ProgramFolders.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Keep these in name order. entries() returns a sorted list and is compared with this one
// directly, so a different order would fail although the right files are there.
const QStringList kUserFiles{QStringLiteral("Tag1.dat"), QStringLiteral("Tagprop1.dat")};

// A shipped data folder: the dictionary files and a title page.
void ship(const QString &folder)
{
    QDir().mkpath(folder);
    writeBytes(folder + QStringLiteral("/Tag1.dat"), "TABLE\r\n");
    writeBytes(folder + QStringLiteral("/Tagprop1.dat"), "[main]\r\n");
    writeBytes(folder + QStringLiteral("/Title.htm"), "<title>t</title>\r\n");
}

// Hidden files and subfolders are listed too, so a temporary file or folder left behind by the
// copying shows up as an extra entry.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The enum says how layouts() builds the disk, while the text columns say which folders should be
// chosen. The table holds it as an int and layouts() compares it as such.
enum Layout { BuildTree, BuildTreeReadOnly, Installed, InstalledWithoutUserFolder };

} // namespace

// The first slots test the choice of folders and the copying of the dictionaries. The last pair
// sets the folders of a Context by hand and tests only the name look-up.
class TestProgramFolders : public QObject
{
    Q_OBJECT

private slots:
    void layouts_data();
    void layouts();
    void userCopyIsNeverReplaced();
    void contextFiles_data();
    void contextFiles();
};

// An empty shipped column means that no second folder is expected behind the program folder.
void TestProgramFolders::layouts_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("program");   // folder names below the test root
    QTest::addColumn<QString>("shipped");
    QTest::newRow("built, writable: the executables' folder, nothing copied") << int(BuildTree) << "bin" << "";
    QTest::newRow("built, read-only: per-user copy over the executables' folder")
        << int(BuildTreeReadOnly) << "user/quillon" << "bin";
    QTest::newRow("installed: per-user copy over share/quillon, even where share is writable")
        << int(Installed) << "user/quillon" << "share/quillon";
    // Here the shipped folder itself becomes the program folder, so nothing is left to stand
    // behind it.
    QTest::newRow("installed, no per-user folder possible: share/quillon alone")
        << int(InstalledWithoutUserFolder) << "share/quillon" << "";
}

// Builds one layout, asks for the folders, then checks the disk as well as the answer, because
// choosing the per-user folder also fills it.
void TestProgramFolders::layouts()
{
    QFETCH(int, layout);
    QFETCH(QString, program);
    QFETCH(QString, shipped);
    TestEnv env;
    QString bin = env.path(QStringLiteral("bin"));
    QString user = env.path(QStringLiteral("user/quillon"));
    // Declared after env and so destroyed before it, which matters because the mount lies inside
    // the folder that env provides.
    TestMount ro;
    if (layout == BuildTree || layout == BuildTreeReadOnly)
        ship(bin);
    else
        ship(installedDataFolder(bin));
    QDir().mkpath(bin);
    // The files must be shipped before the folder turns read-only. Where such a mount cannot be
    // made, the row is skipped with the reason and not counted as a failure.
    if (layout == BuildTreeReadOnly && !ro.readOnlyBind(bin, bin))
        QSKIP(qPrintable(QStringLiteral("read-only program folder not tested: ") + ro.why()));
    if (layout == InstalledWithoutUserFolder) {
        // A plain file now sits at user, so the folder user/quillon cannot be created below it.
        writeBytes(env.path(QStringLiteral("user")), "a file where the folder would go");
    }
    QCOMPARE(installedDataFolder(bin), env.path(QStringLiteral("share/quillon")));
    // Taken before the call, from the shipped folder or, if that column is empty, from the program
    // folder. It is what a fresh per-user copy must equal.
    const QByteArray shippedTags = readBytes(env.path((shipped.isEmpty() ? program : shipped) + "/Tag1.dat"));

    const ProgramFolders f = locateProgramFolders(bin, kUserFiles, user);
    QCOMPARE(f.program, env.path(program));
    QCOMPARE(f.shipped, shipped.isEmpty() ? QString() : env.path(shipped));
    QCOMPARE(f.executables, bin);
    if (program == QLatin1String("user/quillon")) {
        QCOMPARE(entries(user), kUserFiles);   // the dictionaries, no title page, no temporaries
        QCOMPARE(readBytes(user + QStringLiteral("/Tag1.dat")), shippedTags);
    } else {
        // Where the per-user folder is not chosen, it must not have been created on the way
        // either.
        QVERIFY(!QFileInfo(user).isDir());
    }
}

// Runs the search twice over a user folder that starts with one of the two dictionaries, changing
// the shipped files in between.
void TestProgramFolders::userCopyIsNeverReplaced()
{
    TestEnv env;
    const QString bin = env.path(QStringLiteral("bin"));
    const QString share = installedDataFolder(bin);
    const QString user = env.path(QStringLiteral("user/quillon"));
    ship(share);
    QDir().mkpath(user);
    writeBytes(user + QStringLiteral("/Tag1.dat"), "MINE\r\n");

    locateProgramFolders(bin, kUserFiles, user);
    QCOMPARE(readBytes(user + QStringLiteral("/Tag1.dat")), QByteArray("MINE\r\n"));
    QCOMPARE(readBytes(user + QStringLiteral("/Tagprop1.dat")), QByteArray("[main]\r\n")); // the missing one

    // An upgrade ships other dictionaries: the copies stay the user's.
    writeBytes(share + QStringLiteral("/Tag1.dat"), "NEW\r\n");
    // Tagprop1.dat was copied by the first call and never edited by the user, yet the second call
    // must still leave the old copy.
    writeBytes(share + QStringLiteral("/Tagprop1.dat"), "[new]\r\n");
    locateProgramFolders(bin, kUserFiles, user);
    QCOMPARE(readBytes(user + QStringLiteral("/Tag1.dat")), QByteArray("MINE\r\n"));
    QCOMPARE(readBytes(user + QStringLiteral("/Tagprop1.dat")), QByteArray("[main]\r\n"));
    QCOMPARE(entries(user), kUserFiles);

    // A target that already exists counts as success, and its content is not touched.
    QVERIFY(copyIfMissing(share + QStringLiteral("/Tag1.dat"), user + QStringLiteral("/Tag1.dat")));
    QCOMPARE(readBytes(user + QStringLiteral("/Tag1.dat")), QByteArray("MINE\r\n"));
}

// Names start with a backslash, as the callers of Context::file() are expected to pass them here;
// the expected paths use the real spelling on disk.
void TestProgramFolders::contextFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");   // below the test root
    // The .exe ending is dropped and the name lower-cased before it is found among the
    // executables.
    QTest::newRow("the other program beside this one, in lower case") << "\\Lexmend.exe" << "bin/lexmend";
    QTest::newRow("a shipped file the per-user folder lacks, in any case") << "\\title.htm" << "share/Title.htm";
    QTest::newRow("the user's own file before the shipped one") << "\\Template.dat" << "user/Template.dat";
    QTest::newRow("a dictionary: the per-user copy") << "\\Tag1.dat" << "user/Tag1.dat";
    // share/HtmNew does exist in this test, but as a folder. The answer is still the path in the
    // user folder, though nothing is there yet.
    QTest::newRow("a folder is never the shipped one: made where the user may write") << "\\HtmNew"
                                                                                         << "user/HtmNew";
    QTest::newRow("found nowhere: the program folder") << "\\BASEPATERN.BMP" << "user/BASEPATERN.BMP";
}

// Creates the same files for each row, so that Template.dat and Tag1.dat exist in both places and
// the order of the search shows.
void TestProgramFolders::contextFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    TestEnv env;
    for (const char *f : {"bin/lexmend", "user/Template.dat", "user/Tag1.dat", "share/Title.htm",
                          "share/Template.dat", "share/Tag1.dat"}) {
        QDir().mkpath(QFileInfo(env.path(QString::fromLatin1(f))).path());
        writeBytes(env.path(QString::fromLatin1(f)), "x");
    }
    QDir().mkpath(env.path(QStringLiteral("share/HtmNew")));
    // The user folder takes the role of the program folder; the shipped and executable folders are
    // set afterwards, before the first look-up.
    Context ctx(env.path(QStringLiteral("user")), env.configFile);
    ctx.shippedFolder = env.path(QStringLiteral("share"));
    ctx.executableFolder = env.path(QStringLiteral("bin"));
    QCOMPARE(ctx.file(name), env.path(expected));
}

QTEST_GUILESS_MAIN(TestProgramFolders)
#include "tst_programfolders.moc"
