/*
 * Keeps the words being edited beside a record of the file they came from, and moves them between
 * the two. loadIn decodes the file at CurrentTextPath into saved_ and announces the words with
 * textLoaded; edits come back through wordsChanged, which compares them with saved_.text to learn
 * whether anything is unsaved. A save has formToSave settle bytes and encoding, then replaces the
 * file, and only on success does saved_ take on what was written.
 */
#include "companion/companion_document.h"

#include <algorithm>

#include "companion/text_encoding_memory.h"
#include "companion/text_recovery.h"
#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/files/user_file.h"
#include "program/program.h"
#include "program/track_formats.h"

namespace sonelka {

namespace {

// Characters of the shortest track extension with its dot.
constexpr int kExtensionLength = 4;

bool onlySpaces(const QString& text) {
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' '; });
}

}  // namespace

CompanionDocument::CompanionDocument(Program& program, QObject* parent)
    : QObject(parent), program_(program) {}

QString CompanionDocument::fileName() const {
  return platform::displayPath(platform::fileNamePart(program_.CurrentTextPath));
}

bool CompanionDocument::canReopen() const {
  return !program_.CurrentTextPath.isEmpty() && fileIdentity_.exists && !unreadable_;
}

void CompanionDocument::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  emit captionChanged(caption_);
}

// Runs on each edit that leaves unsaved words. withModifiedMarker returns a marked caption as it
// was, so setCaption emits nothing after the first one.
void CompanionDocument::SetModifiedMarker() { setCaption(withModifiedMarker(caption_)); }

void CompanionDocument::ClearModifiedMarker() { setCaption(withoutModifiedMarker(caption_)); }

void CompanionDocument::startNewFile() {
  saved_ = CompanionText();
  fileIdentity_ = {};
  unreadable_ = false;
}

void CompanionDocument::showNoText(const QString& caption) {
  words_.clear();
  emit textLoaded(words_);
  setCaption(caption);
  program_.TextModified = false;
  startNewFile();
}

void CompanionDocument::LoadCompanionText() {
  loadIn(RememberedTextEncoding(program_, program_.CurrentTextPath));
}

void CompanionDocument::loadIn(std::optional<platform::TextEncoding> asked) {
  const QString name = fileName();
  const std::optional<platform::FileHead> file =
      platform::readUserFileHead(program_.CurrentTextPath, kCompanionTextHeadBytes);
  if (!file) {
    program_.TextTooLarge = false;
    showNoText(name + QStringLiteral("（読み込めません）"));
    // Raised after showNoText, which ends in startNewFile and so clears the flag. Raised before,
    // it would be lost, and SaveCompanionText would no longer refuse to write over the file.
    unreadable_ = true;
    return;
  }
  saved_ = companionTextFromFile(file->bytes, file->size, asked);
  fileIdentity_ = file->identity;
  unreadable_ = false;
  setCaption(name);
  program_.TextTooLarge = saved_.tooLarge;
  // words_ is set before the signal, so a window that hands the same words straight back finds
  // them equal in wordsChanged and nothing happens. Words handed back altered go into words_ and
  // may raise the flag and the marker, which is why both are cleared after the signal.
  words_ = saved_.text;
  emit textLoaded(words_);
  // The window may read back what it was given a little otherwise: that is the text.
  saved_.text = words_;
  ClearModifiedMarker();
  program_.TextModified = false;
}

void CompanionDocument::reopenIn(platform::TextEncoding encoding) {
  if (program_.TextModified &&
      program_.dialogs().messageBox(
          QStringLiteral("変更を破棄して、") + platform::encodingFamilyName(encoding) +
              QStringLiteral(" で開き直しますか"),
          platform::MsgButtons::YesNo, platform::MsgIcon::Question) != platform::MsgAnswer::Yes) {
    return;
  }
  RememberTextEncoding(program_, program_.CurrentTextPath, encoding);
  loadIn(encoding);
}

void CompanionDocument::wordsChanged(const QString& words) {
  if (words == words_) return;
  words_ = words;
  // Back to exactly the file's text (undone, say): nothing is left to save.
  if (words_ == saved_.text) {
    program_.TextModified = false;
    ClearModifiedMarker();
    return;
  }
  program_.TextModified = true;
  const QString& track = program_.CurrentWavePath;
  // A track without a text gets a path with its first words that are not just spaces:
  // /music/song.mp3 gives /music/song.TXT. This happens once, as the path is no longer empty on
  // the next edit, and the file itself is made by a save. TextTooLarge may still stand from an
  // earlier text, so it is lowered too.
  if (program_.CurrentTextPath.isEmpty() && track.size() >= kExtensionLength && !onlySpaces(words_)) {
    program_.TextTooLarge = false;
    program_.CurrentTextPath = trackBasePath(track) + QStringLiteral(".TXT");
    startNewFile();
  }
  SetModifiedMarker();
}

bool CompanionDocument::SaveCompanionText() {
  platform::Dialogs& dialogs = program_.dialogs();
  const QString& path = program_.CurrentTextPath;
  const QString shownPath = platform::displayPath(path);
  if (path.isEmpty()) {
    dialogs.messageBox(
        QStringLiteral("曲が読み込まれていないため、このテキストを保存するファイルがありません。"),
        platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return false;
  }
  if (unreadable_) {
    dialogs.messageBox(
        QStringLiteral("「") + shownPath + QStringLiteral("」は読み込めなかったため、上書きしません。"),
        platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return false;
  }
  // Nothing in saved_ changes until the file is written, so after a refusal or a failure another
  // try still starts from the file as last loaded or saved.
  const std::optional<SaveForm> form = formToSave();
  if (!form) return false;
  const QString failure = platform::replaceUserFile(path, form->bytes, fileIdentity_);
  if (!failure.isEmpty()) {
    dialogs.messageBox(
        QStringLiteral("「") + shownPath + QStringLiteral("」を保存できませんでした。\n") + failure,
        platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return false;
  }
  // Tells of a move to UTF-8 that formToSave made without a question; a user who agreed to it
  // there is not told again.
  if (form->encoding != saved_.encoding && !form->userAsked) {
    dialogs.messageBox(QStringLiteral("「") + platform::fileNamePart(shownPath) + QStringLiteral("」には ") +
                           platform::encodingName(saved_.encoding) +
                           QStringLiteral(" で書けない文字があるため、UTF-8 で保存しました。"),
                       platform::MsgButtons::Ok, platform::MsgIcon::Information);
  }
  // A text read in an encoding the user asked for is read in the one it now has.
  if (form->encoding != saved_.encoding && RememberedTextEncoding(program_, path))
    RememberTextEncoding(program_, path, form->encoding);
  // Comes after both comparisons above, which need the encoding the file had. From here on
  // wordsChanged measures edits against the words just written.
  saved_.encoding = form->encoding;
  saved_.text = words_;
  saved_.unchangedBytes = form->bytes;
  ClearModifiedMarker();
  return true;
}

std::optional<CompanionDocument::SaveForm> CompanionDocument::formToSave() {
  bool lossless = true;
  QByteArray bytes = bytesToSave(saved_, words_, saved_.encoding, &lossless);
  // UTF-8 is what the other encodings fall back to, so a loss there has nothing further to try.
  if (lossless || saved_.encoding == platform::TextEncoding::Utf8 ||
      saved_.encoding == platform::TextEncoding::Utf8WithBom) {
    return SaveForm{bytes, saved_.encoding, false};
  }
  const bool ask = platform::holdsKeptBytes(words_);
  if (ask) {
    // Bytes of another encoding cannot stand in a UTF-8 file; they go only on the user's word.
    const QString question = QStringLiteral("「") + fileName() + QStringLiteral("」には ") +
                             platform::encodingName(saved_.encoding) +
                             QStringLiteral(
                                 " で書けない文字があるため UTF-8 で保存しますが、読み取れなかったバイトは"
                                 " UTF-8 では残せません。それらを除いて保存しますか");
    if (program_.dialogs().messageBox(question, platform::MsgButtons::YesNo, platform::MsgIcon::Warning) !=
        platform::MsgAnswer::Yes) {
      return std::nullopt;
    }
    words_ = platform::withoutKeptBytes(words_);
    emit textRewritten(words_);
  }
  return SaveForm{bytesToSave(saved_, words_, platform::TextEncoding::Utf8), platform::TextEncoding::Utf8,
                  ask};
}

QByteArray CompanionDocument::bytesASaveWrites(const QString& content) const {
  bool lossless = true;
  const QByteArray bytes = bytesToSave(saved_, content, saved_.encoding, &lossless);
  // The same two attempts as formToSave, but without its question and without touching words_, so
  // a text that is only being considered can be measured too.
  return lossless ? bytes : bytesToSave(saved_, content, platform::TextEncoding::Utf8);
}

// Counts encoded bytes, not characters: 30000 kanji at three bytes each in UTF-8 make 90000 and
// are refused, while at two bytes each in another encoding they make 60000 and pass. Exactly 64512
// still passes, as companionTextFromFile calls a file too large only above that.
bool CompanionDocument::fitsTheLimit(const QString& edited, const QString& doing, const QString& refused) {
  // The next load would cut what passes the limit.
  if (bytesASaveWrites(edited).size() <= kCompanionTextLimit) return true;
  program_.dialogs().messageBox(doing + QStringLiteral("「") + fileName() + QStringLiteral("」が ") +
                                    QString::number(kCompanionTextLimit) +
                                    QStringLiteral(" バイトを超えるため、") + refused,
                                platform::MsgButtons::Ok, platform::MsgIcon::Warning);
  return false;
}

void CompanionDocument::saveOnRequest() {
  if (!program_.TextTooLarge && SaveCompanionText()) program_.TextModified = false;
}

void CompanionDocument::ConfirmSaveText() {
  // One question, one answer: what would ask while it is up waits (AfterSaveQuestion).
  if (program_.SaveQuestionOpen || !program_.TextModified) return;
  // Raised before the first box, so that a second call arriving while a box is up returns at the
  // test above.
  program_.SaveQuestionOpen = true;
  bool saved = false;
  if (program_.TextTooLarge) {
    if (!program_.Unattended)
      program_.dialogs().messageBox(QStringLiteral("「") + fileName() + QStringLiteral("」は ") +
                                        QString::number(kCompanionTextLimit) +
                                        QStringLiteral(" バイトを超えるため、変更を保存できません。"),
                                    platform::MsgButtons::Ok, platform::MsgIcon::Warning);
  } else {
    // A failed save asks again, so the words are only dropped on the user's own No.
    while (!program_.Unattended &&
           program_.dialogs().messageBox(QStringLiteral("保存しますか"), platform::MsgButtons::YesNo) ==
               platform::MsgAnswer::Yes) {
      if (SaveCompanionText()) {
        // Set before the box that reports success: if the desktop ends the program during that
        // box, words already saved get no recovery copy.
        saved = true;
        program_.dialogs().messageBox(QStringLiteral("保存しました"));
        break;
      }
    }
  }
  // Nobody can answer once the desktop ends the program, also when it does so while a
  // box is up: keep the words, and tell the user next time.
  if (program_.Unattended && !saved) KeepRecoveryCopy(program_, bytesASaveWrites(words_));
  // Falls after a No as well, so the same edits are not asked about twice. SaveQuestionOpen falls
  // before the signal, because AfterSaveQuestion tests it again when a waiting action's turn
  // comes.
  program_.TextModified = false;
  program_.SaveQuestionOpen = false;
  emit program_.companionSignals().saveQuestionAnswered();
}

}  // namespace sonelka
