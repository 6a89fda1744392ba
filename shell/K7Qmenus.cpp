// The menu bar: each menu's items made, named as they have always been, and
// wired to what they do, in one setup function per menu.
#include "core/Context.h"
#include "editor/FindForm.h"
#include "editor/Setting.h"
#include "generators/FontForm.h"
#include "generators/Palette.h"
#include "generators/TableForm.h"
#include "generators/tategakiform.h"
#include "generators/WAKUform.h"
#include "platform/Desktop.h"
#include "platform/SrcBox.h"
#include "preview/Tiling.h"
#include "shell/K7Qmain.h"

#include <QMenuBar>
#include <QShortcut>

// Single place where menu entries are made, so each has an object name, by which findChild can
// reach it and which the tool tip step of createMenus tests. The menu becomes the parent of the
// action and deletes it with itself; the members that keep the returned pointer do not own it.
// With the default empty key the entry gets no shortcut.
QAction *K7Qmain::menuItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    return a;
}

// Needs the controls in place first: createInsertMenu connects to the object pic1 points to at
// that moment. The order of the calls is the order of the menus on the bar. Run it once only, as a
// second run would add every menu again and overwrite the action members.
void K7Qmain::createMenus()
{
    QMenuBar *bar = menuBar();
    createFileMenu(bar);
    createEditMenu(bar);
    createInsertMenu(bar);
    createViewMenu(bar);
    createDoingMenu(bar);
    createHelpMenu(bar);
    // The search goes down through all children of the window, submenus included, so it has to
    // follow the last create call. Separators carry names too, hence the separate test for them;
    // the title entries of the menus have no object name of their own and are passed over. The
    // text is copied once, so a caption changed later does not by itself change the tip.
    for (QAction *a : findChildren<QAction *>())
        if (!a->isSeparator() && !a->objectName().isEmpty())
            a->setToolTip(a->text());
}

void K7Qmain::createFileMenu(QMenuBar *bar)
{
    QMenu *mnFile = bar->addMenu(QStringLiteral("ファイル(F)"));
    mnFile->setObjectName(QStringLiteral("mnFile"));
    // Its caption shows Alt+F without marking the letter as a mnemonic; the
    // key opens the menu all the same.
    auto *fileKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F), this);
    // The bar is the context object: the connection ends with it, and mnFile, its child, cannot be
    // used after it is gone. Activating the title opens the menu, and only then is an entry made
    // current.
    connect(fileKey, &QShortcut::activated, bar, [bar, mnFile] {
        bar->setActiveAction(mnFile->menuAction());
        // As a menu opened by its marked letter: its first item current.
        if (!mnFile->actions().isEmpty())
            mnFile->setActiveAction(mnFile->actions().first());
    });
    mnOpen = menuItem(mnFile, QStringLiteral("mnOpen"), QStringLiteral("開く(O)"), QKeySequence(Qt::CTRL | Qt::Key_O));
    mnFnew = menuItem(mnFile, QStringLiteral("mnFnew"), QStringLiteral("新規"), QKeySequence(Qt::CTRL | Qt::Key_N));
    mnSave = menuItem(mnFile, QStringLiteral("mnSave"), QStringLiteral("名前を付けて保存"));
    mnEnd = menuItem(mnFile, QStringLiteral("mnEnd"), QStringLiteral("終了"));
    mnFile->addSeparator()->setObjectName(QStringLiteral("sep"));
    // Slot 0 of mnrecent stays null, so loops over the array must start at 1. For i = 3 the entry
    // is named mnrecent3, shows "3-" until its caption is set, and calls mnrecentClick(3).
    for (int i = 1; i <= 5; ++i) {
        mnrecent[i] = menuItem(mnFile, QStringLiteral("mnrecent%1").arg(i), QStringLiteral("%1-").arg(i));
        connect(mnrecent[i], &QAction::triggered, this, [this, i] { mnrecentClick(i); });
    }
    connect(mnOpen, &QAction::triggered, this, &K7Qmain::mnOpenClick);
    connect(mnFnew, &QAction::triggered, this, &K7Qmain::mnFnewClick);
    connect(mnSave, &QAction::triggered, this, &K7Qmain::mnSaveClick);
    connect(mnEnd, &QAction::triggered, this, &QWidget::close);   // asks in closeEvent
}

void K7Qmain::createEditMenu(QMenuBar *bar)
{
    QMenu *mnuEdit = bar->addMenu(QStringLiteral("編集(&E)"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    // The ampersand marks T as the letter that picks the entry while the menu is open. Captions
    // such as "開く(O)" have none, so there the letter is only text.
    mnuEditCut = menuItem(mnuEdit, QStringLiteral("mnuEditCut"), QStringLiteral("切り取り(&T)"), QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuEditCopy = menuItem(mnuEdit, QStringLiteral("mnuEditCopy"), QStringLiteral("ｺﾋﾟｰ(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEditPaste = menuItem(mnuEdit, QStringLiteral("mnuEditPaste"), QStringLiteral("貼り付け(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuEdit->addSeparator()->setObjectName(QStringLiteral("mnuEditBar1"));
    mnuEditDSelectAll = menuItem(mnuEdit, QStringLiteral("mnuEditDSelectAll"), QStringLiteral("すべて選択(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuEditUndo = menuItem(mnuEdit, QStringLiteral("mnuEditUndo"), QStringLiteral("元に戻す(&U)"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Hidden and disabled for the whole run: Ctrl+Z belongs to the editor's own undo.
    mnuEditUndo->setVisible(false);
    mnuEditUndo->setEnabled(false);
    mnuEdit->addSeparator()->setObjectName(QStringLiteral("mnuEditBar2"));
    mnSerch = menuItem(mnuEdit, QStringLiteral("mnSerch"), QStringLiteral("検索"));
    // The editor handles the clipboard keys itself; the items act when chosen.
    for (QAction *a : {mnuEditCut, mnuEditCopy, mnuEditPaste, mnuEditDSelectAll})
        a->setShortcutContext(Qt::WidgetShortcut);
    connect(mnuEditCut, &QAction::triggered, this, [this] {
        // The text must reach the clipboard before the next line replaces the selection with
        // nothing; the other way round there would be no selected text left to copy.
        m_ctx.desktop->setClipboardText(srcBox->selText());
        srcBox->replaceSel(QString());
    });
    connect(mnuEditCopy, &QAction::triggered, this, [this] { m_ctx.desktop->setClipboardText(srcBox->selText()); });
    connect(mnuEditPaste, &QAction::triggered, this, [this] { srcBox->replaceSel(m_ctx.desktop->clipboardText()); });
    connect(mnuEditDSelectAll, &QAction::triggered, this, [this] {
        // The start is set before the length so that the length counts from the first character:
        // for a text of 120 characters the selection becomes start 0, length 120.
        srcBox->setSelStart(0);
        srcBox->setSelLength(srcBox->length());
    });
    connect(mnSerch, &QAction::triggered, this, [this] { ShowFindForm(m_ctx, m_windows); });
}

// The forms are fetched inside the lambdas, when an entry is chosen, so building this menu asks
// for none of them. The colour entry differs: its receiver is fixed here.
void K7Qmain::createInsertMenu(QMenuBar *bar)
{
    QMenu *mnInsert = bar->addMenu(QStringLiteral("挿入"));
    mnInsert->setObjectName(QStringLiteral("mnInsert"));
    mnTable = menuItem(mnInsert, QStringLiteral("mnTable"), QStringLiteral("表の挿入"), QKeySequence(Qt::Key_F7));
    mnTxtBox = menuItem(mnInsert, QStringLiteral("mnTxtBox"), QStringLiteral("囲み文章（枠線）"), QKeySequence(Qt::Key_F6));
    mnColPic = menuItem(mnInsert, QStringLiteral("mnColPic"), QStringLiteral("RGBカラーコード"), QKeySequence(Qt::Key_F4));
    mnFont = menuItem(mnInsert, QStringLiteral("mnFont"), QStringLiteral("文字の装飾"), QKeySequence(Qt::Key_F3));
    tatefrm = menuItem(mnInsert, QStringLiteral("tatefrm"), QStringLiteral("縦書き"), QKeySequence(Qt::Key_F2));
    connect(mnTable, &QAction::triggered, this, [this] { TableForm::instance(m_ctx, m_windows)->show(); });
    connect(mnTxtBox, &QAction::triggered, this, [this] { WAKUform::instance(m_ctx, m_windows)->show(); });
    // pic1 is declared as a QLabel, and the cast is not checked at run time, so it must already
    // point to a MainPalette here. The connection stays with that object even if pic1 is later
    // pointed elsewhere.
    connect(mnColPic, &QAction::triggered, static_cast<MainPalette *>(pic1), &MainPalette::showPalette);
    connect(mnFont, &QAction::triggered, this, [this] { FontForm::instance(m_ctx, m_windows)->show(); });
    connect(tatefrm, &QAction::triggered, this, [this] { tategakiform::instance(m_ctx, m_windows)->show(); });
}

void K7Qmain::createViewMenu(QMenuBar *bar)
{
    QMenu *view = bar->addMenu(QStringLiteral("表示"));
    view->setObjectName(QStringLiteral("view"));
    ShowV = menuItem(view, QStringLiteral("ShowV"), QStringLiteral("上下に並べる"));
    ShowH = menuItem(view, QStringLiteral("ShowH"), QStringLiteral("左右に並べる"));
    ShowZ = menuItem(view, QStringLiteral("ShowZ"), QStringLiteral("重ねて表示"));
    mncoldsp = menuItem(view, QStringLiteral("mncoldsp"), QStringLiteral("色分け表示する "), QKeySequence(Qt::Key_F11));
    connect(ShowV, &QAction::triggered, this, [this] { ApplyTiling(m_ctx, m_windows, this, TileKind::ShowV); });
    connect(ShowH, &QAction::triggered, this, [this] { ApplyTiling(m_ctx, m_windows, this, TileKind::ShowH); });
    connect(ShowZ, &QAction::triggered, this, [this] { ApplyTiling(m_ctx, m_windows, this, TileKind::ShowZ); });
    connect(mncoldsp, &QAction::triggered, this, &K7Qmain::mncoldspClick);
    // Added between two menuItem calls because entries appear in the order they are added: the
    // submenu stands after the colouring entry and before the settings.
    QMenu *mnFontsize = view->addMenu(QStringLiteral("フォントサイズ"));
    mnFontsize->setObjectName(QStringLiteral("mnFontsize"));
    const char *sizes[] = {"8", "9", "11", "14"};
    // The index ties caption, name and handler together: i = 2 gives mnFS2, shows 11 and calls
    // mnFSClick(2). Reordering the sizes therefore changes what an index means to mnFSClick. No
    // action group joins the entries, so Qt does not clear the other marks when one is chosen.
    for (int i = 0; i < 4; ++i) {
        mnFS[i] = menuItem(mnFontsize, QStringLiteral("mnFS%1").arg(i), QString::fromLatin1(sizes[i]));
        mnFS[i]->setCheckable(true);
        connect(mnFS[i], &QAction::triggered, this, [this, i] { mnFSClick(i); });
    }
    // Marks size 9. setChecked emits toggled but not triggered, so mnFSClick does not run here and
    // only the mark is set.
    mnFS[1]->setChecked(true);
    mnSetting = menuItem(view, QStringLiteral("mnSetting"), QStringLiteral("詳細設定"));
    connect(mnSetting, &QAction::triggered, this, [this] { ShowSetting(m_ctx, m_windows); });
}

void K7Qmain::createDoingMenu(QMenuBar *bar)
{
    QMenu *doing = bar->addMenu(QStringLiteral("動作"));
    doing->setObjectName(QStringLiteral("doing"));
    drgmode = menuItem(doing, QStringLiteral("drgmode"), QStringLiteral("選択テキストの移動"));
    drgmode->setCheckable(true);
    ATR = menuItem(doing, QStringLiteral("ATR"), QStringLiteral("AutoPreView"));
    ATR->setCheckable(true);
    mnNs = menuItem(doing, QStringLiteral("mnNs"), QStringLiteral("NetScape"));
    mnNs->setCheckable(true);
    // Greyed out from the start: the user cannot choose it, and so cannot reach mnNsClick through
    // it, until some code enables it.
    mnNs->setEnabled(false);
    mnFollow = menuItem(doing, QStringLiteral("mnFollow"), QStringLiteral("プレビューをカーソルに合わせる"));
    mnFollow->setCheckable(true);
    // No handler is connected to this entry here; choosing it just flips the mark, which starts
    // set.
    mnFollow->setChecked(true);
    mnDicedit = menuItem(doing, QStringLiteral("mnDicedit"), QStringLiteral("支援辞書の編集"));
    // A checkable action has already inverted its mark when triggered fires.
    connect(drgmode, &QAction::triggered, this, [this] { drgmodeClick(); });
    connect(ATR, &QAction::triggered, this, [this] { ATRClick(); });
    connect(mnNs, &QAction::triggered, this, [this] { mnNsClick(); });
    connect(mnDicedit, &QAction::triggered, this, &K7Qmain::mnDiceditClick);
    QMenu *mnAsistm = doing->addMenu(QStringLiteral("入力支援モード"));
    mnAsistm->setObjectName(QStringLiteral("mnAsistm"));
    const QString modes[] = {QStringLiteral("無し"), QStringLiteral("辞書1(HTML3)"), QStringLiteral("辞書2( i-MODE)"),
                             QStringLiteral("辞書3(J-Sky)"), QStringLiteral("辞書4"), QStringLiteral("辞書5")};
    // The index is the mode number passed to mnAsistClick: i = 2 gives mnAsist2 with the caption
    // of 辞書2. A further mode needs a caption, a higher loop bound and a larger mnAsist array
    // together. As with the font sizes, no action group keeps the marks exclusive.
    for (int i = 0; i < 6; ++i) {
        mnAsist[i] = menuItem(mnAsistm, QStringLiteral("mnAsist%1").arg(i), modes[i]);
        mnAsist[i]->setCheckable(true);
        connect(mnAsist[i], &QAction::triggered, this, [this, i] { mnAsistClick(i); });
    }
    // Starts in mode 1, since assistMode reports the highest marked index. As only the mark is
    // set, mnAsistClick is not called.
    mnAsist[1]->setChecked(true);
}

void K7Qmain::createHelpMenu(QMenuBar *bar)
{
    QMenu *mnHelp = bar->addMenu(QStringLiteral("ヘルプ"));
    mnHelp->setObjectName(QStringLiteral("mnHelp"));
    // The letter in brackets is plain text, not the shortcut: this entry answers to F1, while the
    // next one shows M and answers to Ctrl+M.
    mnShelp = menuItem(mnHelp, QStringLiteral("mnShelp"), QStringLiteral("ヘルプ(H)"), QKeySequence(Qt::Key_F1));
    mnAbout = menuItem(mnHelp, QStringLiteral("mnAbout"), QStringLiteral("バージョン情報(M)"), QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(mnShelp, &QAction::triggered, this, &K7Qmain::mnShelpClick);
    connect(mnAbout, &QAction::triggered, this, &K7Qmain::mnAboutClick);
}
