// The attribute and value pop-ups driven through the real main window:
// opened as the editor opens them, then typed into with key events.
#include "assisttest.h"

#include "assist/DictFiles.h"

#include <cmath>

using namespace assisttest;

// Drives the attribute list and the value list with key presses and checks what they offer, what
// lands in the editor and when they close. Each test builds its own App and opens a list by typing
// after some text: a space for attributes, "=" for values. Further letters go into the editor and
// move the list's selection, and Space replaces them with the chosen entry. Some tests rewrite or
// remove dictionary files before a list opens, so the result depends on when those are read.
class TestPropLists : public QObject
{
    Q_OBJECT
private slots:
    void attrListOpens();
    void attrListTypingAndChoosing_data();
    void attrListTypingAndChoosing();
    void attrListNothingToList_data();
    void attrListNothingToList();
    void attrListEqualsChain();
    void equalsChainTypesThroughTheEditor();
    void valueListQuotesAndPlaceholder();
    void valueListMissingKeyWithinCount();
    void valueListRereadsFile();
    void longNameListAndEntries_data();
    void longNameListAndEntries();
};

void TestPropLists::attrListOpens()
{
    App app;
    tagproplist *a = openList(app, &App::attrs, QStringLiteral("<table"), QStringLiteral(" "));
    QVERIFY(a);
    QCOMPARE(a->Tag, QStringLiteral("table"));          // looked up as typed
    // "<table " is 7 characters long, so ss is the position just after the space that opened the
    // list.
    QCOMPARE(a->ss, 7);
    // Later tests get the same entries for TABLE in capitals, so the case of the typed tag does
    // not matter to the lookup.
    QCOMPARE(a->List1->entries(),
             QStringList({QStringLiteral("ALIGN"), QStringLiteral("BORDER"), QStringLiteral("WIDTH=\"*\"")}));
    QCOMPARE(currentEntry(a), QStringLiteral("ALIGN"));
    QCOMPARE(a->List1->font().pointSizeF(), app.box()->fontSize());
    const QRect caret = caretOnScreen(app);
    QCOMPARE(a->x(), caret.left());
    QVERIFY(underLine(a->y(), caret, a->devicePixelRatioF()));
    QCOMPARE(app.box()->text(), QStringLiteral("<table "));
}

void TestPropLists::attrListTypingAndChoosing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("lastKey");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selText");
    QTest::addColumn<bool>("open");
    // The typed "w" is replaced, not added to, and the * is left selected so that the next key
    // overwrites it.
    QTest::newRow("w selects WIDTH, space inserts, * selected")
        << "w" << "WIDTH=\"*\"" << int(Qt::Key_Space) << "x <TABLE WIDTH=\"*\"" << "*" << false;
    QTest::newRow("b then space: BORDER") << "b" << "BORDER" << int(Qt::Key_Space) << "x <TABLE BORDER" << "" << false;
    QTest::newRow("Escape leaves typed letters") << "bo" << "BORDER" << int(Qt::Key_Escape) << "x <TABLE bo" << "" << false;
    QTest::newRow("> closes, > stays") << "b" << "BORDER" << int(Qt::Key_Greater) << "x <TABLE b>" << "" << false;
    // With nothing typed, Backspace removes the space that opened the list; the caret falls before
    // ss and the list has to close.
    QTest::newRow("Backspace past start takes the space") << "" << "ALIGN" << int(Qt::Key_Backspace) << "x <TABLE" << "" << false;
    // Here "a" is left after ss, so the list stays.
    QTest::newRow("Backspace within typed keeps it open") << "al" << "ALIGN" << int(Qt::Key_Backspace) << "x <TABLE a" << "" << true;
}

void TestPropLists::attrListTypingAndChoosing()
{
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    QFETCH(int, lastKey);
    QFETCH(QString, text);
    QFETCH(QString, selText);
    QFETCH(bool, open);
    App app;
    tagproplist *a = openList(app, &App::attrs, QStringLiteral("x <TABLE"), QStringLiteral(" "));
    QVERIFY(a);
    type(typed);
    QCOMPARE(currentEntry(a), selected);
    key(Qt::Key(lastKey));
    QCOMPARE(app.box()->text(), text);
    QCOMPARE(app.box()->selText(), selText);
    if (open) {
        QVERIFY(a->isVisible());
    } else {
        QTRY_VERIFY(!a->isVisible());
        QTRY_VERIFY(app.box()->hasFocus());
    }
}

void TestPropLists::attrListNothingToList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::newRow("tag without a section") << "x <P" << 1;
    QTest::newRow("mem that is no number") << "x <BROKEN" << 1;
    QTest::newRow("mode 0") << "x <TABLE" << 0;
    QTest::newRow("missing attribute file") << "x <TABLE" << 3;
}

void TestPropLists::attrListNothingToList()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    App app;
    // The file must be gone before the mode is chosen; only the last row, with mode 3, is about
    // it.
    QFile::remove(app.env.programFolder + QStringLiteral("/Tagprop3.dat"));
    app.w->mnAsistClick(mode);
    QVERIFY(app.ready());
    app.setText(text);
    type(QStringLiteral(" "));
    QVERIFY(!app.attrs()->isVisible());
    // A list still waiting to open would pass the visibility check and show up later, so the
    // pending state is checked too.
    QVERIFY(!app.attrs()->isPopUpPending());
    QVERIFY(app.box()->hasFocus());
    type(QStringLiteral("a"));
    QCOMPARE(app.box()->text(), text + QStringLiteral(" a"));
}

void TestPropLists::attrListEqualsChain()
{
    App app;
    QVERIFY(openList(app, &App::attrs, QStringLiteral("x <TABLE"), QStringLiteral(" ")));
    type(QStringLiteral("b"));
    QCOMPARE(currentEntry(app.attrs()), QStringLiteral("BORDER"));
    type(QStringLiteral("="));
    // The attribute replaces "b=", then "=" goes in as typed and opens the
    // values of BORDER.
    QCOMPARE(app.box()->text(), QStringLiteral("x <TABLE BORDER="));
    QVERIFY(!app.attrs()->isVisible());
    proplist *v = app.values();
    QVERIFY(opened(v));
    QCOMPARE(v->Tag, QStringLiteral("BORDER"));
    // "x <TABLE BORDER=" has 16 characters, so ss is 16, just after the "=".
    QCOMPARE(v->ss, app.box()->length());
    QCOMPARE(v->List1->entries(), QStringList({QStringLiteral("*"), QStringLiteral("0"), QStringLiteral("1")}));
    type(QStringLiteral("1"));
    QCOMPARE(currentEntry(v), QStringLiteral("1"));
    key(Qt::Key_Space);
    QTRY_VERIFY(!v->isVisible());
    // The entry is a bare 1: the quotes are added on insertion and the typed 1 is replaced. With
    // no * in the value, nothing is selected and the caret goes to the end.
    QCOMPARE(app.box()->text(), QStringLiteral("x <TABLE BORDER=\"1\""));
    QCOMPARE(app.box()->selLength(), 0);
    QCOMPARE(app.box()->selStart(), app.box()->length());
    QTRY_VERIFY(app.box()->hasFocus());
}

void TestPropLists::equalsChainTypesThroughTheEditor()
{
    // "=" on an attribute: one key press reaches the editor, none is made
    // up, and the "=" put back after the attribute is typed as the editor
    // types it (the typing rule colours it as tag text).
    App app;
    QVERIFY(openList(app, &App::attrs, QStringLiteral("x <TABLE"), QStringLiteral(" ")));
    type(QStringLiteral("b"));
    // Counts the presses on their way to the editor; returning false lets them through, so typing
    // works as usual. A second press made up and sent to the editor would give 2.
    struct PressCount : QObject {
        int presses = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress)
                ++presses;
            return false;
        }
    } count;
    app.box()->installEventFilter(&count);
    type(QStringLiteral("="));
    app.box()->removeEventFilter(&count);
    QCOMPARE(count.presses, 1);
    QCOMPARE(app.box()->text(), QStringLiteral("x <TABLE BORDER="));
    QCOMPARE(app.box()->colorAt(app.box()->length() - 1), app.ctx().DisplayColors.tag);
    QVERIFY(opened(app.values()));
}

void TestPropLists::valueListQuotesAndPlaceholder()
{
    App app;
    proplist *v = openList(app, &App::values, QStringLiteral("<TD WIDTH"), QStringLiteral("="));
    QVERIFY(v);
    QCOMPARE(currentEntry(v), QStringLiteral("*%"));
    // "=" has no function of its own in the value list: typed as it is.
    type(QStringLiteral("="));
    QCOMPARE(app.box()->text(), QStringLiteral("<TD WIDTH=="));
    // Backspace takes back the second "=" and brings the caret to ss without passing it, so the
    // list stays open for Space.
    key(Qt::Key_Backspace);
    key(Qt::Key_Space);
    QTRY_VERIFY(!v->isVisible());
    QCOMPARE(app.box()->text(), QStringLiteral("<TD WIDTH=\"*%\""));
    // "<TD WIDTH=" fills positions 0 to 9 and the quote is at 10, so the * is at 11. Only the * is
    // selected: a typed number replaces it and keeps the %.
    QCOMPARE(app.box()->selStart(), 11);
    QCOMPARE(app.box()->selText(), QStringLiteral("*"));
}

void TestPropLists::valueListMissingKeyWithinCount()
{
    App app;
    // mem announces three entries, but only 1 and 2 exist. The file is written after App is built
    // and still counts, because it is read when the list opens.
    writeDict(app.env.programFolder + QStringLiteral("/PrpValue1.dat"),
              {QStringLiteral("[main]"), QStringLiteral("propsstr=.VALIGN"), QStringLiteral("[valign]"),
               QStringLiteral("mem=3"), QStringLiteral("1=top"), QStringLiteral("2=middle")});
    QVERIFY(openList(app, &App::values, QStringLiteral("<TD VALIGN"), QStringLiteral("=")));
    // The absent key 3 is listed as "no ent" instead of being skipped, and the entries come
    // sorted, not in file order.
    QCOMPARE(app.values()->List1->entries(),
             QStringList({QStringLiteral("middle"), QStringLiteral("no ent"), QStringLiteral("top")}));
}

void TestPropLists::valueListRereadsFile()
{
    App app;
    QVERIFY(openList(app, &App::values, QStringLiteral("<P ALIGN"), QStringLiteral("=")));
    QCOMPARE(app.values()->List1->count(), 3);
    key(Qt::Key_Escape);
    QTRY_VERIFY(app.box()->hasFocus());
    // What the dictionary editor saved shows at the next opening.
    QString names;
    // Nothing tells the App of this save, so a list kept from the first opening would still show
    // three entries.
    QVERIFY(DictFiles::saveSectionList(app.env.programFolder + QStringLiteral("/PrpValue1.dat"), names,
                                       QStringLiteral("ALIGN"), {QStringLiteral("justify")}));
    type(QStringLiteral(" ALIGN="));
    QVERIFY(opened(app.values()));
    QCOMPARE(app.values()->List1->entries(), QStringList{QStringLiteral("justify")});
}

// The value file's name list read whole: an attribute listed after byte 255
// of it gets its list, and an entry longer than 255 bytes is offered whole.
void TestPropLists::longNameListAndEntries_data()
{
    QTest::addColumn<int>("before");   // bytes of names listed ahead of VALIGN
    QTest::newRow("listed first") << 0;
    QTest::newRow("listed after byte 255") << 300;
    QTest::newRow("listed after byte 590") << 590;
}

void TestPropLists::longNameListAndEntries()
{
    QFETCH(int, before);
    QString names;
    // Whole names are added until the length reaches before: for 300, ten names of 6 characters
    // and 35 of 7 make 305. For 0 the loop does not run and VALIGN comes first.
    for (int i = 0; names.size() < before; ++i)
        names += QStringLiteral(".NAME%1").arg(i);
    names += QStringLiteral(".VALIGN.LAST");
    const QString longEntry = QString(300, u'v');
    App app;
    writeDict(app.env.programFolder + QStringLiteral("/PrpValue1.dat"),
              {QStringLiteral("[main]"), QStringLiteral("propsstr=") + names, QStringLiteral("[VALIGN]"),
               QStringLiteral("mem=2"), QStringLiteral("1=top"), QStringLiteral("2=") + longEntry});
    QVERIFY(openList(app, &App::values, QStringLiteral("<TD VALIGN"), QStringLiteral("=")));
    QCOMPARE(app.values()->List1->entries(), (QStringList{QStringLiteral("top"), longEntry}));
    // "top" sorts ahead of the v entry and is current at the opening, so one Down reaches the long
    // entry.
    key(Qt::Key_Down);
    key(Qt::Key_Space);
    QTRY_VERIFY(!app.values()->isVisible());
    QCOMPARE(app.box()->text(), QStringLiteral("<TD VALIGN=\"") + longEntry + u'"');
}

QTEST_MAIN(TestPropLists)
#include "tst_gui_proplists.moc"
