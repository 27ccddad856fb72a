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
};

}  // namespace sonelka::platform
