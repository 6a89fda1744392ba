// The Shift_JIS (cp932) codec, checked on bytes.
#include "platform/Codec.h"
#include "testsupport.h"

#include <QTest>
#include <thread>
#include <vector>

static QString u16(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t c : units)
        s += QChar(c);
    return s;
}

// fromHex() skips characters that are not hex digits, so a typo in a row changes the data without
// an error.
static QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

// Sets the bytes by index so that either may be 0x00; a C string would end there.
static QByteArray twoBytes(int a, int b)
{
    QByteArray pair(2, '\0');
    pair[0] = char(a);
    pair[1] = char(b);
    return pair;
}

class TestCodec : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void everySingleByteRoundTrips();
    void asciiIsAsciiBothWays();
    void everyByteTwoByteSequenceRoundTrips();
    void duplicateCodesEncodeToMicrosoftChoice();
    void encodedLength_data();
    void encodedLength();
    void largePageRoundTrips();
    void threadsEachGetTheirOwnConverter();
};

void TestCodec::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // What encoding the text gives back; empty: the same bytes.
    QTest::addColumn<QByteArray>("back");

    QTest::newRow("5C is backslash, not yen") << hex("5c") << u16({0x5C}) << QByteArray();
    QTest::newRow("7E is tilde, not overline") << hex("7e") << u16({0x7E}) << QByteArray();
    QTest::newRow("1A 1C 7F stay ASCII controls") << hex("1a1c7f") << u16({0x1A, 0x1C, 0x7F}) << QByteArray();
    QTest::newRow("NUL") << hex("00") << u16({0x00}) << QByteArray();
    QTest::newRow("81 60 is fullwidth tilde") << hex("8160") << u16({0xFF5E}) << QByteArray();
    QTest::newRow("81 5F is fullwidth backslash") << hex("815f") << u16({0xFF3C}) << QByteArray();
    QTest::newRow("82 A0 hiragana a") << hex("82a0") << QStringLiteral("あ") << QByteArray();
    QTest::newRow("87 40 circled one (NEC)") << hex("8740") << QStringLiteral("①") << QByteArray();
    QTest::newRow("87 54 roman one (NEC)") << hex("8754") << u16({0x2160}) << QByteArray();
    QTest::newRow("FA 40 small roman one (IBM)") << hex("fa40") << u16({0x2170}) << QByteArray();
    QTest::newRow("FA 5C IBM kanji") << hex("fa5c") << u16({0x7E8A}) << QByteArray();
    // The one row with other bytes coming back: ED 40 and FA 5C both mean U+7E8A, and encode()
    // chooses FA 5C.
    QTest::newRow("ED 40 NEC-selected IBM kanji") << hex("ed40") << u16({0x7E8A}) << hex("fa5c");
    QTest::newRow("F0 40 user-defined area") << hex("f040") << u16({0xE000}) << QByteArray();
    // F0 40 to F9 FC is 10 lead bytes with 188 trail bytes each, 1880 codes, so the last one is
    // 0xE000 + 1879 = 0xE757.
    QTest::newRow("F9 FC end of user-defined area") << hex("f9fc") << u16({0xE757}) << QByteArray();
    QTest::newRow("B1 half-width katakana") << hex("b1") << u16({0xFF71}) << QByteArray();
    QTest::newRow("A1 DF half-width ends") << hex("a1df") << u16({0xFF61, 0xFF9F}) << QByteArray();
    // 3C cannot be a trail byte, so only 81 is escaped and the '<' stays markup; swallowing it
    // would destroy the tag it opens.
    QTest::newRow("81 3C invalid trail keeps <") << hex("813c") << u16({0xDC81, '<'}) << QByteArray();
    QTest::newRow("81 0A invalid trail keeps LF") << hex("810a") << u16({0xDC81, '\n'}) << QByteArray();
    QTest::newRow("81 1A invalid trail keeps 1A") << hex("811a") << u16({0xDC81, 0x1A}) << QByteArray();
    QTest::newRow("81 7F invalid trail keeps 7F") << hex("817f") << u16({0xDC81, 0x7F}) << QByteArray();
    QTest::newRow("85 40 unassigned pair keeps @") << hex("8540") << u16({0xDC85, '@'}) << QByteArray();
    QTest::newRow("85 B1 unassigned pair keeps katakana") << hex("85b1") << u16({0xDC85, 0xFF71}) << QByteArray();
    // Both bytes of the unassigned pair are escaped, and 81 does not start a new pair: reading on
    // from it would turn 81 60 into U+FF5E.
    QTest::newRow("85 81 unassigned pair of lead bytes") << hex("858160") << u16({0xDC85, 0xDC81, '`'}) << QByteArray();
    QTest::newRow("lone lead byte at end") << hex("4181") << u16({'A', 0xDC81}) << QByteArray();
    QTest::newRow("lone lead byte E0 at end") << hex("e0") << u16({0xDCE0}) << QByteArray();
    QTest::newRow("80 A0 FD FE FF are not cp932") << hex("80a0fdfeff")
                                                    << u16({0xDC80, 0xDCA0, 0xDCFD, 0xDCFE, 0xDCFF}) << QByteArray();
    QTest::newRow("tag around Japanese, CR LF kept") << hex("3c703e82a082a23c2f703e0d0a")
                                                     << QStringLiteral("<p>あい</p>\r\n") << QByteArray();
}

void TestCodec::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, back);
    const QString got = Codec::decode(bytes);
    QCOMPARE(got, text);
    QCOMPARE(Codec::encode(got), back.isEmpty() ? bytes : back);
}

void TestCodec::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("backslash") << u16({0x5C}) << hex("5c");
    QTest::newRow("tilde") << u16({0x7E}) << hex("7e");
    QTest::newRow("controls 1A 1C 7F") << u16({0x1A, 0x1C, 0x7F}) << hex("1a1c7f");
    QTest::newRow("controls between Japanese") << u16({0x3042, 0x1A, 0x3044, 0x7F, 0x3042}) << hex("82a01a82a27f82a0");
    QTest::newRow("fullwidth tilde") << u16({0xFF5E}) << hex("8160");
    QTest::newRow("circled one") << QStringLiteral("①") << hex("8740");
    QTest::newRow("roman one goes to NEC row") << u16({0x2160}) << hex("8754");
    QTest::newRow("IBM kanji goes to FA-FC rows") << u16({0x7E8A}) << hex("fa5c");
    QTest::newRow("not sign goes to JIS row") << u16({0xFFE2}) << hex("81ca");
    QTest::newRow("because goes to JIS row") << u16({0x2235}) << hex("81e6");
    QTest::newRow("private use to user-defined area") << u16({0xE000}) << hex("f040");
    QTest::newRow("half-width katakana") << QStringLiteral("ｱｲ") << hex("b1b2");
    QTest::newRow("emoji as one reference") << QStringLiteral("😀") << QByteArray("&#128512;");
    QTest::newRow("emoji between text") << QStringLiteral("a😀b") << QByteArray("a&#128512;b");
    // Alone, DC80 is the escape for byte 80. After a high surrogate it is the lower half of
    // U+1F480, so pairs must be recognised before escapes; 0x1F480 is 128128.
    QTest::newRow("emoji with low surrogate DC80 is no escape")
        << u16({0xD83D, 0xDC80}) << QByteArray("&#128128;");
    QTest::newRow("emoji before a swapped control") << u16({0xD83D, 0xDE00, 0x7F}) << QByteArray("&#128512;\x7f");
    // Byte 5C means backslash here, so a best fit for the yen sign would change the text; it goes
    // out as its number, 0xA5 = 165.
    QTest::newRow("yen sign is not 5C") << u16({0xA5}) << QByteArray("&#165;");
    QTest::newRow("overline is not 7E") << u16({0x203E}) << QByteArray("&#8254;");
    QTest::newRow("copyright, no best fit") << u16({0xA9}) << QByteArray("&#169;");
    QTest::newRow("euro") << u16({0x20AC}) << QByteArray("&#8364;");
    QTest::newRow("wave dash U+301C has no cp932 code") << u16({0x301C}) << QByteArray("&#12316;");
    QTest::newRow("escapes give their bytes") << u16({0xDC80, 0xDC81, 0xDCFF}) << hex("8081ff");
    QTest::newRow("escape then <") << u16({0xDC81, '<'}) << hex("813c");
    QTest::newRow("lone high surrogate as reference") << u16({'a', 0xD83D, 'b'}) << QByteArray("a&#55357;b");
    QTest::newRow("lone high surrogate before escape") << u16({0xD83D, 0x1A}) << QByteArray("&#55357;\x1a");
    // Escapes begin at DC80, since bytes below 80 decode as ASCII. DC00 is therefore just a lone
    // surrogate, written as its number.
    QTest::newRow("low surrogate outside escapes") << u16({0xDC00}) << QByteArray("&#56320;");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestCodec::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Codec::encode(text), bytes);
}

void TestCodec::everySingleByteRoundTrips()
{
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        const QString t = Codec::decode(one);
        QCOMPARE(t.size(), 1);
        // A1 to DF map in a row: B1 gives 0xFF61 + 0x10 = 0xFF71. Other bytes from 80 up, lone
        // lead bytes included, give their escape, such as 81 to 0xDC81. The text for bytes below
        // 80 is checked in the next test.
        if (b >= 0xA1 && b <= 0xDF)
            QCOMPARE(t.at(0).unicode(), char16_t(0xFF61 + b - 0xA1));
        else if (b >= 0x80)
            QCOMPARE(t.at(0).unicode(), char16_t(0xDC00 + b));
        QCOMPARE(Codec::encode(t), one);
    }
}

void TestCodec::asciiIsAsciiBothWays()
{
    // Alone, after a double-byte character, and after an escape.
    for (int b = 0; b < 0x80; ++b) {
        // FF is no lead byte, so it is escaped by itself and the second b still stands alone;
        // after a lead byte such as 81, b could be read as the trail.
        const QByteArray in = hex("82a0") + char(b) + hex("ff") + char(b);
        const QString want = QStringLiteral("あ") + QChar(b) + QChar(0xDCFF) + QChar(b);
        QCOMPARE(Codec::decode(in), want);
        QCOMPARE(Codec::encode(want), in);
        QCOMPARE(Codec::decode(QByteArray(1, char(b))), QString(QChar(b)));
        QCOMPARE(Codec::encode(QString(QChar(b))), QByteArray(1, char(b)));
    }
}

// Pairs that cp932 maps to a character that Microsoft encodes elsewhere.
static bool isDuplicateCode(const QByteArray &pair, const QString &decoded)
{
    // ED 40 gives U+7E8A, which encodes to FA 5C, so it counts as a duplicate. The size check
    // drops pairs that decode to two units, such as 85 40 or two half-width katakana.
    return decoded.size() == 1 && Codec::encode(decoded) != pair;
}

void TestCodec::everyByteTwoByteSequenceRoundTrips()
{
    int characters = 0;
    int duplicates = 0;
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const QByteArray pair = twoBytes(a, b);
            const QString t = Codec::decode(pair);
            QVERIFY(!t.isEmpty());
            const bool lead = (a >= 0x81 && a <= 0x9F) || (a >= 0xE0 && a <= 0xFC);
            // Counts a pair only when it starts with a lead byte and was read as one real
            // character; an escape is a single unit too and must not raise the total.
            if (lead && t.size() == 1 && !(t.at(0).unicode() >= 0xDC80 && t.at(0).unicode() <= 0xDCFF)) {
                ++characters;
                if (isDuplicateCode(pair, t)) {
                    ++duplicates;
                    // A second code cannot pass the byte comparison below. Pairs that do not
                    // decode still go through it, so their escapes are checked as well.
                    continue;
                }
            }
            if (Codec::encode(t) != pair)
                QFAIL(qPrintable(QStringLiteral("%1 %2 does not round-trip").arg(a, 2, 16).arg(b, 2, 16)));
        }
    }
    // cp932's double-byte table: JIS X 0208, NEC and IBM extensions and the
    // user-defined area; 398 of them are second codes of a character.
    QCOMPARE(characters, 9604);
    QCOMPARE(duplicates, 398);
}

void TestCodec::duplicateCodesEncodeToMicrosoftChoice()
{
    int seen = 0;
    // The range runs through A0 to DF, which are no lead bytes. Pairs starting there decode to two
    // units, so isDuplicateCode() passes over them.
    for (int a = 0x81; a <= 0xFC; ++a) {
        for (int b = 0x40; b <= 0xFC; ++b) {
            const QByteArray pair = twoBytes(a, b);
            const QString t = Codec::decode(pair);
            if (!isDuplicateCode(pair, t))
                continue;
            ++seen;
            const QByteArray enc = Codec::encode(t);
            // The chosen code must be a pair that decodes to the same character: saving such a
            // page may change its bytes but not its text.
            QCOMPARE(enc.size(), 2);
            QCOMPARE(Codec::decode(enc), t);
            // Where char is signed, ED would read as -19 and never equal 0xED, hence uchar. As an
            // example of the lower code winning, 87 9A and 81 E6 both mean U+2235 and encode()
            // gives 81 E6.
            const auto lead = uchar(pair[0]);
            // NEC-selected IBM rows (ED, EE) go to IBM rows or JIS; the IBM
            // and NEC row 13 duplicates go to the lower code.
            if (lead == 0xED || lead == 0xEE)
                QVERIFY(uchar(enc[0]) == 0xFA || uchar(enc[0]) == 0xFB || uchar(enc[0]) == 0xFC
                        || uchar(enc[0]) == 0x81 || uchar(enc[0]) == 0x87);
            else
                QVERIFY(enc < pair);
        }
    }
    // If no duplicate were found, the loop would have checked nothing and the test would still
    // pass.
    QVERIFY(seen > 0);
}

void TestCodec::encodedLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ASCII") << QStringLiteral("/home/a.htm") << 11;
    QTest::newRow("double-byte") << QStringLiteral("ページ") << 6;
    QTest::newRow("half-width katakana") << QStringLiteral("ﾍﾟｰｼﾞ") << 5;
    QTest::newRow("escape is one byte") << u16({0xDC81, 'a'}) << 2;
    // The length is in encoded bytes, not UTF-16 units: the emoji is two units, but its reference
    // &#128512; takes 9 bytes.
    QTest::newRow("emoji as reference") << QStringLiteral("😀") << 9;
    // 2 bytes for "a/", 4 for the two kanji and 4 for ".htm".
    QTest::newRow("mixed") << QStringLiteral("a/文書.htm") << 10;
}

void TestCodec::encodedLength()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QCOMPARE(Codec::encodedLength(text), length);
    QCOMPARE(Codec::encodedLength(text), int(Codec::encode(text).size()));
}

static QByteArray largePage()
{
    // About 5 MB of Japanese HTML with a few bytes that do not decode.
    const QByteArray line = hex("3c703e82a082a282a482a682a83c2f703e") + "<a href=\"x.htm\">" + hex("8740b1") + "</a>"
        + hex("85408160") + "\r\n";
    QByteArray page;
    // A line is 46 bytes and decodes to 39 units. The loop stops at the first size of at least
    // 5,242,880, which is 113,976 lines or 5,242,896 bytes; the extra line.size() covers that
    // overshoot without another allocation.
    page.reserve(5 * 1024 * 1024 + line.size());
    while (page.size() < 5 * 1024 * 1024)
        page += line;
    // A lead byte with nothing after it, so the decoded text has to end in the escape 0xDC81.
    return page + hex("81");
}

void TestCodec::largePageRoundTrips()
{
    const QByteArray page = largePage();
    const QString text = Codec::decode(page);
    QVERIFY(text.size() < page.size());
    QVERIFY(text.endsWith(QChar(0xDC81)));
    QCOMPARE(Codec::encode(text), page);
}

void TestCodec::threadsEachGetTheirOwnConverter()
{
    // 200000 is 4347 lines of 46 bytes plus 38, a cut inside "</a>" that splits no pair. A cut
    // after a lead byte would let it take the added 82 as its trail.
    const QByteArray page = largePage().left(200000) + hex("82a0");
    const QString want = Codec::decode(page);
    // int rather than bool: std::vector<bool> packs its elements into shared words, so threads
    // writing different elements would race.
    std::vector<int> ok(4, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            // The outcome is stored and compared after the threads end, because a failing QCOMPARE
            // in here would return from the lambda only.
            bool good = true;
            for (int k = 0; k < 10; ++k)
                good = good && Codec::decode(page) == want && Codec::encode(want) == page;
            ok[i] = good ? 1 : 0;
        });
    // The threads use page, want and ok by reference, so they must end before ok is read and the
    // locals go. Destroying a std::thread that was not joined would end the process.
    for (auto &t : threads)
        t.join();
    QCOMPARE(ok, std::vector<int>(4, 1));
}

QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
