/*
 * Adds the editor's keyboard behaviour by wrapping its key handlers. A key press first sets the
 * typing format, then may open or close a pop-up or replace Enter with markup. Key down and key up
 * handle one shortcut each.
 */
#include "editor/EditorKeys.h"

#include "assist/PropLists.h"
#include "core/Context.h"
#include "core/MainHost.h"
#include "core/NameTests.h"
#include "editor/ColorTags.h"
#include "platform/SrcBox.h"

namespace {

constexpr int kEnter = 13;
constexpr int kSpace = 32;
constexpr int kF9 = 120;

// The earlier handler runs first, and both get the same arguments as lvalues, so a key code it
// changes by reference reaches the next one changed.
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

void keyPress(Context &ctx, FeatureWindows &windows, MainHost &main, int &k)
{
    SrcBox *box = main.editor();
    ApplyTypingRule(ctx, box, k);
    // The caret is read before the typed character goes in. At position 0 only the typing rule
    // applies.
    const int c = box->selStart();
    if (c == 0)
        return;
    // No pop-up while an input method composes: it would take the focus
    // from the composition.
    const bool popUps = !box->isComposing();
    switch (k) {
    case kEnter: {
        // At the start of a line the character two back is the CR of the
        // break before it. With the caret at 1 there is no such character.
        if (c >= 2 && box->textRange(c - 2, 1) == QLatin1String("\r")) {
            // The typing rule has just chosen a colour for the caret's place; the markup needs the
            // tag colour instead. Setting k to 0 then replaces the Enter code for the caller.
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
        if (!name.isEmpty())
            ShowAttributeList(ctx, windows, name);
        break;
    }
    // Only this list depends on the assist mode; the attribute and value lists open without asking
    // it.
    case '<':
        if (popUps && main.assistMode() != 0)
            ShowTagList(ctx, windows);
        break;
    case '>':
        HideTagList(ctx, windows);
        break;
    case '=':
        if (popUps)
            ShowValueList(ctx, windows, box);
        break;
    default:
        break;
    }
}

} // namespace

void InstallEditorKeys(Context &ctx, FeatureWindows &windows, MainHost &main)
{
    // The handlers outlive this call, so they hold pointers; the context, windows and host must
    // live as long as the handlers can run.
    SrcBox *box = main.editor();
    Context *c = &ctx;
    FeatureWindows *w = &windows;
    MainHost *m = &main;

    chain(box->onKeyPress, [c, w, m](int &k, int) { keyPress(*c, *w, *m, k); });
    chain(box->onKeyDown, [box](int &code, int) {
        if (code == kF9)
            box->spanSelect(QStringLiteral("<>"));
    });
    chain(box->onKeyUp, [box](int code, int shift) {
        // The shift state must equal Ctrl exactly, so Ctrl+Shift+Space inserts nothing here.
        if (code == kSpace && shift == SrcBox::CtrlMask)
            box->replaceSel(QStringLiteral(" "));
    });
}
