#pragma once
// A user at the private X display (x_display.h): finds the program's windows by their
// titles and gives them real keys and clicks, through xdotool and the XTEST extension,
// so the program sees what a keyboard and a mouse would send. Window ids are X ids.

#include <QString>
#include <QStringList>

namespace sonelka::testing {

class XInput {
 public:
  // The ids of the visible windows whose title is exactly title.
  static QStringList windowsTitled(const QString& title);
  // The window's title; "" when it has none or is gone.
  static QString titleOf(const QString& window);
  // The first visible window titled exactly title within ms; "" when none comes.
  static QString waitForWindow(const QString& title, int ms);
  // The first visible window of the process pid within ms; "" when none comes.
  static QString waitForWindowOf(qint64 pid, int ms);
  // Raises and focuses the window, waiting until the window manager has done so.
  static bool activate(const QString& window);
  // Types text into the window that has the focus.
  static bool type(const QString& text);
  // Presses keys in the form "ctrl+s", "alt+F4", one after the other when separated by
  // blanks, on the window that has the focus.
  static bool key(const QString& keys);
  // Clicks (double-clicks) the left button at x, y inside the window.
  static bool click(const QString& window, int x, int y);
  static bool doubleClick(const QString& window, int x, int y);

 private:
  static bool run(const QStringList& arguments, QString* output = nullptr);
};

}  // namespace sonelka::testing
