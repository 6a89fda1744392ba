#include "shell/K7Qmodule.h"

#include "core/Context.h"
#include "core/NameTests.h"
#include "core/Settings.h"
#include "platform/Desktop.h"
#include "platform/SettingsStore.h"
#include "platform/StartupTrace.h"
#include "shell/K7Qmain.h"


namespace {

} // namespace

void LoadDisplayColors(Context &ctx)
{
    auto &dc = ctx.DisplayColors;
    const SettingsStore &s = *ctx.settings;
    dc.back = Settings::read(s, Settings::colorBack);
    dc.str = Settings::read(s, Settings::colorStr);
    dc.tag = Settings::read(s, Settings::colorTag);
    dc.kakko = Settings::read(s, Settings::colorKakko);
    dc.strfont = Settings::read(s, Settings::colorStrFont);
    dc.tagfont = Settings::read(s, Settings::colorTagFont);
}

int ShellOpen(Context &ctx, QWidget *owner, const QString &path)
{
    return ctx.desktop->shellOpen(owner, path);
}

K7Qmain *Main(Context &ctx, FeatureWindows &windows, const QString &commandLine)
{
    QString start = commandLine;                                   // the start path, without quotes
    start.remove(QLatin1Char('"'));
    LoadDisplayColors(ctx);
    auto *main = new K7Qmain(ctx, windows);                                 // loaded, then shown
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
