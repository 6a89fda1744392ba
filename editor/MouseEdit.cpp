#include "editor/MouseEdit.h"

#include "core/MainHost.h"
#include "editor/DropFiles.h"
#include "platform/SrcBox.h"

namespace {

// Button codes of SrcBox's mouse events: 1 left, 2 right, 4 middle.
constexpr int kRightButton = 2;

void chain(std::function<void(int, int, int, int)> &slot, std::function<void(int, int, int, int)> next)
{
    auto prev = std::move(slot);
    slot = [prev = std::move(prev), next = std::move(next)](int b, int s, int x, int y) {
        if (prev)
            prev(b, s, x, y);
        next(b, s, x, y);
    };
}

// With selection dragging on, a press or release over a selection lets the
// control take the drop (it moves the text); otherwise drops reach the
// program's handler.
void dropModeFromSelection(SrcBox *box)
{
    box->setDropMode(box->selLength() > 0 ? SrcBox::Mode::Automatic : SrcBox::Mode::Manual);
}

// Selection dragging ("選択テキストの移動") is the editor's drag mode.
bool draggingSelection(const SrcBox *box)
{
    return box->dragMode() == SrcBox::Mode::Automatic;
}

} // namespace

void InstallEditorMouseAndDrop(Context &ctx, MainHost &main)
{
    SrcBox *box = main.editor();
    MainHost *m = &main;
    Context *c = &ctx;

    box->onDrop = [c, m](const SrcBox::DropData &data) { SrcBoxDrop(*c, *m, data); };

    chain(box->onMouseDown, [box](int button, int, int, int) {
        if (draggingSelection(box) && button != kRightButton)
            dropModeFromSelection(box);
    });
    // A move with no button held must reach the handler.
    box->viewport()->setMouseTracking(true);
    chain(box->onMouseMove, [box](int button, int, int, int) {
        if (button == 0 && box->selLength() == 0)
            box->setDropMode(SrcBox::Mode::Manual);
    });
    chain(box->onMouseUp, [box](int, int, int, int) {
        if (draggingSelection(box))
            dropModeFromSelection(box);
    });
}
