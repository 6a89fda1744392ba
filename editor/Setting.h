#pragma once
// Setting ("詳細"): the display settings dialog. Modeless, without an owner.
// The choices live in the preview labels until OK puts them into
// DisplayColors; every unload writes DisplayColors to section "color".
#include "platform/Color.h"

#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>

class Context;
struct FeatureWindows;
class QComboBox;
class QFrame;
class QPushButton;
class QTabBar;

// A label that reports left clicks and keeps them from its parent.
class SettingLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent *e) override;
};

class Setting : public QWidget
{
    Q_OBJECT
public:
    // Creates the dialog and runs its load steps from ctx.DisplayColors;
    // windows: where it is recorded while loaded.
    Setting(Context &ctx, FeatureWindows &windows);
    ~Setting() override;

    QTabBar *TabStrip1 = nullptr;
    QFrame *Frame1 = nullptr;
    QComboBox *Combo1 = nullptr;              // item: 0 背景色, 1 TAG, 2 Document, 3 brackets
    QComboBox *Combo2 = nullptr;              // font name
    SettingLabel *Label2 = nullptr;           // colour swatch
    std::array<SettingLabel *, 4> Label1{};   // preview box, tag, text, hidden bracket label
    QPushButton *Command1 = nullptr;          // OK
    QPushButton *Command2 = nullptr;          // Close

    void ItemSelect(int i);   // a click on an item of Combo1 or on Label1(i)
    void Combo2Click();       // a font picked from Combo2's list
    void Label2Click();       // the swatch: colour dialog; Cancel changes nothing
    void Command1Click();     // OK
    void Command2Click();     // Close

    // Colours as the labels show them.
    static ColorNumber backColor(const QWidget *w);
    static ColorNumber textColor(const QWidget *w);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void Unload();
    Context &m_ctx;
    FeatureWindows &m_windows;
    bool m_unloaded = false;
};

// Loads the dialog unless it is loaded (registering it in
// windows.settingWin), shows and activates it.
Setting *ShowSetting(Context &ctx, FeatureWindows &windows);
