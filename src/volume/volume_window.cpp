#include "volume/volume_window.h"

#include "app/program.h"

namespace sonelka {

VolumeWindow::VolumeWindow(Program& program) : Form(program.forms(), kFormName()) {
  resize(120, 300);
}

}  // namespace sonelka
