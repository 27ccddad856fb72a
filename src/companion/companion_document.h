#pragma once
// The current track's companion text as a document: its words, the file they were read
// from and how (encoding, line end, the bytes an unchanged save writes, which file the
// path named), the caption with its marker of unsaved changes, and the rules of saving:
// when to ask, what a save writes, and what it refuses so that no file is lost. It holds
// no widget: the text window shows it and tells it of every change of the words.
//
// The program-wide flags TextModified and TextTooLarge and the path CurrentTextPath are
// the program's; the document keeps them. UI thread only.

#include <QObject>
#include <QString>
#include <optional>

#include "companion/companion_text.h"
#include "platform/files/safe_file.h"
#include "platform/files/text_codec.h"

namespace sonelka {

class Program;

class CompanionDocument : public QObject {
  Q_OBJECT
 public:
  explicit CompanionDocument(Program& program, QObject* parent = nullptr);

  // Lines joined by '\n', as the window shows them.
  const QString& text() const { return words_; }
  const QString& caption() const { return caption_; }
  // The encoding a save writes (the file's, or UTF-8 once a save had to change it).
  platform::TextEncoding encoding() const { return saved_.encoding; }
  // A file was read and can be read again.
  bool canReopen() const;

  // Reads CurrentTextPath in the encoding remembered for it, else in the one its bytes
  // are in.
  void LoadCompanionText();
  // Reads the file again in encoding and remembers it for the file, after asking when
  // there are unsaved changes.
  void reopenIn(platform::TextEncoding encoding);
  // No text, under caption (a track without a companion text); the next save makes a
  // new file, UTF-8 with CR LF.
  void showNoText(const QString& caption);

  // The words are now words: typed, pasted, undone or set by the program. Words equal to
  // the last ones change nothing; words equal to the saved text leave nothing to save.
  void wordsChanged(const QString& words);

  // Writes the text to CurrentTextPath; false (after telling the user why) when it
  // could not be written. Leaves TextModified to the caller.
  bool SaveCompanionText();
  // Ctrl+S: saves unless the text is too large to; a saved text is no longer modified.
  void saveOnRequest();
  // Asks whether to save unsaved changes and saves; the caller asks only while the text
  // is on show. Unattended, the words go to a recovery copy instead.
  void ConfirmSaveText();

  // What a save of content writes when nobody can be asked: characters the file's
  // encoding cannot hold send it to UTF-8, bytes that could not be read kept.
  QByteArray bytesASaveWrites(const QString& content) const;
  // Whether the words edited would still load whole; when not, a box says so: doing
  // 「name」 passes the limit, so refused.
  bool fitsTheLimit(const QString& edited, const QString& doing, const QString& refused);

 signals:
  // The window shows text from its start; it belongs to the track open now.
  void textLoaded(const QString& text);
  // The document changed the words itself; the window keeps the caret where it can.
  void textRewritten(const QString& text);
  void captionChanged(const QString& caption);

 private:
  void loadIn(std::optional<platform::TextEncoding> asked);
  void setCaption(const QString& caption);
  void SetModifiedMarker();
  void ClearModifiedMarker();
  struct SaveForm {
    QByteArray bytes;
    platform::TextEncoding encoding;
    bool userAsked;  // the user agreed to a change of encoding
  };
  // What a save of the words writes, after asking when needed; nullopt when the user
  // would rather not save.
  std::optional<SaveForm> formToSave();
  // The companion file of a new text: UTF-8, CR LF.
  void startNewFile();
  QString fileName() const;

  Program& program_;
  // The words when their change was last acted upon.
  QString words_;
  QString caption_;
  // The file as loaded or last saved: the words then, the file's bytes, its encoding
  // and line end.
  CompanionText saved_;
  // What CurrentTextPath named at the load or the last save; a save replaces that file only.
  platform::FileIdentity fileIdentity_;
  // The file under CurrentTextPath could not be read; writing over it would lose it.
  bool unreadable_ = false;
};

}  // namespace sonelka
