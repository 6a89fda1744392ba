#pragma once
// "Font Style": wraps the editor's selection in FONT, BLINK, MARQUEE, B, I,
// U and S tags, with a one-step undo. Loaded at start-up hidden and kept
// for the whole run; HIDE, Enter and Escape hide it, the close box
// discards it.
#include "generators/FormSupport.h"
#include "generators/MarkupCode.h"
#include "generators/Palette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <array>

class Context;
struct FeatureWindows;
class SrcBox;

class FontForm : public QWidget
{
    Q_OBJECT
public:
    explicit FontForm(Context &ctx);
    ~FontForm() override;

    // The loaded dialog, created hidden when it is not loaded.
    static FontForm *instance(Context &ctx, FeatureWindows &windows);

    void setTarget(SrcBox *box) { m_target = box; }
    SrcBox *target() const;

    // --- controls ---
    std::array<QCheckBox *, 2> Fopt{};
    std::array<QComboBox *, 2> Fval{};
    QCheckBox *Fcolor = nullptr;
    PickLabel *ColorLabel = nullptr;
    PaletteBox *Picture1 = nullptr;      // a small palette window under ColorLabel
    QCheckBox *Fblink = nullptr;
    QCheckBox *Fmarq = nullptr;
    std::array<QToolButton *, 4> Fstyle{};
    std::array<bool, 4> FstyleState{};   // the toggles' truth values
    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    QPushButton *Command1 = nullptr;     // Paste
    QPushButton *Command3 = nullptr;     // UnDo
    QPushButton *Command2 = nullptr;     // HIDE
    PickLabel *Label1 = nullptr;         // ↓↓
    PickLabel *Label2 = nullptr;         // ↑↑

    // --- undo backup ---
    QString bkSrc;
    qint32 bkSrcSS = 0;
    qint32 bkSrcSL = 0;

    Markup::FontInputs inputs() const;
    void BuildFontCode();
    void FstyleClick(int index);
    void Command1Click();                // Paste
    void Command3Click();                // UnDo
    // Called on every change of the editor's text: disables "UnDo".
    void K7QSrcValdt();
    void Label1Click();                  // tall layout
    void Label2Click();                  // short layout

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void createControls();
    void applySizeRule();
    void showPalette();
    void paletteMoved(const QPoint &pos);
    void paintToggle(int index);

    Context &m_ctx;
    QPointer<SrcBox> m_target;
    bool m_shownOnce = false;
};
