#pragma once
// The encodings a page can be in: Shift_JIS (Windows code page 932, through
// Codec), UTF-8, UTF-16 and whatever other ICU converter an HTML charset
// label names, as long as it keeps ASCII as ASCII (UTF-16 excepted).
//
// The rules of Codec hold for every encoding:
// - decode() never loses a byte: a byte that does not decode becomes the
//   escape character U+DC00 + byte, and encode() writes it back as that
//   byte. (Bytes below 0x80 that do not decode in a context stay themselves
//   where the encoding keeps ASCII.)
// - encode() writes a character the encoding cannot hold as "&#N;".
// - Bytes 0x00-0x7F are ASCII both ways in the ASCII-keeping encodings.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class TextEncoding
{
public:
    // Shift_JIS (cp932): the encoding of every file the specification names.
    TextEncoding();
    static TextEncoding shiftJis();
    static TextEncoding utf8();
    static TextEncoding utf16(bool bigEndian);
    // The encoding an HTML charset label names ("utf-8", "Shift_JIS",
    // "euc-jp", "iso-2022-jp", "windows-1252" ...), labels read as
    // browsers read them; nothing for a label no usable converter has.
    static std::optional<TextEncoding> fromLabel(const QString &label);

    // Name shown to the user: "Shift_JIS", "UTF-8", "EUC-JP" ...
    QString name() const;
    bool isShiftJis() const;
    bool isUtf8() const;
    bool isUtf16() const;
    // Escape sequences carry a state from one character to the next
    // (ISO-2022-JP): byte offsets of single characters cannot be summed.
    bool isStateful() const;
    // Any byte below 0x40 other than CR ends a character and starts the
    // next with no state carried over, so a file can be decoded in slices
    // cut after such a byte.
    bool decodesInSlices() const;

    QString decode(const char *data, qsizetype size) const;
    QString decode(const QByteArray &bytes) const { return decode(bytes.constData(), bytes.size()); }
    QByteArray encode(const QString &text) const;
    QByteArray encode(const QChar *text, qsizetype size) const;
    // Bytes that a decoded code point came from (stateless encodings): the
    // length of its encoding, as decode and encode are length-preserving.
    int byteLength(char32_t codePoint) const;
    // True when c is the escape of a byte that did not decode: U+DC80 +
    // byte, and in UTF-16, where any byte can fail, U+DC00 + byte as well.
    bool isEscape(char16_t c) const;

    bool operator==(const TextEncoding &o) const { return name() == o.name(); }
    bool operator!=(const TextEncoding &o) const { return !(*this == o); }

    struct Impl;

private:
    explicit TextEncoding(std::shared_ptr<Impl> d) : d(std::move(d)) {}
    std::shared_ptr<Impl> d;
};
