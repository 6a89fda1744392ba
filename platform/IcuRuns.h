#pragma once
// ICU pieces the codecs share: a character that a table cannot hold is
// written as an HTML decimal reference ("&#128512;"), and a run of text is
// encoded through a converter.
#include <QByteArray>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace IcuRuns {

// From-Unicode callback: writes the reference instead of a substitute.
void fromUnicodeReference(const void *context, UConverterFromUnicodeArgs *args, const UChar *units,
                          int32_t length, UChar32 codePoint, UConverterCallbackReason reason, UErrorCode *err);
void appendReference(QByteArray &out, char32_t codePoint);
// Appends text[from, to) encoded by cnv; without a converter ASCII goes out
// as bytes and everything else as references.
void encodeRun(UConverter *cnv, const char16_t *from, const char16_t *to, QByteArray &out);

} // namespace IcuRuns
