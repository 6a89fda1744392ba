// Setting ("詳細"): load from DisplayColors, item selection, the colour
// dialog seam, fonts, OK / Close / close box, and the settings written on
// every unload.
#include "testsupport.h"

#include "editor/Setting.h"
#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"
#include "shell/K7Qmain.h"
#include "shell/K7Qmodule.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace {
// Green reads the same with red and blue swapped, so a mixed-up byte order shows only with kOdd,
// whose three bytes differ.
const ColorNumber kGreen = 0x00FF00;
const ColorNumber kOdd = 0x347F12;      // red 12, green 7F, blue 34: byte order shows
}

// Opens the settings dialog through the main window's menu action and works it as a user does:
// pick an item, give it a colour or a font, then leave by OK, Close or the close box. Choices are
// held by the preview labels in Label1 until OK takes them into DisplayColors; as the dialog
// unloads, the settings store is written. init() loads the main window and opens the dialog, and
// cleanup() takes both down, so each test starts with item 0 selected.
class TestSetting : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    K7Qmain *w = nullptr;
    // The dialog is deleted after it closes, which clears this pointer. Tests wait for that with
    // QTRY_VERIFY(!s) before they look at the stored settings.
    QPointer<Setting> s;

    Context &ctx() { return *env->ctx; }
    QString stored(const char *key) { return ctx().settings->get(QStringLiteral("color"), QString::fromLatin1(key), QStringLiteral("<none>")); }

    // The menu action leaves the dialog in env->windows, where it is picked up here. A failed
    // QVERIFY in a helper returns from the helper only; the test itself goes on.
    void open()
    {
        control<QAction>(w, "mnSetting")->trigger();
        s = env->windows.settingWin.data();
        QVERIFY(s);
        QVERIFY(s->isVisible());
    }

    // The user picks item i of Combo1 with the keyboard (the list is closed).
    void chooseItem(int i)
    {
        s->Combo1->setFocus();
        // Moves one item per key press, so going from 0 to 3 also selects 1 and 2 on the way. i
        // must lie in 0 to 3: the keys stop at the ends of the list, and the loop would not finish
        // for other values.
        while (s->Combo1->currentIndex() > i)
            QTest::keyClick(s->Combo1, Qt::Key_Up);
        while (s->Combo1->currentIndex() < i)
            QTest::keyClick(s->Combo1, Qt::Key_Down);
        QCOMPARE(s->Combo1->currentIndex(), i);
    }

    // The user picks a font from Combo2's list.
    void chooseFont(const QString &family)
    {
        // findText() gives -1 for a family that is not listed. Row 0 is refused too, as the step
        // below needs a row above the wanted one.
        const int at = s->Combo2->findText(family);
        QVERIFY2(at > 0, qPrintable(family));
        // Code goes to the row above and a Down key makes the last step, because Qt emits
        // activated() for the key but not for setCurrentIndex().
        s->Combo2->setCurrentIndex(at - 1);
        s->Combo2->setFocus();
        QTest::keyClick(s->Combo2, Qt::Key_Down);
        QCOMPARE(s->Combo2->currentText(), family);
    }

    // The answer is queued first because the click asks for it at once. An empty queue afterwards
    // proves that the click reached the colour dialog; confirmed = false plays Cancel.
    void pickColor(ColorNumber c, bool confirmed = true)
    {
        ctx().dialogs->queueColor(c, confirmed);
        QTest::mouseClick(s->Label2, Qt::LeftButton);
        QVERIFY(!ctx().dialogs->hasQueued());
    }

    // Two families other than the stored fonts, from the installed ones.
    QStringList otherFamilies()
    {
        QStringList l;
        // Row 0 is left out because chooseFont() cannot pick it. With few fonts installed fewer
        // than two names come back, so tests that need two check the size.
        for (int i = 1; i < s->Combo2->count() && l.size() < 2; ++i) {
            const QString f = s->Combo2->itemText(i);
            if (f != ctx().DisplayColors.tagfont && f != ctx().DisplayColors.strfont)
                l << f;
        }
        return l;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        QVERIFY(env->loadMain(false));
        w = env->main;
        // Must come before open(), as the dialog takes its icon from the main window. Two absent
        // icons would both have cache key 0 and compare equal.
        w->setWindowIcon(QIcon(QPixmap(16, 16)));
        w->show();
        open();
    }
    void cleanup()
    {
        // The dialog has no parent to delete it, so a test that leaves it open relies on this;
        // once it is gone, s is null and delete does nothing. It goes before env, which holds the
        // context it works on.
        delete s.data();
        w = nullptr;
        env.reset();
    }

    void loadsFromDisplayColors()
    {
        const DisplayColorsRec &dc = ctx().DisplayColors;
        QCOMPARE(s->windowTitle(), QStringLiteral("詳細"));
        QVERIFY(!s->parentWidget());
        QVERIFY(!s->isModal());
        QCOMPARE(s->minimumSize(), s->maximumSize());
        QVERIFY(!(s->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(s->windowIcon().cacheKey(), w->windowIcon().cacheKey());
        QVERIFY(s->TabStrip1->count() > 0);
        QCOMPARE(s->Frame1->y(), Twips::toPxY(480));
        QCOMPARE(s->Combo1->count(), 4);
        QCOMPARE(s->Combo1->itemText(0), QStringLiteral("背景色"));
        QCOMPARE(s->Combo1->itemText(1), QStringLiteral("TAGの色"));
        QCOMPARE(s->Combo1->itemText(2), QStringLiteral("Documentの色"));
        QCOMPARE(s->Combo1->itemText(3), QStringLiteral("<\u3000>の色"));
        QVERIFY(!s->Combo1->isEditable());
        QCOMPARE(s->Combo1->currentIndex(), 0);
        QVERIFY(s->Combo2->isEditable());
        QCOMPARE(s->Combo2->count(), int(QFontDatabase::families().size()));
        // Item 0, the background, has no font setting of its own, so Combo2 shows the document
        // font.
        QCOMPARE(s->Combo2->currentText(), dc.strfont);
        QCOMPARE(s->Label2->text(), QStringLiteral("色"));
        QCOMPARE(Setting::backColor(s->Label2), dc.back);
        QCOMPARE(s->Label1[0]->text(), QStringLiteral("   背景色"));
        QCOMPARE(s->Label1[0]->size(), QSize(Twips::toPxX(1935), Twips::toPxY(1455)));
        QCOMPARE(Setting::backColor(s->Label1[0]), dc.back);
        QCOMPARE(s->Label1[1]->text(), QStringLiteral("<HTML >"));
        QCOMPARE(s->Label1[2]->text(), QStringLiteral("文字の色の 設定"));
        QCOMPARE(s->Label1[3]->text(), QStringLiteral("<          >"));
        QCOMPARE(Setting::textColor(s->Label1[1]), dc.tag);
        QCOMPARE(Setting::textColor(s->Label1[2]), dc.str);
        QCOMPARE(Setting::textColor(s->Label1[3]), dc.kakko);
        QCOMPARE(s->Label1[1]->font().family(), dc.tagfont);
        QCOMPARE(s->Label1[2]->font().family(), dc.strfont);
        QCOMPARE(s->Label1[1]->font().pointSizeF(), 11.25);
        // The tag preview shows its text as written, not as markup.
        QCOMPARE(s->Label1[1]->textFormat(), Qt::PlainText);
        // Taken as markup, the tag would draw nothing and the label would shrink; as plain text it
        // is wider than the word HTML alone.
        QVERIFY(s->Label1[1]->sizeHint().width() > s->Label1[1]->fontMetrics().horizontalAdvance(QStringLiteral("HTML")));
        QVERIFY(s->Label1[1]->isVisible());
        // Hidden, but it still carries the bracket colour from a pick to OK.
        QVERIFY(!s->Label1[3]->isVisible());
        QCOMPARE(s->Command1->text(), QStringLiteral("OK"));
        QCOMPARE(s->Command2->text(), QStringLiteral("Close"));
    }

    // Item selection by Combo1 or by clicking the preview label: the swatch
    // and the font field follow.
    void itemSelection_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("byLabel");
        QTest::newRow("TAG by Combo1") << 1 << false;
        QTest::newRow("Document by Combo1") << 2 << false;
        QTest::newRow("brackets by Combo1") << 3 << false;
        QTest::newRow("TAG by its label") << 1 << true;
        QTest::newRow("Document by its label") << 2 << true;
        QTest::newRow("background by the box") << 0 << true;
    }
    void itemSelection()
    {
        QFETCH(int, item);
        QFETCH(bool, byLabel);
        const DisplayColorsRec &dc = ctx().DisplayColors;
        // Item 0 is current from the opening; without this detour the row would pass even if the
        // click did nothing.
        if (item == 0)
            chooseItem(2);   // start elsewhere
        if (byLabel)
            QTest::mouseClick(s->Label1[item], Qt::LeftButton, {}, QPoint(3, 3));
        else
            chooseItem(item);
        QCOMPARE(s->Combo1->currentIndex(), item);
        const ColorNumber swatch[] = {dc.back, dc.tag, dc.str, dc.kakko};
        QCOMPARE(Setting::backColor(s->Label2), swatch[item]);
        const QString font[] = {dc.strfont, dc.tagfont, dc.strfont, dc.strfont};
        QCOMPARE(s->Combo2->currentText(), font[item]);
    }

    // "TAGの色", the swatch, green: the tag preview turns green; OK stores it
    // as the decimal colour number, and the next start reads it back.
    void tagColourGreen()
    {
        chooseItem(1);
        pickColor(kGreen);
        QCOMPARE(Setting::backColor(s->Label2), kGreen);
        QCOMPARE(Setting::textColor(s->Label1[1]), kGreen);
        QCOMPARE(Setting::textColor(s->Label1[2]), ctx().DisplayColors.str);
        // 0xFF is red, as red is the lowest byte of a ColorNumber.
        QCOMPARE(ctx().DisplayColors.tag, ColorNumber(0xFF));   // not before OK
        QTest::mouseClick(s->Command1, Qt::LeftButton);
        QTRY_VERIFY(!s);
        QVERIFY(!env->windows.settingWin);
        QCOMPARE(ctx().DisplayColors.tag, kGreen);
        QCOMPARE(stored("tag"), QString::number(kGreen));
        QCOMPARE(stored("tag"), QStringLiteral("65280"));
        // A second context plays the next start: its colours can come only from what the unload
        // stored.
        auto next = env->makeContext();
        LoadDisplayColors(*next);
        QCOMPARE(next->DisplayColors.tag, kGreen);
    }

    void eachItemTakesItsColour_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("background") << 0 << true;
        QTest::newRow("tag") << 1 << true;
        QTest::newRow("document text") << 2 << true;
        QTest::newRow("brackets: the hidden label only") << 3 << true;
        QTest::newRow("background, cancelled: nothing changes") << 0 << false;
        QTest::newRow("document text, cancelled: nothing changes") << 2 << false;
    }
    void eachItemTakesItsColour()
    {
        QFETCH(int, item);
        QFETCH(bool, confirmed);
        // A copy, not a reference, since OK overwrites DisplayColors and the old values are
        // compared afterwards.
        const DisplayColorsRec before = ctx().DisplayColors;
        chooseItem(item);
        const ColorNumber swatch = Setting::backColor(s->Label2);
        pickColor(kOdd, confirmed);
        // The item's colour: the one picked, or unchanged after Cancel.
        auto expect = [&](int i, ColorNumber old) { return i == item && confirmed ? kOdd : old; };
        QCOMPARE(Setting::backColor(s->Label2), confirmed ? kOdd : swatch);
        QCOMPARE(Setting::backColor(s->Label1[0]), expect(0, before.back));
        QCOMPARE(Setting::textColor(s->Label1[1]), expect(1, before.tag));
        QCOMPARE(Setting::textColor(s->Label1[2]), expect(2, before.str));
        QCOMPARE(Setting::textColor(s->Label1[3]), expect(3, before.kakko));
        QTest::mouseClick(s->Command1, Qt::LeftButton);
        QTRY_VERIFY(!s);
        const DisplayColorsRec &dc = ctx().DisplayColors;
        QCOMPARE(dc.back, expect(0, before.back));
        QCOMPARE(dc.tag, expect(1, before.tag));
        QCOMPARE(dc.str, expect(2, before.str));
        QCOMPARE(dc.kakko, expect(3, before.kakko));
        // Both arrays follow the order of Combo1, so item indexes them. After Cancel the key is
        // written as well, with the old colour.
        const char *keys[] = {"back", "tag", "str", "kakko"};
        const ColorNumber values[] = {before.back, before.tag, before.str, before.kakko};
        QCOMPARE(stored(keys[item]), QString::number(expect(item, values[item])));
    }

    // Close and the close box throw the choices away, and still write the
    // unchanged values.
    void closeDiscards_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Close") << false;
        QTest::newRow("close box") << true;
    }
    void closeDiscards()
    {
        QFETCH(bool, closeBox);
        const DisplayColorsRec before = ctx().DisplayColors;
        // Nothing is stored yet, so the values found at the end were written by this unload.
        QCOMPARE(stored("back"), QStringLiteral("<none>"));
        chooseItem(0);
        pickColor(kOdd);
        chooseItem(1);
        pickColor(kGreen);
        chooseFont(otherFamilies().value(0));
        if (closeBox)
            s->close();
        else
            QTest::mouseClick(s->Command2, Qt::LeftButton);
        QTRY_VERIFY(!s);
        QVERIFY(!env->windows.settingWin);
        const DisplayColorsRec &dc = ctx().DisplayColors;
        QCOMPARE(dc.back, before.back);
        QCOMPARE(dc.tag, before.tag);
        QCOMPARE(dc.tagfont, before.tagfont);
        QCOMPARE(stored("back"), QString::number(before.back));
        QCOMPARE(stored("str"), QString::number(before.str));
        QCOMPARE(stored("tag"), QString::number(before.tag));
        QCOMPARE(stored("kakko"), QString::number(before.kakko));
        QCOMPARE(stored("strfont"), before.strfont);
        QCOMPARE(stored("tagfont"), before.tagfont);
    }

    // A font chosen while "背景色" is selected changes only the box caption.
    void fontForTheBackgroundItem()
    {
        // No chooseItem() is needed, as item 0 is current from the opening.
        const QString other = otherFamilies().value(0);
        const DisplayColorsRec before = ctx().DisplayColors;
        chooseFont(other);
        QCOMPARE(s->Label1[0]->font().family(), other);
        QCOMPARE(s->Label1[1]->font().family(), before.tagfont);
        QCOMPARE(s->Label1[2]->font().family(), before.strfont);
        QTest::mouseClick(s->Command1, Qt::LeftButton);
        QTRY_VERIFY(!s);
        // The box's font belongs to no setting, so the pick is gone with the dialog even after OK.
        QCOMPARE(ctx().DisplayColors.tagfont, before.tagfont);
        QCOMPARE(ctx().DisplayColors.strfont, before.strfont);
    }

    void typedFontNameChangesNothing()
    {
        chooseItem(1);
        // The typed name replaces the selected text. Return is not pressed, so this covers editing
        // alone: a partly typed name must not reach the label.
        s->Combo2->lineEdit()->selectAll();
        QTest::keyClicks(s->Combo2->lineEdit(), QStringLiteral("Typed Font"));
        QCOMPARE(s->Label1[1]->font().family(), ctx().DisplayColors.tagfont);
    }

    // Tag font picked, then "Documentの色", then "TAGの色": Combo2 shows the
    // stored font while the label keeps the picked one, which OK stores
    // under "TagFont", read again as "tagfont".
    void pickedTagFontSurvivesItemChanges()
    {
        const QStringList others = otherFamilies();
        QCOMPARE(others.size(), 2);
        const QString stored0 = ctx().DisplayColors.tagfont;
        chooseItem(1);
        chooseFont(others[0]);
        QCOMPARE(s->Label1[1]->font().family(), others[0]);
        chooseItem(2);
        QCOMPARE(s->Combo2->currentText(), ctx().DisplayColors.strfont);
        chooseFont(others[1]);
        chooseItem(1);
        // Choosing an item refills Combo2 from DisplayColors, so it can differ from the label:
        // stored0 here, others[0] there. OK therefore has to take the font from the label, or this
        // pick would be lost.
        QCOMPARE(s->Combo2->currentText(), stored0);
        QCOMPARE(s->Label1[1]->font().family(), others[0]);
        QTest::mouseClick(s->Command1, Qt::LeftButton);
        QTRY_VERIFY(!s);
        QCOMPARE(ctx().DisplayColors.tagfont, others[0]);
        QCOMPARE(ctx().DisplayColors.strfont, others[1]);
        QCOMPARE(ctx().settings->get(QStringLiteral("color"), QStringLiteral("TagFont"), QString()), others[0]);
        QCOMPARE(stored("strfont"), others[1]);
        auto next = env->makeContext();
        LoadDisplayColors(*next);
        QCOMPARE(next->DisplayColors.tagfont, others[0]);
        QCOMPARE(next->DisplayColors.strfont, others[1]);
        // One key in the file, whatever its spelling.
        const QByteArray ini = readBytes(env->configFile).toLower();
        QCOMPARE(ini.count("tagfont="), 1);
    }

    // Nothing changes in the editor on OK; the next colouring pass (F11)
    // shows the new background, colours and fonts.
    void nextColouringPassShowsTheChoices()
    {
        writeBytes(env->path(QStringLiteral("p.htm")), QByteArrayLiteral("<P>x</P>\r\n"));
        // Opened before the choices are made, so the editor starts with the old colours and only
        // the later pass can bring the new ones.
        w->HtmFileOpen(env->path(QStringLiteral("p.htm")));
        const QStringList others = otherFamilies();
        QCOMPARE(others.size(), 2);
        const ColorNumber oldBack = w->editor()->backColor();
        chooseItem(0);
        pickColor(0x102030);
        chooseItem(1);
        pickColor(kGreen);
        chooseFont(others[0]);
        chooseItem(2);
        pickColor(kOdd);
        chooseFont(others[1]);
        QTest::mouseClick(s->Command1, Qt::LeftButton);
        QTRY_VERIFY(!s);
        QCOMPARE(w->editor()->backColor(), oldBack);
        control<QAction>(w, "mncoldsp")->trigger();
        QCOMPARE(w->editor()->backColor(), ColorNumber(0x102030));
        QCOMPARE(w->editor()->colorAt(1), kGreen);          // P, inside the tag
        QCOMPARE(w->editor()->fontNameAt(1), others[0]);
        QCOMPARE(w->editor()->colorAt(3), kOdd);            // x, document text
        QCOMPARE(w->editor()->fontNameAt(3), others[1]);
    }

    // mnSetting on a loaded dialog shows it again; after an unload it loads a
    // fresh one from DisplayColors.
    void reopening()
    {
        Setting *first = s;
        chooseItem(1);
        pickColor(kOdd);
        // The dialog is still loaded, so the same object must come back; the unsaved kOdd in its
        // label shows that nothing was read in again.
        control<QAction>(w, "mnSetting")->trigger();
        QCOMPARE(env->windows.settingWin.data(), first);
        QCOMPARE(Setting::textColor(first->Label1[1]), kOdd);
        QTest::mouseClick(first->Command2, Qt::LeftButton);
        // Triggered without waiting for the old dialog to be deleted: one that has been closed
        // must not be shown again with its discarded colour.
        control<QAction>(w, "mnSetting")->trigger();
        // s has to follow the new dialog, as cleanup() deletes what s points to.
        s = env->windows.settingWin.data();
        QVERIFY(s);
        QVERIFY(s.data() != first || !first);
        QCOMPARE(Setting::textColor(s->Label1[1]), ctx().DisplayColors.tag);
        QCOMPARE(s->Combo1->currentIndex(), 0);
    }
};

QTEST_MAIN(TestSetting)
#include "tst_gui_setting.moc"
