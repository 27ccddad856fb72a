/*
 * Both buttons run through one routine: each entry function packs its button, window, path field,
 * extension list and three steps into a Companion, and toggle works from that. The button's bold
 * face, not the window's visibility, picks the direction, so a press on a plain button looks the
 * file up afresh even while its window shows. With no track open, a press can only hide.
 */
#include "playback/companion_toggle.h"

#include <QPushButton>

#include "companion/companion_lookup.h"
#include "companion/picture_window.h"
#include "companion/text_window.h"
#include "platform/files/native_path.h"
#include "playback/player_window.h"
#include "program/program.h"
#include "program/track_formats.h"

namespace sonelka {

namespace {

// Made for a single call: its references reach into the Program and must not outlive it.
struct Companion {
  QPushButton* button;
  platform::Form& window;
  QString& currentPath;
  const QStringList& extensions;
  void (*load)(Program&);
  // Empties the window for a track without this companion; base + the first extension
  // is its name.
  void (*empty)(Program&, platform::Form&, const QString& wouldBe);
  // Runs before the window is hidden.
  void (*beforeHide)(Program&);
};

void toggle(Program& program, const Companion& companion) {
  const QString fileName = program.transport().fileName();
  if (PlayerWindow::isBold(companion.button) || fileName.isEmpty()) {
    if (fileName.isEmpty()) companion.currentPath.clear();
    PlayerWindow::setBold(companion.button, false);
    // The window may be hidden already while the button is bold; beforeHide does not run then.
    if (companion.window.isVisible()) {
      companion.beforeHide(program);
      companion.window.hide();
    }
    return;
  }
  const QString base = trackBasePath(fileName);
  // Stored before load runs, because load is handed the Program and no path.
  companion.currentPath = findCompanionFile(base, companion.extensions);
  if (!companion.window.isVisible()) companion.window.show();
  // The window stays open, emptied, and the face is not made bold here, so a press on the still
  // plain button searches again.
  if (companion.currentPath.isEmpty()) {
    companion.empty(program, companion.window, base + companion.extensions.first());
    return;
  }
  companion.load(program);
  PlayerWindow::setBold(companion.button, true);
}

}  // namespace

void toggleCompanionText(Program& program, PlayerWindow& player) {
  toggle(program, Companion{player.CMD_Text, program.form<TextWindow>(), program.CurrentTextPath,
                            kCompanionTextExtensions, &LoadCompanionText,
                            [](Program&, platform::Form& window, const QString& wouldBe) {
                              static_cast<TextWindow&>(window).showNoText(platform::displayPath(wouldBe));
                            },
                            // Hiding it must not hide unsaved words from the save question.
                            &ConfirmSaveText});
}

void toggleCompanionImage(Program& program, PlayerWindow& player) {
  toggle(program, Companion{player.CMD_Graphic, program.form<PictureWindow>(), program.CurrentImagePath,
                            kCompanionImageExtensions, &LoadCompanionImage,
                            [](Program&, platform::Form& window, const QString&) {
                              static_cast<PictureWindow&>(window).removePicture();
                            },
                            [](Program&) {}});
}

}  // namespace sonelka
