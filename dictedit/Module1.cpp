/*
 * Passes both calls on to DictFiles; the read adds Reader::Lexmend, while the write hands its
 * arguments and result through unchanged.
 */
#include "dictedit/Module1.h"

#include "assist/DictFiles.h"

namespace Module1 {

QString IniGetString(const QString &section, const QString &key, const QString &file)
{
    return DictFiles::IniGetString(section, key, file, DictFiles::Reader::Lexmend);
}

bool IniPutString(const QString &section, const QString &key, const QString &value, const QString &file,
                  QString *error)
{
    return DictFiles::IniPutString(section, key, value, file, error);
}

}
