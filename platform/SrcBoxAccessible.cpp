// SrcBox's accessible interface: Qt's plain-text editor's, with the text
// attributes read from what is drawn.
#include "platform/SrcBoxAccessible.h"

#include "platform/SrcBox.h"

#include <algorithm>
#include <map>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Answers accessibility queries about a SrcBox: its text, caret, selection, character geometry,
// drawn attributes and edits. installAccessible registers a factory with Qt, which then gets one
// adapter object per SrcBox asked about. The adapter keeps no text state of its own: queries read
// the widget and its document afresh, and edits go through the widget's own replace operations.
// Offsets are document positions, and most of them become text cursors through one clamping
// helper. Attribute queries take the format of the drawn run from the widget and turn it into a
// name:value; string.
QString rgb(const QColor &c)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// A family as an IAccessible2 attribute value: quoted, its separators escaped.
QString quotedFamily(QString family)
{
    // The backslash has to be first: escaped later, it would double the backslashes just added for
    // the other characters. A family named A,B comes out as "A\,B".
    for (const QChar c : {u'\\', u':', u',', u'=', u';', u'"'})
        family.replace(c, QStringLiteral("\\") + c);
    return QLatin1Char('"') + family + QLatin1Char('"');
}

class SrcBoxAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface
{
public:
    explicit SrcBoxAccessible(SrcBox *box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    SrcBox *box() const { return static_cast<SrcBox *>(widget()); }
    QTextDocument *doc() const { return box()->document(); }

    // The casts matter because the result is a void pointer: each base class sits at its own
    // address within the object, and the caller turns the pointer straight back into the interface
    // type it asked for.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->toPlainText();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        // A read-only box drops the request silently, as replaceText does.
        if (!box()->isReadOnly())
            box()->replaceAll(text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectableText = true;
        s.multiLine = true;
        if (box()->isReadOnly())
            s.readOnly = true;
        else
            s.editable = true;
        return s;
    }

    // --- selection and caret ---
    void selection(int index, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QTextCursor c = box()->textCursor();
        // A text cursor holds a single selection, so only index 0 can exist; for anything else
        // both offsets stay 0.
        if (index != 0 || !c.hasSelection())
            return;
        *startOffset = c.selectionStart();
        *endOffset = c.selectionEnd();
    }
    int selectionCount() const override { return box()->textCursor().hasSelection() ? 1 : 0; }
    // With one selection at most, adding one replaces whatever was selected before.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int index) override
    {
        if (index != 0)
            return;
        QTextCursor c = box()->textCursor();
        // Clearing leaves the caret where it was. textCursor() hands out a copy, so the change
        // only shows once it is set back.
        c.clearSelection();
        box()->setTextCursor(c);
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index != 0)
            return;
        // The end offset becomes the caret and the start offset the anchor.
        box()->setTextCursor(range(startOffset, endOffset));
    }
    int cursorPosition() const override { return box()->textCursor().position(); }
    void setCursorPosition(int position) override { box()->setTextCursor(range(position, position)); }

    // --- text ---
    QString text(int startOffset, int endOffset) const override
    {
        // Qt marks block breaks in selected text with a paragraph separator. Swapping one
        // character for one keeps offsets into the returned string in step with document
        // positions.
        return range(startOffset, endOffset).selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    // Qt counts the separator that closes the last block too, so an empty document has 1 and
    // "ab\nc" has 5; clients get 0 and 4.
    int characterCount() const override { return doc()->characterCount() - 1; }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        // Finds where the unit around the offset starts, then returns the unit holding the
        // position just before it. By character, offset 3 starts at 3, so the answer is the
        // character at 2.
        const auto [a, b0] = QAccessible::qAccessibleTextBoundaryHelper(range(offset, offset), type);
        Q_UNUSED(b0);
        return boundary(a - 1, type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        // The end of a unit is exclusive, so it is already a position in what follows: by
        // character, offset 3 ends at 4, and the character at 4 is returned.
        const auto [a0, b] = QAccessible::qAccessibleTextBoundaryHelper(range(offset, offset), type);
        Q_UNUSED(a0);
        return boundary(b, type, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const override
    {
        return boundary(offset, type, startOffset, endOffset);
    }

    // --- geometry ---
    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset >= characterCount())
            return {};
        int from = 0, to = 0;
        // Measured in the font of the drawn run; the run's bounds are not needed here.
        const QFontMetricsF fm(shownFont(box()->shownRun(offset, &from, &to)));
        const QRect caret = box()->cursorRect(range(offset, offset));
        // At least one pixel wide, so that a character without an advance still has a rectangle.
        const int w = std::max(1, qRound(fm.horizontalAdvance(text(offset, offset + 1))));
        // The caret rectangle is in viewport coordinates, while clients expect screen ones.
        return QRect(box()->viewport()->mapToGlobal(caret.topLeft()), QSize(w, caret.height()));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint p = box()->viewport()->mapFromGlobal(point);
        if (!box()->viewport()->rect().contains(p))
            return -1;
        // Gives the nearest caret position, so a point to the right of a short line yields that
        // line's end.
        return box()->cursorForPosition(p).position();
    }
    // As Qt's plain-text editor: the view is the user's, and moving the
    // caret to scroll would change what the user edits.
    void scrollToSubstring(int, int) override {}

    // --- what each character is drawn with ---
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        // As Qt's editors read IAccessible2's offsets: -2 the caret, -1 or
        // the end the last character.
        const int count = characterCount();
        // The order of these tests matters. A caret at the end of a 5-character text turns -2 into
        // 5, which the next test turns into 4. In an empty text -1 and 0 both end as -1, so the
        // empty case must be handled before the range check rejects it.
        if (offset == -2)
            offset = cursorPosition();
        if (offset == -1 || offset == count)
            offset = count - 1;
        if (count == 0) {
            *startOffset = *endOffset = 0;
            // No character exists to read, so the caret's format stands in; the invalid block
            // leaves out direction and alignment.
            return attributeText(box()->textCursor().charFormat(), QTextBlock());
        }
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        // The end is cut to the character count below, so that a run never takes in the document's
        // closing separator.
        int from = offset, to = offset + 1;
        const QTextCharFormat f = box()->shownRun(offset, &from, &to);
        *startOffset = from;
        *endOffset = std::min(to, count);
        return attributeText(f, doc()->findBlock(offset));
    }

    // --- edits, as the control's own ---
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (box()->isReadOnly())
            return;
        // The edit works on the selection, so the user's own selection is replaced by the given
        // range first. Insertion passes an empty range, deletion an empty text.
        box()->setTextCursor(range(startOffset, endOffset));
        box()->replaceSel(text);
    }

private:
    // Selects from a to b with the caret at b. Both are clamped, so with 4 characters range(-1, 9)
    // selects 0 to 4, and callers may pass offsets just outside the text.
    QTextCursor range(int a, int b) const
    {
        const int n = characterCount();
        QTextCursor c(doc());
        c.setPosition(std::clamp(a, 0, n));
        c.setPosition(std::clamp(b, 0, n), QTextCursor::KeepAnchor);
        return c;
    }
    QString boundary(int offset, QAccessible::TextBoundaryType type, int *startOffset, int *endOffset) const
    {
        const auto [a, b] = QAccessible::qAccessibleTextBoundaryHelper(range(offset, offset), type);
        *startOffset = a;
        *endOffset = b;
        return text(a, b);
    }
    QFont shownFont(const QTextCharFormat &f) const
    {
        // What the format sets wins and the rest comes from the document's default font: a format
        // that only sets bold keeps the default family and size.
        return f.font().resolve(doc()->defaultFont());
    }
    QString attributeText(const QTextCharFormat &f, const QTextBlock &block) const
    {
        std::map<QString, QString> a;   // in name order, as Qt lists them
        const QFont font = shownFont(f);
        // An unset family list converts to an empty one, hence the fallback to the default font.
        const QStringList families = f.fontFamilies().toStringList();
        const QString family = families.isEmpty() ? doc()->defaultFont().family() : families.first();
        if (!family.isEmpty())
            a[QStringLiteral("font-family")] = quotedFamily(family);
        // A font sized in pixels has a point size of -1, and then no size is reported.
        if (font.pointSizeF() > 0)
            a[QStringLiteral("font-size")] = QString::number(font.pointSizeF()) + QStringLiteral("pt");
        // Anything heavier than normal counts as bold, anything lighter as normal.
        a[QStringLiteral("font-weight")] = font.weight() > QFont::Normal ? QStringLiteral("bold") : QStringLiteral("normal");
        a[QStringLiteral("font-style")] = font.style() == QFont::StyleItalic    ? QStringLiteral("italic")
                                          : font.style() == QFont::StyleOblique ? QStringLiteral("oblique")
                                                                                : QStringLiteral("normal");
        a[QStringLiteral("text-position")] = QStringLiteral("baseline");
        // An unset brush still returns a colour, so its style has to be tested to tell it from a
        // chosen one; the same goes for the background below.
        const QBrush fg = f.foreground();
        a[QStringLiteral("color")] = rgb(fg.style() == Qt::NoBrush ? box()->palette().color(QPalette::Text) : fg.color());
        const QBrush bg = f.background();
        a[QStringLiteral("background-color")] = rgb(bg.style() == Qt::NoBrush ? toQColor(box()->backColor()) : bg.color());
        if (block.isValid()) {
            if (block.textDirection() == Qt::RightToLeft)
                a[QStringLiteral("writing-mode")] = QStringLiteral("rl");
            // The mask strips vertical and other flags, which would keep a left-aligned block from
            // matching its case.
            switch (block.blockFormat().alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) {
            case Qt::AlignLeft: a[QStringLiteral("text-align")] = QStringLiteral("left"); break;
            case Qt::AlignRight: a[QStringLiteral("text-align")] = QStringLiteral("right"); break;
            case Qt::AlignHCenter: a[QStringLiteral("text-align")] = QStringLiteral("center"); break;
            case Qt::AlignJustify: a[QStringLiteral("text-align")] = QStringLiteral("justify"); break;
            default: break;
            }
        }
        QString out;
        for (const auto &[name, value] : a)
            out += name + QLatin1Char(':') + value + QLatin1Char(';');
        return out;
    }
};

// Qt's own factory knows QPlainTextEdit; ours is asked for the class names
// of SrcBox and its subclasses first.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    // The cast accepts subclasses as well; a null answer lets Qt go on to its other factories. Qt
    // takes ownership of the returned interface.
    if (auto *box = qobject_cast<SrcBox *>(object))
        return new SrcBoxAccessible(box);
    return nullptr;
}

} // namespace

void srcbox::installAccessible()
{
    // The initialiser of a local static runs on the first call only, so later calls install
    // nothing.
    static const bool once = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(once);
}
