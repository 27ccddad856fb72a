#pragma once
// Designed colours of a window or control, without a style sheet: a style sheet hands
// every paint and size query of the widget and of all its children to the style sheet
// style, also in a window that repaints once a second while a track plays.

class QColor;
class QWidget;

namespace sonelka::platform {

// The window's background is back; its children keep their own colours (a palette
// would hand back on to them).
void setBackColour(QWidget& window, const QColor& back);
// A control without children drawn on back, its text in fore, in every state (the style
// decides how much of the control it fills).
void setColours(QWidget& control, const QColor& back, const QColor& fore);

}  // namespace sonelka::platform
