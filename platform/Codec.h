#pragma once
// The one text codec of both programs: Windows code page 932 (Shift_JIS).
//
// decode() never loses a byte: a byte that does not decode becomes the escape
// character U+DC80 + byte, and encode() turns such an escape back into that
// byte, so reading and writing a file changes nothing the user did not edit.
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
