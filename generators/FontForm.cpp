#include "generators/FontForm.h"

#include "core/Context.h"
#include "core/FeatureWindows.h"
#include "generators/ColorText.h"
#include "generators/GetFontList.h"
#include "platform/Desktop.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {
// Outer sizes, frame included. At 96 dpi a pixel is 15 twips, so the width is 524 pixels and the
// tall and short heights are about 137 and 82.
constexpr double kWidthTwips = 7860;
constexpr double kMaxHeightTwips = 2100;
constexpr double kTallTwips = 2060;
constexpr double kShortTwips = 1240;

// 16 x 16 pictures of the style toggles, drawn here.
QIcon styleIcon(int index)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(14);
    QString text = QStringLiteral("B");
    switch (index) {
    case 0: f.setBold(true); break;
    case 1: f.setItalic(true); text = QStringLiteral("I"); break;
    case 2: f.setUnderline(true); text = QStringLiteral("U"); break;
    default: f.setStrikeOut(true); f.setPixelSize(11); text = QStringLiteral("abc"); break;
    }
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
    return QIcon(pm);
}
}

FontForm::FontForm(Context &ctx)
    : QWidget(generatorOwner(ctx), Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FontForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Font Style"));
    createControls();
    for (int i = 0; i < 4; ++i) {
        FstyleState[i] = false;
        paintToggle(i);
    }
    takeMainIcon(ctx, this);
    FillFontList(Fval[1], ctx.desktop ? ctx.desktop->fontFamilies() : QStringList());
    QCoreApplication::processEvents();
    Fval[1]->setEditText(QStringLiteral("ＭＳ Ｐゴシック"));
    BuildFontCode();
    applySizeRule();
    setOuterHeightTwips(this, kShortTwips);

    new KeyPreview(this, [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // A focused button takes Enter for itself; elsewhere it is HIDE's.
            if (auto *b = qobject_cast<QPushButton *>(focusWidget()))
                b->click();
            else
                Command2->click();
            return true;
        }
        return false;
    });
}

FontForm::~FontForm() = default;

FontForm *FontForm::instance(Context &ctx, FeatureWindows &windows)
{
    if (!windows.fontFormWin)
        windows.fontFormWin = new FontForm(ctx);
    return windows.fontFormWin;
}

// m_target is a QPointer, so it turns null when its box is destroyed and the main window's editor
// takes over. The result is null when there is no main window either; callers must test it.
SrcBox *FontForm::target() const
{
    return m_target ? m_target.data() : mainSrcBox(m_ctx);
}

void FontForm::createControls()
{
    // Fixed positions: the short layout shows the first two rows only.
    const QString optNames[2] = {QStringLiteral("Size"), QStringLiteral("Face")};
    for (int i = 0; i < 2; ++i) {
        Fopt[i] = new QCheckBox(optNames[i], this);
        Fopt[i]->setObjectName(QStringLiteral("Fopt%1").arg(i));
        Fval[i] = new QComboBox(this);
        Fval[i]->setObjectName(QStringLiteral("Fval%1").arg(i));
        Fval[i]->setEditable(true);
        Fval[i]->setInsertPolicy(QComboBox::NoInsert);
        Fval[i]->setEnabled(false);
        const int idx = i;
        // clicked reports user actions only. Code that calls setChecked must also enable the combo
        // box and call BuildFontCode itself.
        connect(Fopt[i], &QCheckBox::clicked, this, [this, idx] {
            Fval[idx]->setEnabled(Fopt[idx]->isChecked());
            BuildFontCode();
        });
        connect(Fval[i], &QComboBox::editTextChanged, this, [this] { BuildFontCode(); });
        // activated also comes when the user picks the entry that is already current, where the
        // text does not change. The codes are then rebuilt all the same, replacing anything typed
        // into Text1 or Text2.
        connect(Fval[i], &QComboBox::activated, this, [this] { BuildFontCode(); });
    }
    Fval[0]->addItems({QStringLiteral("-2"), QStringLiteral("-1"), QStringLiteral("+1"), QStringLiteral("+2"),
                       QStringLiteral("+3"), QStringLiteral("+4"), QStringLiteral("+5")});
    Fval[0]->setCurrentIndex(2);   // "+1"

    Fcolor = new QCheckBox(QStringLiteral("Color"), this);
    ColorLabel = new PickLabel(QStringLiteral("#C0FFFF"), this);
    ColorLabel->setObjectName(QStringLiteral("ColorLabel"));
    ColorLabel->setFrameShape(QFrame::Box);
    ColorLabel->setAlignment(Qt::AlignCenter);
    ColorLabel->setCursor(Qt::PointingHandCursor);
    setSwatchColor(ColorLabel, 0xC0FFFF);
    ColorLabel->setEnabled(false);
    connect(Fcolor, &QCheckBox::clicked, this, [this] {
        ColorLabel->setEnabled(Fcolor->isChecked());
        BuildFontCode();
    });
    connect(ColorLabel, &PickLabel::clicked, this, &FontForm::showPalette);

    // The palette floats under ColorLabel: the short layout has no room for
    // 77 rows inside the window.
    Picture1 = new PaletteBox(this);
    // These flags make the palette a window of its own although the form stays its parent. It is
    // therefore placed in screen coordinates, and the form's KeyPreview does not see keys pressed
    // in it.
    Picture1->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPicture(dialogPalettePicture(m_ctx));
    Picture1->hide();
    connect(Picture1, &PaletteBox::hovered, this, &FontForm::paletteMoved);
    // Hovering has already put the colour into ColorLabel, so the click only closes the palette
    // and rebuilds the codes.
    connect(Picture1, &PaletteBox::clicked, this, [this] {
        Picture1->hide();
        BuildFontCode();
    });

    Fblink = new QCheckBox(QStringLiteral("Blink(N)"), this);
    Fmarq = new QCheckBox(QStringLiteral("Marquee(IE)"), this);
    connect(Fblink, &QCheckBox::clicked, this, [this] { BuildFontCode(); });
    connect(Fmarq, &QCheckBox::clicked, this, [this] { BuildFontCode(); });
    for (int i = 0; i < 4; ++i) {
        Fstyle[i] = new QToolButton(this);
        Fstyle[i]->setObjectName(QStringLiteral("Fstyle%1").arg(i));
        Fstyle[i]->setIcon(styleIcon(i));
        Fstyle[i]->setIconSize(QSize(16, 16));
        const int idx = i;
        connect(Fstyle[i], &QToolButton::clicked, this, [this, idx] { FstyleClick(idx); });
    }

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Command1 = new QPushButton(QStringLiteral("Paste"), this);
    Command3 = new QPushButton(QStringLiteral("UnDo"), this);
    Command2 = new QPushButton(QStringLiteral("HIDE"), this);
    Command2->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &FontForm::Command1Click);
    connect(Command3, &QPushButton::clicked, this, &FontForm::Command3Click);
    connect(Command2, &QPushButton::clicked, this, &QWidget::hide);

    Label1 = new PickLabel(QStringLiteral("↓↓"), this);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setToolTip(QStringLiteral("Text1 / Text2"));
    Label2 = new PickLabel(QStringLiteral("↑↑"), this);
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setAlignment(Qt::AlignCenter);
    connect(Label1, &PickLabel::clicked, this, &FontForm::Label1Click);
    connect(Label2, &PickLabel::clicked, this, &FontForm::Label2Click);

    // Row 1: size, face, colour. Row 2: blink, marquee, styles, buttons.
    // Rows 3 and 4 (tall layout): the two code boxes.
    const int h = 22;
    // x runs along the row, each step being the control's width plus its gap. Row 1 ends at 432 +
    // 70 = 502 and row 2 at 478 + 26 = 504, both inside the 524 pixels of the window at 96 dpi.
    int x = 6;
    Fopt[0]->setGeometry(x, 4, 52, h); x += 52;
    Fval[0]->setGeometry(x, 4, 56, h); x += 64;
    Fopt[1]->setGeometry(x, 4, 54, h); x += 54;
    Fval[1]->setGeometry(x, 4, 190, h); x += 198;
    Fcolor->setGeometry(x, 4, 58, h); x += 58;
    ColorLabel->setGeometry(x, 4, 70, h);

    x = 6;
    Fblink->setGeometry(x, 30, 80, h); x += 80;
    Fmarq->setGeometry(x, 30, 100, h); x += 104;
    for (int i = 0; i < 4; ++i) {
        Fstyle[i]->setGeometry(x, 30, 24, h);
        x += 25;
    }
    x += 6;
    Command1->setGeometry(x, 29, 58, h + 2); x += 60;
    Command3->setGeometry(x, 29, 58, h + 2); x += 60;
    Command2->setGeometry(x, 29, 58, h + 2); x += 62;
    Label1->setGeometry(x, 30, 26, h);

    Text1->setGeometry(6, 58, 470, h);
    Text2->setGeometry(6, 84, 470, h);
    Label2->setGeometry(482, 84, 26, h);
}

void FontForm::paintToggle(int index)
{
    // On: F0FFFF; off: the dialog's own background.
    Fstyle[index]->setStyleSheet(FstyleState[index]
                                     ? QStringLiteral("QToolButton{background:#F0FFFF;border:2px inset #808080;}")
                                     : QStringLiteral("QToolButton{border:2px outset #c0c0c0;}"));
}

// The tool buttons are not checkable, so FstyleState alone holds the on/off state. Whoever changes
// it must repaint the toggle and rebuild the codes, as here.
void FontForm::FstyleClick(int index)
{
    FstyleState[index] = !FstyleState[index];
    paintToggle(index);
    BuildFontCode();
}

// Values are copied even when their option is off; Markup::BuildFontCode looks at the flag before
// it uses the value. The colour is taken from the label's text, not from its background.
Markup::FontInputs FontForm::inputs() const
{
    Markup::FontInputs in;
    in.size = Fopt[0]->isChecked();
    in.sizeValue = Fval[0]->currentText();
    in.face = Fopt[1]->isChecked();
    in.faceValue = Fval[1]->currentText();
    in.color = Fcolor->isChecked();
    in.colorValue = ColorLabel->text();
    in.blink = Fblink->isChecked();
    in.marquee = Fmarq->isChecked();
    in.bold = FstyleState[0];
    in.italic = FstyleState[1];
    in.underline = FstyleState[2];
    in.strike = FstyleState[3];
    return in;
}

void FontForm::BuildFontCode()
{
    // createControls fills Fval[0] before Text1 exists, and the resulting text change already
    // arrives here through the signal. Going on would make inputs() read controls that are still
    // null.
    if (!Text1)
        return;
    const Markup::FontCode c = Markup::BuildFontCode(inputs());
    Text1->setText(c.open);
    Text2->setText(c.close);
}

void FontForm::showPalette()
{
    if (!ColorLabel->isEnabled())
        return;
    // The palette is a top-level window, so the label's lower left corner is converted to screen
    // coordinates.
    Picture1->move(ColorLabel->mapToGlobal(QPoint(0, ColorLabel->height())));
    Picture1->show();
    Picture1->raise();
}

// Where the palette has no colour under the pointer, the label keeps the last one. Background and
// text are set together because inputs() reads the text; 0x0000FF, for example, shows red and
// reads "#FF0000".
void FontForm::paletteMoved(const QPoint &pos)
{
    if (const auto c = Picture1->colorAt(pos)) {
        setSwatchColor(ColorLabel, *c);
        ColorLabel->setText(ColorText(*c));
    }
}

// Inserts Text2 behind the selection and Text1 before it, then selects the same passage again.
// With a selection of 5 characters at 10, the closing tag goes in at 15 and "<B>" at 10, and the
// new selection is 5 characters at 13. An empty selection leaves the caret between the tags.
void FontForm::Command1Click()
{
    SrcBox *box = target();
    if (!box)
        return;
    const int s = box->selStart();
    const int l = box->selLength();
    const int e = s + l;
    // Taken before the first change. Each paste overwrites the backup, so only the latest one can
    // be undone.
    bkSrc = box->text();
    bkSrcSS = s;
    bkSrcSL = l;
    // The end comes first: inserting the opening tag earlier would shift the position e.
    box->setSelStart(e);
    box->replaceSel(Text2->text());
    box->setSelStart(s);
    box->replaceSel(Text1->text());
    box->setSelStart(s + int(Text1->text().size()));
    box->setSelLength(l);
    QCoreApplication::processEvents();
    refreshPreview(m_ctx);
    // This must stay last. The paste changes the editor's text, and such a change disables the
    // button through K7QSrcValdt.
    Command3->setEnabled(true);
}

void FontForm::Command3Click()
{
    SrcBox *box = target();
    if (!box)
        return;
    // Puts back the whole text, not just the pasted part. The saved positions belong to that text,
    // so they are set after it.
    box->replaceAll(bkSrc);
    box->setSelStart(bkSrcSS);
    box->setSelLength(bkSrcSL);
    QCoreApplication::processEvents();
    refreshPreview(m_ctx);
    QCoreApplication::processEvents();
}

void FontForm::K7QSrcValdt()
{
    Command3->setEnabled(false);
}

// Only Label1 needs hiding. Label2 starts at y = 84, below the bottom edge of the short layout at
// 96 dpi, so the window height itself shows or hides it.
void FontForm::Label1Click()
{
    setOuterHeightTwips(this, kTallTwips);
    Label1->hide();
}

void FontForm::Label2Click()
{
    setOuterHeightTwips(this, kShortTwips);
    Label1->show();
}

// Qt's size limits apply to the area inside the frame, so the frame is subtracted from the outer
// sizes. The frame may change after the window is shown, which is why resizeEvent and showEvent
// both come here.
void FontForm::applySizeRule()
{
    // Width fixed at 7860 twips, height at most 2100, whatever the frame.
    const int w = std::max(0, Twips::toPxX(kWidthTwips) - frameExtraWidth(this));
    const int maxH = std::max(0, Twips::toPxY(kMaxHeightTwips) - frameExtraHeight(this));
    // The limits are touched only when they differ, because setting them can resize the window and
    // lead back here through resizeEvent.
    if (minimumWidth() != w || maximumWidth() != w)
        setFixedWidth(w);
    if (maximumHeight() != maxH)
        setMaximumHeight(maxH);
}

void FontForm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    applySizeRule();
}

void FontForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    applySizeRule();
    // Sizes set before the first show were outer sizes without a frame.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // The constructor set the height while the frame counted as zero. If it was 82 pixels and
        // the frame takes 28, the inside becomes 54. Done once only, or the window would shrink at
        // every show.
        resize(width(), std::max(0, height() - frameExtraHeight(this)));
    }
}

void FontForm::closeEvent(QCloseEvent *e)
{
    // The palette is a separate window, so it is taken off the screen here; accepting the event
    // then deletes the form through WA_DeleteOnClose.
    Picture1->hide();
    e->accept();
}
