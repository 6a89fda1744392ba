/*
 * Runs the palette that writes a colour into the editor. Hovering stores the colour in the
 * indicator swatch, and clicking reads it back from there, so the indicator is the only link
 * between the two steps.
 */
#include "generators/Palette.h"

#include "core/Context.h"
#include "core/MainHost.h"
#include "generators/ColorText.h"
#include "platform/Desktop.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"

// --------------------------------------------------------------- MainPalette

MainPalette::MainPalette(Context &ctx, QWidget *parent)
    : PaletteBox(parent)
    , m_ctx(ctx)
{
    move(Twips::toPxX(120), Twips::toPxY(600));
    hide();
    connect(this, &PaletteBox::hovered, this, &MainPalette::onHover);
    connect(this, &PaletteBox::clicked, this, &MainPalette::onClick);
}

void MainPalette::setIndicator(QLabel *image1)
{
    m_indicator = image1;
    setSwatchColor(image1, 0xC0FFFF);
}

// An explicitly set box wins over the main editor; null when neither exists.
SrcBox *MainPalette::target() const
{
    if (m_target)
        return m_target;
    MainHost *main = m_ctx.mainHost();
    return main ? main->editor() : nullptr;
}

void MainPalette::LoadPalettePicture()
{
    // The leading :: calls the free function, not this method again. A null image leaves the
    // present picture in place.
    const QImage img = ::LoadPalettePicture(m_ctx.programFolder);
    if (!img.isNull())
        setPicture(img);
}

bool MainPalette::hideIfVisible()
{
    if (!isVisible())
        return false;
    hide();
    return true;
}

void MainPalette::onHover(const QPoint &pos)
{
    // Each step stands alone: one that cannot run leaves the others.
    if (const auto c = colorAt(pos); c && m_indicator)
        setSwatchColor(m_indicator, *c);
    if (m_indicator)
        setToolTip(ColorText(swatchColor(m_indicator)));
    // The clipboard follows the pointer, so hovering alone replaces its content.
    if (m_ctx.desktop && !toolTip().isEmpty())
        m_ctx.desktop->setClipboardText(toolTip());
}

void MainPalette::onClick()
{
    hide();
    SrcBox *box = target();
    if (!box)
        return;
    // Without an indicator nothing is inserted, but the editor still gets the focus.
    if (m_indicator)
        box->replaceSel(ColorDigits(swatchColor(m_indicator)));
    box->setFocus(Qt::OtherFocusReason);
}
