/*
 * Composes the markup of a one-cell frame table and puts it in place of an editor box's selection.
 * Data runs one way: inputs() reads the widgets, BuildFrameCode() turns them into code and shows
 * it in Text1, and Command1Click() hands that text to target(). The colour labels hold the very
 * values that go into the code, and trackedSlot tells the one shared palette which of them to
 * change. The outer size is picked in applyPlacement() but settled only at the first show, when
 * the frame's thickness is known.
 */
#include "generators/WAKUform.h"

#include "core/Context.h"
#include "core/FeatureWindows.h"
#include "core/FormPlacement.h"
#include "core/Settings.h"
#include "generators/ColorText.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

static const QString kSection = Settings::frameWindow;
constexpr double kWidthTwips = 9330;
constexpr double kHeightTwips = 2640;

WAKUform::WAKUform(Context &ctx)
    : QWidget(generatorOwner(ctx), Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("WAKUform"));
    // An accepted close deletes the object, so a plain pointer to it must not be used after
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("囲み枠"));
    createControls();
    applyPlacement();
    new KeyPreview(this, [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Escape)
            return false;
        // Hiding does not pass through closeEvent(), so no placement is stored and the inputs stay
        // for the next show.
        hide();
        return true;
    });
}

WAKUform::~WAKUform() = default;

WAKUform *WAKUform::instance(Context &ctx, FeatureWindows &windows)
{
    // A window hidden by Escape is still loaded and is handed back as it was left. Showing it is
    // up to the caller.
    if (!windows.wakuFormWin)
        windows.wakuFormWin = new WAKUform(ctx);
    return windows.wakuFormWin;
}

SrcBox *WAKUform::target() const
{
    // m_target is a QPointer and turns null when its box is destroyed; the main window's box then
    // takes over.
    return m_target ? m_target.data() : mainSrcBox(m_ctx);
}

void WAKUform::createControls()
{
    // Entries 0 and 1 stay null, so a loop over Table has to start at 2.
    for (int i = 2; i < 4; ++i) {
        Table[i] = new QLineEdit(this);
        Table[i]->setObjectName(QStringLiteral("Table%1").arg(i));
        Table[i]->setAlignment(Qt::AlignRight);
        Table[i]->setFixedWidth(44);
    }
    Table[3]->setText(QStringLiteral("100"));
    Table[2]->setText(QStringLiteral("4"));
    Table[2]->setToolTip(QStringLiteral("枠線の幅"));

    Frame1 = new QGroupBox(QStringLiteral("枠幅"), this);
    Frame1->setToolTip(QStringLiteral("テーブルの幅の設定"));
    OptionWidth[0] = new QRadioButton(QStringLiteral("%"), Frame1);
    OptionWidth[1] = new QRadioButton(QStringLiteral("Pixel"), Frame1);
    OptionWidth[0]->setChecked(true);
    exclusive(this, {OptionWidth[0], OptionWidth[1]});
    auto *f1 = new QGridLayout(Frame1);
    f1->setContentsMargins(6, 2, 6, 4);
    f1->setVerticalSpacing(2);
    Table[3]->setParent(Frame1);
    f1->addWidget(Table[3], 0, 0, 1, 2, Qt::AlignLeft);
    f1->addWidget(OptionWidth[0], 1, 0);
    f1->addWidget(OptionWidth[1], 1, 1);

    Frame2 = new QGroupBox(QStringLiteral("枠線"), this);
    Frame2->setToolTip(QStringLiteral("枠線の色"));
    Option1[0] = new QRadioButton(QStringLiteral("単色"), Frame2);
    Option1[1] = new QRadioButton(QStringLiteral("２色"), Frame2);
    Option1[1]->setChecked(true);
    exclusive(this, {Option1[0], Option1[1]});
    Table[2]->setParent(Frame2);

    // Red sits in the lowest byte and blue in the highest, the reverse of the text form: 0xE0FFFF
    // is blue E0, green FF, red FF, written FFFFE0.
    static const ColorNumber initial[3] = {0xFF0000, 0xC000C0, 0xE0FFFF};   // 0000FF, C000C0, FFFFE0
    for (int i = 0; i < 3; ++i) {
        // Slots 0 and 1 are the two border colours and live in the border group; slot 2 is the
        // background colour and sits on the window itself.
        QWidget *parent = i < 2 ? static_cast<QWidget *>(Frame2) : this;
        ColorPic[i] = new PickLabel(parent);
        ColorPic[i]->setObjectName(QStringLiteral("ColorPic%1").arg(i));
        ColorPic[i]->setToolTip(QStringLiteral("ClickToPicColor"));
        ColorPic[i]->setFrameShape(QFrame::Box);
        ColorPic[i]->setFixedSize(24, 18);
        ColorPic[i]->setCursor(Qt::PointingHandCursor);
        setSwatchColor(ColorPic[i], initial[i]);
        Bcolor[i] = new QLabel(ColorText(initial[i]), parent);
        Bcolor[i]->setObjectName(QStringLiteral("Bcolor%1").arg(i));
        Bcolor[i]->setAlignment(Qt::AlignCenter);
        Bcolor[i]->setToolTip(QStringLiteral("枠線の明るい色"));
        // Room for a full colour text, so the row does not shift while hovering changes the label.
        Bcolor[i]->setMinimumWidth(Bcolor[i]->fontMetrics().horizontalAdvance(QStringLiteral("#DDDDDD")) + 8);
        const int slot = i;
        connect(ColorPic[i], &PickLabel::clicked, this, [this, slot] {
            // Set before the palette shows, since paletteMoved() colours whichever slot is named
            // here.
            trackedSlot = slot;
            // Just under the swatch, kept inside the window.
            QPoint at = ColorPic[slot]->mapTo(this, QPoint(0, ColorPic[slot]->height() + 2));
            // std::clamp needs an upper bound not below the lower one, hence the inner max. With a
            // window 300 wide and a palette 200 wide, a swatch at x 150 gives 100; in a window 180
            // wide the bound would be -20 and becomes 0.
            at.setX(std::clamp(at.x(), 0, std::max(0, width() - Picture1->width())));
            at.setY(std::clamp(at.y(), 0, std::max(0, height() - Picture1->height())));
            Picture1->move(at);
            Picture1->show();
            Picture1->raise();
        });
    }
    auto *f2 = new QGridLayout(Frame2);
    f2->setContentsMargins(6, 2, 6, 4);
    f2->setVerticalSpacing(2);
    auto *widthRow = new QHBoxLayout;
    widthRow->addWidget(new QLabel(QStringLiteral("線幅"), Frame2));
    widthRow->addWidget(Table[2]);
    widthRow->addWidget(Option1[0]);
    widthRow->addWidget(Option1[1]);
    f2->addLayout(widthRow, 0, 0, 1, 4);
    for (int i = 0; i < 2; ++i) {
        f2->addWidget(ColorPic[i], 1, i * 2);
        f2->addWidget(Bcolor[i], 1, i * 2 + 1);
    }
    Check1 = new QCheckBox(QStringLiteral("背景色"), this);
    Check1->setChecked(true);
    Check2 = new QCheckBox(QStringLiteral("整形済み〈PRE〉"), this);
    Check2->setChecked(true);
    DumyFrg = new QCheckBox(QStringLiteral("Insert DumyText"), this);
    DumyFrg->setChecked(true);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setTabStopDistance(Text1->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
    Text1->setMinimumHeight(24);

    Command3 = new QPushButton(QStringLiteral("Check"), this);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command2 = new QPushButton(QStringLiteral("Close"), this);

    auto *back = new QGridLayout;
    back->setVerticalSpacing(2);
    back->addWidget(Check1, 0, 0, 1, 2);
    back->addWidget(ColorPic[2], 1, 0);
    back->addWidget(Bcolor[2], 1, 1);
    back->addWidget(Check2, 2, 0, 1, 2);
    back->addWidget(DumyFrg, 3, 0, 1, 2);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    for (QPushButton *b : {Command3, Command1, Command2}) {
        b->setFixedHeight(b->sizeHint().height() - 4);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(Frame1);
    top->addWidget(Frame2);
    top->addLayout(back);
    top->addStretch();
    top->addLayout(buttons);

    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(6, 4, 6, 6);
    all->setSpacing(4);
    all->addLayout(top);
    all->addWidget(Text1, 1);

    // Hidden until a swatch asks for it; floats over the code box.
    Picture1 = new PaletteBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPicture(dialogPalettePicture(m_ctx));
    Picture1->hide();
    connect(Picture1, &PaletteBox::hovered, this, &WAKUform::paletteMoved);
    // The click itself picks nothing: the colour last hovered is already in the slot, so hiding
    // the palette is enough.
    connect(Picture1, &PaletteBox::clicked, Picture1, &QWidget::hide);

    // Check only previews: the code appears in Text1 and the editor stays untouched.
    connect(Command3, &QPushButton::clicked, this, [this] { BuildFrameCode(); });
    connect(Command1, &QPushButton::clicked, this, &WAKUform::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);

    // An explicit minimum replaces the one the layout would impose, so the window can shrink to
    // 400 x 120 even when its controls ask for more.
    setMinimumSize(minimumSizeHint().boundedTo(QSize(400, 120)));
}

void WAKUform::applyPlacement()
{
    RestoreFormPlacement(m_ctx, this, kSection);
    // Compared in whole pixels: at 96 dpi, 9330 twips are 622 pixels. Any other width also
    // discards the restored height, which goes back to 2640 twips (176 pixels).
    if (frameGeometry().width() != Twips::toPxX(kWidthTwips)) {
        setOuterWidthTwips(this, kWidthTwips);
        setOuterHeightTwips(this, kHeightTwips);
    }
    m_outerPx = frameGeometry().size();
}

void WAKUform::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The frame is known once shown: keep the outer size that was chosen.
    if (m_outerPx.isValid()) {
        // resize() takes the inner size, so the frame's share is subtracted to make the outer size
        // come out as chosen.
        resize(m_outerPx.width() - frameExtraWidth(this), m_outerPx.height() - frameExtraHeight(this));
        // An invalid size marks the job as done; otherwise each show after an Escape would undo
        // the user's resizing.
        m_outerPx = QSize();
    }
}

void WAKUform::paletteMoved(const QPoint &pos)
{
    // Without a swatch clicked first the slot is -1, which must not index the arrays.
    if (trackedSlot < 0 || trackedSlot > 2)
        return;
    // A position that yields no colour leaves the slot as it is. Swatch and label change together
    // because inputs() reads the label, not the swatch.
    if (const auto c = Picture1->colorAt(pos)) {
        setSwatchColor(ColorPic[trackedSlot], *c);
        Bcolor[trackedSlot]->setText(ColorText(*c));
    }
}

// Takes the texts as typed, without checking them here. Both border colours are passed even when a
// single colour is chosen; the singleColor flag goes with them.
Markup::FrameInputs WAKUform::inputs() const
{
    Markup::FrameInputs in;
    in.border = Table[2]->text();
    in.width = Table[3]->text();
    in.percent = OptionWidth[0]->isChecked();
    in.singleColor = Option1[0]->isChecked();
    in.lightColor = Bcolor[0]->text();
    in.darkColor = Bcolor[1]->text();
    in.background = Check1->isChecked();
    in.backColor = Bcolor[2]->text();
    in.pre = Check2->isChecked();
    in.filler = DumyFrg->isChecked();
    return in;
}

QString WAKUform::BuildFrameCode()
{
    const QString code = Markup::BuildFrameCode(inputs());
    QString shown = code;
    // The text box works with bare LF breaks, while the returned code keeps the breaks it was
    // composed with.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text1->setPlainText(shown);
    return code;
}

QString WAKUform::codeText() const
{
    // Reads the box rather than composing again, and restores the CR LF breaks taken out for
    // display.
    return Markup::toCrLf(Text1->toPlainText());
}

void WAKUform::Command1Click()
{
    // Composes afresh from the current inputs, so edits made by hand in Text1 are replaced before
    // the insertion.
    BuildFrameCode();
    if (SrcBox *box = target())
        box->replaceSel(codeText());
    // Comes last, as it stores the placement and schedules the deletion. It runs even when there
    // was no box to write to.
    close();
}

void WAKUform::closeEvent(QCloseEvent *e)
{
    // Runs for OK, Close and the close box alike, while the window still exists and its geometry
    // can be read.
    SaveFormPlacement(m_ctx, this, kSection);
    e->accept();
}
