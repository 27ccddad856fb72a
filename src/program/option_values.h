#pragma once
// The values of the options that are more than yes or no, as the program passes them
// around (see program/options.h).

namespace sonelka {

enum class VolumeMode { None = 0, Master = -1, Wave = -2 };

enum class PopupPosition {
  LeftTop,
  CenterTop,
  RightTop,
  Left,
  Center,
  Right,
  LeftUnder,
  CenterUnder,
  RightUnder
};

}  // namespace sonelka
