#pragma once
// What the three completion pop-ups (Listform, tagproplist, proplist) share:
// a borderless window with one sorted list, while the characters typed go on
// into the editor after the character that opened it.
//
// The keyboard never leaves the editor: a window that takes the focus loses
// keys under real window managers (activation moves when the manager decides)
// and is placed where a Wayland compositor likes. So the pop-up is a window
// that takes no focus, placed by us relative to the main window (X11: an
// override-redirect window exactly where asked; Wayland: a pop-up surface of
// the main window), and the editor hands it its keys, in the order typed.
//
// Contract:
// - popUp() shows the window on the next turn of the event loop, so the
//   character that opened it is already in the editor when the activation
//   reads the caret; a key that arrives before that turn shows it first.
//   hidePopup() cancels a pending popUp(). No pop-up opens while an input
//   method is composing in the editor.
// - Every activation (each time the window is shown) restarts ss and sl,
//   sets the editor's insertion colour and font to the tag colour and font,
//   sizes the list's font to the editor's and places the window against the
//   caret as it is then, after the opening character went in and was laid
//   out (at a wrap point: at the start of the next visual line): its top
//   under the caret line's bottom, above the line when there is no room
//   below, whole on the screen (PopupLogic::placeAtCaret). On Wayland,
//   where only the compositor knows where the main window is, the list is
//   never cut by the main window's edge, and the compositor keeps it on the
//   output where it applies the positioner's adjustments.
// - While shown, the editor hands it every key, translated once
//   (SrcBoxKeyTaker): character keys go first to windowKey(), then to
//   listKey(); other keys (arrows, page keys) move the list's selection as
//   the list's own keys. The main window's shortcuts wait until it is
//   hidden.
// - A click in the editor, the editor losing the focus (another control, a
//   menu, the main window deactivated) or committed input-method text hides
//   it. A click on an entry selects it, a double-click chooses it.
// - Moving the selection tells accessibility clients which entry is current
//   (the list is never focused itself).
// - Nothing here reports failures: a missing editor or main window makes the
//   operations do nothing.
#include "platform/SrcBox.h"

#include <QListWidget>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <vector>

class Context;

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
    // A key that moves the selection (arrows, page keys: Windows key codes),
    // as the list's own keys move it; other keys do nothing.
    void navigate(int keyCode);
    // Height of whole rows closest to (not above) designPx, at least one row.
    int integralHeight(int designPx) const;

private:
    QStringList m_entries;
    std::vector<QString> m_keys;
};

class AssistPopup : public QWidget, public SrcBoxKeyTaker
{
    Q_OBJECT
public:
    // owner: the window it belongs to (nullptr: a window of its own).
    AssistPopup(Context &ctx, QWidget *owner, const QString &name);
    ~AssistPopup() override;

    // Shows the window once pending events have run (or at the next key).
    void popUp();
    // Hides, or cancels a pending popUp().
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
    // placement against caret (the caret rectangle, global pixels). Returns
    // the editor's font size in points.
    double prepareActivation(const QRect &caret);
    // ss = the editor's selection start, sl = 0.
    void restartCount();
    // After filling: window height from the list, and the first entry
    // selected when none or the first is.
    void finishActivation();

    // The activation's own steps, with the caret rectangle as it is now
    // (global pixels); false when there is nothing to show.
    virtual bool activated(const QRect &caret) = 0;
    // The window's own key handling: Backspace takes back one typed
    // character, a single-byte character goes into the editor.
    virtual void windowKey(int key);
    virtual void listKey(int key) = 0;
    // The text a choice inserts.
    virtual QString choiceText() const;
    // Whether a pending popUp() should still show the window.
    virtual bool shouldShow() const { return true; }

    bool eventFilter(QObject *watched, QEvent *e) override;
    bool takesKeys(bool pressing) override;
    bool takeKey(const SrcBox::Key &key) override;

    int m_designListHeightPx = 0;

private:
    void showNow();
    // Places the window for m_caret within m_area at its current size.
    void place();
    // Moves the window to pos (global pixels); on Wayland it also tells the
    // compositor the caret's rectangle, to keep the list off the line.
    void placeAt(const QPoint &pos, const QRect &caret);
    // The editor's keys, clicks and focus come here from popUp() until
    // hidePopup().
    void watchEditor(bool on);
    bool m_pending = false;
    QPointer<SrcBox> m_watched;
    QRect m_caret;      // the caret at the last activation, global pixels
    QRect m_area;       // where the list must stay whole; empty: no limit
};
