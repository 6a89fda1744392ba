#pragma once
// Writes that never leave a file truncated or empty: the bytes go to a
// temporary file in the target's folder, every write and the flush are
// checked, and only then is the temporary renamed over the target.
// A symbolic link is written through to its target; the target's
// permissions are kept. On failure the target is untouched and error
// holds the system's reason. The one exception: when the folder cannot be
// synced after the rename, the new bytes may already stand in the target,
// but they are not known to be on disk, and that is reported as a failure.
//
// Where the file system allows, the temporary has no name until its bytes
// are safe (O_TMPFILE), so a save that is killed leaves nothing behind.
// Elsewhere it is a hidden ".<name>.tmp<digits>"; a save holds a lock on its
// temporary until the rename, and each save first removes the temporaries of
// the same file that no running save holds.
#include <QByteArray>
#include <QString>

namespace SafeWrite {
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
bool copyFile(const QString &from, const QString &to, QString *error = nullptr);

// A file-size limit (ulimit -f) then fails a write with EFBIG, which the
// ordinary failure path reports, instead of ending the process with
// SIGXFSZ. Both programs call it first thing.
void ignoreFileSizeSignal();
}
