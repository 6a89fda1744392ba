#pragma once
// SrcBox, input (internal to its source files; SrcBoxInput.cpp).
//
// Contract:
// - A key press reaches the owners as onKeyDown with its Windows key code
//   (0 from the handler swallows the key), then, for a key that types,
//   onKeyPress with the character (0 cancels it, another value replaces it:
//   8 a Backspace, 13 a line break, anything else that character). Enter is
//   always a line break, never a separator inside the line. A key release
//   reaches onKeyUp. Owners hear changed() only once the key is handled.
// - Text committed by an input method goes in character by character, each
//   first through onKeyPress with shift 0, so that each takes the format the
//   handler chose; isComposing() is true while an input method composes and
//   while its text goes in, so the pop-up triggers ("<", space, "=") leave
//   it alone.
// - Mouse callbacks report buttons as 1 left, 2 right, 4 middle and the
//   shift state; in manual drag mode a press inside the selection is a
//   plain click (it drops the selection) instead of starting a drag.
#include <Qt>

class QKeyEvent;

namespace srcbox {

// The shift state of the key and mouse callbacks: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(Qt::KeyboardModifiers m);
// 1 left, 2 right, 4 middle.
int buttonMask(Qt::MouseButtons b);
// Windows virtual-key code of a Qt key (US layout positions for symbols);
// 0 for a key Windows has no code for.
int winKeyCode(const QKeyEvent *e);
// The character a key press types, or -1 for keys that type nothing
// (navigation, Ctrl shortcuts).
int typedChar(const QKeyEvent *e);

} // namespace srcbox
