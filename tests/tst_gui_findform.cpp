// FindForm: the search step with its history, the two searches of txtserch,
// match case, replace, the enable rules, Enter, CLOSE.
#include "testsupport.h"

#include "editor/FindForm.h"
#include "platform/SrcBox.h"
#include "shell/K7Qmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Drives the modeless search dialog against the main window's editor and checks the resulting
// selection, text and history. init() opens a page, since the editor holds no text without one,
// and then opens the dialog through its menu action. Most checks follow one path: set the editor's
// text and caret, fill the dialog's fields, press a button or Enter, and read the selection back
// from the editor. The dialog belongs to the main window and must disappear with it, while closing
// the dialog itself merely hides it.
class TestFindForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    K7Qmain *w = nullptr;
    // Owned by the main window, not by the test; init() fetches it anew each time.
    FindForm *f = nullptr;

    // Reads the rows in list order, so a comparison checks the order of entry as well as the
    // content.
    QStringList historyRows() const
    {
        QStringList l;
        for (int i = 0; i < f->Combo1->count(); ++i)
            l << f->Combo1->itemText(i);
        return l;
    }

    // Goes through the line edit inside the combo box, leaving the history rows alone. Text
    // arrives in one piece, so inline completion, which reacts to key presses, stays out of the
    // way; typedTextKeepsItsCase() sends single keys for that reason.
    void typeSearch(const QString &t)
    {
        // As typed: replaces the field's text (input methods commit whole strings).
        f->Combo1->lineEdit()->selectAll();
        if (t.isEmpty())
            QTest::keyClick(f->Combo1->lineEdit(), Qt::Key_Delete);
        else
            f->Combo1->lineEdit()->insert(t);
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        QVERIFY(env->loadMain());
        w = env->main;
        // With no page open the editor keeps no text: open one.
        writeBytes(env->path(QStringLiteral("page.htm")), QByteArrayLiteral("<HTML>\r\n"));
        w->HtmFileOpen(env->path(QStringLiteral("page.htm")));
        QVERIFY(!w->previewCopyPath().isEmpty());
        // The dialog must not exist before the menu action runs, which shows that the action
        // creates it.
        QVERIFY(!env->windows.findFormWin);
        control<QAction>(w, "mnSerch")->trigger();
        f = env->windows.findFormWin;
        QVERIFY(f);
        QVERIFY(f->isVisible());
    }
    void cleanup()
    {
        env->closeMain();   // it owns the dialog
        w = nullptr;
        // The window pointer must have cleared itself when the main window took the dialog down.
        // This is checked before env goes away, because the pointer lives in env.
        QVERIFY(!env->windows.findFormWin);
        env.reset();
    }

    void initialState()
    {
        QCOMPARE(f->windowTitle(), QStringLiteral("検索"));
        QCOMPARE(f->parentWidget(), w);
        QVERIFY(!f->isModal());
        QCOMPARE(f->Label1->text(), QStringLiteral("検索する文字列"));
        QCOMPARE(f->Label2->text(), QStringLiteral("置換する文字列"));
        QCOMPARE(f->Check1->text(), QStringLiteral("大文字と小文字を区別する"));
        QCOMPARE(f->Command1->text(), QStringLiteral("検索"));
        QCOMPARE(f->Command2->text(), QStringLiteral("置換"));
        QCOMPARE(f->Command3->text(), QStringLiteral("CLOSE"));
        QVERIFY(f->Combo1->isEditable());
        QCOMPARE(f->Combo1->count(), 0);
        QCOMPARE(f->Combo1->currentText(), QString());
        QCOMPARE(f->Text1->text(), QString());
        QVERIFY(!f->Check1->isChecked());
        // Both buttons start disabled because both fields are empty. They differ later: emptying
        // the search field leaves its button enabled, emptying the replacement field disables the
        // other one.
        QVERIFY(!f->Command1->isEnabled());
        QVERIFY(!f->Command2->isEnabled());
        QVERIFY(f->Command1->isDefault());
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
        QCOMPARE(f->minimumSize(), f->maximumSize());
        QVERIFY(!(f->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    // Presses of 検索 in a row from the caret or a selection; the selection
    // after each.
    void searchPresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QList<int>>("selected");   // selection start after each press, -1: a miss
        // The first press may take a match that starts right at the caret. Later presses go on
        // from the end of the selected match, and after 12 the search starts again from the top.
        QTest::newRow("abc x4: each match in turn, then wrap")
            << "abc abc abc abc" << 0 << 0 << "abc" << false << QList<int>{0, 4, 8, 12, 0, 4};
        QTest::newRow("adjacent matches: abc|abc") << "abcabc" << 0 << 0 << "abc" << false << QList<int>{0, 3, 0};
        // The second search starts at 2, the end of the first match. Searching from 1 would give
        // 0, 1, 2 instead.
        QTest::newRow("aaaa / aa: matches do not overlap") << "aaaa" << 0 << 0 << "aa" << false
                                                           << QList<int>{0, 2, 0, 2};
        // The match at 4 began before the caret at 5, so 8 comes first, then the search wraps to 0
        // and reaches 4 last.
        QTest::newRow("caret inside the text: the next match first")
            << "abc abc abc" << 5 << 0 << "abc" << false << QList<int>{8, 0, 4};
        QTest::newRow("caret after the last match: wraps") << "abc abc" << 7 << 0 << "abc" << false
                                                           << QList<int>{0, 4};
        // The selection covers positions 1 and 2, a letter and a blank. The next match starts at
        // 3, directly behind it.
        QTest::newRow("from a selection that is no match") << "ab ab ab" << 1 << 2 << "ab" << false
                                                           << QList<int>{3, 6, 0};
        // Wrapping comes back to the match already selected, so this is a hit and not a miss.
        QTest::newRow("one match only: stays on it") << "xx abc" << 0 << 0 << "abc" << false << QList<int>{3, 3};
        QTest::newRow("ignoring case finds ABC") << "ABC" << 0 << 0 << "abc" << false << QList<int>{0};
        QTest::newRow("matching case does not") << "ABC" << 0 << 0 << "abc" << true << QList<int>{-1};
        QTest::newRow("matching case picks the exact ones")
            << "Abc abc ABC abc" << 0 << 0 << "abc" << true << QList<int>{4, 12, 4};
        // A line break counts as two positions, CR and LF. The first key therefore starts at 3,
        // and each later one is 3 + 2 = 5 further on.
        QTest::newRow("across line breaks") << "a\r\nkey\r\nkey\r\nkey" << 0 << 0 << "key" << false
                                            << QList<int>{3, 8, 13, 3};
        // Positions count characters and not encoded bytes, so the second match is at 4.
        QTest::newRow("Japanese") << "日本語の日本語" << 0 << 0 << "日本" << false << QList<int>{0, 4, 0};
        QTest::newRow("not there: the caret stays") << "abc" << 1 << 0 << "zz" << false << QList<int>{-1, -1};
        QTest::newRow("not there: the selection stays") << "abcdefgh" << 1 << 2 << "zz" << false
                                                        << QList<int>{-1};
    }
    void searchPresses()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, selLength);
        QFETCH(QString, what);
        QFETCH(bool, matchCase);
        QFETCH(QList<int>, selected);
        w->editor()->setText(text);
        w->editor()->setSelStart(caret);
        w->editor()->setSelLength(selLength);
        f->Check1->setChecked(matchCase);
        typeSearch(what);
        QVERIFY(f->Command1->isEnabled());
        for (int i = 0; i < selected.size(); ++i) {
            QTest::mouseClick(f->Command1, Qt::LeftButton);
            const int want = selected[i];
            // A miss is compared with the selection set before the first press. A row therefore
            // cannot list -1 after a hit, since the selection would have moved by then.
            if (want < 0) {
                QCOMPARE(w->editor()->selStart(), caret);
                QCOMPARE(w->editor()->selLength(), selLength);
            } else {
                // Compared with the piece of the text and not with the search word, because a
                // search that ignores case may select ABC for abc.
                QCOMPARE(w->editor()->selText(), text.mid(want, what.size()));
                QCOMPARE(w->editor()->selStart(), want);
                QCOMPARE(w->editor()->selLength(), what.size());
            }
        }
    }

    // One press of 検索, then presses of 置換: each replaces the current
    // match and selects the next one.
    void replaceAndMoveOn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QList<int>>("selected");   // selection start after each 置換, -1: no match left
        QTest::addColumn<QString>("result");
        QTest::newRow("each match in turn") << "a x a x a" << "a" << "b" << QList<int>{4, 8, -1} << "b x b x b";
        // The replacement is longer than the match, so later positions shift. After the first
        // press the text is bbaa with the next match at 2, then bbbba with it at 4, then bbbbbb
        // with none left.
        QTest::newRow("adjacent matches") << "aaa" << "a" << "bb" << QList<int>{2, 4, -1} << "bbbbbb";
        // After the first press the text is "abab ab" and the search goes on behind the inserted
        // part, finding 5. After the second it wraps, and only then does the replacement itself
        // match, at 0.
        QTest::newRow("the replacement is not searched at once")
            << "ab ab" << "ab" << "abab" << QList<int>{5, 0} << "abab abab";
        QTest::newRow("wraps to an earlier match") << "x a x" << "x" << "y" << QList<int>{4, -1} << "y a y";
    }
    void replaceAndMoveOn()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(QString, with);
        QFETCH(QList<int>, selected);
        QFETCH(QString, result);
        w->editor()->setText(text);
        w->editor()->setSelStart(0);
        typeSearch(what);
        f->Text1->insert(with);
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        // Rows must begin with the search word, because the first search starts from position 0
        // and has to stop there.
        QCOMPARE(w->editor()->selStart(), 0);
        QCOMPARE(w->editor()->selText(), what);
        for (int want : selected) {
            // Read before the press, because replacing moves the selection. With no match left the
            // caret ends behind the replacement: for aaa the last match starts at 4 and the caret
            // ends at 4 + 2 = 6.
            const int before = w->editor()->selStart();
            QTest::mouseClick(f->Command2, Qt::LeftButton);
            if (want < 0) {
                QCOMPARE(w->editor()->selLength(), 0);
                QCOMPARE(w->editor()->selStart(), before + int(with.size()));
            } else {
                QCOMPARE(w->editor()->selStart(), want);
                QCOMPARE(w->editor()->selText(), what);
            }
        }
        QCOMPARE(w->editor()->text(), result);
    }

    void history_data()
    {
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the same twice: one entry") << QStringList{"abc", "abc"} << QStringList{"abc"};
        // The history tells ABC from abc even though the search itself ignores case here.
        QTest::newRow("letter case counts") << QStringList{"abc", "abc", "ABC"} << QStringList{"abc", "ABC"};
        // Searching zeta again neither adds a row nor moves the old one.
        QTest::newRow("order of entry, not sorted")
            << QStringList{"zeta", "alpha", "zeta", "検索"} << QStringList{"zeta", "alpha", "検索"};
    }
    void history()
    {
        QFETCH(QStringList, searches);
        QFETCH(QStringList, expected);
        // Several of the searched words do not occur in this text, so the rows also show that a
        // search without a match enters the history.
        w->editor()->setText(QStringLiteral("abc ABC"));
        for (const QString &s : searches) {
            typeSearch(s);
            QTest::mouseClick(f->Command1, Qt::LeftButton);
            QCOMPARE(f->Combo1->currentText(), s);
        }
        QCOMPARE(historyRows(), expected);
    }

    // Typed text stays as typed when editing ends, whatever the history
    // holds in another case; completion keeps to the case typed.
    void typedTextKeepsItsCase_data()
    {
        QTest::addColumn<QString>("earlier");        // searched before: the history
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("enters");             // Enter presses; 0: the focus leaves the field
        QTest::addColumn<QString>("field");          // the field when editing has ended
        QTest::addColumn<QStringList>("history");    // after a search with it
        QTest::addColumn<int>("selected");           // matching case, in «abc ABC»
        QTest::newRow("ABC over abc, Enter") << "abc" << "ABC" << 1 << "ABC" << QStringList{"abc", "ABC"} << 4;
        QTest::newRow("ABC over abc, focus leaves") << "abc" << "ABC" << 0 << "ABC" << QStringList{"abc", "ABC"} << 4;
        QTest::newRow("abc over ABC, Enter") << "ABC" << "abc" << 1 << "abc" << QStringList{"ABC", "abc"} << 0;
        // Had AB been completed to abc, the search would have selected position 0; staying AB, it
        // matches the first two letters of ABC at 4.
        QTest::newRow("AB is not completed to abc") << "abc" << "AB" << 1 << "AB" << QStringList{"abc", "AB"} << 4;
        // The first Enter takes the completion, the second searches.
        QTest::newRow("ab is completed to abc") << "abc" << "ab" << 2 << "abc" << QStringList{"abc"} << 0;
    }
    void typedTextKeepsItsCase()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, typed);
        QFETCH(int, enters);
        QFETCH(QString, field);
        QFETCH(QStringList, history);
        QFETCH(int, selected);
        w->editor()->setText(QStringLiteral("abc ABC"));
        typeSearch(earlier);
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QCOMPARE(historyRows(), QStringList{earlier});
        // Matching case makes the position tell which spelling was really searched: abc is at 0
        // and ABC at 4. It is switched on after the first search, which serves to fill the
        // history.
        f->Check1->setChecked(true);
        w->editor()->setSelStart(0);

        f->activateWindow();
        QLineEdit *edit = f->Combo1->lineEdit();
        edit->setFocus();
        // Window activation and focus arrive through the event loop, so the check waits for them.
        // Without focus, the later branch could not test the field losing it.
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Sent key by key so that completion against the history gets its chance to change the
        // text.
        QTest::keyClicks(edit, typed);
        if (enters > 0) {
            for (int i = 0; i < enters; ++i)
                QTest::keyClick(edit, Qt::Key_Return);   // searches as well
        } else {
            f->Text1->setFocus();
            QTRY_VERIFY(f->Text1->hasFocus());
            // Checked before the search button is pressed, so a change of case made by leaving the
            // field cannot be confused with one made by the search.
            QCOMPARE(f->Combo1->currentText(), field);
            w->editor()->setSelStart(0);
            QTest::mouseClick(f->Command1, Qt::LeftButton);
        }
        QCOMPARE(f->Combo1->currentText(), field);
        QCOMPARE(historyRows(), history);
        QCOMPARE(w->editor()->selStart(), selected);
        QCOMPARE(w->editor()->selText(), field);
    }

    void emptyFieldKeepsSearchEnabledButDoesNothing()
    {
        w->editor()->setText(QStringLiteral("abc abc"));
        w->editor()->setSelStart(1);
        w->editor()->setSelLength(2);
        typeSearch(QStringLiteral("abc"));
        // The field has to be filled first: a field that was empty from the start leaves the
        // button disabled, as initialState() checks.
        typeSearch(QString());
        QCOMPARE(f->Combo1->currentText(), QString());
        QVERIFY(f->Command1->isEnabled());
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        // The selection set before the press is still there, and below, the empty word must not
        // have become a history row.
        QCOMPARE(w->editor()->selStart(), 1);
        QCOMPARE(w->editor()->selLength(), 2);
        QCOMPARE(f->Combo1->count(), 0);
    }

    void replace()
    {
        w->editor()->setText(QStringLiteral("one two three"));
        f->Text1->insert(QStringLiteral("二"));
        QVERIFY(f->Command2->isEnabled());
        // Whatever is selected, match or not.
        w->editor()->setSelStart(4);
        // Positions 4 to 8 hold "two t", which becomes one character, so the caret ends at 5. The
        // search field is empty throughout, so replacing needs no search word and no earlier
        // search.
        w->editor()->setSelLength(5);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(w->editor()->text(), QStringLiteral("one 二hree"));
        QCOMPARE(w->editor()->selStart(), 5);
        QCOMPARE(w->editor()->selLength(), 0);
        QVERIFY(f->Command2->isEnabled());
        // Nothing selected: inserted at the caret; no search follows.
        w->editor()->setSelStart(0);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(w->editor()->text(), QStringLiteral("二one 二hree"));
        QCOMPARE(w->editor()->selStart(), 1);
        QCOMPARE(w->editor()->selLength(), 0);
        f->Text1->clear();
        QVERIFY(!f->Command2->isEnabled());
    }

    void enterSearches()
    {
        w->editor()->setText(QStringLiteral("abc abc abc"));
        w->editor()->setSelStart(0);
        f->activateWindow();
        f->Combo1->setFocus();
        typeSearch(QStringLiteral("abc"));
        QTest::keyClick(f->Combo1->lineEdit(), Qt::Key_Return);
        QCOMPARE(w->editor()->selStart(), 0);
        // Enter records the word like the button does, and the second Enter below must not add it
        // again.
        QCOMPARE(f->Combo1->count(), 1);
        QTest::keyClick(f->Combo1->lineEdit(), Qt::Key_Return);
        QCOMPARE(w->editor()->selStart(), 4);
        QCOMPARE(f->Combo1->count(), 1);
        // Enter must run the search without closing the dialog, as it would in a dialog that
        // accepts on its default button.
        QVERIFY(f->isVisible());
    }

    void closeOnlyHides_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("CLOSE") << "button";
        QTest::newRow("close box") << "closebox";
        QTest::newRow("Escape does not close") << "escape";
    }
    void closeOnlyHides()
    {
        QFETCH(QString, how);
        w->editor()->setText(QStringLiteral("abc"));
        typeSearch(QStringLiteral("abc"));
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        // Becomes null if the dialog is deleted, which the plain pointer f could not show.
        QPointer<FindForm> before = f;
        if (how == QLatin1String("button"))
            QTest::mouseClick(f->Command3, Qt::LeftButton);
        else if (how == QLatin1String("closebox"))
            f->close();
        else
            QTest::keyClick(f, Qt::Key_Escape);
        // Carries out any pending deleteLater() now; otherwise a dialog marked for deletion would
        // still look alive in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(before);
        QCOMPARE(f->isVisible(), how == QLatin1String("escape"));
        // Opening again shows the same dialog with its history.
        control<QAction>(w, "mnSerch")->trigger();
        // The same object must come back, because the history lives in its combo box and a new
        // dialog would start empty.
        QCOMPARE(env->windows.findFormWin.data(), before.data());
        QVERIFY(f->isVisible());
        QCOMPARE(historyRows(), QStringList{"abc"});
    }
};

QTEST_MAIN(TestFindForm)
#include "tst_gui_findform.moc"
