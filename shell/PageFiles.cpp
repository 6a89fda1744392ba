// Opening, creating and saving pages; the modified flag; the recent list.
#include "core/Context.h"
#include "core/PathText.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/Recovery.h"
#include "platform/SafeWrite.h"
#include "platform/SettingsStore.h"
#include "platform/SrcBox.h"
#include "shell/FileHandling.h"
#include "shell/K7Qmain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kTitle = QStringLiteral("Quillon");

QString previewCopyFor(const QString &page)
{
    const QFileInfo fi(page);
    return fi.absolutePath() + QStringLiteral("/vanttmp") + fi.fileName();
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

// Where a slice of decoded text ends: after a line break where there is
// one in the second half, never inside a CR LF or a surrogate pair.
qsizetype textSliceEnd(const QString &text, qsizetype from, qsizetype want)
{
    const qsizetype n = text.size();
    if (n - from <= want)
        return n;
    const qsizetype last = from + want - 1;
    for (qsizetype i = last; i >= from + want / 2; --i)
        if (text.at(i) == u'\n')
            return i + 1;
    qsizetype end = last + 1;
    while (end < n && (text.at(end).isLowSurrogate() || (text.at(end) == u'\n' && text.at(end - 1) == u'\r')))
        ++end;
    return end;
}

} // namespace

// A large page is decoded and put into the editor in slices, and the window
// repaints in between; input waits in the queue until the page is in.
// Sets m_page to the file as read (an empty page when it cannot be read)
// and returns its text as the editor's text() will give it.
QString K7Qmain::loadPageFile(const QString &path, bool &readOk)
{
    readOk = false;
    QByteArray bytes;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        bytes = f.readAll();
        readOk = f.error() == QFileDevice::NoError;
        f.close();
    }
    if (!readOk)
        bytes.clear();
    const PageText::Detected how = PageText::detect(bytes);
    const qsizetype slice = std::max(2, pageSliceBytes);
    const qsizetype bodyStart = std::min<qsizetype>(how.bomLength, bytes.size());
    if (bytes.size() - bodyStart <= slice) {
        const QString text = how.encoding.decode(bytes.constData() + bodyStart, bytes.size() - bodyStart);
        srcBox->setText(text);
        m_page = PageText(bytes, how, SrcBox::textAsStored(text));
        m_pageBytesCache.valid = false;
        return m_page.text();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    srcBox->setReadOnly(true);
    QString stored;
    stored.reserve(bytes.size());
    bool first = true;
    auto put = [&](const QString &text) {
        if (first)
            srcBox->setText(text);
        else
            srcBox->appendText(text);
        first = false;
        stored += SrcBox::textAsStored(text);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    if (how.encoding.decodesInSlices()) {
        for (qsizetype at = bodyStart; at < bytes.size();) {
            const qsizetype next = pageSliceEnd(bytes, at, slice);
            put(how.encoding.decode(bytes.constData() + at, next - at));
            at = next;
        }
    } else {
        // Encodings whose bytes cannot be cut safely are decoded whole and
        // go in by slices of text.
        const QString text = how.encoding.decode(bytes.constData() + bodyStart, bytes.size() - bodyStart);
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype next = textSliceEnd(text, at, slice);
            put(text.mid(at, next - at));
            at = next;
        }
    }
    srcBox->setReadOnly(false);
    srcBox->setSelStart(0);
    QApplication::restoreOverrideCursor();
    m_page = PageText(bytes, how, stored);
    m_pageBytesCache.valid = false;
    return stored;
}

bool K7Qmain::writeScratchFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    bool ok = fd >= 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        ok = n > 0;
        if (ok)
            done += n;
    }
    int err = ok ? 0 : errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok && error)
        *error = qt_error_string(err);
    return ok;
}

QByteArray K7Qmain::pageBytes(const QString &text)
{
    if (m_pageBytesCache.text.size() == text.size() && m_pageBytesCache.text == text && m_pageBytesCache.valid)
        return m_pageBytesCache.bytes;
    m_pageBytesCache = {true, text, m_page.bytesFor(text)};
    return m_pageBytesCache.bytes;
}

bool K7Qmain::WritePageFile(const QString &path, SrcBox *box, QString *error)
{
    return SafeWrite::writeFile(path, pageBytes(box->text()), error);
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
    // The edit was given up (or there was none): its recovery copy goes.
    discardRecovery();
    const QString page = QFileInfo(path).absoluteFilePath();
    if (!RTFlabel->Tag.isEmpty() && QFileInfo(RTFlabel->Tag).isFile())       // 4
        QFile::remove(RTFlabel->Tag);
    RTFlabel->Tag = QStringLiteral("open");                                  // 5
    srcBox->setText(QString());                                              // 6
    srcBox->setSelStart(0);
    srcBox->setSelLength(1);
    srcBox->setSelFontName(m_ctx.DisplayColors.strfont);
    srcBox->setSelColor(m_ctx.DisplayColors.str);
    bool readOk = false;
    Srcboxstr = loadPageFile(page, readOk);                                  // 7, 8
    EditFrg = 0;
    m_dialogDir = page;                                                      // 9
    const QString preview = previewCopyFor(page);                           // 10
    // The bytes just read are the page: no second read of a large file.
    if (readOk)
        writeScratchFile(preview, m_page.bytes());
    else
        SafeWrite::copyFile(page, preview);
    QCoreApplication::processEvents();
    m_pagePath = page;                                                       // 11
    RTFlabel->setText(QFileInfo(page).fileName());
    RTFlabel->setToolTip(page + QStringLiteral("\n文字コード: ") + m_page.encodingLabel());
    RTFlabel->Tag = preview;
    setWindowTitle(QStringLiteral("Quillon Pad - %1 (%2)").arg(QFileInfo(page).fileName(), m_page.encodingLabel()));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    RecentFiles[0] = page;                                                   // 12
    setNrecent();
    navigatePreview(preview);                                                // 13
    Label2->setText(QString::number(QFileInfo(preview).size()) + QStringLiteral("Byte")); // 14
    if (QFileInfo(preview).exists() && QFileInfo(preview).size() < 6000)     // 15
        mncoldspClick();
    offerRecovery(page);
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
    discardRecovery();
    HtmFileOpen(chosen);                                                     // 7
    Srcboxstr = srcBox->text();                                              // 8
}

void K7Qmain::Command2Click()
{
    if (m_ctx.dialogs->msgBox(this, QStringLiteral("ファイルを上書き保存します。"), Dialogs::YesNo) != Dialogs::Yes) // 1
        return;
    const QString preview = RTFlabel->Tag;                                   // 2
    if (preview.isEmpty() || preview == QLatin1String("open") || preview == QLatin1String("new"))
        return;                                                              // no page to save
    const QString savedText = srcBox->text();
    // The page gets exactly the bytes the preview copy gets.
    const QByteArray bytes = pageBytes(savedText);
    m_saving = true;
    m_lastPreviewWrite = {};
    RrloadWab();                                                             // 3
    m_saving = false;
    const QString folder = QFileInfo(preview).absolutePath();               // 5
    const QString page = folder + QLatin1Char('/') + RTFlabel->text();
    const QString backup = folder + QStringLiteral("/BkVANT") + RTFlabel->text();
    // A copy that could not be written tells of a page that cannot be
    // either: stop before the backup is touched. One that someone removed
    // is written anew, and the page is saved from the editor's text all the
    // same.
    if (m_lastPreviewWrite.attempted && !m_lastPreviewWrite.ok) {           // 4
        reportSaveFailure(page, m_lastPreviewWrite.error);
        return;
    }
    if (!m_lastPreviewWrite.attempted && !QFileInfo::exists(preview))
        SafeWrite::writeFile(preview, bytes);
    QString error;
    if (QFileInfo::exists(page) && !SafeWrite::copyFile(page, backup, &error)) { // 6
        reportSaveFailure(backup, error);
        return;
    }
    if (!SafeWrite::writeFile(page, bytes, &error)) {
        reportSaveFailure(page, error);
        return;
    }
    m_page = m_page.saved(savedText, bytes);
    m_pageBytesCache.valid = false;
    Srcboxstr = savedText;
    discardRecovery();
    // Text typed while the preview refreshed is not on disk yet.
    EditFrg = srcBox->text() == savedText ? 0 : -1;                         // 7
    if (EditFrg != 0)
        scheduleRecovery();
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
    // 4: the template's own bytes, so that its codes stay as they are.
    QByteArray text;
    QFile tmpl(m_ctx.file(QStringLiteral("\\Template.dat")));
    if (tmpl.open(QIODevice::ReadOnly))
        text = tmpl.readAll();
    if (text.isEmpty())
        text = Codec::encode(NewHtmlText->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    QString error;
    if (path.isEmpty()) {
        if (RTFlabel->Tag == QLatin1String("new"))
            RTFlabel->Tag.clear();
        reportSaveFailure(folder, QStringLiteral("フォルダを作成できません。"));
        return;
    }
    if (!SafeWrite::writeFile(path, text + "\r\n", &error)) { // 5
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
    scheduleRecovery();
    // 5: the control holds plain text only; there are no embedded objects.
    srcValdt();                                                              // 6
}

void K7Qmain::scheduleRecovery()
{
    // A few seconds after the last edit; a large page waits longer, as
    // reading its whole text holds the window up.
    m_recoveryTimer->start(3000 + std::min(60000, srcBox->length() / 1000));
}

void K7Qmain::writeRecovery()
{
    m_recoveryTimer->stop();
    if (EditFrg == 0 || m_pagePath.isEmpty() || RTFlabel->Tag.isEmpty())
        return;
    Recovery::write(m_ctx.recoveryFolder, m_pagePath, srcBox->text());
}

void K7Qmain::discardRecovery()
{
    m_recoveryTimer->stop();
    if (!m_pagePath.isEmpty())
        Recovery::remove(m_ctx.recoveryFolder, m_pagePath);
}

void K7Qmain::offerRecovery(const QString &page)
{
    const auto entry = Recovery::find(m_ctx.recoveryFolder, page);
    if (!entry)
        return;
    if (entry->text == srcBox->text()) {
        Recovery::remove(m_ctx.recoveryFolder, page);
        return;
    }
    if (m_ctx.dialogs->msgBox(this, QStringLiteral("前回保存されなかった変更があります。復元しますか。"),
                              Dialogs::YesNo, kTitle) != Dialogs::Yes) {
        Recovery::remove(m_ctx.recoveryFolder, page);
        return;
    }
    // An ordinary edit: undo brings the page as it is on disk back.
    srcBox->replaceAll(entry->text);
}

void K7Qmain::offerRecoveryAtStart()
{
    const auto entry = Recovery::newest(m_ctx.recoveryFolder);
    if (!entry)
        return;
    if (!QFileInfo(entry->pagePath).isFile()) {
        // The page itself is gone: its text opens nowhere, so it stays
        // where it is rather than being lost.
        return;
    }
    HtmFileOpen(entry->pagePath);
}
