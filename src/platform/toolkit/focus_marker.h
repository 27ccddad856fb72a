#pragma once
// A ring around a control while it has the keyboard focus, for controls the style draws
// no focus for (scroll bars).

class QWidget;

namespace sonelka::platform {

// Marks control's keyboard focus from now on; the marker lives as long as control.
void markKeyboardFocus(QWidget* control);

}  // namespace sonelka::platform
