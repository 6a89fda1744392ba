#pragma once
// Module-level routines of the shell: the display colours, the desktop
// handler and the start routine. The window placement and the name tests
// that features share are in core/.
#include <QString>

class Context;
struct FeatureWindows;
class K7Qmain;
class QWidget;

// Fills ctx.DisplayColors from section "color" of the settings store.
void LoadDisplayColors(Context &ctx);

// The document to the desktop's default handler; the platform's result.
int ShellOpen(Context &ctx, QWidget *owner, const QString &path);

// The start routine: display colours, the main window and its load step,
// the placement of the preview and font windows, and the page named on the
// command line (the arguments joined by blanks; quotes are removed). The
// main window, which the caller deletes at the end of the run, before it
// unloads the preview of windows and lets windows go.
K7Qmain *Main(Context &ctx, FeatureWindows &windows, const QString &commandLine);
