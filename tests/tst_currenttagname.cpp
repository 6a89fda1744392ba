// The tag at the caret: a pure function of the text before the caret.
#include "core/NameTests.h"

#include <QTest>

// Calls CurrentTagName() on text that ends at the caret, once per row of rows_data(), and compares
// the name it returns. The name runs from the last '<' to the next space, or to the end of the
// text if there is none. A '>' after that '<', or a '<' too far back, gives an empty name.
class TestCurrentTagName : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
};

void TestCurrentTagName::rows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    const QString a128(128, u'a');
    QTest::newRow("empty") << "" << "";
    QTest::newRow("name then attributes") << "<p>x<TABLE BORDER=1" << "TABLE";
    QTest::newRow("at the very start, with attributes") << "<TABLE BORDER=1" << "TABLE";
    QTest::newRow("name still being typed") << "abc <TAB" << "TAB";
    QTest::newRow("lone <") << "abc<" << "";
    QTest::newRow("only <") << "<" << "";
    QTest::newRow("last bracket is >") << "<b>bold" << "";
    QTest::newRow("ends on >") << "<b>" << "";
    QTest::newRow("< at start, no space, no >") << "<abc def" << "abc";
    QTest::newRow("< at start, whole rest") << "<abc" << "abc";
    // A space directly after '<' does not end the name; the whole rest comes back, that space
    // included.
    QTest::newRow("< then a space gives the rest") << "x< TABLE" << " TABLE";
    QTest::newRow("< then two spaces") << "<  x" << "  x";
    QTest::newRow("first space wins") << "<A HREF=\"a b\"" << "A";
    QTest::newRow("japanese name") << QStringLiteral(u"本文<日本 語") << QStringLiteral(u"日本");
    QTest::newRow("ideographic space is no space") << QStringLiteral(u"<a\u3000b") << QStringLiteral(u"a\u3000b");
    // A line break does not end the name as a space does, so the attribute on the next line is
    // returned with it.
    QTest::newRow("line break inside tag") << "<TD\r\nALIGN=1" << "TD\r\nALIGN=1";
    QTest::newRow("< exactly 129th from the end") << QString(u'<') + a128 << a128;
    QTest::newRow("< 130th from the end is not seen") << QStringLiteral("<p ") + a128 << "";
    // The '<' is 307 characters from the end; a search without a limit would return "TABLE" here.
    QTest::newRow("< further back is not seen") << QStringLiteral("<TABLE ") + QString(300, u'x') << "";
    QTest::newRow("> 129th from the end stops it") << QStringLiteral("<p >") + a128 << "";
}

void TestCurrentTagName::rows()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(CurrentTagName(text), name);
}

QTEST_GUILESS_MAIN(TestCurrentTagName)
#include "tst_currenttagname.moc"
