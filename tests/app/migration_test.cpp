/*
 * Checks the move of settings, folder history and volume history from the program folder to the
 * user's data folder at start-up. The tests lay out old entries, set the answer to the question
 * beforehand, start the program and compare both folders. The move is done by a script in the
 * temporary folder, so the tests also check that nothing of it is left there and that odd folder
 * names or an existing link at its name do no harm.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "program/program.h"
#include "support/program_fixture.h"

namespace sonelka {
namespace {

using platform::MsgAnswer;

const QString kQuestion = QStringLiteral(
    "旧バージョンの\r\nオプション、演奏フォルダ履歴、音量履歴\r\nが存在します。新しいバージョンに移行しますか"
    "？");

class MigrateOldData : public ::testing::Test {
 protected:
  testing::ProgramFixture fixture;
  // Reads programFolder at each call, so a test that points the fixture at another folder gets its
  // paths there.
  QString oldPath(const QString& name) const { return fixture.programFolder + u'/' + name; }
  QString newPath(const QString& name) const { return fixture.home.dataFolder() + u'/' + name; }
  // Hidden entries count too: a leftover whose name starts with a dot would otherwise go
  // unnoticed.
  bool tempIsEmpty() const {
    return QDir(fixture.home.temp()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }
  // One entry of each old kind. The nested volume.ini and the dot file show whether the whole
  // DIRLIST tree is carried over, which a copy by a plain "*" pattern would not do for the dot
  // file.
  void writeOldEntries() {
    fixture.files.write(QStringLiteral("program/SONELKA.INI"), "[OPTIONS]\r\nDirList.Show=0\r\n");
    fixture.files.write(QStringLiteral("program/DIRHSTRY.TXT"), "/music\r\n");
    fixture.files.write(QStringLiteral("program/DIRLIST/home/u/volume.ini"), "[v]\r\n");
    fixture.files.write(QStringLiteral("program/DIRLIST/.hidden"), "h");
  }
};

TEST_F(MigrateOldData, YesMovesEveryOldEntryAndStartUpUsesThem) {
  writeOldEntries();
  fixture.answers = {MsgAnswer::Yes};
  Program& program = fixture.start();

  ASSERT_FALSE(fixture.dialogs().shown.isEmpty());
  // The question has to be the first box of the start, before the settings are used.
  EXPECT_EQ(fixture.dialogs().shown[0].text, kQuestion);
  EXPECT_EQ(fixture.dialogs().shown[0].buttons, platform::MsgButtons::YesNo);
  EXPECT_EQ(testing::readAll(newPath(QStringLiteral("DIRHSTRY.TXT"))), "/music\r\n");
  EXPECT_EQ(testing::readAll(newPath(QStringLiteral("DIRLIST/home/u/volume.ini"))), "[v]\r\n");
  EXPECT_TRUE(QFileInfo::exists(newPath(QStringLiteral("DIRLIST/.hidden"))));
  for (const char16_t* name : {u"SONELKA.INI", u"DIRHSTRY.TXT", u"DIRLIST"}) {
    EXPECT_FALSE(QFileInfo::exists(oldPath(QString::fromUtf16(name))));
  }
  // The moved settings decide the start: the playlist was hidden at the last exit.
  EXPECT_FALSE(program.IsFormVisible(QStringLiteral("dirlist")));
  EXPECT_TRUE(tempIsEmpty());
}

TEST_F(MigrateOldData, NoLeavesEverythingAndWritesNoScript) {
  writeOldEntries();
  fixture.answers = {MsgAnswer::No};
  fixture.start();
  EXPECT_EQ(fixture.dialogs().texts().count(kQuestion), 1);
  EXPECT_TRUE(QFileInfo(oldPath(QStringLiteral("SONELKA.INI"))).isFile());
  EXPECT_TRUE(QFileInfo(oldPath(QStringLiteral("DIRLIST"))).isDir());
  // The new history exists but is empty: the start makes its own file and takes nothing from the
  // old "/music" entry.
  EXPECT_EQ(testing::readAll(newPath(QStringLiteral("DIRHSTRY.TXT"))), "");
  EXPECT_TRUE(tempIsEmpty());
}

TEST_F(MigrateOldData, NothingOldMeansNoQuestion) {
  fixture.start();
  EXPECT_FALSE(fixture.dialogs().texts().contains(kQuestion));
}

// Each entry is moved on its own. DIRLIST cannot be copied and stays, while SONELKA.INI is copied
// and its old file removed, so a failure never costs the only copy.
TEST_F(MigrateOldData, AFailedCopyKeepsTheOldEntry) {
  writeOldEntries();
  // A file where the new cache folder must go makes its copy fail.
  fixture.home.root().write(QStringLiteral("config/tavur/sonelka/DIRLIST"), "in the way");
  fixture.answers = {MsgAnswer::Yes};
  fixture.start();
  EXPECT_TRUE(QFileInfo(oldPath(QStringLiteral("DIRLIST/home/u/volume.ini"))).isFile());
  EXPECT_FALSE(QFileInfo::exists(oldPath(QStringLiteral("SONELKA.INI"))));  // its copy worked
  EXPECT_TRUE(QFileInfo(newPath(QStringLiteral("SONELKA.INI"))).isFile());
}

TEST_F(MigrateOldData, NoFolderNameCanChangeWhatTheScriptDoes) {
  // Quotes, a command substitution and a line break inside the program folder's name.
  const QString hostile = QStringLiteral("it's $(touch PWNED) `x`\n;rm -rf ~");
  fixture.programFolder = fixture.files.makeFolder(hostile);
  fixture.files.write(hostile + QStringLiteral("/DIRHSTRY.TXT"), "/a\r\n");
  // The old DIRLIST may turn out to be a plain file; the history beside it must still be moved.
  fixture.files.write(hostile + QStringLiteral("/DIRLIST"), "a file, not a folder");
  fixture.answers = {MsgAnswer::Yes};
  fixture.start();
  EXPECT_EQ(testing::readAll(newPath(QStringLiteral("DIRHSTRY.TXT"))), "/a\r\n");
  EXPECT_FALSE(QFileInfo::exists(oldPath(QStringLiteral("DIRHSTRY.TXT"))));
  // The substitution in the name would create PWNED in whatever folder the script runs in, so both
  // the current folder and the fixture's folder are looked at.
  EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/PWNED")));
  EXPECT_FALSE(QFileInfo::exists(fixture.files.file(QStringLiteral("PWNED"))));
  EXPECT_TRUE(tempIsEmpty());
}

TEST_F(MigrateOldData, ALinkPlantedAtTheScriptsNameInTheSharedTempIsNotFollowed) {
  writeOldEntries();
  // Anyone may leave a link in a shared TEMP: writing through it would replace the
  // user's own file with the script, and whoever owns the link's folder could edit
  // the script before it runs.
  const QString victim = fixture.files.write(QStringLiteral("victim/.profile"), "the user's own\n");
  const QString script = fixture.home.temp() + QStringLiteral("/$SONELKA.sh");
  ASSERT_TRUE(QFile::link(victim, script));
  fixture.answers = {MsgAnswer::Yes};
  fixture.start();
  EXPECT_EQ(testing::readAll(victim), "the user's own\n");
  // The link itself must also still be there with its old target: the start neither writes through
  // it nor replaces it.
  EXPECT_EQ(QFileInfo(script).symLinkTarget(), victim);
  // With the script's name taken, the move does not happen and the old data stays where it was,
  // even after Yes.
  EXPECT_TRUE(QFileInfo(oldPath(QStringLiteral("DIRHSTRY.TXT"))).isFile());
}

}  // namespace
}  // namespace sonelka
