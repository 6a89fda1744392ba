// Page bytes in and out. The Shift_JIS codec reads back what it wrote; a page
// saved unedited is the file byte for byte, whatever its encoding and bytes;
// after an edit the file reads back as the edited text (where the encoding
// can hold it at all) and keeps the page's own bytes on both sides of the
// edit.
//
// Input: a byte choosing how the page starts (no declaration, a byte-order
// mark, or a <meta> naming an encoding), two bytes placing an edit and one
// choosing what is typed, then the page's bytes.
#include "platform/Codec.h"
#include "platform/PageText.h"
#include "platform/SrcBox.h"
#include "fuzz/check.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

const QByteArray kStarts[] = {
    QByteArray(),
    QByteArray("\xEF\xBB\xBF"),
    QByteArray("\xFF\xFE"),
    QByteArray("\xFE\xFF"),
    QByteArray("<meta charset=utf-8>"),
    QByteArray("<meta charset=shift_jis>"),
    QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-jp\">"),
    QByteArray("<meta charset=iso-2022-jp>"),
    QByteArray("<meta charset=windows-1252>"),
    QByteArray("<meta charset=gb18030>"),
};

const QString kTyped[] = {QStringLiteral("x"), QStringLiteral("\r\n"), QStringLiteral("あ"),
                          QStringLiteral("\U0001F600"), QStringLiteral("<b>"), QString(), QStringLiteral("髙")};

// Length of the common start and end of two strings or byte strings.
template<typename S>
std::pair<qsizetype, qsizetype> sharedEnds(const S &a, const S &b)
{
    const qsizetype most = std::min(a.size(), b.size());
    qsizetype head = 0;
    while (head < most && a.at(head) == b.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < most - head && a.at(a.size() - 1 - tail) == b.at(b.size() - 1 - tail))
        ++tail;
    return {head, tail};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 4, qsizetype(size - 4));

    // The codec alone: what it wrote reads back as the text it was given.
    const QString sjis = Codec::decode(body);
    CHECK(Codec::decode(Codec::encode(sjis)) == sjis);
    CHECK(Codec::encodedLength(sjis) == Codec::encode(sjis).size());

    const QByteArray bytes = kStarts[data[0] % std::size(kStarts)] + body;
    const PageText page = PageText::fromBytes(bytes);
    CHECK(page.bytesFor(page.text()) == bytes);

    const QString &old = page.text();
    QString edited = old;
    const qsizetype from = qsizetype(data[1]) * (old.size() + 1) / 256;
    const qsizetype len = std::min<qsizetype>(data[2] % 8, old.size() - from);
    edited.replace(from, len, kTyped[data[3] % std::size(kTyped)]);
    edited = SrcBox::textAsStored(edited);
    const QByteArray written = page.bytesFor(edited);
    const PageText::Detected how{page.encoding(), page.bomLength()};
    // A character typed after a lone lead byte may pair with it: such an
    // edit cannot be written so that it reads back, in any way.
    if (PageText::decodeText(page.encoding().encode(edited), how) != edited)
        return 0;
    CHECK(PageText::decodeText(written, how) == edited);
    CHECK(page.saved(edited, written).bytesFor(edited) == written);
    if (page.encoding().isStateful())
        return 0;
    // The bytes kept at each end hold all the unchanged text on that side,
    // but for a few characters next to the edit (a pair cut by it, line
    // breaks that the edit would join into one).
    const auto [same, tail] = sharedEnds(old, edited);
    const auto [bytesSame, bytesTail] = sharedEnds(bytes, written);
    CHECK(PageText::decodeText(bytes.left(bytesSame), how).size() >= same - 10);
    CHECK(SrcBox::textAsStored(page.encoding().decode(bytes.right(bytesTail))).size() >= tail - 10);
    return 0;
}
