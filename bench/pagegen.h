/*
 * Builds a page in memory by repeating one numbered block until a length is reached, so the same
 * argument gives the same text on each call.
 */
#pragma once
// Generates realistic hand-written Japanese HTML of about the requested size,
// with CR LF line ends: head, tables, lists and paragraphs with inline tags.
#include <QString>

inline QString generatePage(int approxChars)
{
    QString s = QStringLiteral(
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\r\n"
        "<title>ベンチマーク用のページ</title>\r\n</head>\r\n<body bgcolor=\"#FFFFFF\" text=\"#000050\">\r\n");
    int n = 0;
    // The length is tested before each whole block and counts UTF-16 units, so the result
    // overshoots by up to one block plus the closing tags. Zero gives just the head and those
    // tags.
    while (s.size() < approxChars) {
        s += QStringLiteral("<h2>第%1章　季節のたより</h2>\r\n").arg(n);
        s += QStringLiteral("<p>今日は<b>晴れ</b>でした。近所の<a href=\"./park%1.htm\">公園</a>では、"
                            "桜が<font color=\"#FF6699\">満開</font>です。<br>\r\n"
                            "明日は雨の予報なので、<i>傘</i>を忘れずに。</p>\r\n").arg(n);
        // The price cycles from 100 to 149; block 50 shows 100 again.
        s += QStringLiteral("<table border=\"1\" cellpadding=\"2\" width=\"80%\">\r\n"
                            "  <tr>\r\n    <td>品名</td><td align=\"right\">価格</td>\r\n  </tr>\r\n"
                            "  <tr>\r\n    <td>りんご</td><td align=\"right\">%1円</td>\r\n  </tr>\r\n"
                            "</table>\r\n").arg(100 + n % 50);
        s += QStringLiteral("<ul>\r\n  <li>項目その一</li>\r\n  <li>項目その二 <img src=\"img/p%1.gif\" alt=\"写真\"></li>\r\n</ul>\r\n").arg(n);
        ++n;
    }
    s += QStringLiteral("</body>\r\n</html>");
    return s;
}
