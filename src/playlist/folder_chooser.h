#pragma once
// The folder chooser DirInput. Its close box really unloads it.

#include "platform/toolkit/form.h"

namespace sonelka {

class Program;

class FolderChooser : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("DirInput"); }
  explicit FolderChooser(Program& program);
};

}  // namespace sonelka
