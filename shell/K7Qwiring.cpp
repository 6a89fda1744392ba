// Where the main window reaches the features below it other than through
// its menus (K7Qmenus.cpp): the palette's "C", the editor's keys, mouse and
// drops, the preview, the pop-up lists, colouring; and the behaviour of its
// own keys and of List1.
#include "assist/PropLists.h"
#include "core/CaretElement.h"
#include "core/Context.h"
#include "core/FeatureWindows.h"
#include "core/FormPlacement.h"
#include "core/Settings.h"
#include "editor/ColorTags.h"
#include "editor/EditorKeys.h"
#include "editor/MouseEdit.h"
#include "generators/FontForm.h"
#include "generators/Palette.h"
#include "platform/Codec.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"
#include "preview/Preview.h"
#include "preview/webform.h"
#include "shell/K7Qmain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include <utility>

void K7Qmain::wireSubsystems()
{
    auto *palette = static_cast<MainPalette *>(pic1);
    connect(image1, &ClickLabel::clicked, palette, &MainPalette::showPalette);
    InstallEditorKeys(m_ctx, m_windows, *this);
    installWindowKeys();
    InstallEditorMouseAndDrop(m_ctx, *this);
    installList1();
}

void K7Qmain::installWindowKeys()
{
    // The editor gaining the focus puts the shortcut list behind it.
    srcBox->onGotFocus = [this] { List1->lower(); };

    // Keys of the window itself, seen before the focused control. F3, F4,
    // F6 and the other function keys are the menu items' own shortcuts.
    // Only while the focus is in this window: the windows it owns (dialogs,
    // pop-ups) keep Escape and F5 for themselves.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    esc->setObjectName(QStringLiteral("EscapeKey"));
    connect(esc, &QShortcut::activated, this, [this] {
        if (pic1->isVisible())
            pic1->hide();
    });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    f5->setObjectName(QStringLiteral("F5Key"));
    connect(f5, &QShortcut::activated, this, &K7Qmain::RrloadWab);

    // Validation: leaving the editor for another control of the window,
    // except the exit button, refreshes the preview. The focus moves on
    // regardless.
    // The application still reports focus changes while the window's base
    // class destroys it, when it is a K7Qmain no longer: the lambda asks first.
    QObject *const self = this;
    connect(qApp, &QApplication::focusChanged, this, [self](QWidget *old, QWidget *now) {
        auto *win = qobject_cast<K7Qmain *>(self);
        if (!win || old != win->srcBox || !now || now == win->Command4 || now->window() != win)
            return;
        if (win->ATR->isChecked() && win->m_open->state() != OpenPage::State::None)
            win->RrloadWab();
    });
}

namespace {

// List1, the shortcut list: a sliver beside the bottom bar that widens
// while the pointer is over it and gives the keyboard back to the editor.
// Holds the list and the editor themselves rather than the main window: the
// window's base class still sends events (deactivation, focus) while the
// window is being destroyed, when it is a K7Qmain no longer.
class List1Events : public QObject
{
public:
    List1Events(QListWidget *list, SrcBox *editor)
        : QObject(list)
        , m_list(list)
        , m_editor(editor)
    {
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        QListWidget *list = m_list;
        switch (e->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::HoverMove:
            if (o == list || o == list->viewport())
                widen();
            break;
        case QEvent::KeyPress:
            if (o == list && m_editor) {
                m_editor->setFocus(Qt::OtherFocusReason);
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
        QListWidget *list = m_list;
        list->raise();
        list->resize(Twips::toPxX(kList1WideTwips), list->height());
        list->setCurrentRow(0);
        if (!list->hasFocus())
            list->setFocus(Qt::MouseFocusReason);
    }

    QListWidget *m_list;   // the filter's parent: lives as long as the filter
    QPointer<SrcBox> m_editor;
};

} // namespace

void K7Qmain::installList1()
{
    auto *filter = new List1Events(List1, srcBox);
    List1->installEventFilter(filter);
    List1->viewport()->installEventFilter(filter);
    List1->viewport()->setMouseTracking(true);
}

void K7Qmain::loadPaletteStep()
{
    static_cast<MainPalette *>(pic1)->LoadPalettePicture();
}

void K7Qmain::navigatePreview(const QString &path)
{
    PreviewNavigate(m_ctx, m_windows, path);
}

void K7Qmain::previewTitleStep()
{
    webform *preview = PreviewWindow(m_ctx, m_windows);
    // The engine takes long to start: this window is painted first.
    preview->startAfterFirstPaint(firstPaint());
    preview->navigate(m_ctx.file(QStringLiteral("\\Title.htm")));
}

void K7Qmain::lookUpBrowserStep()
{
    NS->Tag = GetNetscapePath();
    NS->setEnabled(!NS->Tag.isEmpty());
    mnNs->setEnabled(NS->isEnabled());
}

void K7Qmain::srcValdt()
{
    if (m_windows.fontFormWin)
        m_windows.fontFormWin->K7QSrcValdt();
}

void K7Qmain::mnAsistClick(int index)
{
    for (int i = 0; i < 6; ++i)
        mnAsist[i]->setChecked(i == index);
    ReloadAssistance(m_ctx, m_windows);
}

void K7Qmain::mnNsClick()
{
    NS->setChecked(mnNs->isChecked());
}

void K7Qmain::mncoldspClick()
{
    ColorTags(m_ctx, srcBox);
}

PreviewHost K7Qmain::previewHost()
{
    PreviewHost h;
    h.copyPath = m_open->previewPath();
    h.pageText = [this] { return srcBox->text(); };
    h.writePage = [this](const QString &p) { return writeScratchFile(p, m_open->bytesFor(srcBox->text())); };
    if (mnFollow->isChecked())
        h.caretElement = [this] { return FindCaretElement(srcBox->text(), srcBox->selStart()); };
    h.autoPreview = ATR->isChecked();
    h.browserFound = NS->isEnabled();
    h.browserWanted = NS->isChecked();
    h.browserPath = NS->Tag;
    h.NsId = &m_nsId;
    h.Label2 = Label2;
    return h;
}

void K7Qmain::RrloadWab()
{
    PreviewRrloadWab(m_ctx, m_windows, previewHost());
}

void K7Qmain::Timer1Tick()
{
    PreviewTimerTick(m_ctx, m_windows, previewHost());
}

void K7Qmain::startupAfterShow()
{
    // A new user's preview goes beside the main window when it first shows;
    // once a placement is stored, that one.
    webform *preview = PreviewWindow(m_ctx, m_windows);
    if (HasStoredPosition(m_ctx, Settings::previewWindow)) {
        preview->beforeFirstShow = nullptr;
        RestoreFormPlacement(m_ctx, preview, Settings::previewWindow);
    } else {
        RestoreFormSize(m_ctx, preview, Settings::previewWindow);
    }
    // The font window, kept loaded and hidden for the whole run, is made
    // once the main window is on screen: its font list, its pictures and its
    // own round of events would hold up the first paint and the preview's
    // engine, and nobody can open it sooner. The first paint makes it, after
    // the engine has started.
    m_fontFormDue = true;
    m_firstPaint->whenDone(this, [this] { QTimer::singleShot(0, this, &K7Qmain::makeFontForm); });
}

void K7Qmain::makeFontForm()
{
    if (!std::exchange(m_fontFormDue, false))
        return;
    RestoreFormPlacement(m_ctx, FontForm::instance(m_ctx, m_windows), Settings::fontWindow);
}
