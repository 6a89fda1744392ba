#pragma once
// The page open in the main window, the one owner of its state: where it
// is, its bytes and text as read or last written, its preview copy, its
// state, whether the text was edited since (EditFrg) and the text as last
// opened or saved (Srcboxstr), the timer of its recovery copy, what the
// page file looked like on disk when this window last read or wrote it, and
// the user's answers about other programs' changes to it. The main window
// shows it (RTFlabel, the title) and asks the user; it keeps no page state.
#include "platform/PageLock.h"
#include "platform/PageText.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

// A page file as found on disk. Without a hash only its metadata is known.
struct DiskIdentity
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 mtimeNs = 0;
    QByteArray hash;

    // The metadata of path now (no hash); exists is false when there is none.
    static DiskIdentity of(const QString &path);
    static QByteArray hashOf(const QByteArray &bytes);
    bool sameMetadata(const DiskIdentity &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size && mtimeNs == o.mtimeNs;
    }
    // The same bytes (as far as the hashes tell).
    bool sameBytes(const DiskIdentity &o) const { return size == o.size && !hash.isEmpty() && hash == o.hash; }
};

// Reads a whole file with the identity of what was read (taken from the
// open file, so a file renamed over the path meanwhile cannot mix in).
bool readPageFile(const QString &path, QByteArray &bytes, DiskIdentity &identity);

class OpenPage : public QObject
{
    Q_OBJECT
public:
    // None: no page; Loading: a page is going into the editor; New: a new
    // page is being made from typed text; Open: the page is in the editor.
    enum class State { None, Loading, New, Open };

    explicit OpenPage(QObject *parent = nullptr);
    ~OpenPage() override;

    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Open; }
    const QString &path() const { return m_path; }
    // "vanttmp" + the page's name beside it; empty while none is open.
    QString previewPath() const { return isOpen() ? m_previewPath : QString(); }
    // The preview copy of the page last open, whatever the state now (the
    // file to remove when another page is opened).
    const QString &previewFile() const { return m_previewPath; }
    static QString previewPathFor(const QString &page);
    const PageText &text() const { return m_text; }
    QTimer *recoveryTimer() const { return m_recoveryTimer; }

    // No page any more: the watch ends and the lock goes.
    void close();
    void beginLoading() { m_state = State::Loading; }
    void beginNew() { m_state = State::New; }
    // A New that came to nothing.
    void abandonNew();
    // The page at path is in the editor as text, read as identity.
    // lockFolder: where pages open in this user's programs are marked.
    void opened(const QString &path, const PageText &text, const DiskIdentity &identity, const QString &lockFolder);
    // The page's bytes for the editor's text (the last answer is kept: a
    // save writes the bytes the preview copy just got).
    QByteArray bytesFor(const QString &text);
    // bytes (made by bytesFor(text)) now stand in the page file.
    void saved(const QString &text, const QByteArray &bytes);
    // The page was read again as text from the file as identity.
    void reloaded(const PageText &text, const DiskIdentity &identity);

    // EditFrg: 0 while the editor holds the text as last opened, read again
    // or saved; -1 once it was edited since (or the page file went away).
    short EditFrg() const { return m_editFrg; }
    bool isModified() const { return m_editFrg != 0; }
    void setEditFrg(short value) { m_editFrg = value; }
    // Srcboxstr: the editor's text as last opened, read again or saved.
    const QString &Srcboxstr() const { return m_srcboxstr; }
    // The editor's text now is the page's as on disk: the snapshot, and
    // nothing edited.
    void setClean(const QString &text)
    {
        m_srcboxstr = text;
        m_editFrg = 0;
    }

    // The window's title and RTFlabel's caption and tool tip for the page.
    QString windowTitle() const;
    QString caption() const;
    QString toolTip() const;

    // Another Quillon of this user had the page open when it was opened here.
    bool openElsewhere() const { return m_openElsewhere; }

    enum class Disk { Same, Changed, Gone };
    // The page file now against the file as last read or written. Changed
    // gives the file's bytes and identity now. A file whose metadata alone
    // changed (touch, or the same bytes written again) is Same, and is
    // remembered as it is now so that it is not read again.
    Disk checkDisk(QByteArray *bytes = nullptr, DiskIdentity *now = nullptr);
    // What the page file was when last read or written here.
    const DiskIdentity &identity() const { return m_identity; }

    // The user's answers about other programs' changes. Each holds for the
    // file as it was when asked, until the page file is as this window last
    // read or wrote it again (opened, saved: all go; read again: the
    // answers about a changed file go).
    // "Keep editing" over the file now.
    bool keptOver(const DiskIdentity &now) const { return now.sameBytes(m_keptOver); }
    void keepOver(const DiskIdentity &now) { m_keptOver = now; }
    // A save may write over the file now.
    bool overwriteAllowed(const DiskIdentity &now) const { return now.sameBytes(m_overwriteAllowed); }
    void allowOverwrite(const DiskIdentity &now) { m_overwriteAllowed = now; }
    // A save may write the page anew while it is gone.
    bool recreateAllowed() const { return m_recreateAllowed; }
    void allowRecreate() { m_recreateAllowed = true; }
    // A page gone is told once, after it stayed gone a moment: suspected
    // first, noticed (and told) once it still is.
    enum class Gone { NotYet, Suspected, Noticed };
    Gone gone() const { return m_gone; }
    void setGone(Gone g) { m_gone = g; }
    void forgetAnswers();

    // Watches the page file and its folder again (a file replaced by a
    // rename is a new file, whose watch must be made anew).
    void rewatch();

signals:
    // The page file or its folder changed on disk: someone may have changed
    // the page. Reported once after a burst of changes.
    void diskMayHaveChanged();

private:
    State m_state = State::None;
    QString m_path;
    QString m_previewPath;
    PageText m_text;
    DiskIdentity m_identity;
    struct {
        bool valid = false;
        QString text;
        QByteArray bytes;
    } m_bytesCache;
    QTimer *m_recoveryTimer = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_settle = nullptr;
    PageLock m_lock;
    bool m_openElsewhere = false;
    short m_editFrg = 0;
    QString m_srcboxstr;
    DiskIdentity m_keptOver;
    DiskIdentity m_overwriteAllowed;
    bool m_recreateAllowed = false;
    Gone m_gone = Gone::NotYet;
};
