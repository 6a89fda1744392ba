#pragma once
// Lexmend's initialization-file routines: the shared dictionary code with
// Lexmend's reader, for which anything missing reads as "".
#include <QString>

namespace Module1 {
// The whole value, or "" when the file, section or key is missing.
QString IniGetString(const QString &section, const QString &key, const QString &file);
// False when the value could not be written; the file is then unchanged.
bool IniPutString(const QString &section, const QString &key, const QString &value, const QString &file,
                  QString *error = nullptr);
}
