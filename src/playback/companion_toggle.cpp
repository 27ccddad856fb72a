#include "playback/companion_toggle.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/program.h"
#include "companion/companion_lookup.h"
#include "companion/picture_window.h"
#include "companion/text_window.h"
#include "platform/file_system.h"
#include "playback/player_window.h"

namespace sonelka {

namespace {

// The first of base + each extension that exists, as the file system spells it.
QString firstCompanion(const QString& base, const QString& first, const QString& second) {
  for (const QString& extension : {first, second}) {
    const QString found = platform::resolveCaseInsensitive(base + extension);
    if (!found.isEmpty()) return found;
  }
  return {};
}

struct Companion {
  QPushButton* button;
  platform::Form& window;
  QString& currentPath;
  QString first, second;
  void (*load)(Program&);
  void (*empty)(Program&, platform::Form&);
};

void toggle(Program& program, const Companion& companion) {
  const QString fileName = program.transport().fileName();
  if (PlayerWindow::isBold(companion.button) || fileName.isEmpty()) {
    if (fileName.isEmpty()) companion.currentPath.clear();
    PlayerWindow::setBold(companion.button, false);
    if (companion.window.isVisible()) companion.window.hide();
    return;
  }
  const QString base = fileName.chopped(std::min<qsizetype>(4, fileName.size()));
  companion.currentPath = firstCompanion(base, companion.first, companion.second);
  if (!companion.window.isVisible()) companion.window.show();
  if (companion.currentPath.isEmpty()) {
    companion.empty(program, companion.window);
    return;
  }
  companion.load(program);
  PlayerWindow::setBold(companion.button, true);
}

}  // namespace

void toggleCompanionText(Program& program, PlayerWindow& player) {
  toggle(program, Companion{player.CMD_Text, program.form<TextWindow>(), program.CurrentTextPath,
                            QStringLiteral(".TXT"), QStringLiteral(".DOC"), &LoadCompanionText,
                            [](Program& p, platform::Form& window) {
                              static_cast<TextWindow&>(window).text1->clear();
                              p.TextModified = false;
                            }});
}

void toggleCompanionImage(Program& program, PlayerWindow& player) {
  toggle(program, Companion{player.CMD_Graphic, program.form<PictureWindow>(), program.CurrentImagePath,
                            QStringLiteral(".JPG"), QStringLiteral(".BMP"), &LoadCompanionImage,
                            [](Program&, platform::Form& window) {
                              static_cast<PictureWindow&>(window).Picture1->clear();
                            }});
}

}  // namespace sonelka
