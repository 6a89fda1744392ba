#include "dictedit/LexmendApp.h"

#include "dictedit/Form1.h"

#include <QApplication>

int runLexmend(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lexmend"));
    // The dictionaries live beside the executable.
    Form1 form(QCoreApplication::applicationDirPath());
    form.show();
    return app.exec();
}
