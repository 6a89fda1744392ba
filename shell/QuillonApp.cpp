#include "shell/QuillonApp.h"

#include "assist/DictFiles.h"
#include "core/Context.h"
#include "core/FeatureWindows.h"
#include "core/NameTests.h"
#include "platform/AppSetup.h"
#include "platform/ProgramFolders.h"
#include "platform/SettingsStore.h"
#include "platform/StartupTrace.h"
#include "preview/webform.h"
#include "shell/K7Qmain.h"
#include "shell/K7Qmodule.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPointer>
#include <QStringList>

#include <unistd.h>

QString startCommandLine(const QStringList &arguments, const QString &workingFolder)
{
    const QString commandLine = arguments.join(QLatin1Char(' '));
    QString page = commandLine;
    page.remove(QLatin1Char('"'));
    if (IsHtmlName(page) && QDir::isRelativePath(page))
        return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(page));
    return commandLine;
}

int runQuillon(int argc, char **argv)
{
    // Chromium will not start its sandbox for root and ends the program
    // when the preview first loads; for root the engine runs without it.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const FontconfigAhead fontconfigAhead;
    QApplication app(argc, argv);
    startupMark("QApplication");
    const FontsReadAhead fontsAhead;
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quillon.Quillon"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("io.github.quillon.Quillon")));
    loadQtJapanese();
    substituteWindowsFonts();
    useJapaneseUiFont();
    // The main window's closing step ends the program; closing any other
    // window never does.
    QApplication::setQuitOnLastWindowClosed(false);
    const ProgramFolders folders = locateProgramFolders(QCoreApplication::applicationDirPath(), DictFiles::allFileNames());
    Context ctx(folders.program, SettingsStore::defaultPath());
    // The feature windows of the run: they outlive the main window.
    FeatureWindows windows;
    ctx.shippedFolder = folders.shipped;
    ctx.executableFolder = folders.executables;
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const QPointer<K7Qmain> main = Main(ctx, windows, startCommandLine(args, QDir::currentPath()));
    const int rc = app.exec();
    // The preview is a window of its own that goes only when closed; its web
    // page must go before the engine is torn down with the application.
    delete windows.webformWin.data();
    delete main.data();
    return rc;
}
