#pragma once
// Shared by the SrcBox tests: a small page and the colours they format with.
#include "platform/SrcBox.h"

#include <QString>

namespace {
const QString kLines = QStringLiteral("ab\r\ncd\r\n\r\nef");   // length 12
const ColorNumber kRed = 0x0000FF;
const ColorNumber kBlue = 0xFF0000;
const ColorNumber kGreen = 0x00FF00;

// Reaches the protected mime hooks the way a paste or a drop does.
class TestBox : public SrcBox
{
public:
    using SrcBox::canInsertFromMimeData;
    using SrcBox::insertFromMimeData;
};

// Shown and focused, holding "ab" in blue MS UI Gothic, the caret between.
[[maybe_unused]] void showBlueAb(SrcBox &box)
{
    box.show();
    box.setFocus();
    box.setText(QStringLiteral("ab"));
    box.formatRange(0, 2, kBlue, QStringLiteral("MS UI Gothic"));
    box.setSelStart(1);
}
}
