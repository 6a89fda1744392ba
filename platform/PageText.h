#pragma once
// A page file's bytes and the text the editor shows for them.
//
// The encoding is decided once, when the page is read: a byte-order mark
// (UTF-8, UTF-16 LE/BE); else a charset declaration in a <meta> element
// within the first 1024 bytes that names an encoding we can write; else
// UTF-8 when the bytes are valid UTF-8 and not all ASCII; else Shift_JIS.
//
// Writing never changes what the user did not edit: bytesFor() keeps the
// page's own bytes before and after the stretch that differs from the text
// as read (duplicate codes, lone CR or LF, undecodable bytes, a missing
// final line break, the byte-order mark) and encodes only that stretch.
// Unchanged text gives the file byte for byte. The result always decodes
// to the new text where any byte string can.
#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QString>

class PageText
{
public:
    // An empty Shift_JIS page.
    PageText() = default;
    // Reads bytes in the encoding they are found to have.
    static PageText fromBytes(const QByteArray &bytes);

    struct Detected {
        TextEncoding encoding;
        int bomLength = 0;
    };
    static Detected detect(const QByteArray &bytes);
    // The encoding a <meta> element in head declares, if we can write it.
    static std::optional<TextEncoding> declaredEncoding(const QByteArray &head);
    // Well-formed UTF-8 with at least one non-ASCII character.
    static bool isUtf8Text(const QByteArray &bytes);

    // A page whose text the caller decoded already (a page read in slices);
    // text must be what fromBytes would give.
    PageText(const QByteArray &bytes, const Detected &how, const QString &text);

    const QByteArray &bytes() const { return m_bytes; }
    // With CR LF breaks, as the editor's text() gives it.
    const QString &text() const { return m_text; }
    const TextEncoding &encoding() const { return m_how.encoding; }
    int bomLength() const { return m_how.bomLength; }
    // "Shift_JIS", "UTF-8", "UTF-8 (BOM)" ...
    QString encodingLabel() const;

    // The file's bytes for newText (CR LF breaks).
    QByteArray bytesFor(const QString &newText) const;
    // The page once bytes, made by bytesFor(newText), are on disk.
    PageText saved(const QString &newText, const QByteArray &bytes) const;

    // The file's text decoded alone (no BOM), breaks as stored.
    static QString decodeText(const QByteArray &bytes, const Detected &how);

private:
    struct Mark {
        qsizetype pos = 0;     // in m_text
        qsizetype byte = 0;    // in m_bytes
        bool ok = true;
    };
    // From mark m, walks to the first unit boundary at or after target; with
    // stayBefore, to the last boundary at or before it.
    Mark walk(Mark m, qsizetype target, bool stayBefore) const;
    Mark walkLines(Mark m, qsizetype target, bool stayBefore) const;
    // The bytes before and after the stretch that differs, margin
    // characters narrower on each side, around that stretch encoded anew;
    // null when the page's bytes do not map onto its text there.
    QByteArray spliced(const QString &newText, qsizetype margin) const;

    QByteArray m_bytes;
    Detected m_how{TextEncoding::shiftJis(), 0};
    QString m_text;
};
