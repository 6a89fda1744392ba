#include "dictedit/LexmendApp.h"

#include <QApplication>
#include <QWidget>

int runLexmend(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("TAG支援データ修正"));
    w.resize(512, 327);
    w.show();
    return app.exec();
}
