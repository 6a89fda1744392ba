// The open page on its own, without a main window: its edited flag and
// snapshot, its title, the file on disk against what it last read or wrote,
// and how long the user's answers about other programs' changes hold.
#include "core/OpenPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <utime.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestOpenPage : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<OpenPage> page;

    // Opens the page file as the main window does: read once, then opened.
    void open(const QByteArray &bytes)
    {
        writeFile(path, bytes);
        QByteArray read;
        DiskIdentity identity;
        QVERIFY(readPageFile(path, read, identity));
        QCOMPARE(read, bytes);
        page->opened(path, PageText::fromBytes(read), identity, dir.filePath(QStringLiteral("locks")));
    }

private slots:
    void init()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("locks")));
        path = dir.filePath(QStringLiteral("index.htm"));
        page = std::make_unique<OpenPage>();
    }
    void cleanup() { page.reset(); }

    void openedIsUneditedWithItsTitle()
    {
        page->setEditFrg(-1);
        open("<p>\x82\xa0</p>\r\n");
        QVERIFY(page->isOpen());
        QCOMPARE(page->EditFrg(), short(0));
        QCOMPARE(page->Srcboxstr(), page->text().text());
        QCOMPARE(page->caption(), QStringLiteral("index.htm"));
        QCOMPARE(page->toolTip(), path + QStringLiteral("\n文字コード: ") + page->text().encodingLabel());
        QCOMPARE(page->windowTitle(), QStringLiteral("Quillon Pad - index.htm (%1)").arg(page->text().encodingLabel()));
        QCOMPARE(page->previewPath(), dir.filePath(QStringLiteral("vanttmpindex.htm")));
    }

    // What another program did to the file, as the page tells it.
    void disk_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("expected");
        QTest::newRow("nothing") << "none" << int(OpenPage::Disk::Same);
        QTest::newRow("touched only") << "touch" << int(OpenPage::Disk::Same);
        QTest::newRow("same bytes written again") << "same" << int(OpenPage::Disk::Same);
        QTest::newRow("other bytes") << "write" << int(OpenPage::Disk::Changed);
        QTest::newRow("removed") << "remove" << int(OpenPage::Disk::Gone);
    }

    void disk()
    {
        QFETCH(QString, other);
        QFETCH(int, expected);
        const QByteArray bytes("<p>one</p>\r\n");
        open(bytes);
        if (other == QLatin1String("touch")) {
            struct utimbuf t{1000000000, 1000000000};
            QCOMPARE(::utime(QFile::encodeName(path).constData(), &t), 0);
        } else if (other == QLatin1String("same")) {
            writeFile(path, bytes);
        } else if (other == QLatin1String("write")) {
            writeFile(path, "<p>two, longer</p>\r\n");
        } else if (other == QLatin1String("remove")) {
            QVERIFY(QFile::remove(path));
        }
        QByteArray now;
        DiskIdentity identity;
        QCOMPARE(int(page->checkDisk(&now, &identity)), expected);
        if (expected == int(OpenPage::Disk::Changed))
            QCOMPARE(now, QByteArray("<p>two, longer</p>\r\n"));
        // A change of metadata alone is taken as it is now: asked again, the same.
        QCOMPARE(int(page->checkDisk()), expected);
    }

    // The answers hold for the file they were given about, until the page
    // is opened or saved (all go) or read again (those about a change go).
    void answersLast_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("recreate");
        QTest::addColumn<int>("gone");
        QTest::newRow("nothing") << "none" << true << true << true << int(OpenPage::Gone::Noticed);
        QTest::newRow("saved") << "saved" << false << false << false << int(OpenPage::Gone::NotYet);
        QTest::newRow("read again") << "reloaded" << false << false << true << int(OpenPage::Gone::Noticed);
        QTest::newRow("opened again") << "opened" << false << false << false << int(OpenPage::Gone::NotYet);
    }

    void answersLast()
    {
        QFETCH(QString, then);
        QFETCH(bool, kept);
        QFETCH(bool, overwrite);
        QFETCH(bool, recreate);
        QFETCH(int, gone);
        open("<p>one</p>\r\n");
        writeFile(path, "<p>theirs</p>\r\n");
        QByteArray theirs;
        DiskIdentity now;
        QCOMPARE(page->checkDisk(&theirs, &now), OpenPage::Disk::Changed);
        QVERIFY(!page->keptOver(now));
        page->keepOver(now);
        page->allowOverwrite(now);
        page->allowRecreate();
        page->setGone(OpenPage::Gone::Noticed);
        QVERIFY(page->keptOver(now) && page->overwriteAllowed(now));
        if (then == QLatin1String("saved")) {
            const QString text = QStringLiteral("<p>mine</p>\r\n");
            page->setEditFrg(-1);
            const QByteArray bytes = page->bytesFor(text);
            writeFile(path, bytes);
            page->saved(text, bytes);
            QCOMPARE(page->Srcboxstr(), text);
            QCOMPARE(page->EditFrg(), short(0));
            QCOMPARE(page->checkDisk(), OpenPage::Disk::Same);
        } else if (then == QLatin1String("reloaded")) {
            page->setEditFrg(-1);
            page->reloaded(PageText::fromBytes(theirs), now);
            QCOMPARE(page->Srcboxstr(), PageText::fromBytes(theirs).text());
            QCOMPARE(page->EditFrg(), short(0));
            QCOMPARE(page->checkDisk(), OpenPage::Disk::Same);
        } else if (then == QLatin1String("opened")) {
            open("<p>three</p>\r\n");
        }
        QCOMPARE(page->keptOver(now), kept);
        QCOMPARE(page->overwriteAllowed(now), overwrite);
        QCOMPARE(page->recreateAllowed(), recreate);
        QCOMPARE(int(page->gone()), gone);
        // An answer is about one file: other bytes are asked about again.
        writeFile(path, "<p>fourth</p>\r\n");
        DiskIdentity later;
        QCOMPARE(page->checkDisk(nullptr, &later), OpenPage::Disk::Changed);
        QVERIFY(!page->keptOver(later));
        QVERIFY(!page->overwriteAllowed(later));
    }

    // The watch reports a burst of changes to the page file once.
    void watchReportsAChange()
    {
        open("<p>one</p>\r\n");
        QSignalSpy spy(page.get(), &OpenPage::diskMayHaveChanged);
        writeFile(path, "<p>two</p>\r\n");
        writeFile(path, "<p>three</p>\r\n");
        QVERIFY(spy.wait(5000));
        QVERIFY(!spy.wait(300));   // no second report of the same burst
        QCOMPARE(spy.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestOpenPage)
#include "tst_openpage.moc"
