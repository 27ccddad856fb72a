/*
 * Starts the whole program inside a temporary home and checks what start-up creates, reads, shows
 * or refuses. Each test first arranges the surroundings through the fixture (settings lines,
 * platform version, environment, odd files) and only then calls start(), because start-up reads
 * them while it runs. The results are taken from the files on disk, from the loaded and visible
 * state of the forms, and from the message boxes recorded by the scripted dialogs. Tables of cases
 * cover the settings whose text decides whether a window comes up.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/files/ini_file.h"
#include "platform/toolkit/list_box.h"
#include "playlist/playlist_window.h"
#include "program/program.h"
#include "program/settings.h"
#include "support/program_fixture.h"

namespace sonelka {
namespace {

using testing::ProgramFixture;

// Returns the text before the first '=' of each line, in file order, so "A=1=2" gives "A". Section
// headers drop out because they hold no '='. Only "\r\n" separates lines, so a file with bare line
// feeds would count as one line and give one key at most.
QStringList optionKeysIn(const QString& iniPath) {
  QStringList keys;
  const QStringList lines = QString::fromUtf8(testing::readAll(iniPath)).split(QStringLiteral("\r\n"));
  for (const QString& line : lines) {
    if (line.contains(u'=')) keys << line.section(u'=', 0, 0);
  }
  return keys;
}

TEST(StartUp, FirstStartCreatesTheDataFolderAndOnlyTheWindowKeys) {
  ProgramFixture fixture;
  Program& program = fixture.start();

  const QString data = fixture.home.dataFolder();
  EXPECT_TRUE(QFileInfo(data + QStringLiteral("/DIRLIST")).isDir());
  const QFileInfo history(data + QStringLiteral("/DIRHSTRY.TXT"));
  ASSERT_TRUE(history.isFile());
  EXPECT_EQ(history.size(), 0);
  // The whole list is compared, so an extra key, a missing one or another order fails here.
  EXPECT_EQ(optionKeysIn(fixture.home.settingsFile()),
            (QStringList{QStringLiteral("DirList.Show"), QStringLiteral("DirInput.Show"),
                         QStringLiteral("TxtList.Show"), QStringLiteral("GrpDsp.Show")}));
  // A window's state is stored as -1 for shown and 0 for hidden.
  EXPECT_EQ(fixture.setting(QStringLiteral("DirList.Show")), u"-1");
  EXPECT_EQ(fixture.setting(QStringLiteral("GrpDsp.Show")), u"0");
  // Both members end with a slash, which the path from dataFolder() lacks.
  EXPECT_EQ(program.DataFolder, data + u'/');
  EXPECT_EQ(program.ListCacheFolder, data + QStringLiteral("/DIRLIST/"));

  EXPECT_TRUE(program.IsFormVisible(QStringLiteral("frmWave")));
  EXPECT_TRUE(program.IsFormVisible(QStringLiteral("dirlist")));
  // These windows exist from the start and are merely hidden, so loaded and visible are checked
  // apart. The volume window below is not even loaded.
  for (const char16_t* hidden : {u"DirInput", u"Txtlist", u"grpdsp", u"frmOpt", u"Popup_Wave_Start"}) {
    SCOPED_TRACE(QString::fromUtf16(hidden).toStdString());
    EXPECT_TRUE(program.IsFormLoaded(QString::fromUtf16(hidden)));
    EXPECT_FALSE(program.IsFormVisible(QString::fromUtf16(hidden)));
  }
  EXPECT_FALSE(program.IsFormLoaded(QStringLiteral("frmVolCtrl")));
  EXPECT_TRUE(fixture.dialogs().shown.isEmpty());
}

// One settings line, given as raw text, and the window whose visibility it decides.
struct ShowKeyCase {
  const char* name;
  const char16_t* key;
  const char16_t* value;
  const char16_t* window;
  bool shown;
};

class StartUpShowKey : public ::testing::TestWithParam<ShowKeyCase> {};

TEST_P(StartUpShowKey, DecidesWhetherTheWindowIsShown) {
  const ShowKeyCase& row = GetParam();
  ProgramFixture fixture;
  // Writes this one key only, so the row tests how its text is read and nothing else in the file
  // plays a part.
  fixture.writeSettings({QString::fromUtf16(row.key) + u'=' + QString::fromUtf16(row.value)});
  Program& program = fixture.start();
  EXPECT_TRUE(program.IsFormLoaded(QString::fromUtf16(row.window)));
  EXPECT_EQ(program.IsFormVisible(QString::fromUtf16(row.window)), row.shown);
}

// The playlist is hidden by a value that comes to zero: "0" does, and "0.4" rounds to it, while
// "abc", an empty value and "1" leave it shown. The text window goes the other way: it shows for
// -1 and stays hidden for "1" and "True". The last row leaves its key out altogether, and the
// folder chooser stays hidden.
INSTANTIATE_TEST_SUITE_P(
    Table, StartUpShowKey,
    ::testing::Values(ShowKeyCase{"PlaylistZero", u"DirList.Show", u"0", u"dirlist", false},
                      ShowKeyCase{"PlaylistWord", u"DirList.Show", u"abc", u"dirlist", true},
                      ShowKeyCase{"PlaylistEmpty", u"DirList.Show", u"", u"dirlist", true},
                      ShowKeyCase{"PlaylistOne", u"DirList.Show", u"1", u"dirlist", true},
                      ShowKeyCase{"PlaylistRoundsToZero", u"DirList.Show", u"0.4", u"dirlist", false},
                      ShowKeyCase{"TextOne", u"TxtList.Show", u"1", u"Txtlist", false},
                      ShowKeyCase{"TextTrue", u"TxtList.Show", u"True", u"Txtlist", false},
                      ShowKeyCase{"TextMinusOne", u"TxtList.Show", u"-1", u"Txtlist", true},
                      ShowKeyCase{"PictureMinusOne", u"GrpDsp.Show", u"-1", u"grpdsp", true},
                      ShowKeyCase{"ChooserMinusOne", u"DirInput.Show", u"-1", u"DirInput", true},
                      ShowKeyCase{"ChooserMissing", u"Other", u"1", u"DirInput", false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(StartUp, AMissingConfigurationFolderIsCreated) {
  ProgramFixture fixture;
  const QString configHome = fixture.files.file(QStringLiteral("new-user/.config"));
  // Must be set before start(), which works out the settings path from it. Several folder levels
  // have to exist before SONELKA.INI can be written there.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));  // the fixture puts it back
  Program& program = fixture.start();
  EXPECT_EQ(program.SettingsFilePath, configHome + QStringLiteral("/tavur/sonelka/SONELKA.INI"));
  EXPECT_TRUE(QFileInfo(program.SettingsFilePath).isFile());
  EXPECT_TRUE(fixture.dialogs().shown.isEmpty());
}

TEST(StartUp, Win32sIsRefusedAndNothingIsCreated) {
  ProgramFixture fixture;
  // The first number selects the platform and the second its major version. This pair is turned
  // away, while {1, 4} and {2, 3} further down start normally.
  fixture.platformVersion = {0, 3};
  Program& program = fixture.start();
  // An ASSERT, since the next lines index the first box and must not run on an empty list.
  ASSERT_EQ(fixture.dialogs().shown.size(), 1);
  EXPECT_EQ(fixture.dialogs().shown[0].text, u"Windows Ver3 Win32S では、動作できません。");
  EXPECT_EQ(fixture.dialogs().shown[0].icon, platform::MsgIcon::None);
  EXPECT_TRUE(program.ended());
  // The refusal has to come before any folder is made and any form is loaded, so both are checked
  // to be absent.
  EXPECT_FALSE(QFileInfo::exists(fixture.home.configHome() + QStringLiteral("/tavur")));
  EXPECT_TRUE(program.forms().loaded().isEmpty());
}

struct OldPlatformCase {
  const char* name;
  platform::PlatformVersion version;
};

class StartUpOldPlatform : public ::testing::TestWithParam<OldPlatformCase> {};

// On these platforms the program folder itself is the data folder, and the folder under the
// configuration home is not made.
TEST_P(StartUpOldPlatform, KeepsTheDataInTheProgramFolderWithoutMigration) {
  ProgramFixture fixture;
  fixture.platformVersion = GetParam().version;
  // An old history file in the program folder gives a migration something to ask about, so the
  // absence of a question at the end carries weight.
  fixture.files.write(QStringLiteral("program/DIRHSTRY.TXT"), QByteArray());
  fixture.programFolder += u'/';  // a folder that already ends with a separator
  Program& program = fixture.start();

  // The expected path has a single slash before the file names, so start-up must not add a second
  // one to a folder that already ends with one.
  const QString folder = fixture.files.file(QStringLiteral("program/"));
  EXPECT_EQ(program.DataFolder, folder);
  EXPECT_EQ(program.SettingsFilePath, folder + QStringLiteral("SONELKA.INI"));
  EXPECT_TRUE(QFileInfo(folder + QStringLiteral("SONELKA.INI")).isFile());
  EXPECT_TRUE(QFileInfo(folder + QStringLiteral("DIRLIST")).isDir());
  EXPECT_FALSE(QFileInfo::exists(fixture.home.configHome() + QStringLiteral("/tavur")));
  EXPECT_TRUE(fixture.dialogs().shown.isEmpty());  // no migration question
}

INSTANTIATE_TEST_SUITE_P(Table, StartUpOldPlatform,
                         ::testing::Values(OldPlatformCase{"Windows95Family", {1, 4}},
                                           OldPlatformCase{"NT3", {2, 3}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(StartUp, ADamagedSettingsFileStartsWithTheFallbacks) {
  ProgramFixture fixture;
  // The length is given because the first byte is zero, and a plain literal would end there. The
  // section header in this part has no closing bracket, so it opens no section.
  QByteArray junk("\x00\xFF\xFE[OPTIONS\r\n\x81\x40=\x82\xA0\r\n", 20);
  // One line of a mebibyte follows, then two complete sections of the same name. The text window's
  // key is in the first and the picture window's in the second, which shows which of them is read.
  junk +=
      QByteArray(1024 * 1024, 'x') + "\r\n[OPTIONS]\r\nTxtList.Show=-1\r\n[OPTIONS]\r\nGrpDsp.Show=-1\r\n";
  fixture.home.root().write(QStringLiteral("config/tavur/sonelka/SONELKA.INI"), junk);
  Program& program = fixture.start();
  // No readable key names the playlist, so it falls back to being shown.
  EXPECT_TRUE(program.IsFormVisible(QStringLiteral("dirlist")));
  EXPECT_TRUE(program.IsFormVisible(QStringLiteral("Txtlist")));
  EXPECT_FALSE(program.IsFormVisible(QStringLiteral("grpdsp")));  // only the first section counts
  // After closing, GrpDsp.Show reads 0, the state of the hidden window, and not the -1 from the
  // second section.
  fixture.closePlayer();
  EXPECT_EQ(fixture.setting(QStringLiteral("TxtList.Show")), u"-1");
  EXPECT_EQ(fixture.setting(QStringLiteral("GrpDsp.Show")), u"0");
}

// Defaults are written only where no settings file exists. Here the file is present, so its values
// and the unknown key stay, and the missing DirInput.Show is not filled in.
TEST(StartUp, ExistingSettingsAreNotRewrittenWithDefaults) {
  ProgramFixture fixture;
  fixture.writeSettings({QStringLiteral("DirList.Show=0"), QStringLiteral("Custom=kept")});
  fixture.start();
  EXPECT_EQ(fixture.setting(QStringLiteral("DirList.Show")), u"0");
  EXPECT_EQ(fixture.setting(QStringLiteral("Custom")), u"kept");
  EXPECT_EQ(fixture.setting(QStringLiteral("DirInput.Show")), u"");
}

}  // namespace
}  // namespace sonelka

namespace sonelka {
namespace {

struct VolumeAtStartCase {
  const char* name;
  const char16_t* volumeUse;
  const char16_t* volumeAuto;
  bool shown;
};

class StartUpVolumeWindow : public ::testing::TestWithParam<VolumeAtStartCase> {};

// Two conditions must hold together: VolumeUse names a volume to control (-1 or -2 here, not 0),
// and VolumeAuto reads as true.
TEST_P(StartUpVolumeWindow, ShowsOnlyWhenAskedForAndAVolumeIsControlled) {
  const VolumeAtStartCase& row = GetParam();
  testing::ProgramFixture fixture;
  fixture.writeSettings({QStringLiteral("VolumeUse=") + QString::fromUtf16(row.volumeUse),
                         QStringLiteral("VolumeAuto=") + QString::fromUtf16(row.volumeAuto)});
  Program& program = fixture.start();
  // Loaded and visible share one expectation, because an unwanted volume window is not created at
  // all, unlike the windows that start hidden.
  EXPECT_EQ(program.IsFormLoaded(QStringLiteral("frmVolCtrl")), row.shown);
  EXPECT_EQ(program.IsFormVisible(QStringLiteral("frmVolCtrl")), row.shown);
}

// "  tRUE " counts as true, so spaces around the word and its case do not matter, but "yes" does
// not count. The last row has the right word and still shows nothing, as no volume is controlled.
INSTANTIATE_TEST_SUITE_P(Table, StartUpVolumeWindow,
                         ::testing::Values(VolumeAtStartCase{"TrueWithSpacesAnyCase", u"-1", u"  tRUE ",
                                                             true},
                                           VolumeAtStartCase{"Yes", u"-1", u"yes", false},
                                           VolumeAtStartCase{"WaveMode", u"-2", u"True", true},
                                           VolumeAtStartCase{"NoVolumeControl", u"0", u"True", false}),
                         [](const auto& row) { return std::string(row.param.name); });

// Reads of files the program did not write take regular files only: a FIFO where a
// file is expected reads as missing instead of blocking start-up in open(). A hang
// ends the test program at the alarm instead of the suite at its time-out.
TEST(StartUp, FifosForTheSettingsAndHistoryDoNotBlock) {
  ProgramFixture fixture;
  // The folder has to be there before mkfifo(), as start-up has not run yet to create it.
  QDir().mkpath(fixture.home.dataFolder());
  for (const char16_t* name : {u"SONELKA.INI", u"DIRHSTRY.TXT"}) {
    const QString path = fixture.home.dataFolder() + u'/' + QString::fromUtf16(name);
    // Nobody opens these FIFOs for writing, so a plain blocking open for reading would wait for
    // ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  }
  ::alarm(30);
  Program& program = fixture.start();
  ::alarm(0);
  // With both files reading as missing, start-up goes on to the same two windows as a first start.
  EXPECT_TRUE(program.IsFormVisible(QStringLiteral("frmWave")));
  EXPECT_TRUE(program.IsFormVisible(QStringLiteral("dirlist")));
}

TEST(StartUp, AFifoNamedLikeAShortcutDoesNotBlockTheScan) {
  ProgramFixture fixture;
  const QString music = fixture.makeMusicFolder(QStringLiteral("music"), {QStringLiteral("a.wav")});
  // The .lnk ending is what would tempt the scan to open the entry and read a shortcut's target
  // from it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(music + QStringLiteral("/pipe.lnk")).constData(), 0600), 0);
  fixture.writeSettings({QStringLiteral("Directry=") + music});
  ::alarm(30);
  Program& program = fixture.start();
  ::alarm(0);
  const PlaylistWindow& playlist = program.form<PlaylistWindow>();
  EXPECT_EQ(playlist.Caption(), music);
  // Only a.wav is listed; the FIFO adds no entry.
  EXPECT_EQ(playlist.LST_DspFileName->count(), 1);
}

}  // namespace
}  // namespace sonelka
