#pragma once
// Where the caret is in the page as the browser will build it: the start
// tags before the caret, as the colouring finds them, in the order of the
// parsed document's elements inside the body.
#include <QString>
#include <QStringList>

struct CaretElement
{
    // False: the caret is in the head, in a script or style, in a frameset
    // page or before any element of the body; the preview stays put.
    bool follow = false;
    // Lower-case names of the body's elements up to the one holding the
    // caret, in document order; the elements the parser may add on its own
    // (tbody, colgroup) are left out. The last one is the caret's.
    QStringList path;
    // The caret's line over the page's lines, from 0 to 1: where to look
    // when the document does not match the path.
    double lineFraction = 0;
};

// text as the editor gives it (CR LF breaks), caret a position in it.
CaretElement FindCaretElement(const QString &text, int caret);
