#pragma once
// SrcBox as assistive technology sees it (internal to its source files;
// SrcBoxAccessible.cpp).
//
// Contract:
// - The control answers as Qt's own plain-text editor does: role editable
//   text, its accessible name, the text with "\n" breaks, caret, selection,
//   boundaries, character geometry and edits, all in document positions
//   (one character per line break), as Qt reported them before.
// - Text attributes give each character the colour and font it is drawn
//   with: its character format with its line's colour over it (a colouring
//   pass keeps its colours in the lines' layouts, outside the formats Qt's
//   own editor reads), the background of the control, the family and size
//   as resolved against the control's font. The run reported around an
//   offset is drawn alike throughout. Names and values are those of
//   IAccessible2, which Qt's AT-SPI bridge maps (color to fg-color, ...).
// - Nothing runs until a client asks: the interface is made on the first
//   query, and no edit or keystroke does any work for it.

namespace srcbox {

// Makes SrcBox and its subclasses answer through the interface above; once
// per process, from the first SrcBox.
void installAccessible();

} // namespace srcbox
