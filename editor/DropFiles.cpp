#include "editor/DropFiles.h"

#include "core/Context.h"
#include "core/NameTests.h"
#include "core/PathText.h"
#include "platform/Dialogs.h"
#include "shell/K7Qmain.h"

#include <QFileInfo>

QString DropMarkup(DropKind kind, bool insideTag, const QString &rel, const QString &name)
{
    const QChar q = QLatin1Char('"');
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

void loadDroppedText(Context &ctx, K7Qmain &w, const QString &name)
{
    const QFileInfo fi(name);
    // Only regular files: a device or pipe would never end.
    if (name.isEmpty() || !fi.isFile())
        return;
    if (fi.size() > kMaxDroppedFileBytes) {
        ctx.dialogs->msgBox(&w, QStringLiteral("50MBを超えるファイルは読み込めません。"), Dialogs::OkOnly);
        return;
    }
    if (w.srcBox->loadFile(name) == SrcBox::LoadResult::NotText)
        ctx.dialogs->msgBox(&w, QStringLiteral("テキストファイルではないため読み込めません。\n%1").arg(name), Dialogs::OkOnly);
}

bool caretInsideTag(SrcBox *box)
{
    // The tag test never looks further back than 129 characters.
    return !CurrentTagName(box->textBefore(box->selStart(), 129)).isEmpty();
}

} // namespace

void SrcBoxDrop(Context &ctx, K7Qmain &w, const SrcBox::DropData &data)
{
    SrcBox *box = w.srcBox;
    if (!data.text.isEmpty()) {
        loadDroppedText(ctx, w, data.text);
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
        QString r = RelativePath(w.RTFlabel->Tag, f);
        r.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return r;
    };

    QString name = f;
    if (IsHtmlName(name)) {
        const int a = ctx.dialogs->msgBox(&w, QStringLiteral("CreateLink ?"), Dialogs::YesNo,
                                          QStringLiteral("CreateLink or FileOpen"));
        if (a == Dialogs::Yes) {
            const QString r = relative();
            if (r.isEmpty())
                return;             // no page to be relative to
            box->replaceSel(DropMarkup(DropKind::Page, caretInsideTag(box), r, n));
        } else {
            w.HtmFileOpen(f);
        }
        return;
    }
    const QString r = relative();
    if (r.isEmpty())
        return;
    const bool inside = caretInsideTag(box);
    name = f;
    const DropKind kind = IsImageName(name) ? DropKind::Image : DropKind::Other;
    box->replaceSel(DropMarkup(kind, inside, r, n));
}
