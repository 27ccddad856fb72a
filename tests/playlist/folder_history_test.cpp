/*
 * Checks the menu of recently used folders from loading to saving. The program reads DIRHSTRY.TXT
 * at its start, AddFolderHistory puts a folder at the top, and closing the playlist window writes
 * the menu back, one folder per line. Each test therefore writes the file first, starts the
 * program, acts, and then compares the visible menu items or the saved bytes. Rows are named by
 * index into a set of folders that really exist, since loading drops those that do not.
 */
#include "playlist/folder_history.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>

#include "options/options_dialog.h"
#include "playlist/playlist_window.h"
#include "support/program_fixture.h"

namespace sonelka {
namespace {

using testing::ProgramFixture;

class FolderHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    // Thirty real folders, f0 to f29, more than the menu can show.
    for (int i = 0; i < 30; ++i) folders << fixture.files.makeFolder(QStringLiteral("f%1").arg(i));
  }
  // Starts with the history file holding the given lines.
  void startWith(const QByteArray& historyFile, const QStringList& settings = {}) {
    // Settings and history are read at the start, so both have to be written before it.
    fixture.writeSettings(settings);
    fixture.home.root().write(QStringLiteral("config/tavur/sonelka/DIRHSTRY.TXT"), historyFile);
    fixture.start();
  }
  // Serves both as input and as the expected saved bytes: lines({1, 0}) is f1 and f0, each ended
  // by CR LF.
  QByteArray lines(std::initializer_list<int> indexes) const {
    QByteArray text;
    for (int i : indexes) text += folders[i].toUtf8() + "\r\n";
    return text;
  }
  // Hidden items are unused places in the menu and are skipped. The folder comes from
  // historyFolder() and not from the item's text, in which an ampersand is doubled.
  QStringList shown() {
    QStringList visible;
    for (QAction* item : fixture.program().form<PlaylistWindow>().MN_DIR_HISTORY) {
      if (item->isVisible()) visible << historyFolder(item);
    }
    return visible;
  }
  QStringList expected(std::initializer_list<int> indexes) const {
    QStringList list;
    for (int i : indexes) list << folders[i];
    return list;
  }
  void add(int index) { AddFolderHistory(fixture.program(), folders[index]); }

  ProgramFixture fixture;
  QStringList folders;
};

TEST_F(FolderHistory, LoadingDropsDuplicatesVanishedFoldersAndBlanks) {
  // In order: f0, f0 in capitals, f1 with blanks around it, an empty line, a missing folder and f0
  // again. Just f0 and f1 are left, in the order of their first lines.
  startWith(lines({0}) + folders[0].toUpper().toUtf8() + "\r\n   " + folders[1].toUtf8() +
            "  \r\n\r\n/no/such/folder\r\n" + lines({0}));
  EXPECT_EQ(shown(), expected({0, 1}));
}

TEST_F(FolderHistory, LoadingStopsAtTheLimit) {
  startWith(lines({0, 1, 2, 3, 4}), {QStringLiteral("DirHistoryMax=3")});
  // The file lists the newest folder first, so stopping after three drops the oldest ones.
  EXPECT_EQ(shown(), expected({0, 1, 2}));
}

TEST_F(FolderHistory, AddingMovesAnExistingEntryToTheTop) {
  startWith(lines({0, 1, 2, 3}));
  add(2);
  // f2 moves up from the third place and the others keep their order; it is not listed twice.
  EXPECT_EQ(shown(), expected({2, 0, 1, 3}));
}

TEST_F(FolderHistory, AddingToAFullHistoryDropsTheOldest) {
  startWith(lines({0, 1, 2}), {QStringLiteral("DirHistoryMax=3")});
  add(5);
  EXPECT_EQ(shown(), expected({5, 0, 1}));
}

TEST_F(FolderHistory, AFolderDifferingOnlyInCaseReplacesItsEntry) {
  startWith(lines({0, 1}));
  AddFolderHistory(fixture.program(), folders[1].toUpper());
  // The newest spelling wins and takes the top, so the old entry is gone and not kept beside it.
  EXPECT_EQ(shown(), (QStringList{folders[1].toUpper(), folders[0]}));
}

TEST_F(FolderHistory, ALoweredLimitShortensTheListAtTheNextAddition) {
  startWith(lines({0, 1, 2, 3, 4, 5, 6, 7}));
  // The text is set without pressing OK, and the addition still goes by it. Eight entries become
  // four: the new f9, then f0, f1 and f2.
  fixture.program().form<OptionsDialog>().TXT_DIR_HISTORY->setText(QStringLiteral("4"));
  add(9);
  EXPECT_EQ(shown(), expected({9, 0, 1, 2}));
}

TEST_F(FolderHistory, AnEmptiedLimitLetsTheHistoryGrowToSeventeen) {
  startWith({});
  fixture.program().form<OptionsDialog>().TXT_DIR_HISTORY->setText(QString());
  // Twenty additions against seventeen places: f19 ends on top and f0 to f2 have fallen out.
  for (int i = 0; i < 20; ++i) add(i);
  EXPECT_EQ(shown().size(), 17);
  EXPECT_EQ(shown().first(), folders[19]);
}

TEST_F(FolderHistory, ALimitOfZeroKeepsNothingVisible) {
  startWith(lines({0}));
  fixture.program().form<OptionsDialog>().TXT_DIR_HISTORY->setText(QStringLiteral("0"));
  // Even the folder just added stays hidden, and the one loaded earlier disappears with it.
  add(3);
  EXPECT_TRUE(shown().isEmpty());
}

TEST_F(FolderHistory, ChoosingAnItemSwitchesTheFolderAndSavingWritesTheMenu) {
  startWith(lines({0, 1}));
  fixture.files.write(QStringLiteral("f1/song.wav"), {});
  PlaylistWindow& playlist = fixture.program().form<PlaylistWindow>();
  playlist.MN_DIR_HISTORY[1]->trigger();
  EXPECT_EQ(playlist.Caption(), folders[1]);
  // Choosing the second item also counts as using the folder, so it moves to the top.
  EXPECT_EQ(shown(), expected({1, 0}));
  playlist.close();
  EXPECT_EQ(testing::readAll(fixture.home.dataFolder() + QStringLiteral("/DIRHSTRY.TXT")), lines({1, 0}));
}

TEST_F(FolderHistory, AFolderWithAnAmpersandKeepsItsNameAndCanBeChosen) {
  const QString folder = fixture.files.makeFolder(QStringLiteral("Rock & Roll"));
  fixture.files.write(QStringLiteral("Rock & Roll/song.wav"), {});
  startWith(lines({0}) + folder.toUtf8() + "\r\n");
  PlaylistWindow& playlist = fixture.program().form<PlaylistWindow>();
  // A single ampersand in an action's text marks a shortcut key, so the menu doubles it.
  // QString(folder) makes a copy because replace() changes the text it is called on.
  EXPECT_EQ(playlist.MN_DIR_HISTORY[1]->text(), QString(folder).replace(u'&', QStringLiteral("&&")));
  playlist.MN_DIR_HISTORY[1]->trigger();
  EXPECT_EQ(playlist.Caption(), folder);
  EXPECT_EQ(shown(), (QStringList{folder, folders[0]}));
  playlist.close();
  EXPECT_EQ(testing::readAll(fixture.home.dataFolder() + QStringLiteral("/DIRHSTRY.TXT")),
            folder.toUtf8() + "\r\n" + lines({0}));
}

TEST_F(FolderHistory, AFolderNameWithALineBreakIsNotSaved) {
  startWith(lines({0}));
  const QString split = fixture.files.makeFolder(QStringLiteral("new\nline"));
  // The menu holds f2, the split name and f0 when it is saved. The name would take two lines of
  // the file and come back as two other folders, so it is skipped.
  AddFolderHistory(fixture.program(), split);
  add(2);
  fixture.program().form<PlaylistWindow>().close();
  EXPECT_EQ(testing::readAll(fixture.home.dataFolder() + QStringLiteral("/DIRHSTRY.TXT")), lines({2, 0}));
}

// A gigabyte of junk after a good line: the line is loaded and saved back.
TEST_F(FolderHistory, AHugeFileKeepsTheEntriesReadBeforeTheJunk) {
  fixture.writeSettings({});
  const QString history =
      fixture.home.root().write(QStringLiteral("config/tavur/sonelka/DIRHSTRY.TXT"), lines({0}));
  ASSERT_EQ(::truncate(QFile::encodeName(history).constData(), qint64{1} << 30), 0);  // sparse NULs
  fixture.start();
  EXPECT_EQ(shown(), expected({0}));
  fixture.program().form<PlaylistWindow>().close();
  // Saving replaces the whole file, so the gigabyte is gone and one line is left.
  EXPECT_EQ(testing::readAll(history), lines({0}));
}

TEST_F(FolderHistory, AFolderAfterJunkIsLoadedAndSavedBack) {
  // In both cases the good line comes last, so the loader has to get past the junk and not give up
  // at it.
  const struct {
    const char* name;
    qint64 sparseBytes;  // NULs of a hole before the junk
    // Ends in a line break, which closes the junk line; without it f1 would be part of that line.
    QByteArray junk;
  } cases[] = {
      {"30 MB of junk", 0, QByteArray(30 * 1024 * 1024, 'x') + "\r\n"},
      {"a hole of a gigabyte", qint64{1} << 30, "\r\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    fixture.writeSettings({});
    const QString history =
        fixture.home.root().write(QStringLiteral("config/tavur/sonelka/DIRHSTRY.TXT"), {});
    // Sets the length: 0 leaves the file empty, a larger value makes a hole of that size without
    // filling the disk.
    ASSERT_EQ(::truncate(QFile::encodeName(history).constData(), row.sparseBytes), 0);
    QFile file(history);
    // Append mode writes after the hole instead of at the start of the file.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(row.junk + lines({1}));
    // Closing flushes the buffered bytes before the program reads the file.
    file.close();
    fixture.start();
    EXPECT_EQ(shown(), expected({1}));
    fixture.program().form<PlaylistWindow>().close();
    EXPECT_EQ(testing::readAll(history), lines({1}));
  }
}

TEST_F(FolderHistory, AnIdeographicSpaceEndingAFolderNameIsKept) {
  const QString spaced = fixture.files.makeFolder(QStringLiteral("曲\u3000"));
  // The name without the wide space exists too, so a name cut too far would still pass as a folder
  // and show the wrong one.
  fixture.files.makeFolder(QStringLiteral("曲"));
  // The plain blanks around the name are cut, but U+3000 belongs to it. QString::trimmed() would
  // remove both.
  startWith((QStringLiteral("  ") + spaced + QStringLiteral(" \r\n")).toUtf8());
  EXPECT_EQ(shown(), QStringList{spaced});
}

}  // namespace
}  // namespace sonelka
