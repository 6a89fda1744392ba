/*
 * Text is turned into bytes one run at a time, and a character without a code becomes a decimal
 * reference. encodeRun drives the ICU loop and appends to the caller's array; fromUnicodeReference
 * is the hook ICU calls in mid-run once it is installed on the converter, which encodeRun does not
 * do itself.
 */
#include "platform/IcuRuns.h"

#include <QChar>

namespace IcuRuns {

void fromUnicodeReference(const void *, UConverterFromUnicodeArgs *args, const UChar *, int32_t,
                          UChar32 codePoint, UConverterCallbackReason reason, UErrorCode *err)
{
    // The larger reasons are ICU's reset, close and clone notices, which carry no character to
    // write.
    if (reason > UCNV_IRREGULAR)
        return;
    QByteArray ref;
    appendReference(ref, char32_t(codePoint));
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, ref.constData(), int32_t(ref.size()), 0, err);
}

void appendReference(QByteArray &out, char32_t codePoint)
{
    out += "&#";
    out += QByteArray::number(uint(codePoint));
    out += ';';
}

void encodeRun(UConverter *cnv, const char16_t *from, const char16_t *to, QByteArray &out)
{
    if (from == to)
        return;
    if (!cnv) {
        // Without ICU data nothing but ASCII can be written as a byte.
        for (const char16_t *p = from; p < to; ++p) {
            if (*p < 0x80) {
                out += char(*p);
            } else if (QChar::isHighSurrogate(*p) && p + 1 < to && QChar::isLowSurrogate(p[1])) {
                appendReference(out, QChar::surrogateToUcs4(p[0], p[1]));
                ++p;
            } else {
                appendReference(out, *p);
            }
        }
        return;
    }
    // State left by an earlier run, such as a shift, must not leak into this one.
    ucnv_resetFromUnicode(cnv);
    const UChar *src = reinterpret_cast<const UChar *>(from);
    const UChar *srcLimit = reinterpret_cast<const UChar *>(to);
    qsizetype start = out.size();
    qsizetype cap = (to - from) * 3 + 16;
    for (;;) {
        out.resize(start + cap);
        char *target = out.data() + start;
        char *const targetBegin = target;
        UErrorCode e = U_ZERO_ERROR;
        ucnv_fromUnicode(cnv, &target, out.data() + out.size(), &src, srcLimit, nullptr, true, &e);
        start += target - targetBegin;
        // src already stands past what was converted and start past what was written, so the next
        // pass goes on from there with more room.
        if (e == U_BUFFER_OVERFLOW_ERROR) {
            cap *= 2;
            continue;
        }
        out.resize(start);
        return;
    }
}

} // namespace IcuRuns
