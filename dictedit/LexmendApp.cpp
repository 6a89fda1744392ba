/*
 * Sets up the application, finds the program folder by the dictionary file names and runs one
 * window until the event loop ends, whose exit code is returned.
 */
#include "dictedit/LexmendApp.h"

#include "assist/DictFiles.h"
#include "dictedit/Form1.h"
#include "platform/AppSetup.h"
#include "platform/ProgramFolders.h"

#include <QApplication>
#include <QIcon>

int runLexmend(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lexmend"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quillon.Lexmend"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("io.github.quillon.Lexmend")));
    loadQtJapanese();
    substituteWindowsFonts();
    useJapaneseUiFont();
    const ProgramFolders folders = locateProgramFolders(QCoreApplication::applicationDirPath(), DictFiles::allFileNames());
    // Declared after app, so it is destroyed first: widgets must not outlive the QApplication.
    Form1 form(folders.program);
    form.show();
    return app.exec();
}
