/*
 * Makes one pass from left to right: each "<" starts a group, the inner loop extends it across
 * neighbouring tags, and textEnd records how far formatting reaches.
 */
#include "editor/TagScan.h"

#include <algorithm>

TagRuns ScanTagRuns(const QString &text)
{
    TagRuns runs;
    const int n = int(text.size());
    const QChar *d = text.constData();
    int from = 0;
    for (;;) {
        const int p = int(text.indexOf(u'<', from));
        if (p < 0)
            break;
        // The text run reaches through the "<" and the character after it.
        runs.textEnd = std::min(n, p + 2);
        int e = int(text.indexOf(u'>', p));
        if (e < 0)
            break;
        bool open = false;   // a merged "<" without ">": no tag run at all
        // Tags at 1 to 3 and 5 to 7 with a blank at 4 move e from 3 to 7, giving one run [1, 8).
        for (;;) {
            int q = e + 1;
            while (q < n && IsTagBlank(d[q]))
                ++q;
            if (q >= n || d[q] != u'<')
                break;
            const int e2 = int(text.indexOf(u'>', q));
            if (e2 < 0) {
                open = true;
                break;
            }
            e = e2;
        }
        // Here textEnd is still at most p + 2, so the unfinished group gets no further formatting.
        if (open)
            break;
        runs.tags.emplace_back(p, e + 1);
        runs.textEnd = e + 1;
        from = e + 1;
    }
    return runs;
}
