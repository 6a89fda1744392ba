#pragma once
// Desktop services. Virtual so that tests can record calls; the real
// implementation starts programs with argument lists, never through a shell.
#include <QString>
#include <QStringList>

class QWidget;

// One top-level window as the window system lists it.
struct CaptionedWindow
{
    QString id;
    QString caption;
    bool ours = false;     // a window of this process
};

// The window that activation by caption takes, or "" when none: our own
// windows are left out; then, comparing without regard to case, a caption
// equal to title wins over one that is title followed by a browser's suffix
// (" - Mozilla Firefox", " — Netscape"), which wins over one that merely
// begins with title. The first of equals.
QString ChooseWindowByCaption(const QList<CaptionedWindow> &windows, const QString &title);

class Desktop
{
public:
    virtual ~Desktop() = default;

    // Hands a document to the desktop's default handler. Returns a number
    // above 32 on success (as the platform's launcher did), 2 otherwise.
    virtual int shellOpen(QWidget *owner, const QString &path);
    // Starts a program as a separate process; false when it cannot start.
    virtual bool startProgram(const QString &program, const QStringList &args);
    // The same, giving the new process's id (the task id); 0 when it cannot
    // start.
    virtual qint64 startProgramId(const QString &program, const QStringList &args);
    // Activates the top-level window of another program whose caption is
    // title (see ChooseWindowByCaption). A minimised window counts and is
    // restored. False when none matches, the title is empty, or there is no
    // X display (xdotool). Windows of this process are never chosen, so the
    // keys sent next cannot reach our own editor.
    virtual bool activateWindow(const QString &title);
    // Sends keystrokes in the "^z^r" notation to the active window: "^" Ctrl,
    // "+" Shift, "%" Alt before a letter or digit. False (nothing sent) for
    // any other character.
    virtual bool sendKeys(const QString &keys);

    virtual QString clipboardText() const;
    virtual void setClipboardText(const QString &text);
    virtual QStringList fontFamilies() const;
};
