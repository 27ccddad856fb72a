#pragma once
// What screen readers are told of the program's windows and combo boxes, where Qt's own
// answer falls short:
// - a window is a frame named by its accessible name, else its caption, and a window
//   that shows without taking the focus (the popup) is a notification;
// - a combo box is named by its accessible name, not by its value (Qt names combo boxes
//   by their value on Linux), and its value is its current text;
// - a scroll bar given a spoken scale reads in it (spoken_value.h).

namespace sonelka::platform {

// Installs the interfaces once; every Form does it when it is made.
void installAccessibleWidgets();

}  // namespace sonelka::platform
