// The tag list driven through the real main window (and the choice of a mode,
// which loads all three pop-ups): opened as the editor opens it, placed at
// the caret and whole on the screen, then typed into with key events.
#include "assisttest.h"

#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <QScreen>
#include <QScrollBar>
#include <cmath>

using namespace assisttest;

namespace {

// The tag list as most tests open it: "<" typed after an "x".
Listform *openTagList(App &app)
{
    // Callers check the returned pointer with QVERIFY before using it. The editor then holds "x<",
    // which is why the expected texts of the tag list tests start with those two characters and
    // why typed letters begin at index 2.
    return openList(app, &App::listform, QStringLiteral("x"), QStringLiteral("<"));
}

} // namespace

// Qt Test runs the private slots in the order declared and feeds a slot the rows of its namesake
// ending in _data. The class has no fields: each test builds its own App, or its own environment
// in tagListPlacedAtLoad, so no test depends on what an earlier one left behind.
class TestPopups : public QObject
{
    Q_OBJECT
private slots:
    void modeChoiceLoadsLists();
    void modeChoiceRereadsTagFile();
    void tagListSorted();
    void tagListPlacedAtLoad();
    void tagListOpensUnderCaret();
    void tagListAtWrapPoint();
    void popupWholeOnScreen_data();
    void popupWholeOnScreen();
    void tagListSearch_data();
    void tagListSearch();
    void tagListChoose_data();
    void tagListChoose();
    void tagListDoubleClick();
    void tagListCloses_data();
    void tagListCloses();
    void tagListEnterDoesNothing();
    void tagListClosesWhenEditorLeft_data();
    void tagListClosesWhenEditorLeft();
    void keysBeforeShowingKeepTheirOrder();
    void shortcutsWaitWhileShown();
    void tagListKeepsSelection();
    void tagListMissingFile();
    void tagListUnloadStoresPosition();
};

void TestPopups::modeChoiceLoadsLists()
{
    App app;
    QVERIFY(app.listform());
    QVERIFY(app.attrs());
    QVERIFY(app.values());
    // Each a borderless window of the main window's that never takes the
    // keyboard.
    for (AssistPopup *p : {static_cast<AssistPopup *>(app.listform()), static_cast<AssistPopup *>(app.attrs()),
                           static_cast<AssistPopup *>(app.values())}) {
        // The cast gives QCOMPARE two operands of the same pointer type.
        QCOMPARE(p->parentWidget(), static_cast<QWidget *>(app.w));
        QVERIFY(p->isWindow());
        QVERIFY(p->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(p->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QCOMPARE(p->List1->focusPolicy(), Qt::NoFocus);
    }
    // Started without a choice of mode, the application already holds the dictionary numbered 1:
    // the entry count and both file names show it.
    QCOMPARE(app.listform()->List1->count(), tagEntries().size());
    QCOMPARE(app.attrs()->ppfile(), QStringLiteral("\\Tagprop1.dat"));
    QCOMPARE(app.values()->Ppvaluefile(), QStringLiteral("\\PrpValue1.dat"));
    QCOMPARE(app.attrs()->List1->palette().color(QPalette::Base), QColor(0xF0, 0xFF, 0xF0));
    QCOMPARE(app.values()->List1->palette().color(QPalette::Base), QColor(0xFF, 0xF0, 0xFF));

    // Another mode: entry marked alone, the attribute and value windows
    // loaded anew with that dictionary's files, the tag list re-read.
    writeDict(app.env.programFolder + QStringLiteral("/Tag2.dat"), {QStringLiteral("P"), QStringLiteral("HR")});
    // A QPointer turns null when its object is destroyed. It therefore proves that the old
    // attribute window is gone, which comparing raw addresses could not, since a new window may
    // reuse the address.
    QPointer<tagproplist> oldAttrs = app.attrs();
    control<QAction>(app.w, "mnAsist2")->trigger();
    // Entries 0 to 5 are all looked at, so an earlier mode left checked beside the new one fails
    // here too.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(control<QAction>(app.w, QStringLiteral("mnAsist%1").arg(i))->isChecked(), i == 2);
    QVERIFY(oldAttrs.isNull());
    QCOMPARE(app.attrs()->ppfile(), QStringLiteral("\\Tagprop2.dat"));
    QCOMPARE(app.values()->Ppvaluefile(), QStringLiteral("\\PrpValue2.dat"));
    // The file was written as P, HR; the list shows HR, P, so the entries are sorted on a re-read
    // as well as at the start.
    QCOMPARE(app.listform()->List1->entries(), QStringList({QStringLiteral("HR"), QStringLiteral("P")}));

    // Mode 0 has no dictionary: the tag list is emptied and the attribute window has an empty file
    // name, but both windows still exist.
    control<QAction>(app.w, "mnAsist0")->trigger();
    QCOMPARE(app.listform()->List1->count(), 0);
    QCOMPARE(app.attrs()->ppfile(), QString());
}

void TestPopups::modeChoiceRereadsTagFile()
{
    App app;
    // The file changes under a list that is already loaded. The old count right after shows that
    // nothing watches the file; choosing mode 1 again, though it is already the current one, is
    // what reads it anew.
    writeDict(app.env.programFolder + QStringLiteral("/Tag1.dat"), {QStringLiteral("NEW")});
    QCOMPARE(app.listform()->List1->count(), tagEntries().size());
    app.w->mnAsistClick(1);
    QCOMPARE(app.listform()->List1->entries(), QStringList{QStringLiteral("NEW")});
}

// The order ignores case: "font" stands between BR and IMG. Sorting by character code would put it
// last, after TR, and the search by typed letters, which also ignores case, relies on this order.
void TestPopups::tagListSorted()
{
    App app;
    const QStringList expected = {QStringLiteral("A HREF=\"*\""), QStringLiteral("B"), QStringLiteral("BODY"),
                                  QStringLiteral("BR"), QStringLiteral("font"), QStringLiteral("IMG SRC=\"*\""),
                                  QStringLiteral("TABLE"), QStringLiteral("TD"), QStringLiteral("TITLE"),
                                  QStringLiteral("TR")};
    QCOMPARE(app.listform()->List1->entries(), expected);
    // The rows as displayed are compared too, so entries() and the text of the items cannot drift
    // apart.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(app.listform()->List1->item(i)->text(), expected.at(i));
}

void TestPopups::tagListPlacedAtLoad()
{
    // The load step places the hidden list before the stored placement moves
    // the main window, so compare with the design position it had then.
    TestEnv env2;
    // The dictionary has to be on disk before Load() runs.
    writeDictionary1(env2.programFolder);
    // The main window is built by hand instead of through App, so that its position can be read
    // between construction and Load().
    K7Qmain probe(*env2.ctx, env2.windows);
    const QPoint before = probe.frameGeometry().topLeft();
    probe.Load();
    QVERIFY(env2.windows.listformWin);
    // The offset is 600 twips each way; at 96 dpi, where a pixel is 15 twips, that is 40 pixels
    // right and down.
    QCOMPARE(env2.windows.listformWin->pos(), before + QPoint(Twips::toPxX(600), Twips::toPxY(600)));
    QVERIFY(!env2.windows.listformWin->isVisible());
}

void TestPopups::tagListOpensUnderCaret()
{
    App app;
    Listform *lf = openList(app, &App::listform, QStringLiteral("<BODY>\r\nsome text "), QStringLiteral("<"));
    QVERIFY(lf);
    QCOMPARE(lf->ss, app.box()->length());          // just after the "<"
    QCOMPARE(lf->sl, 0);
    const double fs = app.box()->fontSize();
    // At the caret after the "<", its top right under the caret line's
    // bottom: the line's descent stays visible.
    const QRect caret = caretOnScreen(app);
    QCOMPARE(lf->x(), caret.left());
    QVERIFY(underLine(lf->y(), caret, lf->devicePixelRatioF()));
    // PosLabel keeps the window's position in twips, rounded to whole ones, while the window
    // itself is placed in pixels; the two must agree after each placement.
    QCOMPARE(lf->PosLabel.Left, std::round(Twips::fromPxX(lf->x())));
    QCOMPARE(lf->PosLabel.Top, std::round(Twips::fromPxY(lf->y())));
    // The list takes over the font size of the editor, so its rows match the text beside it.
    QCOMPARE(lf->List1->font().pointSizeF(), fs);
    // The window ends exactly where the list ends, with no strip below the last row.
    QCOMPARE(lf->height(), lf->List1->y() + lf->List1->height());
    QCOMPARE(currentEntry(lf), QStringLiteral("A HREF=\"*\""));
}

void TestPopups::tagListAtWrapPoint()
{
    App app;
    QVERIFY(app.ready());
    SrcBox *box = app.box();
    // A narrow editor makes a line of a few hundred letters at most wrap, which keeps the search
    // below within its limit of 400.
    box->resize(300, box->height());
    // A line that a "<" more makes wrap: the "<" starts the next visual
    // line. Narrow letters, so that some length leaves no room for it.
    int n = 0;
    // Each round sets a line of len letters, adds a "<" and compares the caret's height before and
    // after. The first length at which the caret drops to a lower line ends the loop; n stays 0
    // while none is found.
    for (int len = 5; len < 400 && n == 0; ++len) {
        app.setText(QString(len, QLatin1Char('i')));
        const int y0 = box->caretRectPx().y();
        // The width of the "<" decides whether it still fits. Measured in another font, the length
        // found might not wrap when the key is really typed.
        box->setSelFontName(app.ctx().DisplayColors.tagfont);   // as the "<" is typed
        box->replaceSel(QStringLiteral("<"));
        if (box->caretRectPx().y() > y0)
            n = len;
    }
    QVERIFY2(n > 0, "no line length makes the \"<\" wrap");
    // The measured "<" is dropped by setting the line again, so that the one that opens the list
    // comes from a key event.
    app.setText(QString(n, QLatin1Char('i')));
    const QRect before = caretOnScreen(app);
    type(QStringLiteral("<"));
    QVERIFY(opened(app.listform()));
    const QRect caret = caretOnScreen(app);
    // The caret went down by at least a full line, so the case under test has really come about.
    QVERIFY(caret.top() >= before.top() + before.height());
    Listform *lf = app.listform();
    QCOMPARE(lf->x(), caret.left());
    QVERIFY(underLine(lf->y(), caret, lf->devicePixelRatioF()));
    // Typing on keeps it where it opened, at the start of the new line.
    const QPoint opened = lf->pos();
    // From its declaration above, the name opened means the stored point and no longer the helper
    // function called earlier in this test.
    type(QStringLiteral("b"));
    QCOMPARE(lf->pos(), opened);
    // The old caret stood at the far end of the full line. A list placed from that stale position
    // would fail here even if it had the right height.
    QVERIFY(lf->x() < before.left() - 100);
}

void TestPopups::popupWholeOnScreen_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("edge");
    // Three edges by three lists make nine rows. The names in the first column must match the
    // branches of the test, whose last branch takes any other name as the value list.
    for (const char *edge : {"bottom", "right", "bottom right"}) {
        QTest::newRow(QByteArray("tag list, ") + edge) << "Listform" << edge;
        QTest::newRow(QByteArray("attribute list, ") + edge) << "tagproplist" << edge;
        QTest::newRow(QByteArray("value list, ") + edge) << "proplist" << edge;
    }
}

void TestPopups::popupWholeOnScreen()
{
    QFETCH(QString, which);
    QFETCH(QString, edge);
    App app;
    QVERIFY(app.ready());
    AssistPopup *p = nullptr;
    QString text, opener;
    // Each text stops just short of the character that opens its list: "<" for the tags, a space
    // after a tag name for the attributes, "=" after an attribute name for the values.
    if (which == QLatin1String("Listform")) {
        p = app.listform();
        text = QStringLiteral("x");
        opener = QStringLiteral("<");
    } else if (which == QLatin1String("tagproplist")) {
        p = app.attrs();
        text = QStringLiteral("<TABLE");
        opener = QStringLiteral(" ");
    } else {
        p = app.values();
        text = QStringLiteral("<P ALIGN");
        opener = QStringLiteral("=");
    }
    // The main window moved so that the caret's line is 60 pixels above the
    // screen's bottom, or the caret 60 pixels left of its right edge.
    const QRect area = app.w->screen()->availableGeometry();
    app.setText(text);
    const QRect c0 = caretOnScreen(app);
    QPoint shift;
    // With a screen bottom of 799 and a caret bottom of 300, the shift is 799 - 60 - 300 = 439,
    // which puts the caret's bottom at 739. The "bottom right" row takes both this shift and the
    // next.
    if (edge.contains(QLatin1String("bottom")))
        shift.setY(area.bottom() - 60 - c0.bottom());
    if (edge.contains(QLatin1String("right")))
        shift.setX(area.right() - 60 - c0.left());
    app.w->move(app.w->pos() + shift);
    // A window move may take effect later than the call. The opener must wait until the caret is
    // really at the new place, or the list would be laid out from the old one.
    QTRY_COMPARE(caretOnScreen(app).topLeft(), c0.topLeft() + shift);
    type(opener);
    QVERIFY(opened(p));
    const QRect caret = caretOnScreen(app);
    const QRect list = p->frameGeometry();
    // The message gives both rectangles, as a bare failure would not tell which edge was crossed.
    QVERIFY2(area.contains(list), qPrintable(QStringLiteral("list (%1,%2 %3x%4), screen (%5,%6 %7x%8)")
                                                  .arg(list.x()).arg(list.y()).arg(list.width()).arg(list.height())
                                                  .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
    // With too little room below, the list flips above the line. Its lower edge is worked out as
    // top plus height because QRect::bottom() is one pixel less; 60 twips are 4 pixels at 96 dpi.
    if (edge.contains(QLatin1String("bottom"))) {
        // Above the line, 60 twips clear of it.
        QCOMPARE(list.top() + list.height(), caret.top() - Twips::toPxY(60));
    } else {
        QVERIFY(underLine(list.top(), caret, p->devicePixelRatioF()));
    }
    // Short of room at the right, the list slides left only until its right edge meets that of the
    // screen; otherwise its left edge stays at the caret.
    if (edge.contains(QLatin1String("right")))
        QCOMPARE(list.right(), area.right());
    else
        QCOMPARE(list.left(), caret.left());
    // The stored position is the corrected one, not the one first wanted under the caret.
    QCOMPARE(p->PosLabel.Top, std::round(Twips::fromPxY(p->y())));
}

// The rows pin down one rule: the entry selected is the first that does not sort before the typed
// letters, case ignored.
void TestPopups::tagListSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected");
    QTest::newRow("T -> TABLE") << "T" << "TABLE";
    QTest::newRow("TI -> TITLE") << "TI" << "TITLE";
    QTest::newRow("ti lower case -> TITLE") << "ti" << "TITLE";
    // No entry starts with TE. TABLE and TD sort before it, so the next one, TITLE, is taken.
    QTest::newRow("TE between -> TITLE") << "TE" << "TITLE";
    QTest::newRow("f -> font (lower-case entry)") << "f" << "font";
    QTest::newRow("BO -> BODY") << "BO" << "BODY";
    // Nothing sorts at or after Z, so the selection stays on the first entry, where the list
    // opened.
    QTest::newRow("Z beyond all: selection stays") << "Z" << "A HREF=\"*\"";
}

// The keys go to the editor while the list follows them, so both are checked. For the scroll
// position at the end, TITLE is row 8, which puts row 5 on top unless the scroll bar ends sooner.
void TestPopups::tagListSearch()
{
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    App app;
    Listform *lf = openTagList(app);
    QVERIFY(lf);
    type(typed);
    QCOMPARE(lf->sl, typed.size());
    QCOMPARE(currentEntry(lf), selected);
    QCOMPARE(app.box()->text(), QStringLiteral("x<") + typed);
    // The 2 stands for "x<": after "TI" the caret is at 4.
    QCOMPARE(app.box()->selStart(), 2 + typed.size());
    QCOMPARE(app.box()->selLength(), 0);
    // The typed characters are tag text.
    QCOMPARE(app.box()->colorAt(2), app.ctx().DisplayColors.tag);
    QCOMPARE(app.box()->fontNameAt(2), app.ctx().DisplayColors.tagfont);
    // The selected row is the fourth visible one where the list can scroll.
    QCOMPARE(lf->List1->topIndex(), std::min(std::max(0, lf->List1->currentRow() - 3),
                                             lf->List1->verticalScrollBar()->maximum()));
}

void TestPopups::tagListChoose_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    // The entry takes the place of the typed "TA". Without a * in it the caret goes to its end,
    // here 7, the length of "x<TABLE".
    QTest::newRow("TA+space: TABLE, caret after") << "TA" << "x<TABLE" << 7 << 0;
    // In x<IMG SRC="*" the star has index 11, counted from 0. It is selected so that the next key
    // typed replaces it.
    QTest::newRow("IM+space: the * of IMG SRC selected") << "IM" << "x<IMG SRC=\"*\"" << 11 << 1;
    QTest::newRow("a+space: A HREF, * selected") << "a" << "x<A HREF=\"*\"" << 10 << 1;
    QTest::newRow("space at once: first entry replaces nothing typed") << "" << "x<A HREF=\"*\"" << 10 << 1;
}

void TestPopups::tagListChoose()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    App app;
    QVERIFY(openTagList(app));
    type(typed);
    // Space is the key that chooses; it does not itself get into the text.
    key(Qt::Key_Space);
    QTRY_VERIFY(!app.listform()->isVisible());
    QCOMPARE(app.box()->text(), text);
    QCOMPARE(app.box()->selStart(), selStart);
    QCOMPARE(app.box()->selLength(), selLength);
    if (selLength)
        QCOMPARE(app.box()->selText(), QStringLiteral("*"));
    // Index 3 lies inside the inserted entry in each row, so this checks that inserted text is
    // coloured as a tag, like typed text.
    QCOMPARE(app.box()->colorAt(3), app.ctx().DisplayColors.tag);
    QTRY_VERIFY(app.box()->hasFocus());
}

void TestPopups::tagListDoubleClick()
{
    App app;
    Listform *lf = openTagList(app);
    QVERIFY(lf);
    // The typed letter makes sure that a choice by mouse also replaces what was typed: no "b" is
    // left in the final text.
    type(QStringLiteral("b"));
    // value(0) yields null for an empty result, which the next check catches.
    QListWidgetItem *item = lf->List1->findItems(QStringLiteral("IMG SRC=\"*\""), Qt::MatchExactly).value(0);
    QVERIFY(item);
    lf->List1->scrollToItem(item);
    // A single click selects without closing the list. visualItemRect() is in viewport
    // coordinates, so the events go to the viewport and not to the list itself.
    QTest::mouseClick(lf->List1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      lf->List1->visualItemRect(item).center());
    QCOMPARE(currentEntry(lf), item->text());
    // The click scrolled the entry to the fourth row: double-click it there.
    QTest::mouseDClick(lf->List1->viewport(), Qt::LeftButton, Qt::NoModifier,
                       lf->List1->visualItemRect(item).center());
    QTRY_VERIFY(!lf->isVisible());
    QCOMPARE(app.box()->text(), QStringLiteral("x<IMG SRC=\"*\""));
    QCOMPARE(app.box()->selStart(), 11);
    QCOMPARE(app.box()->selText(), QStringLiteral("*"));
}

void TestPopups::tagListCloses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("closingKey");
    QTest::addColumn<QString>("text");
    QTest::newRow("Escape keeps typed letters") << "TA" << int(Qt::Key_Escape) << "x<TA";
    // The key does two things: it closes the list and is still typed.
    QTest::newRow("> stays in the editor") << "B" << int(Qt::Key_Greater) << "x<B>";
    // With no letters after it, Backspace removes the "<" that opened the list, so there is no tag
    // left to complete.
    QTest::newRow("Backspace first takes the <") << "" << int(Qt::Key_Backspace) << "x";
}

void TestPopups::tagListCloses()
{
    QFETCH(QString, typed);
    QFETCH(int, closingKey);
    QFETCH(QString, text);
    App app;
    QVERIFY(openTagList(app));
    type(typed);
    key(Qt::Key(closingKey));
    QTRY_VERIFY(!app.listform()->isVisible());
    QCOMPARE(app.box()->text(), text);
    // The caret is at the end of the text in each row, with nothing moved by the closing.
    QCOMPARE(app.box()->selStart(), text.size());
    QTRY_VERIFY(app.box()->hasFocus());
    QVERIFY(app.w->isActiveWindow());
}

void TestPopups::tagListEnterDoesNothing()
{
    App app;
    QVERIFY(openTagList(app));
    type(QStringLiteral("TD"));
    // Neither key closes the list, chooses an entry or reaches the text.
    key(Qt::Key_Return);
    key(Qt::Key_Tab);
    QVERIFY(app.listform()->isVisible());
    QCOMPARE(app.box()->text(), QStringLiteral("x<TD"));
    QCOMPARE(currentEntry(app.listform()), QStringLiteral("TD"));
    // Backspace searches again with what is left.
    key(Qt::Key_Backspace);
    QCOMPARE(app.box()->text(), QStringLiteral("x<T"));
    QCOMPARE(currentEntry(app.listform()), QStringLiteral("TABLE"));
    // Arrow keys move the selection; Space then chooses it.
    key(Qt::Key_Down);
    // TD follows TABLE in the sorted list. Space then replaces the remaining "T" by the entry the
    // arrow reached, not by the one the search had found.
    QCOMPARE(currentEntry(app.listform()), QStringLiteral("TD"));
    key(Qt::Key_Space);
    QCOMPARE(app.box()->text(), QStringLiteral("x<TD"));
}

void TestPopups::tagListClosesWhenEditorLeft_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("click in the editor") << "click";
    QTest::newRow("another window activated") << "window";
    QTest::newRow("another control of the main window") << "control";
}

void TestPopups::tagListClosesWhenEditorLeft()
{
    QFETCH(QString, how);
    App app;
    Listform *lf = openTagList(app);
    QVERIFY(lf);
    type(QStringLiteral("T"));
    QWidget other;
    if (how == QLatin1String("click")) {
        QTest::mouseClick(app.box()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // The click put the caret near the start of the text. Moving it to the end lets the same
        // check on the last letter serve the three rows.
        app.box()->setSelStart(app.box()->length());
    } else if (how == QLatin1String("window")) {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    } else {
        control(app.w, QStringLiteral("Command4"))->setFocus(Qt::TabFocusReason);
    }
    QTRY_VERIFY(!lf->isVisible());
    // Leaving the editor drops the list but keeps the letters typed so far, as Escape does.
    QCOMPARE(app.box()->text(), QStringLiteral("x<T"));
    // Keys go to the editor again, and a new "<" opens the list afresh.
    if (how != QLatin1String("click"))
        QVERIFY(app.ready());
    type(QStringLiteral("b"));
    QVERIFY(app.box()->text().endsWith(QLatin1Char('b')));
    QVERIFY(!lf->isVisible());
}

void TestPopups::keysBeforeShowingKeepTheirOrder()
{
    // Keys typed faster than the event loop turns: the list is shown by the
    // first key that finds it pending, and every key lands once, in order.
    App app;
    QVERIFY(app.ready());
    app.setText(QStringLiteral("x"));
    // After "<bo" the search stands on BODY. Space replaces "bo" by it, and "abc" then goes to the
    // editor as plain typing, which gives "x<BODYabc".
    for (const char c : {'<', 'b', 'o'})
        QTest::keyClick(app.box(), c);
    QTest::keyClick(app.box(), Qt::Key_Space);
    for (const char c : {'a', 'b', 'c'})
        QTest::keyClick(app.box(), c);
    // A request to show the list that is still waiting would run here. The list must stay hidden,
    // since its choice has already been made.
    QCoreApplication::processEvents();
    QCOMPARE(app.box()->text(), QStringLiteral("x<BODYabc"));
    QVERIFY(!app.listform()->isVisible());
    QVERIFY(app.box()->hasFocus());
}

void TestPopups::shortcutsWaitWhileShown()
{
    // F7 opens the table dialog, except while a list has the keys.
    App app;
    QVERIFY(openTagList(app));
    QTest::keyClick(app.box(), Qt::Key_F7);
    QCoreApplication::processEvents();
    QVERIFY(app.listform()->isVisible());
    // An opened dialog would have become the active window in place of the main one.
    QVERIFY(QApplication::activeWindow() == app.w);
    key(Qt::Key_Escape);
    QVERIFY(!app.listform()->isVisible());
    QCOMPARE(app.box()->text(), QStringLiteral("x<"));
}

void TestPopups::tagListKeepsSelection()
{
    App app;
    QVERIFY(openTagList(app));
    type(QStringLiteral("TR"));
    key(Qt::Key_Space);
    QTRY_VERIFY(app.box()->hasFocus());
    QCOMPARE(app.box()->text(), QStringLiteral("x<TR"));
    // The tag is closed and a new line begun, so the next "<" starts a separate tag; the list must
    // still remember TR from the last choice.
    type(QStringLiteral(">"));
    key(Qt::Key_Return);
    type(QStringLiteral("<"));
    QVERIFY(opened(app.listform()));
    QCOMPARE(currentEntry(app.listform()), QStringLiteral("TR"));
    // With nothing selected the list opens on its first entry.
    key(Qt::Key_Escape);
    QTRY_VERIFY(app.box()->hasFocus());
    // Row -1 means no current row, the state that the opening has to replace by the first entry.
    app.listform()->List1->setCurrentRow(-1);
    type(QStringLiteral("<"));
    QVERIFY(opened(app.listform()));
    QCOMPARE(app.listform()->List1->currentRow(), 0);
}

void TestPopups::tagListMissingFile()
{
    App app;
    // Only the next choice of a mode looks for the file, and a missing one gives an empty list
    // without an error.
    QFile::remove(app.env.programFolder + QStringLiteral("/Tag1.dat"));
    app.w->mnAsistClick(1);
    QCOMPARE(app.listform()->List1->count(), 0);
    QVERIFY(openTagList(app));
    type(QStringLiteral("ab"));
    QCOMPARE(app.box()->text(), QStringLiteral("x<ab"));
    // With no entry to put in, Space still closes the list and takes away the typed "ab", leaving
    // "x<".
    key(Qt::Key_Space);
    QTRY_VERIFY(!app.listform()->isVisible());
    QCOMPARE(app.box()->text(), QStringLiteral("x<"));
}

void TestPopups::tagListUnloadStoresPosition()
{
    App app;
    QVERIFY(openTagList(app));
    key(Qt::Key_Escape);
    // The position is copied before close(), because closing destroys the window and its PosLabel
    // with it.
    const Listform::PosMarker pos = app.listform()->PosLabel;
    app.listform()->close();
    QTRY_VERIFY(app.env.windows.listformWin.isNull());
    // The settings hold the position as text in twips, so it is turned back into a number before
    // it is compared.
    QCOMPARE(app.ctx().settings->get(QStringLiteral("PosLabel"), QStringLiteral("top"), QString()).toDouble(), pos.Top);
    QCOMPARE(app.ctx().settings->get(QStringLiteral("PosLabel"), QStringLiteral("left"), QString()).toDouble(), pos.Left);
}

// Supplies main() with a QApplication. The moc file included after it is needed because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestPopups)
#include "tst_gui_popups.moc"
