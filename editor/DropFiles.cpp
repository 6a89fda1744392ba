/*
 * Turns a drop on the editor into a file load, inserted markup or an opened page. SrcBoxDrop looks
 * at the text first, so a drop carrying both text and files is handled as text alone. For a file
 * drop it asks the user only when the name is an HTML one; the other names go straight to
 * DropMarkup, whose string replaces the editor's selection.
 */
#include "editor/DropFiles.h"

#include "core/Context.h"
#include "core/MainHost.h"
#include "core/NameTests.h"
#include "core/PathText.h"
#include "platform/Dialogs.h"

#include <QFileInfo>

QString DropMarkup(DropKind kind, bool insideTag, const QString &rel, const QString &name)
{
    const QChar q = QLatin1Char('"');
    // Here kind and name play no part: rel img/a.png gives "img/a.png" with its quotes, whatever
    // the file is.
    if (insideTag)
        return q + rel + q;
    switch (kind) {
    case DropKind::Page:
        return QStringLiteral("<A HREF=\"") + rel + QStringLiteral("\">") + QStringLiteral("*</A>");
    case DropKind::Image:
        return QStringLiteral("<IMG SRC=\"") + rel + q + QStringLiteral(" ALT=") + q + name + q + QLatin1Char('>');
    case DropKind::Other:
        break;
    }
    return QStringLiteral("<EMBED SRC=\"") + rel + QStringLiteral("\" LOOP=\"infinite") + QStringLiteral("\" > ");
}

namespace {

void loadDroppedText(Context &ctx, MainHost &main, const QString &name)
{
    const QFileInfo fi(name);
    // Only regular files: a device or pipe would never end.
    if (name.isEmpty() || !fi.isFile())
        return;
    // A file of exactly 52428800 bytes still loads; the size is tested before loadFile, so nothing
    // of a larger one is read.
    if (fi.size() > kMaxDroppedFileBytes) {
        ctx.dialogs->msgBox(main.widget(), QStringLiteral("50MBを超えるファイルは読み込めません。"), Dialogs::OkOnly);
        return;
    }
    if (main.editor()->loadFile(name) == SrcBox::LoadResult::NotText)
        ctx.dialogs->msgBox(main.widget(), QStringLiteral("テキストファイルではないため読み込めません。\n%1").arg(name), Dialogs::OkOnly);
}

bool caretInsideTag(SrcBox *box)
{
    // The tag test never looks further back than 129 characters.
    return !CurrentTagName(box->textBefore(box->selStart(), 129)).isEmpty();
}

} // namespace

void SrcBoxDrop(Context &ctx, MainHost &main, const SrcBox::DropData &data)
{
    SrcBox *box = main.editor();
    if (!data.text.isEmpty()) {
        loadDroppedText(ctx, main, data.text);
        return;
    }
    if (data.files.isEmpty())
        return;
    QString f = data.files.constFirst();
    const QFileInfo fi(f);
    if (!fi.exists() || fi.isDir())
        return;
    const QString n = fi.fileName();
    if (n.isEmpty())
        return;

    // Worked out only when needed, after any question.
    auto relative = [&] {
        // RelativePath's backslashes become slashes for use in markup: img\a.png turns into
        // img/a.png.
        QString r = RelativePath(main.previewCopyPath(), f);
        r.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return r;
    };

    QString name = f;
    if (IsHtmlName(name)) {
        const int a = ctx.dialogs->msgBox(main.widget(), QStringLiteral("CreateLink ?"), Dialogs::YesNo,
                                          QStringLiteral("CreateLink or FileOpen"));
        if (a == Dialogs::Yes) {
            const QString r = relative();
            if (r.isEmpty())
                return;             // no page to be relative to
            // The caret is tested after the message box has closed, so the markup suits the place
            // where it goes in.
            box->replaceSel(DropMarkup(DropKind::Page, caretInsideTag(box), r, n));
        } else {
            main.openPage(f);
        }
        return;
    }
    const QString r = relative();
    if (r.isEmpty())
        return;
    const bool inside = caretInsideTag(box);
    name = f;
    // Any name that is neither HTML nor an image ends up as an EMBED.
    const DropKind kind = IsImageName(name) ? DropKind::Image : DropKind::Other;
    box->replaceSel(DropMarkup(kind, inside, r, n));
}
