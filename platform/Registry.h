#pragma once
// The current user's registry, as far as Quillon reads it: one small
// initialization file per user, one section per key path, one key per value.
//
//   $XDG_CONFIG_HOME/Quillon/registry.ini  (usually ~/.config/Quillon/registry.ini)
//
//   [Software\Netscape\Netscape Navigator\Main]
//   Install Directory=/opt/mybrowser
//
// The file is read with the private-profile reader (Shift_JIS bytes; names
// without regard to case). Quillon never writes it.
#include <QString>

namespace Registry {
// The running user's registry file (XDG_CONFIG_HOME, else ~/.config).
QString defaultFile();
}

// The text value valueName of the key keyPath in registryFile, up to its
// first NUL. "err" when the file, the key or the value is missing, or when
// the value would not fit a 1024-byte buffer (1023 Shift_JIS bytes and the
// terminating NUL).
QString RegGetString(const QString &registryFile, const QString &keyPath, const QString &valueName);
// The same in the running user's registry file.
QString RegGetString(const QString &keyPath, const QString &valueName);
