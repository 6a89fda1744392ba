/*
 * Checks how the dictionary files are read and written: plain lists with one entry per line, and
 * sectioned files where mem holds a count, keys 1, 2 and so on hold the entries, and propsstr
 * under [main] lists the section names as .A.B. The usual test writes exact bytes, calls DictFiles
 * and compares the result or the bytes left on disk, so line ends, encoding and key order all
 * count. Reader decides what a missing item reads as: "no ent" for Quillon, an empty string for
 * Lexmend. The save tests also hold a name list string that is handed to successive saves, which
 * update it and write it out whole. The last test turns the same functions on the five shipped
 * sets.
 */
#include "assist/DictFiles.h"
#include "platform/Codec.h"
#include "platform/PrivateProfile.h"
#include "testsupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

using DictFiles::Reader;

Q_DECLARE_METATYPE(DictFiles::Reader)

template<size_t N>
static QByteArray B(const char (&s)[N])
{
    // The array size N counts the literal's closing zero byte, so N - 1 drops that one and keeps
    // zero bytes inside the text. Building from a plain pointer would stop at the first zero byte.
    return QByteArray(s, qsizetype(N - 1));
}

// Qt Test runs the private slots in the order declared here, and calls a slot ending in _data
// first to fill the rows that the slot of the same name fetches. A new test must therefore be
// declared in this section to be run.
class TestDictFiles : public QObject
{
    Q_OBJECT
private slots:
    void fileNames_data();
    void fileNames();
    void tagList_data();
    void tagList();
    void sectionList_data();
    void sectionList();
    void iniGetString_data();
    void iniGetString();
    void nameListContains_data();
    void nameListContains();
    void nameListGrowsThenShrinks();
    void removeFromNameList_data();
    void removeFromNameList();
    void shortenedListKeepsHigherKeys();
    void longNameListWrittenBackWhole_data();
    void longNameListWrittenBackWhole();
    void refusedSectionWritesNothing();
    void saveTagList_data();
    void saveTagList();
    void convertCase_data();
    void convertCase();
    void convertedFilesStayReadable();
    void failedWritesLeaveFiles();
    void garbageNeverCrashes();
    void shippedDictionaries_data();
    void shippedDictionaries();

private:
    // Shared by the whole class, so files from one test are still there in the next. Each test
    // uses file names of its own for that reason: shortenedListKeepsHigherKeys and
    // convertedFilesStayReadable expect bytes that only come out if their file did not exist
    // before the first save.
    TestEnv env;
    QString file(const QString &name) const { return env.path(name); }
};

void TestDictFiles::fileNames_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("attr");
    QTest::addColumn<QString>("value");
    QTest::newRow("1") << 1 << "\\Tag1.dat" << "\\Tagprop1.dat" << "\\PrpValue1.dat";
    QTest::newRow("3") << 3 << "\\Tag3.dat" << "\\Tagprop3.dat" << "\\PrpValue3.dat";
    QTest::newRow("5") << 5 << "\\Tag5.dat" << "\\Tagprop5.dat" << "\\PrpValue5.dat";
    // Modes outside 1 to 5 have an empty name, with 0 treated like any other number out of range.
    QTest::newRow("0 (no assistance)") << 0 << "" << "" << "";
    QTest::newRow("6 out of range") << 6 << "" << "" << "";
    QTest::newRow("-1 out of range") << -1 << "" << "" << "";
}

void TestDictFiles::fileNames()
{
    QFETCH(int, mode);
    QFETCH(QString, tag);
    QFETCH(QString, attr);
    QFETCH(QString, value);
    QCOMPARE(DictFiles::tagFileName(mode), tag);
    QCOMPARE(DictFiles::attributeFileName(mode), attr);
    QCOMPARE(DictFiles::valueFileName(mode), value);
    const QString dir = QStringLiteral("/p/q");
    if (tag.isEmpty()) {
        // An empty name adds nothing to the path, not even a slash, so callers with such a mode
        // end up passing the folder itself to the readers.
        QCOMPARE(DictFiles::tagFile(dir, mode), dir);
        // The folder itself reads as no file in every operation.
        QVERIFY(DictFiles::readTagList(env.programFolder).isEmpty());
        QCOMPARE(DictFiles::readSectionList(QStringLiteral("A"), env.programFolder, Reader::Quillon), QStringList());
        // A folder cannot be read as a file, so the Quillon reader answers with the same default
        // text as for a missing list.
        QCOMPARE(DictFiles::readNameList(env.programFolder, Reader::Quillon), QStringLiteral("no ent"));
    } else {
        // The name starts with a backslash, which mid(1) drops before a slash is put in its place:
        // "\Tag1.dat" in /p/q becomes /p/q/Tag1.dat.
        QCOMPARE(DictFiles::tagFile(dir, mode), dir + QLatin1Char('/') + tag.mid(1));
        QCOMPARE(DictFiles::attributeFile(dir, mode), dir + QLatin1Char('/') + attr.mid(1));
        QCOMPARE(DictFiles::valueFile(dir, mode), dir + QLatin1Char('/') + value.mid(1));
    }
}

void TestDictFiles::tagList_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("CR LF lines") << B("A HREF=\"*\"\r\nTABLE\r\n") << QStringList{"A HREF=\"*\"", "TABLE"};
    QTest::newRow("empty line is an empty entry") << B("A\r\n\r\nB\r\n") << QStringList{"A", "", "B"};
    QTest::newRow("last line without line end counts") << B("A\r\nB") << QStringList{"A", "B"};
    QTest::newRow("lone CR ends lines") << B("A\rB\r") << QStringList{"A", "B"};
    QTest::newRow("lone LF ends lines") << B("A\nB\n") << QStringList{"A", "B"};
    // The first CR is followed by another CR, so it ends the line "A" alone; the second pairs with
    // the LF and ends an empty line. That gives three entries, not two.
    QTest::newRow("CR then CR LF") << B("A\r\r\nB") << QStringList{"A", "", "B"};
    // One line break is one empty entry, whereas zero bytes in the next row are no entry at all.
    // The two must stay distinct, or a saved list holding a single empty entry would vanish on
    // reading.
    QTest::newRow("one line break only") << B("\r\n") << QStringList{""};
    QTest::newRow("zero bytes") << QByteArray() << QStringList();
    // The second byte of the first character equals an ASCII backslash, so this row fails if the
    // bytes are split or unescaped before they are decoded.
    QTest::newRow("Japanese and half-width katakana") << QByteArray("\x95\\\r\n\xb1\xb2\r\n")
                                                      << QStringList{u"表"_s, u"ｱｲ"_s};
    QTest::newRow("blanks kept") << B("  P  \r\n") << QStringList{"  P  "};
}

void TestDictFiles::tagList()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    const QString f = file(QStringLiteral("Tag.dat"));
    writeBytes(f, bytes);
    QCOMPARE(DictFiles::readTagList(f), entries);
    QVERIFY(DictFiles::readTagList(file(QStringLiteral("missing.dat"))).isEmpty());
}

void TestDictFiles::sectionList_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("quillon");
    QTest::addColumn<QStringList>("lexmend");

    const QByteArray three = B("[A]\r\nmem=3\r\n1=a\r\n2=b\r\n");
    // The count rules, not the keys present: mem=3 yields three entries, and the absent key 3 is
    // filled with the reader's default, "no ent" or an empty string.
    QTest::newRow("mem 3 with keys 1 and 2") << three << "A" << QStringList{"a", "b", "no ent"}
                                             << QStringList{"a", "b", ""};
    QTest::newRow("keys above the count unseen") << B("[A]\r\nmem=3\r\n1=a\r\n2=b\r\n3=c\r\n4=d\r\n5=e\r\n") << "A"
                                                 << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
    QTest::newRow("lower-case lookup of upper-case section") << B("[TABLE]\r\nMEM=1\r\n1=BORDER\r\n") << "table"
                                                             << QStringList{"BORDER"} << QStringList{"BORDER"};
    QTest::newRow("missing section") << three << "B" << QStringList() << QStringList();
    QTest::newRow("empty file") << QByteArray() << "A" << QStringList() << QStringList();
    // Without a usable count the section reads as empty even though key 1 exists. The same holds
    // below for text, a negative number and zero.
    QTest::newRow("mem missing") << B("[A]\r\n1=a\r\n") << "A" << QStringList() << QStringList();
    QTest::newRow("mem abc") << B("[A]\r\nmem=abc\r\n1=a\r\n") << "A" << QStringList() << QStringList();
    QTest::newRow("mem -3") << B("[A]\r\nmem=-3\r\n1=a\r\n") << "A" << QStringList() << QStringList();
    QTest::newRow("mem 0") << B("[A]\r\nmem=0\r\n1=a\r\n") << "A" << QStringList() << QStringList();
    // Key 3 is present on purpose: rounding 2.7 would give 3 and let "c" through, so the row
    // proves that the fraction is cut off.
    QTest::newRow("mem 2.7 reads two") << B("[A]\r\nmem=2.7\r\n1=a\r\n2=b\r\n3=c\r\n") << "A"
                                       << QStringList{"a", "b"} << QStringList{"a", "b"};
    // The digits at the front are used and the rest is ignored, unlike "abc" above, which has no
    // digits at the front and counts as zero.
    QTest::newRow("mem 2abc reads two") << B("[A]\r\nmem=2abc\r\n1=a\r\n2=b\r\n") << "A" << QStringList{"a", "b"}
                                        << QStringList{"a", "b"};
    QTest::newRow("mem &H2 reads two") << B("[A]\r\nmem=&H2\r\n1=a\r\n2=b\r\n") << "A" << QStringList{"a", "b"}
                                       << QStringList{"a", "b"};
    QTest::newRow("lone CR lines") << B("[A]\rmem=2\r1=a\r2=b") << "A" << QStringList{"a", "b"}
                                   << QStringList{"a", "b"};
    QTest::newRow("lone LF lines") << B("[A]\nmem=2\n1=a\n2=b\n") << "A" << QStringList{"a", "b"}
                                   << QStringList{"a", "b"};
    // The name runs to the last bracket of the line, not the first, so "[a]b]" is found as "a]b".
    QTest::newRow("section name with ]") << B("[a]b]\r\nmem=1\r\n1=x\r\n") << "a]b" << QStringList{"x"}
                                         << QStringList{"x"};
    QTest::newRow("Japanese section name") << QByteArray("[\x95\\]\r\nmem=1\r\n1=\x88\x9f\r\n") << u"表"_s
                                           << QStringList{u"亜"_s} << QStringList{u"亜"_s};
    QTest::newRow("value of 300 bytes read whole") << "[A]\r\nmem=1\r\n1=" + QByteArray(300, 'v') + "\r\n" << "A"
                                                   << QStringList{QString(300, u'v')} << QStringList{QString(300, u'v')};
    // A key that exists with nothing after the equals sign gives an empty string for both readers.
    // Quillon's "no ent" is kept for keys that are absent, as in the row for mem 3.
    QTest::newRow("empty value is an empty entry") << B("[A]\r\nmem=1\r\n1=\r\n") << "A" << QStringList{""}
                                                   << QStringList{""};
}

void TestDictFiles::sectionList()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QStringList, quillon);
    QFETCH(QStringList, lexmend);
    const QString f = file(QStringLiteral("Tagprop.dat"));
    writeBytes(f, bytes);
    QCOMPARE(DictFiles::readSectionList(section, f, Reader::Quillon), quillon);
    QCOMPARE(DictFiles::readSectionList(section, f, Reader::Lexmend), lexmend);
    // Reading in two steps, first the count and then that many entries, must give the same as
    // readSectionList in one. For the rows with no entries this also asks for zero entries.
    QCOMPARE(DictFiles::readSectionCount(section, f, Reader::Quillon), int(quillon.size()));
    QCOMPARE(DictFiles::readSectionEntries(section, int(quillon.size()), f, Reader::Quillon), quillon);
    QCOMPARE(readBytes(f), bytes);   // reading changes nothing
}

void TestDictFiles::iniGetString_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("quillon");
    QTest::addColumn<QString>("lexmend");
    const QByteArray f = B("[main]\r\npropsstr=.ALIGN.BGCOLOR\r\n[ALIGN]\r\nmem=0\r\n");
    QTest::newRow("name list") << f << "main" << "propsstr" << ".ALIGN.BGCOLOR" << ".ALIGN.BGCOLOR";
    QTest::newRow("missing key") << f << "ALIGN" << "1" << "no ent" << "";
    QTest::newRow("missing section") << f << "X" << "mem" << "no ent" << "";
    QTest::newRow("missing name list") << B("[A]\r\nmem=1\r\n") << "main" << "propsstr" << "no ent" << "";
    // Section and key are asked for in another case than they are stored, so the row covers the
    // case-blind lookup as well as the length.
    QTest::newRow("name list of 600 bytes read whole") << "[main]\r\npropsstr=" + QByteArray(600, 'n') + "\r\n"
                                                       << "MAIN" << "PropsStr" << QString(600, u'n') << QString(600, u'n');
}

void TestDictFiles::iniGetString()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, quillon);
    QFETCH(QString, lexmend);
    const QString f = file(QStringLiteral("PrpValue.dat"));
    writeBytes(f, bytes);
    QCOMPARE(DictFiles::IniGetString(section, key, f, Reader::Quillon), quillon);
    QCOMPARE(DictFiles::IniGetString(section, key, f, Reader::Lexmend), lexmend);
    // The comparison here is case-sensitive, so both spellings used by the rows are listed. The
    // rows under [main] ask for propsstr, which is what readNameList must return too.
    if (section == QLatin1String("main") || section == QLatin1String("MAIN")) {
        QCOMPARE(DictFiles::readNameList(f, Reader::Quillon), quillon);
        QCOMPARE(DictFiles::readNameList(f, Reader::Lexmend), lexmend);
    }
    const QString missing = file(QStringLiteral("none.dat"));
    // With no file the row's own section and key no longer matter: the answer is the reader's
    // default, and asking must not create the file.
    QCOMPARE(DictFiles::IniGetString(section, key, missing, Reader::Quillon), QStringLiteral("no ent"));
    QCOMPARE(DictFiles::IniGetString(section, key, missing, Reader::Lexmend), QString());
    QVERIFY(!QFile::exists(missing));
}

void TestDictFiles::nameListContains_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    // The test is for contained text, not for a whole name between dots, so "COLOR" is found
    // within ".BGCOLOR". A true result does not prove that a section of that name is listed.
    QTest::newRow("COLOR inside BGCOLOR") << ".BGCOLOR" << "COLOR" << true;
    QTest::newRow("case ignored") << ".Align" << "ALIGN" << true;
    QTest::newRow("absent") << ".ALIGN" << "TYPE" << false;
    QTest::newRow("empty list") << "" << "A" << false;
    // An empty name is contained in any non-empty text, while an empty list holds nothing, not
    // even the empty name in the next row.
    QTest::newRow("empty name, non-empty list") << ".A" << "" << true;
    QTest::newRow("empty name, empty list") << "" << "" << false;
    // "no ent" is Quillon's default for a missing list and is searched like a real one, so a name
    // that happens to be part of that text is found.
    QTest::newRow("Quillon's missing list 'no ent' holds 'ent'") << "no ent" << "ent" << true;
}

void TestDictFiles::nameListContains()
{
    QFETCH(QString, list);
    QFETCH(QString, name);
    QFETCH(bool, found);
    QCOMPARE(DictFiles::nameListContains(list, name), found);
}

void TestDictFiles::nameListGrowsThenShrinks()
{
    const QString f = file(QStringLiteral("PrpValue9.dat"));
    writeBytes(f, B("[X]\r\nmem=1\r\n1=x\r\n"));
    // Read as Lexmend so that a missing list starts as an empty string. The saves below add to
    // this string and write it back, so Quillon's "no ent" would not do as a start.
    QString names = DictFiles::readNameList(f, Reader::Lexmend);
    QCOMPARE(names, QString());

    QVERIFY(DictFiles::saveSectionList(f, names, QStringLiteral("A"), {QStringLiteral("left")}));
    QCOMPARE(names, QStringLiteral(".A"));
    // The file had no [main], so it is added after the existing section, followed by the new [A].
    // Section X is left as it was and is not added to the name list, which gains only the saved
    // name.
    QCOMPARE(readBytes(f), B("[X]\r\nmem=1\r\n1=x\r\n[main]\r\npropsstr=.A\r\n[A]\r\nmem=1\r\n1=left\r\n"));

    QVERIFY(DictFiles::saveSectionList(f, names, QStringLiteral("B"), {QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(names, QStringLiteral(".A.B"));
    QCOMPARE(readBytes(f), B("[X]\r\nmem=1\r\n1=x\r\n[main]\r\npropsstr=.A.B\r\n[A]\r\nmem=1\r\n1=left\r\n"
                             "[B]\r\nmem=2\r\n1=1\r\n2=2\r\n"));

    // A second save of A (already listed, other case) does not grow the list.
    QVERIFY(DictFiles::saveSectionList(f, names, QStringLiteral("a"), {QStringLiteral("left"), QStringLiteral("right")}));
    QCOMPARE(names, QStringLiteral(".A.B"));

    // Deleting the last value writes count 0 and takes the name out.
    QVERIFY(DictFiles::saveSectionList(f, names, QStringLiteral("B"), {}));
    QCOMPARE(names, QStringLiteral(".A"));
    // The last three saves show here: [A] keeps its stored spelling though it was saved as "a",
    // and [B] keeps its header and old keys with only mem set to 0. Readers see B as empty because
    // of the count, not because the keys are gone.
    QCOMPARE(readBytes(f), B("[X]\r\nmem=1\r\n1=x\r\n[main]\r\npropsstr=.A\r\n[A]\r\nmem=2\r\n1=left\r\n2=right\r\n"
                             "[B]\r\nmem=0\r\n1=1\r\n2=2\r\n"));
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("B"), f, Reader::Quillon), QStringList());
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("A"), f, Reader::Quillon),
             (QStringList{QStringLiteral("left"), QStringLiteral("right")}));
}

void TestDictFiles::removeFromNameList_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("after");
    QTest::newRow("every occurrence") << ".A.C.A" << "A" << ".C";
    // The removal works on the text ".A", not on whole names. In ".A.AB.C" it matches at the start
    // and again at the front of ".AB", which leaves "B.C" without its leading dot.
    QTest::newRow("also where it begins a longer name") << ".A.AB.C" << "A" << "B.C";
    // Adding ignores case but removing does not: "A" counts as already listed in ".a.B", so it is
    // not appended, and then ".A" matches nothing, so the list stays unchanged.
    QTest::newRow("case must match exactly") << ".a.B" << "A" << ".a.B";
    // The list briefly becomes ".B.A" and the removal takes ".A" out again, so the result equals
    // the start.
    QTest::newRow("not listed: appended, then removed") << ".B" << "A" << ".B";
}

void TestDictFiles::removeFromNameList()
{
    QFETCH(QString, before);
    QFETCH(QString, section);
    QFETCH(QString, after);
    const QString f = file(QStringLiteral("PrpValue8.dat"));
    writeBytes(f, "[main]\r\npropsstr=" + before.toLatin1() + "\r\n");
    QString names = DictFiles::readNameList(f, Reader::Lexmend);
    QVERIFY(DictFiles::saveSectionList(f, names, section, {}));
    QCOMPARE(names, after);
    // An empty save still creates the section with mem=0, even where it did not exist before, and
    // writes no numbered keys.
    QCOMPARE(readBytes(f), "[main]\r\npropsstr=" + after.toLatin1() + "\r\n[" + section.toLatin1() + "]\r\nmem=0\r\n");
}

void TestDictFiles::shortenedListKeepsHigherKeys()
{
    const QString f = file(QStringLiteral("Tagprop9.dat"));
    QString names;
    const QStringList five{"a", "b", "c", "d", "e"};
    QVERIFY(DictFiles::saveSectionList(f, names, QStringLiteral("P"), five));
    QVERIFY(DictFiles::saveSectionList(f, names, QStringLiteral("P"), five.mid(0, 3)));
    // The second save rewrites mem and keys 1 to 3 but deletes nothing, so keys 4 and 5 stay
    // behind the count. A later save with five entries would overwrite them.
    QCOMPARE(readBytes(f), B("[main]\r\npropsstr=.P\r\n[P]\r\nmem=3\r\n1=a\r\n2=b\r\n3=c\r\n4=d\r\n5=e\r\n"));
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("P"), f, Reader::Quillon), five.mid(0, 3));
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("p"), f, Reader::Lexmend), five.mid(0, 3));
}

// ".N000.N001..." up to at least the given number of bytes.
static QByteArray longNameList(int bytes)
{
    QByteArray names;
    // One name takes five bytes, so a request for 600 bytes gives exactly 120 names, N000 to N119.
    // The rows below rely on both the length and the last name.
    for (int i = 0; names.size() < bytes; ++i)
        names += ".N" + QByteArray::number(i).rightJustified(3, '0');
    return names;
}

// A stored name list longer than 255 bytes goes back whole with the next
// save, whatever section is saved.
void TestDictFiles::longNameListWrittenBackWhole_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QByteArray>("written");
    const QByteArray names = longNameList(600);
    // N100 starts at byte offset 500. A list cut at 255 bytes would lose it, and the save would
    // then both shorten the list and append the name again.
    QTest::newRow("600 bytes, section listed after byte 255: byte for byte")
        << names << "N100" << names;
    // This is the last name in the list, asked for in lower case: it must be recognised there and
    // not appended as ".n119".
    QTest::newRow("600 bytes, section listed in another case: byte for byte") << names << "n119" << names;
    QTest::newRow("600 bytes, new section appended") << names << "NEW" << names + ".NEW";
    // The two-byte character takes bytes 255 and 256, so a cut after 255 bytes would leave half of
    // it and corrupt the list on the way back.
    QTest::newRow("double-byte character across byte 255")
        << QByteArray(254, 'n') + "\x82\xa0" + QByteArray(43, 'm') << "NEW"
        << QByteArray(254, 'n') + "\x82\xa0" + QByteArray(43, 'm') + ".NEW";
}

void TestDictFiles::longNameListWrittenBackWhole()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, section);
    QFETCH(QByteArray, written);
    const QString f = file(QStringLiteral("PrpValue7.dat"));
    const QByteArray entry(300, 'e');   // an entry longer than 255 bytes too
    const QByteArray header = "[" + Codec::encode(section) + "]\r\n";
    // The section exists in the file for all rows, also for "NEW", which is merely absent from the
    // name list. The save therefore extends the list but finds its section in place.
    writeBytes(f, "[main]\r\npropsstr=" + stored + "\r\n" + header + "mem=1\r\n1=" + entry + "\r\n");
    QString names = DictFiles::readNameList(f, Reader::Lexmend);
    QCOMPARE(Codec::encode(names), stored);
    // The two readers differ only in their defaults, so a list that is present must come out the
    // same for both.
    QCOMPARE(DictFiles::readNameList(f, Reader::Quillon), names);
    QStringList entries = DictFiles::readSectionList(section, f, Reader::Lexmend);
    QCOMPARE(entries, QStringList{Codec::decode(entry)});
    entries << QStringLiteral("x");
    QVERIFY(DictFiles::saveSectionList(f, names, section, entries));
    QCOMPARE(readBytes(f), "[main]\r\npropsstr=" + written + "\r\n" + header + "mem=2\r\n1=" + entry + "\r\n2=x\r\n");
}

void TestDictFiles::refusedSectionWritesNothing()
{
    const QString f = file(QStringLiteral("Tagprop8.dat"));
    const QByteArray before = B("[main]\r\npropsstr=.A\r\n[A]\r\nmem=1\r\n1=x\r\n");
    writeBytes(f, before);
    QString names = QStringLiteral(".A");
    QString error;
    // A line break in the name would end the header line early and start a second header for
    // [main], so the save refuses the name.
    QVERIFY(!DictFiles::saveSectionList(f, names, QStringLiteral("A\r\n[main]"), {QStringLiteral("y")}, &error));
    QVERIFY(!error.isEmpty());
    // Unchanged bytes also show that the refusal comes before the name list or any key is written,
    // so no half-done save is left.
    QCOMPARE(readBytes(f), before);
}

void TestDictFiles::saveTagList_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("readBack");
    QTest::newRow("in the given order") << QStringList{"a", "B", "c"} << B("a\r\nB\r\nc\r\n") << QStringList{"a", "B", "c"};
    QTest::newRow("empty entry kept") << QStringList{"", "P"} << B("\r\nP\r\n") << QStringList{"", "P"};
    QTest::newRow("no entries: zero bytes") << QStringList() << QByteArray() << QStringList();
    QTest::newRow("Japanese") << QStringList{u"表"_s, u"ｱ"_s} << QByteArray("\x95\\\r\n\xb1\r\n")
                              << QStringList{u"表"_s, u"ｱ"_s};
    // An entry is one line of the file. Written whole, "A\r\nB" would come back as two entries and
    // shift those after it, so the text from the first CR or LF on is dropped.
    QTest::newRow("entry ends before a line break") << QStringList{"A\r\nB", "C\nD", "E"} << B("A\r\nC\r\nE\r\n")
                                                    << QStringList{"A", "C", "E"};
    // A character that the encoding lacks is stored as a decimal character reference. Reading does
    // not turn it back, so the entry returns as that plain text.
    QTest::newRow("character outside Shift_JIS") << QStringList{u"😀"_s} << B("&#128512;\r\n")
                                                 << QStringList{"&#128512;"};
}

void TestDictFiles::saveTagList()
{
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, readBack);
    const QString f = file(QStringLiteral("Tag9.dat"));
    // The old content is longer than what several rows write, so leftovers would show if the file
    // were overwritten in place without being cut.
    writeBytes(f, "old\r\ncontent\r\n");
    QVERIFY(DictFiles::saveTagList(f, entries));
    QCOMPARE(readBytes(f), bytes);
    QCOMPARE(DictFiles::readTagList(f), readBack);
}

void TestDictFiles::convertCase_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QByteArray>("after");
    // The last line has no line end in the input and gains one, because the file is written back
    // line by line with CR LF.
    QTest::newRow("three lines to upper case") << B("a href=\"*\"\r\ntable\r\nbr") << true
                                               << B("A HREF=\"*\"\r\nTABLE\r\nBR\r\n");
    QTest::newRow("three lines to lower case") << B("A\r\nB\r\nC\r\n") << false << B("a\r\nb\r\nc\r\n");
    QTest::newRow("empty lines kept") << B("a\r\n\r\nb\r\n") << true << B("A\r\n\r\nB\r\n");
    QTest::newRow("lone LF lines end in CR LF") << B("a\nb\n") << true << B("A\r\nB\r\n");
    // The conversion knows nothing of sections: headers, keys and values all change case. The
    // result stays usable only because lookups ignore case, which convertedFilesStayReadable
    // checks.
    QTest::newRow("names and keys converted") << B("[main]\r\npropsstr=.Align\r\n[Align]\r\nmem=1\r\n1=Left\r\n") << true
                                              << B("[MAIN]\r\nPROPSSTR=.ALIGN\r\n[ALIGN]\r\nMEM=1\r\n1=LEFT\r\n");
    // The first character is a full-width small letter and takes the bytes of its capital; the
    // second is already that capital and stays.
    QTest::newRow("full-width letters") << QByteArray("\x82\x81\x82\x60\r\n") << true
                                        << QByteArray("\x82\x60\x82\x60\r\n");
    // Only the leading "a" may change. The other bytes must come back exactly as they were,
    // including those that a round trip through decoding could alter.
    QTest::newRow("Japanese and odd bytes keep their bytes") << QByteArray("a\x95\\\xed\x40\x80\xb1\r\n") << true
                                                             << QByteArray("A\x95\\\xed\x40\x80\xb1\r\n");
    // Nothing to convert means nothing to add: no line end is written, unlike for an unfinished
    // last line.
    QTest::newRow("zero bytes stay zero bytes") << QByteArray() << true << QByteArray();
}

void TestDictFiles::convertCase()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, upper);
    QFETCH(QByteArray, after);
    const QString f = file(QStringLiteral("conv.dat"));
    writeBytes(f, before);
    QVERIFY(DictFiles::convertCase(f, upper));
    QCOMPARE(readBytes(f), after);

    const QString missing = file(QStringLiteral("conv-missing.dat"));
    // A missing file counts as success, so a caller can convert a whole set without first checking
    // which files exist.
    QVERIFY(DictFiles::convertCase(missing, upper));
    QVERIFY(!QFile::exists(missing));
}

void TestDictFiles::convertedFilesStayReadable()
{
    const QString f = file(QStringLiteral("Tagprop7.dat"));
    QString names;
    QVERIFY(DictFiles::saveSectionList(f, names, QStringLiteral("Table"), {QStringLiteral("Border")}));
    QVERIFY(DictFiles::convertCase(f, false));
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("TABLE"), f, Reader::Quillon), QStringList{"border"});
    QCOMPARE(DictFiles::readNameList(f, Reader::Lexmend), QStringLiteral(".table"));
    // The next save with the name list held in its old case stays consistent.
    QVERIFY(DictFiles::saveSectionList(f, names, QStringLiteral("Table"), {QStringLiteral("Width")}));
    // The held string is still ".Table" and replaces the converted ".table", while the header
    // stays "[table]" because the section is found without regard to case. Had the lookup been
    // exact, a second section "[Table]" would have been added.
    QCOMPARE(readBytes(f), B("[main]\r\npropsstr=.Table\r\n[table]\r\nmem=1\r\n1=Width\r\n"));
}

void TestDictFiles::failedWritesLeaveFiles()
{
    // A folder standing where the file should be: nothing can replace it.
    const QString f = file(QStringLiteral("blocked.dat"));
    QVERIFY(QDir().mkpath(f));
    QString error;
    QVERIFY(!DictFiles::saveTagList(f, {QStringLiteral("a")}, &error));
    QVERIFY(!error.isEmpty());
    QString names;
    QVERIFY(!DictFiles::saveSectionList(f, names, QStringLiteral("A"), {QStringLiteral("a")}));
    QVERIFY(!DictFiles::IniPutString(QStringLiteral("A"), QStringLiteral("mem"), QStringLiteral("1"), f));
    QVERIFY(QFileInfo(f).isDir());
    QVERIFY(DictFiles::readTagList(f).isEmpty());

    // A missing folder: nothing is created.
    const QString g = file(QStringLiteral("no/dir/Tag1.dat"));
    // The parent folder is missing here and is not created on the caller's behalf, so the save
    // reports failure.
    QVERIFY(!DictFiles::saveTagList(g, {QStringLiteral("a")}));
    QVERIFY(!DictFiles::IniPutString(QStringLiteral("A"), QStringLiteral("mem"), QStringLiteral("1"), g));
    QVERIFY(!QFile::exists(g));
}

void TestDictFiles::garbageNeverCrashes()
{
    // Random bytes, biased to the characters that matter to the parser.
    QRandomGenerator rng(12345);
    // B keeps the zero byte at the end of this alphabet, so files with zero bytes are tried too.
    // The fixed seed above makes the 200 rounds the same in every run, so a failure can be
    // repeated.
    const QByteArray alphabet = B("[]=\r\n \t\"'mem123.\x81\x5b\x5d\x83\x82\xa0\xff\x00");
    const QString f = file(QStringLiteral("garbage.dat"));
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes;
        // The length runs from 0 to 399, so empty files can occur as well.
        const int len = int(rng.bounded(400));
        for (int i = 0; i < len; ++i)
            bytes += alphabet[int(rng.bounded(int(alphabet.size())))];
        writeBytes(f, bytes);
        for (const QString &sec : {QStringLiteral("m"), QStringLiteral(""), QStringLiteral("mem")}) {
            const QStringList l = DictFiles::readSectionList(sec, f, Reader::Quillon);
            QVERIFY(l.size() <= DictFiles::MaxEntries);
        }
        DictFiles::readTagList(f);
        QString names = DictFiles::readNameList(f, Reader::Lexmend);
        // Whatever the file held, a save must succeed and its entry must be found again by the
        // next read, even where the junk contains broken headers or a name list of its own.
        QVERIFY(DictFiles::saveSectionList(f, names, QStringLiteral("S"), {QStringLiteral("v")}));
        QCOMPARE(DictFiles::readSectionList(QStringLiteral("S"), f, Reader::Lexmend), QStringList{"v"});
    }

    // A huge count with two keys: bounded, and the keys that exist are read.
    writeBytes(f, B("[A]\r\nmem=100000\r\n1=a\r\n2=b\r\n"));
    const QStringList l = DictFiles::readSectionList(QStringLiteral("A"), f, Reader::Quillon);
    // The count is limited to MaxEntries before the entries are read, so the list has that length:
    // "a" and "b" first, then "no ent" for the keys that do not exist.
    QCOMPARE(l.size(), qsizetype(DictFiles::MaxEntries));
    QCOMPARE(l.mid(0, 3), (QStringList{"a", "b", "no ent"}));
    // This number does not fit a 32-bit int. It must end at the upper limit too, not wrap round to
    // a negative or small count.
    writeBytes(f, B("[A]\r\nmem=999999999999\r\n1=a\r\n"));
    QCOMPARE(DictFiles::readSectionCount(QStringLiteral("A"), f, Reader::Lexmend), DictFiles::MaxEntries);
}

void TestDictFiles::shippedDictionaries_data()
{
    QTest::addColumn<int>("mode");
    for (int n = 1; n <= 5; ++n)
        QTest::addRow("dictionary %d", n) << n;
}

// The dictionaries we ship: clean Shift_JIS with CR LF, name lists that
// match the sections, counts that match the keys, sections that belong to
// entries of the file they hang from.
void TestDictFiles::shippedDictionaries()
{
    QFETCH(int, mode);
    const QString folder = env.programFolder;
    // The order matters below: index 0 is the tag list, 1 the attribute file and 2 the value file,
    // and the loop over which starts at 1 to skip the plain list.
    const QString files[3] = {DictFiles::tagFile(folder, mode), DictFiles::attributeFile(folder, mode),
                              DictFiles::valueFile(folder, mode)};
    for (const QString &f : files) {
        const QByteArray bytes = readBytes(f);
        QVERIFY2(!bytes.isEmpty(), qPrintable(f));
        QVERIFY2(bytes.endsWith("\r\n"), qPrintable(f));
        // If there are as many CRs as CR LF pairs, no CR stands alone; the next line says the same
        // for LF.
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        // Bytes that do not survive decoding and encoding would be changed by the next save, so
        // the shipped files must come back exactly.
        QCOMPARE(Codec::encode(Codec::decode(bytes)), bytes);
    }

    const QStringList tags = DictFiles::readTagList(files[0]);
    QVERIFY(tags.size() >= 5);
    // A set drops repeats, so equal sizes mean that no tag entry occurs twice in the same
    // spelling.
    QCOMPARE(QSet<QString>(tags.begin(), tags.end()).size(), tags.size());
    for (const QString &t : tags) {
        QVERIFY2(!t.trimmed().isEmpty(), "no empty tag entries");
        QVERIFY2(t.count(u'*') <= 1, qPrintable(t));
    }

    // Filled while the attribute file is read and looked up while the value file is read, so the
    // loop must take the files in that order.
    QSet<QString> attributeNames;   // bare attribute entries, folded
    for (int which = 1; which <= 2; ++which) {
        const QString &f = files[which];
        QByteArray bytes;
        QVERIFY(PrivateProfile::readFile(f, &bytes));
        const PrivateProfile::Document doc(bytes);
        QStringList sections = doc.sectionNames();
        // value(0) returns an empty string for a file without sections, so the check fails there
        // instead of reading past the end. [main] is then left out of the comparison unless it has
        // a mem of its own.
        QCOMPARE(sections.value(0), QStringLiteral("main"));
        // HTML's <main> keeps its list in the section of the name list.
        if (!doc.lookup(QStringLiteral("main"), QStringLiteral("mem"), nullptr))
            sections.removeFirst();
        const QString names = doc.getString(QStringLiteral("main"), QStringLiteral("propsstr"), QString(), 1 << 20);
        // The default given above is an empty string, so a missing list fails here. The leading
        // dot is also what lets mid(1) be split without an empty first name.
        QVERIFY(names.startsWith(u'.'));
        QStringList listed = names.mid(1).split(u'.');
        QStringList present = sections;
        listed.sort();
        present.sort();
        // Sorting makes the order irrelevant, but comparing lists rather than sets still catches a
        // name listed twice, and the spelling must match exactly.
        QCOMPARE(listed, present);
        // Both programs read the whole list, however long.
        QCOMPARE(DictFiles::readNameList(f, Reader::Quillon), names);
        QCOMPARE(DictFiles::readNameList(f, Reader::Lexmend), names);
        for (const QString &sec : sections) {
            const int count = DictFiles::readSectionCount(sec, f, Reader::Quillon);
            QVERIFY2(count > 0, qPrintable(sec));
            // Stricter than the reader: "2.7" would be read as 2 but fails here, since the stored
            // text must be the plain number.
            QCOMPARE(doc.getString(sec, QStringLiteral("mem"), QString()), QString::number(count));
            const QStringList entries = DictFiles::readSectionList(sec, f, Reader::Quillon);
            // Together with the next check this ties the count to the keys: mem=3 without key 3
            // would show "no ent", and mem=2 with a key 3 would be caught by the lookup of count +
            // 1.
            QVERIFY2(!entries.contains(QStringLiteral("no ent")), qPrintable(sec));
            QVERIFY2(!doc.lookup(sec, QString::number(count + 1), nullptr), qPrintable(sec));
            for (const QString &e : entries) {
                QVERIFY2(!e.isEmpty() && e.count(u'*') <= 1, qPrintable(sec + u':' + e));
                // Entries containing an equals sign are left out, so a value section whose
                // attribute appears only in that form fails the last check. Folding lets the value
                // file spell the name in another case.
                if (which == 1 && !e.contains(u'='))
                    attributeNames.insert(e.toCaseFolded());
            }
            // A section of the attribute file must equal a tag entry letter for letter, while
            // value sections are compared with case folded.
            if (which == 1)
                QVERIFY2(tags.contains(sec), qPrintable(sec + QStringLiteral(" is no tag entry")));
            else
                QVERIFY2(attributeNames.contains(sec.toCaseFolded()),
                         qPrintable(sec + QStringLiteral(" is offered by no attribute entry")));
        }
    }
}

// Starts with a core application only, so these tests need no display, unlike those that type into
// windows.
QTEST_GUILESS_MAIN(TestDictFiles)
#include "tst_dictfiles.moc"
