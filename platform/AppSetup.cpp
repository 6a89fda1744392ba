#include "platform/AppSetup.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

#include <array>

namespace {

struct StandIn
{
    const char16_t *windowsName;
    std::array<const char *, 2> families;   // first installed wins
};

// One font for a whole run next to Japanese text: a family without Japanese
// glyphs would leave a "<" beside a kana to the fallback font. IPA Gothic
// draws the ASCII quote as a closing curly quote, so it only comes second.
const StandIn kStandIns[] = {
    {u"Courier New", {"Noto Sans Mono CJK JP", "IPAGothic"}},
    {u"MS UI Gothic", {"Noto Sans CJK JP", "IPAPGothic"}},
    {u"ＭＳ Ｐゴシック", {"Noto Sans CJK JP", "IPAPGothic"}},
    {u"ＭＳ ゴシック", {"Noto Sans Mono CJK JP", "IPAGothic"}},
    {u"ＭＳ 明朝", {"Noto Serif CJK JP", "IPAMincho"}},
};

} // namespace

bool loadQtJapanese()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

QString standInFamily(const QString &windowsName)
{
    for (const StandIn &s : kStandIns) {
        if (windowsName.compare(QString::fromUtf16(s.windowsName), Qt::CaseInsensitive) != 0)
            continue;
        for (const char *family : s.families)
            if (QFontDatabase::hasFamily(QString::fromUtf8(family)))
                return QString::fromUtf8(family);
        return QString();
    }
    return QString();
}

void substituteWindowsFonts()
{
    for (const StandIn &s : kStandIns) {
        const QString name = QString::fromUtf16(s.windowsName);
        const QString family = standInFamily(name);
        // A real font of that name, where installed, is used as it is.
        if (!family.isEmpty() && !QFontDatabase::hasFamily(name))
            QFont::insertSubstitution(name, family);
    }
}
