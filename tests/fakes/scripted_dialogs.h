#pragma once
// Dialogs for the window tests: every box shown and every beep is recorded, and the
// answers to Yes/No boxes and input boxes come from queues the test fills (No and ""
// when empty). A test can act while a box is open (the desktop ending the program, say);
// once closed for the desktop every box gives its default.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/toolkit/dialogs.h"

namespace sonelka::testing {

struct ShownBox {
  QString text;
  platform::MsgButtons buttons;
  platform::MsgIcon icon;
  QString title;
};

class ScriptedDialogs : public platform::Dialogs {
 public:
  QList<ShownBox> shown;
  QList<platform::MsgAnswer> answers;
  QStringList inputs;
  int beeps = 0;
  // Runs inside the next box, as an event that comes while it is up; then cleared.
  std::function<void()> whileNextBoxOpen;
  bool closedForDesktop = false;

  QStringList texts() const;

  platform::MsgAnswer messageBox(const QString& text, platform::MsgButtons buttons, platform::MsgIcon icon,
                                 const QString& title) override;
  QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
  void beep() override { ++beeps; }
  void closeForDesktop() override { closedForDesktop = true; }
  bool boxOpen() const override { return open_ > 0; }

 private:
  // Runs whileNextBoxOpen as the box opened; false when the box now gives its default.
  bool attended();
  int open_ = 0;
};

}  // namespace sonelka::testing
