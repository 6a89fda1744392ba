#pragma once
// The common dialogs: message boxes, file open/save, colour.
// Every call goes through one seam: tests queue answers with queue*(), and
// a queued answer is taken instead of showing the dialog. Each question that
// was asked is recorded in asked(), so tests can check what the user saw.
#include "platform/Color.h"
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

class Dialogs
{
public:
    enum Buttons { OkOnly, YesNo, YesNoCancel };
    enum Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

    virtual ~Dialogs() = default;

    // Title defaults to the program's title. The first button is the default
    // unless defaultAnswer names another; Escape answers Cancel only where
    // there is one (OK alone: OK). captions, when given, replace the
    // buttons' texts in order (Yes, No, Cancel); the answers stay the same.
    int msgBox(QWidget *parent, const QString &text, Buttons buttons,
               const QString &title = QString(), const QStringList &captions = {},
               Answer defaultAnswer = Answer(0));

    // Empty result: cancelled.
    QString openFile(QWidget *parent, const QString &filter, const QString &initialDir);
    QString saveFile(QWidget *parent, const QString &initialDir, const QString &fileName);

    // Shows the colour dialog starting at color and returns the colour that
    // the dialog holds when it closes; accepted says whether OK was pressed.
    ColorNumber chooseColor(QWidget *parent, ColorNumber color, bool *accepted = nullptr);

    // --- test seam ---
    void queueAnswer(int answer) { m_answers.enqueue(answer); }
    void queuePath(const QString &path) { m_answers.enqueue(path); }   // "" = cancel
    void queueColor(ColorNumber c, bool accepted = true)
    {
        m_answers.enqueue(QVariant::fromValue(QPair<quint32, bool>(c, accepted)));
    }
    bool hasQueued() const { return !m_answers.isEmpty(); }
    const QStringList &asked() const { return m_asked; }
    void clearAsked() { m_asked.clear(); }

    QString defaultTitle = QStringLiteral("Quillon");

protected:
    QQueue<QVariant> m_answers;
    QStringList m_asked;
};
