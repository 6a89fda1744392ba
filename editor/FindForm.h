#pragma once
// FindForm ("検索"): modeless search and replace over the editor, owned by
// the main window. Loaded once; closing only hides it, so the search history
// in Combo1 lasts for the run. Nothing of it is stored.
#include <QDialog>

class Context;
struct FeatureWindows;
class SrcBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FindForm : public QDialog
{
    Q_OBJECT
public:
    // owner: the main window (the dialog stays above it).
    FindForm(Context &ctx, QWidget *owner);

    QLabel *Label1 = nullptr;
    QComboBox *Combo1 = nullptr;     // search text and its history, in order of entry
    QLabel *Label2 = nullptr;
    QLineEdit *Text1 = nullptr;      // replacement text
    QCheckBox *Check1 = nullptr;     // match case
    QPushButton *Command1 = nullptr; // 検索 (default button)
    QPushButton *Command2 = nullptr; // 置換
    QPushButton *Command3 = nullptr; // CLOSE

    // Selects the next match after the current selection (or at or after
    // the caret): an adjacent match counts; after the last match the search
    // wraps to the start of the text. A miss (or an empty text) changes
    // nothing.
    void txtserch(const QString &serSTR);

    void Command1Click();   // the search step, with the history
    // Replaces the selection with Text1 (at the caret when nothing is
    // selected), then selects the next match of the search text, if any.
    void Command2Click();
    void Command3Click();   // hide

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    SrcBox *editor() const;
    Context &m_ctx;
};

// Loads FindForm on first use (registering it in windows.findFormWin),
// shows and activates it. Returns the dialog.
FindForm *ShowFindForm(Context &ctx, FeatureWindows &windows);
