/*
 * Fills a program folder with three tiny dictionaries, opens the form over it and drives it by
 * simulated mouse and keyboard, so tests pass through the form's own handlers. The files are
 * written before the form is constructed. Failed checks in the helpers return only from the
 * helper, so the calling test runs on.
 */
#pragma once
// Lexmend under test: its window on a program folder of its own with small
// dictionary files, and the helpers to read and drive its lists.
#include "assist/DictFiles.h"
#include "dictedit/Form1.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

// N counts the literal's closing zero: B("A") has N = 2 and gives one byte. Zero bytes inside the
// literal are kept.
template<size_t N>
inline QByteArray B(const char (&s)[N])
{
    return QByteArray(s, qsizetype(N - 1));
}

inline const QByteArray kTags = B("b\r\nA\r\nZ/\r\n");
inline const QByteArray kProps = B("[main]\r\npropsstr=.A.b\r\n[A]\r\nmem=2\r\n1=HREF\r\n2=ALIGN\r\n[b]\r\nmem=1\r\n1=CLASS\r\n");
// propsstr names only X, which has no section here, while ALIGN and HREF, the attributes of A in
// kProps, have sections but are not named.
inline const QByteArray kValues = B("[main]\r\npropsstr=.X\r\n[ALIGN]\r\nmem=2\r\n1=right\r\n2=left\r\n"
                                    "[HREF]\r\nmem=1\r\n1=http://*\r\n");

inline QStringList items(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// A list can have a current row that is not selected; that counts as none and gives an empty
// string.
inline QString current(const QListWidget *l)
{
    return l->currentItem() && l->currentItem()->isSelected() ? l->currentItem()->text() : QString();
}

inline void select(QListWidget *l, const QString &text)
{
    const auto found = l->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    // With duplicate texts the first row is clicked.
    const QRect r = l->visualItemRect(found.first());
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(current(l), text);
}

struct Lexmend
{
    // Declared before form, so the folder outlives the form: members are destroyed in reverse
    // order.
    TestEnv env;
    QString tagFile, propFile, valueFile;
    std::unique_ptr<Form1> form;
    int ended = 0;

    // With ownFiles false the form opens on what TestEnv copied into the folder.
    explicit Lexmend(bool ownFiles = true)
    {
        tagFile = env.programFolder + QStringLiteral("/Tag1.dat");
        propFile = env.programFolder + QStringLiteral("/Tagprop1.dat");
        valueFile = env.programFolder + QStringLiteral("/PrpValue1.dat");
        if (ownFiles) {
            writeBytes(tagFile, kTags);
            writeBytes(propFile, kProps);
            writeBytes(valueFile, kValues);
        }
        form = std::make_unique<Form1>(env.programFolder);
        // Captures this, so the fixture must stay where it was built.
        form->endProgram = [this] { ++ended; };
        form->show();
    }
    void add(int list, const QString &text, bool enter = false)
    {
        QTest::mouseClick(form->CommandAdd[list], Qt::LeftButton);
        QVERIFY(form->Frame1->isVisible());
        QTest::keyClicks(form->Text1, text);
        if (enter)
            QTest::keyClick(form->Text1, Qt::Key_Return);
        else
            QTest::mouseClick(form->Command4, Qt::LeftButton);
        // Return and the button must both hide the frame at once, as nothing waits here.
        QVERIFY(!form->Frame1->isVisible());
    }
};
