// Where the main window reaches the subsystems built on the shell: the
// palette, the preview, the pop-up lists, the generators and colouring.
#include "editor/MouseEdit.h"
#include "assist/Listform.h"
#include "assist/PropLists.h"
#include "editor/ColorTags.h"
#include "editor/EditorKeys.h"
#include "platform/Codec.h"
#include "platform/SafeWrite.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"
#include "shell/Context.h"
#include "shell/K7Qmain.h"

#include <QCoreApplication>
#include <QFileInfo>

void K7Qmain::wireSubsystems()
{
    InstallEditorKeys(m_ctx, *this);
    InstallEditorMouseAndDrop(m_ctx, *this);
}

void K7Qmain::loadPaletteStep()
{
}

void K7Qmain::navigatePreview(const QString &)
{
}

void K7Qmain::lookUpBrowserStep()
{
    NS->setEnabled(!NS->Tag.isEmpty());
    mnNs->setEnabled(NS->isEnabled());
}

void K7Qmain::placeListform()
{
    if (Listform *lf = m_ctx.listformWin.data())
        lf->move(frameGeometry().x() + Twips::toPxX(600), frameGeometry().y() + Twips::toPxY(600));
}

void K7Qmain::srcValdt()
{
}

void K7Qmain::mnAsistClick(int index)
{
    for (int i = 0; i < 6; ++i)
        mnAsist[i]->setChecked(i == index);
    ReloadAssistance(m_ctx);
}

void K7Qmain::mnNsClick()
{
    NS->setChecked(mnNs->isChecked());
}

void K7Qmain::mncoldspClick()
{
    ColorTags(m_ctx, srcBox);
}

void K7Qmain::writePreviewCopy(const QString &path)
{
    m_lastPreviewWrite.attempted = true;
    m_lastPreviewWrite.bytes = Codec::encode(srcBox->text() + QStringLiteral("\r\n"));
    m_lastPreviewWrite.ok = SafeWrite::writeFile(path, m_lastPreviewWrite.bytes, &m_lastPreviewWrite.error);
}

void K7Qmain::RrloadWab()
{
    const QString p = RTFlabel->Tag;
    if (!p.isEmpty() && QFileInfo(p).isFile()) {
        writePreviewCopy(p);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    if (QFileInfo(p).isFile())
        Label2->setText(QString::number(QFileInfo(p).size()) + QStringLiteral("Byte"));
}

void K7Qmain::Timer1Tick()
{
    // A save in progress owns the preview copy until it is done.
    if (m_saving || !ATR->isChecked())
        return;
    const QString p = RTFlabel->Tag;
    if (p.isEmpty() || !QFileInfo(p).isFile())
        return;
    writePreviewCopy(p);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    navigatePreview(p);
}

void K7Qmain::startupAfterShow()
{
}

void K7Qmain::saveWindowPlacements()
{
}
