#pragma once
// Dialogs for the window tests: every box shown and every beep is recorded, and the
// answers to Yes/No boxes and input boxes come from queues the test fills (No and ""
// when empty).

#include <QList>
#include <QString>
#include <QStringList>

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

  QStringList texts() const;

  platform::MsgAnswer messageBox(const QString& text, platform::MsgButtons buttons,
                                 platform::MsgIcon icon, const QString& title) override;
  QString inputBox(const QString& prompt, const QString& title,
                   const QString& defaultText) override;
  void beep() override { ++beeps; }
};

}  // namespace sonelka::testing
