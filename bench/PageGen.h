/*
 * Builds an HTML page in memory from randomly drawn blocks: headings, tables, lists, images and
 * paragraphs. page() writes a fixed head, adds blocks until the running byte count reaches the
 * requested size, then closes the document. Two members carry the state: m_state, which each draw
 * through next() advances, and m_bytes, which put() raises. Adding, removing or reordering a draw
 * changes the text that follows it, and with it the input the benchmarks measure.
 */
#pragma once
// Generated hand-written-looking Japanese HTML pages (CR LF breaks) for every
// benchmark and the colouring tests. Deterministic for a seed.
#include <QString>
#include <QStringList>
#include <cstdint>

class PageGen
{
public:
    // Seed 0 is replaced by 1, so both give the same pages.
    explicit PageGen(std::uint32_t seed = 1) : m_state(seed ? seed : 1) {}

    // A page of about `bytes` bytes in Shift_JIS (Japanese characters count
    // two, ASCII one).
    QString page(int bytes)
    {
        QString out;
        // Only the byte count starts afresh; m_state runs on, so a second call on the same object
        // continues the random sequence instead of repeating the first page.
        m_bytes = 0;
        put(out, QStringLiteral("<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">\r\n"));
        put(out, QStringLiteral("<TITLE>") + words(3) + QStringLiteral("</TITLE>\r\n</HEAD>\r\n"));
        put(out, QStringLiteral("<BODY BGCOLOR=\"#FFFFF0\" TEXT=\"#333333\" LINK=\"#0000CC\">\r\n"));
        put(out, QStringLiteral("<H1 ALIGN=\"center\">") + words(2) + QStringLiteral("</H1>\r\n<HR>\r\n"));
        // The size is tested between blocks, so the page overshoots by up to one block plus the
        // closing lines. A request of 0 still gives the head, the heading and the footer.
        while (m_bytes < bytes) {
            switch (next(7)) {
            case 0: table(out); break;
            case 1: list(out); break;
            case 2: put(out, QStringLiteral("<H2>") + words(2) + QStringLiteral("</H2>\r\n")); break;
            case 3: put(out, QStringLiteral("<P><FONT COLOR=\"#CC0000\" SIZE=\"+1\">") + words(2)
                                 + QStringLiteral("</FONT>") + sentence() + QStringLiteral("</P>\r\n")); break;
            case 4: put(out, QStringLiteral("<CENTER><IMG SRC=\"./img/pic") + QString::number(next(90))
                                 + QStringLiteral(".gif\" WIDTH=\"120\" HEIGHT=\"80\" ALT=\"") + words(1)
                                 + QStringLiteral("\"></CENTER><BR>\r\n")); break;
            // Draws 5 and 6 both end here, so paragraphs come up twice as often as each other kind
            // of block.
            default: paragraph(out); break;
            }
        }
        put(out, QStringLiteral("<HR>\r\n<ADDRESS>") + words(2) + QStringLiteral("</ADDRESS>\r\n</BODY>\r\n</HTML>\r\n"));
        return out;
    }

private:
    std::uint32_t m_state;
    int m_bytes = 0;

    int next(int n)
    {
        // Unsigned arithmetic wraps modulo 2^32 by definition, which the generator relies on; a
        // signed state would overflow.
        m_state = m_state * 1664525u + 1013904223u;
        // The low 8 bits are dropped because in a generator with a power-of-two modulus they
        // repeat after short periods. The result lies in 0 to n - 1, and n must be positive.
        return int((m_state >> 8) % std::uint32_t(n));
    }
    // Blocks must reach the page through here: text appended to out directly would not be counted,
    // and the loop in page() would run too long.
    void put(QString &out, const QString &s)
    {
        out += s;
        for (QChar c : s)
            m_bytes += c.unicode() < 0x80 ? 1 : 2;
    }
    QString words(int n)
    {
        static const QStringList pool = {
            QStringLiteral(u"日本語"), QStringLiteral(u"ホームページ"), QStringLiteral(u"作り方"),
            QStringLiteral(u"東京"), QStringLiteral(u"今日は"), QStringLiteral(u"天気"),
            QStringLiteral(u"写真"), QStringLiteral(u"更新情報"), QStringLiteral(u"掲示板"),
            QStringLiteral(u"リンク集"), QStringLiteral(u"自己紹介"), QStringLiteral(u"趣味"),
            QStringLiteral(u"料理"), QStringLiteral(u"旅行記"), QStringLiteral(u"一覧"),
            QStringLiteral(u"お知らせ"), QStringLiteral(u"ＨＴＭＬ"), QStringLiteral(u"メール"),
            QStringLiteral(u"春"), QStringLiteral(u"夏休み"), QStringLiteral(u"京都"),
            QStringLiteral(u"猫"), QStringLiteral(u"犬"), QStringLiteral(u"日記")};
        QString s;
        // Words are joined without spaces, as in Japanese text, and the same word may come up more
        // than once.
        for (int i = 0; i < n; ++i)
            s += pool.at(next(int(pool.size())));
        return s;
    }
    QString sentence()
    {
        static const QStringList ends = {QStringLiteral(u"です。"), QStringLiteral(u"でした。"),
                                         QStringLiteral(u"ました！"), QStringLiteral(u"ですね。"),
                                         QStringLiteral(u"　よろしく。")};
        // Two to six words, a particle, one to three words and an ending.
        return words(2 + next(5)) + QStringLiteral(u"の") + words(1 + next(3)) + ends.at(next(int(ends.size())));
    }
    void paragraph(QString &out)
    {
        QString p = QStringLiteral("<P>");
        const int n = 2 + next(5);
        for (int i = 0; i < n; ++i) {
            // Draws 3 to 5 fall to the default, so about half the sentences are plain and the rest
            // carry bold text, a link or a line break.
            switch (next(6)) {
            case 0: p += QStringLiteral("<B>") + words(1) + QStringLiteral("</B>") + sentence(); break;
            case 1: p += QStringLiteral("<A HREF=\"./page") + QString::number(next(50)) + QStringLiteral(".htm\">")
                         + words(2) + QStringLiteral("</A>") + sentence(); break;
            case 2: p += sentence() + QStringLiteral("<BR>\r\n"); break;
            default: p += sentence(); break;
            }
        }
        put(out, p + QStringLiteral("</P>\r\n"));
    }
    void table(QString &out)
    {
        QString t = QStringLiteral("<TABLE BORDER=\"1\" CELLPADDING=\"4\" WIDTH=\"90%\">\r\n");
        // Gives 2 to 7 rows and 2 to 4 columns. Rows are drawn before columns, and swapping the
        // two would change the page.
        const int rows = 2 + next(6), cols = 2 + next(3);
        for (int r = 0; r < rows; ++r) {
            t += QStringLiteral("<TR>\r\n");
            for (int c = 0; c < cols; ++c)
                t += QStringLiteral("  <TD ALIGN=\"left\">") + words(1 + next(3)) + QStringLiteral("</TD>\r\n");
            t += QStringLiteral("</TR>\r\n");
        }
        put(out, t + QStringLiteral("</TABLE>\r\n"));
    }
    void list(QString &out)
    {
        QString l = QStringLiteral("<UL>\r\n");
        const int n = 2 + next(6);
        for (int i = 0; i < n; ++i)
            l += QStringLiteral("<LI>") + sentence() + QStringLiteral("\r\n");
        put(out, l + QStringLiteral("</UL>\r\n"));
    }
};
