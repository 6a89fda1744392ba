#pragma once
#include <QString>

// First folder + "/" + n + name (n = 0, 1, ...) that names no existing file;
// empty when folder is not an existing folder.
QString FreeFileName(const QString &folder, const QString &name);
