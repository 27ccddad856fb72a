#pragma once
// The version window frmAbout: the program's title, version and description. Loaded
// afresh each time it is opened, shown modal, unloaded when closed.

#include "platform/toolkit/form.h"

class QLabel;
class QPushButton;

namespace sonelka {

class Program;

class VersionWindow : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("frmAbout"); }
  explicit VersionWindow(Program& program);

  QLabel* lblTitle;
  QLabel* lblVersion;
  QLabel* lblDescription;
  QPushButton* cmdOK;

 protected:
  void Form_Load() override;

 private:
  void cmdOK_Click();
};

}  // namespace sonelka
