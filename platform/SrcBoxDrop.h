#pragma once
// SrcBox, drag and drop and the clipboard (internal to its source files;
// SrcBoxDrop.cpp).
//
// Contract:
// - Manual drop mode (the default): the control accepts a drag that offers
//   text or URLs, reports a copy so that no source deletes what it dragged,
//   and hands the drop to onDrop without inserting anything itself.
//   Automatic mode: the widget's own drop, of plain text only.
// - Only plain text comes in, from drops and pastes alike; text going out to
//   the clipboard or a drag has "\n" breaks and no formatting.
#include "platform/SrcBox.h"

class QMimeData;

namespace srcbox {

// What a drop carries: the local files it offers, else its text. File
// managers offer the paths as text too; files win, as with a drop of files
// on Windows, which offers no text.
SrcBox::DropData dropDataOf(const QMimeData *md);

} // namespace srcbox
