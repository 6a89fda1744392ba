#pragma once
// The main window's first paint, told once. What starts after it (the
// preview's engine, the font window) would otherwise hold that paint up:
// both read much before they can show anything. The main window owns it;
// features reach it through MainHost.
#include <QObject>
#include <functional>

class FirstPaint : public QObject
{
    Q_OBJECT
public:
    explicit FirstPaint(QObject *parent = nullptr) : QObject(parent) {}

    // painted() has been emitted.
    bool done() const { return m_done; }

    // The window's first paint is about to be drawn: painted() follows once
    // the event loop comes round again, so the paint reaches the screen
    // first. Later calls do nothing and return false.
    bool seen();
    // A window that is never painted (never shown, or gone) holds up what
    // waits for it no longer than ms from now.
    void fallBackAfter(int ms);

    // Runs f in receiver's thread once painted() has been emitted: at once
    // if it has been; never if receiver is gone by then.
    void whenDone(QObject *receiver, std::function<void()> f) const;

signals:
    void painted();

private:
    void tell();

    bool m_seen = false;
    bool m_done = false;
};
