#pragma once
// SPIN_CONTROL: turns a text box into a field for whole numbers written "#,##0". A key
// filter lets only digits and Backspace through, keeps a number from gaining leading
// zeros and refuses keys that would make the formatted number longer than the box's
// MaxLength; ▲/▼ step the number within what MaxLength can show; leaving the box
// reformats it. Keeps no state of its own.

namespace sonelka {

namespace platform {
class Dialogs;
class TextBox;
}  // namespace platform

class SPIN_CONTROL {
 public:
  explicit SPIN_CONTROL(platform::Dialogs& dialogs) : dialogs_(dialogs) {}

  void SpinUp(platform::TextBox& box, int step);
  void SpinDown(platform::TextBox& box, int step);
  // The code box is to receive instead of key (0 drops it); may change box's selection.
  // Full-width digits count as digits.
  int FilterNumericKey(platform::TextBox& box, int key);
  void NormalizeNumericText(platform::TextBox& box);

 private:
  platform::Dialogs& dialogs_;
};

}  // namespace sonelka
