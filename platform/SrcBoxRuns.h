#pragma once
// SrcBox, colour runs and the colours of a pass kept per line (internal to
// its source files; SrcBoxRuns.cpp).
//
// Contract:
// - formatRange and setSelColor / setSelFontName with a selection set
//   character formats at once; formatRuns outside a batch is a batch of its
//   own.
// - Inside beginFormatBatch / endFormatBatch, formatRuns only records its
//   runs (document positions, ascending per call). endFormatBatch merges
//   them and paints them over the colours each line's layout already
//   carries (QTextLayout formats, as a syntax highlighter keeps them): the
//   document's fragments are not split, which is what made a pass over a
//   large page slow. The change is one command of the history: undo puts
//   back what each line showed.
// - What a character shows (colorAt, fontNameAt) is its character format
//   with its line's colour over it.
// - Before any edit of ours or of the user (keys, input method, pastes,
//   drops, drags, replaceSel, replaceAll, formatting a selection) the lines
//   it may reach, one either side, are baked: their colours become character
//   formats, as the pass would have left them, in the edit's own undo step.
//   So the edit, its undo and the text typed next behave as over formatted
//   text. A bake that no edit followed is taken back.
// - An edit that did not go through us moves a line's colours with its text
//   within that line; lines joined or split by it lose their colours.
// - setText drops every line's colours.
// - Formatting is our own: no changed().
