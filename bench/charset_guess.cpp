// How the browser engine reads a page without a charset declaration shown
// from its file: URL, whatever the page's default text encoding says: pages
// of 256 KB and more (the size from which the preview leaves such pages to
// the engine's guess) in several encodings, each loaded on a fresh page
// whose default text encoding is unset, Shift_JIS, UTF-8, EUC-JP or
// windows-1252; then pages with an ASCII head of growing length before
// their Japanese. Prints what document.characterSet says.
//   QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -a build/bench/charset_guess
// With QUILLON_GUESS_LOCALE=ja the program's locale is Japanese before
// the engine starts (the engine's guess takes a language hint from it).
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cstdio>

namespace {

QVariant eval(QWebEnginePage *page, const QString &script)
{
    QVariant out;
    QEventLoop loop;
    page->runJavaScript(script, [&](const QVariant &v) {
        out = v;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return out;
}

bool load(QWebEngineView &view, const QUrl &url)
{
    QEventLoop loop;
    bool ok = false;
    const auto c = QObject::connect(&view, &QWebEngineView::loadFinished, &loop, [&](bool done) {
        ok = done;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    view.load(url);
    loop.exec();
    QObject::disconnect(c);
    return ok;
}

QByteArray encoded(const char *codec, const QString &text)
{
    QStringEncoder e(codec);
    return e(text);
}

QByteArray pageOf(const QByteArray &head, const QByteArray &line, qsizetype size, const QByteArray &last)
{
    QByteArray b = "<html><head><title>t</title></head><body>\r\n" + head;
    while (b.size() < size)
        b += line;
    return b + "<div>" + last + "</div></body></html>\r\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariable("QUILLON_GUESS_LOCALE") == QLatin1String("ja"))
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString japanese = QString::fromUtf8("日本語の文章を書いています。これは見出しと段落の例で、表やリストも含まれます。");
    const QString latin = QString::fromUtf8("Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e, na\u00efve fa\u00e7ade: d\u00e9j\u00e0 vu. ");
    const QByteArray plain = "<p>line of plain text</p>\r\n";
    constexpr qsizetype size = 256 * 1024;

    struct Kind
    {
        QByteArray name;
        QString label;   // what the preview would label it
        QByteArray bytes;
    };
    QList<Kind> kinds;
    for (const char *codec : {"Shift_JIS", "EUC-JP", "UTF-8"}) {
        const QString label = QString::fromLatin1(qstrcmp(codec, "UTF-8") == 0 ? "UTF-8" : "Shift_JIS");
        const QByteArray line = "<p>" + encoded(codec, japanese) + "</p>\r\n";
        kinds.append({QByteArray(codec) + ", Japanese throughout", label, pageOf({}, line, size, encoded(codec, japanese))});
        kinds.append({QByteArray(codec) + ", ASCII, Japanese at the end", label, pageOf({}, plain, size, encoded(codec, japanese))});
    }
    kinds.append({"Shift_JIS, ASCII, half-width kana at the end", QStringLiteral("Shift_JIS"),
                  pageOf({}, plain, size, "\xb1\xb2\xb3")});
    kinds.append({"windows-1252 throughout", QStringLiteral("Shift_JIS"),
                  pageOf({}, "<p>" + encoded("windows-1252", latin) + "</p>\r\n", size, "")});

    QWebEngineProfile profile;
    QWebEngineView view;
    view.resize(400, 400);
    view.show();
    std::printf("locale %s\n%-46s %-10s", qPrintable(QLocale().bcp47Name()), "page", "label");
    const QStringList defaults = {QString(), QStringLiteral("Shift_JIS"), QStringLiteral("UTF-8"), QStringLiteral("EUC-JP"),
                                  QStringLiteral("windows-1252")};
    for (const QString &d : defaults)
        std::printf(" %-13s", d.isEmpty() ? "(unset)" : qPrintable(d));
    std::printf("\n");
    QList<QStringList> read(kinds.size());
    for (const QString &d : defaults) {
        auto *page = new QWebEnginePage(&profile, &view);
        if (!d.isEmpty())
            page->settings()->setDefaultTextEncoding(d);
        view.setPage(page);
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            const QString path = dir.filePath(QStringLiteral("p%1.htm").arg(i));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(kinds.at(i).bytes) != kinds.at(i).bytes.size())
                return 1;
            f.close();
            read[i] << (load(view, QUrl::fromLocalFile(path)) ? eval(page, QStringLiteral("document.characterSet")).toString()
                                                              : QStringLiteral("(failed)"));
        }
    }
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        std::printf("%-46s %-10s", kinds.at(i).name.constData(), qPrintable(kinds.at(i).label));
        for (const QString &r : read.at(i))
            std::printf(" %-13s", qPrintable(r));
        std::printf("\n");
    }

    // How far into the page the engine looks: an ASCII head of n bytes, then
    // 64 KB of Japanese paragraphs; default text encoding Shift_JIS.
    auto *page = new QWebEnginePage(&profile, &view);
    page->settings()->setDefaultTextEncoding(QStringLiteral("Shift_JIS"));
    view.setPage(page);
    std::printf("\nASCII head before the Japanese (bytes):");
    const QList<int> heads = {0, 4096, 65536, 131072, 163840, 196608, 262144, 524288};
    for (int n : heads)
        std::printf(" %7d", n);
    std::printf("\n");
    for (const char *codec : {"Shift_JIS", "UTF-8"}) {
        std::printf("%-39s", codec);
        const QByteArray line = "<p>" + encoded(codec, japanese) + "</p>\r\n";
        for (int n : heads) {
            QByteArray head;
            while (head.size() < n)
                head += plain;
            const QString path = dir.filePath(QStringLiteral("head.htm"));
            QFile f(path);
            const QByteArray bytes = pageOf(head, line, head.size() + 64 * 1024, {});
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                return 1;
            f.close();
            const bool ok = load(view, QUrl::fromLocalFile(path));
            std::printf(" %7s", ok ? qPrintable(eval(page, QStringLiteral("document.characterSet")).toString().left(7))
                                   : "failed");
            load(view, QUrl(QStringLiteral("about:blank")));
        }
        std::printf("\n");
    }
    return 0;
}
