/*
 * Drives the folder chooser through its folder list, drive selector and buttons, and checks that
 * the playlist follows each step. Three ways of leaving it are told apart: cancel restores the
 * earlier folder, CMD_GO keeps the new one and adds it to the history, and the close box keeps it
 * without a history entry. scanCount() shows how many listings the steps cost, which guards
 * against listing a folder needlessly.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include "platform/toolkit/drive_list.h"
#include "playlist/library_fixture.h"

namespace sonelka {
namespace {

using testing::Library;

TEST(FolderChooser, BrowsingListsEachFolderAtOnceAndCancelGoesBackWithItsSelection) {
  Library library;
  library.names().setSelected(1, true);  // a1 and a2 selected
  library.openChooser();
  FolderChooser& chooser = library.chooser();
  EXPECT_TRUE(chooser.isVisible());
  EXPECT_EQ(chooser.windowTitle(), u"Directory Open");
  EXPECT_EQ(chooser.Dir1->path(), library.a);
  EXPECT_EQ(chooser.FolderBeforeChooser, library.a);
  EXPECT_EQ(chooser.Drive1->drive(), library.fixture.files.path());
  // Opening the chooser on the folder already listed must not list it again, or the two selected
  // entries could be lost.
  EXPECT_EQ(library.scanCount(), 0);

  library.doubleClickFolder(library.lib);
  EXPECT_EQ(library.caption(), library.lib);
  // lib has subfolders but no waves of its own, and the list shows nothing from below it.
  EXPECT_EQ(library.shownNames(), QStringList());
  library.doubleClickFolder(library.b);
  EXPECT_EQ(library.shownNames(), QStringList{QStringLiteral("b1.wav")});
  library.doubleClickFolder(library.c);
  EXPECT_EQ(library.caption(), library.c);
  EXPECT_EQ(library.shownNames(), QStringList{QStringLiteral("c1.wav")});
  EXPECT_EQ(library.scanCount(), 3);
  // The chooser is disabled while a folder is listed, so it has to be enabled again after the last
  // step.
  EXPECT_TRUE(chooser.isEnabled());

  chooser.CMD_CAN->click();
  EXPECT_FALSE(chooser.isVisible());
  // Cancel only hides the window and leaves it loaded, while the close box unloads it.
  EXPECT_TRUE(library.fixture.program().IsFormLoaded(QStringLiteral("DirInput")));
  EXPECT_EQ(library.caption(), library.a);
  EXPECT_TRUE(library.names().selected(0));
  EXPECT_TRUE(library.names().selected(1));
  EXPECT_EQ(library.historyTop(), QString());

  // Opened again on the folder the playlist shows, it lists nothing anew.
  library.openChooser();
  EXPECT_EQ(chooser.Dir1->path(), library.a);
  // Three steps and the return made by cancel give four listings, and opening again adds none.
  EXPECT_EQ(library.scanCount(), 4);
}

TEST(FolderChooser, DirChangeCloseWithoutAChangeRescansNothingAndTopsTheHistory) {
  Library library({QStringLiteral("DirHistoryMax=16")});
  AddFolderHistory(library.fixture.program(), library.b);
  library.openChooser();
  library.chooser().CMD_GO->click();
  EXPECT_EQ(library.scanCount(), 0);
  // The folder goes to the top of the history although nothing was listed, and B moves down to
  // second place.
  EXPECT_EQ(library.historyTop(), library.a);
  EXPECT_EQ(historyFolder(library.playlist().MN_DIR_HISTORY[1]), library.b);
  EXPECT_FALSE(library.chooser().isVisible());
}

TEST(FolderChooser, EnterOnTheOpenFolderIsDirChangeClose) {
  Library library;
  library.openChooser();
  library.doubleClickFolder(library.lib);
  library.doubleClickFolder(library.b);
  library.chooser().Dir1->setFocus();
  QTest::keyClick(library.chooser().Dir1, Qt::Key_Return);
  EXPECT_FALSE(library.chooser().isVisible());
  EXPECT_EQ(library.caption(), library.b);
  EXPECT_EQ(library.historyTop(), library.b);
  // Both listings come from the double clicks. Return on the folder that is already open adds
  // none.
  EXPECT_EQ(library.scanCount(), 2);
}

TEST(FolderChooser, TheCloseBoxKeepsTheFolderAndWritesThePlaceEvenWithoutASettingsFile) {
  Library library({QStringLiteral("DirInput.Left=900"), QStringLiteral("DirInput.Width=7200"),
                   QStringLiteral("DirInput.Top=99999999")});
  library.openChooser();
  FolderChooser& chooser = library.chooser();
  EXPECT_EQ(chooser.Left(), 900);
  EXPECT_EQ(chooser.Width(), 7200);
  // The Top in the settings is far out of range and is replaced by 1500, while Left and Width are
  // taken as given. Closing then writes 1500, not the value that was read.
  EXPECT_EQ(chooser.Top(), 1500);
  library.doubleClickFolder(library.lib);
  library.doubleClickFolder(library.b);
  // With the file gone, everything checked after closing must have been written from the window
  // itself, into a new file.
  ASSERT_TRUE(QFile::remove(library.fixture.home.settingsFile()));

  chooser.close();
  EXPECT_FALSE(library.fixture.program().IsFormLoaded(QStringLiteral("DirInput")));
  EXPECT_EQ(library.fixture.setting(QStringLiteral("DirInput.Top")), u"1500");
  EXPECT_EQ(library.fixture.setting(QStringLiteral("DirInput.Left")), u"900");
  EXPECT_EQ(library.fixture.setting(QStringLiteral("DirInput.Width")), u"7200");
  EXPECT_EQ(library.fixture.setting(QStringLiteral("DirInput.Height")), u"4800");
  EXPECT_EQ(library.caption(), library.b);
  // The playlist stays on B, but the close box leaves the history alone, unlike CMD_GO.
  EXPECT_EQ(library.historyTop(), QString());

  // The next Directory Open loads it again.
  library.openChooser();
  EXPECT_TRUE(library.fixture.program().IsFormVisible(QStringLiteral("DirInput")));
  EXPECT_EQ(library.chooser().Dir1->path(), library.b);
}

TEST(FolderChooser, TheListsFollowTheWindowsSizeUnlessItIsTooSmall) {
  Library library;
  library.openChooser();
  FolderChooser& chooser = library.chooser();
  const QSize dir = chooser.Dir1->size();
  const int drive = chooser.Drive1->width();
  // Dir1 must grow by exactly the 40 and 30 pixels added to the window, and Drive1 by the 40 in
  // width.
  chooser.resize(chooser.width() + 40, chooser.height() + 30);
  EXPECT_EQ(chooser.Dir1->size(), dir + QSize(40, 30));
  EXPECT_EQ(chooser.Drive1->width(), drive + 40);
  const QSize grown = chooser.Dir1->size();
  const double grownWidth = chooser.Width();
  // Too narrow for the lists, so they keep the size they had rather than shrink with the window.
  chooser.setWidth(2400);
  EXPECT_EQ(chooser.Dir1->size(), grown);
  // The place saved is the last one large enough.
  chooser.close();
  EXPECT_EQ(library.fixture.setting(QStringLiteral("DirInput.Width")).toDouble(), grownWidth);
}

TEST(FolderChooser, AnUnreadableDriveShowsError68AndTheDriveOfTheFolderStillShown) {
  const QString unplugged = QStringLiteral("/media/sonelka-test-unplugged-stick");
  ASSERT_FALSE(QFile::exists(unplugged));
  // The second argument is a line laid out as in /proc/mounts. It makes the drive list offer a
  // mount point that is not on the disk.
  Library library(
      {}, QFile::encodeName(QStringLiteral("/dev/sdz1 ") + unplugged + QStringLiteral(" vfat rw 0 0\n")));
  library.openChooser();
  FolderChooser& chooser = library.chooser();
  ASSERT_TRUE(chooser.Drive1->drives().contains(unplugged));

  chooser.Drive1->setDrive(unplugged);
  EXPECT_EQ(library.fixture.dialogs().texts(), QStringList{QStringLiteral("68 デバイスが使用できません。")});
  // The selector must not stay on the drive that failed, or it would disagree with the folder list
  // beside it.
  EXPECT_EQ(chooser.Drive1->drive(), library.fixture.files.path());
  EXPECT_EQ(chooser.Dir1->path(), library.a);
  EXPECT_EQ(library.caption(), library.a);
  EXPECT_EQ(library.scanCount(), 0);
}

TEST(FolderChooser, ADriveOpensOnItsLastFolderOfThisRunElseOnItsRoot) {
  Library library;
  library.openChooser();
  FolderChooser& chooser = library.chooser();
  library.doubleClickFolder(library.lib);
  library.doubleClickFolder(library.b);

  chooser.Drive1->setDrive(QStringLiteral("/"));
  // Nothing has been opened on this drive in this run, so it starts at its root. Going back to the
  // first drive below finds B, the last folder shown there.
  EXPECT_EQ(chooser.Dir1->path(), u"/");
  EXPECT_EQ(library.caption(), u"/");
  chooser.Drive1->setDrive(library.fixture.files.path());
  EXPECT_EQ(chooser.Dir1->path(), library.b);
  EXPECT_EQ(library.caption(), library.b);
  // Stepping onto another drive's folder moves the drive selector along.
  library.doubleClickFolder(QStringLiteral("/"));
  EXPECT_EQ(chooser.Drive1->drive(), u"/");
}

TEST(FolderChooser, AStepTakenWhileAFolderIsBeingListedIsListedOnce) {
  Library library;
  library.openChooser();
  FolderChooser& chooser = library.chooser();
  // Runs in the chooser's wait for the wait cursor, before the listing of lib.
  QTimer::singleShot(0, &chooser, [&] {
    EXPECT_FALSE(chooser.isEnabled());
    EXPECT_EQ(chooser.cursor().shape(), Qt::WaitCursor);
    // Setting the path from code works although the window is disabled, which stops only the
    // user's input.
    chooser.Dir1->setPath(library.c);
  });
  library.doubleClickFolder(library.lib);
  // Ending on C also proves that the timer ran during the wait.
  EXPECT_EQ(chooser.Dir1->path(), library.c);
  EXPECT_EQ(library.caption(), library.c);
  // The one listing is that of C: lib was overtaken before its turn came and is never listed.
  EXPECT_EQ(library.scanCount(), 1);
  EXPECT_TRUE(chooser.isEnabled());
  EXPECT_NE(chooser.cursor().shape(), Qt::WaitCursor);
}

TEST(FolderChooser, StartUpShowsItOnThePlaylistFolderWithoutListingItAgain) {
  // With no repeat mode a second listing would leave no entry current.
  Library library({QStringLiteral("DirInput.Show=-1"), QStringLiteral("Repeat=NO")});
  EXPECT_TRUE(library.chooser().isVisible());
  EXPECT_EQ(library.chooser().Dir1->path(), library.a);
  EXPECT_EQ(library.chooser().FolderBeforeChooser, library.a);
  EXPECT_EQ(library.names().listIndex(), 0);
  // No folder was changed, so cancel has nothing to bring back and costs no listing, unlike a
  // cancel after browsing.
  library.chooser().CMD_CAN->click();
  EXPECT_EQ(library.scanCount(), 0);
}

}  // namespace
}  // namespace sonelka
