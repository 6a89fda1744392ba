#pragma once
// Plain arithmetic and text rules shared by the three completion pop-ups
// (tag list, attribute list, value list), kept apart from the widgets so
// they can be checked from tables.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace PopupLogic {

// How far clear of the caret line a list opened above it stays.
constexpr double kAboveGapTwips = 60;

// Where a list of the given size goes (its top-left corner) for the caret
// rectangle caret, both in the same pixels: its left edge at the caret's,
// its top right under the caret line's bottom (the line's descent, not its
// baseline). Within area (the screen's available area; an empty rectangle:
// no limit) it is kept whole: above the line, gap clear of it, when there is
// no room below (on the roomier side when it fits neither, then pushed
// inside), moved left at the right edge, never past the left or top edge.
QPoint placeAtCaret(const QRect &caret, const QSize &size, const QRect &area, int gap);

// The sort and search key of an entry: upper case, compared code unit by
// code unit, so the order and the ">=" search agree with each other.
QString sortKey(const QString &entry);

// Entries in list order: by sortKey, ties in their given order.
QStringList sortEntries(const QStringList &entries);

// Index of the first key (keys in list order) that is >= the typed text's
// key, or -1 when there is none.
int firstAtLeast(const std::vector<QString> &keys, const QString &typed);

// The next entry after `current` whose first character is c (ignoring
// case), wrapping round; -1 when no entry begins with c.
int nextStartingWith(const QStringList &entries, int current, QChar c);

// Characters that the pop-ups put into the editor: single-byte Shift_JIS
// characters above 32, that is visible ASCII and half-width katakana.
bool isSingleByteTyped(int code);

// The word before "=" that names a value list. tail is the text that ends at
// the caret (only its last 18 characters matter). The scan starts at the
// second character before the caret and looks at no more than 17; the word
// is what follows the first space found, up to the caret, or "" when none.
QString valueListWord(const QString &tail);

// Index of the first "*" counted from 1, 0 when there is none.
inline int placeholderPos(const QString &text) { return int(text.indexOf(QLatin1Char('*'))) + 1; }

} // namespace PopupLogic
