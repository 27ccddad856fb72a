#pragma once
// The version window frmAbout.

#include "platform/toolkit/form.h"

namespace sonelka {

class Program;

class VersionWindow : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("frmAbout"); }
  explicit VersionWindow(Program& program);
};

}  // namespace sonelka
