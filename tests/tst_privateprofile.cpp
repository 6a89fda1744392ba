/*
 * Checks reading, editing and cutting of ini text held as Shift_JIS bytes. Most cases are table
 * rows: a data slot fills rows, and the slot of the same name without the suffix runs once per
 * row. The read and write slots put each row through two routes, a Document built from bytes in
 * memory and the PrivateProfile functions working on a real file, and expect the same result from
 * both. Edits are compared as complete files, so an unwanted change to a neighbouring line also
 * fails. Later slots parse what was written again, to show that an accepted name or value can be
 * found afterwards.
 */
#include "platform/Codec.h"
#include "platform/PrivateProfile.h"
#include "testsupport.h"

#include <QDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

using PrivateProfile::Document;

// Byte literal that keeps embedded NULs.
template<size_t N>
static QByteArray B(const char (&s)[N])
{
    // The array length counts the closing NUL that the compiler adds, hence N - 1. Taking the
    // length from the type rather than searching for a NUL lets B("ab\0cd") give five bytes
    // instead of two.
    return QByteArray(s, qsizetype(N - 1));
}

// QTest calls the private slots in the order declared here and feeds each one from the slot with
// the same name plus _data, if there is one. A renamed slot therefore needs its partner renamed
// too. files() has no table and runs once.
class TestPrivateProfile : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void writeThenRead_data();
    void writeThenRead();
    void acceptedNamesReadBack_data();
    void acceptedNamesReadBack();
    void files();
    void cutBytes_data();
    void cutBytes();
};

// Each row streams its values in the order and with the types of the columns. A new row must say
// which buffer size it reads with, because the size decides where a value is cut.
void TestPrivateProfile::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("buffer");
    QTest::addColumn<QString>("expected");

    // Rows that expect this text are the ones where nothing is found. It has to agree with the
    // default that read() passes in.
    const QString def = QStringLiteral("DEF");
    // The size counts bytes and includes room for a closing NUL, so 256 returns at most 255 bytes
    // of value.
    const int n = 256;
    QTest::newRow("plain") << B("[App]\r\nkey=value\r\n") << "App" << "key" << n << "value";
    QTest::newRow("names match without case") << B("[MySec]\r\nMyKey=v\r\n") << "mysec" << "MYKEY" << n << "v";
    // The file holds the capitals Ａ and Ｂ as two bytes each, while the look-up uses the small
    // letters. Folding bytes or ASCII alone would miss the section.
    QTest::newRow("full-width letters fold") << QByteArray("[\x82\x60\x82\x61]\r\nk=v\r\n") << u"ａｂ"_s << "k" << n << "v";
    QTest::newRow("blanks around names and value in file") << B("  [ sec ]  \r\n \t key  =  val  \r\n") << "sec" << "key" << n << "val";
    QTest::newRow("looked-up names trimmed") << B("[sec]\r\nkey=v\r\n") << " sec " << "\tkey " << n << "v";
    QTest::newRow("lone CR ends lines") << B("[s]\rk=1\rj=2") << "s" << "j" << n << "2";
    QTest::newRow("lone LF ends lines") << B("[s]\nk=1\nj=2\n") << "s" << "k" << n << "1";
    QTest::newRow("blank lines ignored") << B("\r\n\r\n[s]\r\n\r\n   \r\nk=1\r\n") << "s" << "k" << n << "1";
    QTest::newRow("text after ] ignored") << B("[s] junk\r\nk=1\r\n") << "s" << "k" << n << "1";
    // The name is everything up to the last bracket, which is what lets a section called a]b exist
    // at all. The row above shows that text after that bracket is dropped.
    QTest::newRow("name runs to the last ]") << B("[a]b]\r\nk=1\r\n") << "a]b" << "k" << n << "1";
    QTest::newRow("[ line without ] is a key line") << B("[s]\r\n[x=2\r\n") << "s" << "[x" << n << "2";
    QTest::newRow("split at the first =") << B("[s]\r\nk=a=b\r\n") << "s" << "k" << n << "a=b";
    QTest::newRow("no inline comment") << B("[s]\r\na=1 ;x\r\n") << "s" << "a" << n << "1 ;x";
    QTest::newRow("empty value is a value") << B("[s]\r\nk=\r\n") << "s" << "k" << n << "";
    QTest::newRow("line without = gives default") << B("[s]\r\nk\r\n") << "s" << "k" << n << def;
    QTest::newRow("missing section") << B("[s]\r\nk=1\r\n") << "t" << "k" << n << def;
    QTest::newRow("missing key") << B("[s]\r\nk=1\r\n") << "s" << "j" << n << def;
    QTest::newRow("empty file") << QByteArray() << "s" << "k" << n << def;
    // The look-up uses an empty section name, and still the line before the first header is not
    // returned.
    QTest::newRow("keys before the first header belong nowhere") << B("k=1\r\n[s]\r\n") << "" << "k" << n << def;
    QTest::newRow("first section wins: its key") << B("[s]\r\na=1\r\n[S]\r\na=2\r\nb=3\r\n") << "s" << "a" << n << "1";
    // [S] equals [s] without regard to case, and the search stops at the first of them. b stands
    // only in the second, so it counts as missing; sections of one name are not merged.
    QTest::newRow("first section wins: later keys unseen") << B("[s]\r\na=1\r\n[S]\r\na=2\r\nb=3\r\n") << "s" << "b" << n << def;
    QTest::newRow("first key wins") << B("[s]\r\na=1\r\nA=2\r\n") << "s" << "a" << n << "1";
    QTest::newRow("double quotes removed") << B("[s]\r\nk=\"x y\"\r\n") << "s" << "k" << n << "x y";
    QTest::newRow("single quotes removed") << B("[s]\r\nk='x'\r\n") << "s" << "k" << n << "x";
    QTest::newRow("quotes keep inner blanks") << B("[s]\r\nk=\" x \"\r\n") << "s" << "k" << n << " x ";
    QTest::newRow("mismatched quotes stay") << B("[s]\r\nk=\"x'\r\n") << "s" << "k" << n << "\"x'";
    // One quote character cannot serve as both the opening and the closing one, so a value of
    // length one is left alone.
    QTest::newRow("lone quote stays") << B("[s]\r\nk=\"\r\n") << "s" << "k" << n << "\"";
    QTest::newRow("value ends at NUL") << B("[s]\r\nk=ab\0cd\r\n") << "s" << "k" << n << "ab";
    QTest::newRow("cut at buffer size") << "[s]\r\nk=" + QByteArray(300, 'x') + "\r\n" << "s" << "k" << n << QString(255, u'x');
    // The value is 254 + 2 = 256 bytes and 255 may be returned. A plain cut would keep the lead
    // byte 0x82 without its trail byte, so the whole character goes and 254 bytes remain.
    QTest::newRow("cut does not split a double-byte character")
        << "[s]\r\nk=" + QByteArray(254, 'x') + "\x82\xa0\r\n" << "s" << "k" << n << QString(254, u'x');
    // Here 253 + 2 = 255 bytes, exactly the limit, so the last character stays whole.
    QTest::newRow("double-byte character that fits")
        << "[s]\r\nk=" + QByteArray(253, 'x') + "\x82\xa0\r\n" << "s" << "k" << n << QString(253, u'x') + u"あ"_s;
    QTest::newRow("small buffer") << B("[s]\r\nk=abcdef\r\n") << "s" << "k" << 4 << "abc";
    // WholeValue lifts the limit: 600 bytes come back, where a size of 256 would give 255.
    QTest::newRow("whole value") << "[s]\r\nk=" + QByteArray(600, 'x') + "\r\n" << "s" << "k"
                                 << PrivateProfile::WholeValue << QString(600, u'x');
    // The trail bytes of 本 and 表 are the ASCII codes of { and the backslash. Names must be taken
    // as characters, not searched byte by byte.
    QTest::newRow("Japanese names and value") << QByteArray("[\x93\xfa\x96{]\r\n\x95\\=\x88\x9f\r\n") << u"日本"_s << u"表"_s << n << u"亜"_s;
    // The second byte of ゾ has the code of ], so the line [ゾ has no closing bracket and is no
    // header. The section a stays open across it, and k=1 belongs to a.
    QTest::newRow("trail byte ] closes no header")
        << QByteArray("[a]\r\n[\x83]\r\nk=1\r\n") << "a" << "k" << n << "1";
    // The same file seen from the other side: since that line opened no section, asking for ゾ
    // gives the default.
    QTest::newRow("trail byte ] header is no section")
        << QByteArray("[a]\r\n[\x83]\r\nk=1\r\n") << u"ゾ"_s << "k" << n << def;
    QTest::newRow("trail byte [ inside a name")
        << QByteArray("[\x83[x]\r\nk=1\r\n") << u"ゼx"_s << "k" << n << "1";
    // Neither byte forms a Shift_JIS character. The expected text comes from Codec itself, so the
    // row asks only that the reader hands on what the decoder makes of such bytes.
    QTest::newRow("undecodable bytes survive") << QByteArray("[s]\r\nk=\x80\xff\r\n") << "s" << "k" << n
                                               << Codec::decode(QByteArray("\x80\xff"));
}

// Runs each row twice, first on the bytes in memory and then through a file, so that the two entry
// points cannot drift apart.
void TestPrivateProfile::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, buffer);
    QFETCH(QString, expected);
    // The default carries two trailing blanks here, yet rows that fall back to it expect DEF. This
    // shows that blanks at the end of a default are dropped; the file route below gets it without
    // blanks.
    QCOMPARE(Document(file).getString(section, key, QStringLiteral("DEF  "), buffer), expected);

    TestEnv env;
    const QString path = env.path(QStringLiteral("t.ini"));
    writeBytes(path, file);
    QCOMPARE(PrivateProfile::getString(section, key, QStringLiteral("DEF"), path, buffer), expected);
}

// The after column is the complete file, not just the changed line. In rows where ok is false it
// equals before: a refused write must not leave a partial edit.
void TestPrivateProfile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("empty file gets section and key") << QByteArray() << "App" << "key" << "value" << true
                                                     << B("[App]\r\nkey=value\r\n");
    // The line "  a = old  " becomes a=new without its old blanks, and it keeps the spelling a
    // although A was asked for. The comment, the blank lines and the last line without a line end
    // stay as they were.
    QTest::newRow("replace in place, rest byte for byte")
        << B("; c\r\n[s]\r\n\r\n  a = old  \r\nb=2\r\n\r\n[t]\r\nx=1") << "s" << "A" << "new" << true
        << B("; c\r\n[s]\r\n\r\na=new\r\nb=2\r\n\r\n[t]\r\nx=1");
    QTest::newRow("replace keeps stored spelling") << B("[Sec]\r\nKey=1\r\n") << "SEC" << "key" << "2" << true
                                                   << B("[Sec]\r\nKey=2\r\n");
    // The key goes in after a=1, before the two blank lines, so these still separate the section
    // from the next header.
    QTest::newRow("new key after the last non-blank line")
        << B("[s]\r\na=1\r\n\r\n\r\n[t]\r\n") << "s" << "b" << "2" << true << B("[s]\r\na=1\r\nb=2\r\n\r\n\r\n[t]\r\n");
    QTest::newRow("new key after a comment line") << B("[s]\r\na=1\r\n;note\r\n\r\n") << "s" << "b" << "2" << true
                                                   << B("[s]\r\na=1\r\n;note\r\nb=2\r\n\r\n");
    QTest::newRow("new key in a section without lines") << B("[s]\r\n[t]\r\n") << "s" << "k" << "v" << true
                                                        << B("[s]\r\nk=v\r\n[t]\r\n");
    // The last line has no end, so one must be added first; otherwise the two entries would run
    // together as a=1b=2.
    QTest::newRow("new key at end of file without line end") << B("[s]\r\na=1") << "s" << "b" << "2" << true
                                                             << B("[s]\r\na=1\r\nb=2\r\n");
    QTest::newRow("new key after header without line end") << B("[s]") << "s" << "b" << "2" << true
                                                           << B("[s]\r\nb=2\r\n");
    QTest::newRow("new section at the end") << B("[s]\r\na=1\r\n") << "t" << "k" << "v" << true
                                            << B("[s]\r\na=1\r\n[t]\r\nk=v\r\n");
    QTest::newRow("new section after trailing blank lines") << B("[s]\r\na=1\r\n\r\n") << "t" << "k" << "v" << true
                                                            << B("[s]\r\na=1\r\n\r\n[t]\r\nk=v\r\n");
    QTest::newRow("new section after last line without line end") << B("[s]\r\na=1") << "t" << "k" << "v" << true
                                                                   << B("[s]\r\na=1\r\n[t]\r\nk=v\r\n");
    QTest::newRow("new section after lines without a section") << B("; only a comment") << "t" << "k" << "v" << true
                                                               << B("; only a comment\r\n[t]\r\nk=v\r\n");
    QTest::newRow("first of two equal sections") << B("[s]\r\na=1\r\n[S]\r\na=2\r\n") << "s" << "a" << "9" << true
                                                 << B("[s]\r\na=9\r\n[S]\r\na=2\r\n");
    QTest::newRow("first of two equal keys") << B("[s]\r\na=1\r\nA=2\r\n") << "s" << "A" << "9" << true
                                             << B("[s]\r\na=9\r\nA=2\r\n");
    // A bare k is not an entry, matching the reader, which gives the default for it. The line is
    // kept and a real entry is added after it.
    QTest::newRow("line without = is not the key") << B("[s]\r\nk\r\n") << "s" << "k" << "v" << true
                                                   << B("[s]\r\nk\r\nk=v\r\n");
    QTest::newRow("empty value") << B("[s]\r\nk=1\r\n") << "s" << "k" << "" << true << B("[s]\r\nk=\r\n");
    // Blanks are stored as given, although a later read trims them.
    QTest::newRow("value keeps its blanks") << B("[s]\r\n") << "s" << "k" << " v " << true << B("[s]\r\nk= v \r\n");
    // A replaced line keeps the line end it had, here a lone LF.
    QTest::newRow("LF file keeps its line ends") << B("[s]\na=1\nb=2\n") << "s" << "a" << "3" << true
                                                 << B("[s]\na=3\nb=2\n");
    // An added line gets CR LF even where the other lines end in a lone CR, so the file then holds
    // both kinds.
    QTest::newRow("lone CR file, new key") << B("[s]\ra=1\r") << "s" << "b" << "2" << true << B("[s]\ra=1\rb=2\r\n");
    QTest::newRow("names trimmed before writing") << QByteArray() << " s " << " k\t" << "v" << true
                                                  << B("[s]\r\nk=v\r\n");
    QTest::newRow("section name with ]") << QByteArray() << "a]b" << "k" << "v" << true << B("[a]b]\r\nk=v\r\n");
    QTest::newRow("Japanese section, key and value") << QByteArray() << u"日本"_s << u"表"_s << u"亜ゾ"_s << true
                                                     << QByteArray("[\x93\xfa\x96{]\r\n\x95\\=\x88\x9f\x83]\r\n");
    // Shift_JIS has no code for the emoji, so it is stored as a decimal character reference:
    // U+1F600 is 128512.
    QTest::newRow("character outside Shift_JIS") << QByteArray() << "s" << "k" << u"a😀"_s << true
                                                 << B("[s]\r\nk=a&#128512;\r\n");
    // The x line holds bytes that a round trip through text could change. Only the new line may be
    // encoded; the neighbours have to be carried over as raw bytes.
    QTest::newRow("other lines' odd bytes untouched")
        << QByteArray("[s]\r\nx=\xed\x40\x80\xff\x83[\r\n") << "s" << "a" << "1" << true
        << QByteArray("[s]\r\nx=\xed\x40\x80\xff\x83[\r\na=1\r\n");
    // Everything from the line break on is dropped and the write still succeeds. Written whole,
    // the value would add a second [t] section with its own b line to the file.
    QTest::newRow("value cut at a line break")
        << B("[s]\r\na=1\r\n[t]\r\nb=2\r\n") << "s" << "a" << "x\r\n[t]\r\nb=evil" << true
        << B("[s]\r\na=x\r\n[t]\r\nb=2\r\n");
    QTest::newRow("value cut at a lone LF") << B("[s]\r\na=1\r\n") << "s" << "a" << "x\ny=2" << true
                                            << B("[s]\r\na=x\r\n");
    // A name with = could not be found again: the line a=b=v splits at the first = and reads as
    // key a with value b=v.
    QTest::newRow("key with = refused") << B("[s]\r\na=1\r\n") << "s" << "a=b" << "v" << false << B("[s]\r\na=1\r\n");
    // A line [t]=v would be parsed as the header of section t, since text after the bracket is
    // ignored, and the lines below it would change section.
    QTest::newRow("key beginning with [ refused") << B("[s]\r\na=1\r\n") << "s" << "[t]" << "v" << false
                                                  << B("[s]\r\na=1\r\n");
    QTest::newRow("key with line break refused") << B("[s]\r\na=1\r\n") << "s" << "a\r\n[t]" << "v" << false
                                                 << B("[s]\r\na=1\r\n");
    // The name is judged after trimming, so two blanks count as empty.
    QTest::newRow("empty key refused") << B("[s]\r\na=1\r\n") << "s" << "  " << "v" << false << B("[s]\r\na=1\r\n");
    QTest::newRow("empty section refused") << B("[s]\r\na=1\r\n") << " " << "a" << "v" << false
                                           << B("[s]\r\na=1\r\n");
    QTest::newRow("section with line break refused") << B("[s]\r\na=1\r\n") << "s]\r\na=2\r\n[x" << "a" << "v" << false
                                                     << B("[s]\r\na=1\r\n");
    // Only a bracket at the start of the line makes a header, so brackets further in are harmless
    // to the parser.
    QTest::newRow("key with [ inside is fine") << QByteArray() << "s" << "a[1]" << "v" << true
                                               << B("[s]\r\na[1]=v\r\n");
    QTest::newRow("value with [ and ] is fine") << QByteArray() << "s" << "k" << "[x]" << true << B("[s]\r\nk=[x]\r\n");
    // A name ending in a byte that did not decode: as a lone lead byte it
    // would swallow the "]" after it.
    const QChar lone98(0xDC98), lone80(0xDC80);
    // U+DC98 stands for the undecoded byte 0x98. Written as a header, 0x98 and the following ]
    // would pair up as one double-byte character, and the header would have no end.
    QTest::newRow("new section ending in a lone lead byte refused")
        << B("[s]\r\na=1\r\n") << QString(u'A') + lone98 << "mem" << "1" << false << B("[s]\r\na=1\r\n");
    QTest::newRow("new section ending in another undecodable byte refused")
        << B("[s]\r\na=1\r\n") << QString(u'A') + lone80 << "mem" << "1" << false << B("[s]\r\na=1\r\n");
    // Trimming comes first, so a blank at the end cannot hide the undecodable byte from the check.
    QTest::newRow("new section ending in one, blanks after it, refused")
        << B("[s]\r\na=1\r\n") << QString(u'A') + lone98 + u' ' << "mem" << "1" << false << B("[s]\r\na=1\r\n");
    QTest::newRow("new key ending in a lone lead byte refused")
        << B("[s]\r\na=1\r\n") << "s" << QString(u'k') + lone98 << "1" << false << B("[s]\r\na=1\r\n");
    // The byte is followed by A here, not by the closing bracket. The expected literal is split in
    // two because \x80A would be read as one longer hex escape.
    QTest::newRow("undecodable byte inside a section name is fine")
        << B("[s]\r\na=1\r\n") << QString(lone80) + u'A' << "k" << "v" << true
        << QByteArray("[s]\r\na=1\r\n[\x80" "A]\r\nk=v\r\n");
    // The refusal concerns names that would have to be written. This header is already in the file
    // and only a line for j is added.
    QTest::newRow("existing section ending in an undecodable byte takes a key")
        << QByteArray("[A\x80]\r\nk=1\r\n") << QString(u'A') + lone80 << "j" << "v" << true
        << QByteArray("[A\x80]\r\nk=1\r\nj=v\r\n");
}

// Edits once in memory and once on disk. The first comparison of bytes() comes before the edit, so
// a loss in parsing is told apart from a loss in writing.
void TestPrivateProfile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(QByteArray, after);

    Document doc(before);
    QCOMPARE(doc.bytes(), before);   // parsing alone changes nothing
    QCOMPARE(doc.setString(section, key, value), ok);
    QCOMPARE(doc.bytes(), after);

    TestEnv env;
    const QString path = env.path(QStringLiteral("t.ini"));
    writeBytes(path, before);
    QCOMPARE(PrivateProfile::writeString(section, key, value, path), ok);
    QCOMPARE(readBytes(path), after);
}

// The readBack column differs from value where storing or reading alters the text, for instance a
// cut at a line break, trimmed blanks or removed quotes.
void TestPrivateProfile::writeThenRead_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("readBack");

    // The sections main and A double as neighbours: writeThenRead() looks them up after the edit.
    // Changing an entry here means changing those checks.
    const QByteArray file = B("[main]\r\npropsstr=.A\r\n[A]\r\nmem=1\r\n1=x\r\n");
    QTest::newRow("plain") << file << "A" << "2" << "y" << "y";
    QTest::newRow("section with ]") << file << "a]b" << "k" << "v" << "v";
    QTest::newRow("section with [") << file << "[a" << "k" << "v" << "v";
    QTest::newRow("Japanese") << file << u"日本語]"_s << u"表"_s << u"ゾ表"_s << u"ゾ表"_s;
    QTest::newRow("value with =") << file << "A" << "1" << "a=b" << "a=b";
    QTest::newRow("value with line break reads first line") << file << "A" << "1" << "x\r\ny" << "x";
    QTest::newRow("value with blanks is trimmed on read") << file << "A" << "1" << "  x " << "x";
    QTest::newRow("quoted value loses quotes on read") << file << "A" << "1" << "\"x\"" << "x";
    // The read passes no size, so this row also fixes the default limit of 255 bytes.
    QTest::newRow("300 bytes read back as 255") << file << "A" << "1" << QString(300, u'v') << QString(255, u'v');
    QTest::newRow("lower-case names find upper-case ones") << file << "a" << "MEM" << "2" << "2";
}

// Reads from a second Document built from the bytes of the first, so the answer depends on what
// would be saved and not on state left in the edited object.
void TestPrivateProfile::writeThenRead()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, readBack);

    Document doc(before);
    QVERIFY(doc.setString(section, key, value));
    const Document again(doc.bytes());
    QCOMPARE(again.getString(section, key, QStringLiteral("none")), readBack);
    // Neighbours unchanged.
    QCOMPARE(again.getString(QStringLiteral("main"), QStringLiteral("propsstr"), QString()),
             QStringLiteral(".A"));
    // Rows that write to A, in either case, may replace the entry 1=x on purpose, so the check is
    // left out for them.
    if (section != QLatin1String("A") && section != QLatin1String("a"))
        QCOMPARE(again.getString(QStringLiteral("A"), QStringLiteral("1"), QString()), QStringLiteral("x"));
}

// Every byte that does not decode, placed in a section or key name: the
// writer either refuses (the file stays byte for byte) or the written value
// reads back, and every other entry still reads as before.
void TestPrivateProfile::acceptedNamesReadBack_data()
{
    // The placeholder lets one row cover every undecodable byte. None of the names may contain a
    // percent sign of its own, since each one is replaced.
    QTest::addColumn<QString>("section");   // "%" stands for the undecodable byte
    QTest::addColumn<QString>("key");
    QTest::newRow("section ends in it") << "A%" << "mem";
    QTest::newRow("section is only it") << "%" << "mem";
    QTest::newRow("section begins with it") << "%A" << "mem";
    QTest::newRow("section has it before a ]") << "A%]x" << "mem";
    QTest::newRow("key ends in it") << "new" << "k%";
    QTest::newRow("key begins with it") << "new" << "%k";
    QTest::newRow("key ends in it, existing section") << "main" << "k%";
}

// Tries one name pattern with every byte from 0x80 up that does not decode, then compares the
// number of accepted writes with what the pattern allows.
void TestPrivateProfile::acceptedNamesReadBack()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    const QByteArray before = B("[main]\r\npropsstr=.A\r\n[A]\r\nmem=1\r\n1=x\r\n");
    TestEnv env;
    const QString path = env.path(QStringLiteral("t.ini"));
    int accepted = 0, undecodable = 0;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        // An undecoded byte is represented by the lone surrogate U+DC00 plus its value, so 0x98
        // becomes U+DC98. Comparing this with the decoder's answer picks out the bytes to test.
        const QString one(QChar(0xDC00 + byte));
        if (Codec::decode(QByteArray(1, char(byte))) != one)
            continue;   // a half-width katakana: it decodes
        // Half-width katakana take 0xA1 to 0xDF, 63 of the 128 high bytes, which leaves at most
        // 65. The count is checked against a floor of 60 below, so a loop that skipped nearly
        // everything could not pass.
        ++undecodable;
        const QString sec = QString(section).replace(u'%', one);
        const QString k = QString(key).replace(u'%', one);
        const QString at = QStringLiteral("byte %1").arg(byte, 2, 16);
        // The file is put back for each byte. Otherwise sections accepted earlier would pile up
        // and upset the section count.
        writeBytes(path, before);
        const bool ok = PrivateProfile::writeString(sec, k, QStringLiteral("written"), path);
        const Document after(readBytes(path));
        if (!ok) {
            // A refusal has to leave the file exactly as it was; the look-ups below make sense
            // only after an accepted write.
            QVERIFY2(readBytes(path) == before, qPrintable(at));
            continue;
        }
        ++accepted;
        QVERIFY2(after.getString(sec, k, QStringLiteral("none")) == QStringLiteral("written"), qPrintable(at));
        QVERIFY2(after.getString(QStringLiteral("main"), QStringLiteral("propsstr"), QString()) == QStringLiteral(".A"),
                 qPrintable(at));
        QVERIFY2(after.getString(QStringLiteral("A"), QStringLiteral("mem"), QString()) == QStringLiteral("1"),
                 qPrintable(at));
        QVERIFY2(after.getString(QStringLiteral("A"), QStringLiteral("1"), QString()) == QStringLiteral("x"),
                 qPrintable(at));
        // The written section is a section of its own, not lines of another.
        const int sections = Document(before).hasSection(sec) ? 2 : 3;
        // The start file has two sections. Writing to main keeps two, and a new name makes three.
        // Another number would mean that a header was swallowed or an extra one appeared.
        QVERIFY2(after.sectionNames().size() == sections, qPrintable(at));
    }
    // A name ending in the byte is always refused; one holding it elsewhere
    // is taken whenever it reads back.
    QVERIFY(undecodable > 60);
    // Position alone decides: A%]x holds the byte before a bracket but ends in x, so it is
    // accepted for each tested byte, while A% is accepted for none.
    const bool endsInIt = section.endsWith(u'%') || key.endsWith(u'%');
    QCOMPARE(accepted, endsInIt ? 0 : undecodable);
}

// Covers what the tables cannot: a missing file, several writes to one path, leftovers in the
// folder, and paths that cannot be written.
void TestPrivateProfile::files()
{
    TestEnv env;
    const QString path = env.path(QStringLiteral("new.ini"));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(PrivateProfile::getString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("no ent"), path),
             QStringLiteral("no ent"));
    QVERIFY2(!QFile::exists(path), "reading never creates a file");

    QVERIFY(PrivateProfile::writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("1"), path));
    QVERIFY(PrivateProfile::writeString(QStringLiteral("t"), QStringLiteral("k"), QStringLiteral("2"), path));
    QVERIFY(PrivateProfile::writeString(QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("3"), path));
    // The third write asked for S and came after t existed. It still landed in the first section,
    // before [t], and created no section of its own.
    QCOMPARE(readBytes(path), B("[s]\r\nk=1\r\nj=3\r\n[t]\r\nk=2\r\n"));

    // Only temporary files of our own making could appear; none may be left.
    QCOMPARE(QDir(env.root.path()).entryList(QDir::Files), QStringList{QStringLiteral("new.ini")});

    // A folder is no file: reads give the default, writes fail.
    const QString folder = env.programFolder;
    QCOMPARE(PrivateProfile::getString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("d"), folder),
             QStringLiteral("d"));
    QString error;
    // The optional last argument receives a message on failure; the test asks only that there is
    // one, not for its wording.
    QVERIFY(!PrivateProfile::writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"), folder, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(folder).isDir());

    // A missing folder: the write fails and creates nothing.
    const QString nowhere = env.path(QStringLiteral("no/such/dir/x.ini"));
    QVERIFY(!PrivateProfile::writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"), nowhere));
    QVERIFY(!QFile::exists(nowhere));
}

// The limit is in bytes and has no room for a NUL in it: "abc" with a limit of 3 comes back whole,
// unlike the buffer sizes in read_data().
void TestPrivateProfile::cutBytes_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<int>("max");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("fits") << QByteArray("abc") << 3 << QByteArray("abc");
    QTest::newRow("ASCII cut") << QByteArray("abcd") << 3 << QByteArray("abc");
    // The third byte is the first half of あ, so the result is one byte shorter than the limit
    // allows.
    QTest::newRow("lead byte at the cut dropped") << QByteArray("ab\x82\xa0") << 3 << QByteArray("ab");
    // Two characters of two bytes each: the first ends at 2 and the second would end at 4, past
    // the limit of 3. Their trail bytes look like brackets, so byte kinds are known only by
    // walking from the start.
    QTest::newRow("trail byte [ counted with its lead") << QByteArray("\x83[\x83]x") << 3 << QByteArray("\x83[");
    QTest::newRow("half-width katakana is one byte") << QByteArray("\xb1\xb2\xb3") << 2 << QByteArray("\xb1\xb2");
    // The text ends after 0x82, so there is no pair to keep together and the byte is not dropped.
    QTest::newRow("lead byte without trail is one byte") << QByteArray("a\x82") << 2 << QByteArray("a\x82");
    QTest::newRow("zero") << QByteArray("abc") << 0 << QByteArray();
}

void TestPrivateProfile::cutBytes()
{
    QFETCH(QByteArray, in);
    QFETCH(int, max);
    QFETCH(QByteArray, out);
    QCOMPARE(PrivateProfile::cutBytes(in, max), out);
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included below because the class with Q_OBJECT lives in this source file.
QTEST_GUILESS_MAIN(TestPrivateProfile)
#include "tst_privateprofile.moc"
