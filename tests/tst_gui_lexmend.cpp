/*
 * Drives Form1, an editor for tag dictionaries, with mouse and key events and compares its three
 * lists with the bytes of the dictionary files. The tag chosen in List1 decides the attributes in
 * List2, and the attribute chosen there decides the values in List3. The Lexmend fixture gives a
 * test its own folder and writes small known files there before it builds the form, because the
 * form reads them while it is constructed. Write faults are tried in a child process: runScenario
 * makes one change there and prints the messages and lists, and writeFaultsToldOnce reads that
 * output and checks the files.
 */
#include "assist/DictFiles.h"
#include "dictedit/Form1.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/SafeWrite.h"
#include "platform/Twips.h"
#include "childprocess.h"
#include "mounthelper.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

// Takes the length from the array type, less the closing zero, so the bytes are copied without a
// search for their end.
template<size_t N>
static QByteArray B(const char (&s)[N])
{
    return QByteArray(s, qsizetype(N - 1));
}

// The tags are out of order on purpose: the list shows them sorted, so a rewritten file can be
// told from an untouched one. "Z/" is the tag that takes no attributes.
static const QByteArray kTags = B("b\r\nA\r\nZ/\r\n");
// A section holds its entry count in mem and the entries under numbers from 1; propsstr in [main]
// is the name list, with a dot before each name. HREF stands before ALIGN here so that sorting in
// the attribute list shows.
static const QByteArray kProps = B("[main]\r\npropsstr=.A.b\r\n[A]\r\nmem=2\r\n1=HREF\r\n2=ALIGN\r\n[b]\r\nmem=1\r\n1=CLASS\r\n");
// The name list holds just X although the sections are ALIGN and HREF. A save that has to add its
// section's name can therefore be seen in propsstr.
static const QByteArray kValues = B("[main]\r\npropsstr=.X\r\n[ALIGN]\r\nmem=2\r\n1=right\r\n2=left\r\n"
                                    "[HREF]\r\nmem=1\r\n1=http://*\r\n");

static QStringList items(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// A Qt list can have a current item that is not selected. That counts as no selection here and
// gives an empty string, which the tests after a deletion rely on.
static QString current(const QListWidget *l)
{
    return l->currentItem() && l->currentItem()->isSelected() ? l->currentItem()->text() : QString();
}

// Clicks the entry as a user would, so that the form's own selection handling runs.
// visualItemRect() is in viewport coordinates, hence the click on viewport(). A failing check
// leaves this helper but not the calling test, which goes on with its next line.
static void select(QListWidget *l, const QString &text)
{
    const auto found = l->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    const QRect r = l->visualItemRect(found.first());
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(current(l), text);
}

// env is declared before form, so the form is destroyed first, while its folder still exists. With
// ownFiles false the dictionary files already in the folder stay in place.
struct Lexmend
{
    TestEnv env;
    QString tagFile, propFile, valueFile;
    std::unique_ptr<Form1> form;
    int ended = 0;

    explicit Lexmend(bool ownFiles = true)
    {
        tagFile = env.programFolder + QStringLiteral("/Tag1.dat");
        propFile = env.programFolder + QStringLiteral("/Tagprop1.dat");
        valueFile = env.programFolder + QStringLiteral("/PrpValue1.dat");
        if (ownFiles) {
            writeBytes(tagFile, kTags);
            writeBytes(propFile, kProps);
            writeBytes(valueFile, kValues);
        }
        form = std::make_unique<Form1>(env.programFolder);
        // Counting replaces the real end of the program, so a test can go on after an exit and see
        // how often one was asked for.
        form->endProgram = [this] { ++ended; };
        form->show();
    }
    // Goes through a whole entry by hand: the Add button opens Frame1, the text is typed, and
    // Enter or Command4 confirms. list is 0 for tags, 1 for attributes of the selected tag, 2 for
    // values of the selected attribute. The frame has to be closed afterwards, even when the save
    // failed.
    void add(int list, const QString &text, bool enter = false)
    {
        QTest::mouseClick(form->CommandAdd[list], Qt::LeftButton);
        QVERIFY(form->Frame1->isVisible());
        QTest::keyClicks(form->Text1, text);
        if (enter)
            QTest::keyClick(form->Text1, Qt::Key_Return);
        else
            QTest::mouseClick(form->Command4, Qt::LeftButton);
        QVERIFY(!form->Frame1->isVisible());
    }
};

// The child's part: Lexmend on the folder named makes one change, then
// prints what it told the user ("asked:") and what its lists show.
static int runScenario()
{
    // The arguments are the word "lexmend", the folder and the action. Exit code 2 means wrong
    // arguments and 3 an unknown action, so neither can pass for a finished change.
    const QStringList args = ChildProcess::arguments();
    if (args.size() != 3 || args[0] != QLatin1String("lexmend"))
        return 2;
    // QApplication keeps references to argc and argv, so they must live at least as long as it
    // does; name is an array because argv needs writable characters.
    static int argc = 1;
    static char name[] = "lexmend-child";
    static char *argv[] = {name, nullptr};
    // Before the application, as Lexmend's main() does: a display makes Qt open
    // GL, and drivers write cache files that can pass the size limit.
    SafeWrite::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    Form1 form(args[1]);
    form.endProgram = [] {};
    for (int i = 0; i < 4; ++i)   // a second message must not wait for a click
        form.dialogs->queueAnswer(Dialogs::Ok);
    const QString action = args[2];
    if (action == QLatin1String("add value")) {
        // Selecting HREF first makes the new value belong to it and makes List3 show its values,
        // which the parent compares with the stored section.
        form.List2->setCurrentItem(form.List2->findItems(QStringLiteral("HREF"), Qt::MatchExactly).value(0));
        form.CommandAdd_Click(2);
        form.Text1->setText(QStringLiteral("https://example.org/") + QString(100, u'x'));
        form.Command4_Click();
    } else if (action == QLatin1String("add tag")) {
        form.CommandAdd_Click(0);
        form.Text1->setText(QStringLiteral("TABLE BORDER=\"*\""));
        form.Command4_Click();
    } else if (action == QLatin1String("delete tag")) {
        // Row 1 of the sorted list A, b, Z/ is "b".
        form.List1->setCurrentRow(1);
        form.CommandDel_Click(0);
    } else if (action == QLatin1String("convert")) {
        form.Option1[1]->setChecked(true);
        form.Command5_Click();
    } else {
        return 3;
    }
    // Line breaks inside a message become "|", so one message is one output line and the parent
    // can count messages by counting lines.
    for (const QString &m : form.dialogs->asked())
        std::printf("asked:%s\n", qPrintable(QString(m).replace(QLatin1Char('\n'), QLatin1Char('|'))));
    std::printf("List1:%s\n", qPrintable(items(form.List1).join(QLatin1Char('|'))));
    std::printf("List3:%s\n", qPrintable(items(form.List3).join(QLatin1Char('|'))));
    return 0;
}

// runScenario is handed to the base class as the child's part, so this one program serves as test
// runner and as child.
class TestGuiLexmend : public ChildProcess::TestObject<runScenario>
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
    void oddEntries_data();
    void oddEntries();
    void longNameListSurvivesASave_data();
    void longNameListSurvivesASave();
    void failedWriteToldOnce();
    void writeFaultsToldOnce_data();
    void writeFaultsToldOnce();
    void missingAndEmptyTagFile_data();
    void missingAndEmptyTagFile();
    void quillonSeesSavedEntry();
    void exitEndsProgram();
};

// The positions are in twips, 1440 to the inch; at 96 dpi that is 15 to a pixel, so a left of 120
// is 8 pixels.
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
    // pos() and geometry() are relative to the parent widget, so these comparisons hold as long as
    // the controls are direct children of the form.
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

// Loading selects the first tag, which fills and selects in List2, which in turn fills List3. Tags
// and attributes are sorted without regard to case, so b, A, Z/ shows as A, b, Z/ and HREF, ALIGN
// as ALIGN, HREF. Values keep their file order: right before left.
void TestGuiLexmend::startupSelectionChain()
{
    Lexmend lx;
    QCOMPARE(items(lx.form->List1), (QStringList{"A", "b", "Z/"}));
    QCOMPARE(current(lx.form->List1), QStringLiteral("A"));
    QCOMPARE(items(lx.form->List2), (QStringList{"ALIGN", "HREF"}));
    QCOMPARE(current(lx.form->List2), QStringLiteral("ALIGN"));
    QCOMPARE(items(lx.form->List3), (QStringList{"right", "left"}));
    QCOMPARE(lx.form->Combo1->currentText(), QStringLiteral("辞書1"));
    QCOMPARE(lx.form->TagFile, lx.tagFile);
    QCOMPARE(lx.form->TagPropList, QStringLiteral(".A.b"));
    QCOMPARE(lx.form->TagVallist, QStringLiteral(".X"));
    // Reading wrote nothing.
    QCOMPARE(readBytes(lx.tagFile), kTags);
    QCOMPARE(readBytes(lx.propFile), kProps);
    QCOMPARE(readBytes(lx.valueFile), kValues);
}

void TestGuiLexmend::shippedDictionaryLoads()
{
    Lexmend lx(false);
    // The expected count comes from reading the same file directly, so the test does not depend on
    // how many tags that dictionary holds.
    const QStringList tags = DictFiles::readTagList(lx.tagFile);
    QCOMPARE(lx.form->List1->count(), tags.size());
    QCOMPARE(lx.form->List1->currentRow(), 0);
    select(lx.form->List1, QStringLiteral("TABLE"));
    QVERIFY(items(lx.form->List2).contains(QStringLiteral("ALIGN")));
    select(lx.form->List2, QStringLiteral("ALIGN"));
    QVERIFY(items(lx.form->List3).contains(QStringLiteral("center")));
}

void TestGuiLexmend::selectingFollowsTheChain()
{
    Lexmend lx;
    select(lx.form->List1, QStringLiteral("b"));
    QCOMPARE(items(lx.form->List2), QStringList{"CLASS"});
    QCOMPARE(current(lx.form->List2), QStringLiteral("CLASS"));
    QCOMPARE(items(lx.form->List3), QStringList());   // no section "CLASS"
    select(lx.form->List1, QStringLiteral("A"));
    select(lx.form->List2, QStringLiteral("HREF"));
    QCOMPARE(items(lx.form->List3), QStringList{"http://*"});
    // Z/ has no section, so List2 is empty; List3 must be emptied too and not go on showing the
    // values of HREF.
    select(lx.form->List1, QStringLiteral("Z/"));
    QCOMPARE(items(lx.form->List2), QStringList());
    QCOMPARE(items(lx.form->List3), QStringList());
}

void TestGuiLexmend::slashTagRefused()
{
    Lexmend lx;
    select(lx.form->List1, QStringLiteral("Z/"));
    // The answer is queued before the click because the message is shown during it and would
    // otherwise wait for a user.
    lx.form->dialogs->queueAnswer(Dialogs::Ok);
    QTest::mouseClick(lx.form->CommandAdd[1], Qt::LeftButton);
    QCOMPARE(lx.form->dialogs->asked(), QStringList{QStringLiteral("追加できません。")});
    QVERIFY(!lx.form->Frame1->isVisible());
    QCOMPARE(lx.form->dialogs->defaultTitle, QStringLiteral("Lexmend"));
    QCOMPARE(readBytes(lx.tagFile), kTags);
    QCOMPARE(readBytes(lx.propFile), kProps);
    QCOMPARE(readBytes(lx.valueFile), kValues);
}

// The new value goes to the end of its section: mem rises from 2 to 3 and 3=center is added. ALIGN
// was not in the name list, so the save appends it and .X becomes .X.ALIGN. The [HREF] section
// must come through byte for byte.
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
    // A deletion leaves nothing selected, so the next entry has to be clicked before Delete can
    // act again.
    QCOMPARE(current(lx.form->List3), QString());
    select(lx.form->List3, QStringLiteral("mailto:*"));
    QTest::mouseClick(lx.form->CommandDel[2], Qt::LeftButton);
    QCOMPARE(items(lx.form->List3), QStringList());
    QCOMPARE(lx.form->TagVallist, QStringLiteral(".X"));
    QCOMPARE(readBytes(lx.valueFile), B("[main]\r\npropsstr=.X\r\n[ALIGN]\r\nmem=2\r\n1=right\r\n2=left\r\n"
                                        "[HREF]\r\nmem=0\r\n1=mailto:*\r\n2=mailto:*\r\n"));
}

// A change to the tags writes the whole file anew in the order shown, so b, A, Z/ plus abbr is
// stored as A, abbr, b, Z/. A deleted tag takes just its own line with it.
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
    // The entry itself contains "=". It is stored as 2=ID="*", so what counts as the entry is
    // everything behind the first "=". The name b is already listed, and propsstr stays as it was.
    lx.add(1, QStringLiteral("ID=\"*\""));
    QCOMPARE(items(lx.form->List2), (QStringList{"CLASS", "ID=\"*\""}));
    QCOMPARE(readBytes(lx.propFile), B("[main]\r\npropsstr=.A.b\r\n[A]\r\nmem=2\r\n1=HREF\r\n2=ALIGN\r\n[b]\r\nmem=2\r\n"
                                       "1=CLASS\r\n2=ID=\"*\"\r\n"));
    // A new tag's first attribute creates its section and lists it.
    lx.add(0, QStringLiteral("NEW"));
    select(lx.form->List1, QStringLiteral("NEW"));
    lx.add(1, QStringLiteral("X"));
    QCOMPARE(lx.form->TagPropList, QStringLiteral(".A.b.NEW"));
    // The section was saved as NEW and is asked for as "new": section names match in either case.
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("new"), lx.propFile, DictFiles::Reader::Quillon),
             QStringList{"X"});
}

// Enter in the text field does the same as the confirm button. Command3 drops the input: it closes
// the frame, clears the text and Text1Tag, and leaves list and file alone.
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

// Input of nothing but blanks closes the frame like a confirmed entry but saves nothing, for each
// of the three lists. The tag file would show even a save without changes, because it would come
// back sorted.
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

// After a deletion no entry is selected, and a second click on Delete must not take the neighbour
// that moved up. The file is compared with its state after the first deletion to show that.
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

// The frame belongs to the entry selected when it opened: Label1 names the attribute for a value
// and the tag for an attribute. Selecting another entry to its left closes the frame and discards
// the text, so that "center", typed for ALIGN, cannot end up under HREF.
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
    QCOMPARE(lx.form->Label1->text(), QStringLiteral("Tag String"));
    // Text1Tag holds the number of the list the input is meant for, as text; it has moved from the
    // attributes to the tags.
    QCOMPARE(lx.form->Text1Tag, QStringLiteral("0"));
}

// The conversion changes the case of the whole files, section names and name list included, and
// keeps the order of lines: the tag file reads b, a, z/ while the list shows a, b, z/.
void TestGuiLexmend::convertLowerThenChooseAgain()
{
    Lexmend lx;
    QTest::mouseClick(lx.form->Option1[1], Qt::LeftButton);
    QVERIFY(lx.form->Option1[1]->isChecked());
    QTest::mouseClick(lx.form->Command5, Qt::LeftButton);
    QCOMPARE(readBytes(lx.tagFile), B("b\r\na\r\nz/\r\n"));
    QCOMPARE(readBytes(lx.propFile), kProps.toLower());
    QCOMPARE(readBytes(lx.valueFile), kValues.toLower());
    // Emitted by hand because the test wants dictionary 1 chosen again while it is already the
    // current one.
    emit lx.form->Combo1->activated(0);
    QCOMPARE(items(lx.form->List1), (QStringList{"a", "b", "z/"}));
    QCOMPARE(items(lx.form->List2), (QStringList{"align", "href"}));
    QCOMPARE(items(lx.form->List3), (QStringList{"right", "left"}));
    // Back to upper case.
    QTest::mouseClick(lx.form->Option1[0], Qt::LeftButton);
    QTest::mouseClick(lx.form->Command5, Qt::LeftButton);
    QCOMPARE(items(lx.form->List1), (QStringList{"A", "B", "Z/"}));
    QCOMPARE(items(lx.form->List3), (QStringList{"RIGHT", "LEFT"}));
}

void TestGuiLexmend::chooseAnotherDictionary()
{
    Lexmend lx;
    writeBytes(lx.env.programFolder + QStringLiteral("/Tag2.dat"), B("I\r\nh\r\n"));
    // The tag is h and the section [H], so this also shows that a tag finds its section in either
    // case.
    writeBytes(lx.env.programFolder + QStringLiteral("/Tagprop2.dat"), B("[main]\r\npropsstr=.h\r\n[H]\r\nmem=1\r\n1=x\r\n"));
    lx.form->Combo1->setFocus();
    // On a closed combo box the Down key moves straight to the next entry, as a user's choice
    // would, so the form loads dictionary 2.
    QTest::keyClick(lx.form->Combo1, Qt::Key_Down);
    QCOMPARE(lx.form->Combo1->currentIndex(), 1);
    QCOMPARE(lx.form->TagFile, lx.env.programFolder + QStringLiteral("/Tag2.dat"));
    QCOMPARE(lx.form->TagPropList, QStringLiteral(".h"));
    QCOMPARE(items(lx.form->List1), (QStringList{"h", "I"}));
    QCOMPARE(current(lx.form->List1), QStringLiteral("h"));
    QCOMPARE(items(lx.form->List2), QStringList{"x"});
    // Reload reads the files again but keeps the name lists.
    writeBytes(lx.env.programFolder + QStringLiteral("/Tag2.dat"), B("J\r\n"));
    // A marker that stands in no file: if the reload read the name list again, it would be gone.
    lx.form->TagPropList = QStringLiteral(".kept");
    QTest::mouseClick(lx.form->Command1, Qt::LeftButton);
    QCOMPARE(items(lx.form->List1), QStringList{"J"});
    QCOMPARE(lx.form->TagPropList, QStringLiteral(".kept"));
}

// The list shows the entry as confirmed, and readBack is what the file gives afterwards. The two
// differ where storing changes the text: outer blanks are lost, and a character that Shift_JIS
// lacks becomes a numeric reference, U+1F600 being 128512 in decimal. A line break ends the entry
// already when it is confirmed, so "one\ntwo" gives "one" in both.
void TestGuiLexmend::oddEntries_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("= and brackets") << "a=b[c]" << "a=b[c]" << "a=b[c]";
    QTest::newRow("section-like") << "[main]" << "[main]" << "[main]";
    QTest::newRow("blanks kept in the list") << "  x  " << "  x  " << "x";
    QTest::newRow("Japanese and half-width katakana") << u"表示ｶﾅ"_s << u"表示ｶﾅ"_s << u"表示ｶﾅ"_s;
    QTest::newRow("300 bytes") << QString(300, u'w') << QString(300, u'w') << QString(300, u'w');
    QTest::newRow("outside Shift_JIS") << u"😀"_s << u"😀"_s << "&#128512;";
    QTest::newRow("pasted line break") << "one\ntwo" << "one" << "one";
}

void TestGuiLexmend::oddEntries()
{
    QFETCH(QString, typed);
    QFETCH(QString, listed);
    QFETCH(QString, readBack);
    Lexmend lx;
    QTest::mouseClick(lx.form->CommandAdd[2], Qt::LeftButton);
    // Set directly because simulated typing could not deliver line breaks or characters outside
    // the keyboard.
    lx.form->Text1->setText(typed);
    QTest::mouseClick(lx.form->Command4, Qt::LeftButton);
    QCOMPARE(items(lx.form->List3), (QStringList{"right", "left", listed}));
    const auto lexRead = DictFiles::readSectionList(QStringLiteral("ALIGN"), lx.valueFile, DictFiles::Reader::Lexmend);
    QCOMPARE(lexRead, (QStringList{"right", "left", readBack}));
    // Neighbours intact.
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("HREF"), lx.valueFile, DictFiles::Reader::Quillon),
             QStringList{"http://*"});
    QCOMPARE(DictFiles::readNameList(lx.valueFile, DictFiles::Reader::Quillon), QStringLiteral(".X.ALIGN"));

    lx.add(0, QStringLiteral("T"));   // tag file neighbours as well
    QTest::mouseClick(lx.form->CommandAdd[0], Qt::LeftButton);
    lx.form->Text1->setText(typed);
    QTest::mouseClick(lx.form->Command4, Qt::LeftButton);
    const QStringList tags = DictFiles::readTagList(lx.tagFile);
    // Three tags at the start, then T and the odd entry, make 5; the entry may neither split into
    // two lines nor swallow a neighbour.
    QCOMPARE(tags.size(), 5);
    QVERIFY(tags.contains(QStringLiteral("Z/")) && tags.contains(QStringLiteral("T")));
}

// Returns the propsstr line without its line ends, or an empty array if there is none. The leading
// \r\n in the search makes sure it is found at the start of a line and not inside an entry.
static QByteArray propsstrLine(const QByteArray &file)
{
    const qsizetype at = file.indexOf("\r\npropsstr=");
    return at < 0 ? QByteArray() : file.mid(at + 2, file.indexOf("\r\n", at + 2) - at - 2);
}

// A name list longer than 255 bytes, the saved section listed after byte
// 255: the save writes the list back byte for byte.
void TestGuiLexmend::longNameListSurvivesASave_data()
{
    QTest::addColumn<int>("dictionary");
    QTest::addColumn<int>("list");        // 1: attributes of a tag, 2: values of an attribute
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("attribute");
    QTest::newRow("attribute file, 600 bytes") << 1 << 1 << "b" << "";
    QTest::newRow("value file, 600 bytes") << 1 << 2 << "A" << "ALIGN";
    QTest::newRow("shipped dictionary 4, its attribute list") << 4 << 1 << "wbr" << "";
}

void TestGuiLexmend::longNameListSurvivesASave()
{
    QFETCH(int, dictionary);
    QFETCH(int, list);
    QFETCH(QString, tag);
    QFETCH(QString, attribute);
    Lexmend lx(dictionary == 1);
    QString file = list == 1 ? lx.propFile : lx.valueFile;
    if (dictionary == 1) {
        // The saved section stands after byte 400 of 600.
        QByteArray names;
        // Filler names .N0, .N1 and so on fill at least 400 bytes, then comes the name to be
        // saved, and .Z pads the list to 600.
        for (int i = 0; names.size() < 400; ++i)
            names += ".N" + QByteArray::number(i);
        names += list == 1 ? ".b" : ".ALIGN";
        while (names.size() < 600)
            names += ".Z";
        QByteArray bytes = readBytes(file);
        bytes.replace(propsstrLine(bytes), "propsstr=" + names);
        writeBytes(file, bytes);
    }
    // Choosing the dictionary reads its name lists.
    lx.form->Combo1->setFocus();
    // Down and Up leave dictionary 1 and come back to it, which makes the form read the changed
    // name list. For dictionary 4 the loop below then presses Down three more times.
    QTest::keyClick(lx.form->Combo1, Qt::Key_Down);
    QTest::keyClick(lx.form->Combo1, Qt::Key_Up);
    while (lx.form->Combo1->currentIndex() < dictionary - 1)
        QTest::keyClick(lx.form->Combo1, Qt::Key_Down);
    if (dictionary != 1)
        file = lx.env.programFolder + QStringLiteral("/Tagprop%1.dat").arg(dictionary);
    const QByteArray line = propsstrLine(readBytes(file));
    // The 9 is the length of "propsstr=". These checks make sure the data really is the long case:
    // over 500 bytes of names, with the wanted one beyond 255.
    QVERIFY(line.size() > 9 + 500);
    const QString names = Codec::decode(line.mid(9));
    QVERIFY(names.indexOf(u'.' + (list == 1 ? tag : attribute)) > 255);
    QCOMPARE(list == 1 ? lx.form->TagPropList : lx.form->TagVallist, names);

    select(lx.form->List1, tag);
    if (list == 2)
        select(lx.form->List2, attribute);
    lx.add(list, QStringLiteral("added"));
    // The name is already in the list, so the save may neither append it again nor shorten the
    // line.
    QCOMPARE(propsstrLine(readBytes(file)), line);
    const QString section = list == 1 ? tag : attribute;
    QVERIFY(DictFiles::readSectionList(section, file, DictFiles::Reader::Quillon).contains(QStringLiteral("added")));
}

void TestGuiLexmend::failedWriteToldOnce()
{
    Lexmend lx;
    // Something that cannot be replaced stands where the value file was.
    QVERIFY(QFile::remove(lx.valueFile));
    // A folder under the file's name makes the save fail without special rights or mounts.
    QVERIFY(QDir().mkpath(lx.valueFile));
    select(lx.form->List2, QStringLiteral("HREF"));
    QCOMPARE(items(lx.form->List3), QStringList());
    lx.form->dialogs->queueAnswer(Dialogs::Ok);
    lx.add(2, QStringLiteral("lost"));
    QCOMPARE(lx.form->dialogs->asked().size(), 1);
    QVERIFY(lx.form->dialogs->asked().first().startsWith(QStringLiteral("変更を保存できませんでした。")));
    // The list shows what is stored, and the name list what was stored.
    QCOMPARE(items(lx.form->List3), QStringList());
    // A successful save would have appended .HREF; after the failure the name list in memory must
    // be back at its stored state, or the next save would write a name without a section.
    QCOMPARE(lx.form->TagVallist, QStringLiteral(".X"));
    QVERIFY(QFileInfo(lx.valueFile).isDir());
    // The other files still take changes.
    lx.add(0, QStringLiteral("ok"));
    QCOMPARE(readBytes(lx.tagFile), B("A\r\nb\r\nok\r\nZ/\r\n"));
    QCOMPARE(lx.form->dialogs->asked().size(), 1);
}

void TestGuiLexmend::writeFaultsToldOnce_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("list");   // the list that must show what is stored
    QTest::newRow("value added on a full disk") << "full disk" << "add value" << "List3";
    QTest::newRow("case converted on a full disk") << "full disk" << "convert" << "List1";
    QTest::newRow("tag added in a read-only folder") << "read-only" << "add tag" << "List1";
    QTest::newRow("tag deleted in a read-only folder") << "read-only" << "delete tag" << "List1";
    QTest::newRow("case converted in a read-only folder") << "read-only" << "convert" << "List1";
    QTest::newRow("value added under a file-size limit") << "size limit" << "add value" << "List3";
    QTest::newRow("tag added under a file-size limit") << "size limit" << "add tag" << "List1";
    QTest::newRow("case converted under a file-size limit") << "size limit" << "convert" << "List1";
}

// Each change runs in a child process (a file-size limit would end the test
// runner otherwise): one message, every file as it was, the list as stored.
void TestGuiLexmend::writeFaultsToldOnce()
{
    QFETCH(QString, fault);
    QFETCH(QString, action);
    QFETCH(QString, list);
    TestEnv env;
    const QStringList names{QStringLiteral("Tag1.dat"), QStringLiteral("Tagprop1.dat"), QStringLiteral("PrpValue1.dat")};
    // Same order as names, since both are indexed together when writing and when comparing.
    const QByteArray contents[3] = {kTags, kProps, kValues};
    auto writeDictionary = [&](const QString &dir) {
        for (int i = 0; i < 3; ++i)
            writeBytes(dir + QLatin1Char('/') + names[i], contents[i]);
    };
    QString folder = env.path(QStringLiteral("dict"));
    QDir().mkpath(folder);
    // Declared after env and therefore destroyed before it, so the mount goes before the folder it
    // sits in.
    TestMount mount;
    qint64 limit = -1;
    if (fault == QLatin1String("full disk")) {
        folder = env.path(QStringLiteral("small"));
        if (!mount.tmpfs(folder, 64))
            QSKIP(qPrintable(QStringLiteral("full disk not tested: ") + mount.why()));
        writeDictionary(folder);
        // The disk is filled after the dictionary is written, so the files are whole and the
        // change finds no room.
        QVERIFY(TestMount::fillUp(folder + QStringLiteral("/filler")));
    } else if (fault == QLatin1String("read-only")) {
        writeDictionary(folder);
        const QString source = folder;
        folder = env.path(QStringLiteral("ro"));
        if (!mount.readOnlyBind(source, folder))
            QSKIP(qPrintable(QStringLiteral("read-only folder not tested: ") + mount.why()));
    } else {
        writeDictionary(folder);
        limit = 8;   // smaller than any of the three files
    }
    // Taken after the fault is set up and compared again at the end, so that a temporary file left
    // behind by the failed save would be noticed.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const ChildProcess::Result r = ChildProcess::run({QStringLiteral("lexmend"), folder, action}, limit);
    QVERIFY(r.finished);
    // Under the size limit the system's default is to end a process that writes too much; the
    // child has to live through it and report the failure itself.
    QVERIFY(!r.killed);
    QCOMPARE(r.exitCode, 0);
    const QStringList asked = r.lines.filter(QRegularExpression(QStringLiteral("^asked:")));
    QCOMPARE(asked.size(), 1);
    // The "|" stands for a line break, so the message goes on with more text below its first line.
    QVERIFY2(asked[0].startsWith(QStringLiteral("asked:変更を保存できませんでした。|")), qPrintable(asked[0]));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(readBytes(folder + QLatin1Char('/') + names[i]), contents[i]);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

    QStringList stored;
    if (list == QLatin1String("List3")) {
        stored = DictFiles::readSectionList(QStringLiteral("HREF"), folder + QStringLiteral("/PrpValue1.dat"),
                                            DictFiles::Reader::Lexmend);
    } else {
        stored = DictFiles::readTagList(folder + QStringLiteral("/Tag1.dat"));
        // List1 shows the tags sorted while the file holds them as b, A, Z/, so the stored tags
        // are sorted the same way before the comparison. List3 keeps the file's order and needs no
        // sorting.
        std::stable_sort(stored.begin(), stored.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }
    QVERIFY(r.lines.contains(list + QLatin1Char(':') + stored.join(QLatin1Char('|'))));
}

void TestGuiLexmend::missingAndEmptyTagFile_data()
{
    QTest::addColumn<bool>("missing");
    QTest::newRow("missing") << true;
    QTest::newRow("zero bytes") << false;
}

// With all three files gone the form must start with empty lists, and clicks that have nothing to
// act on must not create a tag file. After that a dictionary is built from nothing: the first tag
// creates the tag file, and its first attribute creates the attribute file with [main], the name
// list and the section.
void TestGuiLexmend::missingAndEmptyTagFile()
{
    QFETCH(bool, missing);
    TestEnv env;
    const QString tagFile = env.programFolder + QStringLiteral("/Tag1.dat");
    QFile::remove(tagFile);
    QFile::remove(env.programFolder + QStringLiteral("/Tagprop1.dat"));
    QFile::remove(env.programFolder + QStringLiteral("/PrpValue1.dat"));
    if (!missing)
        writeBytes(tagFile, QByteArray());
    Form1 form(env.programFolder);
    form.endProgram = [] {};
    QCOMPARE(form.List1->count(), 0);
    QCOMPARE(form.List2->count(), 0);
    QCOMPARE(form.List3->count(), 0);
    QCOMPARE(form.TagPropList, QString());
    QTest::mouseClick(form.CommandAdd[1], Qt::LeftButton);   // no tag: nothing opens
    QVERIFY(!form.Frame1->isVisible());
    QTest::mouseClick(form.CommandDel[0], Qt::LeftButton);
    QCOMPARE(QFile::exists(tagFile), !missing);
    form.show();
    QTest::mouseClick(form.CommandAdd[0], Qt::LeftButton);
    QTest::keyClicks(form.Text1, QStringLiteral("P"));
    QTest::keyClick(form.Text1, Qt::Key_Return);
    QCOMPARE(readBytes(tagFile), B("P\r\n"));
    // The reload selects the first tag, and an attribute can be added only once a tag is selected.
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    QCOMPARE(current(form.List1), QStringLiteral("P"));
    QTest::mouseClick(form.CommandAdd[1], Qt::LeftButton);
    QTest::keyClicks(form.Text1, QStringLiteral("Q"));
    QTest::keyClick(form.Text1, Qt::Key_Return);
    QCOMPARE(readBytes(env.programFolder + QStringLiteral("/Tagprop1.dat")),
             B("[main]\r\npropsstr=.P\r\n[P]\r\nmem=1\r\n1=Q\r\n"));
}

// The first reading gives the file's order, HREF before ALIGN. Saving writes the attributes as the
// list shows them, sorted and with the new one last, and the other reader then sees that order.
// Lower-case names are used throughout because section and name list must match in either case.
void TestGuiLexmend::quillonSeesSavedEntry()
{
    Lexmend lx;
    // What Quillon's attribute list reads when it opens next for <a ...>.
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("a"), lx.propFile, DictFiles::Reader::Quillon),
             (QStringList{"HREF", "ALIGN"}));
    lx.add(1, QStringLiteral("TARGET"));
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("a"), lx.propFile, DictFiles::Reader::Quillon),
             (QStringList{"ALIGN", "HREF", "TARGET"}));
    lx.add(2, QStringLiteral("middle"));
    QVERIFY(DictFiles::nameListContains(DictFiles::readNameList(lx.valueFile, DictFiles::Reader::Quillon),
                                        QStringLiteral("align")));
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("align"), lx.valueFile, DictFiles::Reader::Quillon).last(),
             QStringLiteral("middle"));
}

// The exit button and closing the window both go through endProgram. The counter leaves the form
// alive after the first, so the second can be tried on it.
void TestGuiLexmend::exitEndsProgram()
{
    Lexmend lx;
    QTest::mouseClick(lx.form->Command2, Qt::LeftButton);
    QCOMPARE(lx.ended, 1);
    lx.form->close();
    QCOMPARE(lx.ended, 2);
}

// moc's output is included below for the Q_OBJECT class defined in this .cpp, as its slots could
// not be found without it.
QTEST_MAIN(TestGuiLexmend)
#include "tst_gui_lexmend.moc"
