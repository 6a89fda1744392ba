#include "editor/EditorKeys.h"

#include "assist/Listform.h"
#include "assist/PropLists.h"
#include "core/Context.h"
#include "core/NameTests.h"
#include "editor/ColorTags.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"
#include "shell/K7Qmain.h"

#include <QApplication>
#include <QShortcut>
#include <cmath>

namespace {

constexpr int kEnter = 13;
constexpr int kSpace = 32;
constexpr int kF9 = 120;

template <typename F, typename G>
void chain(F &slot, G next)
{
    F prev = std::move(slot);
    slot = [prev = std::move(prev), next = std::move(next)](auto &&...args) {
        if (prev)
            prev(args...);
        next(args...);
    };
}

void recordCaretPoint(Context &ctx, K7Qmain &w)
{
    SrcBox *box = w.srcBox;
    const QRect frame = w.frameGeometry();
    // The inner height is the client area below the menu bar; the editor's
    // position is taken within that area.
    const QWidget *client = w.centralWidget();
    const QPoint inClient = client ? box->mapTo(client, QPoint(0, 0)) : box->pos();
    const double tx = Twips::perPixelX();
    const double ty = Twips::perPixelY();
    ctx.CaretPoint = CaretPointTwips(box->caretRectPx().topLeft(), tx, ty, frame.x() * tx, frame.y() * ty,
                                     frame.height() * ty, (client ? client->height() : w.height()) * ty,
                                     inClient.x() * tx, inClient.y() * ty);
}

void keyPress(Context &ctx, K7Qmain &w, int &k)
{
    SrcBox *box = w.srcBox;
    ApplyTypingRule(ctx, box, k);
    const int c = box->selStart();
    if (c == 0)
        return;
    recordCaretPoint(ctx, w);
    // No pop-up while an input method composes: it would take the focus
    // from the composition.
    const bool popUps = !box->isComposing();
    switch (k) {
    case kEnter: {
        // At the start of a line the character two back is the CR of the
        // break before it. With the caret at 1 there is no such character.
        if (c >= 2 && box->textRange(c - 2, 1) == QLatin1String("\r")) {
            box->setSelColor(ctx.DisplayColors.tag);
            box->replaceSel(QStringLiteral("<BR>"));
            k = 0;
        }
        break;
    }
    case kSpace: {
        if (!popUps)
            break;
        const QString name = CurrentTagName(box->textBefore(c, 129));
        if (!name.isEmpty() && ctx.tagproplistWin) {
            ctx.tagproplistWin->Tag = name;
            ctx.tagproplistWin->popUp();
        }
        break;
    }
    case '<':
        if (popUps && !w.mnAsist[0]->isChecked() && ctx.listformWin)
            ctx.listformWin->popUp();
        break;
    case '>':
        if (ctx.listformWin && (ctx.listformWin->isVisible() || ctx.listformWin->isPopUpPending()))
            ctx.listformWin->hidePopup();
        break;
    case '=':
        if (popUps)
            ShowValueList(ctx, box);
        break;
    default:
        break;
    }
}

} // namespace

QPoint CaretPointTwips(QPoint caretPx, double tppX, double tppY, double mainLeft, double mainTop,
                       double outerHeight, double innerHeight, double editorLeft, double editorTop)
{
    const double x = caretPx.x() * tppX + mainLeft + editorLeft;
    const double y = caretPx.y() * tppY + mainTop + (outerHeight - innerHeight) + editorTop;
    return QPoint(int(std::lround(x)), int(std::lround(y)));
}

void InstallEditorKeys(Context &ctx, K7Qmain &w)
{
    SrcBox *box = w.srcBox;
    Context *c = &ctx;
    K7Qmain *win = &w;

    chain(box->onKeyPress, [c, win](int &k, int) { keyPress(*c, *win, k); });
    chain(box->onKeyDown, [box](int &code, int) {
        if (code == kF9)
            box->spanSelect(QStringLiteral("<>"));
    });
    chain(box->onKeyUp, [box](int code, int shift) {
        if (code == kSpace && shift == SrcBox::CtrlMask)
            box->replaceSel(QStringLiteral(" "));
    });
    chain(box->onGotFocus, [win] { win->List1->lower(); });

    // Keys of the window itself, seen before the focused control. F3, F4,
    // F6 and the other function keys are the menu items' own shortcuts.
    // Only while the focus is in this window: the windows it owns (dialogs,
    // pop-ups) keep Escape and F5 for themselves.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), win);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    esc->setObjectName(QStringLiteral("EscapeKey"));
    QObject::connect(esc, &QShortcut::activated, win, [win] {
        if (win->pic1->isVisible())
            win->pic1->hide();
    });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), win);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    f5->setObjectName(QStringLiteral("F5Key"));
    QObject::connect(f5, &QShortcut::activated, win, &K7Qmain::RrloadWab);

    // Validation: leaving the editor for another control of the main
    // window, except the exit button, refreshes the preview. The focus
    // moves on regardless.
    QObject::connect(qApp, &QApplication::focusChanged, win, [win](QWidget *old, QWidget *now) {
        if (old != win->srcBox || !now || now == win->Command4 || now->window() != win)
            return;
        if (win->ATR->isChecked() && !win->RTFlabel->Tag.isEmpty())
            win->RrloadWab();
    });
}
