// The fixture's folders and files; the main window's part is mainsupport.cpp,
// linked only by the tests that build a main window.
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QWidget>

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

TestEnv::~TestEnv()
{
    closeMain();
    // The preview outlives the main window in the program too; a test's own
    // goes with its fixture, so that no web view is left for the engine to
    // finish setting up while the application ends. Found by its class: the
    // fixture itself needs no preview.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QList<QPointer<QWidget>> previews;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("webform"))
                previews << w;
        for (const QPointer<QWidget> &w : previews)
            delete w.data();
        if (!previews.isEmpty())
            QCoreApplication::processEvents();
    }
}

void TestEnv::closeMain()
{
    if (main.isNull() || !m_deleteMain)
        return;
    m_deleteMain();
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
