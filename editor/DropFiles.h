#pragma once
// Files and text dropped on the editor while its drop mode is manual.
#include "platform/SrcBox.h"

#include <QString>

class Context;
class MainHost;

// A text drop naming a larger file is refused: reading it whole would stall
// the editor.
inline constexpr qint64 kMaxDroppedFileBytes = 50LL * 1024 * 1024;

enum class DropKind { Page, Image, Other };

// The markup inserted for a dropped file. rel: its path relative to the open
// page, "/" separators; name: its file name; insideTag: the caret stands in a
// tag, where only the quoted path goes in.
QString DropMarkup(DropKind kind, bool insideTag, const QString &rel, const QString &name);

// The drop handler. A text drop loads the named file into the editor; a file
// drop inserts markup for the first file at the caret, or opens a page when
// the user declines the link. Any failing step ends the handling silently.
void SrcBoxDrop(Context &ctx, MainHost &main, const SrcBox::DropData &data);
