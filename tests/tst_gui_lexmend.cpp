// Lexmend's window: its layout, the selection chain of its three lists,
// adding, deleting and converting entries, and what Quillon sees of them.
#include "lexmendtest.h"

// Works the dictionary window with clicks and keys and checks its three linked lists together with
// the bytes of the files behind them. Picking a tag in List1 fills List2 with its attributes, and
// picking an attribute there fills List3 with its values, so a test has to select from left to
// right. The buttons CommandAdd and CommandDel use the indexes 0, 1 and 2 for these lists.
// TagPropList and TagVallist hold in memory the names kept under [main] in the attribute and value
// files. Each test builds its own Lexmend, so changes made in one do not show in another.
class TestGuiLexmend : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void startupSelectionChain();
    void shippedDictionaryLoads();
    void selectingFollowsTheChain();
    void slashTagRefused();
    void addValueAppendsAndListsName();
    void deleteLastValue();
    void addTagRewritesSorted();
    void addAttributeToTag();
    void enterConfirmsCancelDoesNot();
    void blankInputWritesNothing();
    void deleteWithNoneSelected();
    void frameClosesWhenSelectionChanges();
    void convertLowerThenChooseAgain();
    void chooseAnotherDictionary();
    void quillonSeesSavedEntry();
    void exitEndsProgram();
};

// Positions are in twips, 1440 to the inch. At 96 dots per inch 15 of them make a pixel, so 2880
// is 192 pixels.
void TestGuiLexmend::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::newRow("List1") << "List1" << 120 << 0;
    QTest::newRow("List2") << "List2" << 2880 << 0;
    QTest::newRow("List3") << "List3" << 5520 << 0;
    QTest::newRow("CommandAdd(0)") << "CommandAdd0" << 120 << 3240;
    QTest::newRow("CommandAdd(1)") << "CommandAdd1" << 2880 << 3240;
    QTest::newRow("CommandAdd(2)") << "CommandAdd2" << 5520 << 3240;
    QTest::newRow("CommandDel(0)") << "CommandDel0" << 1200 << 3240;
    QTest::newRow("CommandDel(1)") << "CommandDel1" << 4080 << 3240;
    QTest::newRow("CommandDel(2)") << "CommandDel2" << 6600 << 3240;
    QTest::newRow("Combo1") << "Combo1" << 5400 << 3840;
    QTest::newRow("Command1") << "Command1" << 5160 << 4440;
    QTest::newRow("Command2") << "Command2" << 6480 << 4440;
    QTest::newRow("Frame2") << "Frame2" << 240 << 3960;
    QTest::newRow("Frame1") << "Frame1" << 120 << 3840;
}

void TestGuiLexmend::layout()
{
    QFETCH(QString, name);
    QFETCH(int, left);
    QFETCH(int, top);
    Lexmend lx;
    QCOMPARE(lx.form->windowTitle(), QStringLiteral("TAG支援データ修正"));
    QCOMPARE(lx.form->size(), QSize(Twips::toPxX(7680), Twips::toPxY(4905)));
    auto *w = lx.form->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->pos(), QPoint(Twips::toPxX(left), Twips::toPxY(top)));
    // Nothing sticks out of the window.
    QVERIFY(lx.form->rect().contains(w->geometry()));
    QCOMPARE(items(lx.form->findChild<QListWidget *>(QStringLiteral("List1"))).size(), 3);
    QCOMPARE(lx.form->Combo1->count(), 5);
    QCOMPARE(lx.form->Combo1->itemText(4), QStringLiteral("辞書5"));
    QVERIFY(lx.form->Option1[0]->isChecked());
    QVERIFY(!lx.form->Frame1->isVisible());
    QVERIFY(lx.form->Frame2->isVisible());
}

// Loading selects the first tag, which fills List2 and selects its first attribute, which in turn
// fills List3. The window therefore opens with "A", "ALIGN" and the values of ALIGN.
void TestGuiLexmend::startupSelectionChain()
{
    Lexmend lx;
    QCOMPARE(items(lx.form->List1), (QStringList{"A", "b", "Z/"}));
    QCOMPARE(current(lx.form->List1), QStringLiteral("A"));
    // Tags and attributes are shown sorted, although the file has HREF before ALIGN. Values keep
    // the order of the file, "right" before "left".
    QCOMPARE(items(lx.form->List2), (QStringList{"ALIGN", "HREF"}));
    QCOMPARE(current(lx.form->List2), QStringLiteral("ALIGN"));
    QCOMPARE(items(lx.form->List3), (QStringList{"right", "left"}));
    QCOMPARE(lx.form->Combo1->currentText(), QStringLiteral("辞書1"));
    QCOMPARE(lx.form->TagFile, lx.tagFile);
    QCOMPARE(lx.form->TagPropList, QStringLiteral(".A.b"));
    // The name list holds neither ALIGN nor HREF, yet List3 is filled: the window shows a
    // section's values even when the name list does not mention it.
    QCOMPARE(lx.form->TagVallist, QStringLiteral(".X"));
    // Reading wrote nothing.
    QCOMPARE(readBytes(lx.tagFile), kTags);
    QCOMPARE(readBytes(lx.propFile), kProps);
    QCOMPARE(readBytes(lx.valueFile), kValues);
}

// The number of tags is taken from the file and not written down here, so the test still holds
// when the dictionary grows.
void TestGuiLexmend::shippedDictionaryLoads()
{
    Lexmend lx(false);
    const QStringList tags = DictFiles::readTagList(lx.tagFile);
    QCOMPARE(lx.form->List1->count(), tags.size());
    QCOMPARE(lx.form->List1->currentRow(), 0);
    select(lx.form->List1, QStringLiteral("TABLE"));
    QVERIFY(items(lx.form->List2).contains(QStringLiteral("ALIGN")));
    select(lx.form->List2, QStringLiteral("ALIGN"));
    QVERIFY(items(lx.form->List3).contains(QStringLiteral("center")));
}

// A selection refills the lists to its right. Where there is no section for it they are emptied,
// so no entries of the previous choice stay behind.
void TestGuiLexmend::selectingFollowsTheChain()
{
    Lexmend lx;
    select(lx.form->List1, QStringLiteral("b"));
    QCOMPARE(items(lx.form->List2), QStringList{"CLASS"});
    QCOMPARE(current(lx.form->List2), QStringLiteral("CLASS"));
    QCOMPARE(items(lx.form->List3), QStringList());   // no section "CLASS"
    // "A" has to be chosen first, because HREF is not among the attributes of "b".
    select(lx.form->List1, QStringLiteral("A"));
    select(lx.form->List2, QStringLiteral("HREF"));
    QCOMPARE(items(lx.form->List3), QStringList{"http://*"});
    select(lx.form->List1, QStringLiteral("Z/"));
    QCOMPARE(items(lx.form->List2), QStringList());
    QCOMPARE(items(lx.form->List3), QStringList());
}

// "Z/" takes no attributes: Add for List2 gives a message, the frame stays closed and the three
// files keep their bytes.
void TestGuiLexmend::slashTagRefused()
{
    Lexmend lx;
    select(lx.form->List1, QStringLiteral("Z/"));
    // The answer is queued before the click, because the click runs through the message to its
    // end.
    lx.form->dialogs->queueAnswer(Dialogs::Ok);
    QTest::mouseClick(lx.form->CommandAdd[1], Qt::LeftButton);
    QCOMPARE(lx.form->dialogs->asked(), QStringList{QStringLiteral("追加できません。")});
    QVERIFY(!lx.form->Frame1->isVisible());
    QCOMPARE(lx.form->dialogs->defaultTitle, QStringLiteral("Lexmend"));
    QCOMPARE(readBytes(lx.tagFile), kTags);
    QCOMPARE(readBytes(lx.propFile), kProps);
    QCOMPARE(readBytes(lx.valueFile), kValues);
}

// Adding a value raises the count and appends a numbered line: mem goes from 2 to 3 and 3=center
// follows. ALIGN also joins the name list, where it was missing, and the section of HREF stays as
// it was.
void TestGuiLexmend::addValueAppendsAndListsName()
{
    Lexmend lx;
    QCOMPARE(current(lx.form->List2), QStringLiteral("ALIGN"));
    lx.add(2, QStringLiteral("center"));
    QCOMPARE(items(lx.form->List3), (QStringList{"right", "left", "center"}));
    QCOMPARE(lx.form->TagVallist, QStringLiteral(".X.ALIGN"));
    QCOMPARE(readBytes(lx.valueFile), B("[main]\r\npropsstr=.X.ALIGN\r\n[ALIGN]\r\nmem=3\r\n1=right\r\n2=left\r\n3=center\r\n"
                                        "[HREF]\r\nmem=1\r\n1=http://*\r\n"));
    QCOMPARE(readBytes(lx.tagFile), kTags);
    QCOMPARE(readBytes(lx.propFile), kProps);
    // The same entry again: no duplicate check, and the name list stays.
    lx.add(2, QStringLiteral("center"));
    QCOMPARE(items(lx.form->List3), (QStringList{"right", "left", "center", "center"}));
    QCOMPARE(DictFiles::readNameList(lx.valueFile, DictFiles::Reader::Lexmend), QStringLiteral(".X.ALIGN"));
}

// Deleting the last value of an attribute takes its name out of the name list wherever it occurs:
// ".HREF.X.HREF" becomes ".X".
void TestGuiLexmend::deleteLastValue()
{
    Lexmend lx;
    select(lx.form->List2, QStringLiteral("HREF"));
    // Put HREF into the name list twice, as an earlier session could have.
    lx.add(2, QStringLiteral("mailto:*"));
    QCOMPARE(lx.form->TagVallist, QStringLiteral(".X.HREF"));
    lx.form->TagVallist = QStringLiteral(".HREF.X.HREF");
    select(lx.form->List3, QStringLiteral("http://*"));
    QTest::mouseClick(lx.form->CommandDel[2], Qt::LeftButton);
    // A delete leaves nothing selected, so the next entry has to be chosen before Delete can act
    // again.
    QCOMPARE(current(lx.form->List3), QString());
    select(lx.form->List3, QStringLiteral("mailto:*"));
    QTest::mouseClick(lx.form->CommandDel[2], Qt::LeftButton);
    QCOMPARE(items(lx.form->List3), QStringList());
    QCOMPARE(lx.form->TagVallist, QStringLiteral(".X"));
    // A delete numbers the remaining values from 1 and sets mem, but removes no surplus lines. The
    // first delete writes "mailto:*" to 1 and leaves 2 as it was; the second sets mem to 0 and
    // leaves both. The count is in mem, not in the number of lines.
    QCOMPARE(readBytes(lx.valueFile), B("[main]\r\npropsstr=.X\r\n[ALIGN]\r\nmem=2\r\n1=right\r\n2=left\r\n"
                                        "[HREF]\r\nmem=0\r\n1=mailto:*\r\n2=mailto:*\r\n"));
}

// The tag file is written in the order of the list, which ignores case: b, A, Z/ becomes A, abbr,
// b, Z/. By plain character code "Z/" would come before "abbr".
void TestGuiLexmend::addTagRewritesSorted()
{
    Lexmend lx;
    lx.add(0, QStringLiteral("abbr"), true);
    QCOMPARE(items(lx.form->List1), (QStringList{"A", "abbr", "b", "Z/"}));
    QCOMPARE(readBytes(lx.tagFile), B("A\r\nabbr\r\nb\r\nZ/\r\n"));
    // The selection stays on its tag.
    QCOMPARE(current(lx.form->List1), QStringLiteral("A"));
    select(lx.form->List1, QStringLiteral("b"));
    QTest::mouseClick(lx.form->CommandDel[0], Qt::LeftButton);
    QCOMPARE(readBytes(lx.tagFile), B("A\r\nabbr\r\nZ/\r\n"));
    // Its section stays; the lists on the right are not refreshed.
    QCOMPARE(readBytes(lx.propFile), kProps);
    QCOMPARE(items(lx.form->List2), QStringList{"CLASS"});
}

void TestGuiLexmend::addAttributeToTag()
{
    Lexmend lx;
    select(lx.form->List1, QStringLiteral("b"));
    lx.add(1, QStringLiteral("ID=\"*\""));
    QCOMPARE(items(lx.form->List2), (QStringList{"CLASS", "ID=\"*\""}));
    QCOMPARE(readBytes(lx.propFile), B("[main]\r\npropsstr=.A.b\r\n[A]\r\nmem=2\r\n1=HREF\r\n2=ALIGN\r\n[b]\r\nmem=2\r\n"
                                       "1=CLASS\r\n2=ID=\"*\"\r\n"));
    // A new tag's first attribute creates its section and lists it.
    lx.add(0, QStringLiteral("NEW"));
    select(lx.form->List1, QStringLiteral("NEW"));
    lx.add(1, QStringLiteral("X"));
    QCOMPARE(lx.form->TagPropList, QStringLiteral(".A.b.NEW"));
    // The section was made for NEW and is looked up as "new", so this also checks that Quillon's
    // reader ignores case.
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("new"), lx.propFile, DictFiles::Reader::Quillon),
             QStringList{"X"});
}

// A confirmed entry reaches both the list and the file. Command3 drops the typed text, hides the
// frame and clears the target in Text1Tag, so nothing is left over for a later confirmation.
void TestGuiLexmend::enterConfirmsCancelDoesNot()
{
    Lexmend lx;
    lx.add(2, QStringLiteral("justify"), true);
    QCOMPARE(items(lx.form->List3), (QStringList{"right", "left", "justify"}));
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("ALIGN"), lx.valueFile, DictFiles::Reader::Lexmend),
             (QStringList{"right", "left", "justify"}));
    const QByteArray before = readBytes(lx.valueFile);
    QTest::mouseClick(lx.form->CommandAdd[2], Qt::LeftButton);
    QTest::keyClicks(lx.form->Text1, QStringLiteral("nope"));
    QTest::mouseClick(lx.form->Command3, Qt::LeftButton);
    QVERIFY(!lx.form->Frame1->isVisible());
    QCOMPARE(lx.form->Text1->text(), QString());
    QCOMPARE(lx.form->Text1Tag, QString());
    QCOMPARE(items(lx.form->List3), (QStringList{"right", "left", "justify"}));
    QCOMPARE(readBytes(lx.valueFile), before);
}

// Spaces alone count as no entry, for tags, attributes and values alike. Enter still closes the
// frame, but nothing is added or written.
void TestGuiLexmend::blankInputWritesNothing()
{
    Lexmend lx;
    for (int list = 0; list < 3; ++list) {
        QTest::mouseClick(lx.form->CommandAdd[list], Qt::LeftButton);
        QTest::keyClicks(lx.form->Text1, QStringLiteral("   "));
        QTest::keyClick(lx.form->Text1, Qt::Key_Return);
        QVERIFY(!lx.form->Frame1->isVisible());
    }
    QCOMPARE(items(lx.form->List1).size(), 3);
    QCOMPARE(readBytes(lx.tagFile), kTags);
    QCOMPARE(readBytes(lx.propFile), kProps);
    QCOMPARE(readBytes(lx.valueFile), kValues);
}

// Delete without a selected entry does nothing and shows no message. Since a delete clears the
// selection, a second click on the button cannot take out a neighbouring entry as well.
void TestGuiLexmend::deleteWithNoneSelected()
{
    Lexmend lx;
    select(lx.form->List3, QStringLiteral("left"));
    QTest::mouseClick(lx.form->CommandDel[2], Qt::LeftButton);
    const QByteArray after = readBytes(lx.valueFile);
    QCOMPARE(items(lx.form->List3), QStringList{"right"});
    QTest::mouseClick(lx.form->CommandDel[2], Qt::LeftButton);
    QCOMPARE(items(lx.form->List3), QStringList{"right"});
    QCOMPARE(readBytes(lx.valueFile), after);

    // A deleted tag leaves its attributes shown without a tag: deleting one
    // of them has no section to go to and does nothing.
    QTest::mouseClick(lx.form->CommandDel[0], Qt::LeftButton);   // deletes "A"
    QCOMPARE(readBytes(lx.tagFile), B("b\r\nZ/\r\n"));
    QCOMPARE(current(lx.form->List1), QString());
    QTest::mouseClick(lx.form->CommandDel[0], Qt::LeftButton);
    QCOMPARE(readBytes(lx.tagFile), B("b\r\nZ/\r\n"));
    select(lx.form->List2, QStringLiteral("HREF"));
    QTest::mouseClick(lx.form->CommandDel[1], Qt::LeftButton);
    QCOMPARE(readBytes(lx.propFile), kProps);
    QVERIFY(lx.form->dialogs->asked().isEmpty());
}

// An open frame belongs to the entry selected when it opened, which Label1 names. A changed
// selection closes it and clears the target; otherwise "center", typed for ALIGN, could end up
// under HREF.
void TestGuiLexmend::frameClosesWhenSelectionChanges()
{
    Lexmend lx;
    QTest::mouseClick(lx.form->CommandAdd[2], Qt::LeftButton);
    QCOMPARE(lx.form->Label1->text(), QStringLiteral("ALIGN"));
    QTest::keyClicks(lx.form->Text1, QStringLiteral("center"));
    select(lx.form->List2, QStringLiteral("HREF"));
    QVERIFY(!lx.form->Frame1->isVisible());
    QCOMPARE(lx.form->Text1Tag, QString());
    QTest::mouseClick(lx.form->CommandAdd[1], Qt::LeftButton);
    QCOMPARE(lx.form->Label1->text(), QStringLiteral("A"));
    select(lx.form->List1, QStringLiteral("b"));
    QVERIFY(!lx.form->Frame1->isVisible());
    QCOMPARE(readBytes(lx.propFile), kProps);
    QCOMPARE(readBytes(lx.valueFile), kValues);
    // Another Add while open re-targets the frame consistently.
    QTest::mouseClick(lx.form->CommandAdd[1], Qt::LeftButton);
    QTest::mouseClick(lx.form->CommandAdd[0], Qt::LeftButton);
    // A tag has no parent entry to name, so the label is a fixed text. Text1Tag holds the index of
    // the target list as a string, "0" for the tags.
    QCOMPARE(lx.form->Label1->text(), QStringLiteral("Tag String"));
    QCOMPARE(lx.form->Text1Tag, QStringLiteral("0"));
}

// The conversion changes the case in the three files and nothing else: the tag file keeps its
// order b, a, z/ although the list shows it sorted.
void TestGuiLexmend::convertLowerThenChooseAgain()
{
    Lexmend lx;
    QTest::mouseClick(lx.form->Option1[1], Qt::LeftButton);
    QVERIFY(lx.form->Option1[1]->isChecked());
    QTest::mouseClick(lx.form->Command5, Qt::LeftButton);
    QCOMPARE(readBytes(lx.tagFile), B("b\r\na\r\nz/\r\n"));
    QCOMPARE(readBytes(lx.propFile), kProps.toLower());
    QCOMPARE(readBytes(lx.valueFile), kValues.toLower());
    // The signal is emitted directly because the dictionary chosen is the current one. QComboBox
    // sends activated for such a choice too, even though the index does not change.
    emit lx.form->Combo1->activated(0);
    QCOMPARE(items(lx.form->List1), (QStringList{"a", "b", "z/"}));
    QCOMPARE(items(lx.form->List2), (QStringList{"align", "href"}));
    QCOMPARE(items(lx.form->List3), (QStringList{"right", "left"}));
    // Back to upper case.
    QTest::mouseClick(lx.form->Option1[0], Qt::LeftButton);
    QTest::mouseClick(lx.form->Command5, Qt::LeftButton);
    // No dictionary is chosen again here, so the conversion itself has to bring the lists up to
    // date.
    QCOMPARE(items(lx.form->List1), (QStringList{"A", "B", "Z/"}));
    QCOMPARE(items(lx.form->List3), (QStringList{"RIGHT", "LEFT"}));
}

void TestGuiLexmend::chooseAnotherDictionary()
{
    Lexmend lx;
    writeBytes(lx.env.programFolder + QStringLiteral("/Tag2.dat"), B("I\r\nh\r\n"));
    // The section is [H] while the tag is "h", so filling List2 below depends on a lookup that
    // ignores case.
    writeBytes(lx.env.programFolder + QStringLiteral("/Tagprop2.dat"), B("[main]\r\npropsstr=.h\r\n[H]\r\nmem=1\r\n1=x\r\n"));
    lx.form->Combo1->setFocus();
    // A cursor key in the combo box counts as a choice by the user and emits activated, which a
    // call of setCurrentIndex would not do.
    QTest::keyClick(lx.form->Combo1, Qt::Key_Down);
    QCOMPARE(lx.form->Combo1->currentIndex(), 1);
    QCOMPARE(lx.form->TagFile, lx.env.programFolder + QStringLiteral("/Tag2.dat"));
    QCOMPARE(lx.form->TagPropList, QStringLiteral(".h"));
    QCOMPARE(items(lx.form->List1), (QStringList{"h", "I"}));
    QCOMPARE(current(lx.form->List1), QStringLiteral("h"));
    QCOMPARE(items(lx.form->List2), QStringList{"x"});
    // Reload reads the files again but keeps the name lists.
    writeBytes(lx.env.programFolder + QStringLiteral("/Tag2.dat"), B("J\r\n"));
    // This value is in memory and not in the file, which says ".h", so it would be lost if the
    // reload read the name list again.
    lx.form->TagPropList = QStringLiteral(".kept");
    QTest::mouseClick(lx.form->Command1, Qt::LeftButton);
    QCOMPARE(items(lx.form->List1), QStringList{"J"});
    QCOMPARE(lx.form->TagPropList, QStringLiteral(".kept"));
}

// The two programs meet in the files: what is added here has to be found at once through Quillon's
// way of reading, also when the tag is written in lower case.
void TestGuiLexmend::quillonSeesSavedEntry()
{
    Lexmend lx;
    // What Quillon's attribute list reads when it opens next for <a ...>.
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("a"), lx.propFile, DictFiles::Reader::Quillon),
             (QStringList{"HREF", "ALIGN"}));
    // Adding writes the section in the sorted order of List2, so HREF and ALIGN change places in
    // the file and TARGET follows them.
    lx.add(1, QStringLiteral("TARGET"));
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("a"), lx.propFile, DictFiles::Reader::Quillon),
             (QStringList{"ALIGN", "HREF", "TARGET"}));
    // ALIGN is still the current attribute after the last add, so "middle" goes into its section
    // and ALIGN into the name list.
    lx.add(2, QStringLiteral("middle"));
    QVERIFY(DictFiles::nameListContains(DictFiles::readNameList(lx.valueFile, DictFiles::Reader::Quillon),
                                        QStringLiteral("align")));
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("align"), lx.valueFile, DictFiles::Reader::Quillon).last(),
             QStringLiteral("middle"));
}

// ended counts the requests to end the program. The button and the closing of the window make one
// each, so the count goes from 1 to 2 while the test itself runs on.
void TestGuiLexmend::exitEndsProgram()
{
    Lexmend lx;
    QTest::mouseClick(lx.form->Command2, Qt::LeftButton);
    QCOMPARE(lx.ended, 1);
    lx.form->close();
    QCOMPARE(lx.ended, 2);
}

// QTEST_MAIN supplies a main() that creates the QApplication, which has to exist before the first
// widget, and then runs the slots in the order of their declaration.
QTEST_MAIN(TestGuiLexmend)
#include "tst_gui_lexmend.moc"
