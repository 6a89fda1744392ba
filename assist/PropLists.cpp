#include "assist/PropLists.h"

#include "assist/DictFiles.h"
#include "assist/Listform.h"
#include "assist/PopupLogic.h"
#include "core/Context.h"
#include "core/FeatureWindows.h"
#include "core/MainHost.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"

namespace {

int currentMode(const Context &ctx)
{
    return ctx.mainHost() ? ctx.mainHost()->assistMode() : 0;
}

} // namespace

// Owned by the main window: a window that takes no focus is placed relative
// to its parent (on Wayland, only so), and goes with it.
PropListBase::PropListBase(Context &ctx, const QString &name, const QString &fileName, const char *background)
    : AssistPopup(ctx, ctx.mainWidget(), name)
    , m_fileName(fileName)
{
    resize(Twips::toPxX(2655), Twips::toPxY(1425));
    m_designListHeightPx = Twips::toPxY(1410);
    List1->setGeometry(0, 0, Twips::toPxX(2655), m_designListHeightPx);
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSizeF(11.25);   // QFont's constructor takes whole points
    List1->setFont(font);
    QPalette pal = List1->palette();
    pal.setColor(QPalette::Base, QColor(QString::fromLatin1(background)));
    List1->setPalette(pal);
}

QString PropListBase::filePath() const
{
    return DictFiles::joinFolder(m_ctx.programFolder, m_fileName);
}

void PropListBase::fillList(int count)
{
    List1->setEntries(DictFiles::readSectionEntries(Tag, count, filePath(), DictFiles::Reader::Quillon));
}

bool PropListBase::shouldShow() const
{
    // Nothing to list: the activation would hide the window at once, so it
    // does not appear and take the focus in the first place.
    return DictFiles::readSectionCount(Tag, filePath(), DictFiles::Reader::Quillon) > 0;
}

bool PropListBase::activated(const QRect &caret)
{
    prepareActivation(caret);
    const int count = DictFiles::readSectionCount(Tag, filePath(), DictFiles::Reader::Quillon);
    restartCount();
    if (count <= 0)
        return false;
    fillList(count);
    // No events run here: keys that an input method hands over come as
    // events of its own, which no flag holds back, and they would be
    // handled before the list is ready, ahead of keys typed before them.
    finishActivation();
    return true;
}

void PropListBase::windowKey(int key)
{
    AssistPopup::windowKey(key);
    if (key == SrcBox::Key::Escape || key == '>')
        hidePopup();
}

void PropListBase::listKey(int key)
{
    if (key == SrcBox::Key::Escape) {
        hidePopup();
    } else if (key == SrcBox::Key::Space) {
        choose();
    } else if (key == '=' && chainsOnEquals()) {
        choose();
        // As if typed: the editor's own key handling sees it, it goes in,
        // and the value list of the attribute just chosen may open.
        if (SrcBox *ed = editor())
            ed->typeChar('=');
    }
    // The list's first-letter search: the next entry beginning with the key.
    if (isVisible() && key > SrcBox::Key::Space) {
        const int i = PopupLogic::nextStartingWith(List1->entries(), List1->currentRow(), QChar(key));
        if (i >= 0)
            List1->setCurrentRow(i);
    }
}

tagproplist::tagproplist(Context &ctx)
    : PropListBase(ctx, QStringLiteral("tagproplist"), DictFiles::attributeFileName(currentMode(ctx)), "#F0FFF0")
{
    List1->setAccessibleName(QStringLiteral("属性の候補"));
}

proplist::proplist(Context &ctx)
    : PropListBase(ctx, QStringLiteral("proplist"), DictFiles::valueFileName(currentMode(ctx)), "#FFF0FF")
{
    List1->setAccessibleName(QStringLiteral("値の候補"));
}

QString proplist::choiceText() const
{
    return QLatin1Char('"') + AssistPopup::choiceText() + QLatin1Char('"');
}

void ShowValueList(Context &ctx, FeatureWindows &windows, SrcBox *editor)
{
    if (!editor)
        return;
    const QString names = DictFiles::readNameList(DictFiles::valueFile(ctx.programFolder, currentMode(ctx)),
                                                  DictFiles::Reader::Quillon);
    const int c = editor->selStart();
    const QString word = PopupLogic::valueListWord(editor->textBefore(c, 18));
    if (!DictFiles::nameListContains(names, word))
        return;
    if (!windows.proplistWin)
        windows.proplistWin = new proplist(ctx);
    windows.proplistWin->Tag = word;
    windows.proplistWin->popUp();
}

void ShowAttributeList(Context &ctx, FeatureWindows &windows, const QString &tagName)
{
    if (tagproplist *t = windows.tagproplistWin) {
        t->Tag = tagName;
        t->popUp();
    }
}

void ShowTagList(Context &ctx, FeatureWindows &windows)
{
    if (Listform *l = windows.listformWin)
        l->popUp();
}

void HideTagList(Context &ctx, FeatureWindows &windows)
{
    if (Listform *l = windows.listformWin; l && (l->isVisible() || l->isPopUpPending()))
        l->hidePopup();
}

void ReloadAssistance(Context &ctx, FeatureWindows &windows)
{
    if (!windows.listformWin)
        windows.listformWin = new Listform(ctx);
    windows.listformWin->loadList();
    delete windows.proplistWin.data();
    windows.proplistWin = new proplist(ctx);
    delete windows.tagproplistWin.data();
    windows.tagproplistWin = new tagproplist(ctx);
}
