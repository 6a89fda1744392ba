#pragma once
// Listform: the tag list pop-up. Opened by "<" in the editor (unless the
// assistance mode is 0); the characters typed into it go into the editor
// after the "<" and select the first entry not below them; Space or a
// double-click puts the entry in their place and selects its "*".
//
// Created by ReloadAssistance() (the main window's choice of a mode), owned
// by the main window, registered as listformWin of the FeatureWindows handed
// to it, hidden between uses.
#include "assist/AssistPopup.h"

class Listform : public AssistPopup
{
    Q_OBJECT
public:
    // The load step: an empty list is read from the current mode's tag file.
    explicit Listform(Context &ctx);

    // Reads the tag file of the current assistance mode into the list (no
    // entries for mode 0, a missing or empty file).
    void loadList();

    // Stores the position marker (section "PosLabel") and deletes the window.
    void Unload();

protected:
    bool activated(const QRect &caret) override;
    void listKey(int key) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void search();
    bool m_unloaded = false;
};
