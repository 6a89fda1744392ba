/*
 * Lets the user edit the display colours and fonts, keeping the pending choices in the palettes
 * and fonts of the Label1 previews. Combo1's index names the preview being edited: ItemSelect sets
 * it and loads the swatch, and Label2Click and Combo2Click write to the preview it names.
 * Command1Click copies the previews into the shared DisplayColors and then closes. Closing runs
 * Unload, which stores DisplayColors, so the copy has to come first.
 */
#include "editor/Setting.h"

#include "core/Context.h"
#include "core/FeatureWindows.h"
#include "generators/GetFontList.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "core/Settings.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>

namespace {

// Size is converted by itself, not as the difference of two converted corners, so Command1 and
// Command2, both 900 by 375 twips, get the same pixel size at x 2400 and x 3435.
QRect twipsRect(double x, double y, double w, double h)
{
    return QRect(Twips::toPxX(x), Twips::toPxY(y), Twips::toPxX(w), Twips::toPxY(h));
}

void setBack(QWidget *w, ColorNumber c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, toQColor(c));
    w->setPalette(p);
    // A label does not fill its own background by default; without this the colour would sit in
    // the palette, readable by backColor, but not be painted.
    w->setAutoFillBackground(true);
}

void setText(QWidget *w, ColorNumber c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, toQColor(c));
    w->setPalette(p);
}

// Changes the family alone, so the previews keep their 11.25 point size.
void setFamily(QWidget *w, const QString &family)
{
    QFont f = w->font();
    f.setFamily(family);
    w->setFont(f);
}

// The colour that the main window's colour dialog holds between uses: the
// last one confirmed in it, black before the first.
const char *const kHeldColor = "commonDialogColor";

} // namespace

void SettingLabel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // Label1[1] and Label1[2] lie inside Label1[0]. If the press went on to the parent, a
        // click on the tag preview would select item 1 and then item 0.
        e->accept();
        if (onClick)
            onClick();
        return;
    }
    QLabel::mousePressEvent(e);
}

ColorNumber Setting::backColor(const QWidget *w)
{
    return fromQColor(w->palette().color(QPalette::Window));
}

ColorNumber Setting::textColor(const QWidget *w)
{
    return fromQColor(w->palette().color(QPalette::WindowText));
}

Setting::Setting(Context &ctx, FeatureWindows &windows)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint
                           | Qt::MSWindowsFixedSizeDialogHint)
    , m_ctx(ctx)
    , m_windows(windows)
{
    setObjectName(QStringLiteral("Setting"));
    // Qt deletes the dialog through deleteLater once a close is accepted, which is why the
    // buttons' own slots may call close(). Pointers to the dialog must not be kept beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("詳細"));
    const QFont uiFont(QStringLiteral("MS UI Gothic"), 9);
    setFont(uiFont);
    setFixedSize(Twips::toPxX(4815), Twips::toPxY(2880));

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(QStringLiteral("表示"));
    TabStrip1->setExpanding(false);
    TabStrip1->setGeometry(twipsRect(60, 60, 4695, 360));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    Frame1->setGeometry(twipsRect(120, 0, 4575, 2280));

    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral("背景色"), QStringLiteral("TAGの色"), QStringLiteral("Documentの色"),
                      QStringLiteral("<\u3000>の色")});
    Combo1->setGeometry(twipsRect(120, 120, 2055, 330));

    Combo2 = new QComboBox(Frame1);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setEditable(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    Combo2->setGeometry(twipsRect(120, 600, 2055, 330));

    Label2 = new SettingLabel(QStringLiteral("色"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFrameShape(QFrame::Box);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setGeometry(twipsRect(120, 1080, 2055, 375));

    Label1[0] = new SettingLabel(QStringLiteral("   背景色"), Frame1);
    Label1[0]->setFrameShape(QFrame::Box);
    Label1[0]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1[0]->setGeometry(twipsRect(2400, 120, 1935, 1455));
    QFont previewFont(QStringLiteral("ＭＳ Ｐゴシック"));
    previewFont.setPointSizeF(11.25);
    Label1[1] = new SettingLabel(QStringLiteral("<HTML >"), Label1[0]);
    Label1[1]->setGeometry(twipsRect(120, 420, 1695, 360));
    Label1[2] = new SettingLabel(QStringLiteral("文字の色の 設定"), Label1[0]);
    Label1[2]->setGeometry(twipsRect(120, 870, 1695, 360));
    Label1[3] = new SettingLabel(QStringLiteral("<          >"), Frame1);
    // Never shown: its palette carries the colour of item 3 from loading to OK, as the visible
    // previews do for theirs.
    Label1[3]->hide();
    for (int i = 0; i < 4; ++i) {
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        // "<HTML >" is a caption, not markup.
        Label1[i]->setTextFormat(Qt::PlainText);
        if (i > 0)
            Label1[i]->setFont(previewFont);
        // The index is captured by value, because the loop variable is gone when the click comes.
        // Label1 and Combo1 share the same numbering.
        Label1[i]->onClick = [this, i] { ItemSelect(i); };
    }

    Command1 = new QPushButton(QStringLiteral("OK"), Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(2400, 1800, 900, 375));
    Command2 = new QPushButton(QStringLiteral("Close"), Frame1);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twipsRect(3435, 1800, 900, 375));

    // activated fires for the user's choices only, so the setCurrentIndex in ItemSelect does not
    // call back into it.
    connect(Combo1, &QComboBox::activated, this, [this](int i) { ItemSelect(i); });
    connect(Combo2, &QComboBox::activated, this, [this](int) { Combo2Click(); });
    Label2->onClick = [this] { Label2Click(); };
    connect(Command1, &QPushButton::clicked, this, &Setting::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &Setting::Command2Click);

    // Load steps.
    const DisplayColorsRec &dc = ctx.DisplayColors;
    if (QWidget *main = ctx.mainWidget())
        setWindowIcon(main->windowIcon());
    setBack(Label1[0], dc.back);
    setText(Label1[1], dc.tag);
    setText(Label1[2], dc.str);
    setText(Label1[3], dc.kakko);
    setBack(Label2, backColor(Label1[0]));
    FillFontList(Combo2, ctx.desktop->fontFamilies());
    // Has to follow the filling of the list: a combo box that gains its first items makes one
    // current and shows its text.
    Combo2->setEditText(dc.strfont);
    ItemSelect(0);
    // The frame is laid out at y 0 and moved here to 480 twips, clear of the tab strip, which ends
    // at 60 + 360 = 420.
    Frame1->move(Frame1->x(), Twips::toPxY(480));
    setFamily(Label1[1], dc.tagfont);
    setFamily(Label1[2], dc.strfont);
}

Setting::~Setting() = default;

void Setting::ItemSelect(int i)
{
    if (i < 0 || i > 3)
        return;
    Combo1->setCurrentIndex(i);
    // Right for items 1 to 3, whose colour is a text colour; item 0 is a background and replaces
    // it below.
    setBack(Label2, textColor(Label1[i]));
    switch (i) {
    case 0:
        setBack(Label2, backColor(Label1[0]));
        break;
    case 1:
        Combo2->setEditText(m_ctx.DisplayColors.tagfont);
        break;
    case 2:
        Combo2->setEditText(m_ctx.DisplayColors.strfont);
        break;
    // Item 3 has no font setting, so Combo2 keeps what it showed.
    default:
        break;
    }
}

void Setting::Combo2Click()
{
    const int i = Combo1->currentIndex();
    if (i >= 0 && i <= 3)
        setFamily(Label1[i], Combo2->currentText());
}

void Setting::Label2Click()
{
    QWidget *owner = m_ctx.mainWidget();
    // Kept as a property of the main window, so it outlives this dialog. Without a main window the
    // colour dialog starts from 0 and nothing is remembered.
    const ColorNumber held = owner ? owner->property(kHeldColor).value<ColorNumber>() : 0;
    bool accepted = false;
    const ColorNumber c = m_ctx.dialogs->chooseColor(owner, held, &accepted);
    // Cancel leaves the item's colour as it was.
    if (!accepted)
        return;
    if (owner)
        owner->setProperty(kHeldColor, QVariant::fromValue(c));
    setBack(Label2, c);
    const int i = Combo1->currentIndex();
    if (i == 0)
        setBack(Label1[0], c);
    else if (i >= 1 && i <= 3)
        setText(Label1[i], c);
}

void Setting::Command1Click()
{
    DisplayColorsRec &dc = m_ctx.DisplayColors;
    dc.back = backColor(Label1[0]);
    dc.tag = textColor(Label1[1]);
    dc.str = textColor(Label1[2]);
    dc.kakko = textColor(Label1[3]);
    // family() gives the name that was asked for, not the font Qt substitutes, so a family missing
    // on this machine is kept under its own name.
    dc.strfont = Label1[2]->font().family();
    dc.tagfont = Label1[1]->font().family();
    close();
}

// Skips the copy into DisplayColors: the previews are dropped, and Unload writes the values as
// they stand there.
void Setting::Command2Click()
{
    close();
}

// Both buttons and the title bar's close button end up here.
void Setting::closeEvent(QCloseEvent *e)
{
    Unload();
    e->accept();
}

void Setting::Unload()
{
    // A further close event before the deferred deletion must not write the settings again.
    if (m_unloaded)
        return;
    m_unloaded = true;
    const DisplayColorsRec &dc = m_ctx.DisplayColors;
    SettingsStore &s = *m_ctx.settings;
    Settings::write(s, Settings::colorBack, dc.back);
    Settings::write(s, Settings::colorStr, dc.str);
    Settings::write(s, Settings::colorTag, dc.tag);
    Settings::write(s, Settings::colorKakko, dc.kakko);
    Settings::write(s, Settings::colorStrFont, dc.strfont);
    Settings::write(s, Settings::colorTagFont, dc.tagfont);
    s.sync();
    // The next mnSetting loads a fresh dialog even before this one is gone.
    if (m_windows.settingWin == this)
        m_windows.settingWin = nullptr;
}

// The dialog has no parent and deletes itself on closing, so callers must not delete it. For one
// already open, show() changes nothing; raise() and activateWindow() bring it forward.
Setting *ShowSetting(Context &ctx, FeatureWindows &windows)
{
    if (!windows.settingWin)
        windows.settingWin = new Setting(ctx, windows);
    Setting *s = windows.settingWin;
    s->show();
    s->raise();
    s->activateWindow();
    return s;
}
