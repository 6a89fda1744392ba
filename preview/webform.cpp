#include "preview/webform.h"

#include "core/Context.h"
#include "core/FirstPaint.h"
#include "platform/StartupTrace.h"
#include "platform/Twips.h"
#include "platform/Vb.h"
#include "preview/PreviewScheme.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickWidget>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>

namespace {

// Layout of the top row, in twips.
constexpr double kTopRow = 240;
constexpr double kComboWidth = 1020;
constexpr double kButton = 255;
constexpr double kLabelLeft = 2040;
constexpr double kFrame = 120;       // the window's border allowance in the width rules
constexpr double kLabelMargin = 500;
constexpr double kLabelMin = 30;
// Beyond this the browser area would only cost memory (typed by mistake).
constexpr double kMaxListPixels = 10000;

// A page of the preview: script dialogs neither block the editor nor pile up
// over it, so a page that loops on alert() costs nothing.
class PreviewPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    // Pop-up windows stay closed: there is nowhere to show them.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    // A link from a page read from its file: URL to a page that needs a
    // charset label goes to the labelled address instead. Our own loads
    // (typed) have chosen their address already.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame || !url.isLocalFile() || type == NavigationTypeTyped
            || type == NavigationTypeBackForward || type == NavigationTypeReload)
            return true;
        const QUrl wanted = webform::servingUrl(url);
        if (wanted.scheme() == url.scheme())
            return true;
        QMetaObject::invokeMethod(this, [this, wanted] { load(wanted); }, Qt::QueuedConnection);
        return false;
    }
};

// Run in the page's own world: a world of our own, once used, is made
// afresh with every later load of the page, a millisecond of each F5. So
// the scripts reach the page only through the document and its elements,
// never through names of the window that a page's own globals hide
// ("var scrollY", "function scrollTo"). The caret's element is the n-th of
// its name, n counted in the path; the match is sure when, for every name
// in the path, as many elements of that name as the path holds come up to
// it in the document. An element the parser dropped or made on its own of
// such a name makes it unsure: the caret's line then gives the place. The
// path comes counted, each name once with how often the path holds it, the
// caret's name first: a large page's path has tens of thousands of names,
// some thirty of them distinct. Only a few elements are touched from
// script: an object made for each of a large page's elements slows the
// next load of the page by a tenth. Answers [matched, scrolled].
const char kFollowScript[] = R"JS(
(function (names, counts, fraction) {
    var doc = document, body = doc.body, el = null, sure = false;
    try {
        if (body && names.length > 0) {
            el = body.getElementsByTagName(names[0]).item(counts[0] - 1);
            sure = el !== null;
            for (var i = 0; sure && i < names.length; ++i) {
                var n = counts[i], same = body.getElementsByTagName(names[i]);
                var upTo = same.item(n - 1), next = same.item(n);
                // 4: the other node follows (Node.DOCUMENT_POSITION_FOLLOWING)
                if (!upTo || (upTo !== el && !(upTo.compareDocumentPosition(el) & 4)))
                    sure = false;
                else if (next && !(el.compareDocumentPosition(next) & 4))
                    sure = false;
            }
        }
    } catch (e) {
        sure = false;
    }
    var root = doc.scrollingElement;
    if (!root)
        return [false, false];
    var view = root.clientHeight, y = root.scrollTop;
    var r = sure && el ? el.getBoundingClientRect() : null;
    if (r && r.width === 0 && r.height === 0)
        r = null;   // not laid out (hidden): nothing to show
    var top;
    if (r) {
        if (r.bottom > 0 && r.top < view)
            return [true, false];
        top = y + r.top;
    } else {
        top = fraction * root.scrollHeight;
        if (top >= y && top < y + view)
            return [false, false];
    }
    var to = top - view / 3;
    root.scrollTop = to > 0 ? to : 0;
    return [!!r, root.scrollTop !== y];
})(%1, %2, %3)
)JS";

// The document's reading and the reader's place, read as the follow script
// does: [charset, x, y].
const char kReadCharsetAndPlace[] = "(function () { var r = document.scrollingElement;"
                                    " return [document.characterSet, r ? r.scrollLeft : 0, r ? r.scrollTop : 0]; })()";

} // namespace

QPixmap webform::buttonPicture(int index)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    switch (index) {
    case 0: // back: a left-pointing triangle
        p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(12, 2), QPointF(12, 14)}));
        break;
    case 1: // forward: a right-pointing triangle
        p.drawPolygon(QPolygonF({QPointF(13, 8), QPointF(4, 2), QPointF(4, 14)}));
        break;
    case 2: // stop: a filled square
        p.drawRect(QRectF(3, 3, 10, 10));
        break;
    default: { // reload: a circular arrow
        QPen pen(Qt::black, 2);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF({QPointF(8, 0.5), QPointF(12, 3), QPointF(8, 5.5)}));
        break;
    }
    }
    return pm;
}

QUrl webform::urlForPath(const QString &path)
{
    return PreviewScheme::urlForPath(path);
}

QUrl webform::servingUrl(const QUrl &url)
{
    if (!url.isLocalFile() && url.scheme() != QLatin1String(PreviewScheme::name))
        return url;
    QUrl wanted = urlForPath(addressText(url));
    wanted.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
    wanted.setFragment(url.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    return wanted;
}

QString webform::addressText(const QUrl &url)
{
    if (url.scheme() == QLatin1String(PreviewScheme::name))
        return url.path();
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.toDisplayString();
}

webform::webform(Context &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("webform"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The preview shows itself when a page has loaded: the keyboard stays
    // where the user is typing, under any window manager.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("IE PreView"));

    const double tx = Twips::perPixelX();
    const double ty = Twips::perPixelY();

    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setEditable(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    Combo2->addItems({QStringLiteral("320"), QStringLiteral("400"), QStringLiteral("640"),
                      QStringLiteral("800"), QStringLiteral("1024")});
    Combo2->setEditText(QStringLiteral("400"));
    Combo2->setGeometry(0, 0, Twips::toPx(kComboWidth, tx), Twips::toPx(kTopRow, ty));
    QFont small = Combo2->font();
    small.setPixelSize(qMax(9, Twips::toPx(kTopRow, ty) - 5));
    Combo2->setFont(small);

    static const char *const tips[] = {"GoBack", "GoForward", "Stop", "Reroad"};
    static const int order[] = {0, 2, 1, 3};   // left to right: back, stop, forward, reload
    for (int slot = 0; slot < 4; ++slot) {
        const int i = order[slot];
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        b->setToolTip(QString::fromLatin1(tips[i]));
        b->setIcon(QIcon(buttonPicture(i)));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(Twips::toPx(kComboWidth + slot * kButton, tx), 0,
                       Twips::toPx(kButton, tx), Twips::toPx(kButton, ty));
        Command1[i] = b;
    }

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(small);
    Label1->installEventFilter(this);

    // Before any object of the engine exists.
    PreviewScheme::ensureRegistered();
    // The view draws through a texture, but only from when the engine has
    // started. A window first shown without such a child is made again for
    // it, and a new window takes the keyboard under Wayland: this hidden
    // one makes the window fit for the view from the start.
    (new QQuickWidget(this))->hide();
    srcbox1 = new QWebEngineView(this);
    srcbox1->setObjectName(QStringLiteral("srcbox1"));
    srcbox1->move(0, Twips::toPx(kTopRow, ty));
    // Hidden until it has our page: a view would otherwise make itself one
    // of the default profile.
    srcbox1->hide();

    // Before the engine has started there is nothing to go to or stop.
    connect(Command1[0], &QToolButton::clicked, this, [this] { if (m_page) srcbox1->back(); });
    connect(Command1[1], &QToolButton::clicked, this, [this] { if (m_page) srcbox1->forward(); });
    connect(Command1[2], &QToolButton::clicked, this, [this] { if (m_page) srcbox1->stop(); });
    connect(Command1[3], &QToolButton::clicked, this, [this] { if (m_page) srcbox1->reload(); });
    connect(srcbox1, &QWebEngineView::loadFinished, this, &webform::navigationComplete);

    // Initial size: a 400-pixel browser area under the top row.
    resize(srcbox1->x() + 400, Twips::toPx(kTopRow, ty) + 400);
    // A hidden window hears of its size only when shown.
    applyResizeRule();

    // Connected last: the initial text is no change of the list.
    connect(Combo2, &QComboBox::currentTextChanged, this, &webform::Combo2Change);

    // Keys anywhere in this window (the browser included) pass through here
    // first, whatever control has the focus: each widget of the window is
    // watched, those the engine adds later as they come.
    watchKeysOf(this);
}

void webform::watchKeysOf(QWidget *w)
{
    // Installed again, a filter only moves to the front.
    w->installEventFilter(this);
    for (QWidget *child : w->findChildren<QWidget *>())
        child->installEventFilter(this);
}

webform::~webform()
{
    if (m_fontsAhead) {
        m_fontsAhead->wait();
        delete m_fontsAhead;
    }
    // The view goes before its page, the page before its profile.
    delete srcbox1;
    srcbox1 = nullptr;
    delete m_page;
    m_page = nullptr;
}

void webform::startAfterFirstPaint(const FirstPaint &paint)
{
    if (m_page || paint.done())
        return;
    m_waiting = true;
    // A window never painted is its owner's to give up on (the fallback);
    // one that goes before its paint holds the preview up no longer.
    paint.whenDone(this, [this] {
        if (m_waiting)
            startEngine();
    });
    connect(&paint, &QObject::destroyed, this, [this] {
        if (m_waiting)
            QTimer::singleShot(0, this, &webform::startEngine);
    });
}

void webform::startEngine()
{
    m_waiting = false;
    if (m_page)
        return;
    startupMark("preview engine starting");
    // The engine's settings ask Qt for the default family of each kind of
    // font, each answer a sort of every installed font (15 ms on a desktop),
    // which Qt keeps. Asked here on a thread, they are ready by the time the
    // engine, starting meanwhile on this one, asks.
    if (!m_fontsAhead) {
        m_fontsAhead = QThread::create([] {
            for (const QFont::StyleHint hint : {QFont::Serif, QFont::SansSerif, QFont::Cursive,
                                                QFont::Fantasy, QFont::TypeWriter, QFont::Monospace}) {
                QFont font;
                font.setStyleHint(hint);
                (void)font.defaultFamily();
            }
        });
        m_fontsAhead->start();
    }
    // Off the record: nothing of the previewed pages is kept on disk, and a
    // rewritten preview copy is never served from a cache.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->installUrlSchemeHandler(PreviewScheme::name, new PreviewSchemeHandler(m_profile));
    m_page = new PreviewPage(m_profile, m_profile);
    QWebEngineSettings *s = m_page->settings();
    s->setDefaultTextEncoding(QStringLiteral("Shift_JIS"));
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    srcbox1->setPage(m_page);
    srcbox1->show();
    startupMark("preview engine started");
    if (const std::optional<QString> path = std::exchange(m_pending, std::nullopt))
        load(*path);
}

void webform::load(const QString &path)
{
    if (!m_page) {
        if (m_waiting) {
            m_pending = path;
            return;
        }
        startEngine();
    }
    srcbox1->load(urlForPath(path));
}

void webform::navigate(const QString &path)
{
    ++m_request;
    m_follow = std::exchange(m_followNext, std::nullopt);
    m_place.reset();
    m_asked = true;
    load(path);
}

void webform::followCaret(const CaretElement &caret)
{
    m_followNext = caret;
}

void webform::refresh(const QString &fallbackPath)
{
    if (!m_page && m_pending) {
        // The load still waiting for the engine reads the file afresh.
        ++m_request;
        m_follow = std::exchange(m_followNext, std::nullopt);
        m_place.reset();
        m_asked = true;
        return;
    }
    const QUrl url = m_page ? srcbox1->url() : QUrl();
    if (url.isEmpty() && fallbackPath.isEmpty()) {
        m_followNext.reset();
        QMetaObject::invokeMethod(this, [this] { emit reloadFinished(false); }, Qt::QueuedConnection);
        return;
    }
    if ((url.isEmpty() || url == QUrl(QStringLiteral("about:blank"))) && !fallbackPath.isEmpty()) {
        navigate(fallbackPath);
        return;
    }
    // A page that gained or lost its charset declaration since it was
    // shown is served the other way; the reader keeps his place in it.
    const QUrl wanted = servingUrl(url);
    if (wanted.scheme() == url.scheme()) {
        ++m_request;
        m_follow = std::exchange(m_followNext, std::nullopt);
        m_place.reset();
        m_asked = true;
        srcbox1->reload();
        return;
    }
    loadElsewhere(wanted);
}

void webform::loadElsewhere(const QUrl &wanted)
{
    // The place is read from the document itself: the view's scroll
    // position comes with the frames the page has drawn, which can lag
    // behind its scripts on a busy machine. The document on display stays
    // until the answer comes; a later request of ours makes this one moot.
    const quint64 request = ++m_request;
    const std::optional<CaretElement> follow = std::exchange(m_followNext, std::nullopt);
    const QPointer<webform> self(this);
    m_page->runJavaScript(QString::fromLatin1(kReadCharsetAndPlace), QWebEngineScript::MainWorld,
                          [self, request, follow, wanted](const QVariant &answer) {
        if (!self || self->m_request != request)
            return;
        const QVariantList a = answer.toList();
        self->m_follow = follow;
        self->m_place = a.size() == 3 ? QPointF(a.at(1).toDouble(), a.at(2).toDouble())
                                      : self->m_page->scrollPosition();
        self->m_asked = true;
        self->srcbox1->load(wanted);
    });
}

void webform::navigationComplete(bool ok)
{
    const QUrl url = m_page ? srcbox1->url() : QUrl();
    const QString charset = ok && url.isLocalFile() ? PreviewScheme::charsetToCheck(url.toLocalFile()) : QString();
    if (charset.isEmpty()) {
        finishNavigation(ok);
        return;
    }
    // A large page left to the browser's guess: kept when read as its label
    // says, else served labelled at the reader's place, and what was asked
    // for this load goes with that one.
    const QPointer<webform> self(this);
    m_page->runJavaScript(QString::fromLatin1(kReadCharsetAndPlace),
                          QWebEngineScript::MainWorld, [self, ok, url, charset](const QVariant &answer) {
        if (!self)
            return;
        const QVariantList a = answer.toList();
        if (a.size() != 3 || a.at(0).toString().compare(charset, Qt::CaseInsensitive) == 0
            || self->srcbox1->url() != url) {
            self->finishNavigation(ok);
            return;
        }
        PreviewScheme::labelFromNowOn(url.toLocalFile());
        if (!self->m_place)
            self->m_place = QPointF(a.at(1).toDouble(), a.at(2).toDouble());
        self->srcbox1->load(servingUrl(url));
    });
}

void webform::finishNavigation(bool ok)
{
    startupMark("preview page loaded");
    // Whatever load this was, what we asked for goes with it: the user's own
    // navigation afterwards keeps its place.
    const std::optional<QPointF> place = std::exchange(m_place, std::nullopt);
    const std::optional<CaretElement> follow = std::exchange(m_follow, std::nullopt);
    const bool asked = std::exchange(m_asked, false);
    const bool followed = ok && follow && follow->follow;
    const QPointer<webform> self(this);
    const auto finished = [self, asked, ok] {
        if (self && asked)
            emit self->reloadFinished(ok);
    };
    if (place) {
        // Once more at the document's load event should it be still loading
        // its parts.
        const QString script = QStringLiteral(
            "(function (x, y) {"
            " var go = function () { var r = document.scrollingElement;"
            "  if (r) { r.scrollLeft = x; r.scrollTop = y; } };"
            " go();"
            " if (document.readyState !== 'complete')"
            "  window.addEventListener('load', go, { once: true });"
            "})(%1, %2)").arg(place->x()).arg(place->y());
        m_page->runJavaScript(script, QWebEngineScript::MainWorld, [finished, followed](const QVariant &) {
            if (!followed)
                finished();
        });
    }
    if (beforeFirstShow) {
        const auto place = std::move(beforeFirstShow);
        beforeFirstShow = nullptr;
        place();
    }
    show();
    if (ok && follow)
        showCaretElement(*follow, finished);
    const QString address = addressText(srcbox1->url());
    Label1->setText(address);
    emit navigateComplete(address);
    if (!place && !followed)
        finished();
}

void webform::showCaretElement(const CaretElement &caret, std::function<void()> then)
{
    if (!caret.follow) {
        emit caretShown(false, false);
        return;
    }
    // The caret's name first, then the others as they come.
    QStringList names;
    QList<int> counts;
    QHash<QString, qsizetype> at;
    if (!caret.path.isEmpty()) {
        names << caret.path.constLast();
        counts << 0;
        at.insert(caret.path.constLast(), 0);
    }
    for (const QString &name : caret.path) {
        const auto it = at.constFind(name);
        if (it != at.cend()) {
            ++counts[*it];
            continue;
        }
        at.insert(name, names.size());
        names << name;
        counts << 1;
    }
    QString countList = QStringLiteral("[");
    for (const int n : counts)
        countList += QString::number(n) + u',';
    countList += u']';
    const QString script = QString::fromLatin1(kFollowScript)
                               .arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact)),
                                    countList, QString::number(caret.lineFraction, 'g', 17));
    const QPointer<webform> self(this);
    m_page->runJavaScript(script, QWebEngineScript::MainWorld, [self, then](const QVariant &answer) {
        const QVariantList a = answer.toList();
        if (self)
            emit self->caretShown(a.value(0).toBool(), a.value(1).toBool());
        if (then)
            then();
    });
}

void webform::Combo2Change(const QString &text)
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // The browser area becomes that many pixels wide; the frame is outside
    // our client width, so the border allowance is not added here.
    const double px = qBound(0.0, Vb::Val(text), kMaxListPixels);
    const int width = srcbox1->x() + qRound(px);
    if (width != this->width())
        resize(width, height());
}

void webform::layoutTopRow()
{
    const double tx = Twips::perPixelX();
    // The rules speak of the outer width: our client width plus the border.
    const double windowWidth = width() * tx + kFrame;
    const double labelWidth = qMax(kLabelMin, windowWidth - kLabelLeft - kLabelMargin);
    Label1->setGeometry(Twips::toPx(kLabelLeft, tx), 0, Twips::toPx(labelWidth, tx),
                        Twips::toPx(kTopRow, Twips::perPixelY()));
}

void webform::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    applyResizeRule();
}

void webform::applyResizeRule()
{
    if (isMinimized())
        return;
    srcbox1->resize(qMax(0, width() - srcbox1->x()), qMax(0, height() - srcbox1->y()));
    layoutTopRow();
    // Whole pixels: the list reads the browser's width, which resizes the
    // window once more to exactly that width, and then nothing changes.
    const QString px = QString::number(srcbox1->width());
    if (Combo2->currentText() != px)
        Combo2->setEditText(px);
}

bool webform::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::ChildAdded) {
        if (QObject *child = static_cast<QChildEvent *>(e)->child(); child->isWidgetType())
            watchKeysOf(static_cast<QWidget *>(child));
    }
    if (watched == Label1 && e->type() == QEvent::MouseButtonPress) {
        if (onShowEditor)
            onShowEditor();
        return true;
    }
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this && isActiveWindow()) {
        // The key still reaches its control; then the editor takes the focus.
        if (onFocusEditor)
            QMetaObject::invokeMethod(this, [this] { if (onFocusEditor) onFocusEditor(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, e);
}
