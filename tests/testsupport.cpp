#include "testsupport.h"

#include "preview/webform.h"
#include "shell/K7Qmain.h"
#include "shell/K7Qmodule.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenuBar>
#include <QTest>

static void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        if (it.fileInfo().isDir())
            QDir().mkpath(to + QLatin1Char('/') + rel);
        else
            QFile::copy(src, to + QLatin1Char('/') + rel);
    }
}

TestEnv::TestEnv()
{
    programFolder = root.path() + QStringLiteral("/program");
    copyTree(QStringLiteral(QUILLON_DATA_DIR), programFolder);
    const QString config = root.path() + QStringLiteral("/config");
    QDir().mkpath(config + QStringLiteral("/Quillon"));
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    configFile = config + QStringLiteral("/Quillon/Quillon.conf");
    qputenv("XDG_STATE_HOME", (root.path() + QStringLiteral("/state")).toLocal8Bit());
    ctx = makeContext();
}

QObject *mainWindowPart(K7Qmain *w, const QString &name)
{
    // The window's own controls and menus first: the dialogs it owns reuse
    // names such as Label2.
    for (QObject *root : {static_cast<QObject *>(w->centralWidget()), static_cast<QObject *>(w->menuBar())})
        if (QObject *part = root ? root->findChild<QObject *>(name) : nullptr)
            return part;
    return w->findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
}

TestEnv::~TestEnv()
{
    closeMain();
    // The preview outlives the main window in the program too; a test's own
    // goes with its fixture, so that no web view is left for the engine to
    // finish setting up while the application ends.
    if (ctx && ctx->webformWin) {
        delete ctx->webformWin.data();
        QCoreApplication::processEvents();
    }
}

K7Qmain *loadMainWindow(Context &ctx, bool show, bool *loaded)
{
    LoadDisplayColors(ctx);
    auto *w = new K7Qmain(ctx);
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
    main = loadMainWindow(*ctx, show, &loaded);
    return loaded;
}

K7Qmain *TestEnv::startMain(const QString &commandLine)
{
    closeMain();
    main = Main(*ctx, commandLine);
    return main;
}

void TestEnv::closeMain()
{
    if (!main)
        return;
    delete main.data();
    QCoreApplication::processEvents();
}

std::unique_ptr<Context> TestEnv::makeContext() const
{
    auto c = std::make_unique<Context>(programFolder, configFile);
    Context *raw = c.get();
    c->endProcess = [raw] { raw->ended = true; };
    // The marks of open pages stay in the fixture, shared by its "next starts".
    c->lockFolder = root.path() + QStringLiteral("/run/Quillon/pages");
    return c;
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}
