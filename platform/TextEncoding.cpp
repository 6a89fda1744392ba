/*
 * Converts page bytes to UTF-16 text and back, carrying bytes that do not decode through as escape
 * units. Copies of a TextEncoding share one Impl: that of Shift_JIS only routes calls to Codec,
 * while makeIcu builds the others by probing an ICU converter byte by byte, refusing it or
 * recording where its tables need correcting. decode runs the converter with a callback that makes
 * the escapes, then applies those corrections. encode writes escapes and ASCII itself and hands
 * the stretches between them to the converter. Each decode or encode that needs a converter opens
 * its own, so no conversion state passes between calls.
 */
#include "platform/TextEncoding.h"

#include "platform/Codec.h"

#include <QStringList>

#include "platform/IcuRuns.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <array>
#include <vector>

namespace {

// Byte b becomes the unit EscapeBase + b, so 0x80 gives U+DC80 and 0xFF gives U+DCFF. These are
// low surrogates, which well-formed UTF-16 has only after a high surrogate; that is how encode
// tells an escape from half of a pair.
constexpr char16_t EscapeBase = 0xDC00;

// ShiftJis goes through Codec and leaves the converter fields of Impl at their defaults; Icu
// depends on them.
enum class Kind { ShiftJis, Icu };

} // namespace

struct TextEncoding::Impl
{
    Kind kind = Kind::ShiftJis;
    QString name;             // shown to the user
    QByteArray icuName;       // converter to open
    bool utf8 = false;
    bool utf16 = false;
    // Set for the ISO-2022 and HZ types, whose shift sequences are themselves made of ASCII bytes,
    // so that input of nothing but ASCII bytes still needs the converter.
    bool stateful = false;
    // False only for UTF-16, where an ASCII character takes two bytes.
    bool asciiKeeping = true;
    // Single ASCII bytes as the converter decodes them, and back: IBM
    // tables swap a few controls, which we keep as they are.
    std::array<char16_t, 128> table{};
    // Indexed by the decoded character, giving the byte it came from, or -1 where no probed byte
    // gave it. If a table read 0x1A as U+001C, table[0x1A] would be 0x1C and fix[0x1C] would be
    // 0x1A.
    std::array<signed char, 128> fix{};
    // Single high bytes that the converter reads as a character it never
    // writes back as that byte (ICU 76 reads a lone 0x80 of GB 18030 as the
    // euro sign, which it writes as A2 E3): read as undecodable bytes, so
    // that the page keeps them, whatever the ICU version.
    std::array<char16_t, 128> oneWay{};
    // Tells decode to ask ICU for source offsets, which only the one-way pass uses.
    bool anyOneWay = false;
    // Mutable because byteLength, a const method, fills it as lengths are asked for.
    mutable std::vector<unsigned char> lengths;   // per BMP code point, 0 unknown
};

namespace {

struct CallbackContext
{
    const TextEncoding::Impl *impl;
};

// ICU calls this for bytes it cannot decode. Should it report 0x81 0x20 as one bad sequence in an
// ASCII-keeping encoding, the output is U+DC81 and a space, so the ASCII byte stays readable.
void toUnicodeEscape(const void *context, UConverterToUnicodeArgs *args, const char *codeUnits, int32_t length,
                     UConverterCallbackReason reason, UErrorCode *err)
{
    // Reasons above UCNV_IRREGULAR announce a reset, close or clone of the converter and bring no
    // bytes to convert.
    if (reason > UCNV_IRREGULAR || length <= 0)
        return;
    const auto *impl = static_cast<const CallbackContext *>(context)->impl;
    UChar out[32];
    int32_t n = 0;
    for (int32_t i = 0; i < length && n < 32; ++i) {
        const auto b = static_cast<unsigned char>(codeUnits[i]);
        // A following ASCII byte stands for itself; the fix-up pass turns the
        // table's form back into the byte.
        if (i > 0 && b < 0x80 && impl->asciiKeeping)
            out[n++] = impl->table[b];
        else
            out[n++] = char16_t(EscapeBase + b);
    }
    *err = U_ZERO_ERROR;
    // The error has to be cleared before this call, which does nothing while one is set; leaving
    // it set would also stop the conversion here.
    ucnv_cbToUWriteUChars(args, out, n, 0, err);
}


// Owns one converter for the length of a decode or encode. cnv is null when it could not be opened
// or set up. ICU keeps the address of ctx, so the object must stay where it is; a copy would also
// close the same converter twice.
struct Converter
{
    UConverter *cnv = nullptr;
    CallbackContext ctx;
    explicit Converter(const TextEncoding::Impl *impl) : ctx{impl}
    {
        UErrorCode e = U_ZERO_ERROR;
        cnv = ucnv_open(impl->icuName.constData(), &e);
        if (U_FAILURE(e)) {
            cnv = nullptr;
            return;
        }
        ucnv_setToUCallBack(cnv, toUnicodeEscape, &ctx, nullptr, nullptr, &e);
        ucnv_setFromUCallBack(cnv, IcuRuns::fromUnicodeReference, nullptr, nullptr, nullptr, &e);
        // One test covers both calls above, since an ICU function given a failed status returns
        // without doing anything.
        if (U_FAILURE(e)) {
            ucnv_close(cnv);
            cnv = nullptr;
        }
    }
    ~Converter()
    {
        if (cnv)
            ucnv_close(cnv);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
};

// Plain ICU decode of a short byte string: what the table says.
QString rawDecode(UConverter *cnv, const char *bytes, int n)
{
    // Drops any state of the probe before, so that each byte string is read as if it began a text.
    ucnv_resetToUnicode(cnv);
    UChar buf[8];
    UChar *t = buf;
    const char *s = bytes;
    UErrorCode e = U_ZERO_ERROR;
    // Flushing makes a lead byte without its trail an error instead of input held back for later.
    // With the stop callbacks makeIcu installs, the result is then an empty string.
    ucnv_toUnicode(cnv, &t, buf + 8, &s, bytes + n, nullptr, true, &e);
    if (U_FAILURE(e))
        return QString();
    return QString(reinterpret_cast<const QChar *>(buf), t - buf);
}

// Plain ICU encode of one character: what the table writes for it.
QByteArray rawEncode(UConverter *cnv, char16_t c)
{
    ucnv_resetFromUnicode(cnv);
    char buf[16];
    char *t = buf;
    const UChar *s = &c;
    UErrorCode e = U_ZERO_ERROR;
    ucnv_fromUnicode(cnv, &t, buf + sizeof buf, &s, s + 1, nullptr, true, &e);
    // The empty result never equals the single byte makeIcu compares it with, so a character that
    // cannot be written back counts as one-way.
    if (U_FAILURE(e))
        return QByteArray();
    return QByteArray(buf, t - buf);
}



// Passing here is not enough: an EBCDIC table can be of type SBCS and is turned away later by the
// ASCII probe. Types not listed, such as UTF-7 and UTF-32, are refused at once.
bool allowedType(UConverterType t)
{
    switch (t) {
    case UCNV_SBCS:
    case UCNV_DBCS:
    case UCNV_MBCS:
    case UCNV_LATIN_1:
    case UCNV_UTF8:
    case UCNV_US_ASCII:
    case UCNV_CESU8:
    case UCNV_ISO_2022:
    case UCNV_HZ:
        return true;
    default:
        return false;
    }
}

// Returns null when the converter cannot be opened, has a type we do not take, or changes ASCII in
// a way that cannot be undone. Every early return has to close cnv, which is a bare pointer here.
std::shared_ptr<TextEncoding::Impl> makeIcu(const QByteArray &icuName, const QString &shown)
{
    auto d = std::make_shared<TextEncoding::Impl>();
    d->kind = Kind::Icu;
    d->icuName = icuName;
    UErrorCode e = U_ZERO_ERROR;
    UConverter *cnv = ucnv_open(icuName.constData(), &e);
    if (U_FAILURE(e) || !cnv)
        return nullptr;
    // The tables alone: an unmappable byte or character is no answer.
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
    const UConverterType type = ucnv_getType(cnv);
    // Only the two types of fixed byte order count. The converter that goes by a byte-order mark
    // has a type of its own, which allowedType refuses.
    d->utf16 = type == UCNV_UTF16_BigEndian || type == UCNV_UTF16_LittleEndian;
    if (!d->utf16 && !allowedType(type)) {
        ucnv_close(cnv);
        return nullptr;
    }
    d->utf8 = type == UCNV_UTF8;
    d->stateful = type == UCNV_ISO_2022 || type == UCNV_HZ;
    // operator== compares this name and nothing else.
    d->name = shown.isEmpty() ? QString::fromLatin1(ucnv_getName(cnv, &e)) : shown;
    d->asciiKeeping = !d->utf16;
    // Start from bytes that stand for themselves and have no correction; the probe overwrites the
    // entries it can confirm.
    for (int b = 0; b < 128; ++b) {
        d->table[b] = char16_t(b);
        d->fix[b] = -1;
    }
    if (d->asciiKeeping) {
        std::array<bool, 128> taken{};
        for (int b = 0; b < 128; ++b) {
            const char c = char(b);
            const QString s = rawDecode(cnv, &c, 1);
            if (s.size() != 1 || s.at(0).unicode() >= 0x80) {
                // Printable ASCII and the line-end controls must be themselves.
                const bool needed = (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\r' || b == '\n';
                // In a stateful encoding a printable byte may open a shift sequence and decode to
                // nothing, as '~' does in HZ. It then keeps its own value in table.
                if (needed && !d->stateful) {
                    ucnv_close(cnv);
                    return nullptr;
                }
                continue;
            }
            const char16_t u = s.at(0).unicode();
            // Two bytes giving the same character could not both be written back, so such a table
            // is refused.
            if (taken[u]) {
                ucnv_close(cnv);
                return nullptr;
            }
            taken[u] = true;
            d->table[b] = u;
            d->fix[u] = static_cast<signed char>(b);
        }
        // The probe lets swaps among ASCII characters through as long as they are one to one. Tab,
        // line feed, carriage return, space, '<', '>', 'A' and 'a' must not be swapped at all.
        for (int b : {0x09, 0x0A, 0x0D, 0x20, 0x3C, 0x3E, 0x41, 0x61}) {
            if (d->table[b] != b) {
                ucnv_close(cnv);
                return nullptr;
            }
        }
        if (!d->stateful) {
            for (int b = 0x80; b < 0x100; ++b) {
                const char c = char(b);
                const QString s = rawDecode(cnv, &c, 1);
                // A lead byte gives nothing by itself and is skipped; only bytes that are a whole
                // character alone can be one-way.
                if (s.size() != 1 || s.at(0).isSurrogate())
                    continue;
                if (rawEncode(cnv, s.at(0).unicode()) != QByteArray(1, c)) {
                    d->oneWay[b - 0x80] = s.at(0).unicode();
                    d->anyOneWay = true;
                }
            }
        }
    }
    ucnv_close(cnv);
    return d;
}

QString normalizedLabel(const QString &label)
{
    return label.trimmed().toLower();
}

} // namespace

TextEncoding::TextEncoding()
    : TextEncoding(shiftJis())
{
}

// Only kind and name are set, as Codec does the conversion. The Impl is built at the first call
// and shared from then on.
TextEncoding TextEncoding::shiftJis()
{
    static const std::shared_ptr<Impl> d = [] {
        auto i = std::make_shared<Impl>();
        i->kind = Kind::ShiftJis;
        i->name = QStringLiteral("Shift_JIS");
        return i;
    }();
    return TextEncoding(d);
}

TextEncoding TextEncoding::utf8()
{
    static const std::shared_ptr<Impl> d = makeIcu("UTF-8", QStringLiteral("UTF-8"));
    return TextEncoding(d);
}

TextEncoding TextEncoding::utf16(bool bigEndian)
{
    static const std::shared_ptr<Impl> le = makeIcu("UTF-16LE", QStringLiteral("UTF-16LE"));
    static const std::shared_ptr<Impl> be = makeIcu("UTF-16BE", QStringLiteral("UTF-16BE"));
    return TextEncoding(bigEndian ? be : le);
}

// The known aliases are tried first, so that they share one Impl and one shown name: " Latin1 " is
// trimmed and lowered to "latin1" and gives windows-1252. Other labels go to ICU under their own
// name.
std::optional<TextEncoding> TextEncoding::fromLabel(const QString &label)
{
    const QString l = normalizedLabel(label);
    if (l.isEmpty())
        return std::nullopt;
    static const QStringList sjis = {QStringLiteral("shift_jis"), QStringLiteral("shift-jis"), QStringLiteral("sjis"),
                                     QStringLiteral("x-sjis"),    QStringLiteral("ms_kanji"),  QStringLiteral("ms932"),
                                     QStringLiteral("windows-31j"), QStringLiteral("csshiftjis"), QStringLiteral("cp932")};
    static const QStringList utf8Labels = {QStringLiteral("utf-8"), QStringLiteral("utf8"),
                                           QStringLiteral("unicode-1-1-utf-8"), QStringLiteral("unicode11utf8"),
                                           QStringLiteral("unicode20utf8"), QStringLiteral("x-unicode20utf8")};
    // A document that says it is UTF-16 but has no byte-order mark is read
    // as UTF-8, as browsers do: its bytes could not hold the declaration.
    static const QStringList utf16Labels = {QStringLiteral("utf-16"), QStringLiteral("utf-16le"),
                                            QStringLiteral("utf-16be"), QStringLiteral("unicode"),
                                            QStringLiteral("ucs-2"), QStringLiteral("csunicode"),
                                            QStringLiteral("iso-10646-ucs-2"), QStringLiteral("unicodefffe")};
    // Browsers read the Latin-1 and ASCII labels as windows-1252, which has printable characters
    // in 0x80-0x9F where ISO-8859-1 has controls.
    static const QStringList latin1 = {QStringLiteral("iso-8859-1"), QStringLiteral("iso8859-1"), QStringLiteral("latin1"),
                                       QStringLiteral("l1"), QStringLiteral("us-ascii"), QStringLiteral("ascii"),
                                       QStringLiteral("windows-1252"), QStringLiteral("cp1252"), QStringLiteral("x-cp1252"),
                                       QStringLiteral("iso_8859-1"), QStringLiteral("ibm819"), QStringLiteral("cp819"),
                                       QStringLiteral("csisolatin1"), QStringLiteral("iso-ir-100"),
                                       QStringLiteral("iso_8859-1:1987"), QStringLiteral("ansi_x3.4-1968")};
    if (sjis.contains(l))
        return shiftJis();
    if (utf8Labels.contains(l) || utf16Labels.contains(l))
        return utf8();
    if (latin1.contains(l)) {
        // A failure is kept too: if d is null at the first call, later calls also return nothing.
        static const auto d = makeIcu("windows-1252", QStringLiteral("windows-1252"));
        if (d)
            return TextEncoding(d);
        return std::nullopt;
    }
    static const QStringList eucjp = {QStringLiteral("euc-jp"), QStringLiteral("x-euc-jp"),
                                      QStringLiteral("cseucpkdfmtjapanese")};
    if (eucjp.contains(l)) {
        static const auto d = makeIcu("EUC-JP", QStringLiteral("EUC-JP"));
        if (d)
            return TextEncoding(d);
        return std::nullopt;
    }
    if (l == QLatin1String("iso-2022-jp") || l == QLatin1String("csiso2022jp")) {
        static const auto d = makeIcu("ISO-2022-JP", QStringLiteral("ISO-2022-JP"));
        if (d)
            return TextEncoding(d);
        return std::nullopt;
    }
    // Labels are short ASCII words; anything else is no label.
    for (QChar c : l)
        if (c.unicode() > 0x7E || c.unicode() <= 0x20)
            return std::nullopt;
    if (l.size() > 40)
        return std::nullopt;
    // The checks above leave only characters 0x21-0x7E, so toLatin1 loses nothing. ICU ignores
    // case in names; the label as it was written becomes the shown name. This Impl is not kept, so
    // each call probes the converter again.
    auto d = makeIcu(l.toLatin1(), label.trimmed());
    if (!d)
        return std::nullopt;
    return TextEncoding(d);
}

QString TextEncoding::name() const { return d->name; }
bool TextEncoding::isShiftJis() const { return d->kind == Kind::ShiftJis; }
bool TextEncoding::isUtf8() const { return d->utf8; }
bool TextEncoding::isUtf16() const { return d->utf16; }
bool TextEncoding::isStateful() const { return d->stateful; }
// A cut could fall between the two bytes of a UTF-16 unit, and in a stateful encoding the next
// slice would start without the shift state.
bool TextEncoding::decodesInSlices() const { return !d->stateful && !d->utf16; }

QString TextEncoding::decode(const char *data, qsizetype size) const
{
    if (d->kind == Kind::ShiftJis)
        return Codec::decode(QByteArray::fromRawData(data, size));
    if (d->asciiKeeping) {
        // Pure ASCII needs no converter, and the result is what the fix-up pass would give.
        // Stateful encodings are left out because their shift sequences would pass as text.
        bool ascii = true;
        for (qsizetype i = 0; i < size && ascii; ++i)
            ascii = static_cast<unsigned char>(data[i]) < 0x80;
        if (ascii && !d->stateful)
            return QString::fromLatin1(data, size);
    }
    Converter c(d.get());
    QString out;
    qsizetype produced = 0;
    // Where each unit came from, to find the one-way bytes.
    std::vector<int32_t> offsets;
    if (c.cnv) {
        // One unit per byte nearly always suffices; grow where it does not.
        out.resize(size + 16);
        if (d->anyOneWay)
            offsets.resize(out.size());
        const char *src = data;
        // Each round goes on from src and produced with the same converter, which keeps its own
        // state between calls. The pointers into out are taken anew each time, since resize may
        // move the buffer.
        for (;;) {
            UChar *const begin = reinterpret_cast<UChar *>(out.data());
            UChar *target = begin + produced;
            const qsizetype from = produced;
            const qsizetype base = src - data;
            UErrorCode e = U_ZERO_ERROR;
            ucnv_toUnicode(c.cnv, &target, begin + out.size(), &src, data + size,
                           offsets.empty() ? nullptr : offsets.data() + produced, true, &e);
            produced = target - begin;
            // ICU counts offsets from the src of this call, so base is added: offset 5 in a round
            // begun at byte 1000 becomes 1005. Units without a known source stay at -1.
            if (!offsets.empty())
                for (qsizetype i = from; i < produced; ++i)
                    offsets[i] = offsets[i] < 0 ? -1 : int32_t(offsets[i] + base);
            if (e == U_BUFFER_OVERFLOW_ERROR) {
                out.resize(out.size() * 2);
                if (!offsets.empty())
                    offsets.resize(out.size());
                continue;
            }
            if (U_FAILURE(e)) {
                // Should not happen; keep every remaining byte rather than lose it.
                offsets.clear();
                // Makes room for exactly one unit per unread byte. The offsets were cleared as
                // they do not cover these units, which also turns off the one-way pass below.
                out.resize(produced + (data + size - src));
                for (; src < data + size; ++src)
                    out[produced++] = QChar(char16_t(EscapeBase + static_cast<unsigned char>(*src)));
            }
            break;
        }
    } else {
        // Without a converter each byte is taken by itself, ASCII as it is and the rest as
        // escapes.
        out.resize(size);
        for (qsizetype i = 0; i < size; ++i) {
            const auto b = static_cast<unsigned char>(data[i]);
            out[produced++] = QChar(b < 0x80 && d->asciiKeeping ? char16_t(b) : char16_t(EscapeBase + b));
        }
    }
    UChar *const begin = reinterpret_cast<UChar *>(out.data());
    UChar *const target = begin + produced;
    // A one-way byte that stood alone: its unit came from it and the next
    // unit from the byte after it.
    for (qsizetype i = 0; i < produced && i < qsizetype(offsets.size()); ++i) {
        const int32_t at = offsets[i];
        if (at < 0 || at >= size)
            continue;
        const auto b = static_cast<unsigned char>(data[at]);
        // Alone means that the next unit starts one byte on, or that this was the last byte. A
        // two-byte character at offset 4 is followed by offset 6, not 5, and so is left as it is.
        const bool alone = i + 1 < produced ? offsets[i + 1] == at + 1 : at == size - 1;
        if (b >= 0x80 && d->oneWay[b - 0x80] == begin[i] && alone)
            begin[i] = char16_t(EscapeBase + b);
    }
    // Undoes the control swaps of the table. Escapes lie above 0x80 and are not touched.
    if (d->asciiKeeping) {
        for (UChar *p = begin; p < target; ++p)
            if (*p < 0x80 && d->fix[*p] >= 0)
                *p = char16_t(d->fix[*p]);
    }
    out.resize(target - begin);
    return out;
}

QByteArray TextEncoding::encode(const QString &text) const
{
    return encode(text.constData(), text.size());
}

QByteArray TextEncoding::encode(const QChar *text, qsizetype size) const
{
    if (d->kind == Kind::ShiftJis)
        return Codec::encode(QString::fromRawData(text, size));
    const auto *p = reinterpret_cast<const char16_t *>(text);
    const char16_t *const first = p;
    const char16_t *const end = p + size;
    QByteArray out;
    out.reserve(size + size / 2);
    // Opened at the first run that needs it, so text of ASCII and escapes alone never pays for a
    // converter.
    std::unique_ptr<Converter> cnv;
    const char16_t *runStart = nullptr;
    // Must run before any byte is added to out directly; otherwise the pending run would land
    // after that byte.
    auto flush = [&](const char16_t *to) {
        if (!runStart)
            return;
        if (!cnv)
            cnv = std::make_unique<Converter>(d.get());
        IcuRuns::encodeRun(cnv->cnv, runStart, to, out);
        runStart = nullptr;
    };
    for (; p < end; ++p) {
        const char16_t c = *p;
        // The low half of a real pair can fall in the escape range: U+1F480 is D83D DC80. The high
        // surrogate before it keeps it in the run.
        const bool loneEscape = isEscape(c) && !(p > first && QChar::isHighSurrogate(p[-1]));
        if (loneEscape) {
            flush(p);
            out += char(c - EscapeBase);
        } else if (c < 0x80 && d->asciiKeeping) {
            flush(p);
            out += char(c);
        } else if (!runStart) {
            runStart = p;
        }
    }
    flush(end);
    return out;
}

// Looks at the unit's range alone, so the low half of a pair can pass; encode checks the unit
// before it as well.
bool TextEncoding::isEscape(char16_t c) const
{
    return (c >= 0xDC80 && c <= 0xDCFF) || (d->utf16 && c >= EscapeBase && c < 0xDC80);
}

int TextEncoding::byteLength(char32_t cp) const
{
    if (d->utf16)
        return cp >= 0x10000 ? 4 : 2;
    if (cp < 0x80)
        return 1;
    if (d->utf8)
        return cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    if (cp >= 0x10000) {
        // Code points beyond the BMP are encoded each time, as the cache covers only the first
        // 0x10000.
        const char16_t pair[2] = {QChar::highSurrogate(cp), QChar::lowSurrogate(cp)};
        return int(encode(reinterpret_cast<const QChar *>(pair), 2).size());
    }
    // One byte for each BMP code point, allocated when first needed and shared by all copies of
    // this encoding.
    if (d->lengths.empty())
        d->lengths.assign(0x10000, 0);
    unsigned char &n = d->lengths[cp];
    if (!n) {
        const QChar c{char16_t(cp)};
        // A character the encoding cannot hold counts with the length of its reference, 7 for
        // "&#8364;". The cap keeps the value within an unsigned char.
        n = static_cast<unsigned char>(std::min<qsizetype>(255, encode(&c, 1).size()));
    }
    return n;
}
