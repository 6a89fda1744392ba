#include "platform/Codec.h"

#include "platform/IcuRuns.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <cstring>

// ICU's "windows-932" (table ibm-943_P15A-2003) is Microsoft's cp932:
// 0x5C and 0x7E are ASCII, NEC and IBM extensions, user-defined area in the
// private use area, and on encoding Microsoft's choice among duplicate codes.
// Its single bytes 0x1A, 0x1C and 0x7F follow IBM's control-code swap, so
// ASCII is kept away from the table in both directions.

namespace {

constexpr char16_t EscapeBase = 0xDC00; // byte b (0x80..0xFF) <-> U+DC00 + b

bool isEscape(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// The swapped controls map to each other: undo the table's swap.
inline char16_t unswap(char16_t c)
{
    switch (c) {
    case 0x001C: return 0x001A; // table: byte 1A -> U+001C
    case 0x007F: return 0x001C; // byte 1C -> U+007F
    case 0x001A: return 0x007F; // byte 7F -> U+001A
    default: return c;
    }
}

// A byte that can stand alone in cp932, decoded as the table would (the
// swap is undone over the whole output afterwards); -1 when it cannot.
int singleByte(unsigned char b)
{
    if (b < 0x80) {
        switch (b) {
        case 0x1A: return 0x1C;
        case 0x1C: return 0x7F;
        case 0x7F: return 0x1A;
        default: return b;
        }
    }
    if (b >= 0xA1 && b <= 0xDF)
        return 0xFF61 + (b - 0xA1); // half-width katakana
    return -1;
}

void toUnicodeEscape(const void *, UConverterToUnicodeArgs *args, const char *codeUnits, int32_t length,
                     UConverterCallbackReason reason, UErrorCode *err)
{
    if (reason > UCNV_IRREGULAR || length <= 0)
        return;
    // The first byte cannot start a character here; a following byte that
    // stands for itself alone ("81 3C", "85 40") stays itself.
    UChar out[8];
    int32_t n = 0;
    for (int32_t i = 0; i < length && n < 8; ++i) {
        const auto b = static_cast<unsigned char>(codeUnits[i]);
        const int single = i > 0 ? singleByte(b) : -1;
        out[n++] = single >= 0 ? char16_t(single) : char16_t(EscapeBase + b);
    }
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, out, n, 0, err);
}


// One converter per thread, opened on first use.
struct Converter
{
    UConverter *cnv = nullptr;
    bool tried = false;
    ~Converter()
    {
        if (cnv)
            ucnv_close(cnv);
    }
    UConverter *get()
    {
        if (!tried) {
            tried = true;
            UErrorCode e = U_ZERO_ERROR;
            cnv = ucnv_open("ibm-943_P15A-2003", &e);
            if (U_SUCCESS(e))
                ucnv_setToUCallBack(cnv, toUnicodeEscape, nullptr, nullptr, nullptr, &e);
            if (U_SUCCESS(e))
                ucnv_setFromUCallBack(cnv, IcuRuns::fromUnicodeReference, nullptr, nullptr, nullptr, &e);
            if (U_FAILURE(e) && cnv) {
                ucnv_close(cnv);
                cnv = nullptr;
            }
        }
        return cnv;
    }
};

UConverter *converter()
{
    thread_local Converter c;
    return c.get();
}

bool allAscii(const char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}



} // namespace

namespace Codec {

QString decode(const QByteArray &bytes)
{
    const char *src = bytes.constData();
    const qsizetype n = bytes.size();
    if (allAscii(src, n))
        return QString::fromLatin1(bytes);

    // Every byte gives at most one UTF-16 unit: a pair gives one BMP
    // character, an undecodable byte one escape.
    QString out(n, Qt::Uninitialized);
    UChar *target = reinterpret_cast<UChar *>(out.data());
    UChar *const targetBegin = target;
    UConverter *cnv = converter();
    if (cnv) {
        ucnv_resetToUnicode(cnv);
        UErrorCode e = U_ZERO_ERROR;
        ucnv_toUnicode(cnv, &target, targetBegin + n, &src, src + n, nullptr, true, &e);
        if (U_FAILURE(e)) {
            // Should not happen; keep every remaining byte rather than lose it.
            for (; src < bytes.constData() + n && target < targetBegin + n; ++src) {
                const auto b = static_cast<unsigned char>(*src);
                *target++ = b < 0x80 ? b : char16_t(EscapeBase + b);
            }
        }
        for (UChar *p = targetBegin; p < target; ++p)
            if (*p < 0x80)
                *p = unswap(*p);
    } else {
        for (qsizetype i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(src[i]);
            *target++ = b < 0x80 ? b : char16_t(EscapeBase + b);
        }
    }
    out.resize(target - targetBegin);
    return out;
}

QByteArray encode(const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = p + text.size();
    QByteArray out;
    out.reserve(text.size() + text.size() / 2);

    // Fast path for ASCII; the rest goes to the table in runs, broken only
    // at the controls the table swaps and at escape characters.
    const char16_t *runStart = nullptr;
    UConverter *cnv = nullptr;
    for (; p < end; ++p) {
        const char16_t c = *p;
        const bool swapped = c == 0x1A || c == 0x1C || c == 0x7F;
        const bool loneEscape = isEscape(c) && !(p > reinterpret_cast<const char16_t *>(text.constData())
                                                 && QChar::isHighSurrogate(p[-1]));
        if (!swapped && !loneEscape) {
            if (c < 0x80 && !runStart) {
                out += char(c);
            } else if (!runStart) {
                runStart = p;
            }
            continue;
        }
        if (runStart) {
            if (!cnv)
                cnv = converter();
            IcuRuns::encodeRun(cnv, runStart, p, out);
            runStart = nullptr;
        }
        out += swapped ? char(c) : char(c - EscapeBase);
    }
    if (runStart) {
        if (!cnv)
            cnv = converter();
        IcuRuns::encodeRun(cnv, runStart, end, out);
    }
    return out;
}

int encodedLength(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return int(text.size());
    return int(encode(text).size());
}

} // namespace Codec
