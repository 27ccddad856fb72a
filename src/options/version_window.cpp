#include "options/version_window.h"

#include "app/program.h"

namespace sonelka {

VersionWindow::VersionWindow(Program& program) : Form(program.forms(), kFormName()) {
  setWindowTitle(QStringLiteral("Version"));
}

}  // namespace sonelka
