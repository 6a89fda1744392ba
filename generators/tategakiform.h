#pragma once
// "縦書き": turns text into a table that shows it written vertically.
// Modeless without an owner; OK and Close only hide it, so its input,
// options and code stay until the program ends.
#include "generators/MarkupCode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <array>

class Context;
struct FeatureWindows;
class SrcBox;

class tategakiform : public QWidget
{
    Q_OBJECT
public:
    explicit tategakiform(Context &ctx);
    ~tategakiform() override;

    static tategakiform *instance(Context &ctx, FeatureWindows &windows);

    void setTarget(SrcBox *box) { m_target = box; }
    SrcBox *target() const;

    QPlainTextEdit *inputtext = nullptr;
    QPlainTextEdit *dumytextbox = nullptr;
    std::array<QCheckBox *, 3> Fopt{};
    std::array<QComboBox *, 3> Fval{};
    QPushButton *Command1 = nullptr;     // CheckCode
    QPushButton *Command2 = nullptr;     // OK
    QPushButton *Command3 = nullptr;     // Close

    Markup::TateInputs inputs() const;
    // Composes the code into the code box (with the size notice for long
    // input); returns it.
    QString BuildTateCode();
    QString codeText() const;            // the code box, CR LF breaks
    void Command2Click();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void createControls();

    Context &m_ctx;
    QPointer<SrcBox> m_target;
};
