#pragma once
// A standard icon of a widget's style, looked up when it is first drawn or measured:
// the first standard icon reads the icon theme, milliseconds that a window shown at
// start would otherwise spend before it can paint.

#include <QIcon>
#include <QStyle>

namespace sonelka::platform {

QIcon styleIconWhenDrawn(const QWidget& widget, QStyle::StandardPixmap which);

}  // namespace sonelka::platform
