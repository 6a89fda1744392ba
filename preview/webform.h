#pragma once
// The preview window "IE PreView": the embedded browser srcbox1 showing the
// preview copy of the open page, the width list Combo2, the navigation
// buttons Command1(0..3) and the address label Label1.
//
// A page without a charset declaration is served through the scheme
// "qlpreview:" with the file's path, so that it is read as Shift_JIS (the
// browser's own guess would take short Japanese texts for Cyrillic or
// Latin); every other file is shown from its file: URL. Relative links and
// pictures resolve beside the page either way.
#include "core/CaretElement.h"

#include <QPointF>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class Context;
class FirstPaint;
class QComboBox;
class QLabel;
class QThread;
class QToolButton;
class QWebEngineProfile;
class QWebEngineView;
class QWebEnginePage;

class webform : public QWidget
{
    Q_OBJECT
public:
    // A top-level window without owner; deletes itself when closed.
    explicit webform(Context &ctx, QWidget *parent = nullptr);
    ~webform() override;

    QComboBox *Combo2 = nullptr;
    // 0 GoBack, 1 GoForward, 2 Stop, 3 Reroad (indexes as the buttons are known).
    std::array<QToolButton *, 4> Command1{};
    QLabel *Label1 = nullptr;
    QWebEngineView *srcbox1 = nullptr;

    // The browser engine (profile and page) starts with the first load, or,
    // once startAfterFirstPaint() was called, right after that first paint:
    // the main window need not wait for the engine, which takes long to
    // start. Loads asked for until then wait; the last of them is made.
    void startAfterFirstPaint(const FirstPaint &paint);
    void startEngine();
    bool engineStarted() const { return m_page != nullptr; }

    // Shows the local file at path.
    void navigate(const QString &path);
    // Reloads the document on display; with none yet, shows fallbackPath.
    void refresh(const QString &fallbackPath = QString());
    // The next navigate() or refresh() ends, once loaded, with the element
    // holding the caret in view (its top a third down the view) unless it
    // already is. Loads that the user starts in the preview are left alone.
    void followCaret(const CaretElement &caret);

    // The address shown in Label1 for a browser URL: the local path for
    // files, the URL text otherwise.
    static QString addressText(const QUrl &url);
    static QUrl urlForPath(const QString &path);
    // The address a local page should be shown by now (its declaration may
    // have changed), with url's query and fragment; other URLs unchanged.
    static QUrl servingUrl(const QUrl &url);

    // A key pressed while this window is active hands the focus to SrcBox;
    // a click on Label1 shows the main window and focuses SrcBox. Set by
    // PreviewWindow(); empty hooks do nothing.
    std::function<void()> onFocusEditor;
    std::function<void()> onShowEditor;
    // Runs once, right before the window first appears (the main window's
    // frame is known by then); cleared when a stored placement is applied.
    std::function<void()> beforeFirstShow;

    // The pictures of the four buttons (16 x 16), by button index.
    static QPixmap buttonPicture(int index);

signals:
    // The browser finished loading a document (the preview is shown first).
    void navigateComplete(const QString &address);
    // A load that followed the caret is done: matched says whether the
    // document's elements matched the caret's path (else the caret's line
    // gave the place); scrolled whether the view moved.
    void caretShown(bool matched, bool scrolled);
    // The last load that navigate() or refresh() asked for has ended (ok:
    // the document loaded), its place kept and the caret's element shown
    // where that was asked for. A refresh with nothing to show ends at once
    // (ok false), so that a caller waiting for this always hears of it.
    void reloadFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void watchKeysOf(QWidget *w);
    void Combo2Change(const QString &text);
    void layoutTopRow();
    void applyResizeRule();
    void navigationComplete(bool ok);
    void finishNavigation(bool ok);
    void showCaretElement(const CaretElement &caret, std::function<void()> then);
    void load(const QString &path);
    void loadElsewhere(const QUrl &wanted);

    Context &m_ctx;
    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_page = nullptr;
    std::optional<CaretElement> m_followNext;   // for the load we start next
    std::optional<CaretElement> m_follow;       // for the load under way
    std::optional<QPointF> m_place;             // the place to keep in it
    bool m_asked = false;                       // the load under way is one we asked for
    quint64 m_request = 0;                      // counts our requests: a later one wins
    bool m_waiting = false;
    QThread *m_fontsAhead = nullptr;             // the engine's default fonts, looked up ahead
    std::optional<QString> m_pending;           // the load asked for while waiting
};
