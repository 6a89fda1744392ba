#include "generators/TableForm.h"

#include "core/Context.h"
#include "core/FeatureWindows.h"
#include "generators/ColorText.h"
#include "platform/Dialogs.h"
#include "core/Settings.h"
#include "platform/SettingsStore.h"
#include "platform/SrcBox.h"
#include "platform/Vb.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

TableForm::TableForm(Context &ctx)
    : QWidget(generatorOwner(ctx), Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("TableForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Inset Table"));
    createControls();
    takeMainIcon(ctx, this);
    LoadTableSettings();
    setFixedSize(sizeHint());

    new KeyPreview(this, [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Escape)
            return false;
        hide();
        return true;
    });
    // Leaving a number box for another control of the dialog validates it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (!now || now->window() != this)
            return;
        for (int i = 0; i < 4; ++i)
            if (old == Table[i])
                validateBox(i);
    });
}

TableForm::~TableForm() = default;

TableForm *TableForm::instance(Context &ctx, FeatureWindows &windows)
{
    if (!windows.tableFormWin)
        windows.tableFormWin = new TableForm(ctx);
    return windows.tableFormWin;
}

SrcBox *TableForm::target() const
{
    // m_target turns null by itself when its editor is destroyed, and the main window's box takes
    // over.
    return m_target ? m_target.data() : mainSrcBox(m_ctx);
}

// Builds the widgets, lays them out and connects the check boxes last, so the setChecked calls in
// here run neither Check1Click nor DumyFrgClick; LoadTableSettings brings the enabled states in
// line afterwards.
void TableForm::createControls()
{
    auto labelFor = [](const QString &text, QWidget *parent) {
        auto *l = new QLabel(text, parent);
        return l;
    };
    static const char *names[4] = {"Lows", "Cols", "Border", nullptr};
    static const char *initial[4] = {"2", "2", "4", "100"};
    for (int i = 0; i < 4; ++i) {
        Table[i] = new NumberBox(this);
        Table[i]->setObjectName(QStringLiteral("Table%1").arg(i));
        Table[i]->setText(QString::fromLatin1(initial[i]));
        Table[i]->setFixedWidth(48);
    }
    Table[2]->setToolTip(QStringLiteral("枠線の幅"));

    Frame1 = new QGroupBox(QStringLiteral("Width"), this);
    Frame1->setToolTip(QStringLiteral("テーブルの幅の設定"));
    Table[3]->setParent(Frame1);
    OptionWidth[0] = new QRadioButton(QStringLiteral("%"), Frame1);
    OptionWidth[1] = new QRadioButton(QStringLiteral("Pixel"), Frame1);
    OptionWidth[0]->setChecked(true);
    exclusive(this, {OptionWidth[0], OptionWidth[1]});
    auto *f1 = new QHBoxLayout(Frame1);
    f1->setContentsMargins(6, 2, 6, 4);
    f1->addWidget(Table[3]);
    f1->addWidget(OptionWidth[0]);
    f1->addWidget(OptionWidth[1]);
    f1->addStretch();

    Check1 = new QCheckBox(QStringLiteral("BorderColer"), this);
    Check1->setChecked(true);

    Frame2 = new QGroupBox(this);
    Frame2->setToolTip(QStringLiteral("枠線の色"));
    static const char *slotLabels[2] = {"BorderColorLight", "BorderColorDark"};
    static const ColorNumber slotColors[2] = {0xE0E0E0, 0x808080};
    const QString slotTips[2] = {QStringLiteral("枠線の明るい色"), QStringLiteral("枠線の暗い色")};
    auto *f2 = new QGridLayout(Frame2);
    f2->setContentsMargins(6, 4, 6, 6);
    f2->setVerticalSpacing(2);
    for (int i = 0; i < 2; ++i) {
        ColorPic[i] = new PickLabel(Frame2);
        ColorPic[i]->setObjectName(QStringLiteral("ColorPic%1").arg(i));
        ColorPic[i]->setToolTip(QStringLiteral("ClickToPicColor"));
        ColorPic[i]->setFrameShape(QFrame::Box);
        ColorPic[i]->setFixedSize(40, 20);
        ColorPic[i]->setCursor(Qt::PointingHandCursor);
        setSwatchColor(ColorPic[i], slotColors[i]);
        Bcolor[i] = new QLabel(ColorText(slotColors[i]), Frame2);
        Bcolor[i]->setObjectName(QStringLiteral("Bcolor%1").arg(i));
        Bcolor[i]->setAlignment(Qt::AlignCenter);
        Bcolor[i]->setToolTip(slotTips[i]);
        Bcolor[i]->setMinimumWidth(64);
        // A slot takes two grid rows, its caption in row 2i and its swatch and colour text in row
        // 2i + 1: slot 1 uses rows 2 and 3. The palette spans all four in column 2.
        f2->addWidget(labelFor(QString::fromLatin1(slotLabels[i]), Frame2), i * 2, 0, 1, 2);
        f2->addWidget(ColorPic[i], i * 2 + 1, 0);
        f2->addWidget(Bcolor[i], i * 2 + 1, 1);
        const int slot = i;
        // Clicking a swatch only arms its slot. The colour then follows the pointer over the
        // palette until a press there, with whichever button, sets the slot back to -1 and so
        // freezes the last colour shown.
        connect(ColorPic[i], &PickLabel::clicked, this, [this, slot] { trackedSlot = slot; });
    }
    Picture1 = new PaletteBox(Frame2);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPicture(dialogPalettePicture(m_ctx));
    f2->addWidget(Picture1, 0, 2, 4, 1, Qt::AlignTop);
    connect(Picture1, &PaletteBox::hovered, this, &TableForm::paletteMoved);
    connect(Picture1, &PaletteBox::pressed, this, [this] { trackedSlot = -1; });

    DumyFrg = new QCheckBox(QStringLiteral("Insert DumyText"), this);
    DumyFrg->setChecked(true);
    dumy1[0] = new QRadioButton(QStringLiteral("Text"), this);
    dumy1[1] = new QRadioButton(QStringLiteral("HideText"), this);
    dumy1[0]->setChecked(true);
    exclusive(this, {dumy1[0], dumy1[1]});

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setTabStopDistance(Text1->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
    Text1->setPlainText(QStringLiteral("Check Table Code\n"));
    Text1->setMinimumWidth(330);

    Command3 = new QPushButton(QStringLiteral("Check"), this);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command2 = new QPushButton(QStringLiteral("Close"), this);

    // Inputs on the left, the code box filling the right-hand side.
    auto *left = new QVBoxLayout;
    auto *counts = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        counts->addWidget(labelFor(QString::fromLatin1(names[i]), this), 0, i);
        counts->addWidget(Table[i], 1, i);
    }
    counts->setColumnStretch(3, 1);
    left->addLayout(counts);
    left->addWidget(Frame1);
    left->addWidget(Check1);
    left->addWidget(Frame2);
    left->addWidget(DumyFrg);
    auto *dummies = new QHBoxLayout;
    dummies->setContentsMargins(18, 0, 0, 0);
    dummies->addWidget(dumy1[0]);
    dummies->addWidget(dumy1[1]);
    dummies->addStretch();
    left->addLayout(dummies);
    left->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command3);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    left->addLayout(buttons);

    auto *top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addWidget(Text1, 1);

    // Every change of the check state, the partial one included.
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    connect(Check1, &QCheckBox::checkStateChanged, this, &TableForm::Check1Click);
    connect(DumyFrg, &QCheckBox::checkStateChanged, this, &TableForm::DumyFrgClick);
#else
    // The slots take no argument, so Qt drops the state that either signal carries.
    connect(Check1, &QCheckBox::stateChanged, this, &TableForm::Check1Click);
    connect(DumyFrg, &QCheckBox::stateChanged, this, &TableForm::DumyFrgClick);
#endif
    connect(Command3, &QPushButton::clicked, this, [this] { BuildTableCode(); });
    connect(Command1, &QPushButton::clicked, this, &TableForm::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
}

// Only a full tick enables the colour frame. The partial state greys it, while inputs() still
// counts that state as ticked and passes the colours on.
void TableForm::Check1Click()
{
    Frame2->setEnabled(Check1->checkState() == Qt::Checked);
    for (QLabel *b : Bcolor)
        b->setEnabled(Frame2->isEnabled());
}

void TableForm::DumyFrgClick()
{
    const bool on = DumyFrg->checkState() != Qt::Unchecked;
    dumy1[0]->setEnabled(on);
    dumy1[1]->setEnabled(on);
}

void TableForm::paletteMoved(const QPoint &pos)
{
    if (trackedSlot != 0 && trackedSlot != 1)
        return;
    if (const auto c = Picture1->colorAt(pos)) {
        setSwatchColor(ColorPic[trackedSlot], *c);
        // inputs() takes the colour from this text, so swatch and label must change together.
        Bcolor[trackedSlot]->setText(ColorText(*c));
    }
}

void TableForm::validateBox(int index)
{
    // 0, -3 and 0.5 all become 1, for the border and the width as well as for rows and columns;
    // 2.5 is not below 1 and stays as typed.
    if (Vb::Val(Table[index]->text()) < 1)
        Table[index]->setText(QStringLiteral("1"));
}

// Numbers go on as the raw text of their boxes; parsing and the cell limit are left to Markup. For
// the two check boxes only Unchecked counts as off, so the partial state still asks for border
// colours and filler.
Markup::TableInputs TableForm::inputs() const
{
    Markup::TableInputs in;
    in.rows = Table[0]->text();
    in.cols = Table[1]->text();
    in.border = Table[2]->text();
    in.width = Table[3]->text();
    in.percent = OptionWidth[0]->isChecked();
    in.borderColors = Check1->checkState() != Qt::Unchecked;
    in.lightColor = Bcolor[0]->text();
    in.darkColor = Bcolor[1]->text();
    in.filler = DumyFrg->checkState() != Qt::Unchecked;
    in.fillerVisible = dumy1[0]->isChecked();
    return in;
}

QString TableForm::BuildTableCode()
{
    // One snapshot feeds both the code and the shape, so the notice describes the same table that
    // was composed.
    const Markup::TableInputs in = inputs();
    const QString code = Markup::BuildTableCode(in);
    QString shown = code;
    // The text box is given bare line feeds; codeText() puts CR LF back, while the returned string
    // keeps its own.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text1->setPlainText(shown);
    const Markup::TableShape shape = Markup::TableShapeOf(in);
    if (shape.cut)
        m_ctx.dialogs->msgBox(this, TableCutNotice(shape), Dialogs::OkOnly);
    return code;
}

QString TableCutNotice(const Markup::TableShape &shape)
{
    // arg() fills the lowest-numbered marker left, so the order must stay limit, rows, columns.
    return QStringLiteral("セルの数は%1までのため、%2行×%3列の表にします。")
        .arg(Markup::kMaxTableCells)
        .arg(shape.rows)
        .arg(shape.cols);
}

QString TableForm::codeText() const
{
    return Markup::toCrLf(Text1->toPlainText());
}

void TableForm::Command1Click()
{
    // Rebuilt on every OK, so the insertion matches the current inputs even if Check was not
    // pressed. A cut table brings up its notice before the code is inserted.
    BuildTableCode();
    if (SrcBox *box = target())
        box->replaceSel(codeText());
    // Has to come last, because closing marks the form for deletion.
    close();
}

static Qt::CheckState stateFromNumber(int n)
{
    // A checked box has three states; anything else stored reads as ticked.
    if (n == 0)
        return Qt::Unchecked;
    if (n == 2)
        return Qt::PartiallyChecked;
    return Qt::Checked;
}

// Counterpart of stateFromNumber: 0, 1 and 2 survive a save and a load unchanged, while a stored 7
// loads as ticked and is saved back as 1.
static int stateNumber(const QCheckBox *b)
{
    switch (b->checkState()) {
    case Qt::Unchecked: return 0;
    case Qt::PartiallyChecked: return 2;
    default: return 1;
    }
}

void TableForm::LoadTableSettings()
{
    SettingsStore &s = *m_ctx.settings;
    Table[1]->setText(Settings::read(s, Settings::tableCols));
    Table[0]->setText(Settings::read(s, Settings::tableRows));
    Table[3]->setText(Settings::read(s, Settings::tableWidth));
    Table[2]->setText(Settings::read(s, Settings::tableBorder));
    Check1->setCheckState(stateFromNumber(Settings::read(s, Settings::tableBorderColor)));
    DumyFrg->setCheckState(stateFromNumber(Settings::read(s, Settings::tableFiller)));
    const bool visible = Settings::read(s, Settings::tableFillerShown);
    // Exclusive buttons: check the one that is to be on.
    dumy1[visible ? 0 : 1]->setChecked(true);
    Check1Click();
    DumyFrgClick();
}

void TableForm::SaveTableSettings()
{
    SettingsStore &s = *m_ctx.settings;
    Settings::write(s, Settings::tableCols, Table[1]->text());
    Settings::write(s, Settings::tableRows, Table[0]->text());
    Settings::write(s, Settings::tableWidth, Table[3]->text());
    Settings::write(s, Settings::tableBorder, Table[2]->text());
    Settings::write(s, Settings::tableBorderColor, stateNumber(Check1));
    Settings::write(s, Settings::tableFiller, stateNumber(DumyFrg));
    Settings::write(s, Settings::tableFillerShown, dumy1[0]->isChecked());
    s.sync();
}

// Reached through close() from OK, Close and the title bar, but not on Escape. The inputs are
// saved here while the controls still exist; accepting the event lets Qt delete the form.
void TableForm::closeEvent(QCloseEvent *e)
{
    SaveTableSettings();
    e->accept();
}
