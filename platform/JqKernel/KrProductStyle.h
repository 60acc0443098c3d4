#pragma once
// The kernel's product look: the product colours by role and the switch of
// the dark dialog style.
#include <QColor>

namespace KrProductStyle {
// Colour roles of the product palette (0 to 9). Role 7 is the text colour on
// dark backgrounds, role 8 on light ones. Other roles answer an invalid colour.
QColor GetQuorelColor(int role);

// Whether dialogs use the dark style; off until set.
bool IsDarkStyleDialogUsed();
void SetDarkStyleDialogUsed(bool used);
} // namespace KrProductStyle
