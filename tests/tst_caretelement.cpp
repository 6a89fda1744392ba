// The element that holds the caret, from the text alone: the path of
// element names the preview matches against the parsed document.
#include "core/CaretElement.h"

#include <QTest>

// Feeds small pages with a marked caret to FindCaretElement() and compares the element names, the
// follow flag and the relative line it returns. QtTest pairs path_data() with path() by name and
// runs path() once per row. The expected path is a flat list, not a chain of ancestors: it names
// the body's start tags up to the caret, closed elements included, in the order the parsed
// document gives them.
class TestCaretElement : public QObject
{
    Q_OBJECT

private slots:
    void path_data();
    void path();
    void lineFraction();
};

void TestCaretElement::path_data()
{
    // "|" marks the caret; an empty path means the preview stays put.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::newRow("paragraph")
        << "<html><head><title>t</title></head><body>\r\n<h1>a</h1>\r\n<p>one</p>\r\n<p>tw|o</p></body></html>"
        << "h1 p p";
    // The p is closed before the caret and still ends the path; counting open elements alone would
    // give just "div".
    QTest::newRow("closed element: the last start tag")
        << "<body><div><p>a</p> te|xt</div>" << "div p";
    QTest::newRow("caret inside a start tag") << "<body><p>a</p><p cla|ss=x>b</p>" << "p p";
    QTest::newRow("upper case, attributes, blanks between tags")
        << "<BODY BGCOLOR=white>\r\n<DIV ALIGN=center>  <P>x|</P>" << "div p";
    QTest::newRow("no body tag: the first element begins it")
        << "<html><head><title>x</title></head>\r\n<h1>a</h1><p>b|" << "h1 p";
    QTest::newRow("no html, no head") << "<title>x</title><p>a<p>b|" << "p p";
    QTest::newRow("text begins the body") << "<title>x</title>hello <b>w|orld</b>" << "b";
    // HTML parsers add a tbody that the page does not write, so the name is dropped here and in
    // the next row, where it is written.
    QTest::newRow("implied tbody left out")
        << "<body><table><tr><td>a</td></tr><tr><td>b|</td></tr></table>" << "table tr td tr td";
    QTest::newRow("written tbody left out as well")
        << "<body><table><tbody><tr><td>a|</td></tr></tbody></table>" << "table tr td";
    QTest::newRow("paragraph in a table without a cell goes before the table")
        << "<body><p>x</p><table><tr><td>a</td></tr><p>mov|ed</p><tr><td>b</td></tr></table>"
        << "p p";
    // Parsing moves the p and its b in front of the table, so they precede "table" although its
    // tag is written first. In the next row the caret is inside the moved part, and the table, now
    // behind it, drops out.
    QTest::newRow("after a moved paragraph")
        << "<body><table><p>moved <b>bold</b></p><tr><td>a|</td></tr></table>" << "p b table tr td";
    QTest::newRow("inside the moved paragraph's child")
        << "<body><table><p>moved <b>bo|ld</b></p><tr><td>a</td></tr></table>" << "p b";
    QTest::newRow("paragraph in a cell stays")
        << "<body><table><tr><td><p>in|</p></td></tr></table>" << "table tr td p";
    QTest::newRow("nested table in a cell")
        << "<body><table><tr><td><table><tr><td>x</td></tr></table><p>after|</p></td></tr></table>"
        << "table tr td table tr td p";
    QTest::newRow("comment with tags in it") << "<body><!-- <p>no</p> --><ul><li>a<li>b|</ul>" << "ul li li";
    QTest::newRow("script in the body counts, its text does not")
        << "<body><script>if (a<b) document.write('<p>')</script><p>x|" << "script p";
    QTest::newRow("caret in a script") << "<body><p>x</p><script>var a = 1;| </script>" << "";
    QTest::newRow("caret in a style") << "<body><p>x</p><style>p { col|or: red }</style>" << "";
    QTest::newRow("caret in the head") << "<html><head><title>x</title>\r\n<meta charset=utf-8>|\r\n</head><body><p>a</p>"
                                       << "";
    QTest::newRow("caret in the title") << "<html><head><title>x|y</title></head><body><p>a</p>" << "";
    QTest::newRow("after the body tag, before any element") << "<html><body>\r\n|<p>a</p>" << "";
    QTest::newRow("frameset page") << "<html><frameset cols=\"50%,*\"><frame src=a.htm>|</frameset>" << "";
    QTest::newRow("textarea: caret in its text") << "<body><p>a</p><textarea><p>no</p>x|</textarea>" << "p textarea";
    // No '>' follows anywhere, so "<i" names no element. In the row with the caret inside a start
    // tag the p counts, because its '>' comes after the caret.
    QTest::newRow("< without > stops the scan") << "<body><p>a</p><p>b <i|" << "p p";
    QTest::newRow("< that starts no tag") << "<body><p>1 < 2 <b>x|</b>" << "p b";
}

void TestCaretElement::path()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    // The first '|' is taken as the caret; once it is removed, caret is the offset of the
    // character that followed it.
    const int caret = int(text.indexOf(u'|'));
    QVERIFY(caret >= 0);
    text.remove(caret, 1);
    const CaretElement found = FindCaretElement(text, caret);
    QCOMPARE(found.path.join(u' '), path);
    QCOMPARE(found.follow, !path.isEmpty());
}

void TestCaretElement::lineFraction()
{
    // Each line has 3 + 4 + 4 + 2 = 13 characters, and the last break opens an empty line, hence
    // 101 lines.
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("<p>line</p>\r\n");
    // 101 lines; the caret at the start of line 50 (0-based).
    const int caret = int(text.indexOf(QStringLiteral("<p>"), 50 * 13));
    QCOMPARE(caret, 50 * 13);
    QCOMPARE(FindCaretElement(text, caret).lineFraction, 50.0 / 101.0);
    QCOMPARE(FindCaretElement(text, 0).lineFraction, 0.0);
    // The end of the text is on that empty line, number 100 from 0, so the fraction stays below 1.
    QCOMPARE(FindCaretElement(text, int(text.size())).lineFraction, 100.0 / 101.0);
}

QTEST_GUILESS_MAIN(TestCaretElement)
#include "tst_caretelement.moc"
