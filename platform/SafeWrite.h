#pragma once
// Writes that never leave a file truncated or empty: the bytes go to a
// temporary file in the target's folder, every write and the flush are
// checked, and only then is the temporary renamed over the target.
// A symbolic link is written through to its target; the target's
// permissions are kept. On failure the target is untouched and error
// holds the system's reason.
#include <QByteArray>
#include <QString>

namespace SafeWrite {
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
bool copyFile(const QString &from, const QString &to, QString *error = nullptr);
}
