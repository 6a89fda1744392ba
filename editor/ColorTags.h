#pragma once
// Tag colouring: the whole-text pass (F11, opening a small page, a new page)
// and the typing rule applied before each typed character.
#include "editor/TagScan.h"

class Context;
class SrcBox;

// Re-formats the whole text of box with ctx.DisplayColors: read-only and
// disabled during the pass, background colour, one round of pending events
// before the scan, then the runs; afterwards the editor is enabled, writable,
// visible, has its caret back where it was with nothing selected, and has the
// focus, whatever happened in between. One undo step; emits no changed().
void ColorTags(Context &ctx, SrcBox *box);

// Before a character goes in: the control's font name and the colour for
// typed text from whether the caret stands inside a tag; "<" takes the tag
// colour. Reads at most 129 characters before the caret.
void ApplyTypingRule(Context &ctx, SrcBox *box, QChar typed);
// The same for a key handler's character code (keyAscii).
void ApplyTypingRule(Context &ctx, SrcBox *box, int typedChar);
