#include <gtest/gtest.h>

#include <QPushButton>

#include "companion/companion_fixture.h"

using namespace Qt::StringLiterals;

namespace sonelka {
namespace {

using testing::CompanionFolder;

// A companion window brought in front by itself, not by the player's button, still
// bolds that button; closing it makes the button plain again.
TEST(CompanionWindows, ThePlayersButtonIsBoldWhileItsWindowIsInFront) {
  struct Row {
    const char* name;
    platform::Form& (*window)(CompanionFolder&);
    QPushButton* PlayerWindow::*button;
  };
  const Row rows[] = {
      {"text", [](CompanionFolder& music) -> platform::Form& { return music.text(); },
       &PlayerWindow::CMD_Text},
      {"picture", [](CompanionFolder& music) -> platform::Form& { return music.picture(); },
       &PlayerWindow::CMD_Graphic},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CompanionFolder music({{u"Song.wav"_s, {}}});
    music.start();
    platform::Form& window = row.window(music);
    QPushButton* button = music.player().*row.button;
    ASSERT_FALSE(PlayerWindow::isBold(button));
    window.show();
    window.activateWindow();
    EXPECT_TRUE(testing::pumpUntil([&] { return PlayerWindow::isBold(button); }));
    window.close();
    EXPECT_FALSE(PlayerWindow::isBold(button));
  }
}

}  // namespace
}  // namespace sonelka
