/*
 * Works out where a completion list opens, how its entries are ordered and which entry typed text
 * selects. The functions keep no state between calls. firstAtLeast converts only the typed text,
 * so its keys must already be sortKey results in sortEntries order.
 */
#include "assist/PopupLogic.h"

#include <algorithm>
#include <numeric>

namespace PopupLogic {

QPoint placeAtCaret(const QRect &caret, const QSize &size, const QRect &area, int gap)
{
    int x = caret.left();
    // Top plus height, because QRect::bottom() is one pixel less.
    const int below = caret.top() + caret.height();
    int y = below;
    if (area.isEmpty())
        return QPoint(x, y);
    const int areaBottom = area.top() + area.height();
    const int areaRight = area.left() + area.width();
    const int above = caret.top() - gap - size.height();
    if (below + size.height() > areaBottom) {
        const int roomBelow = areaBottom - below;
        const int roomAbove = caret.top() - gap - area.top();
        if (above >= area.top() || roomAbove > roomBelow)
            y = above;
    }
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires;
    // an oversized list starts at the area's top.
    y = std::clamp(y, area.top(), std::max(area.top(), areaBottom - size.height()));
    x = std::clamp(x, area.left(), std::max(area.left(), areaRight - size.width()));
    return QPoint(x, y);
}

QString sortKey(const QString &entry)
{
    return entry.toUpper();
}

QStringList sortEntries(const QStringList &entries)
{
    std::vector<QString> keys;
    keys.reserve(entries.size());
    for (const QString &e : entries)
        keys.push_back(sortKey(e));
    std::vector<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices, so each key is computed once and equal keys keep their given order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    QStringList out;
    out.reserve(entries.size());
    for (int i : order)
        out.append(entries.at(i));
    return out;
}

int firstAtLeast(const std::vector<QString> &keys, const QString &typed)
{
    // The keys are sorted, so the first one not below the text is a lower bound.
    const auto it = std::lower_bound(keys.begin(), keys.end(), sortKey(typed));
    return it == keys.end() ? -1 : int(it - keys.begin());
}

int nextStartingWith(const QStringList &entries, int current, QChar c)
{
    const int n = int(entries.size());
    if (n == 0)
        return -1;
    const QString want = QString(c).toUpper();
    for (int step = 1; step <= n; ++step) {
        // With n = 3 and current = 2, step 1 gives 0; the last step returns to current itself.
        const int i = ((current < 0 ? -1 : current) + step) % n;
        const QString &e = entries.at(i);
        if (!e.isEmpty() && QString(e.at(0)).toUpper() == want)
            return i;
    }
    return -1;
}

bool isSingleByteTyped(int code)
{
    return (code > 32 && code < 127) || (code >= 0xFF61 && code <= 0xFF9F);
}

QString valueListWord(const QString &tail)
{
    const int n = int(tail.size());
    // For "<td align", n is 9: the scan runs from index 7 down, finds the space at 3 and returns
    // "align".
    const int last = std::max(0, n - 18);
    for (int i = n - 2; i >= last; --i)
        if (tail.at(i) == QLatin1Char(' '))
            return tail.mid(i + 1);
    return QString();
}

} // namespace PopupLogic
