#include "platform/Desktop.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <xcb/xcb.h>

int Desktop::shellOpen(QWidget *, const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? 42 : 2;
}

bool Desktop::startProgram(const QString &program, const QStringList &args)
{
    return startProgramId(program, args) != 0;
}

qint64 Desktop::startProgramId(const QString &program, const QStringList &args)
{
    const QFileInfo file(program);
    if (!file.isFile() || !file.isExecutable())
        return 0;
    qint64 pid = 0;
    if (!QProcess::startDetached(program, args, QString(), &pid))
        return 0;
    // A process id is never 0; keep "started" distinguishable from "not".
    return pid > 0 ? pid : 1;
}

static QString xdotool()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QString();
    return QStandardPaths::findExecutable(QStringLiteral("xdotool"));
}

static bool runXdotool(const QStringList &args, QString *out = nullptr)
{
    const QString tool = xdotool();
    if (tool.isEmpty())
        return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(tool, args);
    // A window manager that never grants the activation must not hang us.
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The title as a literal POSIX extended regular expression.
static QString literalPattern(const QString &text)
{
    static const QString special = QStringLiteral(".[\\()*+?{|^$");
    QString out;
    for (const QChar c : text) {
        if (special.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Blanks, then a dash, then a blank: how browsers join the page title and
// their own name in a caption.
static bool isBrowserSuffix(QStringView rest)
{
    qsizetype i = 0;
    while (i < rest.size() && rest[i] == u' ')
        ++i;
    if (i == 0 || i >= rest.size())
        return false;
    const char16_t dash = rest[i].unicode();
    if (dash != u'-' && dash != u'\u2013' && dash != u'\u2014')
        return false;
    return i + 1 < rest.size() && rest[i + 1] == u' ';
}

QString ChooseWindowByCaption(const QList<CaptionedWindow> &windows, const QString &title)
{
    if (title.isEmpty())
        return QString();
    QString best;
    int bestRank = 0;   // 3 equal, 2 title + suffix, 1 bare prefix
    for (const CaptionedWindow &w : windows) {
        if (w.ours)
            continue;
        if (!w.caption.startsWith(title, Qt::CaseInsensitive))
            continue;
        const QStringView rest = QStringView(w.caption).mid(title.size());
        const int rank = rest.isEmpty() ? 3 : isBrowserSuffix(rest) ? 2 : 1;
        if (rank > bestRank) {
            best = w.id;
            bestRank = rank;
        }
    }
    return best;
}

// Whether an X window was created by this process: every window made over
// our X connection has an id in the connection's resource range. That takes
// in the windows that Qt makes for itself ("Qt Selection Owner for ..."),
// which carry no process id.
static bool isOurXWindow(quint32 id)
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(c);
    return (id & ~setup->resource_id_mask) == setup->resource_id_base;
}

bool Desktop::activateWindow(const QString &title)
{
    if (title.isEmpty())
        return false;
    // xdotool narrows the windows to those whose name begins with the title
    // (it compares without regard to case); which one to take is ours.
    // Windows are searched mapped or not, so a minimised one counts.
    QString ids;
    if (!runXdotool({QStringLiteral("search"), QStringLiteral("--name"),
                     QLatin1Char('^') + literalPattern(title)}, &ids))
        return false;
    QList<CaptionedWindow> windows;
    for (const QString &line : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        CaptionedWindow w;
        w.id = line.trimmed();
        if (!runXdotool({QStringLiteral("getwindowname"), w.id}, &w.caption))
            continue;
        if (w.caption.endsWith(QLatin1Char('\n')))
            w.caption.chop(1);
        QString pid;
        w.ours = isOurXWindow(w.id.toUInt())
            || (runXdotool({QStringLiteral("getwindowpid"), w.id}, &pid)
                && pid.trimmed().toLongLong() == QCoreApplication::applicationPid());
        windows << w;
    }
    const QString id = ChooseWindowByCaption(windows, title);
    if (id.isEmpty())
        return false;
    // Through the window manager first (it also restores a minimised
    // window); without one, map, raise and focus the window directly.
    if (runXdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id}))
        return true;
    runXdotool({QStringLiteral("windowmap"), QStringLiteral("--sync"), id});
    runXdotool({QStringLiteral("windowraise"), id});
    return runXdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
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
        // Letters and digits are their own key names; anything else would
        // need a key-name table and is refused rather than mistyped.
        if (ch.unicode() > 0x7F || !ch.isLetterOrNumber())
            return false;
        combos << mods + ch;
        mods.clear();
    }
    if (combos.isEmpty() || !mods.isEmpty())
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
