/*
 * Turns the first paint, or a timeout in its place, into a single painted() signal. Both ways end
 * in tell(), where m_done lets only the first one emit.
 */
#include "core/FirstPaint.h"

#include "platform/StartupTrace.h"

#include <QTimer>
#include <utility>

bool FirstPaint::seen()
{
    if (std::exchange(m_seen, true))
        return false;
    QTimer::singleShot(0, this, &FirstPaint::tell);
    return true;
}

void FirstPaint::fallBackAfter(int ms)
{
    QTimer::singleShot(ms, this, [this] {
        if (!m_done)
            startupMark("no first paint; going on without it");
        // A paint that comes after the fallback then gets false from seen() and starts no timer.
        m_seen = true;
        tell();
    });
}

void FirstPaint::whenDone(QObject *receiver, std::function<void()> f) const
{
    if (m_done) {
        f();
        return;
    }
    connect(this, &FirstPaint::painted, receiver, std::move(f), Qt::SingleShotConnection);
}

void FirstPaint::tell()
{
    if (std::exchange(m_done, true))
        return;
    emit painted();
}
