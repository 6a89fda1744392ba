// Lexmend's dictionary files: odd entries, long name lists, a missing or
// empty tag file, and writes that fail (told once, files left as they were).
#include "lexmendtest.h"

#include "platform/SafeWrite.h"
#include "childprocess.h"
#include "mounthelper.h"

// The child's part: Lexmend on the folder named makes one change, then
// prints what it told the user ("asked:") and what its lists show.
static int runScenario()
{
    // The parent must pass exactly three arguments: the marker, the folder and the action. A wrong
    // call ends with 2 and an unknown action with 3, so the exit code tells the two apart.
    const QStringList args = ChildProcess::arguments();
    if (args.size() != 3 || args[0] != QLatin1String("lexmend"))
        return 2;
    // QApplication keeps references to argc and argv for as long as it lives, so both are static
    // rather than temporaries.
    static int argc = 1;
    static char name[] = "lexmend-child";
    static char *argv[] = {name, nullptr};
    // Before the application, as Lexmend's main() does: a display makes Qt open
    // GL, and drivers write cache files that can pass the size limit.
    SafeWrite::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    Form1 form(args[1]);
    form.endProgram = [] {};
    for (int i = 0; i < 4; ++i)   // a second message must not wait for a click
        form.dialogs->queueAnswer(Dialogs::Ok);
    // Each branch drives the form's own handlers, so the failing write takes the same path as a
    // user's click would.
    const QString action = args[2];
    if (action == QLatin1String("add value")) {
        // value(0) gives a null pointer instead of reading past the end when no item matches.
        form.List2->setCurrentItem(form.List2->findItems(QStringLiteral("HREF"), Qt::MatchExactly).value(0));
        form.CommandAdd_Click(2);
        // The value is 20 + 100 = 120 characters long.
        form.Text1->setText(QStringLiteral("https://example.org/") + QString(100, u'x'));
        form.Command4_Click();
    } else if (action == QLatin1String("add tag")) {
        form.CommandAdd_Click(0);
        form.Text1->setText(QStringLiteral("TABLE BORDER=\"*\""));
        form.Command4_Click();
    } else if (action == QLatin1String("delete tag")) {
        form.List1->setCurrentRow(1);
        form.CommandDel_Click(0);
    } else if (action == QLatin1String("convert")) {
        form.Option1[1]->setChecked(true);
        form.Command5_Click();
    } else {
        return 3;
    }
    // Line breaks inside a message become "|", so one message is always one output line. The
    // parent counts the lines that start with "asked:" and would otherwise lose the rest of the
    // text.
    for (const QString &m : form.dialogs->asked())
        std::printf("asked:%s\n", qPrintable(QString(m).replace(QLatin1Char('\n'), QLatin1Char('|'))));
    // The lists are printed in the order shown. The parent builds the same line from the file on
    // disk and looks for an exact match, so prefix and separator must agree with
    // writeFaultsToldOnce.
    std::printf("List1:%s\n", qPrintable(items(form.List1).join(QLatin1Char('|'))));
    std::printf("List3:%s\n", qPrintable(items(form.List3).join(QLatin1Char('|'))));
    return 0;
}

// The scenario is handed to the base class as a template argument, so the part a child process
// plays is compiled into the same program as the tests.
class TestGuiLexmendFiles : public ChildProcess::TestObject<runScenario>
{
    Q_OBJECT
private slots:
    void oddEntries_data();
    void oddEntries();
    void longNameListSurvivesASave_data();
    void longNameListSurvivesASave();
    void failedWriteToldOnce();
    void writeFaultsToldOnce_data();
    void writeFaultsToldOnce();
    void missingAndEmptyTagFile_data();
    void missingAndEmptyTagFile();
};

void TestGuiLexmendFiles::oddEntries_data()
{
    // Three views of one entry: what is typed, what the list shows straight after the save, and
    // what a fresh read of the file gives. They differ where the file format cannot hold the text
    // as typed.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("= and brackets") << "a=b[c]" << "a=b[c]" << "a=b[c]";
    QTest::newRow("section-like") << "[main]" << "[main]" << "[main]";
    // The list keeps the blanks until the file is read again; the stored value comes back trimmed.
    QTest::newRow("blanks kept in the list") << "  x  " << "  x  " << "x";
    QTest::newRow("Japanese and half-width katakana") << u"表示ｶﾅ"_s << u"表示ｶﾅ"_s << u"表示ｶﾅ"_s;
    QTest::newRow("300 bytes") << QString(300, u'w') << QString(300, u'w') << QString(300, u'w');
    // A character the encoding lacks is stored as a numeric character reference: U+1F600 is 128512
    // in decimal.
    QTest::newRow("outside Shift_JIS") << u"😀"_s << u"😀"_s << "&#128512;";
    // An entry is one line of the file, so only the text before the break is kept, in the list as
    // well.
    QTest::newRow("pasted line break") << "one\ntwo" << "one" << "one";
}

void TestGuiLexmendFiles::oddEntries()
{
    QFETCH(QString, typed);
    QFETCH(QString, listed);
    QFETCH(QString, readBack);
    Lexmend lx;
    // No attribute is selected first; the value lands under ALIGN, the one current after the
    // start.
    QTest::mouseClick(lx.form->CommandAdd[2], Qt::LeftButton);
    lx.form->Text1->setText(typed);
    QTest::mouseClick(lx.form->Command4, Qt::LeftButton);
    // The new value goes after the two stored ones; this list is not sorted.
    QCOMPARE(items(lx.form->List3), (QStringList{"right", "left", listed}));
    const auto lexRead = DictFiles::readSectionList(QStringLiteral("ALIGN"), lx.valueFile, DictFiles::Reader::Lexmend);
    QCOMPARE(lexRead, (QStringList{"right", "left", readBack}));
    // Neighbours intact.
    QCOMPARE(DictFiles::readSectionList(QStringLiteral("HREF"), lx.valueFile, DictFiles::Reader::Quillon),
             QStringList{"http://*"});
    // Each name in the name list has a dot in front. The list starts as ".X", and saving the first
    // value under ALIGN appends that name. HREF is read above although the list does not name it.
    QCOMPARE(DictFiles::readNameList(lx.valueFile, DictFiles::Reader::Quillon), QStringLiteral(".X.ALIGN"));

    lx.add(0, QStringLiteral("T"));   // tag file neighbours as well
    QTest::mouseClick(lx.form->CommandAdd[0], Qt::LeftButton);
    lx.form->Text1->setText(typed);
    QTest::mouseClick(lx.form->Command4, Qt::LeftButton);
    const QStringList tags = DictFiles::readTagList(lx.tagFile);
    // Three stored tags, "T" and the typed one make five. The typed tag's stored form differs from
    // row to row, so only the count and its neighbours are compared.
    QCOMPARE(tags.size(), 5);
    QVERIFY(tags.contains(QStringLiteral("Z/")) && tags.contains(QStringLiteral("T")));
}

// Returns the name list line without its line ends, or an empty array if there is none. The search
// includes the CRLF in front, so the key matches only at the start of a line, and at + 2 steps
// over it. In "[main]\r\npropsstr=.P\r\n" at is 6, the line starts at 8, the next CRLF is at 19,
// and the length is 19 - 6 - 2 = 11.
static QByteArray propsstrLine(const QByteArray &file)
{
    const qsizetype at = file.indexOf("\r\npropsstr=");
    return at < 0 ? QByteArray() : file.mid(at + 2, file.indexOf("\r\n", at + 2) - at - 2);
}

// A name list longer than 255 bytes, the saved section listed after byte
// 255: the save writes the list back byte for byte.
void TestGuiLexmendFiles::longNameListSurvivesASave_data()
{
    QTest::addColumn<int>("dictionary");
    QTest::addColumn<int>("list");        // 1: attributes of a tag, 2: values of an attribute
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("attribute");
    QTest::newRow("attribute file, 600 bytes") << 1 << 1 << "b" << "";
    QTest::newRow("value file, 600 bytes") << 1 << 2 << "A" << "ALIGN";
    QTest::newRow("shipped dictionary 4, its attribute list") << 4 << 1 << "wbr" << "";
}

void TestGuiLexmendFiles::longNameListSurvivesASave()
{
    QFETCH(int, dictionary);
    QFETCH(int, list);
    QFETCH(QString, tag);
    QFETCH(QString, attribute);
    Lexmend lx(dictionary == 1);
    QString file = list == 1 ? lx.propFile : lx.valueFile;
    if (dictionary == 1) {
        // The saved section stands after byte 400 of 600.
        QByteArray names;
        // The fillers .N0 to .N9 take 30 bytes, .N10 to .N99 another 360, and .N100 and .N101 five
        // each, so the loop stops at exactly 400 bytes.
        for (int i = 0; names.size() < 400; ++i)
            names += ".N" + QByteArray::number(i);
        // The section under test starts at offset 400. Padding of two bytes a time then reaches
        // exactly 600 from either 402 or 406. The repeated ".Z" names must survive the save too.
        names += list == 1 ? ".b" : ".ALIGN";
        while (names.size() < 600)
            names += ".Z";
        QByteArray bytes = readBytes(file);
        bytes.replace(propsstrLine(bytes), "propsstr=" + names);
        writeBytes(file, bytes);
    }
    // Choosing the dictionary reads its name lists.
    lx.form->Combo1->setFocus();
    // The form already read dictionary 1 before the file was rewritten, so the selection has to
    // leave it and come back for the new list to be loaded.
    QTest::keyClick(lx.form->Combo1, Qt::Key_Down);
    QTest::keyClick(lx.form->Combo1, Qt::Key_Up);
    // The combo box counts from 0, so dictionary 4 is index 3.
    while (lx.form->Combo1->currentIndex() < dictionary - 1)
        QTest::keyClick(lx.form->Combo1, Qt::Key_Down);
    // The only row with another dictionary tests its attribute list, hence the fixed Tagprop name.
    if (dictionary != 1)
        file = lx.env.programFolder + QStringLiteral("/Tagprop%1.dat").arg(dictionary);
    const QByteArray line = propsstrLine(readBytes(file));
    // "propsstr=" is 9 bytes, so the names alone take more than 500.
    QVERIFY(line.size() > 9 + 500);
    const QString names = Codec::decode(line.mid(9));
    // The dot ties the match to the start of a name. Without a position beyond 255 the row would
    // not test what it is meant to.
    QVERIFY(names.indexOf(u'.' + (list == 1 ? tag : attribute)) > 255);
    // The form must hold the whole list in memory, since the save writes from there.
    QCOMPARE(list == 1 ? lx.form->TagPropList : lx.form->TagVallist, names);

    select(lx.form->List1, tag);
    if (list == 2)
        select(lx.form->List2, attribute);
    lx.add(list, QStringLiteral("added"));
    // The section is already named, so the line may not change. If the list were cut at 255 bytes,
    // the name would seem absent and be appended a second time or the tail would be lost.
    QCOMPARE(propsstrLine(readBytes(file)), line);
    const QString section = list == 1 ? tag : attribute;
    QVERIFY(DictFiles::readSectionList(section, file, DictFiles::Reader::Quillon).contains(QStringLiteral("added")));
}

void TestGuiLexmendFiles::failedWriteToldOnce()
{
    Lexmend lx;
    // Something that cannot be replaced stands where the value file was.
    QVERIFY(QFile::remove(lx.valueFile));
    QVERIFY(QDir().mkpath(lx.valueFile));
    select(lx.form->List2, QStringLiteral("HREF"));
    // The attribute comes from another file and can still be selected, but a folder in place of
    // the value file yields no values.
    QCOMPARE(items(lx.form->List3), QStringList());
    lx.form->dialogs->queueAnswer(Dialogs::Ok);
    lx.add(2, QStringLiteral("lost"));
    QCOMPARE(lx.form->dialogs->asked().size(), 1);
    QVERIFY(lx.form->dialogs->asked().first().startsWith(QStringLiteral("変更を保存できませんでした。")));
    // The list shows what is stored, and the name list what was stored.
    QCOMPARE(items(lx.form->List3), QStringList());
    // A successful save would have made this ".X.HREF"; after the failure the name must not stay
    // in memory, or a later save would treat the section as stored.
    QCOMPARE(lx.form->TagVallist, QStringLiteral(".X"));
    QVERIFY(QFileInfo(lx.valueFile).isDir());
    // The other files still take changes.
    lx.add(0, QStringLiteral("ok"));
    // "ok" stands between "b" and "Z/", so tags are ordered without regard to case.
    QCOMPARE(readBytes(lx.tagFile), B("A\r\nb\r\nok\r\nZ/\r\n"));
    QCOMPARE(lx.form->dialogs->asked().size(), 1);
}

void TestGuiLexmendFiles::writeFaultsToldOnce_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("list");   // the list that must show what is stored
    QTest::newRow("value added on a full disk") << "full disk" << "add value" << "List3";
    QTest::newRow("case converted on a full disk") << "full disk" << "convert" << "List1";
    QTest::newRow("tag added in a read-only folder") << "read-only" << "add tag" << "List1";
    QTest::newRow("tag deleted in a read-only folder") << "read-only" << "delete tag" << "List1";
    QTest::newRow("case converted in a read-only folder") << "read-only" << "convert" << "List1";
    QTest::newRow("value added under a file-size limit") << "size limit" << "add value" << "List3";
    QTest::newRow("tag added under a file-size limit") << "size limit" << "add tag" << "List1";
    QTest::newRow("case converted under a file-size limit") << "size limit" << "convert" << "List1";
}

// Each change runs in a child process (a file-size limit would end the test
// runner otherwise): one message, every file as it was, the list as stored.
void TestGuiLexmendFiles::writeFaultsToldOnce()
{
    QFETCH(QString, fault);
    QFETCH(QString, action);
    QFETCH(QString, list);
    TestEnv env;
    // Names and contents are parallel: index i means the same file in both, here and in the
    // comparison after the run.
    const QStringList names{QStringLiteral("Tag1.dat"), QStringLiteral("Tagprop1.dat"), QStringLiteral("PrpValue1.dat")};
    const QByteArray contents[3] = {kTags, kProps, kValues};
    auto writeDictionary = [&](const QString &dir) {
        for (int i = 0; i < 3; ++i)
            writeBytes(dir + QLatin1Char('/') + names[i], contents[i]);
    };
    QString folder = env.path(QStringLiteral("dict"));
    QDir().mkpath(folder);
    TestMount mount;
    qint64 limit = -1;
    if (fault == QLatin1String("full disk")) {
        folder = env.path(QStringLiteral("small"));
        // Mounting can be refused by the system the test runs on; the row is then skipped with the
        // reason instead of failing.
        if (!mount.tmpfs(folder, 64))
            QSKIP(qPrintable(QStringLiteral("full disk not tested: ") + mount.why()));
        writeDictionary(folder);
        // The dictionary must be written before the space is used up. The filler lies in the same
        // folder and so belongs to the listing taken below.
        QVERIFY(TestMount::fillUp(folder + QStringLiteral("/filler")));
    } else if (fault == QLatin1String("read-only")) {
        writeDictionary(folder);
        // The files are written through the writable folder first, then the same folder is shown
        // read-only under a second path, which is the one the child gets.
        const QString source = folder;
        folder = env.path(QStringLiteral("ro"));
        if (!mount.readOnlyBind(source, folder))
            QSKIP(qPrintable(QStringLiteral("read-only folder not tested: ") + mount.why()));
    } else {
        writeDictionary(folder);
        limit = 8;   // smaller than any of the three files
    }
    // Hidden entries count as well, so a temporary file left behind by a failed write shows up in
    // the comparison after the run.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const ChildProcess::Result r = ChildProcess::run({QStringLiteral("lexmend"), folder, action}, limit);
    QVERIFY(r.finished);
    // A child ended by the file-size signal fails here, before its output is looked at.
    QVERIFY(!r.killed);
    QCOMPARE(r.exitCode, 0);
    const QStringList asked = r.lines.filter(QRegularExpression(QStringLiteral("^asked:")));
    // The child queues four answers, so a surplus message would not block it but would be counted
    // here.
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].startsWith(QStringLiteral("asked:変更を保存できませんでした。|")), qPrintable(asked[0]));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(readBytes(folder + QLatin1Char('/') + names[i]), contents[i]);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

    QStringList stored;
    if (list == QLatin1String("List3")) {
        stored = DictFiles::readSectionList(QStringLiteral("HREF"), folder + QStringLiteral("/PrpValue1.dat"),
                                            DictFiles::Reader::Lexmend);
    } else {
        // List1 shows tags sorted without regard to case, so the stored ones are put in that order
        // before comparing. The stable sort leaves tags that differ only in case in file order.
        stored = DictFiles::readTagList(folder + QStringLiteral("/Tag1.dat"));
        std::stable_sort(stored.begin(), stored.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }
    // The whole line must match: stored tags A, b and Z/ would call for "List1:A|b|Z/".
    QVERIFY(r.lines.contains(list + QLatin1Char(':') + stored.join(QLatin1Char('|'))));
}

void TestGuiLexmendFiles::missingAndEmptyTagFile_data()
{
    QTest::addColumn<bool>("missing");
    QTest::newRow("missing") << true;
    QTest::newRow("zero bytes") << false;
}

void TestGuiLexmendFiles::missingAndEmptyTagFile()
{
    QFETCH(bool, missing);
    TestEnv env;
    const QString tagFile = env.programFolder + QStringLiteral("/Tag1.dat");
    // The files have to go before the form is built, because its constructor fills the lists.
    QFile::remove(tagFile);
    QFile::remove(env.programFolder + QStringLiteral("/Tagprop1.dat"));
    QFile::remove(env.programFolder + QStringLiteral("/PrpValue1.dat"));
    if (!missing)
        writeBytes(tagFile, QByteArray());
    Form1 form(env.programFolder);
    form.endProgram = [] {};
    QCOMPARE(form.List1->count(), 0);
    QCOMPARE(form.List2->count(), 0);
    QCOMPARE(form.List3->count(), 0);
    QCOMPARE(form.TagPropList, QString());
    QTest::mouseClick(form.CommandAdd[1], Qt::LeftButton);   // no tag: nothing opens
    QVERIFY(!form.Frame1->isVisible());
    QTest::mouseClick(form.CommandDel[0], Qt::LeftButton);
    // Deleting with nothing selected must not write: a missing file stays missing rather than
    // being created empty.
    QCOMPARE(QFile::exists(tagFile), !missing);
    form.show();
    QTest::mouseClick(form.CommandAdd[0], Qt::LeftButton);
    QTest::keyClicks(form.Text1, QStringLiteral("P"));
    QTest::keyClick(form.Text1, Qt::Key_Return);
    QCOMPARE(readBytes(tagFile), B("P\r\n"));
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    // The new tag has to be the current one, since adding an attribute without a tag opens
    // nothing.
    QCOMPARE(current(form.List1), QStringLiteral("P"));
    QTest::mouseClick(form.CommandAdd[1], Qt::LeftButton);
    QTest::keyClicks(form.Text1, QStringLiteral("Q"));
    QTest::keyClick(form.Text1, Qt::Key_Return);
    // The first attribute creates the file from nothing: the name list, empty until now, gains
    // ".P", and the section for P holds the single entry under key 1 with mem=1.
    QCOMPARE(readBytes(env.programFolder + QStringLiteral("/Tagprop1.dat")),
             B("[main]\r\npropsstr=.P\r\n[P]\r\nmem=1\r\n1=Q\r\n"));
}

QTEST_MAIN(TestGuiLexmendFiles)
#include "tst_gui_lexmend_files.moc"
