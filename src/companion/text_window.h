#pragma once
// The companion text window Txtlist: the view of the current track's text (its
// document), editable, under the document's caption. Closing it asks to save and only
// hides it.

#include <optional>

#include "companion/companion_document.h"
#include "companion/timed_line_follower.h"
#include "platform/toolkit/form.h"
#include "platform/toolkit/lit_text_edit.h"
#include "platform/toolkit/placement.h"

class QMenu;
namespace sonelka {

class Program;

class TextWindow : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("Txtlist"); }
  explicit TextWindow(Program& program);

  platform::LitTextEdit* text1;

  // The text box's text with '\n' line ends, exactly as typed.
  QString text() const;

  void LoadCompanionText() { document_->LoadCompanionText(); }
  // Asks only while the window is on show: the question waits until the user sees the text.
  void ConfirmSaveText();
  // An empty, unmodified text box under caption (a track without a companion text).
  void showNoText(const QString& caption) { document_->showNoText(caption); }

  // What the box shows and saves; its rules hold no widget.
  CompanionDocument& document() { return *document_; }

  // Lights up the line being sung of a timed text.
  TimedLineFollower& follower() { return *follower_; }

  // text1's context menu: the box's own entries, then 「文字コードを指定して開き直す」 with
  // an entry for each encoding the text can be read again in. The caller owns it.
  QMenu* createContextMenu();

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  void Form_Resize() override;
  void Form_Activate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The option font on text1. An empty name keeps the family; a size that is not a
  // usable whole number of points keeps the size.
  void Options_TextFontChanged();
  void text1_Change();
  void text1_ContextMenu(const QPoint& at);
  void mnuReopenIn_Click(platform::TextEncoding encoding) { document_->reopenIn(encoding); }
  // True when the key was acted upon and must not reach the text box.
  bool text1_KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void document_TextLoaded(const QString& text);
  void document_TextRewritten(const QString& text);
  void toggleSelectAll();
  // Ctrl+T, Ctrl+G and Ctrl+Shift+Left/Right of a timed text; a beep when they cannot act.
  void stampCaretLine();
  void playFromCaretLine();
  void nudgeTiming(qint64 earlierMs);
  // Beeps when there is no edit, refuses one that would pass the size limit, else applies it.
  void applyTimingEdit(const std::optional<TimedLineFollower::TimingEdit>& edit,
                       void (TimedLineFollower::*apply)(const TimedLineFollower::TimingEdit&),
                       const QString& doing, const QString& refused);

  Program& program_;
  CompanionDocument* document_;
  TimedLineFollower* follower_;
  double frameWidth_ = 0;
  double frameHeight_ = 0;
  bool selectAllOn_ = false;
  int savedAnchor_ = 0;
  int savedPosition_ = 0;
};

}  // namespace sonelka
