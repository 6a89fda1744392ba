#include "shell/QuillonApp.h"

#include "platform/SettingsStore.h"
#include "shell/Context.h"
#include "shell/K7Qmain.h"
#include "shell/K7Qmodule.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

int runQuillon(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    // Without Courier New, tags would take a Latin-only monospace, and a "<"
    // or ">" next to Japanese text would be drawn from the Japanese fallback
    // font (looking like "く"). A monospace that also has Japanese keeps a
    // whole tag in one font.
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("IPAGothic"));
    // The main window's closing step ends the program; closing any other
    // window never does.
    QApplication::setQuitOnLastWindowClosed(false);
    Context ctx(QCoreApplication::applicationDirPath(), SettingsStore::defaultPath());
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    Main(ctx, args.join(QLatin1Char(' ')));
    const int rc = app.exec();
    delete ctx.mainWindow.data();
    return rc;
}
