#include "preview/PreviewScheme.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace PreviewScheme {

void ensureRegistered()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (QWebEngineUrlScheme::schemeByName(name).name() == name)
        return;
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Local like file:, so pages may still link and embed file: URLs.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

bool declaresCharset(const QByteArray &bytes)
{
    // Declarations stand in the head; a page's first 64 KB is more than
    // any head we have seen.
    const QString head = QString::fromLatin1(bytes.left(64 * 1024));
    static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression xmlDecl(QStringLiteral("^\\s*<\\?xml[^>]*encoding"),
                                            QRegularExpression::CaseInsensitiveOption);
    return meta.match(head).hasMatch() || xmlDecl.match(head).hasMatch();
}

// Non-ASCII text that is well-formed UTF-8 throughout (Shift_JIS text
// practically never is).
static bool isUtf8Text(const QByteArray &bytes)
{
    bool nonAscii = false;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        int len;
        uint cp;
        if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return nonAscii;
}

QByteArray contentType(const QString &path, const QByteArray &bytes)
{
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFileNameAndData(path, bytes);
    if (!type.inherits(QStringLiteral("text/html")) && type.name() != QLatin1String("text/html"))
        return type.name().toLatin1();
    if (declaresCharset(bytes))
        return QByteArrayLiteral("text/html");
    return isUtf8Text(bytes) ? QByteArrayLiteral("text/html;charset=UTF-8")
                             : QByteArrayLiteral("text/html;charset=Shift_JIS");
}

} // namespace PreviewScheme

void PreviewSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = job->requestUrl().path();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(file.readAll());
    buffer->open(QIODevice::ReadOnly);
    job->reply(PreviewScheme::contentType(path, buffer->data()), buffer);
}
