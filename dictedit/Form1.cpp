/*
 * Edits one of five dictionaries, each made of a tag file, an attribute file and a value file. The
 * lists cascade: choosing a tag refills the attributes, choosing an attribute refills the values.
 * An addition or deletion changes the list widget first, and SaveDataFile then writes that whole
 * list out; when the write fails, the list is read back from the file. The three add buttons share
 * one input frame, whose Text1Tag holds the target list and whose label holds the section to save
 * under, so a new tag or attribute selection closes it.
 */
#include "dictedit/Form1.h"

#include "assist/DictFiles.h"
#include "platform/AppSetup.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

using DictFiles::Reader;

namespace {

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(Twips::toPxX(left), Twips::toPxY(top), Twips::toPxX(width), Twips::toPxY(height));
}

bool lessNoCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// A sorted list's entries go in without regard to case, after equal ones.
void insertSorted(QListWidget *list, const QString &text)
{
    // Binary search for the first entry greater than text. Adding "B" to A, b, C: "B" is not less
    // than "b", so lo becomes 2; it is less than "C", so hi becomes 2 and "B" goes in between
    // them.
    int lo = 0, hi = list->count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (lessNoCase(text, list->item(mid)->text()))
            hi = mid;
        else
            lo = mid + 1;
    }
    list->insertItem(lo, text);
}

void fillSorted(QListWidget *list, QStringList entries)
{
    // Stable, so names that differ only in case keep the order they have in the file.
    std::stable_sort(entries.begin(), entries.end(), lessNoCase);
    list->addItems(entries);
}

QStringList entriesOf(const QListWidget *list)
{
    // Entries come out in the order shown, which is the order they are saved in: sorted for tags
    // and attributes, as added for values.
    QStringList out;
    out.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// The current entry is the selected one: the list is single-selection, and
// a deletion clears both (when the click runs, the selection itself may not
// have followed the current entry yet).
QString selectedText(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    return item ? item->text() : QString();
}

// Clears the current entry without a click, as a deletion leaves the list.
void unselect(QListWidget *list)
{
    // Without the block, currentRowChanged would run the click handler and refill the lists to the
    // right for an empty name.
    const QSignalBlocker block(list);
    list->setCurrentRow(-1);
    list->clearSelection();
}

} // namespace

Form1::Form1(const QString &programFolder, QWidget *parent)
    : QWidget(parent)
    , dialogs(std::make_unique<Dialogs>())
    , m_folder(programFolder)
{
    dialogs->defaultTitle = QStringLiteral("Lexmend");
    // Both the exit button and the window's close event end up here; being a function object, it
    // can be replaced from outside the handlers.
    endProgram = [this] {
        hide();
        QCoreApplication::quit();
    };
    buildControls();

    // Start: dictionary 1, its tags with the first selected, then the
    // chooser's first entry, which chooses dictionary 1 once more.
    chooseFiles(1);
    tagfileopen();
    // Selecting a row fills the other two lists through the row signal. An empty list sends none,
    // so the handler is called directly.
    if (List1->count() > 0)
        List1->setCurrentRow(0);
    else
        List1_Click();
    {
        const QSignalBlocker block(Combo1);
        Combo1->setCurrentIndex(0);
    }
    Combo1_Click();
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    setWindowTitle(QStringLiteral("TAG支援データ修正"));
    setFont(QFont(drawnFamily(QStringLiteral("MS UI Gothic")), 9));
    // The twips size is the client area, so that the bottom row of buttons
    // (top 4440) is never cut by the frame of the window.
    setFixedSize(Twips::toPxX(7680), Twips::toPxY(4905));

    auto makeList = [this](int left, const char *name) {
        auto *l = new QListWidget(this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(twipsRect(left, 0, 2055, 3120));
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        return l;
    };
    List1 = makeList(120, "List1");
    List2 = makeList(2880, "List2");
    List3 = makeList(5520, "List3");

    // The position in these arrays is the index the add, delete and save methods switch on: 0
    // tags, 1 attributes, 2 values.
    const int addLeft[3] = {120, 2880, 5520};
    const int delLeft[3] = {1200, 4080, 6600};
    for (int i = 0; i < 3; ++i) {
        CommandAdd[i] = new QPushButton(QStringLiteral("追加"), this);
        CommandAdd[i]->setObjectName(QStringLiteral("CommandAdd%1").arg(i));
        CommandAdd[i]->setGeometry(twipsRect(addLeft[i], 3240, 975, 375));
        connect(CommandAdd[i], &QPushButton::clicked, this, [this, i] { CommandAdd_Click(i); });
        CommandDel[i] = new QPushButton(QStringLiteral("削除"), this);
        CommandDel[i]->setObjectName(QStringLiteral("CommandDel%1").arg(i));
        CommandDel[i]->setGeometry(twipsRect(delLeft[i], 3240, 975, 375));
        connect(CommandDel[i], &QPushButton::clicked, this, [this, i] { CommandDel_Click(i); });
    }

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    for (int n = 1; n <= 5; ++n)
        Combo1->addItem(QStringLiteral("辞書%1").arg(n));
    Combo1->setGeometry(twipsRect(5400, 3840, 2175, 345));

    Command1 = new QPushButton(QStringLiteral("再読み込み"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(5160, 4440, 1215, 375));
    Command2 = new QPushButton(QStringLiteral("終了"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twipsRect(6480, 4440, 1095, 375));

    Frame2 = new QGroupBox(QStringLiteral("Tagの変換"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipsRect(240, 3960, 3735, 735));
    Label2 = new QLabel(QStringLiteral("すべて"), Frame2);
    Label2->setGeometry(twipsRect(120, 330, 720, 300));
    Option1[0] = new QRadioButton(QStringLiteral("大文字"), Frame2);
    Option1[0]->setGeometry(twipsRect(840, 300, 1020, 345));
    Option1[1] = new QRadioButton(QStringLiteral("小文字"), Frame2);
    Option1[1]->setGeometry(twipsRect(1920, 300, 1020, 345));
    Option1[0]->setChecked(true);
    Command5 = new QPushButton(QStringLiteral("変換"), Frame2);
    Command5->setObjectName(QStringLiteral("Command5"));
    Command5->setGeometry(twipsRect(2940, 270, 705, 375));

    Frame1 = new QGroupBox(QStringLiteral("追加"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Spans 120 to 4215 across and 3840 to 4815 down in twips, so it hides the whole conversion
    // frame, which spans 240 to 3975 and 3960 to 4695.
    Frame1->setGeometry(twipsRect(120, 3840, 4095, 975));
    Frame1->setAutoFillBackground(true);   // covers the conversion frame
    Label1 = new QLabel(Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(120, 270, 2700, 270));
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(120, 570, 2700, 330));
    Command4 = new QPushButton(QStringLiteral("OK"), Frame1);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setGeometry(twipsRect(2940, 240, 1035, 330));
    Command3 = new QPushButton(QStringLiteral("Cancel"), Frame1);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setGeometry(twipsRect(2940, 585, 1035, 330));
    Frame1->hide();
    Frame1->raise();

    // currentRowChanged also comes from the keyboard and from setCurrentRow in code, so code that
    // changes these lists blocks it where the handler must not run. List3 needs no handler:
    // nothing is shown for a selected value.
    connect(List1, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });
    connect(List2, &QListWidget::currentRowChanged, this, [this] { List2_Click(); });
    // A choice by the user, also of the entry already shown, reloads.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    // Enter confirms; QLineEdit consumes the key.
    connect(Text1, &QLineEdit::returnPressed, this, [this] { Command4_Click(); });
}

// Sets the paths and name lists that the later reads and saves rely on, but shows nothing; callers
// reload the lists afterwards.
void Form1::chooseFiles(int dictionary)
{
    TagFile = DictFiles::tagFile(m_folder, dictionary);
    TagPropFile = DictFiles::attributeFile(m_folder, dictionary);
    TagValFile = DictFiles::valueFile(m_folder, dictionary);
    TagPropList = DictFiles::readNameList(TagPropFile, Reader::Lexmend);
    TagVallist = DictFiles::readNameList(TagValFile, Reader::Lexmend);
}

void Form1::tagfileopen()
{
    // Held back so that clearing the list does not run List1_Click halfway through the refill. No
    // row is current afterwards; selecting one is left to the caller.
    const QSignalBlocker block(List1);
    List1->clear();
    fillSorted(List1, DictFiles::readTagList(TagFile));
}

void Form1::tagreload()
{
    tagfileopen();
    if (List1->count() > 0)
        List1->setCurrentRow(0);
    // An empty tag list leaves nothing to show on the right either.
    List1_Click();
}

void Form1::GetTagPropList(const QString &liststr)
{
    const QSignalBlocker block(List2);
    List2->clear();
    fillSorted(List2, DictFiles::readSectionList(liststr, TagPropFile, Reader::Lexmend));
}

void Form1::GetTagValList(const QString &liststr)
{
    // Values keep the file's order and are not sorted, which is why addlist appends to this list
    // instead of searching for a place.
    List3->clear();
    List3->addItems(DictFiles::readSectionList(liststr, TagValFile, Reader::Lexmend));
}

void Form1::Combo1_Click()
{
    closeInputFrame();
    const int k = Combo1->currentIndex();
    // Entry 0 is dictionary 1. With no current entry the files stay as chosen and are only read
    // again.
    if (k >= 0 && k <= 4)
        chooseFiles(k + 1);
    tagreload();
}

void Form1::List1_Click()
{
    closeInputFrame();
    GetTagPropList(selectedText(List1));
    if (List2->count() > 0) {
        // setCurrentRow sends no signal when the row is already current, so that case calls the
        // handler itself.
        if (List2->currentRow() == 0)
            List2_Click();
        else
            List2->setCurrentRow(0);
    }
    // For a tag without attributes this is the only call. It looks values up under an empty name,
    // so those of the former attribute leave List3.
    List2_Click();
}

void Form1::List2_Click()
{
    closeInputFrame();
    GetTagValList(selectedText(List2));
}

void Form1::CommandAdd_Click(int index)
{
    Text1Tag = QString::number(index);
    Label1->clear();
    if (index == 0) {
        Label1->setText(QStringLiteral("Tag String"));
    } else if (index == 1) {
        const QString tag = selectedText(List1);
        Label1->setText(tag);
        // A name with a slash, such as "/b", gets no attributes. The frame is closed first, so an
        // addition begun earlier is dropped too.
        if (tag.contains(QLatin1Char('/'))) {
            closeInputFrame();
            dialogs->msgBox(this, QStringLiteral("追加できません。"), Dialogs::OkOnly, QStringLiteral("Lexmend"));
            return;
        }
    } else if (index == 2) {
        Label1->setText(selectedText(List2));
    }
    // An empty label means that no tag or attribute is selected, hence no section to save under.
    // For a new tag the label is a fixed text, so the frame opens without a selection.
    if (!Label1->text().isEmpty()) {
        Frame1->show();
        Frame1->raise();
        Text1->setFocus();
    } else {
        closeInputFrame();
    }
}

void Form1::Command4_Click()
{
    QString text = Text1->text();
    // Only the first line counts: "a\r\nb" becomes "a".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            text.truncate(i);
            break;
        }
    }
    // Trimming serves this test only; blanks around a real name are kept. Blank input adds nothing
    // and just closes the frame.
    if (!text.trimmed().isEmpty()) {
        const int indx = Text1Tag.isEmpty() ? -1 : Text1Tag.toInt();
        Text1->setText(text);
        // The order matters: addlist takes the text from Text1, and SaveDataFile writes what the
        // list then holds. Closing the frame comes last because it clears both Text1 and Text1Tag.
        addlist(indx);
        SaveDataFile(indx, Label1->text(), text);
    }
    closeInputFrame();
}

void Form1::Command3_Click()
{
    closeInputFrame();
}

void Form1::closeInputFrame()
{
    Text1->clear();
    // With no target noted, Command4_Click arrives at index -1, for which neither addlist nor
    // SaveDataFile does anything.
    Text1Tag.clear();
    Frame1->hide();
}

void Form1::addlist(int indx)
{
    const QString text = Text1->text();
    switch (indx) {
    case 0: insertSorted(List1, text); break;
    case 1: insertSorted(List2, text); break;
    case 2: List3->addItem(text); break;
    default: break;
    }
}

// Serves additions and deletions alike, as the list is written out whole. keystr is the tag for
// attributes and the attribute for values; the tag file has no sections and ignores it.
void Form1::SaveDataFile(int indx, const QString &keystr, const QString & /*valstr: the list is already up to date*/)
{
    QString error;
    switch (indx) {
    case 0:
        if (!DictFiles::saveTagList(TagFile, entriesOf(List1), &error)) {
            reportWriteFailure(TagFile);
            tagreload();
        }
        break;
    case 1: {
        // Kept so that a failed write can put the name list back, in step with the attributes
        // reread from the file.
        const QString before = TagPropList;
        if (!DictFiles::saveSectionList(TagPropFile, TagPropList, keystr, entriesOf(List2), &error)) {
            TagPropList = before;
            reportWriteFailure(TagPropFile);
            GetTagPropList(keystr);
            // Rereading left no attribute selected, so the values shown for the former one are
            // cleared as well.
            List2_Click();
        }
        break;
    }
    // Values are filed under the attribute's name alone, without the tag, so a change here shows
    // for other tags that list the same attribute.
    case 2: {
        const QString before = TagVallist;
        if (!DictFiles::saveSectionList(TagValFile, TagVallist, keystr, entriesOf(List3), &error)) {
            TagVallist = before;
            reportWriteFailure(TagValFile);
            GetTagValList(keystr);
        }
        break;
    }
    default:
        break;
    }
}

void Form1::reportWriteFailure(const QString &files)
{
    dialogs->msgBox(this, QStringLiteral("変更を保存できませんでした。\n") + files, Dialogs::OkOnly,
                    QStringLiteral("Lexmend"));
}

void Form1::CommandDel_Click(int index)
{
    QListWidget *lists[3] = {List1, List2, List3};
    if (index < 0 || index > 2)
        return;
    QListWidget *list = lists[index];
    const int row = list->currentRow();
    if (row < 0)
        return;
    // Attributes and values shown for a tag or attribute that is no longer
    // selected (it was deleted) have no section to be saved under.
    const QString section = index == 1 ? selectedText(List1) : index == 2 ? selectedText(List2) : QString();
    if (index > 0 && section.isEmpty())
        return;
    // A deleted value leaves its attribute selected, so an open frame still has a valid target and
    // stays.
    if (index < 2)
        closeInputFrame();   // the tag or attribute the frame belongs to goes
    {
        // Removing the current row makes a neighbour current, and the signal would refill the
        // lists to the right. takeItem gives up ownership, so the item is deleted here.
        const QSignalBlocker block(list);
        delete list->takeItem(row);
    }
    // Clears the neighbour that became current, so pressing the button again deletes nothing until
    // the user selects a row.
    unselect(list);
    switch (index) {
    // Only the tag file is written; the deleted tag's section in the attribute file is left alone.
    case 0: SaveDataFile(0, QString(), QString()); break;
    case 1: SaveDataFile(1, section, QString()); break;
    case 2: SaveDataFile(2, section, QString()); break;
    }
}

bool Form1::tagconvd(const QString &convfile)
{
    QString error;
    // The flag is true for upper case; the two radio buttons exclude each other, so one is enough
    // to ask.
    return DictFiles::convertCase(convfile, Option1[0]->isChecked(), &error);
}

// Leaves List1 empty, so the caller has to reload afterwards.
void Form1::tagconv()
{
    {
        const QSignalBlocker block(List1);
        List1->clear();
    }
    // One conversion is one change: told once, naming every file that kept
    // its old content.
    QStringList failed;
    // A failure does not stop the loop: if only the attribute file fails, the tag and value files
    // are still converted.
    for (const QString &file : {TagFile, TagPropFile, TagValFile})
        if (!tagconvd(file))
            failed << file;
    if (!failed.isEmpty())
        reportWriteFailure(failed.join(QLatin1Char('\n')));
}

void Form1::Command5_Click()
{
    closeInputFrame();
    tagconv();
    // Reads the files only after the conversion, so the lists show what is really stored,
    // including the old case of a file that failed.
    tagreload();
}

void Form1::Command1_Click()
{
    closeInputFrame();
    tagreload();
}

void Form1::Command2_Click()
{
    endProgram();
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Nothing is asked about unsaved work, because additions and deletions are written as they are
    // made.
    event->accept();
    endProgram();
}
