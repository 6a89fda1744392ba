// The table of settings: what each entry reads from an empty store and from
// the stored texts the program and hand edits leave, and the text and key
// each write leaves in the file.
#include "core/Settings.h"
#include "platform/SettingsStore.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

using Reader = std::function<QString(const SettingsStore &)>;
using Writer = std::function<void(SettingsStore &)>;

// Turns an entry of any type into a function from store to text, so that one table column can hold
// them all. The lambda keeps a reference to the entry, which must therefore outlive the table:
// pass the entries from Settings, not a temporary.
template <typename E>
Reader reader(const E &entry)
{
    return [&entry](const SettingsStore &s) {
        // The branch is picked at compile time from the entry's type. Numbers go through
        // QString::number, which prints a double with at most six significant digits: 1234.5 comes
        // out whole, while a longer fraction would be rounded in the comparison.
        if constexpr (std::is_same_v<E, Settings::Entry<QLatin1StringView>>)
            return Settings::read(s, entry);
        else if constexpr (std::is_same_v<E, Settings::Entry<bool>>)
            return Settings::read(s, entry) ? QStringLiteral("true") : QStringLiteral("false");
        else
            return QString::number(Settings::read(s, entry));
    };
}

// A placement entry does not fix its section; the window's name supplies it at each read. The name
// is captured by value because callers pass a temporary made from a literal, the entry by
// reference as in reader.
Reader placementReader(const Settings::WindowEntry &entry, const QString &window)
{
    return [&entry, window](const SettingsStore &s) { return QString::number(Settings::read(s, entry, window)); };
}

} // namespace

// Needed for the function types to be used as test data columns. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(Writer)

class TestSettingTable : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // All rows use this one path, which is why init has to clear it.
    QString file() const { return dir.filePath(QStringLiteral("Quillon.conf")); }

private slots:
    // Qt Test calls this before each row, not just before each test, so an "absent" row cannot see
    // what an earlier row stored.
    void init() { QFile::remove(file()); }

    // stored: the file's entry for section/key, or a null string for none.
    void reads_data()
    {
        QTest::addColumn<Reader>("read");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        using namespace Settings;
        // A null string, not an empty one: reads() tells them apart with isNull, and "" would be
        // stored as an empty value.
        const QString none;
        // The number holds blue in the high byte and red in the low one: #D4F7E4 becomes 0xE4F7D4,
        // which is 15005652.
        QTest::newRow("back absent: #D4F7E4") << reader(colorBack) << "color" << "back" << none << "15005652";
        QTest::newRow("str absent") << reader(colorStr) << "color" << "str" << none << "5242880";
        QTest::newRow("tag absent") << reader(colorTag) << "color" << "tag" << none << "255";
        QTest::newRow("kakko absent") << reader(colorKakko) << "color" << "kakko" << none << "16711680";
        QTest::newRow("back as hex text") << reader(colorBack) << "color" << "back" << "&HE4F7D4" << "15005652";
        // Only the low three bytes count: 0x1FF0000 loses its leading 1 and leaves 0xFF0000, which
        // is 16711680.
        QTest::newRow("colour past three bytes keeps them") << reader(colorTag) << "color" << "tag" << "&H1FF0000" << "16711680";
        // Text that is stored but unreadable gives 0, not the default 255 that an absent entry
        // gives.
        QTest::newRow("colour not a number: black") << reader(colorTag) << "color" << "tag" << "red" << "0";
        QTest::newRow("strfont absent") << reader(colorStrFont) << "color" << "strfont" << none << "MS UI Gothic";
        QTest::newRow("tagfont absent") << reader(colorTagFont) << "color" << "tagfont" << none << "Courier New";
        // The value is put under "TagFont" and still found, so the case of a key does not matter.
        QTest::newRow("tagfont as written under TagFont") << reader(colorTagFont) << "color" << "TagFont" << "IPAGothic" << "IPAGothic";
        QTest::newRow("recent 3 absent") << reader(recent[3]) << "recent" << "3" << none << "";
        QTest::newRow("recent 5 stored") << reader(recent[5]) << "recent" << "5" << "/p/a.htm" << "/p/a.htm";
        QTest::newRow("asistmode absent") << reader(asistMode) << "K7Qmain" << "asistmode" << none << "1";
        // A half goes to the even neighbour, so 2.5 gives 2 and not 3.
        QTest::newRow("asistmode 2.5 rounds to even") << reader(asistMode) << "K7Qmain" << "asistmode" << "2.5" << "2";
        QTest::newRow("dragmode absent") << reader(dragMode) << "K7Qmain" << "dragmode" << none << "true";
        QTest::newRow("dragmode FALSE") << reader(dragMode) << "K7Qmain" << "dragmode" << "FALSE" << "false";
        QTest::newRow("dragmode 0") << reader(dragMode) << "K7Qmain" << "dragmode" << "0" << "false";
        QTest::newRow("followcaret absent") << reader(followCaret) << "K7Qmain" << "followcaret" << none << "true";
        QTest::newRow("tcols absent") << reader(tableCols) << "TableForm" << "tcols" << none << "2";
        QTest::newRow("trows absent") << reader(tableRows) << "TableForm" << "trows" << none << "2";
        QTest::newRow("twidth absent") << reader(tableWidth) << "TableForm" << "twidth" << none << "100";
        // The width is kept as text, so a percent sign survives; a numeric entry would lose it.
        QTest::newRow("twidth as typed") << reader(tableWidth) << "TableForm" << "twidth" << "80%" << "80%";
        QTest::newRow("tborder absent") << reader(tableBorder) << "TableForm" << "tborder" << none << "4";
        QTest::newRow("tbordercolor absent") << reader(tableBorderColor) << "TableForm" << "tbordercolor" << none << "1";
        QTest::newRow("tindumy absent") << reader(tableFiller) << "TableForm" << "tindumy" << none << "1";
        QTest::newRow("tduty absent") << reader(tableFillerShown) << "TableForm" << "tduty" << none << "true";
        QTest::newRow("tduty False") << reader(tableFillerShown) << "TableForm" << "tduty" << "False" << "false";
        QTest::newRow("width absent") << placementReader(placeWidth, "webform") << "webform" << "width" << none << "6030";
        QTest::newRow("height absent") << placementReader(placeHeight, "FontForm") << "FontForm" << "height" << none << "8000";
        QTest::newRow("top absent") << placementReader(placeTop, "K7Qmain") << "K7Qmain" << "top" << none << "100";
        // Placements are read as fractions, unlike asistmode above, which rounds.
        QTest::newRow("left 1234.5 keeps its fraction") << placementReader(placeLeft, "K7Qmain") << "K7Qmain" << "left" << "1234.5" << "1234.5";
    }

    void reads()
    {
        QFETCH(Reader, read);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        SettingsStore s(file());
        // An empty text would still be stored; only the null string leaves the file without the
        // entry.
        if (!stored.isNull())
            s.put(section, key, stored);
        // Here read is the function fetched from the row, not Settings::read.
        QCOMPARE(read(s), expected);
    }

    // Each write leaves the text the program has always written, under the
    // section and key a reader of the file finds it by.
    void writes_data()
    {
        QTest::addColumn<Writer>("write");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        using namespace Settings;
        // The lambda is wrapped in Writer explicitly because a data cell must have exactly the
        // type its column was declared with.
        QTest::newRow("colour as decimal") << Writer([](SettingsStore &s) { write(s, colorBack, 0xE4F7D4); })
                                           << "color" << "back" << "15005652";
        QTest::newRow("tag font") << Writer([](SettingsStore &s) { write(s, colorTagFont, QStringLiteral("IPAGothic")); })
                                  << "color" << "tagfont" << "IPAGothic";
        // Truth values are written with a capital letter, while reading also takes other
        // spellings, such as "FALSE" and "0" in the rows above.
        QTest::newRow("truth True") << Writer([](SettingsStore &s) { write(s, dragMode, true); })
                                    << "K7Qmain" << "dragmode" << "True";
        QTest::newRow("truth False") << Writer([](SettingsStore &s) { write(s, tableFillerShown, false); })
                                     << "TableForm" << "tduty" << "False";
        QTest::newRow("whole number") << Writer([](SettingsStore &s) { write(s, asistMode, 4); })
                                      << "K7Qmain" << "asistmode" << "4";
        QTest::newRow("font size 10.5") << Writer([](SettingsStore &s) { write(s, editorFont, 10.5); })
                                        << "K7Qmain" << "font" << "10.5";
        QTest::newRow("recent 1") << Writer([](SettingsStore &s) { write(s, recent[1], QStringLiteral("/p/b.htm")); })
                                  << "recent" << "1" << "/p/b.htm";
        QTest::newRow("placement with a fraction") << Writer([](SettingsStore &s) { write(s, placeTop, QStringLiteral("PosLabel"), 1234.5); })
                                                   << "PosLabel" << "top" << "1234.5";
    }

    void writes()
    {
        QFETCH(Writer, write);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        {
            // The inner block ends the first store before the second is opened, so the value
            // compared below comes from the file and not from the first store's memory.
            SettingsStore s(file());
            write(s);
            QVERIFY(s.sync());
        }
        SettingsStore again(file());
        // The fallback text makes a missing entry fail with "absent", distinct from an entry
        // written empty.
        QCOMPARE(again.get(section, key, QStringLiteral("absent")), expected);
    }

    void placementStoredOrNot()
    {
        SettingsStore s(file());
        QVERIFY(!Settings::isStored(s, Settings::placeTop, QStringLiteral("webform")));
        // Stored under upper-case names and asked for under lower-case ones. The value "0" shows
        // that a stored zero counts as stored, and the check of left below that each key is judged
        // by itself.
        s.put(QStringLiteral("WEBFORM"), QStringLiteral("TOP"), QStringLiteral("0"));
        QVERIFY(Settings::isStored(s, Settings::placeTop, QStringLiteral("webform")));
        QVERIFY(!Settings::isStored(s, Settings::placeLeft, QStringLiteral("webform")));
    }
};

QTEST_GUILESS_MAIN(TestSettingTable)
#include "tst_settingtable.moc"
