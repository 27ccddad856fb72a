/*
 * Checks what the program answers when asked by name whether a window is loaded or visible. Names
 * match as a whole but in any letter case, and asking does not load a window, whereas form() does
 * so on first use. Hiding keeps a window loaded; closing unloads it, unless it refuses as the
 * playlist does.
 */
#include <gtest/gtest.h>

#include "options/version_window.h"
#include "program/program.h"
#include "support/program_fixture.h"

namespace sonelka {
namespace {

TEST(FormRegistry, AnswersByNameIgnoringCaseWithoutLoading) {
  testing::ProgramFixture fixture;
  Program& program = fixture.start();

  EXPECT_TRUE(program.IsFormLoaded(QStringLiteral("TxtList")));  // the window is Txtlist
  EXPECT_FALSE(program.IsFormVisible(QStringLiteral("TxtList")));
  EXPECT_FALSE(program.IsFormLoaded(QStringLiteral("frmAbout")));
  EXPECT_FALSE(program.IsFormVisible(QStringLiteral("frmAbout")));
  EXPECT_EQ(program.loadedForm<VersionWindow>(), nullptr);  // asking loaded nothing
  // Near misses: an empty name, a trailing space and the mere beginning of a loaded window's name
  // must not match.
  for (const QString& odd : {QString(), QStringLiteral("dirlist "), QStringLiteral("dir")}) {
    EXPECT_FALSE(program.IsFormLoaded(odd)) << odd.toStdString();
    EXPECT_FALSE(program.IsFormVisible(odd)) << odd.toStdString();
  }
}

TEST(FormRegistry, HiddenWindowStaysLoadedAndUnloadedWindowGoes) {
  testing::ProgramFixture fixture;
  Program& program = fixture.start();
  // The first use of form() loads the window, which the start had left out.
  program.form<VersionWindow>().show();
  EXPECT_TRUE(program.IsFormVisible(QStringLiteral("frmabout")));
  program.form<VersionWindow>().hide();
  EXPECT_TRUE(program.IsFormLoaded(QStringLiteral("frmAbout")));
  EXPECT_FALSE(program.IsFormVisible(QStringLiteral("frmAbout")));
  program.form<VersionWindow>().close();
  EXPECT_FALSE(program.IsFormLoaded(QStringLiteral("frmAbout")));
}

TEST(FormRegistry, WindowThatRefusesUnloadHides) {
  testing::ProgramFixture fixture;
  Program& program = fixture.start();
  ASSERT_TRUE(program.IsFormVisible(QStringLiteral("dirlist")));
  program.forms().find(QStringLiteral("dirlist"))->close();
  EXPECT_TRUE(program.IsFormLoaded(QStringLiteral("dirlist")));
  EXPECT_FALSE(program.IsFormVisible(QStringLiteral("dirlist")));
}

}  // namespace
}  // namespace sonelka
