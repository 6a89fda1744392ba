// The colouring pass and the typing rule on the real edit control. The pass
// is checked per character against a plain pass that formats run by run
// exactly in the order of the rules.
#include "bench/PageGen.h"
#include "editor/ColorTags.h"
#include "platform/SrcBox.h"
#include "testsupport.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <random>

namespace {

const ColorNumber kOld = 0x123456;
const QString kOldFont = QStringLiteral("OldFont");

// The editor with a line edit below it in a window of their own: a control
// the focus could move to.
struct EditorAndNeighbour
{
    QWidget window;
    SrcBox *box = new SrcBox;
    QLineEdit *other = new QLineEdit;

    EditorAndNeighbour()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
    }
    // Shown and made the active window: false when it did not become active.
    bool activate()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// The straightforward pass: every text run and tag run as its own call, in
// scan order, on the text as read once.
void referencePass(const DisplayColorsRec &dc, SrcBox &box)
{
    const QString t = box.text();
    const int n = int(t.size());
    auto blank = [](QChar c) { return (c.unicode() & 0xFF) <= 0x20; };
    int s = 0, from = 0;
    for (;;) {
        int p = -1;
        for (int i = from; i < n; ++i)
            if (t[i] == u'<') { p = i; break; }
        if (p < 0)
            return;
        box.formatRange(s, std::min(p + 2, n) - s, dc.str, dc.strfont);
        int e = -1;
        for (int i = p; i < n; ++i)
            if (t[i] == u'>') { e = i; break; }
        if (e < 0)
            return;
        for (;;) {
            int q = e + 1;
            while (q < n && blank(t[q]))
                ++q;
            if (q >= n || t[q] != u'<')
                break;
            int e2 = -1;
            for (int i = q; i < n; ++i)
                if (t[i] == u'>') { e2 = i; break; }
            if (e2 < 0)
                return;
            e = e2;
        }
        box.formatRange(p, e - p + 1, dc.tag, dc.tagfont);
        s = e + 1;
        from = e + 1;
    }
}

// A box whose text all carries the "old" format, as after opening a page.
void fill(SrcBox &box, const QString &text)
{
    box.setText(QString());
    box.setSelColor(kOld);
    box.setSelFontName(kOldFont);
    box.setText(text);
}

// One letter per character: T tag, S text, O untouched, ? anything else.
QString pattern(const DisplayColorsRec &dc, const SrcBox &box)
{
    QString out;
    for (int i = 0; i < box.length(); ++i) {
        const ColorNumber c = box.colorAt(i);
        const QString f = box.fontNameAt(i);
        if (c == dc.tag && f == dc.tagfont)
            out += u'T';
        else if (c == dc.str && f == dc.strfont)
            out += u'S';
        else if (c == kOld && f == kOldFont)
            out += u'O';
        else
            out += u'?';
    }
    return out;
}

struct CharFormat
{
    ColorNumber color;
    QString font;
    bool operator==(const CharFormat &o) const { return color == o.color && font == o.font; }
};

QList<CharFormat> formats(const SrcBox &box)
{
    QList<CharFormat> v;
    v.reserve(box.length());
    for (int i = 0; i < box.length(); ++i)
        v.append({box.colorAt(i), box.fontNameAt(i)});
    return v;
}

// Index of the first difference, or -1.
int firstDifference(const QList<CharFormat> &a, const QList<CharFormat> &b, int from = 0, int to = -1)
{
    if (to < 0)
        to = int(std::max(a.size(), b.size()));
    for (int i = from; i < to; ++i)
        if (i >= a.size() || i >= b.size() || !(a[i] == b[i]))
            return i;
    return -1;
}

// Opens the control's context menu at the caret and picks the command with
// the given object name; false when the menu or the command was not there.
bool menuCommand(SrcBox &box, const QString &name)
{
    bool found = false, done = false;
    QTimer::singleShot(0, &box, [&] {
        done = true;
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions()) {
                if (a->objectName() == name && a->isEnabled()) {
                    found = true;
                    a->trigger();
                    break;
                }
            }
            menu->close();
        }
    });
    // Whatever happens, the menu's loop ends.
    QTimer::singleShot(5000, &box, [] {
        if (QWidget *w = QApplication::activePopupWidget())
            w->close();
    });
    const QPoint at = box.cursorRect().center();
    QContextMenuEvent e(QContextMenuEvent::Keyboard, at, box.viewport()->mapToGlobal(at));
    QApplication::sendEvent(box.viewport(), &e);
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        return false;
    return found;
}

} // namespace

class TestColorTags : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void scanRuns_data();
    void scanRuns();
    void passPerCharacter_data();
    void passPerCharacter();
    void sameAsPlainPass_data();
    void sameAsPlainPass();
    void sameAsPlainPassRandom();
    void largePageColoured();
    void largePageEditedRightAfterPass_data();
    void largePageEditedRightAfterPass();
    void contextMenuEdits_data();
    void contextMenuEdits();
    void closingSteps();
    void stateDuringPass();
    void focusStaysOffOtherControls();
    void newColoursNextPass();
    void boxDeletedDuringPass();
    void typingRule();
    void typingRuleReadsOnlyNearCaret();

private:
    std::unique_ptr<TestEnv> env;
    DisplayColorsRec &dc() { return env->ctx->DisplayColors; }
};

void TestColorTags::init()
{
    env = std::make_unique<TestEnv>();
    dc().tag = 0x0000FF;
    dc().str = 0x500000;
    dc().back = 0xE4F7D4;
    dc().tagfont = QStringLiteral("Courier New");
    dc().strfont = QStringLiteral("MS UI Gothic");
}

void TestColorTags::scanRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("textEnd");
    QTest::addColumn<QString>("tags");
    QTest::newRow("two tags") << "<b>x</b>" << 8 << "0-3,4-8";
    QTest::newRow("merged over crlf and blanks") << "<TR>\r\n  <TD>" << 12 << "0-12";
    QTest::newRow("no <") << "plain" << 0 << "";
    QTest::newRow("open last <") << "<b>x<" << 5 << "0-3";
    QTest::newRow("open merged group") << "<a> <b" << 2 << "";
    QTest::newRow("trailing blanks after the last tag") << "<p>  " << 3 << "0-3";
    QTest::newRow("> before any <") << ">a<b>" << 5 << "2-5";
}

void TestColorTags::scanRuns()
{
    QFETCH(QString, text);
    QFETCH(int, textEnd);
    QFETCH(QString, tags);
    const TagRuns runs = ScanTagRuns(text);
    QCOMPARE(runs.textEnd, textEnd);
    QStringList got;
    for (const auto &[a, b] : runs.tags)
        got << QStringLiteral("%1-%2").arg(a).arg(b);
    QCOMPARE(got.join(u','), tags);
}

void TestColorTags::passPerCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("<b>x</b>") << "<b>x</b>" << "TTTSTTTT";
    QTest::newRow("<TR> crlf blanks <TD> is one run") << "<TR>\r\n  <TD>" << "TTTTTTTTTTTT";
    QTest::newRow("U+4E00 is blank") << QStringLiteral(u"<b>一<i>") << "TTTTTTT";
    QTest::newRow("U+3000 is blank, text after stays") << QStringLiteral(u"<b>\u3000<i>x") << "TTTTTTTO";
    QTest::newRow("U+3042 is not blank") << QStringLiteral(u"<b>あ<i>") << "TTTSTTT";
    QTest::newRow("text first") << "abc<p>" << "SSSTTT";
    QTest::newRow("open last <") << "<b>x<" << "TTTSS";
    QTest::newRow("open < after a break") << "<b>\r\nx<" << "TTTSSSS";
    QTest::newRow("open merged group") << "<a> <b" << "SSOOOO";
    QTest::newRow("no <") << "no tags\r\nhere" << "OOOOOOOOOOOOO";
    QTest::newRow("tail keeps its format") << "<p>x</p>tail" << "TTTSTTTTOOOO";
    QTest::newRow("blanks after last tag untouched") << "<p>x</p>  " << "TTTSTTTTOO";
    QTest::newRow("> before the first <") << ">a<b>" << "SSTTT";
    // The LF of a pair reads as the character after the pair.
    QTest::newRow("text run over lines") << "<p>\r\nab\r\n</p>" << "TTTSSSSSTTTTT";
}

void TestColorTags::passPerCharacter()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    SrcBox box;
    fill(box, text);
    ColorTags(*env->ctx, &box);
    QCOMPARE(box.text(), text);
    QCOMPARE(pattern(dc(), box), expected);
}

void TestColorTags::sameAsPlainPass_data()
{
    QTest::addColumn<QString>("text");
    PageGen gen(7);
    QTest::newRow("6 KB page") << gen.page(6000);
    QTest::newRow("30 KB page") << gen.page(30000);
    QTest::newRow("page cut inside a tag") << gen.page(3000).left(2500);
    QTest::newRow("page with an unclosed group") << gen.page(2000) + QStringLiteral("<B>x</B> <A HREF=\"a.htm\"");
}

void TestColorTags::sameAsPlainPass()
{
    QFETCH(QString, text);
    SrcBox ours, plain;
    fill(ours, text);
    fill(plain, text);
    ColorTags(*env->ctx, &ours);
    referencePass(dc(), plain);
    // A second pass over a coloured page, after an edit in the middle.
    for (SrcBox *box : {&ours, &plain}) {
        box->setSelStart(box->length() / 2);
        box->replaceSel(QStringLiteral("<I>x</I> y"));
    }
    text = ours.text();
    ColorTags(*env->ctx, &ours);
    referencePass(dc(), plain);
    QCOMPARE(ours.text(), text);
    const QList<CharFormat> a = formats(ours), b = formats(plain);
    QCOMPARE(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            QFAIL(qPrintable(QStringLiteral("differs at %1 (%2)").arg(i).arg(text.mid(std::max(0, i - 10), 20))));
    }
}

void TestColorTags::sameAsPlainPassRandom()
{
    // Short texts from the characters that matter: brackets, blanks of both
    // kinds, breaks, letters.
    const QString alphabet = QStringLiteral(u"<<>> \r\n\tab一あ\u3000\u0120");
    std::mt19937 rng(12345);
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int len = int(rng() % 24);
        for (int i = 0; i < len; ++i)
            text += alphabet.at(int(rng() % alphabet.size()));
        SrcBox ours, plain;
        fill(ours, text);
        fill(plain, text);
        // Start from a patchwork of both final formats and the old one, so
        // that parts already right are met and skipped.
        const int patches = int(rng() % 4);
        for (int i = 0; i < patches && len > 0; ++i) {
            const int a = int(rng() % len), l = 1 + int(rng() % 6);
            const int kind = int(rng() % 3);
            const ColorNumber c = kind == 0 ? dc().tag : kind == 1 ? dc().str : kOld;
            const QString f = kind == 0 ? dc().tagfont : kind == 1 ? dc().strfont : kOldFont;
            ours.formatRange(a, l, c, f);
            plain.formatRange(a, l, c, f);
        }
        ColorTags(*env->ctx, &ours);
        referencePass(dc(), plain);
        if (!(formats(ours) == formats(plain)))
            QFAIL(qPrintable(QStringLiteral("differs for %1").arg(
                QString(text).replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n")))));
    }
}

// A large page: the lines in view coloured before the pass returns, the
// rest while the window takes input again, with the same result as the
// plain pass, without cutting the document's text into a piece per run, and still one
// undo step.
void TestColorTags::largePageColoured()
{
    const QString page = PageGen(11).page(120000);
    SrcBox ours, plain;
    ours.resize(600, 400);
    ours.show();
    fill(ours, page);
    fill(plain, page);
    referencePass(dc(), plain);
    const QList<CharFormat> want = formats(plain);
    ours.setSelStart(ours.length() / 2);
    QSignalSpy changed(&ours, &SrcBox::changed);

    ColorTags(*env->ctx, &ours);
    QVERIFY2(ours.formatsPending(), "the page should be large enough to be coloured in slices");
    QTRY_VERIFY(!ours.formatsPending());
    QCOMPARE(firstDifference(formats(ours), want), -1);
    QCOMPARE(ours.text(), page);
    QCOMPARE(changed.count(), 0);
    int pieces = 0;
    for (QTextBlock b = ours.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            ++pieces;
    QVERIFY2(pieces <= ours.document()->blockCount(), qPrintable(QString::number(pieces)));
    ours.undo();
    QCOMPARE(pattern(dc(), ours), QString(ours.length(), u'O'));
    ours.redo();
    QCOMPARE(firstDifference(formats(ours), want), -1);
}

void TestColorTags::largePageEditedRightAfterPass_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("keys at the caret, then undone") << "key";
    QTest::newRow("undo") << "undo";
    QTest::newRow("text pasted") << "insert";
    QTest::newRow("lines cut out, then undone") << "remove";
    QTest::newRow("scrolled to the end") << "scroll";
    QTest::newRow("keys with the caret out of view") << "away";
}

// Whatever comes right after the pass sees or keeps the pass's result, and
// undoing an edit brings back text and colours as they were.
void TestColorTags::largePageEditedRightAfterPass()
{
    QFETCH(QString, edit);
    const QString page = PageGen(12).page(120000);
    SrcBox ours, plain;
    for (SrcBox *box : {&ours, &plain}) {
        box->resize(600, 400);
        box->show();
        fill(*box, page);
        box->setSelStart(box->length() / 3);
        if (edit == QLatin1String("away"))
            box->verticalScrollBar()->setValue(0);
    }
    referencePass(dc(), plain);
    plain.setSelStart(plain.length() / 3);
    ColorTags(*env->ctx, &ours);
    QVERIFY(ours.formatsPending());

    const int middle = ours.length() * 3 / 4;
    if (edit == QLatin1String("key")) {
        for (SrcBox *box : {&ours, &plain}) {
            QTest::keyClicks(box, QStringLiteral("<b"));
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Backspace);
        }
        QCOMPARE(ours.text(), plain.text());
        const int d = firstDifference(formats(ours), formats(plain));
        if (d >= 0)
            QFAIL(qPrintable(QStringLiteral("formats differ at %1 of \"%2\": ours %3 %4, plain %5 %6")
                                       .arg(d)
                                       .arg(ours.text().mid(std::max(0, d - 8), 16))
                                       .arg(ours.colorAt(d), 6, 16, QLatin1Char('0'))
                                       .arg(ours.fontNameAt(d))
                                       .arg(plain.colorAt(d), 6, 16, QLatin1Char('0'))
                                       .arg(plain.fontNameAt(d))));
        for (SrcBox *box : {&ours, &plain}) {
            for (int i = 0; i < 10 && box->text() != page; ++i)
                box->undo();
        }
    } else if (edit == QLatin1String("undo")) {
        ours.undo();
        QCOMPARE(pattern(dc(), ours), QString(ours.length(), u'O'));
        return;
    } else if (edit == QLatin1String("insert")) {
        QApplication::clipboard()->setText(QStringLiteral("<zz>\r\nq"));
        for (SrcBox *box : {&ours, &plain}) {
            box->setSelStart(middle);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        }
        QVERIFY(ours.text().contains(QStringLiteral("<zz>")));
    } else if (edit == QLatin1String("remove")) {
        for (SrcBox *box : {&ours, &plain}) {
            box->setSelStart(middle);
            box->setSelLength(300);
            QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        }
        QCOMPARE(ours.text(), plain.text());
        QCOMPARE(firstDifference(formats(ours), formats(plain)), -1);
        ours.undo();
        plain.undo();
        QCOMPARE(ours.text(), page);
    } else if (edit == QLatin1String("away")) {
        // The key brings the caret's lines into view while its edit is
        // still open.
        for (SrcBox *box : {&ours, &plain})
            QTest::keyClicks(box, QStringLiteral("<i>"));
        QVERIFY(ours.text() != page);
    } else {
        ours.verticalScrollBar()->setValue(ours.verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    QCOMPARE(ours.text(), plain.text());
    QCOMPARE(firstDifference(formats(ours), formats(plain)), -1);
}

void TestColorTags::contextMenuEdits_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("delete across a line break") << "edit-delete";
    QTest::newRow("cut across a line break") << "edit-cut";
    QTest::newRow("two lines pasted over a selection") << "edit-paste";
}

// The context menu's edits right after a pass: lines they join or split show
// the colours the pass gave them, and undo brings text and colours back.
void TestColorTags::contextMenuEdits()
{
    QFETCH(QString, command);
    const QString page = PageGen(5).page(20000);
    SrcBox ours, plain;
    for (SrcBox *box : {&ours, &plain}) {
        box->resize(600, 400);
        box->show();
        fill(*box, page);
    }
    referencePass(dc(), plain);
    ColorTags(*env->ctx, &ours);
    const QList<CharFormat> before = formats(plain);
    QCOMPARE(firstDifference(formats(ours), before), -1);

    const int from = int(page.indexOf(QStringLiteral("\r\n"), page.size() / 2)) - 3;
    QVERIFY(from > 0);
    QApplication::clipboard()->setText(QStringLiteral("<p>one\r\ntwo</p>"));
    for (SrcBox *box : {&ours, &plain}) {
        box->setSelStart(from);
        box->setSelLength(9);
        QVERIFY(menuCommand(*box, command));
    }
    QVERIFY(ours.text() != page);
    QCOMPARE(ours.text(), plain.text());
    QCOMPARE(firstDifference(formats(ours), formats(plain)), -1);

    ours.undo();
    QCOMPARE(ours.text(), page);
    QCOMPARE(firstDifference(formats(ours), before), -1);
}

void TestColorTags::closingSteps()
{
    EditorAndNeighbour ui;
    QVERIFY(ui.activate());
    SrcBox *box = ui.box;
    ui.other->setFocus();

    fill(*box, QStringLiteral("<p>one\r\ntwo</p>\r\nthree"));
    box->setSelStart(9);
    box->setSelLength(4);
    QSignalSpy changed(box, &SrcBox::changed);

    ColorTags(*env->ctx, box);

    QCOMPARE(box->selStart(), 9);
    QCOMPARE(box->selLength(), 0);
    QVERIFY(box->isEnabled());
    QVERIFY(!box->isReadOnly());
    QVERIFY(box->isVisible());
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(box->backColor(), dc().back);
    QCOMPARE(box->palette().color(QPalette::Base), toQColor(dc().back));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(pattern(dc(), *box), QStringLiteral("TTT") + QString(8, u'S') + QStringLiteral("TTTT") + QString(7, u'O'));

    // The pass is one undo step: undoing it brings every old format back.
    box->undo();
    QCOMPARE(pattern(dc(), *box), QString(box->length(), u'O'));
}

void TestColorTags::stateDuringPass()
{
    SrcBox box;
    box.show();
    fill(box, QStringLiteral("<p>x</p>"));
    box.setSelStart(5);
    bool ran = false, readOnly = false, enabled = true;
    ColorNumber back = 0;
    int caret = -1;
    QString before;
    // Runs in the one round of pending events, before the scan.
    QTimer::singleShot(0, &box, [&] {
        ran = true;
        readOnly = box.isReadOnly();
        enabled = box.isEnabled();
        back = box.backColor();
        caret = box.selStart();
        before = pattern(dc(), box);
    });
    ColorTags(*env->ctx, &box);
    QVERIFY(ran);
    QVERIFY(readOnly);
    QVERIFY(!enabled);
    QCOMPARE(back, dc().back);
    QCOMPARE(caret, 0);
    QCOMPARE(before, QStringLiteral("OOOOOOOO"));
    QCOMPARE(pattern(dc(), box), QStringLiteral("TTTSTTTT"));
    QCOMPARE(box.selStart(), 5);
}

void TestColorTags::focusStaysOffOtherControls()
{
    // Disabling must not hand the focus to a neighbour for the pass: that
    // would look like the user leaving the editor.
    EditorAndNeighbour ui;
    QVERIFY(ui.activate());
    SrcBox *box = ui.box;
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    fill(*box, QStringLiteral("<b>x</b>"));
    QList<QWidget *> focusedDuring;
    const auto watch = connect(qApp, &QApplication::focusChanged, box,
                               [&](QWidget *, QWidget *now) { focusedDuring << now; });
    ColorTags(*env->ctx, box);
    disconnect(watch);
    QVERIFY(!focusedDuring.contains(ui.other));
    QVERIFY(box->hasFocus());
}

void TestColorTags::newColoursNextPass()
{
    SrcBox box;
    fill(box, QStringLiteral("<p>x</p>"));
    ColorTags(*env->ctx, &box);
    const DisplayColorsRec first = dc();
    box.setSelStart(box.length());
    box.replaceSel(QStringLiteral("tail"));   // takes the format of the ">" before it
    dc().tag = 0x00AA00;
    dc().str = 0x0000AA;
    dc().back = 0x101010;
    dc().tagfont = QStringLiteral("IPAGothic");
    dc().strfont = QStringLiteral("IPAMincho");
    ColorTags(*env->ctx, &box);
    QCOMPARE(box.backColor(), ColorNumber(0x101010));
    QCOMPARE(pattern(dc(), box).left(8), QStringLiteral("TTTSTTTT"));
    // The tail after the last tag keeps what it had: the old tag format.
    for (int i = 8; i < box.length(); ++i) {
        QCOMPARE(box.colorAt(i), first.tag);
        QCOMPARE(box.fontNameAt(i), first.tagfont);
    }
}

void TestColorTags::boxDeletedDuringPass()
{
    auto *box = new SrcBox;
    QPointer<SrcBox> alive(box);
    fill(*box, QStringLiteral("<p>x</p>"));
    QTimer::singleShot(0, box, [box] { delete box; });
    ColorTags(*env->ctx, box);   // must return quietly
    QVERIFY(alive.isNull());
}

void TestColorTags::typingRule()
{
    SrcBox box;
    box.show();
    box.setFocus();
    fill(box, QStringLiteral("<p>abc"));
    ColorTags(*env->ctx, &box);
    box.setSelStart(box.length());
    box.onKeyPress = [&](int &k, int) { ApplyTypingRule(*env->ctx, &box, k); };

    QTest::keyClicks(&box, QStringLiteral("<TA x"));
    QCOMPARE(box.text(), QStringLiteral("<p>abc<TA x"));
    // "<" outside a tag: tag colour, text font.
    QCOMPARE(box.colorAt(6), dc().tag);
    QCOMPARE(box.fontNameAt(6), dc().strfont);
    // First character of the name: still outside (the name is empty).
    QCOMPARE(box.colorAt(7), dc().str);
    QCOMPARE(box.fontNameAt(7), dc().strfont);
    // From the second on: inside the tag.
    for (int i = 8; i < 11; ++i) {
        QCOMPARE(box.colorAt(i), dc().tag);
        QCOMPARE(box.fontNameAt(i), dc().tagfont);
    }
    QCOMPARE(box.fontName(), dc().tagfont);

    // After ">" the text is outside again.
    QTest::keyClicks(&box, QStringLiteral(">y"));
    QCOMPARE(box.colorAt(11), dc().tag);
    QCOMPARE(box.colorAt(12), dc().str);
    QCOMPARE(box.fontNameAt(12), dc().strfont);
    QCOMPARE(box.fontName(), dc().strfont);
}

void TestColorTags::typingRuleReadsOnlyNearCaret()
{
    // A tag that began more than 129 characters back is not seen.
    SrcBox box;
    box.setText(QStringLiteral("<TABLE ") + QString(200, u'x'));
    box.setSelStart(box.length());
    ApplyTypingRule(*env->ctx, &box, QChar(u'y'));
    QCOMPARE(box.fontName(), dc().strfont);
    box.setSelStart(10);
    ApplyTypingRule(*env->ctx, &box, QChar(u'y'));
    QCOMPARE(box.fontName(), dc().tagfont);
}

QTEST_MAIN(TestColorTags)
#include "tst_gui_colortags.moc"
