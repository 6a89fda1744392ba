#include "assist/Listform.h"

#include "assist/DictFiles.h"
#include "core/Context.h"
#include "core/FormPlacement.h"
#include "core/Settings.h"
#include "core/MainHost.h"
#include "platform/AppSetup.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"

#include <QCloseEvent>

Listform::Listform(Context &ctx)
    : AssistPopup(ctx, ctx.mainWidget(), QStringLiteral("Listform"))
{
    resize(Twips::toPxX(2640), Twips::toPxY(1815));
    m_designListHeightPx = Twips::toPxY(1815);
    List1->setObjectName(QStringLiteral("List1(0)"));
    List1->setGeometry(0, 0, Twips::toPxX(2655), m_designListHeightPx);
    List1->setAccessibleName(QStringLiteral("タグの候補"));
    QFont font(drawnFamily(QStringLiteral("MS UI Gothic")));
    font.setPointSizeF(9.75);   // QFont's constructor takes whole points
    List1->setFont(font);
    if (List1->count() == 0)
        loadList();
}

void Listform::loadList()
{
    const int mode = m_ctx.mainHost() ? m_ctx.mainHost()->assistMode() : 0;
    List1->setEntries(DictFiles::readTagList(DictFiles::tagFile(m_ctx.programFolder, mode)));
}

bool Listform::activated(const QRect &caret)
{
    prepareActivation(caret);
    sl = 0;
    if (SrcBox *ed = editor())
        ss = ed->selStart();
    List1->raise();
    // No events run here: keys that an input method hands over come as
    // events of its own, which no flag holds back, and they would be
    // handled before the list is ready, ahead of keys typed before them.
    finishActivation();
    return true;
}

void Listform::listKey(int key)
{
    if (key == SrcBox::Key::Escape || key == '>') {
        hidePopup();            // a ">" is already in the editor
        return;
    }
    if (key == SrcBox::Key::Space) {
        choose();
        return;
    }
    // Enter and every other key end here: the list's own first-letter
    // search would fight the typed-text search.
    if (sl > 0 && isVisible())
        search();
}

void Listform::search()
{
    SrcBox *ed = editor();
    if (!ed)
        return;
    const int caret = ed->selStart();
    const QString typed = ed->textRange(ss, sl);
    const int i = List1->findAtLeast(typed);
    if (i >= 0)
        List1->setCurrentRow(i);
    ed->setSelStart(caret);
}

void Listform::Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    SaveFormPosition(m_ctx, Settings::listMarker, PosLabel.Top, PosLabel.Left);
    hidePopup();
    deleteLater();
}

void Listform::closeEvent(QCloseEvent *e)
{
    Unload();
    e->accept();
}
