#pragma once
// SrcBox, colour runs and the colours of a pass kept per line (internal to
// its source files: SrcBoxRuns.cpp, the runs of a pass; SrcBoxLineColours.cpp,
// what a character shows and the bakes before edits).
//
// Contract:
// - formatRange and setSelColor / setSelFontName with a selection set
//   character formats at once; formatRuns outside a batch is a batch of its
//   own.
// - Inside beginFormatBatch / endFormatBatch, formatRuns only records its
//   runs (document positions, ascending per call). endFormatBatch merges
//   them and paints them over the colours each line's layout already
//   carries (QTextLayout formats, as a syntax highlighter keeps them), so
//   that the document's fragments are not split at every run, which is what
//   made a pass over a large page slow: the lines in view at once, the
//   others from the event loop in slices of about 8 ms, whatever has come
//   into view first. The pass is one undo step: undoing it drops the runs
//   still to come and puts back what each line showed.
// - Runs still to come go in before any format query (colorAt, fontNameAt)
//   and a new pass; an edit takes in those that reach its lines, and moves
//   the others with the text.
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

#include <QList>
#include <QTextBlock>
#include <QTextLayout>
#include <utility>

class QTextDocument;

namespace SrcBoxLines {

using Ranges = QList<QTextLayout::FormatRange>;

// A line whose layout carries colours of a pass. The mark is the block's
// user state, which nothing else here uses.
inline constexpr int kColoured = 0x5143;

// The line's colours (none: the line shows its character formats).
void setLineColours(QTextBlock blk, const Ranges &r);
// What the line shows over its character formats.
Ranges lineColours(const QTextBlock &blk);
// The lines of [docFrom, docTo] and one either side: what an edit there may
// reach (a key may join lines).
std::pair<QTextBlock, QTextBlock> linesReached(const QTextDocument *doc, int docFrom, int docTo);

} // namespace SrcBoxLines
