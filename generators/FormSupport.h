#pragma once
// Small pieces that the generator dialogs share: key preview, clickable
// labels, outer geometry in twips and the editor they write into.
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <functional>

class Context;
class QKeyEvent;
class SrcBox;

// Lets a window see key presses before its controls: every key press aimed
// at a widget of window goes to handler first; handler returns true to
// consume it.
class KeyPreview : public QObject
{
public:
    KeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> handler);
protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
private:
    QWidget *m_window;
    std::function<bool(QKeyEvent *)> m_handler;
};

// A label that reports a click (press and release of the left button on it).
class PickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
};

// One-line number box: entering it selects from the caret to the length of
// its text, and it remembers nothing else.
class NumberBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumberBox(QWidget *parent = nullptr);
protected:
    void focusInEvent(QFocusEvent *e) override;
};

// Makes option buttons one exclusive group, whatever their parents (Qt's
// automatic grouping also reaches into nested frames).
class QAbstractButton;
void exclusive(QWidget *owner, const QList<QAbstractButton *> &buttons);

// Outer (frame) size of a top-level window in twips, and setting it; the
// frame is whatever the window manager adds (none before the first show).
double outerWidthTwips(const QWidget *w);
double outerHeightTwips(const QWidget *w);
void setOuterWidthTwips(QWidget *w, double twips);
void setOuterHeightTwips(QWidget *w, double twips);
int frameExtraWidth(const QWidget *w);
int frameExtraHeight(const QWidget *w);

// The main window (owner of the dialogs), its icon and its editor.
QWidget *generatorOwner(Context &ctx);
void takeMainIcon(Context &ctx, QWidget *w);
SrcBox *mainSrcBox(Context &ctx);
// Refreshes the preview when there is a main window.
void refreshPreview(Context &ctx);
