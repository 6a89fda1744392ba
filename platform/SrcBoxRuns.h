#pragma once
// SrcBox, colour runs and their lazy application (internal to its source
// files; SrcBoxRuns.cpp).
//
// Contract:
// - formatRange and setSelColor / setSelFontName format at once; formatRuns
//   outside a batch too.
// - Inside beginFormatBatch / endFormatBatch, formatRuns only records its
//   runs (document positions, ascending per call). endFormatBatch merges
//   them into one ascending list of pending runs and applies those in view
//   at once, still inside the batch's undo step; the rest go in from the
//   event loop in slices of about 8 ms (256 runs at a time), whatever has
//   come into view first, each slice joining the pass's undo step as long
//   as nothing else has entered the history since.
// - A run that already carries its colour and family is left untouched, so a
//   pass over an already coloured page changes next to nothing.
// - Whatever is pending is applied before any edit, undo, redo, format
//   query (colorAt, fontNameAt), a mouse press, a drop or the context menu,
//   so no one ever sees a half-coloured page except on screen. Scrolling and
//   resizing apply what comes into view.
// - An edit that did not go through SrcBox (the user's typing in the
//   widget) moves the pending runs with the text; none reaches into the
//   changed stretch. setText drops them.
// - Applying runs is our own formatting: no changed(), no repaint of the
//   text area for runs out of view.
