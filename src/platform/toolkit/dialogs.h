#pragma once
// Message and input boxes and the beep. The program asks through this interface so tests can
// script the answers and see every box shown.

#include <QString>

namespace sonelka::platform {

enum class MsgButtons { Ok, YesNo };  // Yes/No boxes default to No
enum class MsgIcon { None, Warning, Critical, Information, Question };
enum class MsgAnswer { Ok, Yes, No };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // An empty title means the program's title.
  virtual MsgAnswer messageBox(const QString& text, MsgButtons buttons = MsgButtons::Ok,
                               MsgIcon icon = MsgIcon::None, const QString& title = {}) = 0;
  // "" when the user cancels.
  virtual QString inputBox(const QString& prompt, const QString& title = {},
                           const QString& defaultText = {}) = 0;
  // The platform's warning sound, for a refused key.
  virtual void beep() = 0;

  // The desktop is ending the program: every box that is open closes as if its default
  // had been chosen (No, OK, cancel), and a box asked for later gives its default at once.
  virtual void closeForDesktop() {}
  // A box is open: the code that asked has not had its answer yet.
  virtual bool boxOpen() const { return false; }
};

}  // namespace sonelka::platform
