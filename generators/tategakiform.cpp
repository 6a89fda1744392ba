/*
 * Turns typed text into markup that shows it vertically and puts the result in place of an editor
 * box's selection. inputs() gathers the text and three optional settings, BuildTateCode() composes
 * from them into dumytextbox, and Command2Click() inserts what that box holds. The code box is
 * therefore the state that counts: once filled, it is inserted as it stands, and later changes to
 * the input reach it only through CheckCode or after it has been emptied. Closing merely hides the
 * window, so one object serves the whole run.
 */
#include "generators/tategakiform.h"

#include "core/Context.h"
#include "core/FeatureWindows.h"
#include "generators/FormSupport.h"
#include "platform/Dialogs.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

tategakiform::tategakiform(Context &ctx)
    : QWidget(nullptr)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("tategakiform"));
    setWindowTitle(QStringLiteral("縦書き"));
    createControls();
    takeMainIcon(ctx, this);
    // At 96 dpi this is 592 x 323 pixels.
    resize(Twips::toPxX(8880), Twips::toPxY(4845));
    // Without an owner nothing else would delete it when the program ends.
    if (QWidget *main = ctx.mainWidget())
        connect(main, &QObject::destroyed, this, &QObject::deleteLater);
}

tategakiform::~tategakiform() = default;

tategakiform *tategakiform::instance(Context &ctx, FeatureWindows &windows)
{
    // Since closing does not delete the window, later calls get the same one, with its text and
    // options as they were left.
    if (!windows.tateFormWin)
        windows.tateFormWin = new tategakiform(ctx);
    return windows.tateFormWin;
}

SrcBox *tategakiform::target() const
{
    // Falls back to the main window's box when none was set or the one set has been destroyed.
    return m_target ? m_target.data() : mainSrcBox(m_ctx);
}

void tategakiform::createControls()
{
    inputtext = new QPlainTextEdit(this);
    inputtext->setObjectName(QStringLiteral("inputtext"));
    inputtext->setLineWrapMode(QPlainTextEdit::NoWrap);
    inputtext->setPlainText(QStringLiteral("文書入力\n（縦書き変換）\n"));

    dumytextbox = new QPlainTextEdit(this);
    dumytextbox->setObjectName(QStringLiteral("dumytextbox"));
    dumytextbox->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed-width face for reading the code; the style hint steers Qt to a similar one where
    // this family is missing.
    QFont f(QStringLiteral("ＭＳ ゴシック"));
    f.setPointSize(9);
    f.setStyleHint(QFont::Monospace);
    dumytextbox->setFont(f);

    // The arrays below run in parallel: index 0 is size, 1 typeface, 2 alignment, and inputs()
    // relies on the same order.
    const QString captions[3] = {QStringLiteral("Size"), QStringLiteral("書体"), QStringLiteral("表示位置指定")};
    const QString tips[3] = {QStringLiteral("文字サイズ"), QStringLiteral("行書体もしくは明朝体のスタイルを指定"),
                             QStringLiteral("行書体もしくは明朝体のスタイルを指定")};
    const QStringList lists[3] = {
        {QStringLiteral("-2"), QStringLiteral("-1"), QStringLiteral("+1"), QStringLiteral("+2"), QStringLiteral("+3"),
         QStringLiteral("+4"), QStringLiteral("+5")},
        {QStringLiteral("HG行書体"), QStringLiteral("HGS行書体"), QStringLiteral("ＤＦＰ行書体"), QStringLiteral("ＤＦＰ勘亭流"),
         QStringLiteral("ＭＳ 明朝"), QStringLiteral("HG正楷書体-PRO")},
        {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")}};
    const int initial[3] = {2, 2, 1};   // "+1", "ＤＦＰ行書体", "center"
    auto *options = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Fopt[i] = new QCheckBox(captions[i], this);
        Fopt[i]->setObjectName(QStringLiteral("Fopt%1").arg(i));
        Fopt[i]->setToolTip(tips[i]);
        Fval[i] = new QComboBox(this);
        Fval[i]->setObjectName(QStringLiteral("Fval%1").arg(i));
        Fval[i]->setEditable(true);
        // The boxes are editable, so a value need not come from the list; what is typed is used
        // but not added to it.
        Fval[i]->setInsertPolicy(QComboBox::NoInsert);
        Fval[i]->addItems(lists[i]);
        Fval[i]->setCurrentIndex(initial[i]);
        Fval[i]->setEnabled(false);
        const int idx = i;
        // clicked fires for the user's clicks, not for setChecked(), so code that ticks a box
        // itself must also enable its combo box.
        connect(Fopt[i], &QCheckBox::clicked, this, [this, idx] { Fval[idx]->setEnabled(Fopt[idx]->isChecked()); });
        options->addWidget(Fopt[i]);
        options->addWidget(Fval[i]);
        options->addSpacing(8);
    }
    Fval[1]->setMinimumWidth(140);
    options->addStretch();

    Command1 = new QPushButton(QStringLiteral("CheckCode"), this);
    Command2 = new QPushButton(QStringLiteral("OK"), this);
    Command2->setToolTip(QStringLiteral("カーソル位置にコードを貼り付けます。"));
    Command3 = new QPushButton(QStringLiteral("Close"), this);
    connect(Command1, &QPushButton::clicked, this, [this] { BuildTateCode(); });
    connect(Command2, &QPushButton::clicked, this, &tategakiform::Command2Click);
    connect(Command3, &QPushButton::clicked, this, &QWidget::hide);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(inputtext, 1);
    boxes->addWidget(dumytextbox, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);

    auto *all = new QVBoxLayout(this);
    all->addLayout(options);
    all->addLayout(boxes, 1);
    all->addLayout(buttons);
}

// Values are passed even for unticked options; the flag beside each one tells whether it is
// wanted.
Markup::TateInputs tategakiform::inputs() const
{
    Markup::TateInputs in;
    in.text = Markup::toCrLf(inputtext->toPlainText());
    in.size = Fopt[0]->isChecked();
    in.sizeValue = Fval[0]->currentText();
    in.face = Fopt[1]->isChecked();
    in.faceValue = Fval[1]->currentText();
    in.align = Fopt[2]->isChecked();
    in.alignValue = Fval[2]->currentText();
    return in;
}

QString tategakiform::BuildTateCode()
{
    // One snapshot serves both the notice and the composing, so both work on the same text.
    const Markup::TateInputs in = inputs();
    // The notice has only an OK button and cannot cancel: the code is composed either way.
    if (Markup::TateNeedsSizeNotice(in.text))
        m_ctx.dialogs->msgBox(this, QStringLiteral("注意！　縦書きにすると文字数*5～10 Byte程度ファイルサイズが増加します。"),
                              Dialogs::OkOnly);
    const QString code = Markup::BuildTateCode(in);
    QString shown = code;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    dumytextbox->setPlainText(shown);
    return code;
}

QString tategakiform::codeText() const
{
    // Includes any edits made by hand, with the breaks turned back to CR LF.
    return Markup::toCrLf(dumytextbox->toPlainText());
}

void tategakiform::Command2Click()
{
    // Only blanks are trimmed: a box holding code, even edited, goes in as is.
    QString t = dumytextbox->toPlainText();
    // The trimmed copy serves only the test below; the insertion reads the box again, so leading
    // and trailing blanks in real code survive. A box of three spaces counts as empty, one holding
    // a line break does not.
    while (t.startsWith(QLatin1Char(' ')))
        t.remove(0, 1);
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    if (t.isEmpty())
        BuildTateCode();
    if (SrcBox *box = target())
        box->replaceSel(codeText());
    // Hides even when there was no box to write to.
    hide();
}

// Accepting is enough to hide it, because WA_DeleteOnClose is not set on this window.
void tategakiform::closeEvent(QCloseEvent *e)
{
    // The close box only hides it.
    e->accept();
}
