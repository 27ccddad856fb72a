#pragma once
// A standard icon of a widget's style, looked up when it is first drawn or measured. The first standard icon
// reads the icon theme, which costs a window shown at start several milliseconds before anything of it can be
// painted.

#include <QIcon>
#include <QStyle>

namespace sonelka::platform {

QIcon styleIconWhenDrawn(const QWidget& widget, QStyle::StandardPixmap which);

}  // namespace sonelka::platform
