/*
 * Settings in INI form are looked up and changed as raw bytes, so that lines left alone are
 * written back exactly. Document splits a file into a preamble and sections and indexes the folded
 * names; lookup and setString go through that index, and bytes joins the lines again. The free
 * getString and writeString each read the file and build a Document for that one call, so nothing
 * is cached in between. Names from callers and from the file get the same trimming and folding,
 * which is what lets them meet.
 */
#include "platform/PrivateProfile.h"

#include "platform/Codec.h"
#include "platform/SafeWrite.h"

#include <QFile>
#include <QFileInfo>

namespace PrivateProfile {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Blanks are all below 0x40, so they are never the trail byte of a
// double-byte character and can be trimmed byte by byte.
QByteArray trimBytes(const QByteArray &b)
{
    qsizetype s = 0, e = b.size();
    while (s < e && isBlank(b[s]))
        ++s;
    while (e > s && isBlank(b[e - 1]))
        --e;
    return b.mid(s, e - s);
}

QString foldBytes(const QByteArray &name)
{
    return Codec::decode(name).toCaseFolded();
}

// Name of a section header line, or false when the line is not one.
bool headerName(const QByteArray &trimmed, QByteArray *name)
{
    if (trimmed.isEmpty() || trimmed[0] != '[')
        return false;
    // The last ']' closes the name, so "[a]b]" names "a]b" and whatever follows it is ignored.
    // Stepping by whole characters matters because 0x5D can also be a trail byte.
    qsizetype last = -1;
    for (qsizetype i = 1; i < trimmed.size(); i += charLength(trimmed, i)) {
        if (trimmed[i] == ']')
            last = i;
    }
    if (last < 0)
        return false;
    *name = trimBytes(trimmed.mid(1, last - 1));
    return true;
}

// "=" (0x3D) is never a trail byte, so the first one is found byte by byte.
bool keyName(const QByteArray &trimmed, QByteArray *key)
{
    const qsizetype eq = trimmed.indexOf('=');
    if (eq < 0)
        return false;
    *key = trimBytes(trimmed.left(eq));
    return true;
}

// True when the last character of a name is a byte that did not decode
// (always 0x80 or above), which could pair with the byte written after it.
bool endsInUndecodableByte(const QByteArray &name)
{
    if (name.isEmpty() || static_cast<unsigned char>(name.back()) < 0x80)
        return false;
    const QString text = Codec::decode(name);
    const char16_t last = text.isEmpty() ? 0 : text.back().unicode();
    return last >= 0xDC80 && last <= 0xDCFF;
}

// A stored line cannot hold a break, and lookup ends a value at a NUL, so the value is kept only
// up to the first of these.
QByteArray cutAtBreak(QByteArray b)
{
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (b[i] == '\r' || b[i] == '\n' || b[i] == '\0')
            return b.left(i);
    }
    return b;
}

} // namespace

// i must lie within sjis. The result is at least 1, so loops that step by it come to an end. 0x83
// 0x5D is one character of 2 bytes, not a ']'; a lead byte at the end or before an unfit trail
// counts as 1.
int charLength(const QByteArray &sjis, qsizetype i)
{
    const auto lead = static_cast<unsigned char>(sjis[i]);
    const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    if (!isLead || i + 1 >= sjis.size())
        return 1;
    const auto trail = static_cast<unsigned char>(sjis[i + 1]);
    const bool isTrail = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
    return isTrail ? 2 : 1;
}

// Cuts between characters: with maxBytes 3, the bytes 82 A0 82 A2 give 82 A0, as the second
// character would need a fourth byte.
QByteArray cutBytes(const QByteArray &sjis, int maxBytes)
{
    if (maxBytes <= 0)
        return QByteArray();
    if (sjis.size() <= maxBytes)
        return sjis;
    qsizetype i = 0;
    while (i < sjis.size()) {
        const int l = charLength(sjis, i);
        if (i + l > maxBytes)
            break;
        i += l;
    }
    return sjis.left(i);
}

QString foldName(const QString &name)
{
    return foldBytes(trimBytes(Codec::encode(name)));
}

Document::Document(const QByteArray &bytes)
{
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype i = start;
        while (i < n && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        Line line;
        line.text = bytes.mid(start, i - start);
        if (i < n) {
            // CR LF, a lone CR and a lone LF each end a line, and the line keeps its own break, so
            // bytes() gives a file with mixed breaks back unchanged. Only the last line can have
            // an empty eol.
            const qsizetype eolLen = (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n') ? 2 : 1;
            line.eol = bytes.mid(i, eolLen);
            i += eolLen;
        }
        addLine(std::move(line));
        start = i;
    }
}

void Document::addLine(Line line)
{
    const QByteArray t = trimBytes(line.text);
    QByteArray name;
    if (headerName(t, &name)) {
        Section s;
        s.header = std::move(line);
        const QString folded = foldBytes(name);
        // With repeated sections the first is the one found; the later ones stay in m_sections and
        // are still written out.
        if (!m_sectionIndex.contains(folded))
            m_sectionIndex.insert(folded, int(m_sections.size()));
        m_sections.append(std::move(s));
        return;
    }
    if (m_sections.isEmpty()) {
        m_preamble.append(std::move(line));
        return;
    }
    Section &s = m_sections.last();
    const int idx = int(s.lines.size());
    if (!t.isEmpty()) {
        // setString inserts new keys after this line, ahead of the blank lines that end the
        // section.
        s.lastNonBlank = idx;
        if (keyName(t, &name)) {
            const QString folded = foldBytes(name);
            if (!s.keys.contains(folded))
                s.keys.insert(folded, idx);
        }
    }
    s.lines.append(std::move(line));
}

const Document::Section *Document::findSection(const QString &folded) const
{
    const auto it = m_sectionIndex.constFind(folded);
    return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[*it];
}

bool Document::hasSection(const QString &section) const
{
    return findSection(foldName(section)) != nullptr;
}

bool Document::lookup(const QString &section, const QString &key, QString *value, int bufferSize) const
{
    const Section *s = findSection(foldName(section));
    if (!s)
        return false;
    const auto it = s->keys.constFind(foldName(key));
    if (it == s->keys.constEnd())
        return false;
    const QByteArray t = trimBytes(s->lines[*it].text);
    QByteArray v = trimBytes(t.mid(t.indexOf('=') + 1));
    // One pair of like quotes is dropped, and only one; a lone quote stays as it is.
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        v = v.mid(1, v.size() - 2);
    const qsizetype nul = v.indexOf('\0');
    if (nul >= 0)
        v.truncate(nul);
    // One byte of bufferSize is set aside for a terminator: 4 leaves room for 3 bytes, and
    // cutBytes keeps a double-byte character whole.
    if (value)
        *value = Codec::decode(bufferSize == WholeValue ? v : cutBytes(v, bufferSize - 1));
    return true;
}

QString Document::getString(const QString &section, const QString &key, const QString &defaultValue,
                            int bufferSize) const
{
    QString v;
    if (lookup(section, key, &v, bufferSize))
        return v;
    QString d = defaultValue;
    while (!d.isEmpty() && d.back().isSpace())
        d.chop(1);
    return d;
}

// Each refusal comes before the first change, so a false result leaves the document as it was. An
// existing key is rewritten in place, a new one joins its section, and an unknown section is added
// at the end.
bool Document::setString(const QString &section, const QString &key, const QString &value)
{
    const QByteArray sec = trimBytes(Codec::encode(section));
    if (sec.isEmpty() || sec.contains('\r') || sec.contains('\n') || sec.contains('\0'))
        return false;
    const QByteArray k = trimBytes(Codec::encode(key));
    // Such a key would not read back: "a=b" would be found as "a", and a leading '[' could turn
    // the line into a header.
    if (k.isEmpty() || k.contains('=') || k.contains('\r') || k.contains('\n') || k.contains('\0')
        || k.startsWith('['))
        return false;
    const QByteArray v = cutAtBreak(Codec::encode(value));

    const QString foldedSec = foldBytes(sec);
    const QString foldedKey = foldBytes(k);
    const auto sit = m_sectionIndex.constFind(foldedSec);
    if (sit != m_sectionIndex.constEnd()) {
        Section &s = m_sections[*sit];
        const auto kit = s.keys.constFind(foldedKey);
        if (kit != s.keys.constEnd()) {
            Line &line = s.lines[*kit];
            // The key keeps the spelling it has in the file and the line keeps its break; blanks
            // around the key and the '=' are dropped.
            QByteArray stored;
            keyName(trimBytes(line.text), &stored);
            line.text = stored + '=' + v;
            return true;
        }
        if (endsInUndecodableByte(k))
            return false;
        // In a section with no filled lines lastNonBlank is -1, so the new line goes straight
        // after the header, at index 0.
        Line &before = s.lastNonBlank < 0 ? s.header : s.lines[s.lastNonBlank];
        // A file without a final break would otherwise run this line and the new one together.
        if (before.eol.isEmpty())
            before.eol = "\r\n";
        // Only blank lines follow lastNonBlank, so no key index moves.
        const int at = s.lastNonBlank + 1;
        s.lines.insert(at, Line{k + '=' + v, "\r\n"});
        s.keys.insert(foldedKey, at);
        s.lastNonBlank = at;
        return true;
    }

    // A new header must read back as this very name.
    QByteArray parsed;
    if (endsInUndecodableByte(sec) || endsInUndecodableByte(k) || !headerName('[' + sec + ']', &parsed)
        || parsed != sec)
        return false;
    Line *last = nullptr;
    if (!m_sections.isEmpty()) {
        Section &ls = m_sections.last();
        last = ls.lines.isEmpty() ? &ls.header : &ls.lines.last();
    } else if (!m_preamble.isEmpty()) {
        last = &m_preamble.last();
    }
    if (last && last->eol.isEmpty())
        last->eol = "\r\n";
    Section s;
    s.header = Line{'[' + sec + ']', "\r\n"};
    s.lines.append(Line{k + '=' + v, "\r\n"});
    s.keys.insert(foldedKey, 0);
    s.lastNonBlank = 0;
    // The size before the append is the index that the new section will have.
    m_sectionIndex.insert(foldedSec, int(m_sections.size()));
    m_sections.append(std::move(s));
    return true;
}

// Taken from the headers in file order, so the spelling is the file's and a repeated section
// appears each time.
QStringList Document::sectionNames() const
{
    QStringList names;
    for (const Section &s : m_sections) {
        QByteArray name;
        headerName(trimBytes(s.header.text), &name);
        names.append(Codec::decode(name));
    }
    return names;
}

QByteArray Document::bytes() const
{
    QByteArray out;
    auto put = [&out](const Line &l) {
        out += l.text;
        out += l.eol;
    };
    for (const Line &l : m_preamble)
        put(l);
    for (const Section &s : m_sections) {
        put(s.header);
        for (const Line &l : s.lines)
            put(l);
    }
    return out;
}

bool readFile(const QString &path, QByteArray *bytes)
{
    bytes->clear();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *bytes = f.readAll();
    return true;
}

QString getString(const QString &section, const QString &key, const QString &defaultValue,
                  const QString &path, int bufferSize)
{
    QByteArray bytes;
    // A failed read leaves bytes empty, and an empty Document answers with the default.
    readFile(path, &bytes);
    return Document(bytes).getString(section, key, defaultValue, bufferSize);
}

bool writeDocument(const Document &doc, const QString &path, QString *error)
{
    const QByteArray out = doc.bytes();
    QByteArray old;
    // An unchanged file is not written, which leaves its modification time alone.
    if (readFile(path, &old) && old == out)
        return true;
    return SafeWrite::writeFile(path, out, error);
}

bool writeString(const QString &section, const QString &key, const QString &value, const QString &path,
                 QString *error)
{
    QByteArray bytes;
    if (!readFile(path, &bytes) && QFileInfo::exists(path)) {
        // Never rebuild a file we could not read: that would drop its content.
        if (error)
            *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    // For a missing file bytes is empty here, so the new file starts with this one section.
    Document doc(bytes);
    if (!doc.setString(section, key, value)) {
        if (error)
            *error = QStringLiteral("invalid section or key name");
        return false;
    }
    return writeDocument(doc, path, error);
}

}
