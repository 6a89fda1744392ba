#pragma once
// A running main window over a temporary program folder with small known
// dictionaries, for the pop-up and keystroke tests.
#include "assist/Listform.h"
#include "assist/PropLists.h"
#include "platform/Codec.h"
#include "platform/SrcBox.h"
#include "preview/Preview.h"
#include "preview/webform.h"
#include "shell/K7Qmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QTest>
#include <cmath>

namespace assisttest {

// Shift_JIS, CR LF, as the dictionary files are stored.
inline void writeDict(const QString &path, const QStringList &lines)
{
    writeBytes(path, Codec::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

inline QStringList tagEntries()
{
    return {QStringLiteral("TR"), QStringLiteral("A HREF=\"*\""), QStringLiteral("BODY"), QStringLiteral("TABLE"),
            QStringLiteral("font"), QStringLiteral("B"), QStringLiteral("TITLE"), QStringLiteral("IMG SRC=\"*\""),
            QStringLiteral("BR"), QStringLiteral("TD")};
}

inline void writeDictionary1(const QString &folder)
{
    writeDict(folder + QStringLiteral("/Tag1.dat"), tagEntries());
    writeDict(folder + QStringLiteral("/Tagprop1.dat"),
              {QStringLiteral("[main]"), QStringLiteral("propsstr=.TABLE.IMG"),
               QStringLiteral("[TABLE]"), QStringLiteral("mem=3"), QStringLiteral("1=WIDTH=\"*\""),
               QStringLiteral("2=BORDER"), QStringLiteral("3=ALIGN"),
               QStringLiteral("[IMG]"), QStringLiteral("mem=3"), QStringLiteral("1=SRC"), QStringLiteral("2=ALT"),
               QStringLiteral("[BROKEN]"), QStringLiteral("mem=abc"), QStringLiteral("1=X")});
    writeDict(folder + QStringLiteral("/PrpValue1.dat"),
              {QStringLiteral("[main]"), QStringLiteral("propsstr=.BORDER.ALIGN.WIDTH"),
               QStringLiteral("[BORDER]"), QStringLiteral("mem=3"), QStringLiteral("1=0"), QStringLiteral("2=1"),
               QStringLiteral("3=*"),
               QStringLiteral("[ALIGN]"), QStringLiteral("mem=3"), QStringLiteral("1=left"), QStringLiteral("2=center"),
               QStringLiteral("3=right"),
               QStringLiteral("[WIDTH]"), QStringLiteral("mem=2"), QStringLiteral("1=*%"), QStringLiteral("2=100%")});
}

struct App
{
    TestEnv env;
    K7Qmain *w = nullptr;
    Context &ctx() { return *env.ctx; }
    SrcBox *box() { return w->editor(); }
    Listform *listform() { return env.windows.listformWin.data(); }
    tagproplist *attrs() { return env.windows.tagproplistWin.data(); }
    proplist *values() { return env.windows.proplistWin.data(); }

    // testDictionaries: the small dictionary 1 above instead of the shipped one.
    explicit App(bool testDictionaries = true)
    {
        if (testDictionaries)
            writeDictionary1(env.programFolder);
        env.loadMain();
        w = env.main;
        // The window's start asks the preview for its title page; whatever
        // the outcome, the preview shows itself before that load is done.
        QObject::connect(PreviewWindow(ctx(), env.windows), &webform::reloadFinished, w, [this] { previewShown = true; });
        w->activateWindow();
        // Typing with no page open asks to create one: open a page first.
        page = env.path(QStringLiteral("page.htm"));
        writeBytes(page, QByteArray());
        w->HtmFileOpen(page);
    }
    QString page;
    bool previewShown = false;
    // The main window active with the editor focused: where typing starts.
    // First the preview has appeared: the offscreen platform gives a window
    // the activation when it is shown, whatever it asked for (window
    // managers leave it with the main window), and the keys would go there.
    bool ready()
    {
        if (!QTest::qWaitFor([&] { return previewShown; }, 60000))
            return false;
        // The activation that came with it, before the one asked for here.
        QCoreApplication::processEvents();
        w->activateWindow();
        box()->setFocus();
        return QTest::qWaitForWindowActive(w) && QTest::qWaitFor([&] { return box()->hasFocus(); });
    }
    // Sets the editor's text and puts the caret at pos (-1: the end).
    void setText(const QString &text, int pos = -1)
    {
        box()->setText(text);
        box()->setSelStart(pos < 0 ? box()->length() : pos);
    }
};

// Sends one key to whatever has the focus, as the keyboard would, then lets
// queued work (a pop-up's showing) run.
inline void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, k, mods);
    QCoreApplication::processEvents();
}

inline void type(const QString &text)
{
    for (QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, char(c.unicode()));
        QCoreApplication::processEvents();
    }
}

// The pop-up is shown while the editor keeps the keyboard.
inline bool opened(AssistPopup *popup)
{
    return popup && QTest::qWaitFor([&] {
               QWidget *focus = QApplication::focusWidget();
               return popup->isVisible() && focus && focus->window() != popup && focus->hasFocus()
                   && focus->inherits("SrcBox");
           });
}

inline QString currentEntry(AssistPopup *p)
{
    return p && p->List1->currentItem() ? p->List1->currentItem()->text() : QString();
}

// Readies the editor, gives it text with the caret at the end and types what
// opens a list: the list once it shows, active and focused, else null.
template<typename Popup>
Popup *openList(App &app, Popup *(App::*list)(), const QString &text, const QString &opener)
{
    if (!app.ready()) {
        qWarning("the editor did not take the focus");
        return nullptr;
    }
    app.setText(text);
    type(opener);
    Popup *p = (app.*list)();
    if (!opened(p)) {
        qWarning("the list did not open");
        return nullptr;
    }
    return p;
}

// The editor's caret rectangle in global pixels.
inline QRect caretOnScreen(App &app)
{
    const QRect r = app.box()->caretRectPx();
    return QRect(app.box()->mapToGlobal(r.topLeft()), r.size());
}

// Whether a list's top edge is right under the caret's line, in the
// screen's own pixels too (QT_SCALE_FACTOR): on no row of the line, and at
// most one pixel lower than that.
inline bool underLine(int top, const QRect &caret, qreal dpr)
{
    const int lineEnd = int(std::ceil((caret.top() + caret.height()) * dpr));
    return std::floor(top * dpr) >= lineEnd && top <= caret.top() + caret.height() + 1;
}

} // namespace assisttest
