// The fixture's main window: made, loaded and started as the program does,
// and its parts found by name. Linked by the tests that build a main window.
#include "testsupport.h"

#include "shell/K7Qmain.h"
#include "shell/K7Qmodule.h"

#include <QMenuBar>

QObject *mainWindowPart(K7Qmain *w, const QString &name)
{
    // The window's own controls and menus first: the dialogs it owns reuse
    // names such as Label2.
    for (QObject *root : {static_cast<QObject *>(w->centralWidget()), static_cast<QObject *>(w->menuBar())})
        if (QObject *part = root ? root->findChild<QObject *>(name) : nullptr)
            return part;
    return w->findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
}

K7Qmain *loadMainWindow(Context &ctx, FeatureWindows &windows, bool show, bool *loaded)
{
    LoadDisplayColors(ctx);
    auto *w = new K7Qmain(ctx, windows);
    const bool ok = w->Load();
    if (loaded)
        *loaded = ok;
    if (show)
        w->show();
    return w;
}

bool TestEnv::loadMain(bool show)
{
    closeMain();
    bool loaded = false;
    main = loadMainWindow(*ctx, windows, show, &loaded);
    m_deleteMain = [this] { delete main.data(); };
    return loaded;
}

K7Qmain *TestEnv::startMain(const QString &commandLine)
{
    closeMain();
    main = Main(*ctx, windows, commandLine);
    m_deleteMain = [this] { delete main.data(); };
    return main;
}
