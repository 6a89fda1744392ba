// The installed programs: installed into a temporary prefix whose share/ is
// read-only, started from another folder as a user would start them.
#include "assist/DictFiles.h"
#include "assist/Listform.h"
#include "dictedit/Form1.h"
#include "mounthelper.h"
#include "platform/ProgramFolders.h"
#include "preview/webform.h"
#include "shell/K7Qmain.h"
#include "shell/QuillonApp.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// What a finished program left behind. An exit code of -1 with empty output means that it did not
// start, crashed or ran out of time.
struct Run
{
    int exitCode = -1;
    QByteArray out, err;
};

// Runs a program to its end and keeps its two output streams apart, so that a test can ask for an
// empty error stream. An empty cwd leaves the program in the test's own folder.
Run run(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
        const QString &cwd = QString())
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    p.start(program, args);
    Run r;
    // The wait is limited to two minutes and also fails when the program could not be started. A
    // crash is sorted out by the exit status, since its exit code means nothing.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// A started program, ended when the test is done with it.
struct Started
{
    QProcess p;
    // Does not wait for the start to succeed. A program that fails to start shows up later, when
    // the effect a test waits for does not come.
    Started(const QString &program, const QStringList &args, const QProcessEnvironment &env, const QString &cwd)
    {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(cwd);
        // The program's output goes straight to the test's own, so it can be read in the log and
        // no pipe has to be emptied.
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(program, args);
    }
    // Runs also when a failed check leaves the test early. The program is asked to end and gets
    // ten seconds, then it is killed and waited for, so that it no longer uses the temporary
    // folders when they are removed.
    ~Started()
    {
        p.terminate();
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(10000);
        }
    }
};

} // namespace

// The program is installed once, in initTestCase, and the tests of the installed files share that
// prefix. They must not change it, which the read-only share/ helps to enforce; what a test needs
// to write goes into a folder of its own.
class TestInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    TestMount m_readOnly;
    // True only when the mount failed and chmod took the write permission away instead; it tells
    // cleanupTestCase to give it back.
    bool m_chmodded = false;
    QString prefix() const { return m_root.path() + QStringLiteral("/prefix"); }
    QString bin(const char *command) const { return prefix() + QStringLiteral("/bin/") + QLatin1String(command); }
    QString share() const { return prefix() + QStringLiteral("/share"); }

private slots:
    void initTestCase()
    {
        // The prefix given here overrides the configured one, so the install writes into the
        // temporary folder and needs no special rights.
        const Run r = run(QStringLiteral(QUILLON_CMAKE_COMMAND),
                          {QStringLiteral("--install"), QStringLiteral(QUILLON_BINARY_DIR), QStringLiteral("--prefix"), prefix()});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(QFileInfo(bin("quillon")).isExecutable());
        QVERIFY(QFileInfo(bin("lexmend")).isExecutable());
        // Installed data as a package leaves them: not writable, even for root.
        if (!m_readOnly.readOnlyBind(share(), share())) {
            // The fallback where a mount is not allowed. Permission bits do not hold root back, so
            // the mount is tried first.
            QCOMPARE(QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a-w"), share()}), 0);
            m_chmodded = true;
        }
    }
    void cleanupTestCase()
    {
        // Must come before m_root is destroyed: files under a read-only share/ could not be
        // deleted with the temporary folder.
        m_readOnly.unmount();
        if (m_chmodded)
            QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), share()});
    }

    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");   // the whole output, or its first line
        QTest::newRow("quillon --version") << "quillon" << "--version" << "quillon " QUILLON_VERSION "\n";
        QTest::newRow("quillon --help") << "quillon" << "--help" << "使い方: quillon [ページ]";
        QTest::newRow("lexmend --version") << "lexmend" << "--version" << "lexmend " QUILLON_VERSION "\n";
        QTest::newRow("lexmend --help") << "lexmend" << "--help" << "使い方: lexmend";
    }
    void answersWithoutDisplay()
    {
        QFETCH(QString, command);
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With neither a display nor a platform named, the options have to be answered before
        // anything needs a window system. The error stream must stay empty too, so even a warning
        // fails the test.
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(v));
        const Run r = run(bin(command.toLatin1().constData()), {option}, env);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QByteArray());
        const QString out = QString::fromUtf8(r.out);
        // The version rows end in a newline and must match the output to the last byte. The help
        // rows have none, so only the text before the first newline is compared.
        if (expected.endsWith(QLatin1Char('\n')))
            QCOMPARE(out, expected);
        else
            QCOMPARE(out.section(QLatin1Char('\n'), 0, 0), expected);
    }

    // The options --help names are those the manual page describes, so that
    // neither drifts from the other.
    void helpAgreesWithManualPage_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("quillon") << "quillon";
        QTest::newRow("lexmend") << "lexmend";
    }
    void helpAgreesWithManualPage()
    {
        QFETCH(QString, command);
        const Run help = run(bin(command.toLatin1().constData()), {QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QStringList helpOptions;
        // The option must follow leading blanks, so the usage line does not count. Only the first
        // option on a line is taken: "  --version  text" gives "--version".
        static const QRegularExpression helpLine(QStringLiteral("^\\s+(--?[a-z][a-z-]*)\\b"));
        for (const QString &line : QString::fromUtf8(help.out).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = helpLine.match(line);
            if (m.hasMatch())
                helpOptions << m.captured(1);
        }

        const QString page = share() + QStringLiteral("/man/man1/") + command + QStringLiteral(".1.gz");
        // Unpacks to standard output, because the installed file cannot be replaced in its
        // read-only folder.
        const Run man = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), page});
        QVERIFY2(man.exitCode == 0, qPrintable(page + QLatin1Char(' ') + QString::fromUtf8(man.err)));
        // The tagged paragraphs of the OPTIONS section: ".TP", then the
        // option in bold on the next line.
        QStringList manOptions;
        // inOptions holds from the OPTIONS heading to the next heading; tagNext says that the line
        // before was ".TP".
        bool inOptions = false, tagNext = false;
        for (QString line : QString::fromUtf8(man.out).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String(".SH "))) {
                inOptions = line == QLatin1String(".SH OPTIONS");
                continue;
            }
            if (!inOptions)
                continue;
            // A line ".B \-\-name ARG" loses its first three characters, then the backslashes,
            // then everything from the first blank, which leaves "--name".
            if (tagNext && line.startsWith(QLatin1String(".B ")))
                manOptions << line.mid(3).replace(QLatin1String("\\-"), QLatin1String("-")).section(QLatin1Char(' '), 0, 0);
            tagNext = line == QLatin1String(".TP");
        }

        // Without this, two empty lists would agree and the test would pass having compared
        // nothing.
        QVERIFY(!helpOptions.isEmpty());
        // Sorting lets the two texts list their options in different orders. An option given twice
        // in only one of them still fails.
        helpOptions.sort();
        manOptions.sort();
        QCOMPARE(manOptions, helpOptions);
    }

    void desktopFilesPassValidators_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QString>("file");   // below share/
        QTest::newRow("Quillon's launcher") << "desktop-file-validate" << "applications/io.github.quillon.Quillon.desktop";
        QTest::newRow("Lexmend's launcher") << "desktop-file-validate" << "applications/io.github.quillon.Lexmend.desktop";
        QTest::newRow("Quillon's metainfo") << "appstreamcli validate --no-net"
                                            << "metainfo/io.github.quillon.Quillon.metainfo.xml";
    }
    void desktopFilesPassValidators()
    {
        QFETCH(QString, validator);
        QFETCH(QString, file);
        // The column holds the program and its first arguments, split at blanks: "appstreamcli
        // validate --no-net" runs appstreamcli with two arguments, and the file's path is added as
        // the third.
        QStringList args = validator.split(QLatin1Char(' '));
        const QString program = args.takeFirst();
        const Run r = run(program, args << share() + QLatin1Char('/') + file);
        // Tells a validator that could not be run from one that rejects the file.
        QVERIFY2(r.exitCode != -1, qPrintable(program + QStringLiteral(" did not run (scripts/deps.sh installs it)")));
        // Logged on success as well, so that remarks which leave the exit code at 0 can still be
        // read.
        qInfo().noquote() << program << file << "\n" << r.out.trimmed() << r.err.trimmed();
        QCOMPARE(r.exitCode, 0);
    }

    void launchersNameTheirIcons_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("Quillon") << "io.github.quillon.Quillon";
        QTest::newRow("Lexmend") << "io.github.quillon.Lexmend";
    }
    void launchersNameTheirIcons()
    {
        QFETCH(QString, id);
        const QByteArray entry = readBytes(share() + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"));
        // The newlines on both sides make the whole line count, so a longer icon name with the
        // same beginning does not pass.
        QVERIFY(entry.contains("\nIcon=" + id.toLatin1() + '\n'));
        QVERIFY(QFileInfo::exists(share() + QStringLiteral("/icons/hicolor/scalable/apps/") + id + QStringLiteral(".svg")));
        for (int size : {16, 32, 48, 64, 128, 256}) {
            // arg() fills both places with the same number, so 48 gives "48x48". A missing or
            // unreadable file gives an empty image, which fails the size check below.
            const QImage icon(share() + QStringLiteral("/icons/hicolor/%1x%1/apps/").arg(size) + id + QStringLiteral(".png"));
            QCOMPARE(icon.size(), QSize(size, size));
        }
    }

    // Installed data are read-only: the first start of either program copies
    // the dictionaries for the user, Lexmend edits the copies, Quillon reads
    // them, and later starts leave them alone.
    void perUserDictionaries()
    {
        QTemporaryDir home;
        const QString elsewhere = home.path() + QStringLiteral("/elsewhere");
        const QString pages = home.path() + QStringLiteral("/pages");
        QDir().mkpath(elsewhere);
        QDir().mkpath(pages);
        writeBytes(pages + QStringLiteral("/page.htm"), "<HTML><BODY>x</BODY></HTML>\r\n");
        // These variables are set in the test's own process because the forms further down run in
        // it. The copy for the child programs is taken afterwards, so both see the same folders.
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString shipped = share() + QStringLiteral("/quillon");
        const QString user = home.path() + QStringLiteral("/data/quillon");
        QCOMPARE(userDataFolder(), user);
        const QStringList dictionaries = DictFiles::allFileNames();
        // True once every dictionary in the user's folder equals the shipped one byte for byte; a
        // file only partly written still counts as not copied.
        auto copied = [&] {
            for (const QString &n : dictionaries)
                if (readBytes(user + QLatin1Char('/') + n) != readBytes(shipped + QLatin1Char('/') + n))
                    return false;
            return true;
        };

        {
            // The inner block ends Lexmend as soon as the copies are complete, before the test
            // edits the same files itself.
            Started lexmend(bin("lexmend"), {}, env, elsewhere);
            QTRY_VERIFY_WITH_TIMEOUT(copied(), 30000);
        }
        // Hidden files are counted too, so the folder must hold the dictionaries and nothing else.
        QCOMPARE(QDir(user).entryList(QDir::Files | QDir::Hidden).size(), dictionaries.size());

        const ProgramFolders folders = locateProgramFolders(prefix() + QStringLiteral("/bin"), dictionaries);
        QCOMPARE(folders.program, user);
        QCOMPARE(folders.shipped, shipped);
        {
            // The editor runs inside the test here, on the folder just found, so its buttons can
            // be clicked. The word typed must then be in the user's Tag1.dat as a line of its own.
            Form1 form(folders.program);
            form.show();
            QTest::mouseClick(form.CommandAdd[0], Qt::LeftButton);
            QTest::keyClicks(form.Text1, QStringLiteral("RUBY"));
            QTest::mouseClick(form.Command4, Qt::LeftButton);
        }
        const QByteArray saved = readBytes(user + QStringLiteral("/Tag1.dat"));
        QVERIFY(saved.contains("RUBY\r\n"));
        // The shipped file still equals the one in the source data, so the edit reached only the
        // user's copy.
        QCOMPARE(readBytes(shipped + QStringLiteral("/Tag1.dat")), readBytes(QStringLiteral(QUILLON_DATA_DIR "/Tag1.dat")));

        {
            Context ctx(folders.program, home.path() + QStringLiteral("/config/Quillon/Quillon.conf"));
            ctx.shippedFolder = folders.shipped;
            ctx.executableFolder = folders.executables;
            // An empty function, so that a call to it leaves the test process running.
            ctx.endProcess = [] {};
            FeatureWindows windows;
            auto *w = loadMainWindow(ctx, windows, false);
            // The result is kept and checked only after the windows are deleted, because a failing
            // QVERIFY returns at once and would skip the clean-up.
            const bool listed = windows.listformWin && windows.listformWin->List1->entries().contains(QStringLiteral("RUBY"));
            delete w;
            // As the program does at its end: the web page goes before the engine.
            delete windows.webformWin.data();
            QCoreApplication::processEvents();
            QVERIFY(listed);
            // Title.htm is not among the copied dictionaries, so it is found in the shipped folder
            // although the program folder is the user's. The .exe name leads to the installed
            // command.
            QCOMPARE(ctx.file(QStringLiteral("\\Title.htm")), shipped + QStringLiteral("/Title.htm"));
            QCOMPARE(ctx.file(QStringLiteral("\\Lexmend.exe")), bin("lexmend"));
        }

        {
            // Started as the README allows, by root too, without the tests'
            // switches for the engine: the preview's engine must not end it.
            QProcessEnvironment plain = env;
            plain.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
            plain.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
            Started quillon(bin("quillon"), {QStringLiteral("../pages/page.htm")}, plain, elsewhere);
            // The page was named relative to the folder the program started in. The file appearing
            // beside it shows that the path was resolved from there.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pages + QStringLiteral("/vanttmppage.htm")), 60000);
            QTest::qWait(5000);   // the engine's helper processes start
            QCOMPARE(quillon.p.state(), QProcess::Running);
        }
        // Tag1.dat still holds the added word after another start, so existing copies are not
        // overwritten.
        QCOMPARE(readBytes(user + QStringLiteral("/Tag1.dat")), saved);
    }

    void pageNamedFromAnyFolder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("commandLine");
        QTest::newRow("relative page: its full path") << QStringList{"../pages/page.htm"} << "/home/me/pages/page.htm";
        // The arguments are joined with a blank and the quotes dropped before the folder is put in
        // front. The ending counts as a page in capitals too.
        QTest::newRow("quoted relative page with a blank")
            << QStringList{"\"My", "Page.HTML\""} << "/home/me/site/My Page.HTML";
        QTest::newRow("blanks around a relative page") << QStringList{" a.htm "} << "/home/me/site/a.htm";
        // A full path is passed on untouched and even keeps its quotes, unlike the relative one
        // above.
        QTest::newRow("full path as it stands") << QStringList{"\"/tmp/a b.htm\""} << "\"/tmp/a b.htm\"";
        QTest::newRow("not a page: as it stands") << QStringList{"notes.txt"} << "notes.txt";
        QTest::newRow("nothing") << QStringList{} << "";
    }
    void pageNamedFromAnyFolder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, commandLine);
        // The folder is only a name that the test does not create, so the expected paths come from
        // the text alone.
        QCOMPARE(startCommandLine(arguments, QStringLiteral("/home/me/site")), commandLine);
    }
};

QTEST_MAIN(TestInstall)
#include "tst_gui_install.moc"
