// Positions and reads: the CR LF position model over the document.
#include "platform/SrcBoxPositions.h"

#include "platform/SrcBox.h"

#include <algorithm>
#include <iterator>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace srcbox {

// Every break form becomes the document's one separator.
QString normalizeBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (ch == u'\r') {
            out += u'\n';
            if (i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
        } else if (ch == kSep) {
            out += u'\n';
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace srcbox

using srcbox::kSep;

namespace {

// Document text [a, b), separators as U+2029. Short stretches (the typing
// rule reads 129 characters per key) are copied from the fragments: a cursor
// would lay out and shape the whole block under each end it is moved to,
// only to remember its x.
QString rawText(const QTextDocument *doc, int a, int b)
{
    if (b <= a)
        return QString();
    if (b - a > 4096) {
        QTextCursor c(const_cast<QTextDocument *>(doc));
        c.setPosition(a);
        c.setPosition(b, QTextCursor::KeepAnchor);
        return c.selectedText();
    }
    QString s;
    s.reserve(b - a);
    for (QTextBlock blk = doc->findBlock(a); blk.isValid(); blk = blk.next()) {
        const int bp = blk.position();
        if (bp >= b)
            break;
        const int sep = bp + blk.length() - 1;
        if (a - bp > 4096) {
            // Deep into a long line: skipping its fragments would cost more
            // than looking each character up.
            for (int i = a, e = std::min(b, sep); i < e; ++i)
                s += doc->characterAt(i);
        } else {
            // Fragments follow each other: positions by adding lengths.
            int fs = bp;
            for (auto it = blk.begin(); !it.atEnd() && fs < b; ++it) {
                const QTextFragment f = it.fragment();
                const int fe = fs + f.length();
                if (fe > a) {
                    const int from = std::max(fs, a);
                    s += QStringView(f.text()).mid(from - fs, std::min(fe, b) - from);
                }
                fs = fe;
            }
        }
        if (sep >= a && sep < b)
            s += kSep;
    }
    return s;
}

} // namespace

// --- positions ---

int SrcBox::toCrlf(int docPos) const
{
    const QTextDocument *doc = document();
    docPos = std::clamp(docPos, 0, doc->characterCount() - 1);
    return docPos + doc->findBlock(docPos).blockNumber();
}

int SrcBox::toDoc(int crlfPos) const
{
    const QTextDocument *doc = document();
    if (crlfPos <= 0)
        return 0;
    // Block b starts at CR LF position b.position() + b.blockNumber(); find
    // the last block that starts at or before crlfPos.
    int lo = 0, hi = doc->blockCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        const QTextBlock b = doc->findBlockByNumber(mid);
        if (b.position() + mid <= crlfPos)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock b = doc->findBlockByNumber(lo);
    const int offset = crlfPos - (b.position() + lo);
    const int len = b.length() - 1;
    if (offset <= len)
        return b.position() + offset;
    // Between CR and LF (or past the end): after the pair.
    const QTextBlock next = b.next();
    return next.isValid() ? next.position() : b.position() + len;
}

// --- text ---

QString SrcBox::text() const
{
    return textAsStored(document()->toRawText());
}

// Also turns the document's own text, whose only break is the separator,
// into CR LF text. Counted first, then copied once: QString::replace of one
// character by two moves the tail again per batch of matches, seconds on a
// large page.
QString SrcBox::textAsStored(const QString &text)
{
    // The document also turns its frame markers into paragraph breaks. The
    // breaks are found by QStringView's search, many characters at a time:
    // a whole page is read this way for every colouring pass and F5.
    static constexpr char16_t kBreaks[] = {u'\r', u'\n', 0x2029, 0xFDD0, 0xFDD1};
    constexpr int kinds = int(std::size(kBreaks));
    const QStringView v(text);
    const qsizetype n = v.size();
    qsizetype next[kinds];
    auto find = [&](int k, qsizetype from) {
        const qsizetype i = v.indexOf(QChar(kBreaks[k]), from);
        next[k] = i < 0 ? n : i;
    };
    for (int k = 0; k < kinds; ++k)
        find(k, 0);
    // Each break: where it starts and where the text after it starts.
    std::vector<std::pair<qsizetype, qsizetype>> breaks;
    qsizetype grow = 0;
    for (;;) {
        const qsizetype i = *std::min_element(next, next + kinds);
        if (i >= n)
            break;
        qsizetype after = i + 1;
        if (v[i] == u'\r' && after < n && v[after] == u'\n')
            ++after;
        else
            ++grow;
        breaks.emplace_back(i, after);
        for (int k = 0; k < kinds; ++k)
            if (next[k] < after)
                find(k, after);
    }
    if (grow == 0)   // only CR LF pairs, if any
        return text;
    QString out(n + grow, Qt::Uninitialized);
    const QChar *from = text.constData();
    QChar *to = out.data();
    qsizetype copied = 0;
    for (const auto &[at, after] : breaks) {
        to = std::copy(from + copied, from + at, to);
        *to++ = u'\r';
        *to++ = u'\n';
        copied = after;
    }
    std::copy(from + copied, from + n, to);
    return out;
}

int SrcBox::length() const
{
    const QTextDocument *doc = document();
    return doc->characterCount() - 1 + doc->blockCount() - 1;
}

QString SrcBox::textBefore(int pos, int maxChars) const
{
    if (maxChars <= 0)
        return QString();
    const int end = toDoc(pos);
    // Each document character is at least one CR LF character, so maxChars
    // document characters always cover maxChars CR LF characters.
    const QString s = textAsStored(rawText(document(), std::max(0, end - maxChars), end));
    return s.size() > maxChars ? s.right(maxChars) : s;
}

QString SrcBox::textRange(int start, int length) const
{
    if (length <= 0)
        return QString();
    const int total = this->length();
    start = std::clamp(start, 0, total);
    const int a = toDoc(start);
    // An end between CR and LF reads the pair; left() then drops the LF.
    const int b = toDoc(std::min(total, toCrlf(a) + length));
    return textAsStored(rawText(document(), a, b)).left(length);
}

// --- selection ---

int SrcBox::selStart() const
{
    return toCrlf(textCursor().selectionStart());
}

int SrcBox::selLength() const
{
    const QTextCursor c = textCursor();
    return toCrlf(c.selectionEnd()) - toCrlf(c.selectionStart());
}

void SrcBox::setSelLength(int len)
{
    QTextCursor c = textCursor();
    const int a = c.selectionStart();
    c.setPosition(a);
    c.setPosition(toDoc(toCrlf(a) + std::max(0, len)), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString SrcBox::selText() const
{
    return textAsStored(textCursor().selectedText());
}
