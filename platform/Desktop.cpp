#include "platform/Desktop.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

int Desktop::shellOpen(QWidget *, const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? 42 : 2;
}

bool Desktop::startProgram(const QString &program, const QStringList &args)
{
    if (!QFileInfo(program).isExecutable() || QFileInfo(program).isDir())
        return false;
    return QProcess::startDetached(program, args);
}

static QString xdotool()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdotool"));
}

static bool runXdotool(const QStringList &args, QString *out = nullptr)
{
    const QString tool = xdotool();
    if (tool.isEmpty())
        return false;
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(5000)) {
        p.kill();
        return false;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool Desktop::activateWindow(const QString &title)
{
    if (title.isEmpty())
        return false;
    QString ids;
    // List every named window, then pick by our own rule: exact caption
    // first, then prefix, both without regard to case.
    if (!runXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")}, &ids))
        return false;
    QString prefixMatch;
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString name;
        if (!runXdotool({QStringLiteral("getwindowname"), id.trimmed()}, &name))
            continue;
        name = name.trimmed();
        if (name.compare(title, Qt::CaseInsensitive) == 0)
            return runXdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id.trimmed()});
        if (prefixMatch.isEmpty() && name.startsWith(title, Qt::CaseInsensitive))
            prefixMatch = id.trimmed();
    }
    if (prefixMatch.isEmpty())
        return false;
    return runXdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), prefixMatch});
}

bool Desktop::sendKeys(const QString &keys)
{
    // "^" Ctrl, "+" Shift, "%" Alt, each applying to the next character.
    QStringList combos;
    QString mods;
    for (const QChar ch : keys) {
        if (ch == QLatin1Char('^')) { mods += QStringLiteral("ctrl+"); continue; }
        if (ch == QLatin1Char('+')) { mods += QStringLiteral("shift+"); continue; }
        if (ch == QLatin1Char('%')) { mods += QStringLiteral("alt+"); continue; }
        combos << mods + ch;
        mods.clear();
    }
    if (combos.isEmpty())
        return false;
    QStringList args{QStringLiteral("key"), QStringLiteral("--clearmodifiers")};
    args += combos;
    return runXdotool(args);
}

QString Desktop::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

void Desktop::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QStringList Desktop::fontFamilies() const
{
    return QFontDatabase::families();
}
