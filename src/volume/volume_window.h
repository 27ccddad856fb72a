#pragma once
// The volume window frmVolCtrl.

#include "platform/toolkit/form.h"

namespace sonelka {

class Program;

class VolumeWindow : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("frmVolCtrl"); }
  explicit VolumeWindow(Program& program);
};

}  // namespace sonelka
