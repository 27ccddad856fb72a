/*
 * Starts a whole program on a fixture's own settings file and music folders, acts on the playlist
 * window, and checks the outcome in the widgets, in the transport and in the settings text. A case
 * writes its settings before the start, because the start reads them, and looks at saved values
 * only after a window or the player has been closed. Most cases share one three-track setup; those
 * about the saved folder build the fixture themselves, as they need another folder or a second
 * start. The case with an unreadable folder runs in a child process, since it gives up privileges
 * that the other cases may need.
 */
#include "playlist/playlist_window.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "platform/toolkit/folder_list.h"
#include "platform/toolkit/list_box.h"
#include "playback/player_window.h"
#include "playlist/folder_chooser.h"
#include "playlist/folder_engine.h"
#include "support/program_fixture.h"

namespace sonelka {
namespace {

using platform::TransportMode;
using testing::ProgramFixture;

// Three tracks in one folder and a started program, so entry 0 is a.wav, 1 is b.wav and 2 is
// c.wav. Each test makes its own, so no selection or setting passes from one to the next.
struct Playlist {
  explicit Playlist(const QStringList& extraSettings = {}) {
    folder = fixture.makeMusicFolder(
        QStringLiteral("music"), {QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")});
    // Must come before start(), which reads this text. The tests write and read the key with the
    // spelling Directry, so a change here alone would leave the folder unread.
    fixture.writeSettings(QStringList{QStringLiteral("Directry=") + folder} + extraSettings);
    fixture.start();
  }
  PlaylistWindow& window() { return fixture.program().form<PlaylistWindow>(); }
  platform::ListBox& names() { return *window().LST_DspFileName; }
  // The part after the last slash of the transport's file, so ".../music/c.wav" gives "c.wav" and
  // the tests need not know the temporary folder.
  QString open() { return fixture.transport().fileName().section(u'/', -1); }
  void click(int index, Qt::KeyboardModifiers modifiers = {}) {
    // The rectangle is used as viewport coordinates, so the click goes to the viewport and not to
    // the list box around it.
    const QRect place = names().entryRect(index);
    QTest::mouseClick(names().viewport(), Qt::LeftButton, modifiers, place.center());
  }
  void doubleClick(int index) {
    names().setListIndex(index);
    const QRect place = names().entryRect(index);
    QTest::mouseDClick(names().viewport(), Qt::LeftButton, {}, place.center());
  }

  ProgramFixture fixture;
  QString folder;
};

// One text for the Repeat setting and the check marks it must give. No row expects more than one
// mark, and all three false stands for no repeat at all.
struct RepeatCase {
  const char* name;
  const char16_t* stored;
  bool all, one, selected;
};

class RepeatSetting : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatSetting, ReadsIntoTheMenuMarks) {
  const RepeatCase& row = GetParam();
  Playlist playlist({QStringLiteral("Repeat=") + QString::fromUtf16(row.stored)});
  EXPECT_EQ(playlist.window().MN_Repeat_ALL->isChecked(), row.all);
  EXPECT_EQ(playlist.window().MN_Repeat_ONE->isChecked(), row.one);
  EXPECT_EQ(playlist.window().MN_Repeat_SEL->isChecked(), row.selected);
  // The saved mode is applied after the scan, so entry 0 was still made current.
  EXPECT_EQ(playlist.names().listIndex(), 0);
  EXPECT_TRUE(playlist.names().selected(0));
}

// The rows fix the reading rules: "0" counts as NO and "-1" as ONE, and case matters, since "one"
// is not ONE and ends at ALL like other unknown text. The names become part of the test names, so
// they must be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Table, RepeatSetting,
                         ::testing::Values(RepeatCase{"No", u"NO", false, false, false},
                                           RepeatCase{"One", u"ONE", false, true, false},
                                           RepeatCase{"Sel", u"SEL", false, false, true},
                                           RepeatCase{"Zero", u"0", false, false, false},
                                           RepeatCase{"MinusOne", u"-1", false, true, false},
                                           RepeatCase{"LowerCaseOne", u"one", true, false, false},
                                           RepeatCase{"All", u"ALL", true, false, false},
                                           RepeatCase{"Empty", u"", true, false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// The three marks are not a plain radio group: a second trigger of the checked item clears it and
// leaves RepeatMode::None, which is saved as NO. Closing the window writes the setting although
// the form stays loaded.
TEST(PlaylistWindow, ClickingACheckedRepeatItemLeavesNoModeAndUnloadWritesNo) {
  Playlist playlist;
  playlist.window().MN_Repeat_ONE->trigger();
  EXPECT_TRUE(playlist.window().MN_Repeat_ONE->isChecked());
  EXPECT_FALSE(playlist.window().MN_Repeat_ALL->isChecked());
  playlist.window().MN_Repeat_ONE->trigger();
  EXPECT_EQ(playlist.fixture.program().playlist().repeatMode(), RepeatMode::None);
  playlist.window().close();
  EXPECT_EQ(playlist.fixture.setting(QStringLiteral("Repeat")), u"NO");
  EXPECT_TRUE(playlist.fixture.program().IsFormLoaded(QStringLiteral("dirlist")));
}

// The plain click moves the selection from entry 0 to 2; the Ctrl+click adds 1 and keeps 2, yet
// also loads b.wav. Loading follows the entry clicked last, not the set of selected ones, and
// starts no playback.
TEST(PlaylistWindow, AUsersClickLoadsTheEntryAndCtrlClickAddsToTheSelection) {
  Playlist playlist;
  playlist.window().show();
  playlist.click(2);
  EXPECT_EQ(playlist.open(), u"c.wav");
  EXPECT_EQ(playlist.fixture.transport().mode(), TransportMode::Stopped);
  playlist.click(1, Qt::ControlModifier);
  EXPECT_EQ(playlist.open(), u"b.wav");
  EXPECT_TRUE(playlist.names().selected(1));
  EXPECT_TRUE(playlist.names().selected(2));
  EXPECT_FALSE(playlist.names().selected(0));
}

// The entry is changed in code here, not with the mouse. While the transport plays, a new current
// entry must leave a.wav open, or browsing the list would cut off the track being heard.
TEST(PlaylistWindow, AClickWhilePlayingOnlySelects) {
  Playlist playlist;
  playlist.fixture.transport().setMode(TransportMode::Playing);
  playlist.names().setListIndex(2);
  playlist.names().setSelected(2, true);
  EXPECT_EQ(playlist.open(), u"a.wav");
  EXPECT_EQ(playlist.fixture.transport().mode(), TransportMode::Playing);
}

// As the transport is playing, the setListIndex inside doubleClick loads nothing, so b.wav can
// only have been opened by the double-click itself.
TEST(PlaylistWindow, ADoubleClickPlaysAlsoWhilePlaying) {
  Playlist playlist;
  playlist.fixture.transport().setMode(TransportMode::Playing);
  playlist.doubleClick(1);
  EXPECT_EQ(playlist.open(), u"b.wav");
  EXPECT_EQ(playlist.fixture.transport().mode(), TransportMode::Playing);
  EXPECT_EQ(playlist.fixture.program().CurrentWavePath, playlist.folder + QStringLiteral("/b.wav"));
}

TEST(PlaylistWindow, ADoubleClickOnTheLoadedEntryPlaysIt) {
  Playlist playlist;
  // Drops whatever the start logged, so a Play found below comes from the double-click. Entry 0 is
  // already current and loaded, so no change of entry could have caused it.
  playlist.fixture.transport().log.clear();
  playlist.doubleClick(0);
  EXPECT_EQ(playlist.open(), u"a.wav");
  EXPECT_TRUE(playlist.fixture.transport().log.contains(u"Play"));
}

// Each key is judged alone: the huge Top and the unreadable Width fall back to 1500 and 6400,
// while Left and Height beside them are still taken.
TEST(PlaylistWindow, PlacementBeyondTheScreenIsIgnoredKeyByKey) {
  Playlist playlist({QStringLiteral("DirList.Top=99999999"), QStringLiteral("DirList.Left=300"),
                     QStringLiteral("DirList.Width=abc"), QStringLiteral("DirList.Height=3000")});
  EXPECT_EQ(playlist.window().Top(), 1500);
  EXPECT_EQ(playlist.window().Left(), 300);
  EXPECT_EQ(playlist.window().Width(), 6400);  // the default, though not a whole number of pixels
  EXPECT_EQ(playlist.window().Height(), 3000);
}

// 2400 twips are 160 pixels, too narrow for the list to follow. The list then keeps its size, and
// the width saved is still 6400, unlike the wider window further down, whose new width is saved.
TEST(PlaylistWindow, ANarrowWindowKeepsTheListAndTheSavedPlace) {
  Playlist playlist;
  playlist.window().show();
  const QSize listBefore = playlist.names().size();
  playlist.window().setWidth(2400);
  playlist.window().MN_CLOSE->trigger();
  EXPECT_EQ(playlist.names().size(), listBefore);
  EXPECT_EQ(playlist.fixture.setting(QStringLiteral("DirList.Width")), u"6400");
}

// 500 pixels at 15 twips each give 7500. The height did not change, so its text must survive: 2510
// is no multiple of 15, and working it out again from whole pixels would give another number.
TEST(PlaylistWindow, AUsersResizeIsRecordedInWholePixelsAndTheOtherSideStaysAsRead) {
  Playlist playlist({QStringLiteral("DirList.Width=6410"), QStringLiteral("DirList.Height=2510")});
  playlist.window().show();
  playlist.window().resize(500, playlist.window().height());
  playlist.window().MN_CLOSE->trigger();
  EXPECT_EQ(playlist.fixture.setting(QStringLiteral("DirList.Width")), u"7500");
  EXPECT_EQ(playlist.fixture.setting(QStringLiteral("DirList.Height")), u"2510");
}

// 70 and 90 pixels give 1050 and 1350 twips. The width must stay 6400, as a move is no resize;
// taken from whole pixels it would be a multiple of 15, which 6400 is not.
TEST(PlaylistWindow, AWindowOnlyMovedIsRememberedWhereItWasLeft) {
  Playlist playlist;
  playlist.window().show();
  playlist.window().move(70, 90);
  playlist.window().MN_CLOSE->trigger();
  EXPECT_EQ(playlist.fixture.setting(QStringLiteral("DirList.Left")), u"1050");
  EXPECT_EQ(playlist.fixture.setting(QStringLiteral("DirList.Top")), u"1350");
  EXPECT_EQ(playlist.fixture.setting(QStringLiteral("DirList.Width")), u"6400");
}

TEST(PlaylistWindow, AWiderWindowWidensTheList) {
  Playlist playlist;
  playlist.window().show();
  const int before = playlist.names().width();
  // 7905 twips are exactly 527 pixels, and the default 6400 comes to 427 when rounded, hence the
  // 100 pixels the list must gain.
  playlist.window().setWidth(7905);
  EXPECT_EQ(playlist.names().width(), before + 100);  // 1500 twips at 15 a pixel
  playlist.window().MN_CLOSE->trigger();
  EXPECT_EQ(playlist.fixture.setting(QStringLiteral("DirList.Width")), u"7905");
}

// Entry 2 is selected while entry 0 stays current. Both must be as before when the player's button
// shows the window again, which a reloaded form or a new scan would not give.
TEST(PlaylistWindow, CloseBoxOnlyHidesAndKeepsTheLists) {
  Playlist playlist;
  playlist.names().setSelected(2, true);
  playlist.window().close();
  EXPECT_FALSE(playlist.window().isVisible());
  playlist.fixture.program().form<PlayerWindow>().CMD_DIRLIST->click();
  EXPECT_TRUE(playlist.window().isVisible());
  EXPECT_EQ(playlist.names().count(), 3);
  EXPECT_TRUE(playlist.names().selected(2));
  EXPECT_EQ(playlist.names().listIndex(), 0);
}

// Saving on close must not create the file anew: with it gone, the window still hides but nothing
// is written.
TEST(PlaylistWindow, CloseMenuWritesNothingWhenTheSettingsFileIsGone) {
  Playlist playlist;
  ASSERT_TRUE(QFile::remove(playlist.fixture.home.settingsFile()));
  playlist.window().MN_CLOSE->trigger();
  EXPECT_FALSE(QFile::exists(playlist.fixture.home.settingsFile()));
  EXPECT_FALSE(playlist.window().isVisible());
}

TEST(PlaylistWindow, EndMenuEndsTheProgramThroughThePlayer) {
  Playlist playlist;
  playlist.window().MN_END->trigger();
  EXPECT_TRUE(playlist.fixture.program().ended());
  EXPECT_EQ(playlist.fixture.setting(QStringLiteral("DirList.Show")), u"-1");
}

// A folder on a disk that is not plugged in is shown as the program folder for now, but
// not forgotten: the next start finds it again once the disk is back.
TEST(PlaylistWindow, ASavedFolderThatIsGoneFallsBackToTheProgramFolderAndIsKept) {
  ProgramFixture fixture;
  fixture.files.write(QStringLiteral("program/p.wav"), {});
  fixture.writeSettings({QStringLiteral("Directry=/media/stick/歌")});
  fixture.start();
  EXPECT_EQ(fixture.program().form<PlaylistWindow>().Caption(), fixture.programFolder);
  EXPECT_EQ(fixture.program().form<PlaylistWindow>().LST_DspFileName->count(), 1);
  EXPECT_EQ(fixture.dialogs().texts(),
            QStringList{QStringLiteral("/media/stick/歌\r\nこのフォルダが見つかりません。")});
  fixture.closePlayer();
  EXPECT_EQ(fixture.setting(QStringLiteral("Directry")), QStringLiteral("/media/stick/歌"));

  // The second start reads the same settings file, which still names the missing folder. Only the
  // explicit ChangeFolder may replace that text at the next exit.
  const QString other = fixture.makeMusicFolder(QStringLiteral("other"), {QStringLiteral("o.wav")});
  fixture.start();
  ChangeFolder(fixture.program(), other);
  fixture.closePlayer();
  EXPECT_EQ(fixture.setting(QStringLiteral("Directry")), other) << "a folder the user chose wins";
}

// The folder text is kept as given: the chooser shows the same folder without the slash
// and lists nothing again, and the exit saves the text as it was read.
TEST(PlaylistWindow, AStartFolderWithATrailingSlashKeepsIt) {
  ProgramFixture fixture;
  const QString music = fixture.makeMusicFolder(QStringLiteral("music"), {QStringLiteral("a.wav")});
  fixture.writeSettings({QStringLiteral("Directry=") + music + u'/', QStringLiteral("DirInput.Show=-1")});
  fixture.start();
  PlaylistWindow& playlist = fixture.program().form<PlaylistWindow>();
  EXPECT_EQ(playlist.Caption(), music + u'/');
  EXPECT_EQ(playlist.LST_DspFileName->count(), 1);
  FolderChooser& chooser = fixture.program().form<FolderChooser>();
  EXPECT_EQ(chooser.Dir1->path(), music);
  chooser.CMD_GO->click();
  EXPECT_EQ(playlist.Caption(), music + u'/');
  fixture.closePlayer();
  EXPECT_EQ(fixture.setting(QStringLiteral("Directry")), music + u'/');
}

// No settings are written beforehand, so the values read back after the exit are the defaults
// themselves, saved as they stand and not rounded to pixels.
TEST(PlaylistWindow, FirstStartListsTheWorkingDirectoryAndSavesItsPlace) {
  ProgramFixture fixture;
  fixture.start();
  EXPECT_EQ(fixture.program().form<PlaylistWindow>().Caption(), QDir::currentPath());
  fixture.closePlayer();
  EXPECT_EQ(fixture.setting(QStringLiteral("Directry")), QDir::currentPath());
  EXPECT_EQ(fixture.setting(QStringLiteral("Repeat")), u"ALL");
  EXPECT_EQ(fixture.setting(QStringLiteral("DirList.Top")), u"1500");
  EXPECT_EQ(fixture.setting(QStringLiteral("DirList.Width")), u"6400");
  EXPECT_EQ(fixture.setting(QStringLiteral("DirList.Height")), u"2500");
}

// Root reads every folder whatever its mode; without these two capabilities it meets
// permissions as any user does. Capabilities belong to the thread: only for a child.
bool dropFileAccessOverride() {
  // The 0 means the calling thread. Version 3 of this interface uses two 32-bit words per set,
  // hence the array of two below; a single struct would be overrun by capget.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    // Picks the word and then the bit. CAP_DAC_OVERRIDE is 1 and CAP_DAC_READ_SEARCH is 2, so both
    // clear bits in data[0]. Only the effective set changes, as that is the one the kernel checks.
    data[capability / 32].effective &= ~(1u << (capability % 32));
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

// Starts in a saved folder that cannot be listed and ends; 0 when the folder was kept
// as the caption, the user was told once, and the exit saved the folder again.
int startAndEndInAnUnreadableFolder() {
  // Each fault has its own bit, so the exit code tells them apart: 12 means a wrong caption (4)
  // and a wrong number of dialogs (8). A 2 means the setup failed and nothing was checked.
  ProgramFixture fixture;
  const QString music = fixture.makeMusicFolder(QStringLiteral("music"), {QStringLiteral("a.wav")});
  const QByteArray native = QFile::encodeName(music);
  fixture.writeSettings({QStringLiteral("Directry=") + music});
  // The folder and settings are made first, while access is unrestricted. Mode 0 needs no
  // capability here, because the owner may change the mode, and so may also restore it at the end.
  if (!dropFileAccessOverride() || ::chmod(native.constData(), 0) != 0) return 2;
  Program& program = fixture.start();
  int faults = program.form<PlaylistWindow>().Caption() == music ? 0 : 4;
  if (fixture.dialogs().shown.size() != 1) faults |= 8;
  fixture.closePlayer();
  if (fixture.setting(QStringLiteral("Directry")) != music) faults |= 16;
  ::chmod(native.constData(), 0700);
  return faults;
}

TEST(PlaylistLoad, AnUnreadableSavedFolderIsToldAndNotForgotten) {
  // This style runs the test binary again for the child instead of only forking, so the program
  // starts in a fresh process without threads or state left by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // _Exit passes the fault bits on as the exit code without running exit handlers or static
  // destructors. The fixture is already destroyed by then, as it is local to the function.
  EXPECT_EXIT(std::_Exit(startAndEndInAnUnreadableFolder()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sonelka
