/*
 * Looks up one value in a per-user initialization file, parsing it afresh on each call and
 * returning "err" for every failure.
 */
#include "platform/Registry.h"

#include "platform/Codec.h"
#include "platform/PrivateProfile.h"

#include <QDir>
#include <QStandardPaths>

namespace Registry {
QString defaultFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Quillon/registry.ini");
}
}

QString RegGetString(const QString &registryFile, const QString &keyPath, const QString &valueName)
{
    static const QString err = QStringLiteral("err");
    constexpr int queryBuffer = 1024;
    QByteArray bytes;
    if (!PrivateProfile::readFile(registryFile, &bytes))
        return err;
    const PrivateProfile::Document doc(bytes);
    // The limit below is one more than the file's size, so a 500-byte file allows 500 value bytes
    // and nothing is cut.
    QString value;
    // Read in full first: a value too long for the query buffer is a failed
    // query, not a shortened value.
    if (!doc.lookup(keyPath, valueName, &value, bytes.size() + 1))
        return err;
    // The added 1 is the terminating NUL: 1023 encoded bytes pass, 1024 fail.
    if (Codec::encodedLength(value) + 1 > queryBuffer)
        return err;
    return value;
}

QString RegGetString(const QString &keyPath, const QString &valueName)
{
    return RegGetString(Registry::defaultFile(), keyPath, valueName);
}
