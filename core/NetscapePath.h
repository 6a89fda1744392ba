#pragma once
#include <QString>

// The external browser's program: the registry's "Install Directory" of
// "Software\\Netscape\\Netscape Navigator\\Main" + "/Program/netscape.exe",
// when that file exists; "" otherwise. The registry file defaults to the
// running user's.
QString GetNetscapePath(const QString &registryFile);
QString GetNetscapePath();
