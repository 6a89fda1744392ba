// Page files in their own encoding: which encoding a page is read in, the
// text it shows, and the bytes written back: unedited pages byte for byte,
// an edit changing only the edited stretch.
#include "platform/PageText.h"
#include "platform/SrcBox.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

// 日本語 and the single characters 本 and 山 in each encoding.
const QByteArray sjisNihongo = hex("93fa967b8cea");
const QByteArray eucNihongo = hex("c6fccbdcb8ec");
const QByteArray utf8Nihongo = hex("e697a5e69cace8aa9e");
const QByteArray jisNihongo = hex("1b2442467c4b5c386c1b2842");

} // namespace

class TestPageText : public QObject
{
    Q_OBJECT

private slots:
    void detection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("label");
        const QByteArray meta = "<meta charset=\"utf-8\">";
        QTest::newRow("UTF-8 BOM wins over a declaration")
            << hex("efbbbf") + "<meta charset=\"shift_jis\">" + utf8Nihongo << "UTF-8 (BOM)";
        QTest::newRow("UTF-16LE BOM") << hex("fffe3c00") << "UTF-16LE (BOM)";
        QTest::newRow("UTF-16BE BOM") << hex("feff003c") << "UTF-16BE (BOM)";
        QTest::newRow("meta charset, no quotes") << QByteArray("<META CHARSET=EUC-JP>") + eucNihongo << "EUC-JP";
        QTest::newRow("http-equiv content-type")
            << QByteArray("<meta http-equiv='Content-Type' content='text/html; charset=iso-2022-jp'>") + jisNihongo
            << "ISO-2022-JP";
        QTest::newRow("content without the pragma is no declaration")
            << QByteArray("<meta content=\"text/html; charset=euc-jp\">") + sjisNihongo << "Shift_JIS";
        QTest::newRow("declaration inside a comment is skipped")
            << QByteArray("<!-- <meta charset=\"euc-jp\"> -->") + sjisNihongo << "Shift_JIS";
        QTest::newRow("unknown label, then a known one")
            << QByteArray("<meta charset=\"no-such\"><meta charset=\"utf-8\">") << "UTF-8";
        QTest::newRow("UTF-16 declared without a BOM reads as UTF-8")
            << QByteArray("<meta charset=\"utf-16\">") + utf8Nihongo << "UTF-8";
        QTest::newRow("Windows-31J is Shift_JIS") << QByteArray("<meta charset=\"windows-31j\">") << "Shift_JIS";
        QTest::newRow("declaration after 1024 bytes is not seen")
            << QByteArray(1020, ' ') + meta + sjisNihongo << "Shift_JIS";
        QTest::newRow("declaration cut at 1024 bytes is not seen")
            << QByteArray(1010, ' ') + meta + sjisNihongo << "Shift_JIS";
        QTest::newRow("undeclared valid UTF-8") << QByteArray("<p>") + utf8Nihongo << "UTF-8";
        QTest::newRow("undeclared Shift_JIS") << QByteArray("<p>") + sjisNihongo << "Shift_JIS";
        QTest::newRow("ASCII only stays Shift_JIS") << QByteArray("<p>abc</p>") << "Shift_JIS";
        QTest::newRow("UTF-8 with one bad byte and no declaration")
            << QByteArray("<p>") + utf8Nihongo + "\xff" << "Shift_JIS";
        QTest::newRow("attribute values in quotes hide markup")
            << QByteArray("<div title=\"<meta charset=euc-jp>\"><meta charset=utf-8>") << "UTF-8";
    }
    void detection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, label);
        QCOMPARE(PageText::fromBytes(bytes).encodingLabel(), label);
    }

    // Each row: a page file, the encoding it must be read in, the text it
    // shows, and one edit: the text stretch editFrom becomes editTo, which
    // must turn the bytes bytesFrom (first found at or after "<p>") into
    // bytesTo and leave every other byte as it was.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("editFrom");
        QTest::addColumn<QString>("editTo");
        QTest::addColumn<QByteArray>("bytesFrom");
        QTest::addColumn<QByteArray>("bytesTo");
        const QString nihongo = QStringLiteral("日本語");
        const QString hon = QStringLiteral("本");
        const QString yama = QStringLiteral("山");

        QTest::newRow("UTF-8 with BOM")
            << hex("efbbbf") + "<p>" + utf8Nihongo + "</p>\r\n" << "UTF-8 (BOM)"
            << "<p>" + nihongo + "</p>\r\n" << hon << yama << hex("e69cac") << hex("e5b1b1");
        QTest::newRow("UTF-8 with meta charset, no final break")
            << "<meta charset=\"utf-8\">\r\n<p>" + utf8Nihongo + "</p>" << "UTF-8"
            << "<meta charset=\"utf-8\">\r\n<p>" + nihongo + "</p>" << hon << yama << hex("e69cac") << hex("e5b1b1");
        QTest::newRow("UTF-8 without declaration, LF breaks")
            << "<p>" + utf8Nihongo + "</p>\n<p>x</p>\n" << "UTF-8"
            << "<p>" + nihongo + "</p>\r\n<p>x</p>\r\n" << hon << yama << hex("e69cac") << hex("e5b1b1");
        QTest::newRow("UTF-8 with an invalid byte")
            << "<meta charset=utf-8><p>" + utf8Nihongo + "\xff</p>" << "UTF-8"
            << "<meta charset=utf-8><p>" + nihongo + QChar(0xDCFF) + "</p>" << hon << yama << hex("e69cac") << hex("e5b1b1");
        QTest::newRow("UTF-8: characters outside the BMP")
            << QByteArray("<meta charset=utf-8><p>") + hex("f09f9880") + "x</p>" << "UTF-8"
            << QStringLiteral("<meta charset=utf-8><p>😀x</p>") << "x" << QStringLiteral("𠮷")
            << QByteArray("x") << hex("f0a0aeb7");
        QTest::newRow("EUC-JP declared by http-equiv")
            << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">\r\n<p>" + eucNihongo + "</p>\r\n"
            << "EUC-JP"
            << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">\r\n<p>" + nihongo + "</p>\r\n"
            << hon << yama << hex("cbdc") << hex("bbb3");
        QTest::newRow("EUC-JP: a character it cannot hold")
            << QByteArray("<meta charset=euc-jp><p>a</p>") << "EUC-JP" << "<meta charset=euc-jp><p>a</p>"
            << "a" << QStringLiteral("😀") << QByteArray("a") << QByteArray("&#128512;");
        // A lone 0x80 reads as the euro sign, which is written as A2 E3: in
        // IBM's GBK table, and in GB 18030 from ICU 76 on.
        QTest::newRow("GB 18030: a lone 0x80 stays a byte, a typed euro sign is A2 E3")
            << QByteArray("<meta charset=gb18030><p>a\x80" "b</p>\r\n") << "gb18030"
            << "<meta charset=gb18030><p>a" + QString(QChar(0xDC80)) + "b</p>\r\n" << "b" << QStringLiteral("€")
            << QByteArray("b") << hex("a2e3");
        QTest::newRow("IBM GBK: a lone 0x80 stays a byte, a typed euro sign is A2 E3")
            << QByteArray("<meta charset=ibm-1386><p>a\x80" "b</p>\r\n") << "ibm-1386"
            << "<meta charset=ibm-1386><p>a" + QString(QChar(0xDC80)) + "b</p>\r\n" << "b" << QStringLiteral("€")
            << QByteArray("b") << hex("a2e3");
        // Escape sequences carry state: the edited line is written anew.
        QTest::newRow("ISO-2022-JP declared")
            << "<meta charset=\"iso-2022-jp\">\r\n<p>" + jisNihongo + "</p>\r\n<p>end</p>\r\n" << "ISO-2022-JP"
            << "<meta charset=\"iso-2022-jp\">\r\n<p>" + nihongo + "</p>\r\n<p>end</p>\r\n" << hon << yama
            << "<p>" + jisNihongo + "</p>" << "<p>" + hex("1b2442467c3b33386c1b2842") + "</p>";
        QTest::newRow("Shift_JIS declared")
            << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n<p>" + sjisNihongo + "</p>\r\n"
            << "Shift_JIS"
            << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n<p>" + nihongo + "</p>\r\n"
            << hon << yama << hex("967b") << hex("8e52");
        QTest::newRow("Shift_JIS undeclared")
            << "<p>" + sjisNihongo + "</p>\r\n" << "Shift_JIS" << "<p>" + nihongo + "</p>\r\n"
            << hon << yama << hex("967b") << hex("8e52");
        QTest::newRow("ASCII only, Japanese typed in")
            << QByteArray("<p>abc</p>") << "Shift_JIS" << "<p>abc</p>" << "b" << hon << QByteArray("b") << hex("967b");
        QTest::newRow("declaration contradicts the bytes")
            << "<meta charset=\"euc-jp\"><p>" + sjisNihongo + "x</p>" << "EUC-JP"
            << QString() << "x" << "y" << QByteArray("x") << QByteArray("y");
        // The duplicate codes of cp932 (NEC and IBM rows), kept as they are.
        QTest::newRow("Shift_JIS duplicate codes, no final break")
            << "<p>" + hex("ed40eeef8790fa4a") + "</p>\r\n<p>" + sjisNihongo + "</p>" << "Shift_JIS"
            << QStringLiteral("<p>纊ⅰ≒Ⅰ</p>\r\n<p>日本語</p>") << hon << yama << hex("967b") << hex("8e52");
        QTest::newRow("edit beside duplicate codes")
            << "<p>" + hex("ed40eeef") + "</p>" << "Shift_JIS" << QStringLiteral("<p>纊ⅰ</p>")
            << QStringLiteral("纊ⅰ") << QStringLiteral("纊xⅰ") << hex("ed40eeef") << hex("ed4078eeef");
        QTest::newRow("undecodable bytes, lone CR and LF")
            << "<p>" + hex("813c8540ff") + "</p>\rone\ntwo\r\n<p>" + sjisNihongo + "</p>\n" << "Shift_JIS"
            << QStringLiteral("<p>") + QChar(0xDC81) + "<" + QChar(0xDC85) + "@" + QChar(0xDCFF)
                   + QStringLiteral("</p>\r\none\r\ntwo\r\n<p>日本語</p>\r\n")
            << hon << yama << hex("967b") << hex("8e52");
        QTest::newRow("line break typed after a lone LF")
            << QByteArray("<p>a\nb</p>") << "Shift_JIS" << "<p>a\r\nb</p>"
            << "a\r\nb" << "a\r\n\r\nb" << QByteArray("a\nb") << QByteArray("a\n\r\nb");
        QTest::newRow("line break removed between lone CRs")
            << QByteArray("<p>a\r\rb</p>") << "Shift_JIS" << "<p>a\r\n\r\nb</p>"
            << "a\r\n\r\nb" << "a\r\nb" << QByteArray("a\r\rb") << QByteArray("a\rb");
        // The lone CR and LF would make one CR LF: they are written anew, and
        // the duplicate codes further off keep their bytes.
        QTest::newRow("text removed between a lone CR and a lone LF")
            << "<p>" + hex("ed40") + "a\rX\nb" + hex("ed40") + "</p>" << "Shift_JIS"
            << QStringLiteral("<p>纊a\r\nX\r\nb纊</p>") << "X" << QString() << QByteArray("\rX\n")
            << QByteArray("\r\n\r\n");
        // Any byte may fail to decode in UTF-16: an unpaired surrogate, a
        // lone last byte. Each stays a byte of its own; the lone LF stays.
        QTest::newRow("UTF-16LE: unpaired surrogate, lone LF, lone last byte")
            << hex("fffe") + QByteArray("<\0p\0>\0\x62\xdc\n\0a\0b", 13) << "UTF-16LE (BOM)"
            << "<p>" + QString(QChar(0xDC62)) + QChar(0xDCDC) + "\r\na" + QChar(0xDC62) << "a" << "x"
            << QByteArray("a\0", 2) << QByteArray("x\0", 2);
        QTest::newRow("UTF-16LE with BOM")
            << hex("fffe") + QByteArray("<\0p\0>\0", 6) + hex("e5652c679e8a") + QByteArray("\r\0\n\0", 4) << "UTF-16LE (BOM)"
            << "<p>" + nihongo + "\r\n" << hon << yama << hex("2c67") << hex("715c");
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(QString, editFrom);
        QFETCH(QString, editTo);
        QFETCH(QByteArray, bytesFrom);
        QFETCH(QByteArray, bytesTo);

        const PageText page = PageText::fromBytes(bytes);
        QCOMPARE(page.encodingLabel(), label);
        if (!text.isNull())
            QCOMPARE(page.text(), text);
        // What the editor gives back after showing the text.
        SrcBox box;
        box.setText(page.text());
        QCOMPARE(box.text(), page.text());
        QCOMPARE(page.bytesFor(box.text()), bytes);

        const qsizetype at = page.text().indexOf(editFrom, std::max<qsizetype>(0, page.text().indexOf(QLatin1String("<p>"))));
        QVERIFY(at >= 0);
        QString edited = page.text();
        edited.replace(at, editFrom.size(), editTo);
        QByteArray expected = bytes;
        const qsizetype byteAt = bytes.indexOf(bytesFrom, std::max<qsizetype>(0, bytes.indexOf("<p>")));
        QVERIFY(byteAt >= 0);
        expected.replace(byteAt, bytesFrom.size(), bytesTo);
        const QByteArray written = page.bytesFor(edited);
        QCOMPARE(written.toHex(' '), expected.toHex(' '));
        // The page as saved reads back as the edited text, and saving it
        // again unedited changes nothing.
        // (A character the encoding cannot hold reads back as its reference.)
        const PageText reread = PageText::fromBytes(written);
        if (!editTo.contains(QStringLiteral("😀")))
            QCOMPARE(reread.text(), edited);
        QCOMPARE(page.saved(edited, written).bytesFor(edited), written);
    }

    void emptyTextKeepsOnlyTheByteOrderMark()
    {
        const PageText page = PageText::fromBytes(hex("efbbbf") + "abc");
        QCOMPARE(page.bytesFor(QString()), hex("efbbbf"));
    }

    // Random pages and random edits: the bytes written always read back as
    // the edited text, and the bytes before and after the edit stay.
    void randomEdits_data()
    {
        QTest::addColumn<QByteArray>("declaration");
        QTest::newRow("Shift_JIS") << QByteArray();
        QTest::newRow("UTF-8") << QByteArray("<meta charset=utf-8>");
        QTest::newRow("EUC-JP") << QByteArray("<meta charset=euc-jp>");
        QTest::newRow("ISO-2022-JP") << QByteArray("<meta charset=iso-2022-jp>");
    }
    void randomEdits()
    {
        QFETCH(QByteArray, declaration);
        QRandomGenerator rng(4242);
        const QByteArray pieces[] = {"a", "<", ">", "\r", "\n", "\r\n", hex("82a0"), hex("ed40"), hex("8790"),
                                     hex("e38182"), hex("a4a2"), hex("ff"), hex("81"), hex("f09f9880"),
                                     hex("1b2442"), hex("1b2842"), hex("2422")};
        const QString typed[] = {QStringLiteral("x"), QStringLiteral("\r\n"), QStringLiteral("あ"),
                                 QStringLiteral("😀"), QStringLiteral("<b>")};
        for (int round = 0; round < 400; ++round) {
            QByteArray bytes = declaration;
            const int n = rng.bounded(30);
            for (int i = 0; i < n; ++i)
                bytes += pieces[rng.bounded(int(std::size(pieces)))];
            const PageText page = PageText::fromBytes(bytes);
            QCOMPARE(page.bytesFor(page.text()), bytes);
            QString edited = page.text();
            const int from = rng.bounded(int(edited.size()) + 1);
            const int len = rng.bounded(int(edited.size()) - from + 1);
            edited.replace(from, len, typed[rng.bounded(int(std::size(typed)))]);
            edited = SrcBox::textAsStored(edited);
            const QByteArray written = page.bytesFor(edited);
            // Some edits cannot be written at all: a character typed after a
            // lone lead byte makes a pair with it.
            const PageText::Detected how{page.encoding(), page.bomLength()};
            if (PageText::decodeText(page.encoding().encode(edited), how) != edited)
                continue;
            QCOMPARE(PageText::decodeText(written, how), edited);
            if (page.encoding().isStateful())
                continue;
            // The bytes the page and the written file share at each end
            // hold all the unchanged text on that side, but for one pair
            // (CR LF, surrogates) at the edge of the edit.
            const QString &old = page.text();
            const qsizetype most = std::min(edited.size(), old.size());
            qsizetype same = 0;
            while (same < most && edited.at(same) == old.at(same))
                ++same;
            qsizetype tail = 0;
            while (tail < most - same && edited.at(edited.size() - 1 - tail) == old.at(old.size() - 1 - tail))
                ++tail;
            qsizetype bytesSame = 0;
            while (bytesSame < std::min(bytes.size(), written.size()) && bytes.at(bytesSame) == written.at(bytesSame))
                ++bytesSame;
            qsizetype bytesTail = 0;
            while (bytesTail < std::min(bytes.size(), written.size()) - bytesSame
                   && bytes.at(bytes.size() - 1 - bytesTail) == written.at(written.size() - 1 - bytesTail))
                ++bytesTail;
            QVERIFY2(PageText::decodeText(bytes.left(bytesSame), how).size() >= same - 2, bytes.toHex(' '));
            const QByteArray keptTail = bytes.right(bytesTail);
            QVERIFY2(SrcBox::textAsStored(page.encoding().decode(keptTail)).size() >= tail - 2, bytes.toHex(' '));
        }
    }
};

QTEST_MAIN(TestPageText)
#include "tst_pagetext.moc"
