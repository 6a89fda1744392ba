// Opening, creating and saving pages; the modified flag; the recent list.
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/SafeWrite.h"
#include "platform/SettingsStore.h"
#include "platform/SrcBox.h"
#include "shell/Context.h"
#include "shell/FileHandling.h"
#include "shell/K7Qmain.h"
#include "shell/K7Qmodule.h"
#include "shell/PathText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

const QString kTitle = QStringLiteral("Quillon");

QString previewCopyPath(const QString &page)
{
    const QFileInfo fi(page);
    return fi.absolutePath() + QStringLiteral("/vanttmp") + fi.fileName();
}

QString pageBytesText(SrcBox *box)
{
    return box->text() + QStringLiteral("\r\n");
}

// Where the slice of a large page that starts at from ends: after a line
// break if there is one in the second half of the slice, else after any byte
// below 0x40. Shift_JIS trail bytes are 0x40 and above, so such a cut never
// splits a character; CR is passed over so that CR LF stays together.
qsizetype pageSliceEnd(const QByteArray &bytes, qsizetype from, qsizetype want)
{
    const qsizetype n = bytes.size();
    if (n - from <= want)
        return n;
    const qsizetype last = from + want - 1;
    for (qsizetype i = last; i >= from + want / 2; --i)
        if (bytes.at(i) == '\n')
            return i + 1;
    auto safe = [&bytes](qsizetype i) {
        const auto c = static_cast<uchar>(bytes.at(i));
        return c < 0x40 && c != '\r';
    };
    for (qsizetype i = last; i > from; --i)
        if (safe(i))
            return i + 1;
    for (qsizetype i = last + 1; i < n; ++i)
        if (safe(i))
            return i + 1;
    return n;
}

} // namespace

// A large page is decoded and put into the editor in slices, and the window
// repaints in between; input waits in the queue until the page is in.
// Returns the page text as the editor's text() will give it; bytes gets
// the file as read, unless it could not be read.
QString K7Qmain::loadPageFile(const QString &path, std::optional<QByteArray> &bytesRead)
{
    bytesRead.reset();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    bytesRead = f.readAll();
    if (f.error() != QFileDevice::NoError)
        bytesRead.reset();
    f.close();
    const QByteArray bytes = bytesRead.value_or(QByteArray());
    const qsizetype slice = std::max(2, pageSliceBytes);
    if (bytes.size() <= slice) {
        const QString text = Codec::decode(bytes);
        srcBox->setText(text);
        return SrcBox::textAsStored(text);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    srcBox->setReadOnly(true);
    QString stored;
    stored.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype next = pageSliceEnd(bytes, at, slice);
        const QString text = Codec::decode(QByteArray::fromRawData(bytes.constData() + at, next - at));
        if (at == 0)
            srcBox->setText(text);
        else
            srcBox->appendText(text);
        stored += SrcBox::textAsStored(text);
        at = next;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    srcBox->setReadOnly(false);
    srcBox->setSelStart(0);
    QApplication::restoreOverrideCursor();
    return stored;
}

bool K7Qmain::WritePageFile(const QString &path, SrcBox *box, QString *error)
{
    return SafeWrite::writeFile(path, Codec::encode(pageBytesText(box)), error);
}

void K7Qmain::HtmFileOpen(const QString &path)
{
    if (EditFrg != 0) {                                                      // 1
        if (m_ctx.dialogs->msgBox(this, QStringLiteral("変更を保存しますか。"), Dialogs::YesNo) == Dialogs::Yes)
            mnSaveClick();
    }
    if (EditFrg != 0) {                                                      // 2
        if (m_ctx.dialogs->msgBox(this, QStringLiteral("現在の編集を破棄します。"), Dialogs::YesNo) == Dialogs::No)
            return;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile())                         // 3
        return;
    const QString page = QFileInfo(path).absoluteFilePath();
    if (!RTFlabel->Tag.isEmpty() && QFileInfo(RTFlabel->Tag).isFile())       // 4
        QFile::remove(RTFlabel->Tag);
    RTFlabel->Tag = QStringLiteral("open");                                  // 5
    srcBox->setText(QString());                                              // 6
    srcBox->setSelStart(0);
    srcBox->setSelLength(1);
    srcBox->setSelFontName(m_ctx.DisplayColors.strfont);
    srcBox->setSelColor(m_ctx.DisplayColors.str);
    std::optional<QByteArray> bytes;
    Srcboxstr = loadPageFile(page, bytes);                                   // 7, 8
    EditFrg = 0;
    m_dialogDir = page;                                                      // 9
    const QString preview = previewCopyPath(page);                           // 10
    // The bytes just read are the page: no second read of a large file.
    if (bytes)
        SafeWrite::writeFile(preview, *bytes);
    else
        SafeWrite::copyFile(page, preview);
    QCoreApplication::processEvents();
    RTFlabel->setText(QFileInfo(page).fileName());                           // 11
    RTFlabel->setToolTip(page);
    RTFlabel->Tag = preview;
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    RecentFiles[0] = page;                                                   // 12
    setNrecent();
    navigatePreview(preview);                                                // 13
    Label2->setText(QString::number(QFileInfo(preview).size()) + QStringLiteral("Byte")); // 14
    if (QFileInfo(preview).exists() && QFileInfo(preview).size() < 6000)     // 15
        mncoldspClick();
}

void K7Qmain::setNrecent()
{
    if (RecentFiles[1] == RecentFiles[0])
        return;
    for (int i = 5; i >= 1; --i) {
        RecentFiles[i] = RecentFiles[i - 1];
        m_ctx.settings->put(QStringLiteral("recent"), QString::number(i), RecentFiles[i]);
        setRecentCaption(i);
    }
}

void K7Qmain::mnrecentClick(int i)
{
    if (!RecentFiles[i].isEmpty() && QFileInfo(RecentFiles[i]).isFile())
        HtmFileOpen(RecentFiles[i]);
}

void K7Qmain::mnOpenClick()
{
    const QString chosen = m_ctx.dialogs->openFile(this, QStringLiteral("Htm|*.Htm;*.Html"),
                                                   m_dialogDir.isEmpty() ? QString() : QFileInfo(m_dialogDir).absolutePath());
    if (chosen.isEmpty())
        return;
    HtmFileOpen(chosen);
}

void K7Qmain::reportSaveFailure(const QString &path, const QString &reason)
{
    m_ctx.dialogs->msgBox(this, QStringLiteral("ページを保存できませんでした。\n%1\n%2").arg(path, reason),
                          Dialogs::OkOnly, kTitle);
}

void K7Qmain::mnSaveClick()
{
    if (RTFlabel->Tag.isEmpty())                                             // 2
        return;
    const QString chosen = m_ctx.dialogs->saveFile(this, QFileInfo(RTFlabel->Tag).absolutePath(), RTFlabel->text()); // 3
    if (chosen.isEmpty())
        return;
    if (QFileInfo::exists(chosen)) {                                         // 4
        if (m_ctx.dialogs->msgBox(this, QStringLiteral("同名ファイルがあります。上書きしますか？"), Dialogs::YesNo) != Dialogs::Yes)
            return;
    }
    QString error;
    if (!WritePageFile(chosen, srcBox, &error)) {                            // 5
        // The text is still only in the editor: say so instead of ending quietly.
        reportSaveFailure(chosen, error);
        return;
    }
    EditFrg = 0;                                                             // 6
    HtmFileOpen(chosen);                                                     // 7
    Srcboxstr = srcBox->text();                                              // 8
}

void K7Qmain::Command2Click()
{
    if (m_ctx.dialogs->msgBox(this, QStringLiteral("ファイルを上書き保存します。"), Dialogs::YesNo) != Dialogs::Yes) // 1
        return;
    const QString preview = RTFlabel->Tag;                                   // 2
    m_saving = true;
    m_lastPreviewWrite = {};
    const QString savedText = srcBox->text();
    RrloadWab();                                                             // 3
    m_saving = false;
    if (preview.isEmpty() || !QFileInfo(preview).isFile() || preview == QLatin1String("open")
        || preview == QLatin1String("new"))                                  // 4
        return;
    const QString folder = QFileInfo(preview).absolutePath();               // 5
    const QString page = folder + QLatin1Char('/') + RTFlabel->text();
    const QString backup = folder + QStringLiteral("/BkVANT") + RTFlabel->text();
    // Go on only with a preview copy that was written completely: the page is
    // replaced by exactly those bytes.
    if (!m_lastPreviewWrite.attempted || !m_lastPreviewWrite.ok) {
        reportSaveFailure(page, m_lastPreviewWrite.attempted ? m_lastPreviewWrite.error
                                                             : QStringLiteral("プレビュー用のコピーを書けませんでした。"));
        return;
    }
    QString error;
    if (QFileInfo::exists(page) && !SafeWrite::copyFile(page, backup, &error)) { // 6
        reportSaveFailure(backup, error);
        return;
    }
    if (!SafeWrite::writeFile(page, m_lastPreviewWrite.bytes, &error)) {
        reportSaveFailure(page, error);
        return;
    }
    // Text typed while the preview refreshed is not on disk yet.
    EditFrg = srcBox->text() == savedText ? 0 : -1;                         // 7
}

void K7Qmain::mnFnewClick()
{
    if (!RTFlabel->Tag.isEmpty() && EditFrg != 0) {                          // 1
        if (m_ctx.dialogs->msgBox(this, QStringLiteral("変更を保存しますか。"), Dialogs::YesNo) == Dialogs::Yes)
            mnSaveClick();
    }
    const QString folder = m_ctx.file(QStringLiteral("\\HtmNew"));           // 2
    QDir().mkpath(folder);
    const QString path = FreeFileName(folder, QStringLiteral("NewHtm.Htm")); // 3
    QString text = ReadTextFile(m_ctx.file(QStringLiteral("\\Template.dat"))); // 4
    if (text.isEmpty())
        text = NewHtmlText->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QString error;
    if (path.isEmpty()) {
        if (RTFlabel->Tag == QLatin1String("new"))
            RTFlabel->Tag.clear();
        reportSaveFailure(folder, QStringLiteral("フォルダを作成できません。"));
        return;
    }
    if (!SafeWrite::writeFile(path, Codec::encode(text + QStringLiteral("\r\n")), &error)) { // 5
        if (RTFlabel->Tag == QLatin1String("new"))
            RTFlabel->Tag.clear();
        reportSaveFailure(path, error);
        return;
    }
    HtmFileOpen(path);                                                       // 6
    srcBox->setSelStart(20);                                                 // 7
    mncoldspClick();                                                         // 8
}

void K7Qmain::SrcBoxChange()
{
    // Lengths first: a whole-text comparison only when they agree, and only
    // while the page still counts as unchanged. Once it is marked changed the
    // comparison could only decide whether the font dialog's undo goes, so
    // per keystroke nothing grows with the page.
    if (srcBox->length() == Srcboxstr.size() && (EditFrg == 0 || RTFlabel->Tag.isEmpty())
        && srcBox->text() == Srcboxstr)                                      // 1
        return;
    if (RTFlabel->Tag.isEmpty() && srcBox->length() > 0) {                   // 2
        if (m_ctx.dialogs->msgBox(this, QStringLiteral("Create newfile?"), Dialogs::YesNo) == Dialogs::Yes) { // 3
            RTFlabel->Tag = QStringLiteral("new");
            mnFnewClick();
        }
    }
    if (RTFlabel->Tag.isEmpty()) {
        // Without an open page nothing typed survives, and there is nothing
        // that could be saved: the flag stays clear.
        if (srcBox->length() > 0)
            srcBox->setText(QString());
        return;
    }
    EditFrg = -1;                                                            // 4
    // 5: the control holds plain text only; there are no embedded objects.
    srcValdt();                                                              // 6
}
