#include "companion/picture_window.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/program.h"

namespace sonelka {

PictureWindow::PictureWindow(Program& program) : Form(program.forms(), kFormName()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Picture1 = new QLabel(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  layout->addWidget(Picture1);
  resize(320, 240);
}

void PictureWindow::Form_Unload(bool& cancel) { cancel = true; }

}  // namespace sonelka
