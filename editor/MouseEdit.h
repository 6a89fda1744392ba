#pragma once
// The editor's mouse rules for the drop mode, the shortcut list List1, and
// the links from the main window to the drop handler, FindForm and Setting.
class Context;
class K7Qmain;

// Installs the drop handler and the mouse rules on w.srcBox, the List1
// behaviour, and the menu items mnSerch and mnSetting. Call once, when the
// main window's controls and menus exist. Handlers that others already set
// on the same SrcBox events keep running first.
void InstallEditorMouseAndDrop(Context &ctx, K7Qmain &w);

// The width of List1 in twips: wide while it is read, a sliver otherwise.
inline constexpr double kList1WideTwips = 3400;
inline constexpr double kList1NarrowTwips = 250;
