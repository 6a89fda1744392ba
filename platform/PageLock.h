#pragma once
// A mark that a page is open in a running Quillon of this user: an flock()
// on a small file named after the page in the per-user runtime folder. The
// kernel drops the lock with the process, so a program that is killed
// leaves no lock behind (the empty file it may leave locks nothing).
#include <QString>

class PageLock
{
public:
    PageLock() = default;
    ~PageLock() { release(); }
    PageLock(const PageLock &) = delete;
    PageLock &operator=(const PageLock &) = delete;

    // $XDG_RUNTIME_DIR/Quillon/pages, or Qt's runtime folder without it.
    static QString defaultFolder();

    enum class Result { Taken, HeldElsewhere, Unavailable };
    // Releases any lock held, then locks page in folder. HeldElsewhere:
    // another process (or another PageLock) holds it; Unavailable: the folder
    // or the file could not be made (then nothing is known either way).
    Result take(const QString &folder, const QString &page);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    QString m_file;
};
