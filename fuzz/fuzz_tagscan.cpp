// The colouring scan and CurrentTagName over any text: runs stay inside the
// text, ascending and apart, and give every character the same format as a
// pass that applies each run in the order the rules name them; the tag name
// equals the one the routine's steps give, read as plainly as they stand.
#include "editor/TagScan.h"
#include "core/NameTests.h"
#include "fuzz/check.h"

#include <cstdint>

namespace {

// Text from bytes: an ASCII byte is that character; a byte of 0x80 or more
// and the next byte give one character of U+0000..U+7FFF, so that the
// characters whose low byte makes them blanks (U+3000, U+4E00) and those that
// only resemble "<" or ">" (U+4E3C) are reached.
QString textOf(const uint8_t *data, size_t size)
{
    QString t;
    t.reserve(qsizetype(size));
    for (size_t i = 0; i < size; ++i) {
        if (data[i] < 0x80 || i + 1 == size)
            t.append(QChar(data[i]));
        else {
            t.append(QChar(char16_t(((data[i] & 0x7F) << 8) | data[i + 1])));
            ++i;
        }
    }
    return t;
}

int find(const QString &t, QChar c, int from)
{
    for (int i = from; i < t.size(); ++i)
        if (t[i] == c)
            return i;
    return -1;
}

// One letter per character: S text format, T tag format, - untouched. Each
// text run and tag run is applied as its own step, in scan order.
QString referenceFormats(const QString &t)
{
    const int n = int(t.size());
    QString f(n, u'-');
    auto apply = [&f](int from, int to, QChar c) {
        for (int i = from; i <= to; ++i)
            f[i] = c;
    };
    int s = 0, from = 0;
    for (;;) {
        const int p = find(t, u'<', from);
        if (p < 0)
            return f;
        apply(s, std::min(p + 1, n - 1), u'S');
        int e = find(t, u'>', p);
        if (e < 0)
            return f;
        for (;;) {
            int q = e + 1;
            while (q < n && (t[q].unicode() & 0xFF) <= 0x20)
                ++q;
            if (q >= n || t[q] != u'<')
                break;
            e = find(t, u'>', q);
            if (e < 0)
                return f;
        }
        apply(p, e, u'T');
        s = e + 1;
        from = e + 1;
    }
}

QString formatsOf(const TagRuns &runs, int n)
{
    QString f(n, u'-');
    for (int i = 0; i < runs.textEnd; ++i)
        f[i] = u'S';
    for (const auto &[start, end] : runs.tags)
        for (int i = start; i < end; ++i)
            f[i] = u'T';
    return f;
}

// Positions from 1: look back from the last character over at most 129
// characters for "<" or ">"; at a "<", the name runs to the first space after
// it, or to the end when there is none or it follows the "<" at once.
QString referenceTagName(const QString &text)
{
    const int n = int(text.size());
    if (n == 0)
        return QString();
    int k = n;
    while (k > 1 && k > n - 128 && text[k - 1] != u'<' && text[k - 1] != u'>')
        --k;
    if (text[k - 1] != u'<')
        return QString();
    const int space = find(text, u' ', k);   // 0-based index of the space
    if (space >= 0 && space > k)
        return text.mid(k, space - k);
    return text.mid(k);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = textOf(data, size);
    const int n = int(text.size());
    const TagRuns runs = ScanTagRuns(text);

    CHECK(runs.textEnd >= 0 && runs.textEnd <= n);
    int at = 0;
    for (const auto &[start, end] : runs.tags) {
        CHECK(start >= at && start < end && end <= n);
        CHECK(text[start] == u'<' && text[end - 1] == u'>');
        at = end;
    }
    CHECK(runs.textEnd >= at);
    CHECK(formatsOf(runs, n) == referenceFormats(text));
    CHECK(CurrentTagName(text) == referenceTagName(text));
    return 0;
}
