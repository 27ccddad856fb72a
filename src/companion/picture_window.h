#pragma once
// The companion picture window grpdsp. Closing it only hides it.

#include "platform/toolkit/form.h"

class QLabel;

namespace sonelka {

class Program;

class PictureWindow : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("grpdsp"); }
  explicit PictureWindow(Program& program);

  QLabel* Picture1;

 protected:
  void Form_Unload(bool& cancel) override;
};

}  // namespace sonelka
