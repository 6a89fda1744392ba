// Where the main window and the windows it places stand: its controls laid
// out for its size (the arithmetic in core/MainLayout), its minimum size, the
// tag list beside it, and the placements stored at exit.
#include "assist/Listform.h"
#include "core/Context.h"
#include "core/FeatureWindows.h"
#include "core/FormPlacement.h"
#include "core/MainLayout.h"
#include "core/Settings.h"
#include "generators/FontForm.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"
#include "preview/webform.h"
#include "shell/K7Qmain.h"

#include <QEvent>

namespace {

int px(double twips) { return Twips::toPxX(twips); }
int py(double twips) { return Twips::toPxY(twips); }

} // namespace

void K7Qmain::layoutControls()
{
    QWidget *client = centralWidget();
    if (!client)
        return;
    MainLayoutIn in;
    in.outerWidth = frameGeometry().width();
    in.clientHeight = client->height();
    in.frame1 = Frame1->size();
    in.list1Height = List1->height();
    in.editorTop = srcBox->y();
    in.editorHeight = srcBox->height();
    in.minimized = windowState() & Qt::WindowMinimized;
    in.editorRightMargin = px(150);
    in.frame1RightMargin = px(200);
    in.editorBottomGap = py(30);
    const MainLayoutOut out = layOutMain(in);
    if (out.moved) {
        Frame1->move(out.frame1);
        List1->move(out.list1);
    }
    srcBox->resize(out.editor);
}

void K7Qmain::enforceMinimumSize()
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // The minimum holds for the outer size of a normal window.
    const QSize extra = frameGeometry().size() - size();
    const QSize wanted = atLeastMinimum(size(), extra, QSize(px(8000), py(2000)));
    if (wanted != size())
        resize(wanted);
}

bool K7Qmain::eventFilter(QObject *o, QEvent *e)
{
    // The client area is sized by the window's own layout after the
    // window's resize: lay the controls out when it has its final size.
    if (o == centralWidget() && e->type() == QEvent::Resize)
        layoutControls();
    return QMainWindow::eventFilter(o, e);
}

void K7Qmain::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    enforceMinimumSize();
    layoutControls();
}

void K7Qmain::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        layoutControls();
}

void K7Qmain::placeListform()
{
    if (Listform *lf = m_windows.listformWin.data())
        lf->move(frameGeometry().x() + Twips::toPxX(600), frameGeometry().y() + Twips::toPxY(600));
}

void K7Qmain::saveWindowPlacements()
{
    // A preview window that the user closed keeps its last stored placement.
    if (m_windows.webformWin)
        SaveFormPlacement(m_ctx, m_windows.webformWin, Settings::previewWindow);
    if (m_windows.fontFormWin)
        SaveFormPlacement(m_ctx, m_windows.fontFormWin, Settings::fontWindow);
}
