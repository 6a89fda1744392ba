#pragma once
// Module-level routines of the shell: start-up helpers, display colours,
// window placement, file-name tests, page file reading, the desktop handler.
#include <QString>

class Context;
class QWidget;

// Fills ctx.DisplayColors from section "color" of the settings store.
void LoadDisplayColors(Context &ctx);

// Placement of a top-level window under the section named `name`, in twips
// (outer size, position on the screen). Restore reads width, height, top,
// left (defaults 6030, 8000, 100, 100) and applies each at once.
void RestoreFormPlacement(Context &ctx, QWidget *w, const QString &name);
void SaveFormPlacement(Context &ctx, QWidget *w, const QString &name);
// Writes only top and left (twips) under name.
void SaveFormPosition(Context &ctx, const QString &name, double topTwips, double leftTwips);

// Name tests; both strip leading and trailing blanks from name in place.
bool IsHtmlName(QString &name);
bool IsImageName(QString &name);

// The whole file decoded from Shift_JIS, line ends kept; empty on failure.
QString ReadTextFile(const QString &path);

// The document to the desktop's default handler; the platform's result.
int ShellOpen(Context &ctx, QWidget *owner, const QString &path);

// The name of the tag that text ends inside, or "" (looks at most 129
// characters back).
QString CurrentTagName(const QString &text);

// The start routine: display colours, the main window and its load step,
// the placement of the preview and font windows, and the page named on the
// command line (the arguments joined by blanks; quotes are removed).
void Main(Context &ctx, const QString &commandLine);
