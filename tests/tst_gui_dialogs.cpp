// The real Qt dialogs behind the dialog seam: buttons, default and Escape of
// the message boxes, the file dialogs' answers, the colour dialog's colour.
#include "testsupport.h"

#include "platform/AppSetup.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs action on the modal dialog once it is up (polling the event loop,
// not sleeping a fixed time). A dialog still open 10 s after the action (an
// answer that did not take, or a failed check inside the action) is rejected,
// so that the test fails on its result instead of waiting for ever.
void whenModal(std::function<void(QWidget *)> action)
{
    // The timer lives on the heap because whenModal() returns before any dialog exists. It goes on
    // ticking in the nested event loop that the blocking dialog call runs, and frees itself once
    // it has found a dialog.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        // Ticks that find no modal widget do nothing, so the search simply repeats 10 ms later.
        if (QWidget *w = QApplication::activeModalWidget()) {
            // The timer stops before the action runs: an action can process events itself, and a
            // further tick would then run it a second time on the same dialog.
            timer->stop();
            timer->deleteLater();
            action(w);
            // With w as the context object this call is dropped when the dialog is destroyed
            // earlier, so the lambda cannot touch a dead widget. The visibility test covers a
            // dialog that was answered but is still alive.
            QTimer::singleShot(10000, w, [w] {
                if (auto *dlg = qobject_cast<QDialog *>(w); dlg && dlg->isVisible()) {
                    qWarning("the dialog was still open 10 s after the test answered it");
                    dlg->reject();
                }
            });
        }
    });
    timer->start();
}

} // namespace

// Drives the modal dialogs that Dialogs opens. A test that shows a dialog arms whenModal() first
// and makes the blocking call second; the action then runs inside that call, copies what the
// dialog shows into locals captured by reference, and answers it. The results are compared after
// the call has returned. The order matters, because nothing after a blocking call runs until the
// dialog is answered.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // As in both programs: Qt's own texts of the dialogs in Japanese.
    void initTestCase() { QVERIFY2(loadQtJapanese(), "scripts/deps.sh installs qt6-translations-l10n"); }

    // The "dialog" column only selects which call the test makes. The texts listed must be among
    // those shown, and for the two message boxes the number of buttons must match as well.
    void japaneseStandardDialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("texts");   // buttons and labels, without their access keys
        QTest::newRow("save question") << "YesNoCancel" << QStringList{"はい", "いいえ", "キャンセル"};
        QTest::newRow("Yes/No question") << "YesNo" << QStringList{"はい", "いいえ"};
        QTest::newRow("open dialog") << "open" << QStringList{"開く", "キャンセル", "ファイル名:", "ファイルの種類:"};
        QTest::newRow("save dialog") << "save" << QStringList{"保存", "キャンセル", "ファイル名:"};
        QTest::newRow("colour dialog") << "colour" << QStringList{"OK", "キャンセル", "基本カラー", "カスタムカラー"};
    }
    void japaneseStandardDialogs()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, texts);
        QStringList shown, buttons;
        whenModal([&](QWidget *w) {
            // Removes both ways of marking an access key: "はい(&Y)" becomes "はい" and "&OK" becomes
            // "OK". Without the first alternative the bracketed letter would stay behind as
            // "はい(Y)".
            static const QRegularExpression accessKey(QStringLiteral("\\(&.\\)|&"));
            // Hidden buttons are skipped, as the count compared at the end is of the buttons a
            // user can see.
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                if (b->isVisible())
                    buttons << b->text().remove(accessKey);
            for (QLabel *l : w->findChildren<QLabel *>())
                if (l->isVisible())
                    shown << l->text().remove(accessKey);
            // The buttons are also kept in a list of their own, because the labels include the
            // question itself and would spoil the button count.
            shown << buttons;
            // The answer is of no interest here; rejecting works for every dialog type in the
            // table and lets the blocking call return.
            qobject_cast<QDialog *>(w)->reject();
        });
        Dialogs d;
        if (dialog == QLatin1String("YesNoCancel"))
            d.msgBox(nullptr, QStringLiteral("変更を保存しますか。"), Dialogs::YesNoCancel);
        else if (dialog == QLatin1String("YesNo"))
            d.msgBox(nullptr, QStringLiteral("q"), Dialogs::YesNo);
        else if (dialog == QLatin1String("open"))
            d.openFile(nullptr, QStringLiteral("Htm|*.Htm;*.Html"), QDir::tempPath());
        else if (dialog == QLatin1String("save"))
            d.saveFile(nullptr, QDir::tempPath(), QStringLiteral("a.htm"));
        else
            d.chooseColor(nullptr, 0);
        // Looks for each text instead of comparing lists, since the dialogs show more than the row
        // names, such as the question "q". A failure prints everything that was found.
        for (const QString &t : texts)
            QVERIFY2(shown.contains(t), qPrintable(shown.join(QLatin1Char('|'))));
        // Matches both "YesNo" and "YesNoCancel". File and colour dialogs have further buttons
        // that the rows do not list, so they are not counted.
        if (dialog.startsWith(QLatin1String("Yes")))
            QCOMPARE(buttons.size(), texts.size());
    }

    // Questions whose buttons say what they do; the answers stay Yes and
    // No, and Enter takes the default named.
    void captionedQuestion_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("defaultAnswer");
        QTest::addColumn<int>("expected");
        // A default of 0 names no button, and Enter then gives Yes, here the button captioned
        // "読み込み直す". The next row names No, so the same key gives No.
        QTest::newRow("reload question, Enter reads again") << QStringList{"読み込み直す", "このまま編集"} << 0 << int(Dialogs::Yes);
        QTest::newRow("overwrite question, Enter keeps the file") << QStringList{"はい", "いいえ"} << int(Dialogs::No) << int(Dialogs::No);
    }
    void captionedQuestion()
    {
        QFETCH(QStringList, captions);
        QFETCH(int, defaultAnswer);
        QFETCH(int, expected);
        QStringList shown;
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            for (QAbstractButton *b : box->buttons())
                shown << b->text();
            // The key goes to the box and not to one of its buttons, so it is the box's default
            // button that answers.
            QTest::keyClick(box, Qt::Key_Return);
        });
        Dialogs d;
        const int answer = d.msgBox(nullptr, QStringLiteral("q"), Dialogs::YesNo, QString(), captions, Dialogs::Answer(defaultAnswer));
        QCOMPARE(answer, expected);
        // Only the set of captions is checked; both lists are sorted so that the order in which
        // buttons() returns them does not matter.
        shown.sort();
        captions.sort();
        QCOMPARE(shown, captions);
    }

    void messageBoxKeys_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("buttonCount");
        QTest::newRow("Yes/No/Cancel, Enter takes Yes") << int(Dialogs::YesNoCancel) << int(Qt::Key_Return) << int(Dialogs::Yes) << 3;
        QTest::newRow("Yes/No/Cancel, Escape is Cancel") << int(Dialogs::YesNoCancel) << int(Qt::Key_Escape) << int(Dialogs::Cancel) << 3;
        QTest::newRow("Yes/No, Enter takes Yes") << int(Dialogs::YesNo) << int(Qt::Key_Return) << int(Dialogs::Yes) << 2;
        QTest::newRow("OK alone, Escape is OK") << int(Dialogs::OkOnly) << int(Qt::Key_Escape) << int(Dialogs::Ok) << 1;
    }
    void messageBoxKeys()
    {
        QFETCH(int, buttons);
        QFETCH(int, key);
        QFETCH(int, expected);
        QFETCH(int, buttonCount);
        Dialogs d;
        QString title, text;
        int count = 0;
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            // Title, text and button count are copied out before the key is sent, because the key
            // ends the dialog and the box need not outlive the msgBox() call.
            title = box->windowTitle();
            text = box->text();
            count = int(box->buttons().size());
            QTest::keyClick(box, Qt::Key(key));
        });
        const int answer = d.msgBox(nullptr, QStringLiteral("変更を保存しますか。"), Dialogs::Buttons(buttons));
        QCOMPARE(answer, expected);
        QCOMPARE(title, QStringLiteral("Quillon"));
        QCOMPARE(text, QStringLiteral("変更を保存しますか。"));
        QCOMPARE(count, buttonCount);
        // A question is recorded in asked() even when a real box was shown, not only when its
        // answer came from the queue.
        QCOMPARE(d.asked(), QStringList{QStringLiteral("変更を保存しますか。")});
    }

    void yesNoIgnoresEscape()
    {
        Dialogs d;
        int escapes = 0;
        whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QTest::keyClick(box, Qt::Key_Escape);
            ++escapes;
            // Still open after Escape: answer No with the button.
            QTimer::singleShot(0, box, [box] {
                // The button is found by its role, as its text is the translated one. The click is
                // posted with a zero timer, so it comes after the Escape key has been dealt with
                // completely.
                for (QAbstractButton *b : box->buttons())
                    if (box->buttonRole(b) == QMessageBox::NoRole)
                        b->click();
            });
        });
        QCOMPARE(d.msgBox(nullptr, QStringLiteral("Create newfile?"), Dialogs::YesNo, QStringLiteral("T")), int(Dialogs::No));
        // Shows that the action ran exactly once, so a real box did come up and msgBox() did not
        // answer by itself.
        QCOMPARE(escapes, 1);
    }

    // Three rounds, each armed separately because whenModal() serves one dialog only: an open that
    // is accepted, an open that is cancelled and gives an empty path, and a save that returns the
    // full path of the offered name.
    void fileDialogs()
    {
        TestEnv env;
        const QString page = env.path(QStringLiteral("a.htm"));
        writeBytes(page, "x");
        Dialogs d;
        whenModal([&](QWidget *w) {
            auto *dlg = qobject_cast<QFileDialog *>(w);
            QVERIFY(dlg);
            QCOMPARE(dlg->acceptMode(), QFileDialog::AcceptOpen);
            // The filter is handed over as "label|pattern;pattern" and must reach Qt with its
            // patterns separated by blanks: "*.Htm;*.Html" becomes "*.Htm *.Html".
            QVERIFY(dlg->nameFilters().join(QLatin1Char(';')).contains(QStringLiteral("*.Htm *.Html")));
            // Typed as a user would: selectFile() leaves the name box alone
            // once it has the focus, which depends on when the window came up.
            auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QFileInfo(page).fileName());
            // QFileDialog declares accept() protected, so it is called by name through the
            // meta-object, which still reaches the override that checks the typed name.
            QMetaObject::invokeMethod(dlg, "accept");
        });
        QCOMPARE(d.openFile(nullptr, QStringLiteral("Htm|*.Htm;*.Html"), env.root.path()), page);

        whenModal([&](QWidget *w) { qobject_cast<QFileDialog *>(w)->reject(); });
        QCOMPARE(d.openFile(nullptr, QStringLiteral("Htm|*.Htm;*.Html"), env.root.path()), QString());

        const QString target = env.path(QStringLiteral("b.htm"));
        whenModal([&](QWidget *w) {
            auto *dlg = qobject_cast<QFileDialog *>(w);
            QCOMPARE(dlg->acceptMode(), QFileDialog::AcceptSave);
            auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            QCOMPARE(name->text(), QStringLiteral("b.htm"));   // the page's name is offered
            QMetaObject::invokeMethod(dlg, "accept");
        });
        QCOMPARE(d.saveFile(nullptr, env.root.path(), QStringLiteral("b.htm")), target);
    }

    void colourDialogReturnsHeldColour_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("cancelled: the colour it holds all the same") << false;
    }
    void colourDialogReturnsHeldColour()
    {
        QFETCH(bool, accept);
        Dialogs d;
        whenModal([&](QWidget *w) {
            auto *dlg = qobject_cast<QColorDialog *>(w);
            QVERIFY(dlg);
            QCOMPARE(dlg->currentColor(), QColor(0x11, 0x22, 0x33));
            dlg->setCurrentColor(QColor(0x00, 0x80, 0x00));
            accept ? dlg->accept() : dlg->reject();
        });
        // Starts as the opposite of the expected value, so the last comparison fails if
        // chooseColor() never writes to it.
        bool accepted = !accept;
        // Red sits in the low byte: 0x332211 must open as red 0x11, green 0x22, blue 0x33. The
        // green set in the dialog reads the same in either byte order, so it is the starting
        // colour that pins the order.
        const ColorNumber c = d.chooseColor(nullptr, 0x332211, &accepted);
        QCOMPARE(c, ColorNumber(0x008000));
        QCOMPARE(accepted, accept);
    }

    // No whenModal() is armed: with answers queued the calls must return without opening a dialog,
    // otherwise the test would block in the first of them.
    void queuedAnswersShowNothing()
    {
        Dialogs d;
        d.queueAnswer(Dialogs::No);
        d.queuePath(QStringLiteral("/x.htm"));
        d.queueColor(0xFF, false);
        QCOMPARE(d.msgBox(nullptr, QStringLiteral("q"), Dialogs::YesNo), int(Dialogs::No));
        QCOMPARE(d.saveFile(nullptr, QString(), QStringLiteral("a")), QStringLiteral("/x.htm"));
        bool ok = true;
        QCOMPARE(d.chooseColor(nullptr, 0, &ok), ColorNumber(0xFF));
        QVERIFY(!ok);
        // All three queued answers have been used up, one by each call.
        QVERIFY(!d.hasQueued());
        // A message is recorded by its text, a save dialog as "save:" plus the offered name, and
        // the colour dialog as "color", in the order of the calls.
        QCOMPARE(d.asked(), (QStringList{QStringLiteral("q"), QStringLiteral("save:a"), QStringLiteral("color")}));
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_gui_dialogs.moc"
