// The per-user registry file, the external browser look-up, and which
// window the hand-off activates.
#include "platform/Codec.h"
#include "platform/Desktop.h"
#include "platform/Registry.h"
#include "core/NetscapePath.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The doubled backslashes are C++ escapes; the section line in the file holds single ones. The
// tests write both constants into files with toLatin1, so they must stay within Latin-1.
const QString kKey = QStringLiteral("Software\\Netscape\\Netscape Navigator\\Main");
const QString kValue = QStringLiteral("Install Directory");
}

// Every registry file here is written into a temporary folder, so the look-ups do not depend on
// what the user running the tests has installed. The chain is tested from the bottom up: reading
// one value, finding the default file, then building the browser's path from the value. Choosing a
// window by caption is separate and works on a plain list.
class TstRegistry : public QObject
{
    Q_OBJECT
private slots:
    void regGetString_data();
    void regGetString();
    void missingFileReadsErr();
    void defaultFileFollowsXdg();
    void netscapePath_data();
    void netscapePath();
    void errFolderRelativeToCurrentFolder();
    void windowByCaption_data();
    void windowByCaption();
};

void TstRegistry::regGetString_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    const QByteArray sec = "[Software\\Netscape\\Netscape Navigator\\Main]\r\n";
    QTest::newRow("value present") << sec + "Install Directory=/opt/nav\r\n" << kKey << kValue << "/opt/nav";
    QTest::newRow("key path and value name without regard to case")
        << sec + "Install Directory=/opt/nav\r\n" << kKey.toUpper() << "install directory" << "/opt/nav";
    // A failed look-up gives the text "err" and not an empty string, which is kept for a value
    // that is present but empty.
    QTest::newRow("section missing") << QByteArray("[Software\\Other]\r\nInstall Directory=/x\r\n") << kKey << kValue << "err";
    QTest::newRow("value missing") << sec + "Other=/x\r\n" << kKey << kValue << "err";
    QTest::newRow("value line without =") << sec + "Install Directory\r\n" << kKey << kValue << "err";
    QTest::newRow("empty value is a value") << sec + "Install Directory=\r\n" << kKey << kValue << "";
    // The whole key path has to match; a value under a parent key is not inherited.
    QTest::newRow("a parent key is another key")
        << QByteArray("[Software\\Netscape\\Netscape Navigator]\r\nInstall Directory=/x\r\n") << kKey << kValue << "err";
    // Eight bytes in the file become four characters in the result. Each byte has its own escape
    // because a C++ hex escape runs on over any hex digits that follow it.
    QTest::newRow("Shift_JIS value decoded")
        << sec + "Install Directory=/opt/\x83\x75\x83\x89\x83\x45\x83\x55\r\n" << kKey << kValue
        << QStringLiteral("/opt/ブラウザ");
    QTest::newRow("1023 bytes fit the buffer with the NUL")
        << sec + "Install Directory=" + QByteArray(1023, 'a') + "\r\n" << kKey << kValue << QString(1023, QLatin1Char('a'));
    // With the closing NUL this would need 1025 bytes. A value that is too long reads as "err" and
    // is not cut short.
    QTest::newRow("1024 bytes do not fit")
        << sec + "Install Directory=" + QByteArray(1024, 'a') + "\r\n" << kKey << kValue << "err";
    QByteArray dbcs;
    for (int i = 0; i < 512; ++i)
        dbcs += "\x82\xa0";   // あ, two bytes each
    QTest::newRow("512 double-byte characters are 1024 bytes: too long")
        << sec + "Install Directory=" + dbcs + "\r\n" << kKey << kValue << "err";
    // 511 x 2 + 1 = 1023 bytes, the longest that fits. The limit counts bytes in the file, not
    // decoded characters, and left(1022) is even, so no character is split.
    QTest::newRow("511 double-byte characters and one byte fit")
        << sec + "Install Directory=" + dbcs.left(1022) + "a\r\n" << kKey << kValue
        << QString(511, QChar(0x3042)) + QLatin1Char('a');
}

void TstRegistry::regGetString()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.ini"));
    writeBytes(path, file);
    QCOMPARE(RegGetString(path, key, value), expected);
}

void TstRegistry::missingFileReadsErr()
{
    QTemporaryDir dir;
    QCOMPARE(RegGetString(dir.filePath(QStringLiteral("none.ini")), kKey, kValue), QStringLiteral("err"));
    // A folder where the file should be is no registry either.
    QCOMPARE(RegGetString(dir.path(), kKey, kValue), QStringLiteral("err"));
}

void TstRegistry::defaultFileFollowsXdg()
{
    // Must come before the look-ups below, and must live until they are done, because the default
    // file is found through the variable it sets.
    TestEnv env;   // sets XDG_CONFIG_HOME to its own folder
    const QString expected = env.path(QStringLiteral("config/Quillon/registry.ini"));
    QCOMPARE(Registry::defaultFile(), expected);
    writeBytes(expected, "[" + kKey.toLatin1() + "]\r\n" + kValue.toLatin1() + "=/from/xdg\r\n");
    // Without a path argument the value is read from the default file, here the one just written.
    QCOMPARE(RegGetString(kKey, kValue), QStringLiteral("/from/xdg"));
}

void TstRegistry::netscapePath_data()
{
    QTest::addColumn<QString>("program");   // file to create under the install folder ("" none)
    QTest::addColumn<bool>("asFolder");
    QTest::addColumn<bool>("found");

    QTest::newRow("Program/netscape.exe present") << "Program/netscape.exe" << false << true;
    QTest::newRow("nothing installed") << "" << false << false;
    // The file name has to match in case, unlike the key and value names in the registry file.
    QTest::newRow("upper-case file name only") << "Program/NETSCAPE.EXE" << false << false;
    QTest::newRow("beside Program, not in it") << "netscape.exe" << false << false;
    // Existing under the right name is not enough: a folder there is not a program.
    QTest::newRow("a folder named netscape.exe") << "Program/netscape.exe" << true << false;
}

void TstRegistry::netscapePath()
{
    QFETCH(QString, program);
    QFETCH(bool, asFolder);
    QFETCH(bool, found);
    QTemporaryDir dir;
    // Blanks and quotes in the folder name must come through the registry file and the path
    // building unchanged.
    const QString install = dir.filePath(QStringLiteral("Navigator 4 'x'"));
    // The Program folder exists in every row, so the rows differ just in what lies in it or beside
    // it.
    QDir().mkpath(install + QStringLiteral("/Program"));
    if (!program.isEmpty()) {
        if (asFolder)
            QDir().mkpath(install + QLatin1Char('/') + program);
        else
            writeBytes(install + QLatin1Char('/') + program, "#!/bin/sh\n");
    }
    const QString reg = dir.filePath(QStringLiteral("registry.ini"));
    // Encoded because the reader decodes the value; the folder has to come back as the same text.
    writeBytes(reg, "[" + kKey.toLatin1() + "]\r\n" + kValue.toLatin1() + "=" + Codec::encode(install) + "\r\n");
    const QString expected = found ? install + QStringLiteral("/Program/netscape.exe") : QString();
    QCOMPARE(GetNetscapePath(reg), expected);
}

void TstRegistry::errFolderRelativeToCurrentFolder()
{
    // A missing value reads "err", which names a relative folder: only a
    // program there would be taken.
    QTemporaryDir dir;
    // The current folder belongs to the whole process, so it is put back at the end, before dir
    // removes the folder it points to.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString missingReg = dir.filePath(QStringLiteral("none.ini"));
    QCOMPARE(GetNetscapePath(missingReg), QString());
    QDir().mkpath(QStringLiteral("err/Program"));
    writeBytes(dir.filePath(QStringLiteral("err/Program/netscape.exe")), "#!/bin/sh\n");
    // The result stays relative, just as "err" was joined with the rest, so it holds for the
    // current folder of the moment.
    QCOMPARE(GetNetscapePath(missingReg), QStringLiteral("err/Program/netscape.exe"));
    QDir::setCurrent(before);
}

// Windows as "id|caption", "id|caption|ours" for a window of this process.
void TstRegistry::windowByCaption_data()
{
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("equal caption") << QStringList{"1|Page"} << "Page" << "1";
    QTest::newRow("equal without regard to case") << QStringList{"1|PAGE"} << "page" << "1";
    // The ranks are equal caption, then browser suffix, then bare prefix. Rank goes before list
    // order, so the second window wins here.
    QTest::newRow("equal wins over a bare prefix listed first") << QStringList{"1|Page (old)", "2|page"} << "Page"
                                                                << "2";
    QTest::newRow("browser suffix wins over a bare prefix")
        << QStringList{"1|Pages of mine", "2|Page - Mozilla Firefox"} << "Page" << "2";
    QTest::newRow("equal wins over a browser suffix") << QStringList{"1|Page - Netscape", "2|Page"} << "Page" << "2";
    QTest::newRow("en dash suffix") << QStringList{"1|Pageant", "2|Page – Navigator"} << "Page" << "2";
    QTest::newRow("em dash suffix") << QStringList{"1|Pageant", "2|Page — Mozilla Firefox"} << "Page" << "2";
    // A suffix needs a blank on both sides of the dash. Both captions are therefore bare prefixes,
    // and the first in the list is taken.
    QTest::newRow("a dash without blanks is no suffix") << QStringList{"1|Page-2", "2|Page -x"} << "Page" << "1";
    QTest::newRow("bare prefix as the last resort") << QStringList{"1|Pagemaster"} << "Page" << "1";
    QTest::newRow("first of equals") << QStringList{"1|Page", "2|Page"} << "Page" << "1";
    QTest::newRow("our own window with that very caption is left out")
        << QStringList{"1|Q|ours", "2|Q - Mozilla Firefox"} << "Q" << "2";
    QTest::newRow("only our own windows: none")
        << QStringList{"1|Quillon Pad|ours", "2|Q|ours", "3|Qt Selection Owner for Quillon|ours"} << "Q" << "";
    QTest::newRow("no caption begins with it") << QStringList{"1|Other", "2|Pag"} << "Page" << "";
    // An empty title equals the first caption and is a prefix of them all, so it has to be refused
    // outright.
    QTest::newRow("empty title") << QStringList{"1|", "2|Page"} << "" << "";
}

void TstRegistry::windowByCaption()
{
    QFETCH(QStringList, windows);
    QFETCH(QString, title);
    QFETCH(QString, chosen);
    QList<CaptionedWindow> list;
    for (const QString &w : windows) {
        const QStringList parts = w.split(u'|');
        // value(2) gives an empty string when there is no third part, so a plain "id|caption"
        // counts as foreign. The first two parts must be there: "1|" still splits into "1" and "".
        list << CaptionedWindow{parts[0], parts[1], parts.value(2) == QLatin1String("ours")};
    }
    QCOMPARE(ChooseWindowByCaption(list, title), chosen);
}

QTEST_GUILESS_MAIN(TstRegistry)
#include "tst_registry.moc"
