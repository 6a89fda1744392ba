// What assistive technology reads of the editor: each character's colour
// and font as drawn (the colours of a pass live in the lines' layouts, not
// in the formats Qt's own editor reports), on opening a page, before and
// after F11, after typing; and the text, caret and selection as before.
#include "testsupport.h"

#include "platform/SrcBox.h"
#include "shell/K7Qmain.h"

#include <QAccessible>
#include <QAction>
#include <QSignalSpy>
#include <QTest>

namespace {

// One character as the text interface reports it.
struct Read
{
    ColorNumber color = 0;
    ColorNumber back = 0;
    QString family;
    double size = 0;
    int from = -1;
    int to = -1;
};

Read readAt(QAccessibleTextInterface *t, int offset)
{
    Read r;
    const QString attrs = t->attributes(offset, &r.from, &r.to);
    for (const QString &a : attrs.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = a.indexOf(QLatin1Char(':'));
        const QString name = a.left(colon), value = a.mid(colon + 1);
        auto rgb = [](const QString &v) {
            const QStringList p = v.mid(4, v.size() - 5).split(QLatin1Char(','));
            return p.size() == 3 ? ColorNumber(p[0].toUInt() | p[1].toUInt() << 8 | p[2].toUInt() << 16) : 0xFFFFFFFFu;
        };
        if (name == QLatin1String("color"))
            r.color = rgb(value);
        else if (name == QLatin1String("background-color"))
            r.back = rgb(value);
        else if (name == QLatin1String("font-family"))
            r.family = value.mid(1, value.size() - 2);
        else if (name == QLatin1String("font-size"))
            r.size = value.chopped(2).toDouble();
    }
    return r;
}

} // namespace

class TestSrcBoxAccessible : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    K7Qmain *w = nullptr;

    Context &ctx() { return *env->ctx; }
    SrcBox *box() { return w->editor(); }
    QAccessibleTextInterface *textOf()
    {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box());
        return a ? a->textInterface() : nullptr;
    }
    void open(const QByteArray &bytes)
    {
        writeBytes(env->path(QStringLiteral("a.htm")), bytes);
        w->HtmFileOpen(env->path(QStringLiteral("a.htm")));
    }

    // Every character of the first kinds.size(): "T" drawn as a tag (tag
    // colour and font), "S" as document text; the run reported around it
    // holds it and is drawn alike throughout.
    void expectDrawn(const QString &kinds)
    {
        QAccessibleTextInterface *t = textOf();
        QVERIFY(t);
        const DisplayColorsRec &dc = ctx().DisplayColors;
        for (int i = 0; i < kinds.size(); ++i) {
            const bool tag = kinds[i] == u'T';
            const Read r = readAt(t, i);
            const QString where = QStringLiteral("character %1 (%2) of \"%3\"").arg(i).arg(t->text(i, i + 1), t->text(std::max(0, i - 10), i + 10));
            QVERIFY2(r.color == (tag ? dc.tag : dc.str), qPrintable(where + QStringLiteral(": colour %1").arg(r.color, 6, 16)));
            QVERIFY2(r.family == (tag ? dc.tagfont : dc.strfont), qPrintable(where + QStringLiteral(": font ") + r.family));
            QVERIFY2(r.from <= i && i < r.to, qPrintable(where + QStringLiteral(": run %1..%2").arg(r.from).arg(r.to)));
            for (int j = r.from; j < r.to && j < kinds.size(); ++j)
                QVERIFY2(kinds[j] == kinds[i], qPrintable(where + QStringLiteral(": run %1..%2").arg(r.from).arg(r.to)));
            QCOMPARE(r.size, box()->fontSize());
        }
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        QVERIFY(env->loadMain());
        w = env->main;
    }
    void cleanup() { env.reset(); }

    // A small page is coloured as it opens.
    void openingASmallPage_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("kinds");
        QTest::newRow("tags and text") << QByteArray("<P>x</P>") << QStringLiteral("TTTSTTTT");
        // One character per line break, as the interface counts.
        QTest::newRow("tags merged over a break") << QByteArray("<TR>\r\n  <TD>y") << QStringLiteral("TTTTTTTTTTTS");
        QTest::newRow("text first, on two lines") << QByteArray("ab\r\nc<b>d</b>") << QStringLiteral("SSSSTTTSTTTT");
    }
    void openingASmallPage()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, kinds);
        open(page);
        expectDrawn(kinds);
        QCOMPARE(readAt(textOf(), 0).back, ctx().DisplayColors.back);
    }

    // A large page opens uncoloured; F11 colours it, and a character far
    // down reads its colours before the pass has reached it on its own.
    void beforeAndAfterF11()
    {
        QByteArray page;
        QString kinds;
        while (page.size() < 20000) {
            page += "<TD>cell</TD>\r\n";
            kinds += QStringLiteral("TTTTSSSSTTTTTT");   // the break and the next tag merge
        }
        kinds.back() = u'S';   // the last break follows the last tag
        page += "end";
        kinds += QStringLiteral("SSS");
        open(page);
        QVERIFY(!box()->formatsPending());
        expectDrawn(QString(kinds.size(), u'S'));
        control<QAction>(w, "mncoldsp")->trigger();
        QAccessibleTextInterface *t = textOf();
        const int last = t->characterCount() - 5;   // in the last "</TD>"
        const Read far = readAt(t, last);
        QCOMPARE(far.color, ctx().DisplayColors.tag);
        QCOMPARE(far.family, ctx().DisplayColors.tagfont);
        expectDrawn(kinds);
    }

    // Typed characters read the typing rule's colours, and the line's
    // other characters keep what the pass gave them.
    void afterTyping_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kinds");
        QTest::newRow("text between tags") << QByteArray("<P>x</P>") << 4 << QStringLiteral("yz")
                                           << QStringLiteral("TTTSSSTTTT");
        QTest::newRow("inside a tag") << QByteArray("<P>x</P>") << 2 << QStringLiteral("ab")
                                      << QStringLiteral("TTTTTSTTTT");
        QTest::newRow("after the last tag") << QByteArray("<B>q</B>\r\n<I>") << 13 << QStringLiteral("t")
                                            << QStringLiteral("TTTSTTTTTTTTS");
    }
    void afterTyping()
    {
        QFETCH(QByteArray, page);
        QFETCH(int, at);
        QFETCH(QString, typed);
        QFETCH(QString, kinds);
        open(page);
        box()->setFocus();
        box()->setSelStart(at);
        QTest::keyClicks(box(), typed);
        QCOMPARE(box()->text().size(), page.size() + typed.size());
        expectDrawn(kinds);
    }

    // Name, role, text, caret and selection as Qt's own editor gave them.
    void theRestAsBefore()
    {
        open("<P>ab</P>\r\ncd");
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box());
        QVERIFY(a && a->textInterface() && a->editableTextInterface());
        QCOMPARE(a->role(), QAccessible::EditableText);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("SrcBox"));
        QVERIFY(a->state().editable && a->state().multiLine);
        QAccessibleTextInterface *t = a->textInterface();
        QCOMPARE(a->text(QAccessible::Value), QStringLiteral("<P>ab</P>\ncd"));
        QCOMPARE(t->characterCount(), 12);
        QCOMPARE(t->text(8, 11), QStringLiteral(">\nc"));
        box()->setSelStart(11);   // CR LF positions: "c"
        QCOMPARE(t->cursorPosition(), 10);
        t->setSelection(0, 3, 5);
        QCOMPARE(box()->selText(), QStringLiteral("ab"));
        int s = -1, e = -1;
        t->selection(0, &s, &e);
        QCOMPARE((QPair<int, int>(s, e)), (QPair<int, int>(3, 5)));
        QCOMPARE(t->textAtOffset(11, QAccessible::LineBoundary, &s, &e), QStringLiteral("cd"));
        QVERIFY(t->characterRect(3).width() > 0);
        const QRect r4 = t->characterRect(4);
        QCOMPARE(t->offsetAtPoint(r4.topLeft() + QPoint(1, r4.height() / 2)), 4);
        // An edit through the interface is the control's own: one change.
        QSignalSpy changed(box(), &SrcBox::changed);
        a->editableTextInterface()->insertText(3, QStringLiteral("Z"));
        QCOMPARE(box()->text(), QStringLiteral("<P>Zab</P>\r\ncd"));
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_MAIN(TestSrcBoxAccessible)
#include "tst_gui_srcbox_accessible.moc"
