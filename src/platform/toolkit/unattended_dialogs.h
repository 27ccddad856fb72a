#pragma once
// The boxes of a program nobody is sitting at (the desktop is ending it): each message
// goes to the standard error output, a question takes its default answer, an input box
// is cancelled, a beep is silent. Nothing waits for a user.

#include "platform/toolkit/dialogs.h"

namespace sonelka::platform {

class UnattendedDialogs : public Dialogs {
 public:
  MsgAnswer messageBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) override;
  QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
  void beep() override {}
};

}  // namespace sonelka::platform
