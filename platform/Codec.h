#pragma once
// The one text codec of both programs: Windows code page 932 (Shift_JIS).
//
// decode() never loses a byte: a byte that does not decode (always 0x80 or
// above) becomes the escape character U+DC00 + byte (U+DC80..U+DCFF), and
// encode() turns such an escape back into that byte, so reading and writing a
// file changes nothing the user did not edit. The one exception: the 398
// second codes of cp932 (NEC-selected IBM rows ED/EE and a few NEC/IBM
// duplicates) decode to their character and encode to Microsoft's first code.
// encode() writes a character that Shift_JIS cannot hold as an HTML decimal
// character reference ("&#128512;"), never "?" or a substitute byte.
// Bytes 0x00-0x7F are ASCII both ways.
#include <QByteArray>
#include <QString>

namespace Codec {
QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);
// Number of bytes that encode() gives for text (used for byte-counted limits).
int encodedLength(const QString &text);
}
