#pragma once
// How the preview browser receives local files: the scheme "qlpreview:"
// carries a file path; the handler answers with the file's bytes and a
// content type. HTML without a charset declaration (META or XML
// declaration) is labelled Shift_JIS, or UTF-8 when its bytes are valid
// UTF-8 with non-ASCII text; a page that declares its charset is sent
// without one, so its declaration decides.
#include <QByteArray>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

namespace PreviewScheme {
inline constexpr char name[] = "qlpreview";
// Registers the scheme with the web engine once; call before the first
// profile is created.
void ensureRegistered();
// Content type for the file's bytes ("text/html;charset=Shift_JIS", ...).
QByteArray contentType(const QString &path, const QByteArray &bytes);
// True when the first part of an HTML text declares its charset.
bool declaresCharset(const QByteArray &bytes);
}

class PreviewSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override;
};
