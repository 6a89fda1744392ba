#pragma once
// The keyboard behaviour of the editor SrcBox: the typing rule on every
// typed character, the pop-ups opened from the keyboard
// ("<", a space inside a tag, "="), ">" closing the tag list, Enter at the
// start of a line written as "<BR>", F9 span-select, Ctrl+Space as a
// half-width blank. The main window's own keys (Escape, F5) and the
// auto-preview when the focus leaves the editor belong to the main window.
//
// Enter with the caret at position 1 has no character two places back: it
// makes a normal line break.
// Text committed by an input method goes in as typed; no pop-up opens while
// an input method is composing. A list opened here reads the caret's place
// itself once the character is in (at a wrap point the caret has moved to
// the next visual line by then), and takes the editor's keys while shown.
class Context;
class MainHost;
struct FeatureWindows;

// Installs the handlers on main's editor, chained after any installed
// before; the pop-up lists are those recorded in windows. Call once, from
// the main window's wiring.
void InstallEditorKeys(Context &ctx, FeatureWindows &windows, MainHost &main);
