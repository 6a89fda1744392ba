/*
 * Unsaved page text is stored in one file per page, named by a hash of the page path, so a later
 * write for the same path replaces the earlier copy. The writer puts a header before the text, and
 * the reader accepts only files with that header. Lookups by page or by age both go through that
 * reader.
 */
#include "platform/Recovery.h"

#include "platform/SafeWrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

const QByteArray kMagic = QByteArrayLiteral("QuillonRecovery 1\n");

} // namespace

namespace Recovery {

QString defaultFolder()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Quillon/recovery");
}

QString fileFor(const QString &folder, const QString &pagePath)
{
    // Hashing turns a path of any length, slashes included, into a fixed-length file name; the
    // path itself is kept in the header.
    const QByteArray id = QCryptographicHash::hash(pagePath.toUtf8(), QCryptographicHash::Sha1).toHex();
    return folder + QLatin1Char('/') + QString::fromLatin1(id) + QStringLiteral(".rec");
}

bool write(const QString &folder, const QString &pagePath, const QString &text)
{
    if (!QDir().mkpath(folder))
        return false;
    QByteArray bytes = kMagic + pagePath.toUtf8() + '\n';
    // For path "/a" and text "hi", head is 18 + 2 + 1 = 21 and the file is 25 bytes.
    const qsizetype head = bytes.size();
    bytes.resize(head + text.size() * 2);
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data() + head);
    return SafeWrite::writeFile(fileFor(folder, pagePath), bytes);
}

std::optional<Entry> read(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith(kMagic))
        return std::nullopt;
    const qsizetype eol = bytes.indexOf('\n', kMagic.size());
    // An odd remainder cannot be whole UTF-16 units. No remainder is valid and gives an empty
    // text.
    if (eol < 0 || (bytes.size() - eol - 1) % 2 != 0)
        return std::nullopt;
    Entry e;
    e.file = file;
    e.pagePath = QString::fromUtf8(bytes.mid(kMagic.size(), eol - kMagic.size()));
    const qsizetype units = (bytes.size() - eol - 1) / 2;
    e.text.resize(units);
    qFromLittleEndian<quint16>(bytes.constData() + eol + 1, units, e.text.data());
    e.written = QFileInfo(file).lastModified();
    return e;
}

std::optional<Entry> find(const QString &folder, const QString &pagePath)
{
    auto e = read(fileFor(folder, pagePath));
    // The name is only a hash, so the stored path must match too.
    if (e && e->pagePath != pagePath)
        return std::nullopt;
    return e;
}

std::optional<Entry> newest(const QString &folder)
{
    std::optional<Entry> best;
    // Sorted newest first, so the first file that parses wins and unreadable ones are passed over.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.rec")}, QDir::Files, QDir::Time);
    for (const QFileInfo &fi : files) {
        if (auto e = read(fi.absoluteFilePath()))
            return e;
    }
    return best;
}

void remove(const QString &folder, const QString &pagePath)
{
    QFile::remove(fileFor(folder, pagePath));
}

} // namespace Recovery
