#include "shell/K7Qmodule.h"

#include "core/Context.h"
#include "core/NameTests.h"
#include "platform/Desktop.h"
#include "platform/SettingsStore.h"
#include "platform/StartupTrace.h"
#include "platform/Vb.h"
#include "shell/K7Qmain.h"

#include <cmath>

namespace {

ColorNumber readColor(Context &ctx, const char *key, const char *def)
{
    const double v = Vb::Val(ctx.settings->get(QStringLiteral("color"), QString::fromLatin1(key), QString::fromLatin1(def)));
    // Nearest 32-bit integer; anything outside the colour range is kept to
    // its low three bytes, as a colour number has no top byte.
    const long long n = std::llround(std::isfinite(v) ? v : 0.0);
    return ColorNumber(quint32(n) & 0xFFFFFF);
}

} // namespace

void LoadDisplayColors(Context &ctx)
{
    auto &dc = ctx.DisplayColors;
    dc.back = readColor(ctx, "back", "&HE4F7D4");
    dc.str = readColor(ctx, "str", "&h500000");
    dc.tag = readColor(ctx, "tag", "&HFF");
    dc.kakko = readColor(ctx, "kakko", "&HFF0000");
    dc.strfont = ctx.settings->get(QStringLiteral("color"), QStringLiteral("strfont"), QStringLiteral("MS UI Gothic"));
    dc.tagfont = ctx.settings->get(QStringLiteral("color"), QStringLiteral("tagfont"), QStringLiteral("Courier New"));
}

int ShellOpen(Context &ctx, QWidget *owner, const QString &path)
{
    return ctx.desktop->shellOpen(owner, path);
}

K7Qmain *Main(Context &ctx, const QString &commandLine)
{
    QString start = commandLine;                                   // the start path, without quotes
    start.remove(QLatin1Char('"'));
    LoadDisplayColors(ctx);
    auto *main = new K7Qmain(ctx);                                 // loaded, then shown
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    main->Load();
    main->show();
    startupMark("main window shown");
    // The keyboard starts in the editor, not in a window shown later.
    main->activateWindow();
    main->startupAfterShow();                                      // the tag list, preview and font windows
    if (start.isEmpty() || !IsHtmlName(start)) {                   // no page named
        main->offerRecoveryAtStart();
        return main;
    }
    main->HtmFileOpen(start);
    return main;
}
