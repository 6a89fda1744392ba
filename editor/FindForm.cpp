#include "editor/FindForm.h"

#include "core/Context.h"
#include "core/FeatureWindows.h"
#include "core/MainHost.h"
#include "platform/SrcBox.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QRect twipsRect(double x, double y, double w, double h)
{
    return QRect(Twips::toPxX(x), Twips::toPxY(y), Twips::toPxX(w), Twips::toPxY(h));
}

} // namespace

FindForm::FindForm(Context &ctx, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FindForm"));
    setWindowTitle(QStringLiteral("検索"));
    setModal(false);
    setFont(QFont(QStringLiteral("MS UI Gothic"), 9));
    // The outer size is 5370 x 1935 twips; this is its client area.
    setFixedSize(Twips::toPxX(5250), Twips::toPxY(1545));

    Label1 = new QLabel(QStringLiteral("検索する文字列"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(120, 60, 3780, 240));

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // The history is kept by the search step itself, in order of entry.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setDuplicatesEnabled(true);
    // The completer ignores case by default, and the combo box then swaps
    // typed "ABC" for a listed "abc" when editing ends: a case-sensitive
    // search for "ABC" would be impossible.
    Combo1->completer()->setCaseSensitivity(Qt::CaseSensitive);
    Combo1->setGeometry(twipsRect(120, 300, 3780, 330));
    Label1->setBuddy(Combo1);

    Label2 = new QLabel(QStringLiteral("置換する文字列"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twipsRect(120, 690, 3780, 240));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(120, 930, 3780, 330));
    Label2->setBuddy(Text1);

    Check1 = new QCheckBox(QStringLiteral("大文字と小文字を区別する"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(twipsRect(120, 1290, 3780, 255));

    auto button = [this](const char *name, const QString &caption, double top) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(twipsRect(4080, top, 1050, 375));
        return b;
    };
    Command1 = button("Command1", QStringLiteral("検索"), 180);
    Command2 = button("Command2", QStringLiteral("置換"), 630);
    Command3 = button("Command3", QStringLiteral("CLOSE"), 1080);
    Command1->setDefault(true);
    Command1->setEnabled(false);
    Command2->setEnabled(false);

    // Once enabled, the search button stays enabled; an empty field makes it
    // do nothing instead.
    connect(Combo1, &QComboBox::editTextChanged, this, [this](const QString &t) {
        if (!t.isEmpty())
            Command1->setEnabled(true);
    });
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString &t) { Command2->setEnabled(!t.isEmpty()); });
    connect(Command1, &QPushButton::clicked, this, &FindForm::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &FindForm::Command2Click);
    connect(Command3, &QPushButton::clicked, this, &FindForm::Command3Click);
}

SrcBox *FindForm::editor() const
{
    MainHost *main = m_ctx.mainHost();
    return main ? main->editor() : nullptr;
}

void FindForm::txtserch(const QString &serSTR)
{
    SrcBox *box = editor();
    if (!box || serSTR.isEmpty())
        return;
    const bool matchCase = Check1->isChecked();
    // From the end of the current match (or the caret), so an adjacent match
    // is the next one; after the last match, from the start again.
    const int from = box->selStart() + box->selLength();
    if (box->find(serSTR, from, matchCase) < 0 && from > 0)
        box->find(serSTR, 0, matchCase);
}

void FindForm::Command1Click()
{
    SrcBox *box = editor();
    const QString t = Combo1->currentText();
    if (t.isEmpty() || !box)
        return;
    if (Combo1->findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        Combo1->addItem(t);
        // Adding to an empty list makes the new row current; keep the field.
        Combo1->setEditText(t);
    }
    txtserch(t);
}

void FindForm::Command2Click()
{
    SrcBox *box = editor();
    if (!box)
        return;
    box->replaceSel(Text1->text());
    // The caret now stands after the replacement: on to the next match.
    txtserch(Combo1->currentText());
}

void FindForm::Command3Click()
{
    hide();
}

void FindForm::keyPressEvent(QKeyEvent *e)
{
    // No Cancel button: Escape does not close the dialog.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void FindForm::closeEvent(QCloseEvent *e)
{
    // The close box only hides: the history stays for the run.
    hide();
    e->ignore();
}

FindForm *ShowFindForm(Context &ctx, FeatureWindows &windows)
{
    if (!windows.findFormWin)
        windows.findFormWin = new FindForm(ctx, ctx.mainWidget());
    FindForm *f = windows.findFormWin;
    f->show();
    f->raise();
    f->activateWindow();
    return f;
}
