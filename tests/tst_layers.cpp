// The check that keeps includes pointing down the layers, run on small
// trees that hold one include each.
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the layer script through bash on a temporary tree with a single source file and compares
// its verdict with the one expected for that line. The rows describe the order from the bottom up:
// platform, core, the feature folders, shell and app, where a file may include from its own folder
// or from below. Each row gets a fresh directory, which QTemporaryDir removes when the test
// function returns.
class TstLayers : public QObject
{
    Q_OBJECT
private slots:
    void oneInclude_data();
    void oneInclude();
};

void TstLayers::oneInclude_data()
{
    QTest::addColumn<QString>("file");       // in the tree
    QTest::addColumn<QString>("line");       // its only line
    QTest::addColumn<bool>("passes");
    QTest::newRow("feature -> shell") << "editor/A.cpp" << "#include \"shell/K7Qmain.h\"" << false;
    QTest::newRow("feature -> app") << "generators/A.h" << "#include \"app/info_options.h\"" << false;
    QTest::newRow("dictionary editor -> shell") << "dictedit/A.cpp" << "#include \"shell/Context.h\"" << false;
    QTest::newRow("platform -> core") << "platform/A.h" << "#include \"core/Context.h\"" << false;
    // The preprocessor accepts blanks before and after the hash sign, so the script must recognise
    // such a line too.
    QTest::newRow("platform -> feature, spaced") << "platform/A.cpp" << "  #  include \"preview/Preview.h\"" << false;
    QTest::newRow("core -> feature") << "core/A.cpp" << "#include \"assist/Listform.h\"" << false;
    QTest::newRow("core -> shell") << "core/A.h" << "#include \"shell/K7Qmain.h\"" << false;
    QTest::newRow("shell -> bench") << "shell/A.cpp" << "#include \"bench/PageGen.h\"" << false;
    QTest::newRow("feature -> core") << "assist/A.cpp" << "#include \"core/MainHost.h\"" << true;
    // Feature folders are not equals: editor may use assist and generators, and dictedit may use
    // assist, but the rows that go from assist to editor, preview to generators and generators to
    // dictedit must fail.
    QTest::newRow("feature -> other feature") << "editor/A.cpp" << "#include \"assist/Listform.h\"" << true;
    QTest::newRow("editor -> generators") << "editor/A.cpp" << "#include \"generators/MarkupCode.h\"" << true;
    QTest::newRow("dictionary editor -> assist") << "dictedit/A.cpp" << "#include \"assist/DictFiles.h\"" << true;
    QTest::newRow("assist -> editor") << "assist/A.cpp" << "#include \"editor/ColorTags.h\"" << false;
    QTest::newRow("preview -> generators") << "preview/A.h" << "#include \"generators/Palette.h\"" << false;
    QTest::newRow("generators -> dictionary editor") << "generators/A.cpp" << "#include \"dictedit/Module1.h\"" << false;
    QTest::newRow("feature -> own folder") << "preview/A.cpp" << "#include \"preview/webform.h\"" << true;
    QTest::newRow("shell -> feature") << "shell/A.cpp" << "#include \"generators/Palette.h\"" << true;
    QTest::newRow("app -> shell") << "app/A.cpp" << "#include \"shell/QuillonApp.h\"" << true;
    QTest::newRow("core -> platform") << "core/A.cpp" << "#include \"platform/SrcBox.h\"" << true;
    QTest::newRow("system header") << "platform/A.cpp" << "#include <QWidget>" << true;
    // Only include lines count; a path that is merely mentioned is no dependency.
    QTest::newRow("folder named in a comment") << "editor/A.cpp" << "// see shell/K7Qmain.h" << true;
}

void TstLayers::oneInclude()
{
    QFETCH(QString, file);
    QFETCH(QString, line);
    QFETCH(bool, passes);
    QTemporaryDir root;
    // The part before the first slash is the folder, so editor/A.cpp gives editor; it must exist
    // before the file is written.
    QVERIFY(QDir(root.path()).mkpath(file.section(QLatin1Char('/'), 0, 0)));
    writeBytes(root.filePath(file), line.toUtf8() + '\n');
    QProcess check;
    // The arguments go as a list, so a root path with blanks needs no quoting.
    check.start(QStringLiteral("bash"), {QStringLiteral(QUILLON_TEST_DIR "/../scripts/check-layers.sh"), root.path()});
    // start() returns at once. This waits up to 30 seconds and also fails if bash could not be
    // started.
    QVERIFY(check.waitForFinished(30000));
    // Checked first because the exit code means nothing after a crash.
    QCOMPARE(check.exitStatus(), QProcess::NormalExit);
    QCOMPARE(check.exitCode() == 0, passes);
    // The message must name the file, so that a script failing for some other reason does not pass
    // for a refusal.
    if (!passes)
        QVERIFY(check.readAllStandardError().contains(file.toUtf8()));
}

// No widgets are used, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TstLayers)
#include "tst_layers.moc"
