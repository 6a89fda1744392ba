// The yardstick of bench/startup.sh: the least a Qt program needs for what
// Quillon shows at start-up. One QMainWindow ("Startup Peer Pad") with a
// QPlainTextEdit, and one QWebEngineView window ("Startup Peer PreView")
// that, like Quillon's preview, shows itself once its page has loaded.
//   startup_peer <title page> [page]
// The page, when given, goes into the editor (decoded as Shift_JIS) and is
// shown in the view instead of the title page. With QUILLON_STARTUP_TRACE set
// it prints Quillon's marks for the editor's first paint and the page loaded.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QUrl>
#include <QWebEngineView>

#include "platform/StartupTrace.h"

namespace {

class FirstPaint : public QObject
{
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            startupMark("main window painted");
            o->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    startupMark("main");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 2;
    const QString shown = args.size() > 2 ? args.at(2) : args.at(1);

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Startup Peer Pad"));
    auto *edit = new QPlainTextEdit(&main);
    main.setCentralWidget(edit);
    FirstPaint firstPaint;
    edit->viewport()->installEventFilter(&firstPaint);
    main.resize(560, 560);
    if (args.size() > 2) {
        QFile f(args.at(2));
        if (f.open(QIODevice::ReadOnly)) {
            QStringDecoder sjis("Shift_JIS");
            edit->setPlainText(sjis.isValid() ? QString(sjis(f.readAll())) : QString::fromLocal8Bit(f.readAll()));
        }
    }

    QWebEngineView view;
    view.setWindowTitle(QStringLiteral("Startup Peer PreView"));
    view.resize(400, 420);
    view.move(580, 0);
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&view] {
        startupMark("preview page loaded");
        view.show();
    });
    main.show();
    view.load(QUrl::fromLocalFile(shown));
    return app.exec();
}
