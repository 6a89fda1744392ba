#pragma once
// The colour palette picture and the boxes that show it.
//
// PaletteBox is a label sized to its picture that reports the colour under
// the pointer; MainPalette is the main window's pic1, which copies the
// hovered colour to image1 and the clipboard and inserts it at the caret.
#include "platform/Color.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <optional>

class Context;
#include "platform/SrcBox.h"

// The built-in 128 x 77 palette: hue from left to right (red, yellow, green,
// cyan, blue, magenta, red); rows from the top white to black, black up to
// the full hues at row 50, then fading to white on the bottom row.
QImage builtInPalettePicture();

// "BASEPATERN.BMP" in folder (name compared without regard to case), or a
// null image when it is missing or unreadable.
QImage LoadPalettePicture(const QString &folder);

// The colour number at (x, y) of image; nothing when outside it.
std::optional<ColorNumber> paletteColorAt(const QImage &image, int x, int y);

class PaletteBox : public QLabel
{
    Q_OBJECT
public:
    explicit PaletteBox(QWidget *parent = nullptr);

    void setPicture(const QImage &image);   // resizes the box to the picture
    const QImage &picture() const { return m_image; }

    // The colour under a point of the box (box coordinates); nothing when
    // the point lies outside the picture.
    std::optional<ColorNumber> colorAt(const QPoint &pos) const;

signals:
    // Every movement over the box (box coordinates; see colorAt).
    void hovered(const QPoint &pos);
    void pressed(Qt::MouseButton button);
    void clicked();

protected:
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QImage m_image;
};

// The palette of a generator dialog: a copy of the main window's picture
// when there is a main window, else the built-in one (or the program
// folder's replacement).
QImage dialogPalettePicture(Context &ctx);

// The main window's palette pic1. Create it as a child of the widget that
// holds the editor; it places itself 120 and 600 twips from that widget's
// top-left corner, hidden.
class MainPalette : public PaletteBox
{
    Q_OBJECT
public:
    MainPalette(Context &ctx, QWidget *parent);

    // The colour indicator image1: its background becomes FFFFC0.
    void setIndicator(QLabel *image1);
    QLabel *indicator() const { return m_indicator; }

    // The editor that a click writes into; default: the main window's SrcBox.
    void setTarget(SrcBox *box) { m_target = box; }
    SrcBox *target() const;

    // Load step: replaces the built-in picture with BASEPATERN.BMP when the
    // program folder holds one.
    void LoadPalettePicture();

    // F4, mnColPic and a click on image1: shows the palette.
    void showPalette() { setVisible(true); }
    // Escape in the main window: hides it when shown; true if it was shown.
    bool hideIfVisible();

private:
    void onHover(const QPoint &pos);
    void onClick();

    Context &m_ctx;
    QPointer<QLabel> m_indicator;
    QPointer<SrcBox> m_target;
};
