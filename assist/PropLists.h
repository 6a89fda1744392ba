#pragma once
// The attribute list (tagproplist, pale green) and the value list (proplist,
// pale pink). Both list the section named by their Tag from the dictionary
// file of the mode in force when they were loaded, read anew at every
// activation; an activation that finds nothing hides the window.
// A value is inserted between double quotes; "=" on an attribute chooses it
// and types "=" into the editor, which opens that attribute's value list.
//
// Both are created by ReloadAssistance(), owned by the main window and
// registered as tagproplistWin / proplistWin of the FeatureWindows handed
// to it.
#include "assist/AssistPopup.h"

class SrcBox;
struct FeatureWindows;

class PropListBase : public AssistPopup
{
    Q_OBJECT
public:
    QString Tag;     // the section to list

    // Clears the list and adds entries "1" .. count of section Tag.
    void fillList(int count);
    // Path of the dictionary file fixed at load; the folder itself for mode 0.
    QString filePath() const;

protected:
    PropListBase(Context &ctx, const QString &name, const QString &fileName, const char *background);
    QString m_fileName;     // ppfile / Ppvaluefile

    bool activated(const QRect &caret) override;
    void windowKey(int key) override;
    void listKey(int key) override;
    bool shouldShow() const override;
    // "=" in the attribute list: choose, then type "=" into the editor.
    virtual bool chainsOnEquals() const { return false; }
};

class tagproplist : public PropListBase
{
    Q_OBJECT
public:
    explicit tagproplist(Context &ctx);
    const QString &ppfile() const { return m_fileName; }

protected:
    bool chainsOnEquals() const override { return true; }
};

class proplist : public PropListBase
{
    Q_OBJECT
public:
    explicit proplist(Context &ctx);
    const QString &Ppvaluefile() const { return m_fileName; }

protected:
    QString choiceText() const override;
};

// Called with "=" about to be typed in the editor: opens the value list when
// the word before the caret is in the value file's name list.
void ShowValueList(Context &ctx, FeatureWindows &windows, SrcBox *editor);

// The editor's other keys reach the lists through these, never the windows:
// a space after a tag's name pops up its attribute list, "<" the tag list
// (while a mode is chosen), ">" hides the tag list if it is up or about to
// be. Each does nothing while its list is not loaded.
void ShowAttributeList(Context &ctx, FeatureWindows &windows, const QString &tagName);
void ShowTagList(Context &ctx, FeatureWindows &windows);
void HideTagList(Context &ctx, FeatureWindows &windows);

// The choice of an assistance mode after the menu marked it: the tag list
// (created if needed) re-reads its file, and the attribute and value lists
// are loaded afresh for the mode's files.
void ReloadAssistance(Context &ctx, FeatureWindows &windows);
