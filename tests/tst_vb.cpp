// Reading stored and typed texts as numbers and truth values.
#include "platform/Vb.h"
#include "testsupport.h"

#include <QTest>
#include <limits>

// Pins down how Vb turns text into numbers and truth values, and how it rounds doubles to int. Val
// reads as much of a number as the text begins with, whereas toBool wants the whole text to be a
// number or a truth word and otherwise returns the caller's fallback. The three tables are
// independent, share no state and need no display.
class TestVb : public QObject
{
    Q_OBJECT
private slots:
    void val_data();
    void val();
    void roundEven_data();
    void roundEven();
    void toBool_data();
    void toBool();
};

void TestVb::val_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    // Val accepts &H in either case and reads hex digits up to the first other character; with no
    // digits the result is 0.
    QTest::newRow("hex 6 digits as 32-bit") << "&HE4F7D4" << 15005652.0;
    QTest::newRow("hex lower-case h") << "&h500000" << 5242880.0;
    QTest::newRow("hex 2 digits as they are") << "&hFF" << 255.0;
    QTest::newRow("hex FF0000") << "&HFF0000" << 16711680.0;
    // Four digits are read as a signed 16-bit number: 65535 - 65536 = -1. The five digits of
    // &H10000 below stay positive.
    QTest::newRow("hex 4 digits wrap to 16-bit") << "&HFFFF" << -1.0;
    QTest::newRow("hex 8000 is -32768") << "&H8000" << -32768.0;
    QTest::newRow("hex 3 digits positive") << "&HFFF" << 4095.0;
    QTest::newRow("hex 5 digits as 32-bit") << "&H10000" << 65536.0;
    QTest::newRow("hex 8 digits wrap to 32-bit") << "&HFFFFFFFF" << -1.0;
    QTest::newRow("hex lower-case digits") << "&hff" << 255.0;
    QTest::newRow("hex stops at non-digit") << "&H1G" << 1.0;
    QTest::newRow("hex with no digits") << "&HZZ" << 0.0;
    QTest::newRow("hex marker alone") << "&H" << 0.0;
    QTest::newRow("fraction") << "12.5" << 12.5;
    QTest::newRow("leading dot") << ".5" << 0.5;
    QTest::newRow("second dot ends") << "1.2.3" << 1.2;
    // Blanks, tabs and line feeds are skipped even between digits, so this gives 2457 rather than
    // 2.
    QTest::newRow("blanks inside skipped") << " 2 45 7" << 2457.0;
    QTest::newRow("tab and line feed skipped") << "1\t2\n3" << 123.0;
    // The blank is skipped but the letter a ends the number, so 57 is not reached.
    QTest::newRow("stops at a word") << "24 and 57" << 24.0;
    QTest::newRow("letters after digits") << "3abc" << 3.0;
    QTest::newRow("letters only") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("negative") << "-3" << -3.0;
    QTest::newRow("blank after sign") << "- 3" << -3.0;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("comma ends the number") << "1,000" << 1.0;
    QTest::newRow("exponent") << "1E3" << 1000.0;
    // An E with no digits after it is left out, keeping the 3 already read.
    QTest::newRow("E without digits") << "3e" << 3.0;
    QTest::newRow("stored twips with fraction") << "1234.5" << 1234.5;
    QTest::newRow("decimal colour") << "15005652" << 15005652.0;
}

void TestVb::val()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE on doubles allows a tiny relative difference, but an expected 0 must be met
    // exactly.
    QCOMPARE(Vb::Val(text), value);
}

void TestVb::roundEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("result");
    // Ties go to the even neighbour, on both sides of zero: 2.5 gives 2 and 3.5 gives 4.
    QTest::newRow("0.5 to 0") << 0.5 << 0;
    QTest::newRow("1.5 to 2") << 1.5 << 2;
    QTest::newRow("2.5 to 2") << 2.5 << 2;
    QTest::newRow("3.5 to 4") << 3.5 << 4;
    QTest::newRow("-0.5 to 0") << -0.5 << 0;
    QTest::newRow("-1.5 to -2") << -1.5 << -2;
    QTest::newRow("-2.5 to -2") << -2.5 << -2;
    QTest::newRow("2.4 down") << 2.4 << 2;
    QTest::newRow("2.6 up") << 2.6 << 3;
    QTest::newRow("colour fits") << 16711680.0 << 16711680;
    // Converting a double outside the int range, or NaN, is undefined in C++, so these results
    // have to be settled before the cast.
    QTest::newRow("too large clamps") << 1e12 << std::numeric_limits<int>::max();
    QTest::newRow("too small clamps") << -1e12 << std::numeric_limits<int>::min();
    QTest::newRow("NaN gives 0") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestVb::roundEven()
{
    QFETCH(double, value);
    QFETCH(int, result);
    QCOMPARE(Vb::roundEven(value), result);
}

void TestVb::toBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("result");
    // Where the text itself decides, the fallback is the opposite of the result, so merely
    // returning the fallback would fail the row.
    QTest::newRow("True") << "True" << false << true;
    QTest::newRow("TRUE") << "TRUE" << false << true;
    QTest::newRow("true") << "true" << false << true;
    QTest::newRow("False") << "False" << true << false;
    QTest::newRow("fALSE") << "fALSE" << true << false;
    QTest::newRow("blanks around True") << " True " << false << true;
    QTest::newRow("0 is false") << "0" << true << false;
    QTest::newRow("1 is true") << "1" << false << true;
    QTest::newRow("-1 is true") << "-1" << false << true;
    QTest::newRow("0.0 is false") << "0.0" << true << false;
    // Any nonzero value counts, with no rounding first; roundEven(0.5) would be 0.
    QTest::newRow("0.5 is true") << "0.5" << false << true;
    QTest::newRow("hex zero is false") << "&H0" << true << false;
    QTest::newRow("hex FF is true") << "&HFF" << false << true;
    QTest::newRow("word gives fallback true") << "yes" << true << true;
    QTest::newRow("word gives fallback false") << "yes" << false << false;
    QTest::newRow("empty gives fallback") << "" << true << true;
    // The fallback is false here because a parser that took nan or inf as numbers would find them
    // nonzero and answer true.
    QTest::newRow("nan is no number") << "nan" << false << false;
    QTest::newRow("inf is no number") << "inf" << false << false;
    // Val would read 1 from this text; toBool must reject it for the trailing letter.
    QTest::newRow("number then word is no number") << "1x" << false << false;
}

void TestVb::toBool()
{
    QFETCH(QString, text);
    QFETCH(bool, fallback);
    QFETCH(bool, result);
    QCOMPARE(Vb::toBool(text, fallback), result);
}

QTEST_GUILESS_MAIN(TestVb)
#include "tst_vb.moc"
