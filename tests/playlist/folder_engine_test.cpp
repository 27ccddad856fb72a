/*
 * Drives ScanFolder and ChangeFolder in a whole program started over real temporary folders, then
 * compares the list box, the playlist paths and the files left on disk. ScanFolder lists a folder;
 * ChangeFolder also stores the selection of the folder being left, one name per line, in a
 * dirlist.txt under DIRLIST that mirrors the folder's path. Coming back to that folder reads the
 * file and selects the names again. The order of steps matters in these tests: files and settings
 * are put in place before the program starts or the folder is read, and a selection has to be made
 * before the change that stores it.
 */
#include "playlist/folder_engine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include "options/options_dialog.h"
#include "platform/files/native_path.h"
#include "platform/toolkit/list_box.h"
#include "playlist/folder_history.h"
#include "playlist/playlist_window.h"
#include "support/program_fixture.h"
#include "support/shell_link_builder.h"

namespace sonelka {
namespace {

using testing::ProgramFixture;

// Gives the shown texts from top to bottom, so a comparison checks the order as well as the
// content.
QStringList entries(const platform::ListBox& list) {
  QStringList texts;
  for (int i = 0; i < list.count(); ++i) texts << list.text(i);
  return texts;
}

// Row i here belongs to row i of entries(): for a shortcut the list shows the .lnk name, while the
// path is that of its target.
QStringList paths(const PlaylistState& playlist) {
  QStringList texts;
  for (int i = 0; i < playlist.count(); ++i) texts << playlist.path(i);
  return texts;
}

// Gives indexes in ascending order, so the expected lists in the tests have to be ascending too.
QList<int> selectedEntries(const platform::ListBox& list) {
  QList<int> selected;
  for (int i = 0; i < list.count(); ++i)
    if (list.selected(i)) selected << i;
  return selected;
}

// The music folder holds ten entries, of which four are tracks: a.lnk, ae-copied.lnk, b.WAV and
// c.wav. Each of the others has one reason to be left out, so a wrong count of 4 in a test below
// points to one of these rules.
class ScanFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made first, because the shortcuts written below need its path.
    other = fixture.makeMusicFolder(QStringLiteral("elsewhere"),
                                    {QStringLiteral("x.wav"), QStringLiteral("notes.txt")});
    music =
        fixture.makeMusicFolder(QStringLiteral("music"), {QStringLiteral("b.WAV"), QStringLiteral("c.wav"),
                                                          QStringLiteral("d.wave"), QStringLiteral("e.txt")});
    // A folder whose name ends like a track; the ending alone must not get it listed.
    fixture.files.makeFolder(QStringLiteral("music/folder.wav"));
    fixture.files.write(QStringLiteral("music/a.lnk"),
                        testing::shellLinkTo(other + QStringLiteral("/x.wav")));
    // The target gone.wav is never made, so this shortcut is well formed but leads nowhere.
    fixture.files.write(QStringLiteral("music/ab-missing.lnk"),
                        testing::shellLinkTo(other + QStringLiteral("/gone.wav")));
    // The target exists but is no wave file: a shortcut is judged by what it points to. The
    // upper-case ending keeps the skipping from resting on the spelling of .lnk.
    fixture.files.write(QStringLiteral("music/ac-text.LNK"),
                        testing::shellLinkTo(other + QStringLiteral("/notes.txt")));
    fixture.files.write(QStringLiteral("music/ad-junk.lnk"), QByteArray("not a shortcut at all"));
    // Made on another system: its drive is not here, its relative path is.
    testing::LinkSpec copied = testing::localLink("C:\\Music\\x.wav");
    // Taken from the shortcut's own folder this is music/../elsewhere/x.wav, the same file a.lnk
    // names. That is why the expected paths hold x.wav twice.
    copied.relativePath = QStringLiteral("..\\elsewhere\\x.wav");
    fixture.files.write(QStringLiteral("music/ae-copied.lnk"), testing::buildLink(copied));
    fixture.start();
  }
  PlaylistWindow& playlist() { return fixture.program().form<PlaylistWindow>(); }

  ProgramFixture fixture;
  QString music, other;
};

TEST_F(ScanFolderTest, ListsWavesAndWorkingShortcutsSortedAndPaired) {
  // The blanks around the path must be cut before it is used; the caption then equals the bare
  // path.
  ScanFolder(fixture.program(), QStringLiteral("  ") + music + QStringLiteral("  "));
  EXPECT_EQ(playlist().Caption(), music);
  EXPECT_EQ(entries(*playlist().LST_DspFileName),
            (QStringList{QStringLiteral("a.lnk"), QStringLiteral("ae-copied.lnk"), QStringLiteral("b.WAV"),
                         QStringLiteral("c.wav")}));
  EXPECT_EQ(paths(fixture.program().playlist()),
            (QStringList{other + QStringLiteral("/x.wav"), other + QStringLiteral("/x.wav"),
                         music + QStringLiteral("/b.WAV"), music + QStringLiteral("/c.wav")}));
}

// The other formats are tracks only with the option, which OK puts in force by reading the
// folder again; formats the reader does not take are never listed.
TEST(OtherFormats, AreListedBesideTheWavesOnlyWithTheOption) {
  ProgramFixture fixture;
  const QString other = fixture.makeMusicFolder(QStringLiteral("elsewhere"), {QStringLiteral("linked.Flac")});
  const QString music = fixture.makeMusicFolder(
      QStringLiteral("music"),
      {QStringLiteral("d.wav"), QStringLiteral("a.FLAC"), QStringLiteral("f.ogg"), QStringLiteral("c.OGA"),
       QStringLiteral("e.opus"), QStringLiteral("b.Mp3"), QStringLiteral("g.m4a"), QStringLiteral("h.wma"),
       QStringLiteral("i.flac.txt")});
  fixture.files.write(QStringLiteral("music/bb.lnk"),
                      testing::shellLinkTo(other + QStringLiteral("/linked.Flac")));
  // Has to be written before start(), which opens the playlist on this folder and takes the option
  // as off.
  fixture.writeSettings({QStringLiteral("Directry=") + music});
  Program& program = fixture.start();
  PlaylistWindow& playlist = program.form<PlaylistWindow>();
  EXPECT_EQ(entries(*playlist.LST_DspFileName), QStringList{QStringLiteral("d.wav")});

  OptionsDialog& dialog = program.form<OptionsDialog>();
  EXPECT_EQ(dialog.CHK_OtherFormats->text(),
            u"WAVE 以外の音声ファイルも再生する（FLAC・Ogg Vorbis・Opus・MP3）");
  dialog.show();
  dialog.CHK_OtherFormats->setChecked(true);
  // Nothing in the test scans again by hand, so the longer list that follows can come from OK
  // alone.
  dialog.CMD_OK->click();
  EXPECT_EQ(fixture.setting(QStringLiteral("OtherFormats")), u"True");
  // Sorted without regard to letter case. The files g.m4a, h.wma and i.flac.txt stay out even with
  // the option on.
  const QStringList listed{QStringLiteral("a.FLAC"), QStringLiteral("b.Mp3"), QStringLiteral("bb.lnk"),
                           QStringLiteral("c.OGA"),  QStringLiteral("d.wav"), QStringLiteral("e.opus"),
                           QStringLiteral("f.ogg")};
  EXPECT_EQ(entries(*playlist.LST_DspFileName), listed);
  QStringList played;
  for (const QString& name : listed) played << music + u'/' + name;
  // Row 2 is bb.lnk, whose path is its target in the other folder and not music/bb.lnk. The
  // target's ending is what makes the shortcut a track here.
  played[2] = other + QStringLiteral("/linked.Flac");
  EXPECT_EQ(paths(program.playlist()), played);

  dialog.show();
  // Taking the option back must remove the rows again, the shortcut to a FLAC file included.
  dialog.CHK_OtherFormats->setChecked(false);
  dialog.CMD_OK->click();
  EXPECT_EQ(entries(*playlist.LST_DspFileName), QStringList{QStringLiteral("d.wav")});
}

TEST_F(ScanFolderTest, AFolderGivenWithASeparatorGivesNoDoubledSeparator) {
  ScanFolder(fixture.program(), music + u'/');
  // The caption keeps the text as given, separator and all; the track paths are joined with one
  // separator. Row 2 is b.WAV, after the two shortcuts.
  EXPECT_EQ(playlist().Caption(), music + u'/');
  EXPECT_EQ(fixture.program().playlist().path(2), music + QStringLiteral("/b.WAV"));
}

TEST_F(ScanFolderTest, AMissingFolderChangesNothing) {
  // Fills the list first, so that the two failing calls have a caption and four entries they could
  // wrongly clear.
  ScanFolder(fixture.program(), music);
  ScanFolder(fixture.program(), music + QStringLiteral("/nothing-here"));
  ScanFolder(fixture.program(), music + QStringLiteral("/c.wav"));  // a file, not a folder
  EXPECT_EQ(playlist().Caption(), music);
  EXPECT_EQ(playlist().LST_DspFileName->count(), 4);
}

TEST_F(ScanFolderTest, AnEmptyTextListsTheWorkingDirectory) {
  // The working directory belongs to the whole process, so it is kept here and put back right
  // after the scan, ahead of the checks, to leave later tests unaffected.
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(music));
  ScanFolder(fixture.program(), QString());
  QDir::setCurrent(before);
  // The caption is the full path of the directory that was read, not the empty text passed in.
  EXPECT_EQ(playlist().Caption(), music);
  EXPECT_EQ(playlist().LST_DspFileName->count(), 4);
}

TEST_F(ScanFolderTest, WithoutRepeatAllAndSelectionThereIsNoCurrentEntry) {
  // Set before the scan, since the scan decides which entry becomes current. With this off and no
  // stored selection, the index is -1.
  playlist().MN_Repeat_ALL->setChecked(false);
  ScanFolder(fixture.program(), music);
  EXPECT_EQ(playlist().LST_DspFileName->listIndex(), -1);
  EXPECT_TRUE(selectedEntries(*playlist().LST_DspFileName).isEmpty());
}

// Starts on eight tracks, a.wav to h.wav, which sort to rows 0 to 7, so row 2 is c.wav and row 6
// is g.wav. The second folder exists to be changed to, which is what stores the selection of the
// first.
class SavedSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    QStringList names;
    for (char c = 'a'; c <= 'h'; ++c) names << QString(QChar::fromLatin1(c)) + QStringLiteral(".wav");
    music = fixture.makeMusicFolder(QStringLiteral("music"), names);
    other = fixture.makeMusicFolder(QStringLiteral("other"), {QStringLiteral("z.wav")});
    fixture.writeSettings({QStringLiteral("Directry=") + music});
    fixture.start();
  }
  Program& program() { return fixture.program(); }
  platform::ListBox& names() { return *program().form<PlaylistWindow>().LST_DspFileName; }
  // Sets every row, not just the wanted ones, so a selection restored by an earlier folder change
  // is cleared as well. It works on the list shown now; call it after the change of folder.
  void selectOnly(const QList<int>& wanted) {
    for (int i = 0; i < names().count(); ++i) names().setSelected(i, wanted.contains(i));
  }
  // The music path is absolute and brings its own leading separator: /t/music is mirrored at
  // DIRLIST/t/music.
  QString mirror() const { return fixture.home.dataFolder() + QStringLiteral("/DIRLIST") + music; }

  ProgramFixture fixture;
  QString music, other;
};

TEST_F(SavedSelection, ThreeSelectedComeBackAfterAFolderChange) {
  selectOnly({2, 4, 6});
  ChangeFolder(program(), other);
  // The stored lines follow the list order and each ends in CR LF, the last one too.
  EXPECT_EQ(testing::readAll(mirror() + QStringLiteral("/dirlist.txt")), "c.wav\r\ne.wav\r\ng.wav\r\n");
  ChangeFolder(program(), music);
  EXPECT_EQ(selectedEntries(names()), (QList<int>{2, 4, 6}));
  // The first of the restored rows becomes the current one.
  EXPECT_EQ(names().listIndex(), 2);
}

TEST_F(SavedSelection, LinesDifferingOnlyInCaseStillRestore) {
  // Same place as mirror(), given relative to the root of the fixture's home. The file is written
  // by hand because the program itself would store the names in their true spelling.
  fixture.home.root().write(
      QStringLiteral("config/tavur/sonelka/DIRLIST") + music + QStringLiteral("/dirlist.txt"),
      "B.WAV\r\nGone.wav\r\nD.Wav\r\n");
  ScanFolder(program(), music);
  // B.WAV finds b.wav in row 1 and D.Wav finds d.wav in row 3; Gone.wav matches no row and is
  // passed over without stopping the lines after it.
  EXPECT_EQ(selectedEntries(names()), (QList<int>{1, 3}));
  EXPECT_EQ(names().listIndex(), 1);
}

TEST_F(SavedSelection, OneSelectedClearsTheFileAndPrunesEmptyMirrorFolders) {
  selectOnly({1, 2});
  ChangeFolder(program(), other);
  // Proves that the file was there, so its absence further down means it was deleted and not that
  // it was never written.
  ASSERT_TRUE(QFileInfo::exists(mirror() + QStringLiteral("/dirlist.txt")));
  ChangeFolder(program(), music);
  // Coming back has selected rows 1 and 2 again. They have to be dropped, because a file is stored
  // from two selected rows on; with one row it is removed.
  selectOnly({5});
  ChangeFolder(program(), other);
  EXPECT_FALSE(QFileInfo::exists(mirror()));
  // The pruning climbs from the mirror folder through its emptied parents up to DIRLIST itself,
  // and must end there: the settings file survives.
  EXPECT_FALSE(QFileInfo::exists(fixture.home.dataFolder() + QStringLiteral("/DIRLIST")));
  EXPECT_TRUE(QFileInfo::exists(fixture.home.settingsFile()));
}

TEST_F(SavedSelection, AMirrorFolderWithOtherFilesStays) {
  selectOnly({1, 2});
  ChangeFolder(program(), other);
  // Written after the first change, which has already made the mirror folder, and before the
  // change that would prune it.
  fixture.home.root().write(
      QStringLiteral("config/tavur/sonelka/DIRLIST") + music + QStringLiteral("/volume.ini"), "[v]\r\n");
  ChangeFolder(program(), music);
  // None selected clears the stored file just as one selected does. The folder stays because it is
  // not empty.
  selectOnly({});
  ChangeFolder(program(), other);
  EXPECT_FALSE(QFileInfo::exists(mirror() + QStringLiteral("/dirlist.txt")));
  EXPECT_TRUE(QFileInfo::exists(mirror() + QStringLiteral("/volume.ini")));
}

TEST_F(SavedSelection, ANameThatCannotBeOneLineIsLeftOut) {
  // Stored as it is, this name would make two lines, "new" and "b.wav", and the second would
  // wrongly select the real b.wav on return.
  fixture.files.write(QStringLiteral("music/new\nb.wav"), {});
  ScanFolder(program(), music);
  const int newline = names().count() - 1;  // sorts after h.wav
  ASSERT_EQ(names().text(newline), QStringLiteral("new\nb.wav"));
  selectOnly({0, 2, newline});
  ChangeFolder(program(), other);
  // Three rows are selected but two names can be stored; the unfit name is skipped and does not
  // spoil the rest.
  EXPECT_EQ(testing::readAll(mirror() + QStringLiteral("/dirlist.txt")), "a.wav\r\nc.wav\r\n");
  ChangeFolder(program(), music);
  EXPECT_EQ(selectedEntries(names()), (QList<int>{0, 2}));
}

// Relative paths and contents of every file below folder (links are not followed).
QStringList filesBelow(const QString& folder) {
  QStringList found;
  // Hidden and system entries are asked for as well, so that a dot file or a dangling link left
  // behind would also show up in the comparison.
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // Joining path and content in one text lets a single list comparison catch a file that was
    // added, removed or rewritten.
    found << path.mid(folder.size()) + u'=' + QString::fromUtf8(testing::readAll(path));
  }
  // The iterator promises no order, and two snapshots are compared row by row.
  found.sort();
  return found;
}

// An old list cache carried over with its links must not lead the program into the
// user's own folders: nothing reached through a link is deleted or written.
TEST(SavedSelectionLinks, LinksInTheListCacheAreLeftAlone) {
  struct Row {
    const char* name;
    bool linkedFolder;  // else the selection file itself is a link
    int selected;
  };
  // Both kinds of link are paired with both actions: one selected row makes the program delete the
  // stored list, two make it write one.
  const Row rows[] = {
      {"folder_link_cleared", true, 1},
      {"folder_link_saved", true, 2},
      {"file_link_cleared", false, 1},
      {"file_link_saved", false, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProgramFixture fixture;
    const QString music =
        fixture.makeMusicFolder(QStringLiteral("music"), {QStringLiteral("a.wav"), QStringLiteral("b.wav")});
    const QString other = fixture.makeMusicFolder(QStringLiteral("other"), {QStringLiteral("z.wav")});
    const QString own = fixture.files.makeFolder(QStringLiteral("own"));
    const QString cache = fixture.home.dataFolder() + QStringLiteral("/DIRLIST");
    // music is /a/b/music: its mirror is DIRLIST/a/b/music.
    const QString top = music.section(u'/', 1, 1);
    QString link, reached;
    if (row.linkedFolder) {
      // With music at /a/b/music, top is "a" and mid(2) gives "/b/music". The file becomes
      // own/b/music/dirlist.txt, exactly what the mirror path reaches once DIRLIST/a is a link to
      // own.
      fixture.files.write(QStringLiteral("own") + music.mid(top.size() + 1) + QStringLiteral("/dirlist.txt"),
                          "mine\r\n");
      QDir().mkpath(cache);
      link = cache + u'/' + top;
      reached = own;
    } else {
      fixture.files.write(QStringLiteral("own/notes.txt"), "mine\r\n");
      // Here the mirror folders are real, and just the last step, dirlist.txt, leads outside.
      QDir().mkpath(cache + music);
      link = cache + music + QStringLiteral("/dirlist.txt");
      reached = own + QStringLiteral("/notes.txt");
    }
    ASSERT_EQ(::symlink(QFile::encodeName(reached).constData(), QFile::encodeName(link).constData()), 0);
    // Taken before the program starts, so a change made during the start would be seen too.
    const QStringList before = filesBelow(own);
    fixture.writeSettings({QStringLiteral("Directry=") + music});
    Program& program = fixture.start();
    platform::ListBox& names = *program.form<PlaylistWindow>().LST_DspFileName;
    for (int i = 0; i < names.count(); ++i) names.setSelected(i, i < row.selected);

    ChangeFolder(program, other);
    EXPECT_EQ(filesBelow(own), before);
    // The link itself must remain as well: removing it or replacing it with a real file would pass
    // the check on the target but fail here.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
  }
}

// Names from an old Japanese archive: CP932 bytes, no UTF-8.
TEST_F(SavedSelection, ANameThatIsNoUtf8IsShownAsCp932PlayedAndRemembered) {
  const QByteArray raw = QFile::encodeName(music) + "/\x8B\xC8.wav";
  // Made with the system call because the name has to reach the disk as these raw bytes; a QString
  // name would be encoded first.
  const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  ScanFolder(program(), music);
  // The new name sorts after h.wav, so it is the last row, 8.
  const int last = names().count() - 1;
  ASSERT_EQ(names().text(last), QStringLiteral("曲.wav"));
  const QString path = program().playlist().path(last);
  // The shown name is for reading; the path must turn back into the very bytes on disk, or the
  // file could not be opened.
  EXPECT_EQ(platform::encodePath(path), raw);
  // Row 1 is added because a single selected row would not be stored.
  selectOnly({1, last});
  ChangeFolder(program(), other);
  ChangeFolder(program(), music);
  EXPECT_EQ(selectedEntries(names()), (QList<int>{1, last}));
}

// A folder named so is the start folder and a history entry after a restart.
TEST(FolderNames, AFolderNameThatIsNoUtf8IsKeptAcrossARestart) {
  ProgramFixture fixture;
  const QByteArray raw = QFile::encodeName(fixture.files.path()) + "/\x89\xB9\x8A\x79";
  ASSERT_EQ(::mkdir(raw.constData(), 0755), 0);
  // The decoded form stands for the raw bytes and is what Caption() and the history hold, while
  // the window title shows the readable name.
  const QString folder = platform::decodePath(raw);
  fixture.writeSettings({});
  Program& first = fixture.start();
  ChangeFolder(first, folder);
  AddFolderHistory(first, folder);
  EXPECT_EQ(first.form<PlaylistWindow>().windowTitle(), fixture.files.path() + QStringLiteral("/音楽"));
  // Closing is what saves the folder and the history; the second start reads them back from the
  // same home.
  fixture.closePlayer();

  Program& second = fixture.start();
  EXPECT_EQ(second.form<PlaylistWindow>().Caption(), folder);
  EXPECT_EQ(historyFolder(second.form<PlaylistWindow>().MN_DIR_HISTORY[0]), folder);
}

}  // namespace
}  // namespace sonelka
