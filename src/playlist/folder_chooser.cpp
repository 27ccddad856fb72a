#include "playlist/folder_chooser.h"

#include "app/program.h"

namespace sonelka {

FolderChooser::FolderChooser(Program& program) : Form(program.forms(), kFormName()) {
  resize(400, 300);
}

}  // namespace sonelka
