/*
 * Page bytes are turned into editor text, and edited text back into bytes that keep the untouched
 * stretches. fromBytes picks an encoding through detect, decodes, and holds bytes, encoding and
 * text together. On writing, bytesFor asks spliced for a candidate; spliced finds the differing
 * stretch and uses walk, or walkLines for stateful encodings, to map text positions to byte
 * offsets. Each candidate is decoded and compared with the new text, and wider margins or a full
 * encoding are tried when it differs.
 */
#include "platform/PageText.h"

#include "platform/SrcBox.h"

#include <algorithm>
#include <vector>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool startsWithNoCase(const QByteArray &s, qsizetype at, const char *what)
{
    for (qsizetype i = 0; what[i]; ++i)
        if (at + i >= s.size() || lower(s.at(at + i)) != what[i])
            return false;
    return true;
}

// One attribute of a tag at pos: name and value lower-cased as browsers
// compare them; false at the end of the tag.
bool nextAttribute(const QByteArray &s, qsizetype &pos, QByteArray &name, QByteArray &value)
{
    const qsizetype n = s.size();
    while (pos < n && (isSpace(s.at(pos)) || s.at(pos) == '/'))
        ++pos;
    if (pos >= n || s.at(pos) == '>')
        return false;
    name.clear();
    value.clear();
    while (pos < n && s.at(pos) != '=' && s.at(pos) != '>' && s.at(pos) != '/' && !isSpace(s.at(pos)))
        name += lower(s.at(pos++));
    while (pos < n && isSpace(s.at(pos)))
        ++pos;
    if (pos >= n || s.at(pos) != '=')
        return true;
    ++pos;
    while (pos < n && isSpace(s.at(pos)))
        ++pos;
    if (pos < n && (s.at(pos) == '"' || s.at(pos) == '\'')) {
        const char q = s.at(pos++);
        while (pos < n && s.at(pos) != q)
            value += lower(s.at(pos++));
        if (pos >= n)
            return false;    // the tag runs past the bytes looked at
        ++pos;
    } else {
        while (pos < n && !isSpace(s.at(pos)) && s.at(pos) != '>')
            value += lower(s.at(pos++));
    }
    return true;
}

// "text/html; charset=euc-jp" -> "euc-jp".
QByteArray charsetOfContent(const QByteArray &content)
{
    // nextAttribute has lower-cased content already, so this search need not fold case. A
    // "charset" with no '=' after it is passed over and the search goes on.
    qsizetype at = 0;
    for (;;) {
        at = content.indexOf("charset", at);
        if (at < 0)
            return QByteArray();
        at += 7;
        qsizetype p = at;
        while (p < content.size() && isSpace(content.at(p)))
            ++p;
        if (p >= content.size() || content.at(p) != '=')
            continue;
        ++p;
        while (p < content.size() && isSpace(content.at(p)))
            ++p;
        if (p >= content.size())
            return QByteArray();
        if (content.at(p) == '"' || content.at(p) == '\'') {
            const char q = content.at(p);
            const qsizetype end = content.indexOf(q, p + 1);
            return end < 0 ? QByteArray() : content.mid(p + 1, end - p - 1);
        }
        qsizetype end = p;
        while (end < content.size() && !isSpace(content.at(end)) && content.at(end) != ';')
            ++end;
        return content.mid(p, end - p);
    }
}

// Byte forms of the stored break "\r\n" in this encoding, longest match
// first: CR LF, CR, LF, and the separators the editor also breaks at.
std::vector<QByteArray> breakForms(const TextEncoding &enc)
{
    std::vector<QByteArray> forms;
    // walk takes the first form that fits, so CR LF must come before CR: otherwise only the CR
    // would be consumed and the LF left to upset the next character.
    forms.push_back(enc.encode(QStringLiteral("\r\n")));
    forms.push_back(enc.encode(QStringLiteral("\r")));
    forms.push_back(enc.encode(QStringLiteral("\n")));
    for (char16_t sep : {u'\u2029', u'\uFDD0', u'\uFDD1'}) {
        const QString s(QChar{sep});
        const QByteArray b = enc.encode(s);
        // Only where the encoding holds it: "&#8233;" reads back as text.
        if (enc.decode(b) == s)
            forms.push_back(b);
    }
    return forms;
}

} // namespace

PageText::PageText(const QByteArray &bytes, const Detected &how, const QString &text)
    : m_bytes(bytes)
    , m_how(how)
    , m_text(text)
{
}

bool PageText::isUtf8Text(const QByteArray &bytes)
{
    bool nonAscii = false;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        int len;
        uint cp;
        // C0 and C1 could only start overlong forms, and F5 upwards only values past U+10FFFF, so
        // they fail here. The masks keep the lead byte's payload: E3 81 82 starts at 3, becomes
        // 0xC1, then 0x3042.
        if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return nonAscii;
}

std::optional<TextEncoding> PageText::declaredEncoding(const QByteArray &head)
{
    // The prescan browsers run over the start of a page: comments and
    // other markup are skipped, the first <meta> naming a known encoding
    // decides.
    const qsizetype n = head.size();
    qsizetype pos = 0;
    while (pos < n) {
        if (head.at(pos) != '<') {
            ++pos;
            continue;
        }
        if (head.mid(pos, 4) == "<!--") {
            // Starting at pos + 2 lets the opening dashes serve as the closing ones too, so
            // "<!-->" is a complete comment.
            const qsizetype end = head.indexOf("-->", pos + 2);
            if (end < 0)
                break;
            pos = end + 3;
            continue;
        }
        if (startsWithNoCase(head, pos, "<meta") && pos + 5 < n && (isSpace(head.at(pos + 5)) || head.at(pos + 5) == '/')) {
            pos += 5;
            // A charset inside content counts only beside http-equiv="content-type", in whichever
            // order the two attributes come; a charset attribute needs no such partner and
            // replaces what content gave.
            bool gotPragma = false;
            bool needPragma = false;
            QByteArray charset;
            QByteArray name, value;
            while (nextAttribute(head, pos, name, value)) {
                if (name == "http-equiv" && value == "content-type") {
                    gotPragma = true;
                } else if (name == "content" && charset.isEmpty()) {
                    const QByteArray cs = charsetOfContent(value);
                    if (!cs.isEmpty()) {
                        charset = cs;
                        needPragma = true;
                    }
                } else if (name == "charset") {
                    charset = value;
                    needPragma = false;
                }
            }
            if (pos >= n)
                break;      // a tag cut off by the end of what was read
            if (!charset.isEmpty() && (!needPragma || gotPragma)) {
                if (auto enc = TextEncoding::fromLabel(QString::fromLatin1(charset)))
                    return enc;
            }
            continue;
        }
        const bool tagStart = pos + 1 < n
            && ((head.at(pos + 1) >= 'a' && head.at(pos + 1) <= 'z') || (head.at(pos + 1) >= 'A' && head.at(pos + 1) <= 'Z'));
        const bool endTag = pos + 2 < n && head.at(pos + 1) == '/';
        if (tagStart || endTag) {
            pos += endTag ? 2 : 1;
            while (pos < n && !isSpace(head.at(pos)) && head.at(pos) != '>')
                ++pos;
            QByteArray name, value;
            // Attributes are read only to be passed over, so that a '>' or "<meta" within a quoted
            // value is not taken for markup.
            while (nextAttribute(head, pos, name, value)) {
            }
            continue;
        }
        if (pos + 1 < n && (head.at(pos + 1) == '!' || head.at(pos + 1) == '?')) {
            const qsizetype end = head.indexOf('>', pos);
            if (end < 0)
                break;
            pos = end + 1;
            continue;
        }
        ++pos;
    }
    return std::nullopt;
}

PageText::Detected PageText::detect(const QByteArray &bytes)
{
    // A byte-order mark outranks any declaration. Its length travels with the encoding, so
    // decoding, walking and writing agree on where the text starts.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {TextEncoding::utf8(), 3};
    if (bytes.startsWith("\xFE\xFF"))
        return {TextEncoding::utf16(true), 2};
    if (bytes.startsWith("\xFF\xFE"))
        return {TextEncoding::utf16(false), 2};
    if (auto enc = declaredEncoding(bytes.left(1024)))
        return {*enc, 0};
    if (isUtf8Text(bytes))
        return {TextEncoding::utf8(), 0};
    // Reached by undeclared pure ASCII, an empty file, and undeclared bytes that are not valid
    // UTF-8.
    return {TextEncoding::shiftJis(), 0};
}

QString PageText::decodeText(const QByteArray &bytes, const Detected &how)
{
    const qsizetype skip = std::min<qsizetype>(how.bomLength, bytes.size());
    return SrcBox::textAsStored(how.encoding.decode(bytes.constData() + skip, bytes.size() - skip));
}

PageText PageText::fromBytes(const QByteArray &bytes)
{
    const Detected how = detect(bytes);
    return PageText(bytes, how, decodeText(bytes, how));
}

QString PageText::encodingLabel() const
{
    return m_how.bomLength > 0 ? encoding().name() + QStringLiteral(" (BOM)") : encoding().name();
}

// Pairs each "\r\n" of the text with the next CR LF, CR or LF in the bytes, without decoding what
// lies between. Text "ab\r\ncd" over bytes "ab\ncd" goes from mark (0, 0) to (4, 3).
PageText::Mark PageText::walkLines(Mark m, qsizetype target, bool stayBefore) const
{
    // Escape sequences carry state across characters but, by convention,
    // not across line breaks: lines are the units.
    const qsizetype len = m_text.size();
    const qsizetype n = m_bytes.size();
    while (m.pos < target) {
        const qsizetype br = m_text.indexOf(QLatin1String("\r\n"), m.pos);
        Mark next;
        if (br < 0) {
            next = {len, n, true};
        } else {
            qsizetype b = m.byte;
            while (b < n && m_bytes.at(b) != '\r' && m_bytes.at(b) != '\n')
                ++b;
            if (b >= n)
                return {m.pos, m.byte, false};
            b += (m_bytes.at(b) == '\r' && b + 1 < n && m_bytes.at(b + 1) == '\n') ? 2 : 1;
            next = {br + 2, b, true};
        }
        // The mark stays at the start of the line that holds target, so what is encoded anew
        // begins at a line start.
        if (stayBefore && next.pos > target)
            break;
        m = next;
    }
    return m;
}

// Steps through text and bytes in parallel, one unit at a time, a unit being a character, a
// surrogate pair or a line break. ASCII, breaks and escapes are compared with the bytes; for other
// characters only the length is counted, which is why bytesFor decodes the result to check it.
PageText::Mark PageText::walk(Mark m, qsizetype target, bool stayBefore) const
{
    const TextEncoding &enc = encoding();
    if (enc.isStateful())
        return walkLines(m, target, stayBefore);
    // The forms are kept per thread and rebuilt when the encoding's name changes, so encodings
    // with different break bytes must differ in name.
    static thread_local QString formsOf;
    static thread_local std::vector<QByteArray> forms;
    if (formsOf != enc.name()) {
        forms = breakForms(enc);
        formsOf = enc.name();
    }
    const bool asciiKeeping = !enc.isUtf16();
    const QChar *t = m_text.constData();
    const qsizetype len = m_text.size();
    const char *b = m_bytes.constData();
    const qsizetype n = m_bytes.size();
    while (m.pos < target) {
        const char16_t c = t[m.pos].unicode();
        int units = 1;
        qsizetype bytes = 0;
        // A CR is left to the next branch, since the file may hold a different break there. In
        // UTF-16 an ASCII character is not one byte, so it goes through byteLength.
        if (c < 0x80 && c != u'\r' && asciiKeeping) {
            if (m.byte >= n || b[m.byte] != char(c))
                return {m.pos, m.byte, false};
            bytes = 1;
        } else if (c == u'\r' && m.pos + 1 < len && t[m.pos + 1] == u'\n') {
            units = 2;
            // The text has two units here whatever the file holds: over a lone LF, pos moves by 2
            // and byte by 1.
            for (const QByteArray &f : forms) {
                if (n - m.byte >= f.size() && memcmp(b + m.byte, f.constData(), size_t(f.size())) == 0) {
                    bytes = f.size();
                    break;
                }
            }
            if (!bytes)
                return {m.pos, m.byte, false};
        } else if (QChar::isHighSurrogate(c) && m.pos + 1 < len && t[m.pos + 1].isLowSurrogate()) {
            units = 2;
            bytes = enc.byteLength(QChar::surrogateToUcs4(c, t[m.pos + 1].unicode()));
        } else if (enc.isEscape(c)) {
            // An escape is U+DC00 plus the byte it stands for, so U+DC83 must meet byte 0x83.
            if (m.byte >= n || static_cast<unsigned char>(b[m.byte]) != c - 0xDC00)
                return {m.pos, m.byte, false};
            bytes = 1;
        } else {
            bytes = enc.byteLength(c);
        }
        // A unit is not split: with target between the halves of a pair, the walk ends before the
        // pair, or after it without stayBefore.
        if (stayBefore && m.pos + units > target)
            break;
        m.pos += units;
        m.byte += bytes;
        if (m.byte > n)
            return {m.pos, m.byte, false};
    }
    return m;
}

QByteArray PageText::spliced(const QString &newText, qsizetype margin) const
{
    const qsizetype oldLen = m_text.size();
    const qsizetype newLen = newText.size();
    const qsizetype most = std::min(oldLen, newLen);
    const QChar *o = m_text.constData();
    const QChar *w = newText.constData();
    qsizetype prefix = 0;
    while (prefix < most && o[prefix] == w[prefix])
        ++prefix;
    // The suffix may not reach into the prefix. For "aa" changed to "aaa" the prefix takes both
    // characters and the suffix none, so one "a" is inserted at the end.
    qsizetype suffix = 0;
    while (suffix < most - prefix && o[oldLen - 1 - suffix] == w[newLen - 1 - suffix])
        ++suffix;
    prefix = std::max<qsizetype>(0, prefix - margin);
    suffix = std::max<qsizetype>(0, suffix - margin);
    const Mark start{0, m_how.bomLength, true};
    // The start is rounded down and the end up to whole units, so neither cut falls inside a pair
    // or a break.
    const Mark a = walk(start, prefix, true);
    if (!a.ok)
        return QByteArray();
    const Mark z = walk(a, oldLen - suffix, false);
    // Reaching the end of the text with bytes left over means that the two went out of step.
    if (!z.ok || z.byte > m_bytes.size() || (z.pos == oldLen && z.byte != m_bytes.size()))
        return QByteArray();
    // Old "abcXdef" and new "abcYYdef" with margin 0 give a.pos 3, z.pos 4 and keptTail 3, so 8 -
    // 3 - 3 = 2 characters are encoded.
    const qsizetype keptTail = oldLen - z.pos;
    QByteArray out;
    out.reserve(m_bytes.size() + (newLen - oldLen) * 3 + 16);
    out.append(m_bytes.constData(), a.byte);
    out += encoding().encode(w + a.pos, newLen - keptTail - a.pos);
    out.append(m_bytes.constData() + z.byte, m_bytes.size() - z.byte);
    return out;
}

QByteArray PageText::bytesFor(const QString &newText) const
{
    if (newText == m_text)
        return m_bytes;
    const QByteArray bom = m_bytes.left(m_how.bomLength);
    // With no text left the mark still remains, so the emptied file is read in the same encoding
    // next time.
    if (newText.isEmpty())
        return bom;
    // An edit can join the bytes on its two sides into something else (a
    // lone CR before and a lone LF after make one CR LF): then the
    // neighbouring characters are written anew as well.
    QByteArray kept;
    bool keptOk = false;
    // Take the bytes "a\rx\nb" with the x deleted: margin 0 yields a single CR LF for two breaks
    // and fails the check, while margin 2 writes both breaks anew as "\r\n\r\n".
    for (const qsizetype margin : {0, 2, 8}) {
        kept = spliced(newText, margin);
        keptOk = !kept.isNull() && kept.startsWith(bom);
        if (keptOk && decodeText(kept, m_how) == newText)
            return kept;
    }
    // Something in the stretch around the edit did not map back byte for
    // byte: write the whole text in the page's encoding instead, unless
    // that reads back no better.
    const QByteArray whole = bom + encoding().encode(newText);
    // kept and keptOk are now those of the widest margin. If that splice failed, whole is returned
    // even when it does not read back as newText.
    if (!keptOk || decodeText(whole, m_how) == newText)
        return whole;
    return kept;
}

// Carries the encoding and mark over without detecting again, so an edited charset declaration has
// no effect until the page is read afresh.
PageText PageText::saved(const QString &newText, const QByteArray &bytes) const
{
    return PageText(bytes, m_how, newText);
}
