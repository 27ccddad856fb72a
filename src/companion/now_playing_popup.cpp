#include "companion/now_playing_popup.h"

#include "app/program.h"

namespace sonelka {

NowPlayingPopup::NowPlayingPopup(Program& program)
    : Form(program.forms(), kFormName(),
           Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
               Qt::WindowDoesNotAcceptFocus) {}

}  // namespace sonelka
