#pragma once
#include "platform/toolkit/dialogs.h"

namespace sonelka::platform {

// Real boxes: QMessageBox and QInputDialog, modal to the whole program; the beep is
// QApplication::beep.
class QtDialogs : public Dialogs {
 public:
  MsgAnswer messageBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                       const QString& title) override;
  QString inputBox(const QString& prompt, const QString& title,
                   const QString& defaultText) override;
  void beep() override;
};

}  // namespace sonelka::platform
