// The Windows font names that the programs and their settings use draw in
// installed families holding Japanese and ASCII alike, with upright ASCII
// quotes, so a tag next to Japanese text stays in one font.
#include "platform/AppSetup.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

namespace {

// Sums the areas of the path's polygons with the shoelace formula; curves come as short straight
// edges. For the square (0,0), (2,0), (2,2), (0,2) the cross products are 0, 4, 4 and 0, so twice
// is 8 and the area 4.
double area(const QPainterPath &path)
{
    double sum = 0;
    for (const QPolygonF &poly : path.toFillPolygons()) {
        double twice = 0;
        for (qsizetype i = 0; i < poly.size(); ++i) {
            const QPointF a = poly[i];
            // The index wraps, so the last point joins the first. If the polygon already repeats
            // its first point, that extra edge adds nothing.
            const QPointF b = poly[(i + 1) % poly.size()];
            twice += a.x() * b.y() - b.x() * a.y();
        }
        // The sign of the sum depends only on the direction in which the points run, so it is
        // dropped.
        sum += std::abs(twice) / 2;
    }
    return sum;
}

// The share of a glyph's outline that its mirror image does not cover: near
// 0 for an upright quote mark, about 0.1 to 0.4 for a slanted or curly one
// such as the closing quote.
double mirrorDifference(const QRawFont &font, QChar c)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(QString(c));
    // An empty glyph list gives index 0, the font's glyph for missing characters, instead of
    // reading past the list.
    QPainterPath outline = font.pathForGlyph(glyphs.value(0));
    // With the winding rule, overlapping strokes of the same direction are filled as one shape.
    // simplified() then removes the overlaps, which would otherwise be counted twice.
    outline.setFillRule(Qt::WindingFill);
    outline = outline.simplified();
    const double middle = outline.boundingRect().center().x();
    // Maps x to 2 * middle - x: with the middle at 5, 3 becomes 7. The glyph is mirrored in place,
    // so its position does not add to the difference.
    const QPainterPath mirror = QTransform(-1, 0, 0, 1, 2 * middle, 0).map(outline);
    const double own = area(outline);
    // A glyph without an outline counts as fully different. It then fails the checks for upright
    // quotes, and the division by zero is avoided.
    if (own <= 0)
        return 1;
    // Adds what sticks out on either side. The mirror has the same area, so twice the area is the
    // whole: with an area of 10 and 1 sticking out on each side, the result is 2 / 20 = 0.1.
    return area(outline.subtracted(mirror).united(mirror.subtracted(outline))) / (2 * own);
}

// The families that draw text in font, lower case.
QSet<QString> familiesDrawing(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    // Glyph runs are taken from laid-out lines; without a line the set would be empty.
    layout.createLine();
    layout.endLayout();
    QSet<QString> families;
    // A run carries the font really used after fallback, not the one asked for, so more than one
    // entry means the text changed fonts.
    for (const QGlyphRun &run : layout.glyphRuns())
        families.insert(run.rawFont().familyName().toLower());
    return families;
}

} // namespace

class TestFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { substituteWindowsFonts(); }

    void standIns_data()
    {
        QTest::addColumn<QString>("windowsName");
        QTest::addColumn<QString>("family");
        QTest::newRow("tag font") << "Courier New" << "Noto Sans Mono CJK JP";
        QTest::newRow("text font") << "MS UI Gothic" << "Noto Sans CJK JP";
        QTest::newRow("pop-up value list") << "ＭＳ Ｐゴシック" << "Noto Sans CJK JP";
        QTest::newRow("vertical writing") << "ＭＳ ゴシック" << "Noto Sans Mono CJK JP";
        QTest::newRow("vertical writing, Mincho") << "ＭＳ 明朝" << "Noto Serif CJK JP";
    }
    void standIns()
    {
        QFETCH(QString, windowsName);
        QFETCH(QString, family);
        if (QFontDatabase::hasFamily(windowsName))
            QSKIP("a font of that very name is installed and used as it is");
        QVERIFY2(QFontDatabase::hasFamily(family), "scripts/deps.sh installs fonts-noto-cjk");
        QFont font(windowsName);
        // QFontInfo reports the family that was matched, while QFont::family() would just return
        // the name requested.
        QCOMPARE(QFontInfo(font).family(), family);
        font.setPixelSize(200);
        // A raw font is one physical font without fallback, so the character checks below cannot
        // be met by another family.
        const QRawFont raw = QRawFont::fromFont(font);
        // Printable ASCII from ! to ~; the space and the control character 0x7F are left out.
        for (char16_t c = 0x21; c < 0x7F; ++c)
            QVERIFY2(raw.supportsCharacter(QChar(c)), qPrintable(QString(QChar(c))));
        for (QChar c : QStringLiteral("あアｱ漢字「」。ー＜＞"))
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QString(c)));
        QVERIFY2(mirrorDifference(raw, QLatin1Char('"')) < 0.05, "the double quote is slanted");
        QVERIFY2(mirrorDifference(raw, QLatin1Char('\'')) < 0.05, "the single quote is slanted");
        QVERIFY(mirrorDifference(raw, QChar(0x201D)) > 0.05);   // the measure tells curly from upright
    }

    void tagNextToJapaneseInOneFont_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("bold tag between kanji") << "日本<B>語</B>";
        QTest::newRow("link around katakana") << "<A HREF=\"a.htm\">リンク</A>";
        QTest::newRow("break inside brackets") << "「<BR>」";
    }
    void tagNextToJapaneseInOneFont()
    {
        QFETCH(QString, text);
        if (QFontDatabase::hasFamily(QStringLiteral("Courier New")))
            QSKIP("Courier New itself is installed and used as it is");
        QCOMPARE(familiesDrawing(text, QFont(QStringLiteral("Courier New"))),
                 QSet<QString>{standInFamily(QStringLiteral("Courier New")).toLower()});
    }

    void drawnFamily_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Windows name") << "MS UI Gothic" << standInFamily(QStringLiteral("MS UI Gothic"));
        QTest::newRow("installed family") << "Noto Serif CJK JP" << "Noto Serif CJK JP";
        // A name that is neither installed nor substituted comes back unchanged.
        QTest::newRow("neither") << "No Such Font 7" << "No Such Font 7";
    }
    void drawnFamily()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        if (QFontDatabase::hasFamily(QStringLiteral("MS UI Gothic")))
            QSKIP("a font of that very name is installed and used as it is");
        QVERIFY2(QFontDatabase::hasFamily(QStringLiteral("Noto Serif CJK JP")), "scripts/deps.sh installs fonts-noto-cjk");
        // The leading :: reaches the free function; the test method of the same name would hide
        // it.
        QCOMPARE(::drawnFamily(name), expected);
        QCOMPARE(QFontInfo(QFont(::drawnFamily(name))).family(), QFontInfo(QFont(name)).family());
    }

    // Japanese captions with ASCII in between draw in one Japanese font at
    // the desktop's size; a desktop font that draws Japanese stays.
    void uiFont_data()
    {
        QTest::addColumn<QString>("desktopFamily");
        QTest::addColumn<QString>("expected");
        // Takes the first public family that has Latin but no Japanese. If there is none, latin
        // stays empty and uiFont() stops with a message.
        QString latin;
        for (const QString &family : QFontDatabase::families()) {
            const auto systems = QFontDatabase::writingSystems(family);
            if (systems.contains(QFontDatabase::Latin) && !systems.contains(QFontDatabase::Japanese)
                && !QFontDatabase::isPrivateFamily(family)) {
                latin = family;
                break;
            }
        }
        const QString ui = standInFamily(QStringLiteral("MS UI Gothic"));
        const QString mincho = standInFamily(QStringLiteral("ＭＳ 明朝"));
        QTest::newRow("Latin desktop font") << latin << ui;
        QTest::newRow("Japanese desktop font") << mincho << mincho;
    }
    void uiFont()
    {
        QFETCH(QString, desktopFamily);
        QFETCH(QString, expected);
        QVERIFY2(!desktopFamily.isEmpty() && !expected.isEmpty(), "scripts/deps.sh installs fonts-noto-cjk");
        const QFont before = QGuiApplication::font();
        QFont desktop(desktopFamily);
        // A fractional size shows that the size is carried over without rounding.
        desktop.setPointSizeF(11.5);
        QGuiApplication::setFont(desktop);
        useJapaneseUiFont();
        const QFont ui = QGuiApplication::font();
        // The application font is restored before the comparisons, because a failed QCOMPARE
        // leaves the function at once and the changed font would stay for later tests.
        QGuiApplication::setFont(before);
        QCOMPARE(ui.pointSizeF(), 11.5);
        QCOMPARE(familiesDrawing(QStringLiteral("見る(F5) ファイル(F) <A>"), ui), QSet<QString>{expected.toLower()});
    }
};

QTEST_MAIN(TestFonts)
#include "tst_gui_fonts.moc"
