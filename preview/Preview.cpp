#include "preview/Preview.h"

#include "core/Context.h"
#include "core/FeatureWindows.h"
#include "core/FormPlacement.h"
#include "core/MainHost.h"
#include "platform/Desktop.h"
#include "platform/Registry.h"
#include "platform/SrcBox.h"
#include "preview/webform.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

// How long the external browser gets to come to the front before its keys.
constexpr int kBrowserWaitMs = 200;

// Starts the external browser on the preview copy; the new task id goes to
// NsId. False when it could not start (NsId keeps its value).
bool startBrowser(Context &ctx, const PreviewHost &host)
{
    QStringList args;
    if (!host.copyPath.isEmpty())
        args << host.copyPath;
    const qint64 id = ctx.desktop->startProgramId(host.browserPath, args);
    if (id == 0)
        return false;
    if (host.NsId)
        *host.NsId = id;
    return true;
}

bool writeCopy(const PreviewHost &host)
{
    return host.copyWritten || (host.writePage && host.writePage(host.copyPath));
}

} // namespace

webform *PreviewWindow(Context &ctx, FeatureWindows &windows)
{
    if (windows.webformWin)
        return windows.webformWin;
    auto *w = new webform(ctx);
    windows.webformWin = w;
    if (QWidget *main = ctx.mainWidget()) {
        w->setWindowIcon(main->windowIcon());
        // Beside the main window, placed when it first appears: the main
        // window has its place and frame by then. At start-up a stored
        // placement is applied instead.
        w->beforeFirstShow = [main = QPointer<QWidget>(main), w] {
            if (!main)
                return;
            const QScreen *scr = main->screen();
            const QRect avail = scr ? scr->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
            w->move(BesidePlacement(main->frameGeometry(), w->frameGeometry().size(), avail));
        };
    }
    // The editor lives in another window: that window becomes active too.
    w->onFocusEditor = [&ctx] {
        MainHost *main = ctx.mainHost();
        if (!main)
            return;
        main->widget()->activateWindow();
        main->editor()->setFocus();
    };
    w->onShowEditor = [&ctx] {
        MainHost *main = ctx.mainHost();
        if (!main)
            return;
        main->widget()->show();
        main->widget()->activateWindow();
        main->editor()->setFocus();
    };
    return w;
}

namespace {

// The preview window, told where the editor's caret is for the load asked
// for next, when the user wants the preview to follow it.
webform *followingPreview(Context &ctx, FeatureWindows &windows, const PreviewHost &host)
{
    webform *w = PreviewWindow(ctx, windows);
    if (host.caretElement)
        w->followCaret(host.caretElement());
    return w;
}

// The label keeps its new text, but is drawn once the preview has its page:
// drawn at once, the main window's repaint on this thread, which also
// carries the engine's side of the load, holds the reload up by more than
// the drawing takes. A reload that never reports back holds it a second.
void drawAfterReload(webform *preview, QLabel *label)
{
    if (!label || !label->updatesEnabled())
        return;
    label->setUpdatesEnabled(false);
    auto *done = new QObject(label);
    const auto draw = [done, label] {
        label->setUpdatesEnabled(true);
        done->deleteLater();
    };
    QObject::connect(preview, &webform::reloadFinished, done, draw);
    QObject::connect(preview, &QObject::destroyed, done, draw);
    QTimer::singleShot(1000, done, draw);
}

// The end of F5: the preview window shown, and the size of the copy.
void showPreviewAndSize(Context &ctx, FeatureWindows &windows, const QString &copyPath, const QPointer<QLabel> &label2)
{
    PreviewWindow(ctx, windows)->show();
    const QFileInfo copy(copyPath);
    if (copyPath.isEmpty() || !copy.isFile())
        return;
    if (label2)
        label2->setText(QString::number(copy.size()) + QStringLiteral("Byte"));
}

void showPreviewAndSize(Context &ctx, FeatureWindows &windows, const PreviewHost &host)
{
    showPreviewAndSize(ctx, windows, host.copyPath, host.Label2);
}

// After the external browser was brought to the front: once it has had
// time to get there, the keys that reload it, then the end of F5. One wait
// at a time, on a timer of the main window (the preview window without
// one): whoever goes first ends it.
void handOffAfterActivation(Context &ctx, FeatureWindows &windows, const PreviewHost &host)
{
    QObject *owner = ctx.mainWidget();
    if (!owner)
        owner = PreviewWindow(ctx, windows);
    static const QString name = QStringLiteral("browserHandOff");
    auto *timer = owner->findChild<QTimer *>(name, Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(owner);
        timer->setObjectName(name);
        timer->setSingleShot(true);
        timer->setInterval(kBrowserWaitMs);
    }
    timer->disconnect();
    QObject::connect(timer, &QTimer::timeout, timer,
                     [&ctx, &windows, copyPath = host.copyPath, label2 = QPointer<QLabel>(host.Label2)] {
        ctx.desktop->sendKeys(QStringLiteral("^z^r"));
        showPreviewAndSize(ctx, windows, copyPath, label2);
    });
    timer->start();
}

} // namespace

void PreviewNavigate(Context &ctx, FeatureWindows &windows, const QString &path)
{
    PreviewWindow(ctx, windows)->navigate(path);
}

QString PreviewPageTitle(const QString &text)
{
    const int s = int(text.indexOf(QLatin1String("<TITLE>"), 0, Qt::CaseInsensitive)) + 1 + 7;
    const int e = int(text.indexOf(QLatin1String("</TITLE>"), 0, Qt::CaseInsensitive)) + 1;
    if (e - s <= 0)
        return QString();
    return text.mid(s - 1, e - s);
}

void PreviewRrloadWab(Context &ctx, FeatureWindows &windows, const PreviewHost &host)
{
    const QString &p = host.copyPath;
    // The preview copy from the editor, and the browser reloads it.
    if (!p.isEmpty() && QFileInfo(p).isFile()) {
        if (!writeCopy(host))
            return;
        // Asked for, not waited for: reloadFinished tells of its end.
        webform *preview = followingPreview(ctx, windows, host);
        preview->refresh(p);
        drawAfterReload(preview, host.Label2);
    }
    // The external browser.
    if (host.browserFound && host.browserWanted) {
        if (host.NsId && *host.NsId != 0) {
            QString title = PreviewPageTitle(host.pageText ? host.pageText() : QString());
            // A page without a title is captioned by its file name.
            if (title.isEmpty())
                title = QFileInfo(p).fileName();
            if (!ctx.desktop->activateWindow(title)) {
                // The browser's window is gone: a new one with the copy.
                startBrowser(ctx, host);
                PreviewWindow(ctx, windows)->show();
                return;
            }
            // The browser gets 200 ms to come to the front before the keys;
            // the rest of F5 follows them. Events run meanwhile, so the
            // windows repaint; a later F5 within the wait takes its place.
            handOffAfterActivation(ctx, windows, host);
            return;
        }
        if (!startBrowser(ctx, host))
            return;
    }
    showPreviewAndSize(ctx, windows, host);
}

void PreviewTimerTick(Context &ctx, FeatureWindows &windows, const PreviewHost &host)
{
    const QString &p = host.copyPath;
    if (!host.autoPreview || p.isEmpty() || !QFileInfo(p).isFile())
        return;
    if (!writeCopy(host))
        return;
    followingPreview(ctx, windows, host)->navigate(p);
}
