#pragma once
// The preview routines of the main window: RrloadWab (F5, "見る(F5)"), the
// AutoPreView tick, the external browser hand-off and its look-up, and the
// preview window accessor.
#include "core/CaretElement.h"
#include "core/NetscapePath.h"

#include <QString>
#include <functional>

class Context;
struct FeatureWindows;
class QLabel;
class webform;

// What the preview routines read and change in the main window. The main
// window fills one from its controls for each call.
struct PreviewHost
{
    QString copyPath;                                     // the preview copy; "" with no page open
    std::function<QString()> pageText;                    // the editor's text
    // Writes the editor's text to path as the page's bytes, as page files
    // are written (WritePageFile); false when the file could not be written.
    std::function<bool(const QString &path)> writePage;
    // The caller has just written the copy (an overwrite save, which stops
    // itself when that fails): the preview only shows it.
    bool copyWritten = false;
    // The element holding the editor's caret, which the reloaded preview
    // brings into view; empty: the preview keeps its place.
    std::function<CaretElement()> caretElement;
    bool autoPreview = false;                             // ATR ticked
    bool browserFound = false;                            // NS enabled
    bool browserWanted = false;                           // NS state 1 (mnNs ticked)
    QString browserPath;                                  // NS->Tag
    qint64 *NsId = nullptr;                               // the main window's NsId
    QLabel *Label2 = nullptr;                             // preview copy size
};

// The preview window recorded in windows; created hidden when there is none
// (at its place right of the main window, with the main window's icon). The
// routines below reach it through this.
webform *PreviewWindow(Context &ctx, FeatureWindows &windows);

// The preview: rewrites the preview copy from the editor and reloads the
// browser; hands the copy to the external browser when wanted; shows the
// preview window; Label2 = size of the copy + "Byte". Any failure ends it
// silently at that point; nothing is ever run through a shell. Returns once
// the reload is asked for: webform::reloadFinished tells of its end. An
// external browser brought to the front gets its reload keys 200 ms later
// from a timer, and the window and Label2 follow them.
void PreviewRrloadWab(Context &ctx, FeatureWindows &windows, const PreviewHost &host);

// One tick of Timer1: with ATR ticked and a preview copy on disk, rewrite
// the copy and navigate the browser to it. Nothing else.
void PreviewTimerTick(Context &ctx, FeatureWindows &windows, const PreviewHost &host);

// Navigates the preview browser to a local file (creating the window hidden).
void PreviewNavigate(Context &ctx, FeatureWindows &windows, const QString &path);

// The title for activating the external browser: the text between the first
// "<TITLE>" and the first "</TITLE>" (found without regard to case) as the
// preview takes it; "" when the end does not lie after the start.
QString PreviewPageTitle(const QString &text);
