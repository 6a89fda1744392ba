/*
 * Asks the user for an answer, a file or a colour through modal Qt dialogs. Each call notes its
 * question in m_asked and, if m_answers holds a prepared answer, returns that without showing a
 * window. Answers are taken from the front of the queue, so their order and types must match the
 * calls. Otherwise a dialog is built on the stack, run with exec() and its outcome returned as a
 * plain value. Message boxes also get event filters that keep them in front and, for Yes/No, keep
 * them open until answered.
 */
#include "platform/Dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QApplication>
#include <QTimer>

namespace {

class EscapeEater : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
            return true;
        if (e->type() == QEvent::Close) {
            // Returning true keeps the event from the box, but a close event starts out accepted,
            // so it must also be ignored for the close to be refused.
            e->ignore();
            return true;
        }
        return false;
    }
};

// A question must stay in sight: another of our windows that appears while
// it waits (the preview, once its page has loaded) would cover it.
class KeepOnTop : public QObject
{
public:
    // The filter sits on the application because the window that appears can be any of its
    // widgets; it stays active for the lifetime of this object.
    explicit KeepOnTop(QWidget *box) : m_box(box) { qApp->installEventFilter(this); }
    ~KeepOnTop() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o != m_box && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow()) {
            QPointer<QWidget> box = m_box;
            // Qt delivers Show before the new window is on screen, so raising the box at once
            // would come too early. The zero timer waits for the event loop, and by then the box
            // may be hidden or gone, hence the check.
            QTimer::singleShot(0, m_box, [box] {
                if (box && box->isVisible()) {
                    box->raise();
                    box->activateWindow();
                }
            });
        }
        // Show events are only watched, never held back.
        return false;
    }

private:
    QWidget *m_box;
};

} // namespace

int Dialogs::msgBox(QWidget *parent, const QString &text, Buttons buttons, const QString &title,
                    const QStringList &captions, Answer defaultAnswer)
{
    m_asked << text;
    // The queued number is returned as it is, without a check that the box would offer that
    // button.
    if (!m_answers.isEmpty())
        return m_answers.dequeue().toInt();

    QMessageBox box(parent);
    box.setWindowTitle(title.isEmpty() ? defaultTitle : title);
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    switch (buttons) {
    case OkOnly:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    // Captions go to buttons by position: Yes, No, Cancel, or Ok first in an OkOnly box. A caption
    // whose button is absent is skipped, because button() then gives null.
    const QMessageBox::StandardButton order[] = {buttons == OkOnly ? QMessageBox::Ok : QMessageBox::Yes,
                                                 QMessageBox::No, QMessageBox::Cancel};
    for (int i = 0; i < captions.size() && i < 3; ++i)
        if (QAbstractButton *b = box.button(order[i]))
            b->setText(captions[i]);
    if (defaultAnswer == No)
        box.setDefaultButton(QMessageBox::No);
    else if (defaultAnswer == Cancel && buttons == YesNoCancel)
        box.setDefaultButton(QMessageBox::Cancel);
    // Without a Cancel button neither Escape nor the close box answers: only
    // Yes or No does (QMessageBox would take No for them).
    EscapeEater eater;
    if (buttons == YesNo)
        box.installEventFilter(&eater);
    // Declared after box, so it is destroyed first and its filter is removed while the box still
    // exists.
    KeepOnTop onTop(&box);
    const int r = box.exec();
    // Qt's button codes become the class's own answers; a result other than Yes, No or Ok counts
    // as Cancel.
    switch (r) {
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    case QMessageBox::Ok: return Ok;
    default: return Cancel;
    }
}

QString Dialogs::openFile(QWidget *parent, const QString &filter, const QString &initialDir)
{
    m_asked << QStringLiteral("open:") + filter;
    if (!m_answers.isEmpty())
        return m_answers.dequeue().toString();
    QString qtFilter = filter;
    // "Htm|*.Htm;*.Html" -> "Htm (*.Htm *.Html)"
    const int bar = filter.indexOf(QLatin1Char('|'));
    // In the example the bar is at 3, so left(3) gives the name "Htm" and mid(4) the patterns,
    // whose semicolon becomes a blank. Only the first bar splits, and a filter without one is
    // passed on unchanged.
    if (bar >= 0) {
        QString pats = filter.mid(bar + 1);
        pats.replace(QLatin1Char(';'), QLatin1Char(' '));
        qtFilter = filter.left(bar) + QStringLiteral(" (") + pats + QLatin1Char(')');
    }
    QFileDialog dlg(parent, QString(), initialDir, qtFilter);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // Cancelling gives an empty string, which callers must tell apart from a path.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

QString Dialogs::saveFile(QWidget *parent, const QString &initialDir, const QString &fileName)
{
    m_asked << QStringLiteral("save:") + fileName;
    if (!m_answers.isEmpty())
        return m_answers.dequeue().toString();
    QFileDialog dlg(parent, QString(), initialDir);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // The program asks its own overwrite question.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Proposes fileName in the dialog; the user can still change it. An existing file's path comes
    // back without any question, so the caller must ask before writing over it.
    dlg.selectFile(fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

ColorNumber Dialogs::chooseColor(QWidget *parent, ColorNumber color, bool *accepted)
{
    m_asked << QStringLiteral("color");
    if (!m_answers.isEmpty()) {
        // The queued value must hold exactly this pair type, colour then accepted; another type
        // that cannot convert yields 0 and false.
        const auto p = m_answers.dequeue().value<QPair<quint32, bool>>();
        if (accepted)
            *accepted = p.second;
        return p.first;
    }
    QColorDialog dlg(toQColor(color), parent);
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (accepted)
        *accepted = ok;
    // After a cancel this is still the dialog's current colour, not necessarily the one passed in,
    // so only accepted tells whether to use it.
    return fromQColor(dlg.currentColor());
}
