#pragma once
// SrcBox: the rich-text edit control of the main window, over QPlainTextEdit.
// Only this class touches the QPlainTextEdit API; everything else uses the
// operations below.
//
// Contract:
// - Positions are 0-based and a line break counts two (CR LF) in every
//   operation. A position inside a CR LF pair is taken as the position after
//   the pair. Conversions go through block lookups, never through the text.
// - text() gives CR LF breaks; setText() accepts CR LF, lone CR and lone LF.
// - Formatting is colour and font family per run, never a point size: the
//   control's own font size scales all text.
// - Plain text only comes in: pastes and drops bring no formatting.
// - changed() is emitted once per edit; a formatting batch emits nothing.
// - Key events carry Windows key codes (Backspace 8, Enter 13, Escape 27,
//   Space 32, F1 112 .. F12 123) and the shift state (1 Shift, 2 Ctrl, 4 Alt).
//   onKeyPress sees every typed character before it goes in (Enter 13,
//   Backspace 8, Tab 9, Escape 27, printable characters; not Ctrl shortcuts).
//   Text committed by an input method goes in as typed text; onKeyPress is
//   called for each of its characters, with isComposing() true meanwhile.
// - The control's font name (setFontName) is the family of the text typed
//   next and the family that fontName() reports; text that carries its own
//   family keeps it. Changing it never re-lays out the page, because the
//   typing rule sets it on every keystroke. setFontSize scales all text.
// - Mouse callbacks: button 1 left, 2 right, 4 middle (press and release: the
//   button concerned; move: the buttons held); x, y in pixels relative to the
//   text area.
// - Drops in manual mode go to onDrop and the control reports a copy, so no
//   source deletes what it dragged. A drop that carries local files is a
//   file drop (files filled, text empty); otherwise text if offered.
//
// The implementation is split by concern, each part's header stating its
// contract: SrcBoxPositions (the CR LF position model and the reads),
// SrcBoxRuns (formatting and the lazy colour runs of a pass), SrcBoxInput
// (keys, input method, mouse), SrcBoxDrop (drag and drop, clipboard),
// SrcBoxAccessible (what assistive technology reads: each character's colour
// and font as drawn); SrcBoxGuards (change notification). SrcBox.cpp holds the edits, the
// selection, find, the view holds and the control as a whole.
#include "platform/Color.h"

#include <QPlainTextEdit>
#include <QColor>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QTimer;
class SrcBoxScrollBar;
class SrcBoxKeyTaker;

class SrcBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    enum class Mode { Manual, Automatic };
    enum Shift { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

    explicit SrcBox(QWidget *parent = nullptr);

    // --- text ---
    QString text() const;
    // Replaces the content and clears the undo history (a page being opened).
    void setText(const QString &text);
    // Adds text at the end in the insertion format, outside the undo history
    // (a page loaded in slices); the caret stays where it is.
    void appendText(const QString &text);
    int length() const;                                  // cheap
    // What text() gives after setText(text) or appending text, without
    // reading the document back (slow for a large page).
    static QString textAsStored(const QString &text);
    // Up to maxChars characters ending at pos (cheap: reads only those).
    QString textBefore(int pos, int maxChars) const;
    QString textRange(int start, int length) const;

    // --- selection ---
    int selStart() const;
    void setSelStart(int pos);                           // leaves an empty selection
    int selLength() const;
    void setSelLength(int len);
    QString selText() const;
    // Replaces the selection (or inserts at the caret); caret ends after it.
    // The text takes the insertion format (setSelColor/setSelFontName).
    void replaceSel(const QString &text);

    // With a selection: formats it. Without: the format of text typed next.
    void setSelColor(ColorNumber color);
    void setSelFontName(const QString &family);

    // Formats [start, start+length) in one call (colouring passes).
    void formatRange(int start, int length, ColorNumber color, const QString &family);
    // Formats several ranges [first, second) with one format. Positions are
    // CR LF positions in textAsRead, which must be text() as it stands now;
    // ranges ascend and do not overlap. Ranges that already carry this colour
    // and family are left as they are. For colouring passes.
    void formatRuns(const QString &textAsRead, const std::vector<std::pair<int, int>> &ranges,
                    ColorNumber color, const QString &family);
    // Groups formatting calls: one undo step, one layout update, repaint
    // suspended, no changed(). Nests; pair every begin with an end.
    // Runs given to formatRuns inside a batch are kept as colours of the
    // page's lines for display (outside the document's own character
    // formats, which would split the document at every run) and take effect
    // as the batch ends. Whatever an edit touches gets them as character
    // formats first, in the edit's own undo step, so that the edit, its undo
    // and the text typed next behave as over formatted text.
    void beginFormatBatch();
    void endFormatBatch();
    // Holds the control as it stands on screen until releaseView(): the text
    // area is not repainted, moving the caret scrolls nothing (a pass puts
    // the caret at 0 and back), and being disabled and enabled again neither
    // repaints anything nor moves the keyboard focus (a disabled control
    // takes no input all the same). Nests; the last release repaints the
    // text area once.
    void holdView();
    void releaseView();
    // Runs of a pass still to come (tests and benchmarks), and all of them
    // in at once.
    bool formatsPending() const { return m_pendingLeft > 0; }
    void flushPendingFormats();
    // Undo and redo as Ctrl+Z and Ctrl+Y do them.
    void undo();
    void redo();
    // Colour and font family of the character at pos (tests and checks).
    ColorNumber colorAt(int pos) const;
    QString fontNameAt(int pos) const;
    // The format the character at document position docPos is drawn with,
    // and the stretch [*from, *to) around it drawn alike (assistive
    // technology, SrcBoxAccessible).
    QTextCharFormat shownRun(int docPos, int *from, int *to) const;

    // --- the control as a whole ---
    QString fontName() const;
    void setFontName(const QString &family);
    double fontSize() const;                             // points
    void setFontSize(double points);
    ColorNumber backColor() const;
    void setBackColor(ColorNumber color);

    // --- find, span ---
    // Searches [start, end of text); selects and returns the match or -1
    // (selection unchanged).
    int find(const QString &what, int start, bool matchCase);
    // Extends the selection backwards then forwards over characters that are
    // not in set, stopping before the first that is.
    void spanSelect(const QString &set);

    // Replaces the whole text as one undoable edit (one changed()); the
    // caret goes to the start. Unlike setText, the history is kept.
    void replaceAll(const QString &text);

    // Replaces the content with the file's text, decoded as a page would
    // be, as one undoable edit. Nothing changes when the file cannot be read
    // or is not text (a NUL byte, or bytes its encoding cannot decode).
    enum class LoadResult { Loaded, Unreadable, NotText };
    LoadResult loadFile(const QString &path);

    // Embedded objects: only plain text comes in, so there are none.
    int objectCount() const { return 0; }

    // True while an input method is composing, and while its committed text
    // goes in (pop-ups should not open).
    bool isComposing() const { return m_composing || m_committing; }

    // Caret rectangle in pixels, client coordinates of the control.
    QRect caretRectPx() const;
    // The line the caret is on, from 0; setCaretLine puts the caret at the
    // start of that line (the last line when there are fewer).
    int caretLine() const;
    void setCaretLine(int line);
    // The vertical scroll position, in the control's own units.
    int scrollPosition() const;
    void setScrollPosition(int value);

    // --- drag and drop ---
    Mode dragMode() const { return m_dragMode; }
    void setDragMode(Mode m);
    Mode dropMode() const { return m_dropMode; }
    void setDropMode(Mode m);

    // --- events (set by the owners; all optional) ---
    struct DropData {
        QString text;           // plain text if offered
        QStringList files;      // else full file paths
    };
    std::function<void(int &keyAscii, int shift)> onKeyPress;   // set keyAscii = 0 to cancel
    std::function<void(int &keyCode, int shift)> onKeyDown;     // set keyCode = 0 to swallow
    std::function<void(int keyCode, int shift)> onKeyUp;
    std::function<void(int button, int shift, int x, int y)> onMouseDown;
    std::function<void(int button, int shift, int x, int y)> onMouseMove;
    std::function<void(int button, int shift, int x, int y)> onMouseUp;
    std::function<void(const DropData &)> onDrop;               // manual drop mode
    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;

    // A key as the control translated it, once: the Windows key code (0 for
    // none), the character it types (-1 for none, as onKeyPress would not
    // see it) and the shift state.
    struct Key {
        // Codes (and characters) the completion lists act on.
        static constexpr int Backspace = 8, Tab = 9, Enter = 13, Escape = 27, Space = 32;
        static constexpr int PageUp = 33, PageDown = 34, End = 35, Home = 36;
        static constexpr int Left = 37, Up = 38, Right = 39, Down = 40;
        int code = 0;
        int ch = -1;
        int shift = 0;
    };
    // While a taker is set (a completion list), every key pressed here goes
    // to it first; a key it takes does nothing more here, and neither do
    // the main window's shortcuts nor the key's release. Null: none.
    void setKeyTaker(SrcBoxKeyTaker *taker) { m_keyTaker = taker; }
    SrcBoxKeyTaker *keyTaker() const { return m_keyTaker; }
    // Puts in a printable character as if typed: onKeyPress sees it first
    // (and may cancel or replace it), then it goes in at the caret.
    void typeChar(int ch);

signals:
    void changed();

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void keyPress(QKeyEvent *e);
    void inputMethod(QInputMethodEvent *e);
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool takeDrag(QDragMoveEvent *e);
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    friend class SrcBoxEditGuard;
    // CR LF position <-> document position (one separator per break).
    int toDoc(int crlfPos) const;
    int toCrlf(int docPos) const;
    void insertPlain(QTextCursor &c, const QString &text);
    QTextCharFormat insertionFormat(const QTextCursor &c) const;
    void onContentsChange(int from, int removed, int added);
    void shapeFrom(int from, int added);

    SrcBoxKeyTaker *m_keyTaker = nullptr;
    Mode m_dragMode = Mode::Automatic;
    Mode m_dropMode = Mode::Manual;
    QString m_fontName;
    ColorNumber m_backColor = 0xFFFFFF;
    int m_formatDepth = 0;      // inside our own formatting: no changed()
    bool m_shaped = false;      // all text through the shaper
    const QString *m_insertedText = nullptr;
    int m_editDepth = 0;        // inside our own edit: one changed() at the end
    bool m_editChanged = false;
    int m_batchDepth = 0;
    int m_viewHolds = 0;
    SrcBoxScrollBar *m_vbar = nullptr;
    QTextCursor m_batchCursor;

    // Runs of a colouring pass, in document positions, ascending.
    struct Run {
        int a;
        int b;
        int format;   // index into m_runFormats
    };
    struct RunFormat {
        QTextCharFormat format;
        QColor color;
        QString family;
        QStringList families;
    };
    friend class SrcBoxLineColours;
    friend class SrcBoxPassColours;
    int paintRuns(std::vector<Run> &runs, size_t from, size_t to, const std::vector<RunFormat> &formats);
    void movePendingRuns(int from, int removed, int added);
    void dropPending();
    void keepRunsAsLineColours();
    void applyPending(size_t i0, size_t i1);
    void applyPendingNear(int docFrom, int docTo);
    void applyPendingInView();
    void applyPendingSlice();
    std::vector<Run> m_pending;
    size_t m_pendingNext = 0;
    int m_pendingLeft = 0;
    QTimer *m_pendingTimer = nullptr;
    QTextCharFormat shownFormat(int docPos) const;
    bool colouredNear(int docFrom, int docTo) const;
    void bakeLines(int docFrom, int docTo);
    void editing(int docFrom, int docTo, const std::function<void()> &edit);
    void editingSelection(const std::function<void()> &edit);
    void mergeSelFormat(const QTextCharFormat &f);
    void bakeStep(int docFrom, int docTo);
    void keepLineColours(int from, int removed, int added);
    void dropLineColours();
    std::vector<Run> m_batchRuns;
    std::vector<size_t> m_batchListStarts;   // each formatRuns call's first run
    std::vector<RunFormat> m_runFormats;
    bool m_mayHaveLineColours = false;
    bool m_lineColoursRestored = false;   // by an undo or redo of ours
    int m_bakeDepth = 0;
    int m_loneBakeSteps = -1;   // undo commands once a bake of its own is on top
    int m_blockCount = 1;
    bool m_pressInSelection = false;
    bool m_composing = false;
    bool m_committing = false;
};

// What takes the editor's keys for a while: the completion lists, fed by the
// editor as a view feeds its completion widget, never focused themselves.
class SrcBoxKeyTaker
{
public:
    // Whether the keys are the taker's now; pressing: a key is being
    // pressed (a list waiting to show shows first), else released.
    virtual bool takesKeys(bool pressing) = 0;
    // A key pressed in the editor; true when taken.
    virtual bool takeKey(const SrcBox::Key &key) = 0;

protected:
    ~SrcBoxKeyTaker() = default;
};
