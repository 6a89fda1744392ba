#include "editor/MouseEdit.h"

#include "core/Context.h"
#include "editor/DropFiles.h"
#include "editor/FindForm.h"
#include "editor/Setting.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"
#include "shell/K7Qmain.h"

#include <QEvent>
#include <QFocusEvent>
#include <QListWidget>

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
void dropModeFromSelection(K7Qmain &w)
{
    w.srcBox->setDropMode(w.srcBox->selLength() > 0 ? SrcBox::Mode::Automatic : SrcBox::Mode::Manual);
}

class List1Events : public QObject
{
public:
    List1Events(K7Qmain &w)
        : QObject(w.List1)
        , m_w(w)
    {
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        QListWidget *list = m_w.List1;
        switch (e->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::HoverMove:
            if (o == list || o == list->viewport())
                widen();
            break;
        case QEvent::KeyPress:
            if (o == list) {
                m_w.srcBox->setFocus(Qt::OtherFocusReason);
                return true;
            }
            break;
        case QEvent::FocusOut:
            // A context menu is no loss of focus for the user.
            if (o == list && static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason) {
                list->setCurrentRow(0);
                list->resize(Twips::toPxX(kList1NarrowTwips), list->height());
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void widen()
    {
        QListWidget *list = m_w.List1;
        list->raise();
        list->resize(Twips::toPxX(kList1WideTwips), list->height());
        list->setCurrentRow(0);
        if (!list->hasFocus())
            list->setFocus(Qt::MouseFocusReason);
    }

    K7Qmain &m_w;
};

} // namespace

void InstallEditorMouseAndDrop(Context &ctx, K7Qmain &w)
{
    SrcBox *box = w.srcBox;
    K7Qmain *win = &w;
    Context *c = &ctx;

    box->onDrop = [c, win](const SrcBox::DropData &data) { SrcBoxDrop(*c, *win, data); };

    chain(box->onMouseDown, [win](int button, int, int, int) {
        if (win->drgmode->isChecked() && button != kRightButton)
            dropModeFromSelection(*win);
    });
    // A move with no button held must reach the handler.
    box->viewport()->setMouseTracking(true);
    chain(box->onMouseMove, [win](int button, int, int, int) {
        if (button == 0 && win->srcBox->selLength() == 0)
            win->srcBox->setDropMode(SrcBox::Mode::Manual);
    });
    chain(box->onMouseUp, [win](int, int, int, int) {
        if (win->drgmode->isChecked())
            dropModeFromSelection(*win);
    });

    auto *filter = new List1Events(w);
    w.List1->installEventFilter(filter);
    w.List1->viewport()->installEventFilter(filter);
    w.List1->viewport()->setMouseTracking(true);

    QObject::connect(w.mnSerch, &QAction::triggered, &w, [c] { ShowFindForm(*c); });
    QObject::connect(w.mnSetting, &QAction::triggered, &w, [c] { ShowSetting(*c); });
}
