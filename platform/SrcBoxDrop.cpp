// Drag and drop, and the clipboard's way in and out.
#include "platform/SrcBoxDrop.h"

#include "platform/SrcBoxGuards.h"
#include "platform/SrcBoxPositions.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

SrcBox::DropData srcbox::dropDataOf(const QMimeData *md)
{
    SrcBox::DropData data;
    for (const QUrl &u : md->urls()) {
        if (u.isLocalFile())
            data.files << u.toLocalFile();
    }
    if (data.files.isEmpty() && md->hasText())
        data.text = md->text();
    return data;
}

void SrcBox::setDragMode(Mode m)
{
    m_dragMode = m;
}

void SrcBox::setDropMode(Mode m)
{
    m_dropMode = m;
}

// Whether the widget's own drag handling should see the event; in manual
// drop mode the program takes text and files, reporting a copy to the source.
bool SrcBox::takeDrag(QDragMoveEvent *e)
{
    const QMimeData *md = e->mimeData();
    if (m_dropMode == Mode::Manual) {
        if (md->hasText() || md->hasUrls()) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return false;
    }
    if (!canInsertFromMimeData(md)) {
        e->ignore();
        return false;
    }
    return true;
}

void SrcBox::dragEnterEvent(QDragEnterEvent *e)
{
    if (takeDrag(e))
        QPlainTextEdit::dragEnterEvent(e);
}

void SrcBox::dragMoveEvent(QDragMoveEvent *e)
{
    if (takeDrag(e))
        QPlainTextEdit::dragMoveEvent(e);
}

void SrcBox::dropEvent(QDropEvent *e)
{
    if (m_dropMode == Mode::Automatic) {
        // Text dropped here, and taken away from the selection when it moves.
        const int at = cursorForPosition(e->position().toPoint()).position();
        const QTextCursor sel = textCursor();
        editing(std::min(at, sel.selectionStart()), std::max(at, sel.selectionEnd()),
                [&] { QPlainTextEdit::dropEvent(e); });
        return;
    }
    const DropData data = srcbox::dropDataOf(e->mimeData());
    e->setDropAction(Qt::CopyAction);
    e->accept();
    if (onDrop)
        onDrop(data);
}

bool SrcBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void SrcBox::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    SrcBoxEditGuard edit(this);
    editingSelection([&] {
        QTextCursor c = textCursor();
        insertPlain(c, source->text());
        setTextCursor(c);
    });
    ensureCursorVisible();
}

QMimeData *SrcBox::createMimeDataFromSelection() const
{
    auto *md = new QMimeData;
    QString t = textCursor().selectedText();
    t.replace(srcbox::kSep, u'\n');
    md->setText(t);
    return md;
}
