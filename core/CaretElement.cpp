/*
 * Scans HTML source from its start to the caret and lists the body elements opened on the way, in
 * the order a browser's document would hold them. One loop reads tag after tag; the add lambda
 * places each name and the table stack decides whether it moves in front of its table. End tags
 * take nothing off the list, so it is a document-order trail ending at the caret's element, not a
 * chain of ancestors. Where no such element can be named, the result carries just the line
 * fraction.
 */
#include "core/CaretElement.h"

#include <algorithm>
#include <vector>

namespace {

bool isIn(const QString &name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return name == QLatin1String(n); });
}

// What may stand in the head; any other element begins the body.
bool isHeadElement(const QString &n)
{
    return isIn(n, {"title", "meta", "link", "style", "script", "base", "noscript", "template"});
}

// Their content is text up to their end tag, "<" and all.
bool isRawText(const QString &n)
{
    return isIn(n, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"});
}

bool isVoid(const QString &n)
{
    return isIn(n, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                    "source", "track", "wbr"});
}

// The parser may make these without a tag in the text.
bool isImplied(const QString &n)
{
    return isIn(n, {"tbody", "colgroup"});
}

// What a table takes between its cells; anything else there is moved out,
// in front of the table.
bool isTablePart(const QString &n)
{
    return isIn(n, {"caption", "colgroup", "col", "tbody", "thead", "tfoot", "tr", "td", "th", "table"});
}

// Script, style, template, input and form keep their place in the list even between cells, unless
// a moved element is open.
bool keptInTable(const QString &n)
{
    return isTablePart(n) || isIn(n, {"script", "style", "template", "input", "form"});
}

// Stops at the first character that cannot belong to a name and lowers the case, so "LI CLASS=x"
// gives "li".
QString nameAt(const QString &text, qsizetype from)
{
    qsizetype e = from;
    while (e < text.size() && (text.at(e).isLetterOrNumber() || text.at(e) == u'-' || text.at(e) == u':'
                               || text.at(e) == u'_'))
        ++e;
    return text.mid(from, e - from).toLower();
}

struct Table
{
    qsizetype at;          // this table's place in the path
    bool inCell = false;
};

} // namespace

CaretElement FindCaretElement(const QString &text, int caret)
{
    CaretElement result;
    const qsizetype end = std::clamp<qsizetype>(caret, 0, text.size());
    const qsizetype lines = text.count(u'\n') + 1;
    result.lineFraction = double(QStringView(text).left(end).count(u'\n')) / double(lines);

    QStringList path;
    qsizetype target = -1;
    // Open tables, innermost last.
    std::vector<Table> tables;
    QString fostered;      // an element moved in front of its table, still open
    int fosterDepth = 0;
    bool body = false;

    // Example: "<table><tr><p>" first lists table, tr; p goes in at the table's index 0, giving p,
    // table, tr with target 0. The table's own index moves on to 1, so a following "<b>" lands
    // after p and still before the table.
    const auto add = [&](const QString &name) {
        qsizetype at = path.size();
        if (!tables.empty() && (fosterDepth > 0 || (!tables.back().inCell && !keptInTable(name)))) {
            at = tables.back().at++;
            if (fosterDepth == 0 && !isVoid(name)) {
                fostered = name;
                fosterDepth = 1;
            } else if (fosterDepth > 0 && name == fostered && !isVoid(name)) {
                // Counts nested elements of the same name, so that the first inner end tag does
                // not end the move.
                ++fosterDepth;
            }
        }
        path.insert(at, name);
        target = at;
        return at;
    };

    qsizetype i = 0;
    while (i < end) {
        const qsizetype lt = text.indexOf(u'<', i);
        // Text counts up to the next tag or the caret, whichever comes first; one non-space
        // character there begins the body.
        const qsizetype textEnd = lt < 0 ? end : std::min(lt, end);
        if (!body) {
            for (qsizetype k = i; k < textEnd && !body; ++k)
                body = !text.at(k).isSpace();
        }
        // A tag counts once its "<" lies before the caret, even with the caret inside the tag.
        if (lt < 0 || lt >= end)
            break;
        if (QStringView(text).mid(lt, 4) == QLatin1String("<!--")) {
            const qsizetype close = text.indexOf(QLatin1String("-->"), lt + 4);
            if (close < 0)
                break;
            i = close + 3;
            continue;
        }
        const qsizetype gt = text.indexOf(u'>', lt + 1);
        if (gt < 0)
            break;   // the colouring stops here too
        const QChar next = lt + 1 < text.size() ? text.at(lt + 1) : QChar();
        if (next == u'!' || next == u'?') {
            i = gt + 1;
            continue;
        }
        if (next == u'/') {
            const QString name = nameAt(text, lt + 2);
            if (fosterDepth > 0 && name == fostered)
                --fosterDepth;
            if (!tables.empty()) {
                if (isIn(name, {"td", "th", "caption"}))
                    tables.back().inCell = false;
                else if (name == QLatin1String("table")) {
                    // Ending a table also ends what was moved out of it; the outer table, if there
                    // is one, takes over with its own cell state.
                    tables.pop_back();
                    fosterDepth = 0;
                }
            }
            i = gt + 1;
            continue;
        }
        if (!next.isLetter() || next.unicode() > 0x7f) {
            body = true;   // a "<" that starts no tag is text
            i = lt + 1;
            continue;
        }
        const QString name = nameAt(text, lt + 1);
        i = gt + 1;
        if (name == QLatin1String("html") || name == QLatin1String("head"))
            continue;
        if (name == QLatin1String("body")) {
            body = true;
            continue;
        }
        if (!body && name == QLatin1String("frameset"))
            return result;
        const bool inBody = body || !isHeadElement(name);
        body = inBody;
        // Implied elements are left out even when written, so the list is the same with or without
        // a "<tbody>" tag.
        if (inBody && !isImplied(name)) {
            if (fosterDepth > 0 && isTablePart(name))
                fosterDepth = 0;   // the table takes over again: the moved element ends
            const qsizetype at = add(name);
            if (name == QLatin1String("table")) {
                tables.push_back({at});
            } else if (!tables.empty() && isIn(name, {"td", "th", "caption"})) {
                tables.back().inCell = true;
            } else if (!tables.empty() && name == QLatin1String("tr")) {
                tables.back().inCell = false;
            }
        }
        // Jumps past the end tag, so that a "<" inside a script or textarea is not read as a tag.
        if (isRawText(name)) {
            const QString closeTag = QStringLiteral("</") + name;
            const qsizetype close = text.indexOf(closeTag, i, Qt::CaseInsensitive);
            const qsizetype closeEnd = close < 0 ? text.size() : text.indexOf(u'>', close);
            if (close < 0 || close >= end) {
                // The caret is in its text: a script or style, or the head.
                if (!inBody || name == QLatin1String("script") || name == QLatin1String("style"))
                    return result;
                break;
            }
            i = closeEnd < 0 ? text.size() : closeEnd + 1;
            // The jump skips the end tag branch above, so a moved textarea has to be closed here.
            if (fosterDepth > 0 && name == fostered)
                --fosterDepth;
        }
    }
    if (!body || target < 0)
        return result;
    result.follow = true;
    // Cuts off what follows the target: in the p example above, table and tr go and just p
    // remains.
    result.path = path.mid(0, target + 1);
    return result;
}
