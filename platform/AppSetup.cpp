#include "platform/AppSetup.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QThread>
#include <QTranslator>

#include <array>

#include <fontconfig/fontconfig.h>
#include <malloc.h>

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
        // Real family names, not aliases: the installed families answer.
        // hasFamily would first have fontconfig resolve each as an alias,
        // about 3 ms a name before the main window's first paint.
        const QStringList installed = QFontDatabase::families();
        for (const char *family : s.families)
            if (installed.contains(QString::fromUtf8(family), Qt::CaseInsensitive))
                return QString::fromUtf8(family);
        return QString();
    }
    return QString();
}

// Naming the drawn family spares Qt a search through every installed font
// for each script of the text, which it makes for a family that is missing.
QString drawnFamily(const QString &windowsName)
{
    if (QFontDatabase::hasFamily(windowsName))
        return windowsName;
    const QString standIn = standInFamily(windowsName);
    return standIn.isEmpty() ? windowsName : standIn;
}

void substituteWindowsFonts()
{
    // Substitutes are tried after the family asked for, in order, and only
    // those installed: a real font of that name is used as it is. Asking the
    // font database here would make it read every installed font before the
    // first window shows.
    for (const StandIn &s : kStandIns) {
        QStringList families;
        for (const char *family : s.families)
            families << QString::fromUtf8(family);
        QFont::insertSubstitutions(QString::fromUtf16(s.windowsName), families);
    }
}

// Menus, messages and Qt's own dialogs are Japanese with ASCII in between
// ("見る(F5)"): one Japanese font draws them whole, as on a Japanese desktop,
// instead of a Latin font with every kana and kanji taken from whichever
// fallback font the system lists first. Asking each fallback font for the
// missing glyphs also cost the first show of the main window about a fifth
// of its time.
void useJapaneseUiFont()
{
    QFont f = QGuiApplication::font();
    if (QFontDatabase::writingSystems(f.family()).contains(QFontDatabase::Japanese))
        return;
    const QString family = standInFamily(QStringLiteral("MS UI Gothic"));
    if (family.isEmpty())
        return;
    f.setFamilies(QStringList{family});
    QGuiApplication::setFont(f);
}

FontsReadAhead::FontsReadAhead()
    : m_thread(QThread::create([] {
        (void)QFontDatabase::families();
        malloc_trim(0);
    }))
{
    m_thread->start();
#if QT_CONFIG(accessibility)
    (void)QAccessible::isActive();
#endif
}

FontsReadAhead::~FontsReadAhead()
{
    m_thread->wait();
    delete m_thread;
}

FontconfigAhead::FontconfigAhead()
    : m_thread([] {
        FcInit();
        // What the thread's own heap holds free goes back: it would
        // otherwise stay with the program for the whole run.
        malloc_trim(0);
    })
{
}

FontconfigAhead::~FontconfigAhead()
{
    m_thread.join();
}
