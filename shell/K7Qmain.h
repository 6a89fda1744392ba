#pragma once
// The main window "Quillon Pad": the edit control, the bottom bar, the menu
// bar, and the face of the open page: RTFlabel and the title show the
// OpenPage (core/), which owns the page's whole state (EditFrg, Srcboxstr,
// the answers about other programs' changes); RecentPages owns the recent
// list. Features see the window only as a MainHost.
#include "core/FirstPaint.h"
#include "core/MainHost.h"
#include "platform/ShownTextLabel.h"
#include <QAction>
#include <optional>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <functional>

#include "core/OpenPage.h"
#include "core/RecentPages.h"

class Context;
struct FeatureWindows;
class QMenu;
class QMenuBar;
class QSessionManager;
class SrcBox;
struct PreviewHost;

// A label that reports clicks (RTFlabel, image1, Label1 of the preview).
class ClickLabel : public ShownTextLabel
{
    Q_OBJECT
public:
    using ShownTextLabel::ShownTextLabel;
signals:
    void clicked();
protected:
    void mousePressEvent(QMouseEvent *e) override;
};

// A check box carrying a tag text (NS).
class TagCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
    QString Tag;
};

// The width of List1 in twips: wide while it is read, a sliver otherwise.
inline constexpr double kList1WideTwips = 3400;
inline constexpr double kList1NarrowTwips = 250;

class K7Qmain : public QMainWindow, public MainHost
{
    Q_OBJECT
public:
    // windows: the run's feature windows, which the shell owns and which
    // outlive this window.
    K7Qmain(Context &ctx, FeatureWindows &windows);
    ~K7Qmain() override;

    // --- what features may use (MainHost) ---
    QWidget *widget() override { return this; }
    SrcBox *editor() override { return srcBox; }
    QString previewCopyPath() const override { return m_open->previewPath(); }
    // The index of the marked mnAsist entry (highest marked).
    int assistMode() const override;
    void refreshPreview() override { RrloadWab(); }
    void openPage(const QString &path) override { HtmFileOpen(path); }
    const FirstPaint &firstPaint() const override { return *m_firstPaint; }

    // Runs the load step; false when a step failed (later steps skipped).
    bool Load();
    // Steps of the start routine after the window is shown: the tag list,
    // the placement of the preview and font decoration windows.
    void startupAfterShow();

    Context &ctx() { return m_ctx; }

    // --- the page's state, owned by the open page and the recent list ---
    short EditFrg() const { return m_open->EditFrg(); }
    const QString &Srcboxstr() const { return m_open->Srcboxstr(); }
    const std::array<QString, 6> &RecentFiles() const { return m_recent.entries(); }
    // The external browser last started (0: none).
    qint64 NsId() const { return m_nsId; }
    // Pages longer than this many bytes go into the editor in slices.
    void setPageSliceBytes(int bytes) { m_pageSliceBytes = bytes; }

    // --- public operations ---
    void HtmFileOpen(const QString &path);
    void setNrecent();
    void RrloadWab();
    // Writes the control's text to path (safe write) as the open page's
    // bytes: in its encoding, unedited stretches as they were read; false
    // on failure.
    bool WritePageFile(const QString &path, SrcBox *box, QString *error = nullptr);
    // The page last opened ("" before any) and its file as last read or saved.
    QString pagePath() const { return m_open->path(); }
    const PageText &page() const { return m_open->text(); }
    // The open page as a whole (its state, preview copy, file on disk).
    OpenPage &currentPage() { return *m_open; }
    // Compares the page file with the file as last read or written here and
    // acts on a change by another program: reads it again when the text is
    // unedited, asks when it is edited, says so when the page is gone.
    void checkPageOnDisk();

    // Asks "変更を保存しますか。" (Yes / No / Cancel) when the text is
    // modified; true when the window may close. Yes saves through Save As.
    bool confirmClose();
    // The desktop session ends. With mayAsk, asks as closing does and
    // returns false when the user keeps the window open; without, saves
    // nothing and keeps the unsaved text in a recovery copy.
    bool sessionEnding(bool mayAsk);
    // At a start without a page: offers the newest recovery copy, if any.
    void offerRecoveryAtStart();

    // --- menu handlers reachable from tests and other windows ---
    void mnAsistClick(int index);
    void mnFSClick(int index);
    void drgmodeClick();
    void ATRClick();
    void mnNsClick();
    void Command4Click();
    void Command2Click();      // overwrite save
    void mnOpenClick();        // open dialog
    void mnFnewClick();        // new page
    void mnSaveClick();        // Save As
    void mnrecentClick(int i);
    void mncoldspClick();
    void mnDiceditClick();
    void mnShelpClick();
    void mnAboutClick();
    void SrcBoxChange();       // the Change event of SrcBox
    void Timer1Tick();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void createControls();
    // The menu bar, one setup function per menu (K7Qmenus.cpp).
    void createMenus();
    QAction *menuItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key = QKeySequence());
    void createFileMenu(QMenuBar *bar);
    void createEditMenu(QMenuBar *bar);
    void createInsertMenu(QMenuBar *bar);
    void createViewMenu(QMenuBar *bar);
    void createDoingMenu(QMenuBar *bar);
    void createHelpMenu(QMenuBar *bar);
    void layoutControls();
    void enforceMinimumSize();
    bool eventFilter(QObject *o, QEvent *e) override;
    void Unload();
    void setRecentCaption(int i);
    // Links to the features built below the shell, and the behaviour of
    // the window's own keys and List1 (K7Qwiring.cpp).
    void wireSubsystems();
    void installWindowKeys();
    void installList1();
    void loadPaletteStep();
    void navigatePreview(const QString &path);
    void previewTitleStep();     // the preview created and sent to the title page
    void lookUpBrowserStep();
    void placeListform();
    void srcValdt();
    // Writes the preview copy in place. It is scratch, rewritten at every
    // preview and removed at the end, so it goes without the syncs that
    // make a page durable: on a small page they took most of F5's own time.
    // False with the system's reason in error when it could not be written.
    static bool writeScratchFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
    void saveWindowPlacements();  // the preview and font decoration windows
    PreviewHost previewHost();

    void reportSaveFailure(const QString &path, const QString &reason);
    // Puts the file's bytes into the editor (a large page in slices) and
    // returns the page as read; an unreadable file gives an empty page.
    PageText loadPageFile(const QByteArray &bytes);
    // RTFlabel and the window title from the open page.
    void showPage();
    // The page file changed on disk into bytes: they replace the editor's
    // text as one edit that undo takes back.
    void reloadPage(const QByteArray &bytes, const DiskIdentity &identity);
    // Right before the page file is written: true when it may be, asking
    // first when another program changed or removed it.
    bool mayWritePage();
    // A short note over the editor's foot that goes by itself.
    void showNote(const QString &text);
    void commitData(QSessionManager &manager);
    // Recovery copies of the unsaved text.
    void scheduleRecovery();
    void writeRecovery();
    void discardRecovery();
    void offerRecovery(const QString &page);

    // --- controls (features see the editor through MainHost) ---
    SrcBox *srcBox = nullptr;          // SrcBox
    QFrame *Frame1 = nullptr;
    QLabel *Label2 = nullptr;
    ClickLabel *image1 = nullptr;
    ClickLabel *RTFlabel = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command4 = nullptr;
    QListWidget *List1 = nullptr;
    QLabel *pic1 = nullptr;            // palette picture (colour picker installs its widget here)
    TagCheckBox *NS = nullptr;
    QPlainTextEdit *NewHtmlText = nullptr;
    QTimer *Timer1 = nullptr;
    QLabel *DiskNote = nullptr;        // notes on the page file, over the editor
    QTimer *m_noteTimer = nullptr;

    // --- menu items ---
    QAction *mnOpen, *mnFnew, *mnSave, *mnEnd;
    std::array<QAction *, 6> mnrecent{};     // 1..5 used
    QAction *mnuEditCut, *mnuEditCopy, *mnuEditPaste, *mnuEditDSelectAll, *mnuEditUndo, *mnSerch;
    QAction *mnTable, *mnTxtBox, *mnColPic, *mnFont, *tatefrm;
    QAction *ShowV, *ShowH, *ShowZ, *mncoldsp, *mnSetting;
    std::array<QAction *, 4> mnFS{};
    QAction *drgmode, *ATR, *mnNs, *mnDicedit;
    QAction *mnFollow;                       // the preview follows the caret
    std::array<QAction *, 6> mnAsist{};
    QAction *mnShelp, *mnAbout;

    OpenPage *m_open = nullptr;
    RecentPages m_recent;
    qint64 m_nsId = 0;
    int m_pageSliceBytes = 1 << 20;
    bool m_checkingDisk = false;
    bool m_closeConfirmed = false;
    bool m_shownOnce = false;        // the first show places the preview first on Wayland
    FirstPaint *m_firstPaint = nullptr;
    bool m_fontFormDue = false;      // made once the main window is painted
    void makeFontForm();

    Context &m_ctx;
    FeatureWindows &m_windows;
    bool m_unloaded = false;
    QString m_dialogDir;          // the file dialog's initial directory
};
