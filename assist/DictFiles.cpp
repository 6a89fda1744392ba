/*
 * Reads and writes the dictionary files: tag lists as plain lines, attribute and value lists as
 * numbered keys in initialization-file sections. Nothing is cached: each reader loads its file
 * again and turns a failed read into missing text or an empty list. The name list is the one piece
 * of state carried between saves; the caller holds it and saveSectionList updates it. List saves
 * and the case conversion build the whole contents in memory and write once at the end.
 */
#include "assist/DictFiles.h"

#include "platform/Codec.h"
#include "platform/PrivateProfile.h"
#include "platform/SafeWrite.h"
#include "platform/Vb.h"

#include <QFileInfo>
#include <cmath>

namespace DictFiles {

namespace {

QString missingText(Reader reader)
{
    return reader == Reader::Quillon ? noEnt() : QString();
}

PrivateProfile::Document load(const QString &file)
{
    // The result of the read is dropped, so a missing file and an unreadable one look alike to the
    // readers. saveSectionList must tell them apart and therefore reads for itself.
    QByteArray bytes;
    PrivateProfile::readFile(file, &bytes);
    return PrivateProfile::Document(bytes);
}

// Lines of a byte string: CR LF, CR and LF end a line (all three are below
// 0x40, never a trail byte); a last line without a line end counts.
QList<QByteArray> splitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    // Stops at the end of the bytes, so a final line end adds no empty entry: "a\r\n" is one line,
    // "a\r\n\r\n" is two, the second empty.
    while (start < n) {
        qsizetype i = start;
        while (i < n && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        lines.append(bytes.mid(start, i - start));
        // Steps onto the LF of a CR LF pair so that the pair ends one line; without this, "a\r\nb"
        // would give an empty entry between "a" and "b".
        if (i < n && bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return lines;
}

int countOf(const PrivateProfile::Document &doc, const QString &section, Reader reader)
{
    const double v = Vb::Val(doc.getString(section, QStringLiteral("mem"), missingText(reader), PrivateProfile::WholeValue));
    // Written as a negation so that a NaN would count as 0 too; "0.5" also gives 0, while "12.7"
    // gives 12 below.
    if (!(v >= 1))
        return 0;
    // Compared while still a double: converting a value too large for int, such as 1e10, would be
    // undefined.
    if (v >= MaxEntries)
        return MaxEntries;
    return int(std::floor(v));
}

QByteArray convertLine(const QByteArray &line, bool upper)
{
    const QString text = Codec::decode(line);
    const QString converted = upper ? text.toUpper() : text.toLower();
    if (converted == text)
        return line;
    // Only the characters that change are encoded anew; the others keep their
    // bytes (code page 932 has characters with two byte forms).
    QByteArray out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size();) {
        const int len = PrivateProfile::charLength(line, i);
        const QByteArray chunk = line.mid(i, len);
        // charLength keeps a two-byte character in one chunk, so a trail byte that looks like a
        // letter is left alone: in 0x83 0x41 the second byte is not taken for "A".
        if (len == 1 && static_cast<unsigned char>(chunk[0]) < 0x80) {
            const char c = chunk[0];
            if (upper && c >= 'a' && c <= 'z')
                out += char(c - 'a' + 'A');
            else if (!upper && c >= 'A' && c <= 'Z')
                out += char(c - 'A' + 'a');
            else
                out += c;
        } else {
            const QString ch = Codec::decode(chunk);
            const QString conv = upper ? ch.toUpper() : ch.toLower();
            out += conv == ch ? chunk : Codec::encode(conv);
        }
        i += len;
    }
    return out;
}

} // namespace

QString tagFileName(int mode)
{
    return mode >= 1 && mode <= 5 ? QStringLiteral("\\Tag%1.dat").arg(mode) : QString();
}

QString attributeFileName(int mode)
{
    return mode >= 1 && mode <= 5 ? QStringLiteral("\\Tagprop%1.dat").arg(mode) : QString();
}

QString valueFileName(int mode)
{
    return mode >= 1 && mode <= 5 ? QStringLiteral("\\PrpValue%1.dat").arg(mode) : QString();
}

QStringList allFileNames()
{
    QStringList names;
    for (int mode = 1; mode <= 5; ++mode)
        for (const QString &n : {tagFileName(mode), attributeFileName(mode), valueFileName(mode)})
            names << n.mid(1);
    return names;
}

QString joinFolder(const QString &folder, const QString &name)
{
    QString n = name;
    while (n.startsWith(QLatin1Char('\\')) || n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    if (n.isEmpty())
        return folder;
    return folder + QLatin1Char('/') + n;
}

// Loads and parses the file for one value. To read a whole list, use readSectionList, which does
// so once.
QString IniGetString(const QString &section, const QString &key, const QString &file, Reader reader)
{
    return load(file).getString(section, key, missingText(reader), PrivateProfile::WholeValue);
}

bool IniPutString(const QString &section, const QString &key, const QString &value, const QString &file,
                  QString *error)
{
    return PrivateProfile::writeString(section, key, value, file, error);
}

QStringList readTagList(const QString &file)
{
    QByteArray bytes;
    PrivateProfile::readFile(file, &bytes);
    QStringList entries;
    const QList<QByteArray> lines = splitLines(bytes);
    entries.reserve(lines.size());
    for (const QByteArray &l : lines)
        entries.append(Codec::decode(l));
    return entries;
}

// A count from here and entries from a later readSectionEntries call come from two reads, between
// which the file may have been replaced.
int readSectionCount(const QString &section, const QString &file, Reader reader)
{
    return countOf(load(file), section, reader);
}

QStringList readSectionEntries(const QString &section, int count, const QString &file, Reader reader)
{
    const PrivateProfile::Document doc = load(file);
    QStringList entries;
    // The count comes from the caller, so it is bounded here as well: -3 gives an empty list,
    // 100000 gives MaxEntries entries.
    count = qBound(0, count, MaxEntries);
    entries.reserve(count);
    for (int i = 1; i <= count; ++i)
        entries.append(doc.getString(section, QString::number(i), missingText(reader), PrivateProfile::WholeValue));
    return entries;
}

QStringList readSectionList(const QString &section, const QString &file, Reader reader)
{
    // One snapshot for count and entries: a file that another program
    // replaces meanwhile never mixes two versions in one list.
    const PrivateProfile::Document doc = load(file);
    const int count = countOf(doc, section, reader);
    QStringList entries;
    entries.reserve(count);
    for (int i = 1; i <= count; ++i)
        entries.append(doc.getString(section, QString::number(i), missingText(reader), PrivateProfile::WholeValue));
    return entries;
}

QString readNameList(const QString &file, Reader reader)
{
    return IniGetString(QStringLiteral("main"), QStringLiteral("propsstr"), file, reader);
}

bool nameListContains(const QString &list, const QString &name)
{
    // QString::contains finds an empty string even in an empty one, so the empty name needs its
    // own answer.
    if (name.isEmpty())
        return !list.isEmpty();
    return list.contains(name, Qt::CaseInsensitive);
}

bool saveTagList(const QString &file, const QStringList &entries, QString *error)
{
    QByteArray out;
    for (const QString &e : entries) {
        QByteArray b = Codec::encode(e);
        // Searching the encoded bytes is sound because no trail byte is as low as CR or LF. An
        // entry "a\nb" is saved as "a"; left whole, readTagList would return it as two entries.
        for (qsizetype i = 0; i < b.size(); ++i) {
            if (b[i] == '\r' || b[i] == '\n') {
                b.truncate(i);
                break;
            }
        }
        out += b;
        out += "\r\n";
    }
    return SafeWrite::writeFile(file, out, error);
}

bool saveSectionList(const QString &file, QString &nameList, const QString &section, const QStringList &entries,
                     QString *error)
{
    if (!nameListContains(nameList, section))
        nameList += QLatin1Char('.') + section;
    // Runs after the append, so saving an empty list for a new section leaves no name behind: with
    // ".A" and section "B" the list becomes ".A.B", then ".A" again.
    if (entries.isEmpty())
        nameList.remove(QLatin1Char('.') + section, Qt::CaseSensitive);

    QByteArray bytes;
    // A missing file goes on as an empty document and is created by the save. One that exists but
    // cannot be read must stop here, or the write would replace it with this section alone and
    // lose the others.
    if (!PrivateProfile::readFile(file, &bytes) && QFileInfo::exists(file)) {
        if (error)
            *error = QStringLiteral("cannot read ") + file;
        return false;
    }
    PrivateProfile::Document doc(bytes);
    bool ok = doc.setString(QStringLiteral("main"), QStringLiteral("propsstr"), nameList)
              && doc.setString(section, QStringLiteral("mem"), QString::number(entries.size()));
    // Keys count from 1, as the readers expect. Going from five entries to three leaves "4" and
    // "5" in the file, but "mem" is then 3 and readSectionList stops there.
    for (int i = 0; ok && i < entries.size(); ++i)
        ok = doc.setString(section, QString::number(i + 1), entries[i]);
    // A refused name has changed only the document in memory; the file has not been touched yet.
    if (!ok) {
        if (error)
            *error = QStringLiteral("invalid section name");
        return false;
    }
    return PrivateProfile::writeDocument(doc, file, error);
}

bool convertCase(const QString &file, bool upper, QString *error)
{
    QByteArray bytes;
    if (!PrivateProfile::readFile(file, &bytes)) {
        if (QFileInfo::exists(file)) {
            if (error)
                *error = QStringLiteral("cannot read ") + file;
            return false;
        }
        return true;
    }
    QByteArray out;
    out.reserve(bytes.size() + 64);
    for (const QByteArray &line : splitLines(bytes)) {
        out += convertLine(line, upper);
        out += "\r\n";
    }
    // The comparison includes line ends, so a file with lone LFs is rewritten even when no letter
    // changes, while one already converted is not written again.
    if (out == bytes)
        return true;
    return SafeWrite::writeFile(file, out, error);
}

}
