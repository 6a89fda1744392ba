#include "preview/PreviewScheme.h"

#include "platform/PageText.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <algorithm>

namespace PreviewScheme {

namespace {

constexpr qint64 kHeadBytes = 64 * 1024;

// Pages the browser's guess read otherwise than their label, for this run.
QSet<QString> &labelledFromNowOn()
{
    static QSet<QString> paths;
    return paths;
}

// How far into a page the browser's guess is sure to look for text that is
// not ASCII: it read Japanese that began at 192 KB, and took a page whose
// first such byte came at 256 KB for windows-1252.
constexpr qint64 kGuessLooksBytes = 192 * 1024;

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
}

// Whether the browser's guess has something to go by in the file: a byte
// beyond ASCII early enough, or none at all (then every reading gives the
// same text).
bool guessCanRead(QFile &file)
{
    if (!isAscii(file.read(kGuessLooksBytes)))
        return true;
    while (!file.atEnd()) {
        if (!isAscii(file.read(kHeadBytes)))
            return false;
    }
    return true;
}

// Large undeclared pages go to the browser's guess first, unless it got one
// wrong before or has nothing to go by; file is read from its start.
bool shownOnTrust(const QString &absolute, qint64 size, QFile &file)
{
    if (size < guessFromBytes || labelledFromNowOn().contains(absolute))
        return false;
    file.seek(0);
    return guessCanRead(file);
}

bool isHtml(const QMimeType &type)
{
    return type.inherits(QStringLiteral("text/html"));   // text/html itself included
}

QMimeType typeOf(const QString &path, const QByteArray &bytes)
{
    static const QMimeDatabase db;
    return db.mimeTypeForFileNameAndData(path, bytes.left(kHeadBytes));
}

} // namespace

void ensureRegistered()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // An unknown name gives back a scheme with an empty name, so equality means it is registered
    // already.
    if (QWebEngineUrlScheme::schemeByName(name).name() == name)
        return;
    QWebEngineUrlScheme scheme(name);
    // Path syntax has no host or port: what follows the colon is the file path, which
    // requestStarted takes back with path().
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Local like file:, so pages may still link and embed file: URLs.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

bool declaresCharset(const QByteArray &bytes)
{
    // Declarations stand in the head; a page's first 64 KB is more than
    // any head we have seen.
    const QString head = QString::fromLatin1(bytes.left(kHeadBytes));
    // Latin-1 makes one character of each byte, so the search works before the encoding is known;
    // [^>]* keeps a match inside one tag.
    static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression xmlDecl(QStringLiteral("^\\s*<\\?xml[^>]*encoding"),
                                            QRegularExpression::CaseInsensitiveOption);
    return meta.match(head).hasMatch() || xmlDecl.match(head).hasMatch();
}

bool needsCharsetLabel(const QString &path, const QByteArray &head)
{
    // The declaration first: the MIME database, read on its first use, would
    // hold up the first page of the preview.
    return !declaresCharset(head) && isHtml(typeOf(path, head));
}

QByteArray contentType(const QString &path, const QByteArray &bytes)
{
    const QMimeType type = typeOf(path, bytes);
    if (!isHtml(type))
        return type.name().toLatin1();
    if (declaresCharset(bytes))
        return QByteArrayLiteral("text/html");
    // The whole text is tested here, not just its head.
    return PageText::isUtf8Text(bytes) ? QByteArrayLiteral("text/html;charset=UTF-8")
                             : QByteArrayLiteral("text/html;charset=Shift_JIS");
}

QUrl urlForPath(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QFile file(absolute);
    const QFileInfo info(absolute);
    if (info.isFile() && file.open(QIODevice::ReadOnly)
        && (!needsCharsetLabel(absolute, file.read(kHeadBytes)) || shownOnTrust(absolute, info.size(), file)))
        return QUrl::fromLocalFile(absolute);
    QUrl url;
    url.setScheme(QString::fromLatin1(name));
    url.setPath(absolute);
    return url;
}

QString charsetToCheck(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QFileInfo info(absolute);
    if (!info.isFile() || info.size() < guessFromBytes || labelledFromNowOn().contains(absolute))
        return QString();
    QFile file(absolute);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    // Text all in ASCII as far as the guess looks reads the same whatever the
    // browser took it for; were there more beyond, it went labelled anyway.
    if (isAscii(QByteArrayView(bytes).first(qMin(bytes.size(), kGuessLooksBytes)))
        || !needsCharsetLabel(absolute, bytes.left(kHeadBytes)))
        return QString();
    const QByteArray type = contentType(absolute, bytes);
    const qsizetype at = type.indexOf("charset=");
    return at < 0 ? QString() : QString::fromLatin1(type.mid(at + 8));
}

void labelFromNowOn(const QString &path)
{
    labelledFromNowOn().insert(QFileInfo(path).absoluteFilePath());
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
    // The job owns the buffer, which must outlive this call while the reply is read; setData comes
    // before open because it has no effect on an open buffer.
    auto *buffer = new QBuffer(job);
    buffer->setData(file.readAll());
    buffer->open(QIODevice::ReadOnly);
    job->reply(PreviewScheme::contentType(path, buffer->data()), buffer);
}
