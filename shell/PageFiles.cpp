// Opening, creating and saving pages; the modified flag; the recent list.
#include "core/Context.h"
#include "core/PathText.h"
#include "core/Settings.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/Recovery.h"
#include "platform/SafeWrite.h"
#include "platform/SettingsStore.h"
#include "platform/SrcBox.h"
#include "preview/Preview.h"
#include "core/FileHandling.h"
#include "shell/K7Qmain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kTitle = QStringLiteral("Quillon");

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
PageText K7Qmain::loadPageFile(const QByteArray &bytes)
{
    const PageText::Detected how = PageText::detect(bytes);
    const qsizetype slice = std::max(2, m_pageSliceBytes);
    const qsizetype bodyStart = std::min<qsizetype>(how.bomLength, bytes.size());
    if (bytes.size() - bodyStart <= slice) {
        const QString text = how.encoding.decode(bytes.constData() + bodyStart, bytes.size() - bodyStart);
        srcBox->setText(text);
        return PageText(bytes, how, SrcBox::textAsStored(text));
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
    return PageText(bytes, how, stored);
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

bool K7Qmain::WritePageFile(const QString &path, SrcBox *box, QString *error)
{
    return SafeWrite::writeFile(path, m_open->bytesFor(box->text()), error);
}

void K7Qmain::showPage()
{
    RTFlabel->setText(m_open->caption());
    RTFlabel->setToolTip(m_open->toolTip());
    setWindowTitle(m_open->windowTitle());
}

void K7Qmain::HtmFileOpen(const QString &path)
{
    if (m_open->isModified()) {                                              // save the edit first?
        if (m_ctx.dialogs->msgBox(this, QStringLiteral("変更を保存しますか。"), Dialogs::YesNo) == Dialogs::Yes)
            mnSaveClick();
    }
    if (m_open->isModified()) {                                              // or give it up
        if (m_ctx.dialogs->msgBox(this, QStringLiteral("現在の編集を破棄します。"), Dialogs::YesNo) == Dialogs::No)
            return;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile())                         // no such page: nothing changes
        return;
    // The edit was given up (or there was none): its recovery copy goes.
    discardRecovery();
    const QString page = QFileInfo(path).absoluteFilePath();
    // The previous page's preview copy goes with it.
    const QString oldPreview = m_open->previewPath();
    if (!oldPreview.isEmpty() && QFileInfo(oldPreview).isFile())
        QFile::remove(oldPreview);
    m_open->beginLoading();
    // An empty editor whose next text takes the document font and colour.
    srcBox->setText(QString());
    srcBox->setSelStart(0);
    srcBox->setSelLength(1);
    srcBox->setSelFontName(m_ctx.DisplayColors.strfont);
    srcBox->setSelColor(m_ctx.DisplayColors.str);
    // Read once: the same bytes go into the editor and the preview copy,
    // and are what a later change on disk is measured against.
    QByteArray bytes;
    DiskIdentity identity;
    const bool readOk = readPageFile(page, bytes, identity);
    const PageText text = loadPageFile(bytes);
    m_dialogDir = page;                                                      // the file dialog starts here
    const QString preview = OpenPage::previewPathFor(page);
    if (readOk)
        writeScratchFile(preview, bytes);
    else
        SafeWrite::copyFile(page, preview);
    // The page as read is the editor's text, unedited.
    m_open->opened(page, text, identity, m_ctx.lockFolder);
    // The label and title repaint on the next turn of the event loop; the
    // open goes on straight, with no input coming in halfway.
    showPage();
    m_recent.setOpened(page);                                                // the recent list
    setNrecent();
    navigatePreview(preview);
    Label2->setText(QString::number(QFileInfo(preview).size()) + QStringLiteral("Byte"));
    if (QFileInfo(preview).exists() && QFileInfo(preview).size() < 6000)     // small pages are coloured
        mncoldspClick();
    if (m_open->openElsewhere())
        m_ctx.dialogs->msgBox(this, QStringLiteral("「%1」は別の Quillon でも開かれています。").arg(QFileInfo(page).fileName()),
                              Dialogs::OkOnly, kTitle);
    offerRecovery(page);
}

void K7Qmain::setNrecent()
{
    if (!m_recent.moveOpenedToHead(*m_ctx.settings))
        return;
    for (int i = 5; i >= 1; --i)
        setRecentCaption(i);
}

void K7Qmain::mnrecentClick(int i)
{
    if (!m_recent[i].isEmpty() && QFileInfo(m_recent[i]).isFile())
        HtmFileOpen(m_recent[i]);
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
    if (m_open->state() == OpenPage::State::None)                           // no page
        return;
    const QString chosen = m_ctx.dialogs->saveFile(this, QFileInfo(m_open->previewFile()).absolutePath(), RTFlabel->text());
    if (chosen.isEmpty())
        return;
    if (QFileInfo::exists(chosen)) {                                         // another file of that name
        if (m_ctx.dialogs->msgBox(this, QStringLiteral("同名ファイルがあります。上書きしますか？"), Dialogs::YesNo) != Dialogs::Yes)
            return;
        // Saved onto the open page itself: a change by another program is
        // not overwritten unasked.
        if (m_open->isOpen() && QFileInfo(chosen).canonicalFilePath() == QFileInfo(m_open->path()).canonicalFilePath()
            && !mayWritePage())
            return;
    }
    QString error;
    if (!WritePageFile(chosen, srcBox, &error)) {
        // The text is still only in the editor: say so instead of ending quietly.
        reportSaveFailure(chosen, error);
        return;
    }
    m_open->setEditFrg(0);
    discardRecovery();
    HtmFileOpen(chosen);                                                     // the saved file becomes the open page
    m_open->setClean(srcBox->text());
}

void K7Qmain::Command2Click()
{
    if (m_ctx.dialogs->msgBox(this, QStringLiteral("ファイルを上書き保存します。"), Dialogs::YesNo) != Dialogs::Yes)
        return;
    if (!m_open->isOpen())
        return;                                                              // no page to save
    if (!mayWritePage())
        return;
    const QString page = m_open->path();
    const QString preview = m_open->previewPath();
    const QString backup = QFileInfo(page).absolutePath() + QStringLiteral("/BkVANT") + QFileInfo(page).fileName();
    // The bytes for the text go to the preview copy first: a copy that
    // cannot be written tells of a page that cannot be either, so the save
    // stops before the backup is touched. Only something other than a file
    // standing in the copy's place leaves the page writable.
    const QString savedText = srcBox->text();
    const QByteArray bytes = m_open->bytesFor(savedText);
    QString error;
    const bool copyWritten = writeScratchFile(preview, bytes, &error);
    if (!copyWritten && (QFileInfo(preview).isFile() || !QFileInfo::exists(preview))) {
        reportSaveFailure(page, error);
        return;
    }
    // The page as it was on disk goes to the backup, then the bytes replace
    // the page safely. Nothing between the look at the disk above and here
    // lets events run, so no input or other window can come in halfway.
    QString failed;   // the file that could not be written
    if (QFileInfo::exists(page) && !SafeWrite::copyFile(page, backup, &error))
        failed = backup;
    else if (!SafeWrite::writeFile(page, bytes, &error))
        failed = page;
    if (failed.isEmpty()) {
        // Now the page's text as on disk, unedited; earlier answers about
        // other programs' changes no longer apply.
        m_open->saved(savedText, bytes);
        discardRecovery();
    }
    // The preview shows the copy just written, once the page's writes are
    // done; a failure is told after it, as the copy shows the text anyway.
    PreviewHost host = previewHost();
    host.copyWritten = copyWritten;
    PreviewRrloadWab(m_ctx, m_windows, host);
    if (!failed.isEmpty())
        reportSaveFailure(failed, error);
}

bool K7Qmain::mayWritePage()
{
    const QScopedValueRollback<bool> busy(m_checkingDisk, true);
    QByteArray bytes;
    DiskIdentity now;
    const QString name = QFileInfo(m_open->path()).fileName();
    switch (m_open->checkDisk(&bytes, &now)) {
    case OpenPage::Disk::Same:
        return true;
    case OpenPage::Disk::Changed:
        if (m_open->overwriteAllowed(now))
            return true;
        if (m_ctx.dialogs->msgBox(this, QStringLiteral("他のプログラムによる変更を上書きしますか。"), Dialogs::YesNo, kTitle,
                                  {QStringLiteral("はい"), QStringLiteral("いいえ")}, Dialogs::No)
            != Dialogs::Yes)
            return false;
        m_open->allowOverwrite(now);
        return true;
    case OpenPage::Disk::Gone:
        if (m_open->recreateAllowed())
            return true;
        if (m_ctx.dialogs->msgBox(this, QStringLiteral("「%1」は削除または移動されています。この文章で作り直しますか。").arg(name),
                                  Dialogs::YesNo, kTitle, {QStringLiteral("はい"), QStringLiteral("いいえ")})
            != Dialogs::Yes)
            return false;
        m_open->allowRecreate();
        return true;
    }
    return false;
}

void K7Qmain::checkPageOnDisk()
{
    if (m_checkingDisk || m_unloaded || !m_open->isOpen())
        return;
    const QScopedValueRollback<bool> busy(m_checkingDisk, true);
    QByteArray bytes;
    DiskIdentity now;
    const QString name = QFileInfo(m_open->path()).fileName();
    switch (m_open->checkDisk(&bytes, &now)) {
    case OpenPage::Disk::Same:
        m_open->setGone(OpenPage::Gone::NotYet);
        return;
    case OpenPage::Disk::Gone:
        if (m_open->gone() == OpenPage::Gone::Noticed)
            return;
        if (m_open->gone() == OpenPage::Gone::NotYet) {
            // Some programs remove a file and then write it anew: gone
            // only when it stays gone a moment.
            m_open->setGone(OpenPage::Gone::Suspected);
            QTimer::singleShot(500, this, &K7Qmain::checkPageOnDisk);
            return;
        }
        m_open->setGone(OpenPage::Gone::Noticed);
        // The text in the editor is all there is of the page now.
        m_open->setEditFrg(-1);
        scheduleRecovery();
        m_ctx.dialogs->msgBox(this, QStringLiteral("「%1」は他のプログラムによって削除または移動されました。"
                                                   "編集中の文章はこのまま残ります。").arg(name),
                              Dialogs::OkOnly, kTitle);
        return;
    case OpenPage::Disk::Changed:
        break;
    }
    m_open->setGone(OpenPage::Gone::NotYet);
    if (!m_open->isModified()) {
        reloadPage(bytes, now);
        showNote(QStringLiteral("「%1」が他のプログラムによって変更されたので、読み込み直しました。").arg(name));
        return;
    }
    if (m_open->keptOver(now))
        return;
    if (m_ctx.dialogs->msgBox(this, QStringLiteral("「%1」は他のプログラムによって変更されました。読み込み直しますか。").arg(name),
                              Dialogs::YesNo, kTitle, {QStringLiteral("読み込み直す"), QStringLiteral("このまま編集")})
        == Dialogs::Yes)
        reloadPage(bytes, now);
    else
        m_open->keepOver(now);
}

void K7Qmain::reloadPage(const QByteArray &bytes, const DiskIdentity &identity)
{
    const PageText text = PageText::fromBytes(bytes);
    const int line = srcBox->caretLine();
    const int scroll = srcBox->scrollPosition();
    // The editor's text as the disk now has it is no change of the user's.
    m_open->reloaded(text, identity);
    srcBox->replaceAll(text.text());
    m_open->setEditFrg(srcBox->text() == m_open->Srcboxstr() ? 0 : -1);
    discardRecovery();
    srcBox->setCaretLine(line);
    srcBox->setScrollPosition(scroll);
    showPage();
    const QString preview = m_open->previewPath();
    if (writeScratchFile(preview, bytes)) {
        navigatePreview(preview);
        Label2->setText(QString::number(bytes.size()) + QStringLiteral("Byte"));
    }
}

void K7Qmain::showNote(const QString &text)
{
    DiskNote->setText(text);
    DiskNote->adjustSize();
    const QRect box = srcBox->geometry();
    DiskNote->move(box.left() + 8, std::max(box.top(), box.bottom() - DiskNote->height() - 24));
    DiskNote->raise();
    DiskNote->show();
    m_noteTimer->start();
}

void K7Qmain::mnFnewClick()
{
    if (m_open->state() != OpenPage::State::None && m_open->isModified()) {         // unsaved text first
        if (m_ctx.dialogs->msgBox(this, QStringLiteral("変更を保存しますか。"), Dialogs::YesNo) == Dialogs::Yes)
            mnSaveClick();
    }
    const QString folder = m_ctx.file(QStringLiteral("\\HtmNew"));           // new pages' folder
    QDir().mkpath(folder);
    const QString path = FreeFileName(folder, QStringLiteral("NewHtm.Htm")); // the first free name
    // The template's own bytes, so that its codes stay as they are.
    QByteArray text;
    QFile tmpl(m_ctx.file(QStringLiteral("\\Template.dat")));
    if (tmpl.open(QIODevice::ReadOnly))
        text = tmpl.readAll();
    if (text.isEmpty())
        text = Codec::encode(NewHtmlText->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    QString error;
    if (path.isEmpty()) {
        m_open->abandonNew();
        reportSaveFailure(folder, QStringLiteral("フォルダを作成できません。"));
        return;
    }
    if (!SafeWrite::writeFile(path, text + "\r\n", &error)) {
        m_open->abandonNew();
        reportSaveFailure(path, error);
        return;
    }
    HtmFileOpen(path);
    srcBox->setSelStart(20);                                                 // the caret near the template's body
    mncoldspClick();                                                         // coloured whatever its size
}

void K7Qmain::SrcBoxChange()
{
    // Lengths first: a whole-text comparison only when they agree, and only
    // while the page still counts as unchanged. Once it is marked changed the
    // comparison could only decide whether the font dialog's undo goes, so
    // per keystroke nothing grows with the page.
    const bool noPage = m_open->state() == OpenPage::State::None;
    const QString &snapshot = m_open->Srcboxstr();
    if (srcBox->length() == snapshot.size() && (!m_open->isModified() || noPage)
        && srcBox->text() == snapshot)                                      // the text as it was: no change
        return;
    if (noPage && srcBox->length() > 0) {                                    // typing with no page open
        if (m_ctx.dialogs->msgBox(this, QStringLiteral("Create newfile?"), Dialogs::YesNo) == Dialogs::Yes) {
            m_open->beginNew();
            mnFnewClick();
        }
    }
    if (m_open->state() == OpenPage::State::None) {
        // Without an open page nothing typed survives, and there is nothing
        // that could be saved: the flag stays clear.
        if (srcBox->length() > 0)
            srcBox->setText(QString());
        return;
    }
    m_open->setEditFrg(-1);
    scheduleRecovery();
    // The control holds plain text only; there are no embedded objects.
    srcValdt();                                                              // the font dialog's undo goes
}

void K7Qmain::scheduleRecovery()
{
    // A few seconds after the last edit; a large page waits longer, as
    // reading its whole text holds the window up.
    m_open->recoveryTimer()->start(3000 + std::min(60000, srcBox->length() / 1000));
}

void K7Qmain::writeRecovery()
{
    m_open->recoveryTimer()->stop();
    if (!m_open->isModified() || m_open->path().isEmpty() || m_open->state() == OpenPage::State::None)
        return;
    Recovery::write(m_ctx.recoveryFolder, m_open->path(), srcBox->text());
}

void K7Qmain::discardRecovery()
{
    m_open->recoveryTimer()->stop();
    if (!m_open->path().isEmpty())
        Recovery::remove(m_ctx.recoveryFolder, m_open->path());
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
