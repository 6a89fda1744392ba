#include "preview/PreviewScheme.h"

#include "platform/PageText.h"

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

QByteArray contentType(const QString &path, const QByteArray &bytes)
{
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFileNameAndData(path, bytes);
    if (!type.inherits(QStringLiteral("text/html")) && type.name() != QLatin1String("text/html"))
        return type.name().toLatin1();
    if (declaresCharset(bytes))
        return QByteArrayLiteral("text/html");
    return PageText::isUtf8Text(bytes) ? QByteArrayLiteral("text/html;charset=UTF-8")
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
