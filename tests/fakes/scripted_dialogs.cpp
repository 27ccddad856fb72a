#include "fakes/scripted_dialogs.h"

namespace sonelka::testing {

QStringList ScriptedDialogs::texts() const {
  QStringList all;
  for (const ShownBox& box : shown) all << box.text;
  return all;
}

platform::MsgAnswer ScriptedDialogs::messageBox(const QString& text, platform::MsgButtons buttons,
                                                platform::MsgIcon icon, const QString& title) {
  shown.append(ShownBox{text, buttons, icon, title});
  if (buttons == platform::MsgButtons::Ok) return platform::MsgAnswer::Ok;
  return answers.isEmpty() ? platform::MsgAnswer::No : answers.takeFirst();
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString&, const QString&) {
  shown.append(ShownBox{prompt, platform::MsgButtons::Ok, platform::MsgIcon::None, {}});
  return inputs.isEmpty() ? QString() : inputs.takeFirst();
}

}  // namespace sonelka::testing
