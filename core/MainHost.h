#pragma once
// What the features may use of the main window, and nothing more. The main
// window (shell/) implements it; a feature reaches it through
// Context::mainHost(), which is null while there is no main window, so a
// feature's room is its own folder, the features it is allowed to build on
// (scripts/check-layers.sh), this interface, the Context and platform/.
#include <QString>

class FirstPaint;
class QWidget;
class SrcBox;

class MainHost
{
public:
    // The main window as a widget: the owner of dialogs and pop-ups, the
    // frame that other windows are placed against, the source of their
    // icon, the window to activate to give the editor the focus again.
    virtual QWidget *widget() = 0;

    // The edit control SrcBox.
    virtual SrcBox *editor() = 0;

    // The preview copy of the open page ("vanttmp" + its name, beside it):
    // links to dropped files are made relative to its folder. Empty while
    // no page is open.
    virtual QString previewCopyPath() const = 0;

    // The assistance mode: 0 none, 1 to 5 the dictionary in use.
    virtual int assistMode() const = 0;

    // The preview from the editor's text, as F5 gives it.
    virtual void refreshPreview() = 0;

    // Opens a page as the File menu does, asking about unsaved changes
    // first; does nothing when path names no file.
    virtual void openPage(const QString &path) = 0;

    // The main window's first paint, for what waits until it is on screen.
    virtual const FirstPaint &firstPaint() const = 0;

protected:
    ~MainHost() = default;
};
