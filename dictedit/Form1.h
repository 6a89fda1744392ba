#pragma once
// Lexmend's window: the tags, attributes and values of one assistance
// dictionary side by side. Every add and delete is written to the dictionary
// files at once (atomically, through assist/DictFiles).
//
// Decisions where the behaviour is ours to choose:
// - A missing or empty tag file gives an empty tag list (and so empty
//   attribute and value lists); the first added tag creates the file.
// - Delete does nothing unless an entry of that list is selected (after a
//   deletion none is), so no file is written for nothing; nor for an
//   attribute or value while the tag or attribute it belongs to is not
//   selected (it was just deleted), as there is no section to save under.
// - The input frame closes, as with Cancel, whenever what it adds to could
//   change: the tag or attribute selection changes (by the user, by a
//   deletion or by a reload), a dictionary is chosen, or the case is
//   converted. The entry, the list it goes into and the section it is saved
//   under therefore always match what the frame showed.
// - A line break in the typed text ends the entry there: an entry is one
//   line of the tag file and one value of the initialization files.
// - A write that fails (disk full, read-only file or folder, file-size limit)
//   leaves its file as it was; the list is read back from the file so it
//   shows what is stored, and the user is told once per change with a
//   message box titled "Lexmend" naming the file (all three for a case
//   conversion that failed on each).
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class Dialogs;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class Form1 : public QWidget
{
    Q_OBJECT
public:
    // programFolder: the folder that holds the dictionary files.
    explicit Form1(const QString &programFolder, QWidget *parent = nullptr);
    ~Form1() override;

    // Controls.
    QListWidget *List1 = nullptr;   // tags, sorted without regard to case
    QListWidget *List2 = nullptr;   // attributes of the selected tag, sorted likewise
    QListWidget *List3 = nullptr;   // values of the selected attribute, in file order
    std::array<QPushButton *, 3> CommandAdd{};
    std::array<QPushButton *, 3> CommandDel{};
    QComboBox *Combo1 = nullptr;
    QPushButton *Command1 = nullptr;   // reload
    QPushButton *Command2 = nullptr;   // exit
    QGroupBox *Frame2 = nullptr;       // case conversion
    QLabel *Label2 = nullptr;
    std::array<QRadioButton *, 2> Option1{};
    QPushButton *Command5 = nullptr;   // convert
    QGroupBox *Frame1 = nullptr;       // input frame
    QLineEdit *Text1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Command3 = nullptr;   // Cancel
    QPushButton *Command4 = nullptr;   // OK

    // Window variables.
    QString TagFile;
    QString TagPropFile;
    QString TagValFile;
    QString TagPropList;
    QString TagVallist;
    QString Text1Tag;   // list number of the open input frame ("0", "1", "2" or "")

    // Routines.
    void tagfileopen();
    void tagreload();
    void GetTagPropList(const QString &liststr);
    void GetTagValList(const QString &liststr);
    void addlist(int indx);
    void SaveDataFile(int indx, const QString &keystr, const QString &valstr);
    void tagconv();
    bool tagconvd(const QString &convfile);   // false: the file kept its old content

    // Event handlers.
    void Combo1_Click();
    void List1_Click();
    void List2_Click();
    void CommandAdd_Click(int index);
    void CommandDel_Click(int index);
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();

    // Message boxes (tests queue answers here).
    std::unique_ptr<Dialogs> dialogs;
    // Ends the program; tests replace it to observe the call.
    std::function<void()> endProgram;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void chooseFiles(int dictionary);
    void closeInputFrame();
    void reportWriteFailure(const QString &files);

    QString m_folder;
    bool m_converting = false;
};
