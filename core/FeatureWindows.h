#pragma once
// The feature windows that are loaded. The shell owns the one object of a
// run (shell/QuillonApp.cpp: it outlives the main window, and the preview is
// unloaded last) and hands it to the main window, which passes it to the
// feature functions that need a window; a test without a main window owns
// its own the same way. Context holds none of this: a feature sees another
// feature's window only where it is handed this (the editor's keys reach the
// pop-up lists, the shell saves the preview's and the font window's
// placement).
// Each window is made by its own feature's function when first needed (those
// kept loaded for the whole run at the main window's start), which records
// it here; a window that unloads deletes itself and its pointer becomes null.
#include <QPointer>

class webform;
class Listform;
class tagproplist;
class proplist;
class FontForm;
class TableForm;
class WAKUform;
class FindForm;
class Setting;
class tategakiform;

struct FeatureWindows
{
    QPointer<webform> webformWin;           // PreviewWindow(), preview/Preview.h
    QPointer<Listform> listformWin;         // ReloadAssistance(), assist/PropLists.h
    QPointer<tagproplist> tagproplistWin;   // ReloadAssistance()
    QPointer<proplist> proplistWin;         // ReloadAssistance()
    QPointer<FontForm> fontFormWin;         // FontForm::instance()
    QPointer<TableForm> tableFormWin;       // TableForm::instance()
    QPointer<WAKUform> wakuFormWin;         // WAKUform::instance()
    QPointer<FindForm> findFormWin;         // ShowFindForm(), editor/FindForm.h
    QPointer<Setting> settingWin;           // ShowSetting(), editor/Setting.h
    QPointer<tategakiform> tateFormWin;     // tategakiform::instance()
};
