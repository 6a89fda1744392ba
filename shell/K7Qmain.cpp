#include "shell/K7Qmain.h"

#include "core/Context.h"
#include "core/FeatureWindows.h"
#include "core/FormPlacement.h"
#include "core/PathText.h"
#include "core/Settings.h"
#include "generators/Palette.h"
#include "platform/AppSetup.h"
#include "platform/Codec.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"
#include "platform/SrcBox.h"
#include "platform/StartupTrace.h"
#include "platform/Twips.h"
#include "preview/webform.h"
#include "shell/K7Qmodule.h"

#include <QApplication>
#include <QShowEvent>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSessionManager>
#include <QTimer>

// Fires on the press, not on the release, and for the left button only. QLabel gets the event
// first, so its own handling is kept.
void ClickLabel::mousePressEvent(QMouseEvent *e)
{
    QLabel::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        emit clicked();
}

namespace {

int px(double twips) { return Twips::toPxX(twips); }
int py(double twips) { return Twips::toPxY(twips); }

// Takes all four values in twips. A twip is 1/1440 inch, so at 96 dpi 15 twips make one pixel and
// a height of 255 becomes 17.
QRect twipsRect(double x, double y, double w, double h)
{
    return QRect(px(x), py(y), px(w), py(h));
}

// Kept to ASCII, because createControls decodes it with fromLatin1; Japanese text here would come
// out garbled, whatever charset the page declares.
const char *const kNewHtmlText =
    "<html>\r\n<head>\r\n   <meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n"
    "   <title>Title</title>\r\n</head>\r\n<body>\r\n\r\nNewHtm\r\n\r\n</body>\r\n</html>\r\n";

} // namespace

K7Qmain::K7Qmain(Context &ctx, FeatureWindows &windows)
    : QMainWindow(nullptr)
    , m_ctx(ctx)
    , m_windows(windows)
{
    setObjectName(QStringLiteral("K7Qmain"));
    setWindowTitle(QStringLiteral("Quillon Pad"));
    setAccessibleName(windowTitle());
    ctx.setMainHost(this);
    m_firstPaint = new FirstPaint(this);
    // A first paint can take a second on a slow or busy machine (every
    // installed font is read first); what waits for it goes on after this.
    m_firstPaint->fallBackAfter(3000);
    m_open = new OpenPage(this);
    connect(m_open->recoveryTimer(), &QTimer::timeout, this, &K7Qmain::writeRecovery);
    connect(m_open, &OpenPage::diskMayHaveChanged, this, &K7Qmain::checkPageOnDisk);
    createControls();
    createMenus();
    wireSubsystems();
    connect(qApp, &QGuiApplication::commitDataRequest, this, &K7Qmain::commitData);
    // Design size 9330 x 9000 twips; the load step restores the stored placement.
    resize(px(9330), py(9000));
}

K7Qmain::~K7Qmain()
{
    // Features stop seeing the window before its controls go.
    if (m_ctx.mainHost() == this)
        m_ctx.setMainHost(nullptr);
}

void K7Qmain::createControls()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("client"));
    setCentralWidget(central);
    central->installEventFilter(this);

    const QString uiFamily = drawnFamily(QStringLiteral("MS UI Gothic"));
    const QFont uiFont(uiFamily, 9);

    srcBox = new SrcBox(central);
    srcBox->setObjectName(QStringLiteral("SrcBox"));
    srcBox->setAccessibleName(QStringLiteral("SrcBox"));
    srcBox->setGeometry(twipsRect(0, 0, 5895, 5295));
    srcBox->setFontSize(9);
    connect(srcBox, &SrcBox::changed, this, &K7Qmain::SrcBoxChange);

    Frame1 = new QFrame(central);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    // The size label grows to the left (an eight-digit size needs more than
    // its design width), so the frame reaches that much further left and its
    // controls sit that much further right in it.
    const double room = 900;
    // The right edge does not move: 1320 - 900 = 420 is the left and 7095 + 900 = 7995 the width,
    // which still end at 8415. Controls inside the frame must therefore add room to their design
    // position.
    Frame1->setGeometry(twipsRect(1320 - room, 5400, 7095 + room, 285));

    // The labels below are read by the text they show.
    Label2 = new ShownTextLabel(Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setFont(uiFont);
    // Right-aligned and sizing itself: its right edge stays just left of image1.
    Label2->setGeometry(twipsRect(0, 0, room + 1140, 255));

    image1 = new ClickLabel(QStringLiteral("C"), Frame1);
    image1->setObjectName(QStringLiteral("image1"));
    image1->setToolTip(QStringLiteral("Get RGB Color"));
    image1->setAlignment(Qt::AlignCenter);
    image1->setFont(uiFont);
    image1->setGeometry(twipsRect(room + 1200, 0, 375, 255));

    RTFlabel = new ClickLabel(QStringLiteral("Drop Htm File"), Frame1);
    RTFlabel->setObjectName(QStringLiteral("RTFlabel"));
    RTFlabel->setFrameShape(QFrame::Box);
    RTFlabel->setAlignment(Qt::AlignCenter);
    QFont labelFont(uiFamily);
    labelFont.setPointSizeF(9.75);
    RTFlabel->setFont(labelFont);
    RTFlabel->setGeometry(twipsRect(room + 1680, 0, 1935, 255));
    connect(RTFlabel, &ClickLabel::clicked, this, &K7Qmain::mnOpenClick);

    // Makes one button of the bottom row; left and width are twips within Frame1, so callers
    // include room. The last button ends at 900 + 6120 + 975 = 7995, exactly the frame's width, so
    // anything further right would be cut off.
    auto makeButton = [&](const QString &name, const QString &caption, double left, double width) {
        auto *b = new QPushButton(caption, Frame1);
        b->setObjectName(name);
        b->setAccessibleName(caption);
        b->setFont(uiFont);
        b->setGeometry(twipsRect(left, 0, width, 255));
        // Buttons 17 px high: no room for the style's padding.
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
        return b;
    };
    Command5 = makeButton(QStringLiteral("Command5"), QStringLiteral("見る(F5)"), room + 3720, 1095);
    Command2 = makeButton(QStringLiteral("Command2"), QStringLiteral("上書保存"), room + 4920, 1095);
    Command4 = makeButton(QStringLiteral("Command4"), QStringLiteral("終了"), room + 6120, 975);
    connect(Command5, &QPushButton::clicked, this, &K7Qmain::RrloadWab);
    connect(Command2, &QPushButton::clicked, this, &K7Qmain::Command2Click);
    connect(Command4, &QPushButton::clicked, this, &K7Qmain::Command4Click);

    List1 = new QListWidget(central);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("List1"));
    List1->setGeometry(twipsRect(0, 5640, 255, 960));
    List1->setStyleSheet(QStringLiteral("QListWidget { background: #FFFFE0; }"));
    List1->addItems({QStringLiteral("                  Short Cut Key"),
                     QStringLiteral("   ColorPic  PreView  FontStyl    Copy     "),
                     QStringLiteral("     F4          F5         F3         Ctl+C    "),
                     QStringLiteral("   Return      Cut        Select       Pest"),
                     QStringLiteral("   Ctl+Z      Ctl+X    Shft+Curs   Ctl+V")});
    List1->setFont(uiFont);
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *palette = new MainPalette(m_ctx, central);
    palette->setIndicator(image1);
    pic1 = palette;
    pic1->setObjectName(QStringLiteral("pic1"));
    pic1->setAccessibleName(QStringLiteral("pic1"));
    pic1->hide();

    NS = new TagCheckBox(QStringLiteral("Nscape"), central);
    NS->setObjectName(QStringLiteral("NS"));
    NS->setAccessibleName(QStringLiteral("Nscape"));
    NS->hide();

    NewHtmlText = new QPlainTextEdit(central);
    NewHtmlText->setObjectName(QStringLiteral("NewHtmlText"));
    NewHtmlText->setPlainText(QString::fromLatin1(kNewHtmlText));
    NewHtmlText->hide();

    DiskNote = new ShownTextLabel(central);
    DiskNote->setObjectName(QStringLiteral("DiskNote"));
    DiskNote->setFont(uiFont);
    DiskNote->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE0; border: 1px solid gray; padding: 2px 6px; }"));
    DiskNote->hide();
    // Hides the note 8 seconds after the timer was last started; starting it again while the note
    // is up gives it a fresh 8 seconds.
    m_noteTimer = new QTimer(this);
    m_noteTimer->setSingleShot(true);
    m_noteTimer->setInterval(8000);
    connect(m_noteTimer, &QTimer::timeout, DiskNote, &QWidget::hide);

    // Not started here: ATRClick starts and stops it with the AutoPreView mark.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, &K7Qmain::Timer1Tick);
}

bool K7Qmain::Load()
{
    try {
        loadPaletteStep();                                    // the palette picture
        previewTitleStep();                                   // the preview on the title page
        lookUpBrowserStep();                                  // the external browser
        // The stored assistance mode; one outside 0..5 falls back to the default dictionary.
        int mode = Settings::read(*m_ctx.settings, Settings::asistMode);
        if (mode < 0 || mode > 5)
            mode = 1;
        mnAsistClick(mode);
        placeListform();                                      // the tag list beside the window
        RestoreFormPlacement(m_ctx, this, Settings::mainWindow); // the window's own placement
        // The drag switch.
        const bool drag = Settings::read(*m_ctx.settings, Settings::dragMode);
        drgmode->setChecked(drag);
        srcBox->setDragMode(drag ? SrcBox::Mode::Automatic : SrcBox::Mode::Manual);
        mnFollow->setChecked(Settings::read(*m_ctx.settings, Settings::followCaret));
        srcBox->setBackColor(m_ctx.DisplayColors.back);       // the editor's background
        m_recent.load(*m_ctx.settings);                       // the recent pages
        for (int i = 1; i <= 5; ++i)
            setRecentCaption(i);
        m_open->setClean(srcBox->text());                     // the snapshot of the empty text, unmodified
    } catch (...) {
        return false;
    }
    return true;
}

void K7Qmain::setRecentCaption(int i)
{
    mnrecent[i]->setText(QString::number(i) + QLatin1Char('-') + CompactPath(m_recent[i], 31));
}

// Reads the mode back from the check marks: with only mnAsist[3] checked the result is 3, with
// none it is 0. Should several be checked, the highest index wins.
int K7Qmain::assistMode() const
{
    int mode = 0;
    for (int i = 0; i < 6; ++i)
        if (mnAsist[i]->isChecked())
            mode = i;
    return mode;
}

void K7Qmain::showEvent(QShowEvent *e)
{
    // A Wayland compositor gives the keyboard to the window that appears
    // last and lets no program take it back: the preview, which otherwise
    // appears once its page has loaded, appears just before this window.
    // (On X11 it appears without taking the keyboard.)
    if (!e->spontaneous() && !m_shownOnce && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        if (QWidget *preview = m_windows.webformWin.data(); preview && !preview->isVisible())
            preview->show();
    }
    m_shownOnce = true;
    QMainWindow::showEvent(e);
}

bool K7Qmain::event(QEvent *e)
{
    if (e->type() == QEvent::Paint && m_firstPaint->seen())
        startupMark("main window painted");
    switch (e->type()) {
    case QEvent::WindowActivate:
        srcBox->setFocus();
        // Another program may have written the page meanwhile; any question
        // waits until the activation is done.
        QMetaObject::invokeMethod(this, &K7Qmain::checkPageOnDisk, Qt::QueuedConnection);
        break;
    case QEvent::WindowDeactivate:
        // A drop from outside is then handled by the program, not the control.
        srcBox->setDropMode(SrcBox::Mode::Manual);
        break;
    default:
        break;
    }
    return QMainWindow::event(e);
}

bool K7Qmain::confirmClose()
{
    if (!m_open->isModified())
        return true;
    switch (m_ctx.dialogs->msgBox(this, QStringLiteral("変更を保存しますか。"), Dialogs::YesNoCancel)) {
    case Dialogs::Yes:
        mnSaveClick();
        return !m_open->isModified();
    case Dialogs::No:
        // The user gives the changes up: no recovery copy either.
        discardRecovery();
        return true;
    default:
        return false;
    }
}

void K7Qmain::Command4Click()
{
    if (!confirmClose())
        return;
    // Tells closeEvent, which close() triggers at once, that the question is already answered;
    // without it the user would be asked twice.
    m_closeConfirmed = true;
    close();
}

// Ends the program, not just the window: an accepted close runs Unload, which stops the event
// loop. The flags are tested before confirmClose, so a close already agreed to, by Command4Click
// or at the session's end, goes through without a dialog.
void K7Qmain::closeEvent(QCloseEvent *e)
{
    // The close box and "終了" of the File menu ask as the button does.
    if (!m_closeConfirmed && !m_unloaded && !confirmClose()) {
        e->ignore();
        return;
    }
    m_closeConfirmed = true;
    Unload();
    e->accept();
}

bool K7Qmain::sessionEnding(bool mayAsk)
{
    if (m_unloaded || !m_open->isModified())
        return true;
    if (mayAsk) {
        if (!confirmClose())
            return false;
        m_closeConfirmed = true;
        return true;
    }
    // Nothing may be asked: the page stays as it is on disk, and the text
    // waits in the recovery copy for the next start.
    writeRecovery();
    m_closeConfirmed = true;
    return true;
}

// allowsInteraction() has to be called before any dialog appears, and release() gives up the turn
// once the answer is in, so that other programs can ask their users. Without interaction
// sessionEnding returns true in every case, so cancel() can only follow a refusal by confirmClose.
void K7Qmain::commitData(QSessionManager &manager)
{
    const bool mayAsk = manager.allowsInteraction();
    const bool ok = sessionEnding(mayAsk);
    if (mayAsk)
        manager.release();
    if (!ok)
        manager.cancel();
}

void K7Qmain::Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // The preview copy goes with the program.
    const QString preview = m_open->previewPath();
    if (!preview.isEmpty() && QFileInfo(preview).isFile())
        QFile::remove(preview);
    const int mode = assistMode();                            // the assistance mode to store
    SaveFormPlacement(m_ctx, this, Settings::mainWindow); // the placements of the windows
    saveWindowPlacements();
    SettingsStore &s = *m_ctx.settings;                       // font, drag switch, mode
    Settings::write(s, Settings::editorFont, srcBox->fontSize());
    Settings::write(s, Settings::dragMode, drgmode->isChecked());
    Settings::write(s, Settings::followCaret, mnFollow->isChecked());
    Settings::write(s, Settings::asistMode, mode);
    m_ctx.settings->sync();
    m_ctx.endProcess();                                       // no other window unloads
}

// The sizes must match the captions in createMenus index by index: index 2 is 11 in both. The
// actions form no exclusive group, so all marks are cleared and the chosen one is set. This also
// restores the mark when the item already checked is clicked, since Qt has just removed it.
void K7Qmain::mnFSClick(int index)
{
    static const int sizes[] = {8, 9, 11, 14};
    for (QAction *a : mnFS)
        a->setChecked(false);
    mnFS[index]->setChecked(true);
    srcBox->setFontSize(sizes[index]);
}

void K7Qmain::drgmodeClick()
{
    srcBox->setDragMode(drgmode->isChecked() ? SrcBox::Mode::Automatic : SrcBox::Mode::Manual);
}

// Starting leaves the first tick a full 10 seconds away; unchecking cancels the one still to come.
void K7Qmain::ATRClick()
{
    if (ATR->isChecked())
        Timer1->start();
    else
        Timer1->stop();
}

// file() drops the leading backslash and the ".exe" ending, so this looks for Lexmend in the
// program folder, in whatever letter case it is stored there.
void K7Qmain::mnDiceditClick()
{
    // A missing or broken Lexmend simply does not start.
    m_ctx.desktop->startProgram(m_ctx.file(QStringLiteral("\\Lexmend.exe")), {});
}

void K7Qmain::mnShelpClick()
{
    ShellOpen(m_ctx, this, m_ctx.file(QStringLiteral("\\QLhelp.htm")));
}

// The version information is the title page: "\title.htm" leads to Title.htm in the program folder
// when only that spelling exists.
void K7Qmain::mnAboutClick()
{
    ShellOpen(m_ctx, this, m_ctx.file(QStringLiteral("\\title.htm")));
}
