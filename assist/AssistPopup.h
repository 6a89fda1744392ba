#pragma once
// What the three completion pop-ups (Listform, tagproplist, proplist) share:
// a borderless tool window with one sorted list that takes the focus, while
// the characters typed into it go on into the editor after the character
// that opened it.
//
// Contract:
// - popUp() shows the window on the next turn of the event loop, so the
//   character that opened it is already in the editor when the activation
//   reads the caret. hidePopup() cancels a pending popUp(). No pop-up opens
//   while an input method is composing in the editor.
// - Every activation (QEvent::WindowActivate) restarts ss and sl, sets the
//   editor's insertion colour and font to the tag colour and font, sizes the
//   list's font to the editor's and moves the window under CaretPoint (above
//   the caret line near the bottom of the screen).
// - Character keys in the list go first to windowKey(), then to listKey();
//   other keys (arrows, page keys) move the list's selection natively.
// - Losing the activation hides the window. Hiding by a key of the pop-up
//   hands the focus back to the main window's editor.
// - Nothing here reports failures: a missing editor or main window makes the
//   operations do nothing.
#include <QListWidget>
#include <QPoint>
#include <QWidget>
#include <vector>

class Context;
class SrcBox;
class QKeyEvent;

// The pop-up list: entries kept in the order of PopupLogic::sortEntries.
class AssistList : public QListWidget
{
    Q_OBJECT
public:
    explicit AssistList(QWidget *parent = nullptr);

    // Replaces the entries (sorted on the way in) and clears the selection.
    void setEntries(const QStringList &entries);
    QStringList entries() const { return m_entries; }
    // First entry not below typed (ignoring case), -1 when none.
    int findAtLeast(const QString &typed) const;
    // The top visible row; setting it scrolls.
    int topIndex() const;
    void setTopIndex(int row);
    // Height of whole rows closest to (not above) designPx, at least one row.
    int integralHeight(int designPx) const;

private:
    QStringList m_entries;
    std::vector<QString> m_keys;
};

class AssistPopup : public QWidget
{
    Q_OBJECT
public:
    // owner: the window it belongs to (nullptr: a window of its own).
    AssistPopup(Context &ctx, QWidget *owner, const QString &name);
    ~AssistPopup() override;

    // Shows and activates the window once pending events have run.
    void popUp();
    // Hides; hands the focus back to the editor if the pop-up had it.
    void hidePopup();
    bool isPopUpPending() const { return m_pending; }

    // Chooses the selected entry: replaces what was typed through the
    // window with it and selects its first "*". Also a double-click.
    void choose();

    AssistList *List1 = nullptr;
    int ss = 0;      // editor caret position at the last activation
    int sl = 0;      // characters typed through the window since then
    // The invisible position marker: the last computed top and left, twips.
    struct PosMarker { double Top = 0; double Left = 0; } PosLabel;

protected:
    Context &m_ctx;
    SrcBox *editor() const;
    // Steps shared by every activation: insertion format, font size,
    // placement. Returns the editor's font size in points.
    double prepareActivation();
    // ss = the editor's selection start, sl = 0.
    void restartCount();
    // After filling: window height from the list, and the first entry
    // selected when none or the first is.
    void finishActivation();

    virtual void activated() = 0;
    // The window's own key handling: Backspace takes back one typed
    // character, a single-byte character goes into the editor.
    virtual void windowKey(int key);
    virtual void listKey(int key) = 0;
    // The text a choice inserts.
    virtual QString choiceText() const;
    // Whether a pending popUp() should still show the window.
    virtual bool shouldShow() const { return true; }

    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

    int m_designListHeightPx = 0;

private:
    void showNow();
    static int keyAscii(const QKeyEvent *e);
    bool m_pending = false;
};
