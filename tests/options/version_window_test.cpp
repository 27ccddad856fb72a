/*
 * Opens the version window from the playlist's menu entry and checks its texts, its modality and
 * that Esc, OK and Enter unload it. The menu trigger blocks while the window is up, so openVersion
 * queues its work on timers first, and that work runs inside the modal loop. What was seen comes
 * back in a SeenWindow, because the window itself is gone by then.
 */
#include "options/version_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "playlist/playlist_window.h"
#include "support/program_fixture.h"

namespace sonelka {
namespace {

using testing::ProgramFixture;

// The defaults stand for "no window was found", so expecting shown to be true also catches a menu
// entry that opens nothing.
struct SeenWindow {
  bool shown = false;
  bool modal = false;
  QString caption, title, version, description;
};

// Chooses "Version" in the playlist and, while the modal window is up, records it and
// closes it with close(); returns what the window showed.
SeenWindow openVersion(Program& program, const std::function<void(VersionWindow&)>& close) {
  SeenWindow seen;
  QTimer::singleShot(0, [&] {
    VersionWindow* window = program.loadedForm<VersionWindow>();
    if (window == nullptr) return;
    // Copied before close() runs, since the tests compare the texts after the form is unloaded.
    seen = {window->isVisible(),      window->isModal(),          window->windowTitle(),
            window->lblTitle->text(), window->lblVersion->text(), window->lblDescription->text()};
    close(*window);
  });
  // A window that did not close would hold the test in its modal loop.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    ADD_FAILURE() << "the version window stayed open";
    if (VersionWindow* window = program.loadedForm<VersionWindow>()) window->hide();
  });
  // The guard is local, so a window that closes within 5 seconds destroys it before it can fire.
  guard.start(5000);
  program.form<PlaylistWindow>().MN_VER->trigger();
  return seen;
}

TEST(VersionWindow, ShowsTheProgramAndItsVersionModallyAndEscClosesIt) {
  ProgramFixture fixture;
  Program& program = fixture.start();
  const SeenWindow seen =
      openVersion(program, [](VersionWindow& window) { QTest::keyClick(&window, Qt::Key_Escape); });
  EXPECT_TRUE(seen.shown);
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.caption, u"SONELKAのﾊﾞｰｼﾞｮﾝ情報");
  EXPECT_EQ(seen.title, u"SONELKA");
  EXPECT_EQ(seen.version, u"ﾊﾞｰｼﾞｮﾝ 0.4.0");
  EXPECT_EQ(seen.description, u"テキスト・画像\u3000連携表示\u3000ＷＡＶＥプレーヤー");
  // Closing has to unload the form, not merely hide it.
  EXPECT_FALSE(program.IsFormLoaded(QStringLiteral("frmAbout")));
}

TEST(VersionWindow, EachOpeningLoadsItAfreshAndOkOrEnterUnloadsIt) {
  ProgramFixture fixture;
  Program& program = fixture.start();
  EXPECT_TRUE(openVersion(program, [](VersionWindow& window) { window.cmdOK->click(); }).shown);
  EXPECT_FALSE(program.IsFormLoaded(QStringLiteral("frmAbout")));
  EXPECT_TRUE(
      openVersion(program, [](VersionWindow& window) { QTest::keyClick(&window, Qt::Key_Return); }).shown);
  EXPECT_FALSE(program.IsFormLoaded(QStringLiteral("frmAbout")));
}

}  // namespace
}  // namespace sonelka
