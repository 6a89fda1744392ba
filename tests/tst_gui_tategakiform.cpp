// The vertical writing dialog: composing, the size notice, OK into the
// editor and hiding.
#include "generators/tategakiform.h"
#include "platform/Dialogs.h"
#include "platform/SrcBox.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Clicks the dialog's own controls and compares the resulting HTML, either with stored files or
// with strings built in place. Each test makes its own TestEnv, whose context supplies the
// scripted message boxes and whose window registry hands out the shared form. Tests of composing
// build the form on the stack, while those about its lifetime go through instance() and delete it
// themselves. The stored files are opened without text translation, so their line ends count, and
// one that cannot be opened reads as an empty string.
static QString golden(const QString &name)
{
    QFile f(QStringLiteral(QUILLON_TEST_DIR "/data/generators/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Compared whole against the list of questions asked, so a change of wording in the dialog must be
// made here too.
static const QString kNotice = QStringLiteral("注意！　縦書きにすると文字数*5～10 Byte程度ファイルサイズが増加します。");

class TstGuiTategakiForm : public QObject
{
    Q_OBJECT
private slots:
    void initialState();
    void checkCodeFromInitialInput();
    void optionsFromControls();
    void sizeNotice_data();
    void sizeNotice();
    void codePointsStayWhole_data();
    void codePointsStayWhole();
    void okComposesOnlyWhenBlank_data();
    void okComposesOnlyWhenBlank();
    void closeOnlyHides();
};

// Checks the form as instance() hands it out, before any input: registered with the windows,
// without a parent, all three options off and their value boxes disabled although each already has
// a text.
void TstGuiTategakiForm::initialState()
{
    TestEnv env;
    tategakiform *f = tategakiform::instance(*env.ctx, env.windows);
    QCOMPARE(env.windows.tateFormWin.data(), f);
    QCOMPARE(f->windowTitle(), QStringLiteral("縦書き"));
    QVERIFY(f->parentWidget() == nullptr);
    QCOMPARE(f->inputtext->toPlainText(), QStringLiteral("文書入力\n（縦書き変換）\n"));
    QVERIFY(f->dumytextbox->toPlainText().isEmpty());
    QCOMPARE(f->Fval[0]->currentText(), QStringLiteral("+1"));
    QCOMPARE(f->Fval[1]->currentText(), QStringLiteral("ＤＦＰ行書体"));
    QCOMPARE(f->Fval[2]->currentText(), QStringLiteral("center"));
    QCOMPARE(f->Fval[1]->count(), 6);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!f->Fopt[i]->isChecked());
        QVERIFY(!f->Fval[i]->isEnabled());
    }
    QCOMPARE(f->Fopt[2]->text(), QStringLiteral("表示位置指定"));
    QCOMPARE(f->Command2->toolTip(), QStringLiteral("カーソル位置にコードを貼り付けます。"));
    // The form has no parent to delete it. Deleting it must also clear the registry's pointer, or
    // a later lookup would meet a dead form.
    delete f;
    QVERIFY(env.windows.tateFormWin.isNull());
}

// Composes from the untouched input. Its 13 characters, or 15 with each line break counted as two,
// are far below the notice limit, so no question may be asked.
void TstGuiTategakiForm::checkCodeFromInitialInput()
{
    TestEnv env;
    tategakiform f(*env.ctx);
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    QCOMPARE(f.codeText(), golden(QStringLiteral("tate_initial.txt")));
    QVERIFY(env.ctx->dialogs->asked().isEmpty());
}

void TstGuiTategakiForm::optionsFromControls()
{
    TestEnv env;
    tategakiform f(*env.ctx);
    f.show();
    f.inputtext->setPlainText(QStringLiteral("あい、\nう。"));
    for (int i = 0; i < 3; ++i) {
        // Clicks near the left edge at mid height, where a check box has its indicator. The centre
        // of a wide check box can lie beyond the part that reacts to the mouse.
        QTest::mouseClick(f.Fopt[i], Qt::LeftButton, {}, QPoint(6, f.Fopt[i]->height() / 2));
        QVERIFY(f.Fval[i]->isEnabled());
    }
    f.Fval[0]->setCurrentIndex(3);
    f.Fval[1]->setCurrentIndex(0);
    f.Fval[2]->setCurrentIndex(2);
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    QCOMPARE(f.codeText(), golden(QStringLiteral("tate_options.txt")));
    // Unticking disables the box but keeps its text.
    QTest::mouseClick(f.Fopt[1], Qt::LeftButton, {}, QPoint(6, f.Fopt[1]->height() / 2));
    QVERIFY(!f.Fval[1]->isEnabled());
    QCOMPARE(f.Fval[1]->currentText(), QStringLiteral("HG行書体"));
    // With its option unticked the face is still expected in the font tag beside the size, so
    // ticking governs the box's enabled state and not whether this text is written.
    QVERIFY(f.BuildTateCode().contains(QStringLiteral("<font size=+2 FACE=\"HG行書体\" > ")));
}

// The notice starts at 257. A line break counts as two, so 255 letters and one break make 257, and
// a character outside the BMP counts as one although QString stores it as two units: 256 of them
// are 512 units and still pass.
void TstGuiTategakiForm::sizeNotice_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("notice");
    QTest::newRow("256 characters: none") << QString(256, QChar(0x3042)) << false;
    QTest::newRow("257 characters: notice") << QString(257, QChar(0x3042)) << true;
    QTest::newRow("255 and a line break count 257: notice") << QString(255, QLatin1Char('a')) + QLatin1Char('\n') << true;
    QTest::newRow("256 characters outside the BMP: none") << u"😀"_s.repeated(256) << false;
}

void TstGuiTategakiForm::sizeNotice()
{
    QFETCH(QString, input);
    QFETCH(bool, notice);
    TestEnv env;
    tategakiform f(*env.ctx);
    f.inputtext->setPlainText(input);
    // The answer has to be queued before the click, because the question comes up while the click
    // is being handled.
    if (notice)
        env.ctx->dialogs->queueAnswer(Dialogs::Ok);
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    // Comparing the whole list catches a missing notice, a second one and a different wording
    // alike. The next check shows that the queued answer was used up.
    QCOMPARE(env.ctx->dialogs->asked(), notice ? QStringList{kNotice} : QStringList());
    QVERIFY(!env.ctx->dialogs->hasQueued());
    // The code is composed either way.
    QVERIFY(f.codeText().endsWith(QStringLiteral("</TR>\r\n</TABLE>\r\n")));
    // Each input repeats one character, so finding that character followed by a break shows that
    // the text reached the code. Which of the three applies depends on the row.
    QVERIFY(f.codeText().contains(QStringLiteral("a<br>")) || f.codeText().contains(QStringLiteral("あ<br>"))
            || f.codeText().contains(u"😀<br>"_s));
}

// Characters outside the BMP typed into the dialog come out whole, one to
// a line.
void TstGuiTategakiForm::codePointsStayWhole_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("cells");   // rightmost (first line) last
    // Vertical writing runs from right to left, so the second input line becomes the first cell of
    // the row. The comma 、 comes out as a backquote.
    QTest::newRow("𠮷 and an emoji") << u"𠮷野家\n😀、"_s << QStringList{u"😀<br>`<br>"_s, u"𠮷<br>野<br>家<br>"_s};
    QTest::newRow("emoji only") << u"😀😀"_s << QStringList{u"😀<br>😀<br>"_s};
}

void TstGuiTategakiForm::codePointsStayWhole()
{
    QFETCH(QString, input);
    QFETCH(QStringList, cells);
    TestEnv env;
    tategakiform f(*env.ctx);
    f.inputtext->setPlainText(input);
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    // Builds the complete table, so stray or split characters anywhere make the comparison fail.
    // The first cell follows the row tag directly, and each cell ends with CR LF.
    QString expected = QStringLiteral("<TABLE CELLSPACING=10 CELLPADDING=0>\r\n<TR ALIGN=RIGHT>");
    for (const QString &c : cells)
        expected += QStringLiteral("<TD ALIGN=\"RIGHT\"VALIGN=\"TOP\">") + c + QStringLiteral("</TD>\r\n");
    expected += QStringLiteral("</TR>\r\n</TABLE>\r\n");
    QCOMPARE(f.codeText(), expected);
}

// A box that is empty or holds only blanks yields the code for the initial input, which the test
// leaves alone. Text already in the box is pasted unchanged except that its line feed becomes CR
// LF in the editor.
void TstGuiTategakiForm::okComposesOnlyWhenBlank_data()
{
    QTest::addColumn<QString>("codeBox");
    QTest::addColumn<QString>("pasted");
    QTest::newRow("empty box: composed first") << "" << golden(QStringLiteral("tate_initial.txt"));
    QTest::newRow("blanks only: composed first") << "   " << golden(QStringLiteral("tate_initial.txt"));
    QTest::newRow("edited code pasted as it stands") << "<P>mine</P>\n" << "<P>mine</P>\r\n";
}

void TstGuiTategakiForm::okComposesOnlyWhenBlank()
{
    QFETCH(QString, codeBox);
    QFETCH(QString, pasted);
    TestEnv env;
    SrcBox box;
    // Start 1 and length 3 select "sel", so the paste must replace just that and leave both
    // brackets standing.
    box.setText(QStringLiteral("[sel]"));
    box.setSelStart(1);
    box.setSelLength(3);
    tategakiform f(*env.ctx);
    f.setTarget(&box);
    f.show();
    f.dumytextbox->setPlainText(codeBox);
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    QCOMPARE(box.text(), QStringLiteral("[") + pasted + QStringLiteral("]"));
    QVERIFY(!f.isVisible());
}

// Both the form's button and the window's own close must leave the object alive with its text,
// since the next instance() call is expected to return the same form.
void TstGuiTategakiForm::closeOnlyHides()
{
    TestEnv env;
    QPointer<tategakiform> f = tategakiform::instance(*env.ctx, env.windows);
    f->show();
    f->inputtext->setPlainText(QStringLiteral("残る"));
    QTest::mouseClick(f->Command3, Qt::LeftButton);
    QVERIFY(!f->isVisible());
    f->show();
    f->close();
    QCoreApplication::processEvents();
    // The QPointer turns null by itself if the form is deleted, so this can be asked without
    // touching a dead object.
    QVERIFY(!f.isNull());
    QVERIFY(!f->isVisible());
    QCOMPARE(tategakiform::instance(*env.ctx, env.windows), f.data());
    QCOMPARE(f->inputtext->toPlainText(), QStringLiteral("残る"));
    // Closing never frees the form, so the test does, while env and its registry still exist.
    delete f.data();
}

QTEST_MAIN(TstGuiTategakiForm)
#include "tst_gui_tategakiform.moc"
