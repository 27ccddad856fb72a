/*
 * Stands in for the message and input boxes so that a window test runs without a user. A call
 * first records its box, then runs the event the test has queued, and then picks the answer.
 */
#include "fakes/scripted_dialogs.h"

#include <utility>

namespace sonelka::testing {

QStringList ScriptedDialogs::texts() const {
  QStringList all;
  for (const ShownBox& box : shown) all << box.text;
  return all;
}

bool ScriptedDialogs::attended() {
  if (whileNextBoxOpen) {
    // The hook is emptied before it runs, so a box opened from inside the event does not run it
    // again.
    const std::function<void()> event = std::exchange(whileNextBoxOpen, nullptr);
    ++open_;
    event();
    --open_;
  }
  return !closedForDesktop;
}

platform::MsgAnswer ScriptedDialogs::messageBox(const QString& text, platform::MsgButtons buttons,
                                                platform::MsgIcon icon, const QString& title) {
  shown.append(ShownBox{text, buttons, icon, title});
  const bool answered = attended();
  // An Ok box leaves the answer queue untouched.
  if (buttons == platform::MsgButtons::Ok) return platform::MsgAnswer::Ok;
  if (!answered) return platform::MsgAnswer::No;
  return answers.isEmpty() ? platform::MsgAnswer::No : answers.takeFirst();
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString&, const QString&) {
  shown.append(ShownBox{prompt, platform::MsgButtons::Ok, platform::MsgIcon::None, {}});
  if (!attended()) return {};
  return inputs.isEmpty() ? QString() : inputs.takeFirst();
}

}  // namespace sonelka::testing
