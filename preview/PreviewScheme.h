#pragma once
// How the preview browser receives local files that need a charset label:
// the scheme "qlpreview:" carries a file path; the handler answers with the
// file's bytes and a content type. HTML without a charset declaration (META
// or XML declaration) is labelled Shift_JIS, or UTF-8 when its bytes are
// valid UTF-8 with non-ASCII text. Every other file is read by the browser
// itself from its file: URL, which is much faster for large pages: there
// the declaration decides, as it would from our scheme.
#include <QByteArray>
#include <QString>
#include <QUrl>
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
// True when the file (its name and its first bytes) is HTML that does not
// declare its charset, so only a label makes its reading certain.
bool needsCharsetLabel(const QString &path, const QByteArray &head);
// The URL the preview shows a local file by: "qlpreview:" when the file
// needs a label, file: otherwise (missing files and folders included in
// the former, where they fail quietly).
QUrl urlForPath(const QString &path);
// Pages from this size on are left to the browser's guess first, when it
// has text beyond ASCII to go by in the first 192 KB or none at all.
inline constexpr qint64 guessFromBytes = 256 * 1024;
// The charset ("Shift_JIS", "UTF-8") that the browser's reading of the
// page at path, shown from its file: URL on trust, must match; "" when it
// was not shown on trust (declared, small, not HTML, labelled already) or
// is all ASCII.
QString charsetToCheck(const QString &path);
// The page at path was read otherwise: it is served labelled from now on.
void labelFromNowOn(const QString &path);
}

class PreviewSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override;
};
