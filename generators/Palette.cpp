/*
 * Draws or loads the colour chart and turns mouse positions on it into colour numbers. PaletteBox
 * keeps the shown image in m_image, so colorAt reads the pixel under the pointer, and it only
 * signals hover, press and click; what these do is up to whoever connects to them.
 * dialogPalettePicture picks the chart for a dialog, trying the main window's first.
 */
#include "generators/Palette.h"

#include "core/Context.h"

#include <QDir>
#include <QMouseEvent>
#include <QPixmap>
#include <cmath>

namespace {
constexpr int kWidth = 128;
constexpr int kHeight = 77;
constexpr int kBlackRow = 19;   // end of the grey ramp (a quarter of 77)
constexpr int kHueRow = 50;     // full hues

// Fully bright hue for column x: red .. yellow .. green .. cyan .. blue ..
// magenta .. red across the width.
QColor hueAt(int x)
{
    // Dividing by kWidth - 1 puts 360 degrees exactly on column 127; fmod folds that to 0, so both
    // edges are the same red.
    const double h = double(x) / (kWidth - 1) * 360.0;
    return QColor::fromHsvF(std::fmod(h, 360.0) / 360.0, 1.0, 1.0);
}

int mix(int from, int to, double t)
{
    return int(std::lround(from + (to - from) * t));
}
}

QImage builtInPalettePicture()
{
    QImage img(kWidth, kHeight, QImage::Format_RGB888);
    for (int x = 0; x < kWidth; ++x) {
        const QColor hue = hueAt(x);
        // Neighbouring bands meet in the same colour: row 19 is black and row 50 the pure hue. Row
        // 10 of the grey ramp gives 255 - 255 * 10 / 19, rounded to 121.
        for (int y = 0; y < kHeight; ++y) {
            int r, g, b;
            if (y <= kBlackRow) {
                r = g = b = mix(255, 0, double(y) / kBlackRow);
            } else if (y <= kHueRow) {
                const double t = double(y - kBlackRow) / (kHueRow - kBlackRow);
                r = mix(0, hue.red(), t);
                g = mix(0, hue.green(), t);
                b = mix(0, hue.blue(), t);
            } else {
                const double t = double(y - kHueRow) / (kHeight - 1 - kHueRow);
                r = mix(hue.red(), 255, t);
                g = mix(hue.green(), 255, t);
                b = mix(hue.blue(), 255, t);
            }
            img.setPixelColor(x, y, QColor(r, g, b));
        }
    }
    return img;
}

QImage LoadPalettePicture(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &n : names) {
        if (n.toUpper() == QLatin1String("BASEPATERN.BMP")) {
            // A match that cannot be decoded does not end the search; another spelling of the name
            // may follow.
            QImage img(dir.filePath(n));
            if (!img.isNull())
                return img;
        }
    }
    return QImage();
}

std::optional<ColorNumber> paletteColorAt(const QImage &image, int x, int y)
{
    if (image.isNull() || !image.valid(x, y))
        return std::nullopt;
    return fromQColor(image.pixelColor(x, y));
}

// ---------------------------------------------------------------- PaletteBox

PaletteBox::PaletteBox(QWidget *parent)
    : QLabel(parent)
{
    // Without tracking, Qt sends moves only while a button is held, and plain hovering would
    // report nothing.
    setMouseTracking(true);
    // Top left with no margins makes box coordinates equal picture coordinates, which colorAt
    // relies on.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContentsMargins(0, 0, 0, 0);
    setCursor(Qt::CrossCursor);
    setPicture(builtInPalettePicture());
}

void PaletteBox::setPicture(const QImage &image)
{
    m_image = image;
    setPixmap(QPixmap::fromImage(image));
    setFixedSize(image.size());
}

std::optional<ColorNumber> PaletteBox::colorAt(const QPoint &pos) const
{
    return paletteColorAt(m_image, pos.x(), pos.y());
}

void PaletteBox::mouseMoveEvent(QMouseEvent *e)
{
    emit hovered(e->position().toPoint());
    QLabel::mouseMoveEvent(e);
}

void PaletteBox::mousePressEvent(QMouseEvent *e)
{
    emit pressed(e->button());
    // Accepting the press makes this box receive the matching release, even outside it.
    e->accept();
}

void PaletteBox::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

QImage dialogPalettePicture(Context &ctx)
{
    if (QWidget *main = ctx.mainWidget())
        if (auto *p = main->findChild<MainPalette *>())
            return p->picture();
    const QImage file = LoadPalettePicture(ctx.programFolder);
    return file.isNull() ? builtInPalettePicture() : file;
}

