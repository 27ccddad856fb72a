#pragma once
// The companion text window Txtlist: the current track's text, editable, with a caption
// marker for unsaved changes. Closing it asks to save and only hides it.

#include <optional>

#include "companion/companion_text.h"
#include "companion/timed_line_follower.h"
#include "platform/files/safe_file.h"
#include "platform/toolkit/form.h"
#include "platform/toolkit/placement.h"

class QMenu;
class QPlainTextEdit;

namespace sonelka {

class Program;

class TextWindow : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("Txtlist"); }
  explicit TextWindow(Program& program);

  QPlainTextEdit* text1;

  // The text box's text with '\n' line ends, exactly as typed.
  QString text() const;

  void LoadCompanionText();
  // Writes the text to CurrentTextPath; false (after telling the user why) when it
  // could not be written.
  bool SaveCompanionText();
  void ConfirmSaveText();
  // An empty, unmodified text box under caption (a track without a companion text).
  void showNoText(const QString& caption);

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
  // Reads the file again in encoding and remembers it for the file, after asking when
  // there are unsaved changes.
  void mnuReopenIn_Click(platform::TextEncoding encoding);
  void loadCompanionTextIn(std::optional<platform::TextEncoding> asked);
  // True when the key was acted upon and must not reach the text box.
  bool text1_KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void SetModifiedMarker();
  void ClearModifiedMarker();
  void toggleSelectAll();
  // Ctrl+T, Ctrl+G and Ctrl+Shift+Left/Right of a timed text; a beep when they cannot act.
  void stampCaretLine();
  void playFromCaretLine();
  void nudgeTiming(qint64 earlierMs);
  // Whether the text with edit fits the size limit; when not, a box says so: doing
  // 「name」 passes the limit, so refused.
  // Beeps when there is no edit, refuses one that would pass the size limit, else applies it.
  void applyTimingEdit(const std::optional<TimedLineFollower::TimingEdit>& edit,
                       void (TimedLineFollower::*apply)(const TimedLineFollower::TimingEdit&),
                       const QString& doing, const QString& refused);
  bool fitsTheLimit(const TimedLineFollower::TimingEdit& edit, const QString& doing, const QString& refused);
  void putText(const QString& text);
  struct SaveForm {
    QByteArray bytes;
    platform::TextEncoding encoding;
    bool userAsked;  // the user agreed to a change of encoding
  };
  // What a save of content writes, after asking when needed; nullopt when the user would
  // rather not save.
  std::optional<SaveForm> formToSave(const QString& content);
  // What a save of content writes when nobody can be asked: characters the file's
  // encoding cannot hold send it to UTF-8, bytes that could not be read kept.
  QByteArray bytesASaveWrites(const QString& content) const;
  // The companion file of a new text: UTF-8, CR LF.
  void startNewFile();

  Program& program_;
  TimedLineFollower* follower_;
  double frameWidth_ = 0;
  double frameHeight_ = 0;
  bool selectAllOn_ = false;
  int savedAnchor_ = 0;
  int savedPosition_ = 0;
  // The file as loaded or last saved: the box's text then, the file's bytes, its encoding
  // and line end.
  CompanionText saved_;
  // The box's text when its change was last acted upon.
  QString wordsAtLastChange_;
  // What CurrentTextPath named at the load or the last save; a save replaces that file only.
  platform::FileIdentity fileIdentity_;
  // The file under CurrentTextPath could not be read; writing over it would lose it.
  bool unreadable_ = false;
};

}  // namespace sonelka
