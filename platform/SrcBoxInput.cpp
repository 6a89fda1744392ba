// Input: keys, the input method and the mouse, reported to the owners.
#include "platform/SrcBoxInput.h"

#include "platform/SrcBox.h"
#include "platform/SrcBoxGuards.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextLayout>

namespace srcbox {

int shiftState(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= SrcBox::ShiftMask;
    if (m & Qt::ControlModifier)
        s |= SrcBox::CtrlMask;
    if (m & Qt::AltModifier)
        s |= SrcBox::AltMask;
    return s;
}

int buttonMask(Qt::MouseButtons b)
{
    int m = 0;
    if (b & Qt::LeftButton)
        m |= 1;
    if (b & Qt::RightButton)
        m |= 2;
    if (b & Qt::MiddleButton)
        m |= 4;
    return m;
}

int winKeyCode(const QKeyEvent *e)
{
    const int k = e->key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    if (e->modifiers() & Qt::KeypadModifier) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return 96 + (k - Qt::Key_0);
        switch (k) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return k;   // Qt uses the ASCII codes, as Windows does
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Kana_Shift: case Qt::Key_Hiragana_Katakana: return 21;
    case Qt::Key_Kanji: return 25;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Henkan: return 28;
    case Qt::Key_Muhenkan: return 29;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Exclam: return 49;
    case Qt::Key_At: return 50;
    case Qt::Key_NumberSign: return 51;
    case Qt::Key_Dollar: return 52;
    case Qt::Key_Percent: return 53;
    case Qt::Key_AsciiCircum: return 54;
    case Qt::Key_Ampersand: return 55;
    case Qt::Key_Asterisk: return 56;
    case Qt::Key_ParenLeft: return 57;
    case Qt::Key_ParenRight: return 48;
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: case Qt::Key_Plus: return 187;
    case Qt::Key_Comma: case Qt::Key_Less: return 188;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 189;
    case Qt::Key_Period: case Qt::Key_Greater: return 190;
    case Qt::Key_Slash: case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 222;
    case Qt::Key_yen: return 220;
    default: return 0;
    }
}

int typedChar(const QKeyEvent *e)
{
    const bool ctrl = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ctrl ? -1 : 13;
    case Qt::Key_Backspace:
        return ctrl ? -1 : 8;
    case Qt::Key_Tab:
        return ctrl ? -1 : 9;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    const QString t = e->text();
    if (t.isEmpty())
        return -1;
    const char32_t u = t.toUcs4().value(0);
    if (u < 0x20 || u == 0x7F)
        return -1;
    return int(u);
}

} // namespace srcbox

using namespace srcbox;

// Whether a key may change the text (and so the lines around the caret
// should carry their colours as formats first). Undo and redo must not: the
// bake would be the step they take back.
static bool mayEdit(const QKeyEvent *e)
{
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo))
        return false;
    switch (e->key()) {
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Return: case Qt::Key_Enter:
    case Qt::Key_Tab: case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    if (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste)
        || e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::DeleteCompleteLine)
        || e->matches(QKeySequence::DeleteStartOfWord) || e->matches(QKeySequence::DeleteEndOfWord))
        return true;
    const QString t = e->text();
    return !t.isEmpty() && (t.at(0).isPrint() || t.at(0) == u'\t');
}

// --- keys ---

// Alt with a character is a menu's key, never text: a key with no menu
// behind it does nothing rather than type its letter into the page.
static bool altCharacter(const QKeyEvent *e)
{
    if (!(e->modifiers() & Qt::AltModifier) || (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    const QString t = e->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

bool SrcBox::event(QEvent *e)
{
    // While a list takes the keys, a key is the list's before it is any
    // shortcut's.
    if (e->type() == QEvent::ShortcutOverride && m_keyTaker && m_keyTaker->takesKeys(true)) {
        e->accept();
        return true;
    }
    return QPlainTextEdit::event(e);
}

void SrcBox::keyPressEvent(QKeyEvent *e)
{
    if (altCharacter(e)) {
        e->ignore();
        return;
    }
    if (m_keyTaker && m_keyTaker->takesKeys(true)
        && m_keyTaker->takeKey(Key{winKeyCode(e), typedChar(e), shiftState(e->modifiers())})) {
        e->accept();
        return;
    }
    // The owners hear of a typed change once the key is fully handled, so
    // that they may replace the text from their change handler.
    SrcBoxEditGuard guard(this);
    if (!isReadOnly() && mayEdit(e)) {
        editingSelection([&] { keyPress(e); });
        return;
    }
    keyPress(e);
}

void SrcBox::keyPress(QKeyEvent *e)
{
    const int shift = shiftState(e->modifiers());
    int code = winKeyCode(e);
    if (onKeyDown && code) {
        onKeyDown(code, shift);
        if (code == 0) {
            e->accept();
            return;
        }
    }
    const int typed = typedChar(e);
    int k = typed;
    if (typed >= 0 && onKeyPress) {
        onKeyPress(k, shift);
        if (k == 0) {
            e->accept();
            return;
        }
    }
    if (k == 13) {
        // Shift+Enter would make a line separator inside the line; a break
        // is a break.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return,
                        e->modifiers() & ~Qt::ShiftModifier, QStringLiteral("\r"));
        QPlainTextEdit::keyPressEvent(&enter);
        e->setAccepted(enter.isAccepted());
        return;
    }
    if (k != typed) {
        if (k == 8) {
            QKeyEvent bs(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QPlainTextEdit::keyPressEvent(&bs);
        } else if (k > 0) {
            QKeyEvent other(QEvent::KeyPress, e->key(), e->modifiers() & ~Qt::ControlModifier,
                            QString::fromUcs4(reinterpret_cast<const char32_t *>(&k), 1));
            QPlainTextEdit::keyPressEvent(&other);
        }
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Undo)) {
        undo();   // ours: a bake of its own goes with the step before it
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void SrcBox::typeChar(int ch)
{
    SrcBoxEditGuard guard(this);
    editingSelection([&] {
        int k = ch;
        if (onKeyPress)
            onKeyPress(k, 0);
        if (k <= 0)
            return;
        const char32_t u = char32_t(k);
        QTextCursor c = textCursor();
        insertPlain(c, QString::fromUcs4(&u, 1));
        setTextCursor(c);
    });
    ensureCursorVisible();
}

void SrcBox::keyReleaseEvent(QKeyEvent *e)
{
    if (m_keyTaker && m_keyTaker->takesKeys(false)) {
        e->accept();
        return;
    }
    const int code = winKeyCode(e);
    if (onKeyUp && code)
        onKeyUp(code, shiftState(e->modifiers()));
    QPlainTextEdit::keyReleaseEvent(e);
}

void SrcBox::inputMethodEvent(QInputMethodEvent *e)
{
    // A composition is drawn into its line's layout, over the colours kept
    // there: the line gets them as formats first. A commit joins the step
    // of a bake that a composition began with, as long as nothing else has
    // entered the history since.
    const QTextCursor c = textCursor();
    const int from = c.selectionStart() + std::min(0, e->replacementStart());
    const int to = c.selectionEnd() + std::max(0, e->replacementStart() + e->replacementLength());
    const bool commits = !e->commitString().isEmpty() || e->replacementLength() > 0;
    if (!commits) {
        if (!e->preeditString().isEmpty()) {
            bakeStep(from, to);
        } else if (!m_composing) {
            // An event without text (IBus sends one at every change of
            // focus) has Qt set the caret line's layout formats to the
            // event's, none, which also reads as a change of the line: the
            // colours kept for it and its neighbours would be gone. The text
            // is as it was, so it is formatting, and the colours stay.
            QTextBlock line = c.block();
            QTextLayout *layout = line.layout();
            const QList<QTextLayout::FormatRange> kept = layout ? layout->formats() : QList<QTextLayout::FormatRange>();
            const int state = line.userState();
            SrcBoxFormatGuard formatting(m_formatDepth);
            inputMethod(e);
            if (layout && layout->formats() != kept) {
                layout->setFormats(kept);
                line.setUserState(state);
            }
            return;
        }
        inputMethod(e);
        return;
    }
    if (m_loneBakeSteps >= 0 && document()->availableUndoSteps() == m_loneBakeSteps) {
        m_loneBakeSteps = -1;
        applyPendingNear(from, to);
        QTextCursor step(document());
        step.joinPreviousEditBlock();
        ++m_bakeDepth;
        bakeLines(from, to);
        inputMethod(e);
        --m_bakeDepth;
        step.endEditBlock();
        applyPendingInView();
        return;
    }
    m_loneBakeSteps = -1;
    editing(from, to, [&] { inputMethod(e); });
}

void SrcBox::inputMethod(QInputMethodEvent *e)
{
    m_composing = !e->preeditString().isEmpty();
    const QString commit = e->commitString();
    if (commit.isEmpty() || !onKeyPress) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    // Commit character by character, so that each takes the format that the
    // key handler chose for it. The handler sees the pop-up triggers too
    // (the typing rule colours a "<"), but isComposing() holds meanwhile, so
    // no pop-up opens on text an input method committed.
    m_committing = true;
    bool first = true;
    QString pending;
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        QInputMethodEvent part;
        part.setCommitString(pending, first ? e->replacementStart() : 0,
                             first ? e->replacementLength() : 0);
        first = false;
        pending.clear();
        QPlainTextEdit::inputMethodEvent(&part);
    };
    for (const char32_t u : commit.toUcs4()) {
        int k = int(u);
        onKeyPress(k, 0);
        if (k > 0) {
            const char32_t out = char32_t(k == 13 ? u'\n' : k);
            pending = QString::fromUcs4(&out, 1);
            flush();
        }
    }
    m_committing = false;
    QInputMethodEvent rest(e->preeditString(), e->attributes());
    if (first)
        rest.setCommitString(QString(), e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&rest);
    e->accept();
}

// --- mouse ---

void SrcBox::mousePressEvent(QMouseEvent *e)
{
    m_pressInSelection = false;
    if (m_dragMode == Mode::Manual && e->button() == Qt::LeftButton
        && !(e->modifiers() & Qt::ShiftModifier) && textCursor().hasSelection()) {
        // A press inside the selection would start a drag: without dragging
        // it is an ordinary click that drops the selection.
        const int at = cursorForPosition(e->position().toPoint()).position();
        QTextCursor c = textCursor();
        if (at >= c.selectionStart() && at <= c.selectionEnd()) {
            c.setPosition(at);
            setTextCursor(c);
        }
    }
    if (m_dragMode == Mode::Automatic && e->button() == Qt::LeftButton && textCursor().hasSelection()) {
        const int at = cursorForPosition(e->position().toPoint()).position();
        m_pressInSelection = at >= textCursor().selectionStart() && at <= textCursor().selectionEnd();
    }
    // A press may start dragging the selection away.
    applyPendingNear(textCursor().selectionStart(), textCursor().selectionEnd());
    QPlainTextEdit::mousePressEvent(e);
    if (onMouseDown) {
        const QPoint p = e->position().toPoint();
        onMouseDown(buttonMask(e->button()), shiftState(e->modifiers()), p.x(), p.y());
    }
}

void SrcBox::mouseMoveEvent(QMouseEvent *e)
{
    // A press in the selection may start dragging it away, which takes the
    // text out of its lines.
    if (m_pressInSelection && (e->buttons() & Qt::LeftButton))
        editingSelection([&] { QPlainTextEdit::mouseMoveEvent(e); });
    else
        QPlainTextEdit::mouseMoveEvent(e);
    if (onMouseMove) {
        const QPoint p = e->position().toPoint();
        onMouseMove(buttonMask(e->buttons()), shiftState(e->modifiers()), p.x(), p.y());
    }
}

void SrcBox::mouseReleaseEvent(QMouseEvent *e)
{
    m_pressInSelection = false;
    QPlainTextEdit::mouseReleaseEvent(e);
    if (onMouseUp) {
        const QPoint p = e->position().toPoint();
        onMouseUp(buttonMask(e->button()), shiftState(e->modifiers()), p.x(), p.y());
    }
}

// --- focus ---

void SrcBox::focusInEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusInEvent(e);
    if (onGotFocus)
        onGotFocus();
}

void SrcBox::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (onLostFocus)
        onLostFocus();
}
