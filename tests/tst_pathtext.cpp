// Path, name and file helpers of the shell: CompactPath, RelativePath,
// FreeFileName, IsHtmlName, IsImageName, ReadTextFile.
#include "core/NameTests.h"
#include "core/PathText.h"
#include "platform/Codec.h"
#include "core/FileHandling.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Pins down, mostly through tables of inputs and expected results, how paths are shortened and
// made relative, how a new page gets an unused name, how names are told apart by their endings and
// how a file's bytes become text. Qt Test pairs slots by name: a slot ending in _data fills the
// table, then the slot without the suffix runs once per row and fetches the columns by name and
// type. The slots that touch the disk make their own TestEnv, so no row depends on files left by
// another.
class TestPathText : public QObject
{
    Q_OBJECT
private slots:
    void compactPath_data();
    void compactPath();
    void compactPathAlwaysFits_data();
    void compactPathAlwaysFits();
    void relativePath_data();
    void relativePath();
    void freeFileName_data();
    void freeFileName();
    void freeFileNameWithoutFolder();
    void isHtmlName_data();
    void isHtmlName();
    void isImageName_data();
    void isImageName();
    void readTextFile_data();
    void readTextFile();
    void readTextFileMissing();
};

// The limit counts one byte more than the result may hold, so 31 allows 30 bytes, measured in the
// Shift_JIS-style encoding of Codec and not in characters. The file part with its slash is kept
// first, then three dots, and the start of the path fills what is left.
void TestPathText::compactPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("result");

    QTest::newRow("empty") << "" << 31 << "";
    QTest::newRow("20 characters fit") << "/home/web/index1.htm" << 31 << "/home/web/index1.htm";
    QTest::newRow("30 bytes fit exactly") << "/home/user/webpages/index1.htm" << 31 << "/home/user/webpages/index1.htm";
    // The path has 31 bytes, one too many. "/index12.htm" takes 12 and the dots 3, which leaves 15
    // of the 30 for "/home/user/webp".
    QTest::newRow("31 bytes do not") << "/home/user/webpages/index12.htm" << 31 << "/home/user/webp.../index12.htm";
    QTest::newRow("limit 17: only the root before dots") << "/c/dir/sub/index.htm" << 17 << "/c/.../index.htm";
    QTest::newRow("limit 18: one more character") << "/c/dir/sub/index.htm" << 18 << "/c/d.../index.htm";
    // 13 bytes are allowed: 3 for the dots and 10 for "/index.htm", so nothing of the folders
    // remains.
    QTest::newRow("file part exactly fills") << "/c/dir/sub/index.htm" << 14 << ".../index.htm";
    // When even the file part is too long it is cut as well and gets dots at both ends: 3 + 24 + 3
    // = 30 bytes.
    QTest::newRow("file part does not fit")
        << "/home/averyveryverylongfilename_of_page.htm" << 31 << ".../averyveryverylongfilena...";
    // 18 bytes are left before the dots. "/home/ユーザー/文" takes 17, and the next character needs
    // two, so one byte stays unused rather than splitting it.
    QTest::newRow("Japanese folders, no half character")
        << "/home/ユーザー/文書/ホームページ/索引.htm" << 31 << "/home/ユーザー/文.../索引.htm";
    QTest::newRow("19 characters but 31 bytes")
        << "/文書/ホームページ/索引です.htm" << 31 << "/文書/ホームペ.../索引です.htm";
    QTest::newRow("Japanese name cut on a character")
        << "/a/あいうえおかきくけこさしすせそ.htm" << 31 << ".../あいうえおかきくけこさ...";
    // 27 bytes in this encoding, so the path stays whole; counted in UTF-8, where each of these
    // katakana takes three bytes, it would be far over the limit.
    QTest::newRow("half-width katakana count one byte")
        << "/ｱｲｳｴｵｶｷｸｹｺ/ｻｼｽｾｿ/index.htm" << 31 << "/ｱｲｳｴｵｶｷｸｹｺ/ｻｼｽｾｿ/index.htm";
    // Without a slash there is no folder to leave out, so dots stand only at the end: 27 + 3
    // bytes.
    QTest::newRow("bare long name keeps its start")
        << "averyveryverylongfilename_of_page.htm" << 31 << "averyveryverylongfilename_o...";
}

void TestPathText::compactPath()
{
    QFETCH(QString, path);
    QFETCH(int, limit);
    QFETCH(QString, result);
    QCOMPARE(CompactPath(path, limit), result);
}

void TestPathText::compactPathAlwaysFits_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("ASCII") << "/home/user/Documents/web/site/pages/index.html";
    QTest::newRow("Japanese") << "/home/ユーザー/ドキュメント/ホームページ/日記/二〇二四年一月.htm";
    QTest::newRow("mixed widths") << "/ﾃﾞｰﾀ/データ/data/ﾃﾞｰﾀです.htm";
    QTest::newRow("long Japanese name") << "/x/とてもとてもとてもとてもとても長い名前のページ.htm";
}

// Checks properties instead of fixed results, over a range of limits that takes every row from
// shortened to unchanged.
void TestPathText::compactPathAlwaysFits()
{
    QFETCH(QString, path);
    // The slash is part of the name here, because the shortened form keeps it after the dots.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')));
    // At 8 the result may have 7 bytes, just enough for dots at both ends and one byte between
    // them. At 80 the longest row, 64 bytes, fits whole.
    for (int limit = 8; limit <= 80; ++limit) {
        const QString c = CompactPath(path, limit);
        QVERIFY2(Codec::encodedLength(c) <= limit - 1, qPrintable(QStringLiteral("limit %1: %2").arg(limit).arg(c)));
        QVERIFY(!c.isEmpty());
        if (Codec::encodedLength(path) <= limit - 1) {
            QCOMPARE(c, path);
        } else {
            // Either the whole file part survives at the end, or it was itself cut and the result
            // ends in dots.
            QVERIFY2(c.endsWith(name) || c.endsWith(QLatin1String("...")), qPrintable(c));
            QVERIFY(c.contains(QLatin1String("...")));
            // What stands before the dots is the path's own beginning.
            QVERIFY(c.startsWith(QLatin1String("...")) || path.startsWith(c.left(c.indexOf(QLatin1String("...")))));
        }
    }
}

// The last component of the from-path is the page and is dropped. Each of its folders not shared
// with the target gives one "../", and "./" stands in front when there are none. In "two up, one
// down" only /site is shared, so sub and deep give "../../" before x/b.gif.
void TestPathText::relativePath_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("result");

    QTest::newRow("beside the page") << "/site/a.htm" << "/site/b.gif" << "./b.gif";
    QTest::newRow("subfolder") << "/site/a.htm" << "/site/img/b.gif" << "./img/b.gif";
    QTest::newRow("sibling folder") << "/site/a.htm" << "/site2/b.gif" << "../site2/b.gif";
    QTest::newRow("one folder up") << "/site/sub/a.htm" << "/site/b.gif" << "../b.gif";
    QTest::newRow("two up, one down") << "/site/sub/deep/a.htm" << "/site/x/b.gif" << "../../x/b.gif";
    QTest::newRow("only the root shared") << "/a/b/c.htm" << "/x.gif" << "../../x.gif";
    QTest::newRow("page in the root") << "/a.htm" << "/img/b.gif" << "./img/b.gif";
    QTest::newRow("folders differing in case are different folders")
        << "/site/Web/a.htm" << "/site/WEB/Img/B.gif" << "../WEB/Img/B.gif";
    // The first differing component ends the shared part, so the equal "Web" after it no longer
    // counts and both folders are climbed.
    QTest::newRow("differing in case at the root") << "/Site/Web/a.htm" << "/site/Web/b.gif" << "../../site/Web/b.gif";
    QTest::newRow("same case: shared, the rest in its own case")
        << "/site/Web/a.htm" << "/site/Web/Img/B.GIF" << "./Img/B.GIF";
    QTest::newRow("file names differing in case") << "/site/a.htm" << "/site/A.HTM" << "./A.HTM";
    QTest::newRow("whole components only") << "/site/a.htm" << "/siteX/b.gif" << "../siteX/b.gif";
    QTest::newRow("component prefix is no match") << "/web/site/a.htm" << "/web/sitefiles/b.gif" << "../sitefiles/b.gif";
    QTest::newRow("preview copy as from-path")
        << "/home/u/web/vanttmpindex.htm" << "/home/u/web/img/a.gif" << "./img/a.gif";
    // Only folders are matched, never the file name, so a page's path to itself is still its name
    // and not empty.
    QTest::newRow("same file") << "/site/a.htm" << "/site/a.htm" << "./a.htm";
    QTest::newRow("Japanese folders") << "/サイト/a.htm" << "/サイト/画像/b.gif" << "./画像/b.gif";
    // The empty component between the two slashes is not a folder; counting it would give
    // "../b.gif".
    QTest::newRow("doubled separator") << "/site//a.htm" << "/site/b.gif" << "./b.gif";
    QTest::newRow("no from-path") << "" << "/site/b.gif" << "";
}

void TestPathText::relativePath()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, result);
    QCOMPARE(RelativePath(from, to), result);
}

// In the present column a trailing "/" stands for a folder and a trailing "@" for a link to
// nothing; freeFileName() turns these marks into real entries. The expected name carries the
// lowest free number, so a gap is filled before the count goes on.
void TestPathText::freeFileName_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty folder") << QStringList() << "0NewHtm.Htm";
    QTest::newRow("0 to 2 present") << QStringList{"0NewHtm.Htm", "1NewHtm.Htm", "2NewHtm.Htm"} << "3NewHtm.Htm";
    QTest::newRow("only 1 present") << QStringList{"1NewHtm.Htm"} << "0NewHtm.Htm";
    QTest::newRow("0 and 2 present") << QStringList{"0NewHtm.Htm", "2NewHtm.Htm"} << "1NewHtm.Htm";
    // Holds only on a file system that tells case apart.
    QTest::newRow("other case is another file") << QStringList{"0newhtm.htm"} << "0NewHtm.Htm";
    QTest::newRow("a folder takes the name") << QStringList{"0NewHtm.Htm/"} << "1NewHtm.Htm";
    // QFile::exists() is false for a link whose target is missing, so that test alone would take
    // this name for free.
    QTest::newRow("a dangling link takes the name") << QStringList{"0NewHtm.Htm@"} << "1NewHtm.Htm";
    QTest::newRow("ten taken") << QStringList{"0NewHtm.Htm", "1NewHtm.Htm", "2NewHtm.Htm", "3NewHtm.Htm",
                                              "4NewHtm.Htm", "5NewHtm.Htm", "6NewHtm.Htm", "7NewHtm.Htm",
                                              "8NewHtm.Htm", "9NewHtm.Htm"}
                               << "10NewHtm.Htm";
}

void TestPathText::freeFileName()
{
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    TestEnv env;
    const QString folder = env.programFolder + QStringLiteral("/HtmNew");
    QVERIFY(QDir().mkpath(folder));
    for (const QString &p : present) {
        if (p.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(folder + QLatin1Char('/') + p));
        else if (p.endsWith(QLatin1Char('@')))
            QVERIFY(QFile::link(folder + QStringLiteral("/missing.htm"), folder + QLatin1Char('/') + p.chopped(1)));
        else
            writeBytes(folder + QLatin1Char('/') + p, "x");
    }
    // Without QDir::System the dangling link would not be listed on Unix.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QCOMPARE(FreeFileName(folder, QStringLiteral("NewHtm.Htm")), folder + QLatin1Char('/') + expected);
    // A trailing slash on the folder must not be doubled in the result. The same number is
    // expected again because the first call only looks; had it created the file, this one would
    // get the next number.
    QCOMPARE(FreeFileName(folder + QLatin1Char('/'), QStringLiteral("NewHtm.Htm")), folder + QLatin1Char('/') + expected);
    // Looking creates nothing.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
}

// A missing folder, a plain file in its place and an empty folder name all give an empty string,
// and the missing folder is not created on the way. QCOMPARE treats null and empty strings as
// equal, so callers should test with isEmpty().
void TestPathText::freeFileNameWithoutFolder()
{
    TestEnv env;
    const QString missing = env.programFolder + QStringLiteral("/HtmNew");
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(FreeFileName(missing, QStringLiteral("NewHtm.Htm")), QString());
    QVERIFY(!QFileInfo::exists(missing));
    writeBytes(missing, "a file, not a folder");
    QCOMPARE(FreeFileName(missing, QStringLiteral("NewHtm.Htm")), QString());
    QCOMPARE(FreeFileName(QString(), QStringLiteral("NewHtm.Htm")), QString());
}

// The name only has to end in htm or html in any case; no dot is needed, which is why "xhtml"
// passes. Spaces at both ends are removed before the test, but a tab stays and makes the name
// fail, so QString::trimmed() would not do the same.
void TestPathText::isHtmlName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("blanks around .HTML") << "  /web/index.HTML  " << true << "/web/index.HTML";
    QTest::newRow(".htm") << "a.htm" << true << "a.htm";
    QTest::newRow(".HTM") << "A.HTM" << true << "A.HTM";
    QTest::newRow(".Html") << "a.Html" << true << "a.Html";
    QTest::newRow(".shtml ends in html") << "a.shtml" << true << "a.shtml";
    QTest::newRow("xhtml without dot") << "xhtml" << true << "xhtml";
    QTest::newRow(".htmx") << "page.htmx" << false << "page.htmx";
    QTest::newRow(".txt") << "a.txt" << false << "a.txt";
    QTest::newRow(".ht") << "a.ht" << false << "a.ht";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("blanks only") << "   " << false << "";
    QTest::newRow("trailing blank before test") << "a.htm " << true << "a.htm";
    QTest::newRow("tab is no blank") << "a.htm\t" << false << "a.htm\t";
    QTest::newRow("Japanese name") << " 索引.htm" << true << "索引.htm";
}

void TestPathText::isHtmlName()
{
    QFETCH(QString, name);
    QFETCH(bool, result);
    QFETCH(QString, stripped);
    // The call changes its argument: the stripped name is left in the variable, which the next
    // line relies on. QFETCH made a local copy, so the table row is untouched.
    QCOMPARE(IsHtmlName(name), result);
    QCOMPARE(name, stripped);
}

void TestPathText::isImageName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("photo.JPEG") << "photo.JPEG" << true << "photo.JPEG";
    QTest::newRow("scan.tiff") << "scan.tiff" << false << "scan.tiff";
    QTest::newRow("a.raw") << "a.raw" << true << "a.raw";
    QTest::newRow(".jpg") << "a.jpg" << true << "a.jpg";
    QTest::newRow(".GIF") << "a.GIF" << true << "a.GIF";
    QTest::newRow(".bmp") << "a.bmp" << true << "a.bmp";
    QTest::newRow(".tif") << "a.tif" << true << "a.tif";
    QTest::newRow(".jif") << "a.jif" << true << "a.jif";
    QTest::newRow(".png") << "a.png" << true << "a.png";
    QTest::newRow(".wmf") << "a.wmf" << true << "a.wmf";
    // Matches without a real extension: the rows behave like a search for the end of the name
    // inside one joined list, where "g.gi" can span two neighbouring entries.
    QTest::newRow("straddling g.gi") << "abg.gi" << true << "abg.gi";
    QTest::newRow("short name in the list") << "pg" << true << "pg";
    // The empty name answers true here but false in IsHtmlName, so a true result does not prove
    // that there is a name.
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow(".txt") << "a.txt" << false << "a.txt";
    QTest::newRow(".svg") << "a.svg" << false << "a.svg";
    QTest::newRow("blanks stripped") << "  /img/a.png  " << true << "/img/a.png";
}

void TestPathText::isImageName()
{
    QFETCH(QString, name);
    QFETCH(bool, result);
    QFETCH(QString, stripped);
    QCOMPARE(IsImageName(name), result);
    QCOMPARE(name, stripped);
}

void TestPathText::readTextFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty file") << QByteArray() << QString();
    // Breaks come through as they are, unlike PageText::text(), which shows a lone CR or LF as CR
    // LF.
    QTest::newRow("CR LF and lone CR and LF kept")
        << QByteArray("<p>\r\na\rb\n") << QStringLiteral("<p>\r\na\rb\n");
    QTest::newRow("Shift_JIS text") << QByteArray::fromHex("82a082a20d0a") << QStringLiteral("あい\r\n");
    // A byte that cannot be decoded becomes U+DC00 plus its value, so 0x81 reads as U+DC81. Only
    // the lead byte is taken this way; the 0x3C after it is still read as "<".
    QTest::newRow("undecodable bytes kept") << QByteArray::fromHex("813c85400d0a")
                                            << (QString(QChar(0xDC81)) + QStringLiteral("<") + QChar(0xDC85) + QStringLiteral("@\r\n"));
    // The explicit length is needed, as the constructor would otherwise stop at the NUL.
    QTest::newRow("NUL inside") << QByteArray("a\0b", 3) << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
}

void TestPathText::readTextFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    TestEnv env;
    const QString file = env.path(QStringLiteral("page.htm"));
    writeBytes(file, bytes);
    const QString got = ReadTextFile(file);
    QCOMPARE(got, text);
    // Encoding the text again must give the file's exact bytes, which proves that nothing was lost
    // even where decoding failed.
    QCOMPARE(Codec::encode(got), bytes);
}

// Failure gives the same empty string as an empty file, so a caller that must tell them apart has
// to check the file itself.
void TestPathText::readTextFileMissing()
{
    TestEnv env;
    QCOMPARE(ReadTextFile(env.path(QStringLiteral("missing.htm"))), QString());
    QCOMPARE(ReadTextFile(env.programFolder), QString()); // a folder
}

// Runs with a QCoreApplication only; a test that needs widgets, such as one using SrcBox, has to
// use QTEST_MAIN.
QTEST_GUILESS_MAIN(TestPathText)
#include "tst_pathtext.moc"
