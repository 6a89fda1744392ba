#pragma once
// "囲み枠": composes a one-cell table framing a block of text. A sizeable
// tool window owned by the main window; OK, Close and the close box unload
// it (storing its placement), Escape only hides it.
#include "generators/FormSupport.h"
#include "generators/MarkupCode.h"
#include "generators/Palette.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <array>

class Context;
struct FeatureWindows;
class SrcBox;

class WAKUform : public QWidget
{
    Q_OBJECT
public:
    explicit WAKUform(Context &ctx);
    ~WAKUform() override;

    static WAKUform *instance(Context &ctx, FeatureWindows &windows);

    void setTarget(SrcBox *box) { m_target = box; }
    SrcBox *target() const;

    // --- controls (Table(0) and Table(1) do not exist) ---
    QGroupBox *Frame1 = nullptr;
    std::array<QLineEdit *, 4> Table{};
    std::array<QRadioButton *, 2> OptionWidth{};
    QGroupBox *Frame2 = nullptr;
    std::array<QRadioButton *, 2> Option1{};
    std::array<PickLabel *, 3> ColorPic{};
    std::array<QLabel *, 3> Bcolor{};
    QCheckBox *Check1 = nullptr;
    PaletteBox *Picture1 = nullptr;
    QCheckBox *Check2 = nullptr;
    QCheckBox *DumyFrg = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QPushButton *Command3 = nullptr;     // Check
    QPushButton *Command1 = nullptr;     // OK
    QPushButton *Command2 = nullptr;     // Close

    int trackedSlot = -1;                // 0..2 or -1

    Markup::FrameInputs inputs() const;
    QString BuildFrameCode();
    QString codeText() const;
    void Command1Click();

    // The stored placement, then 9330 x 2640 twips unless the width is
    // exactly 9330.
    void applyPlacement();

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void createControls();
    void paletteMoved(const QPoint &pos);

    Context &m_ctx;
    QPointer<SrcBox> m_target;
    QSize m_outerPx;       // outer size chosen before the frame was known
};
