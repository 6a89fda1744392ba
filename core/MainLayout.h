#pragma once
// Window arithmetic of the main window, in pixels, as plain numbers: where
// its controls go for a client area, and the smallest size it keeps.
#include <QPoint>
#include <QSize>

struct MainLayoutIn
{
    int outerWidth = 0;      // the window's width with its frame
    int clientHeight = 0;    // the client area's height
    QSize frame1;            // the bottom bar
    int list1Height = 0;
    int editorTop = 0;
    int editorHeight = 0;    // as it is: a minimized window keeps it
    bool minimized = false;
    // Margins (twips 150, 200 and 30 on the caller's screen).
    int editorRightMargin = 0;
    int frame1RightMargin = 0;
    int editorBottomGap = 0;
};

struct MainLayoutOut
{
    QSize editor;
    QPoint frame1;
    QPoint list1;
    bool moved = false;      // false: only the editor's width changes (minimized)
};

// The editor as wide as the window less its margin; the bottom bar at the
// client area's foot, right-aligned; List1 at the foot's left; the editor
// reaching down to just above the bar, never below zero high.
MainLayoutOut layOutMain(const MainLayoutIn &in);

// The client size a normal window is widened to: the outer minimum less
// what the frame adds; unchanged when it is large enough.
QSize atLeastMinimum(QSize client, QSize frameExtra, QSize outerMinimum);
