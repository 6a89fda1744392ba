#pragma once
// SrcBox, positions and reads (internal to its source files;
// SrcBoxPositions.cpp).
//
// Contract:
// - A CR LF position counts a line break as two characters; the document
//   stores one separator per break (U+2029 in what it hands out, "\n" in
//   what goes in). SrcBox::toDoc / toCrlf convert through block lookups
//   (O(log n)), never by walking the text. toDoc takes a position between
//   CR and LF, or past the end, to the position after the pair (the end);
//   toCrlf clamps to the document.
// - text() and textAsStored() give CR LF breaks for every break form the
//   document holds (separators, lone CR or LF, frame markers); a text with
//   only CR LF pairs comes back shared, not copied.
// - length() and textBefore() are cheap: they read block counts and the
//   fragments of at most the characters asked for, never the whole text, so
//   they may run per keystroke. textRange() reads only its stretch.
// - The selection reads (selStart, selLength, selText) are in CR LF
//   positions and text.
#include <QChar>
#include <QString>

namespace srcbox {

// The document's line separator as its text reads come back.
inline constexpr QChar kSep{QChar::ParagraphSeparator};

// Text ready for the document: CR LF, lone CR and U+2029 become "\n".
QString normalizeBreaks(const QString &text);

} // namespace srcbox
