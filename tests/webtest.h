#pragma once
// Running script in a preview under test and waiting for its answer.
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace webtest {

constexpr int kLoadTimeout = 30000;

// The script's value, or the text "<script gave no answer>" after kLoadTimeout.
inline QVariant evalJs(QWebEngineView *view, const QString &script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant &r) {
        result = r;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kLoadTimeout))
        return QStringLiteral("<script gave no answer>");
    return result;
}

} // namespace webtest
