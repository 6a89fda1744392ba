// The pop-ups' arithmetic and text rules, without windows.
#include "assist/PopupLogic.h"

#include <QTest>

// Checks the pop-ups' rules one call at a time: where a list goes beside the caret, how its
// entries are ordered and searched, which key codes count as typed, and which word before the
// caret is picked up. Apart from sorting, which compares one list, each test has a _data slot
// whose rows Qt Test feeds to the slot of the same name. The columns are fetched by name and type,
// so a renamed column must change in both slots. The rows share no state and can be added in any
// order.
class TestPopupLogic : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void sorting();
    void search_data();
    void search();
    void firstLetter_data();
    void firstLetter();
    void typedCharacters_data();
    void typedCharacters();
    void valueWord_data();
    void valueWord();
};

void TestPopupLogic::placement_data()
{
    QTest::addColumn<QRect>("caret");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("expected");
    const QSize list(176, 121);
    const QRect screen(0, 0, 1280, 1024);
    // A caret line 20 pixels high: its bottom edge is at top + 20.
    QTest::newRow("below: top at the line's bottom") << QRect(100, 200, 1, 20) << list << screen << QPoint(100, 220);
    // An empty area means no limits, so a position far outside the usual screen is kept: 3000 + 20
    // = 3020.
    QTest::newRow("no limit") << QRect(2000, 3000, 1, 20) << list << QRect() << QPoint(2000, 3020);
    // 883 + 20 + 121 = 1024, so the list ends exactly on the screen's last row and still counts as
    // fitting.
    QTest::newRow("fits exactly at the bottom") << QRect(0, 883, 1, 20) << list << screen << QPoint(0, 903);
    // 884 + 20 + 121 = 1025 is past 1024, so the list goes above and ends 4 pixels short of the
    // caret line.
    QTest::newRow("one pixel too low: above, gap clear")
        << QRect(0, 884, 1, 20) << list << screen << QPoint(0, 884 - 4 - 121);
    QTest::newRow("right edge: moved left, whole")
        << QRect(1200, 200, 1, 20) << list << screen << QPoint(1280 - 176, 220);
    QTest::newRow("bottom right corner: above and left")
        << QRect(1270, 1000, 1, 20) << list << screen << QPoint(1280 - 176, 1000 - 4 - 121);
    // The limits are the area's far edges, not its size: the bottom is 30 + 720 = 750, which 720 +
    // 121 passes, and the right edge is 1280 + 640 = 1920.
    QTest::newRow("area not at the origin (panel, second screen)")
        << QRect(1900, 700, 1, 20) << list << QRect(1280, 30, 640, 720) << QPoint(1920 - 176, 700 - 4 - 121);
    QTest::newRow("caret left of the area: pushed in")
        << QRect(-5, 200, 1, 20) << list << screen << QPoint(0, 220);
    // Below the line there are 200 - 70 = 130 pixels and above it 50, so below wins; the list is
    // then pushed up to 200 - 150 = 50 and covers the caret line.
    QTest::newRow("fits neither side: the roomier one, inside")
        << QRect(0, 50, 1, 20) << QSize(176, 150) << QRect(0, 0, 1280, 200) << QPoint(0, 50);
    // Above is roomier (150 against 30), but 150 - 4 - 180 = -34 would leave the area, so the top
    // is held at 0.
    QTest::newRow("fits neither side, more room above")
        << QRect(0, 150, 1, 20) << QSize(176, 180) << QRect(0, 0, 1280, 200) << QPoint(0, 0);
}

void TestPopupLogic::placement()
{
    QFETCH(QRect, caret);
    QFETCH(QSize, size);
    QFETCH(QRect, area);
    QFETCH(QPoint, expected);
    QCOMPARE(PopupLogic::placeAtCaret(caret, size, area, 4), expected);
}

void TestPopupLogic::sorting()
{
    // "_" lies between the upper-case and lower-case letters, so "_x" comes last just because keys
    // are upper-cased; lower-case keys would put it before "a".
    const QStringList in = {QStringLiteral("td"), QStringLiteral("TABLE"), QStringLiteral("_x"), QStringLiteral("a"),
                            QStringLiteral("B"), QStringLiteral("Td"), QStringLiteral("")};
    // Upper-case keys: "" < "A" < "B" < "TABLE" < "TD" (two, in file order) < "_X".
    const QStringList out = {QStringLiteral(""), QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("TABLE"),
                             QStringLiteral("td"), QStringLiteral("Td"), QStringLiteral("_x")};
    QCOMPARE(PopupLogic::sortEntries(in), out);
}

void TestPopupLogic::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::newRow("exact") << "TABLE" << 1;
    QTest::newRow("lower-case prefix") << "ta" << 1;
    QTest::newRow("between TD and TITLE") << "te" << 3;
    QTest::newRow("empty text: first") << "" << 0;
    QTest::newRow("beyond the last") << "ZZ" << -1;
    // "TDX" is greater than its own prefix "TD", so the search passes index 2 and stops at
    // "TITLE".
    QTest::newRow("longer than an entry") << "TDX" << 3;
}

void TestPopupLogic::search()
{
    QFETCH(QString, typed);
    QFETCH(int, index);
    const QStringList entries = {QStringLiteral("B"), QStringLiteral("TABLE"), QStringLiteral("TD"), QStringLiteral("TITLE")};
    std::vector<QString> keys;
    // The keys keep the order of the entries, which are already sorted, so an index into keys is
    // also an index into entries.
    for (const QString &e : entries)
        keys.push_back(PopupLogic::sortKey(e));
    QCOMPARE(PopupLogic::firstAtLeast(keys, typed), index);
}

void TestPopupLogic::firstLetter_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("c");
    QTest::addColumn<int>("expected");
    QTest::newRow("from none") << -1 << "b" << 1;
    QTest::newRow("next one") << 1 << "B" << 2;
    // From 2 the search passes the empty entry at 3, which has no first letter to compare, and
    // "ALIGN" at 0 before it reaches 1.
    QTest::newRow("wraps round") << 2 << "b" << 1;
    // The search comes full circle and may return the current entry itself.
    QTest::newRow("only itself") << 0 << "a" << 0;
    QTest::newRow("no entry") << 0 << "z" << -1;
}

void TestPopupLogic::firstLetter()
{
    QFETCH(int, current);
    QFETCH(QString, c);
    QFETCH(int, expected);
    const QStringList entries = {QStringLiteral("ALIGN"), QStringLiteral("BGCOLOR"), QStringLiteral("border"), QStringLiteral("")};
    QCOMPARE(PopupLogic::nextStartingWith(entries, current, c.at(0)), expected);
}

void TestPopupLogic::typedCharacters_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("typed");
    QTest::newRow("!") << 33 << true;
    QTest::newRow("~") << 126 << true;
    QTest::newRow("space") << 32 << false;
    QTest::newRow("Backspace") << 8 << false;
    QTest::newRow("Escape") << 27 << false;
    QTest::newRow("DEL") << 127 << false;
    // Two separate ranges count as typed: 33 to 126, and 0xFF61 to 0xFF9F. Rows on and just
    // outside the edges pin them.
    QTest::newRow("half-width katakana first") << 0xFF61 << true;
    QTest::newRow("half-width katakana last") << 0xFF9F << true;
    QTest::newRow("full-width letter") << 0xFF21 << false;
    QTest::newRow("kanji") << 0x65E5 << false;
}

void TestPopupLogic::typedCharacters()
{
    QFETCH(int, code);
    QFETCH(bool, typed);
    QCOMPARE(PopupLogic::isSingleByteTyped(code), typed);
}

void TestPopupLogic::valueWord_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("word");
    QTest::newRow("attribute after tag name") << "<TABLE BORDER" << "BORDER";
    QTest::newRow("one letter word") << "<P A" << "A";
    QTest::newRow("space just before caret is not looked at") << "<P " << "";
    QTest::newRow("caret at 1") << "A" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("no space") << "<TABLE" << "";
    // The space and 17 digits make 18 characters, so the space is the 18th from the caret; one
    // digit more in the next row puts it out of reach.
    QTest::newRow("space 18 back is the last seen") << " 12345678901234567" << "12345678901234567";
    QTest::newRow("space 19 back is not") << " 123456789012345678" << "";
    QTest::newRow("last space counts") << "<A B C" << "C";
    QTest::newRow("space at the very start") << " AB" << "AB";
}

void TestPopupLogic::valueWord()
{
    QFETCH(QString, tail);
    QFETCH(QString, word);
    QCOMPARE(PopupLogic::valueListWord(tail), word);
}

QTEST_GUILESS_MAIN(TestPopupLogic)
#include "tst_popuplogic.moc"
