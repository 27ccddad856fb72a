/*
 * Looks beside the track for its text and picture and has their windows show what it finds. Each
 * search tries the extensions in turn, ignoring letter case, and puts the result in the program's
 * current path; the window loads from that path, so it must be set first. Callers can also have
 * unsaved words asked about here, and put off work until that question is answered.
 */
#include "companion/companion_lookup.h"

#include "companion/now_playing_popup.h"
#include "companion/picture_window.h"
#include "companion/text_window.h"
#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "program/program.h"

namespace sonelka {

namespace {

// The file of exactly this name, else the first in sorted order of the files whose
// names differ from it only in letter case; folders are no companions.
QString existingFileIgnoringCase(const QString& path) {
  if (platform::isFile(path)) return path;
  // Without a slash the index is -1: folder is then empty and name the whole path, and the result
  // stays relative.
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString folder = path.left(slash + 1);
  const QString name = path.mid(slash + 1);
  // The name as a wildcard finds a superset when it holds "*" or "?"; equality decides.
  const std::optional<QStringList> candidates =
      platform::listFiles(folder.isEmpty() ? QStringLiteral(".") : folder, name);
  if (!candidates) return {};
  QString best;
  for (const QString& candidate : *candidates) {
    // With Song.txt and song.txt both there for song.TXT, Song.txt wins, as S (U+0053) sorts
    // before s (U+0073), whatever order the listing has.
    if (candidate.compare(name, Qt::CaseInsensitive) == 0 && (best.isEmpty() || candidate < best))
      best = candidate;
  }
  return best.isEmpty() ? QString() : folder + best;
}

// Shows a companion window that is not visible, as the Auto options ask.
void bringUp(platform::Form& window) {
  if (window.isVisible()) return;
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

QString findCompanionFile(const QString& base, const QStringList& extensions) {
  // The order of the extensions outranks letter case: song.txt is taken for .TXT even when an
  // exact song.DOC exists.
  for (const QString& extension : extensions) {
    const QString found = existingFileIgnoringCase(base + extension);
    if (!found.isEmpty()) return found;
  }
  return {};
}

void FindCompanionText(Program& program, const QString& base) {
  const QString found = findCompanionFile(base, kCompanionTextExtensions);
  if (found.isEmpty()) {
    // Fetched before the path is cleared: loadCompanionPlace fills an empty path with the stored
    // file, so a load step run after the clear would bring an old name back.
    // CompanionDocument::wordsChanged names a new file only while the path is empty.
    TextWindow& window = program.form<TextWindow>();
    program.CurrentTextPath.clear();
    window.showNoText(platform::displayPath(base + QStringLiteral(".TXT")));
    return;
  }
  program.CurrentTextPath = found;
  if (program.options.TextAuto) {
    bringUp(program.form<TextWindow>());
  } else {
    // A window that is not on show is not brought up or loaded; only the path is updated.
    TextWindow* window = program.loadedForm<TextWindow>();
    if (window == nullptr || !window->isVisible()) return;
  }
  LoadCompanionText(program);
}

void FindCompanionImage(Program& program, const QString& base) {
  const QString found = findCompanionFile(base, kCompanionImageExtensions);
  if (found.isEmpty()) {
    PictureWindow& window = program.form<PictureWindow>();
    program.CurrentImagePath.clear();
    window.removePicture();
    return;
  }
  program.CurrentImagePath = found;
  if (program.options.GraphicAuto) {
    bringUp(program.form<PictureWindow>());
  } else {
    PictureWindow* window = program.loadedForm<PictureWindow>();
    if (window == nullptr || !window->isVisible()) return;
  }
  LoadCompanionImage(program);
}

void ConfirmSaveText(Program& program) {
  if (TextWindow* window = program.loadedForm<TextWindow>()) window->ConfirmSaveText();
}

void AfterSaveQuestion(Program& program, const QObject* context, std::function<void()> action) {
  if (!program.SaveQuestionOpen) {
    action();
    return;
  }
  // Queued, so the action runs from the event loop and not inside ConfirmSaveText's emit. Each
  // wait uses up its single-shot connection, and a further wait makes a new one.
  QObject::connect(
      &program.companionSignals(), &CompanionSignals::saveQuestionAnswered, context,
      [&program, context, action = std::move(action)] {
        if (program.Unattended || program.ended()) return;
        AfterSaveQuestion(program, context, action);  // another question may be up by now
      },
      Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void LoadCompanionText(Program& program) { program.form<TextWindow>().LoadCompanionText(); }

void LoadCompanionImage(Program& program) { program.form<PictureWindow>().LoadCompanionImage(); }

void ShowNowPlayingPopup(Program& program, platform::Form& keptClear) {
  program.form<NowPlayingPopup>().ShowNowPlayingPopup(keptClear);
}

}  // namespace sonelka
