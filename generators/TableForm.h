#pragma once
// "Inset Table": composes an empty table and inserts it into the editor.
// Modeless, owned by the main window; OK, Close and the close box unload it
// (storing its inputs), Escape only hides it.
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

// The message when a table is held to Markup::kMaxTableCells cells.
QString TableCutNotice(const Markup::TableShape &shape);

class TableForm : public QWidget
{
    Q_OBJECT
public:
    explicit TableForm(Context &ctx);
    ~TableForm() override;

    // The loaded dialog, created (hidden) when it is not loaded.
    static TableForm *instance(Context &ctx, FeatureWindows &windows);

    // The editor OK writes into; default: the main window's SrcBox.
    void setTarget(SrcBox *box) { m_target = box; }
    SrcBox *target() const;

    // --- controls ---
    std::array<NumberBox *, 4> Table{};        // rows, cols, border, width
    QGroupBox *Frame1 = nullptr;
    std::array<QRadioButton *, 2> OptionWidth{};
    QCheckBox *Check1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    std::array<PickLabel *, 2> ColorPic{};
    std::array<QLabel *, 2> Bcolor{};
    PaletteBox *Picture1 = nullptr;
    QCheckBox *DumyFrg = nullptr;
    std::array<QRadioButton *, 2> dumy1{};
    QPlainTextEdit *Text1 = nullptr;
    QPushButton *Command3 = nullptr;             // Check
    QPushButton *Command1 = nullptr;             // OK
    QPushButton *Command2 = nullptr;             // Close

    // The slot following the mouse over the palette: 0, 1 or -1 (none).
    int trackedSlot = -1;

    Markup::TableInputs inputs() const;
    // Composes the code into Text1; returns it (CR LF breaks). A table
    // held to the cell limit is told in a message (TableCutNotice).
    QString BuildTableCode();
    // The code box's text with CR LF breaks.
    QString codeText() const;
    void LoadTableSettings();
    void SaveTableSettings();

    void Command1Click();
    // Lifts a box whose leading number is below 1 to "1".
    void validateBox(int index);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void createControls();
    void Check1Click();
    void DumyFrgClick();
    void paletteMoved(const QPoint &pos);

    Context &m_ctx;
    QPointer<SrcBox> m_target;
};
