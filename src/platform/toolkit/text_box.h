#pragma once
// A single-line text box with the classic text-box rules: every character the user
// enters, whether typed, pasted or committed by an input method, is raised as KeyPress
// first and the handler may replace or drop it; Backspace and Enter are raised too. A
// typing limit holds what the user enters, not what the program sets. Caret and
// selection read as SelStart / SelLength.

#include <QLineEdit>

namespace sonelka::platform {

class TextBox : public QLineEdit {
  Q_OBJECT
 public:
  static constexpr int kBackspace = 8;
  static constexpr int kEnter = 13;

  explicit TextBox(QWidget* parent = nullptr);

  // The most characters the user may bring the text to; 0 for no limit. Text set by
  // the program is kept whole, also when it is longer.
  int MaxLength() const { return maxLength_; }
  void setMaxLengthForTyping(int length) { maxLength_ = length; }

  int SelStart() const;
  int SelLength() const;
  // Selects length characters from start; a length of 0 puts the caret at start.
  void setSel(int start, int length);

 signals:
  // keyAscii is the character's code (8 Backspace, 13 Enter); the handler may change
  // it: 0 drops the character, 8 acts as Backspace, any other code is entered instead.
  void KeyPress(int& keyAscii);
  // Focus moved to another control (not when the window merely lost activation).
  void LostFocus();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Raises KeyPress for each character and enters what it returns; stops at the first
  // character that is dropped or does not fit.
  void enterText(const QString& text);
  bool enterCharacter(char32_t character);
  void pasteFromClipboard();

  int maxLength_ = 0;
};

}  // namespace sonelka::platform
