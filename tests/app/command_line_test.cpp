/*
 * Checks how arguments become paths, options and complaints, and what then happens in the program.
 * The parser tests run on a temporary folder, which serves as the folder relative arguments start
 * from; the last test starts whole programs and sends the same file through the media controls and
 * the command line. The parser's complaints are compared word for word, so a changed message must
 * be changed here too.
 */
#include "app/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <QFile>

#include "app/media_controls.h"
#include "platform/files/native_path.h"
#include "platform/files/unix_handles.h"
#include "support/program_fixture.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace sonelka {
namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.write(QStringLiteral("music/歌.WAV"), "RIFF");
    files.write(QStringLiteral("music/notes.txt"), "x");
    files.makeFolder(QStringLiteral("music/live"));
  }
  CommandLine parse(const QStringList& arguments) { return parseCommandLine(arguments, files.path()); }
  testing::TempFolder files;
};

TEST_F(CommandLineTest, FoldersAndWaveFilesAreTakenInOrderAsAbsolutePaths) {
  // The third argument cleans up to the second one's path, and both stay in the list: duplicates
  // are kept.
  const CommandLine line = parse({QStringLiteral("music/live"), files.file(QStringLiteral("music/歌.WAV")),
                                  QStringLiteral("music/./live/../歌.WAV")});
  EXPECT_EQ(line.paths,
            (QStringList{files.file(QStringLiteral("music/live")), files.file(QStringLiteral("music/歌.WAV")),
                         files.file(QStringLiteral("music/歌.WAV"))}));
  EXPECT_TRUE(line.complaints.isEmpty());
  EXPECT_FALSE(line.play);
}

TEST_F(CommandLineTest, UnusableArgumentsAreNamedAndLeftOut) {
  const struct {
    const char* argument;
    const char* complaint;
  } cases[] = {
      {"music/missing.wav", "見つかりません: music/missing.wav"},
      {"music/notes.txt", "WAVE ファイルでもフォルダでもありません: music/notes.txt"},
      {"--shuffle", "知らないオプションです: --shuffle"},
      {"", "見つかりません: "},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.argument);
    // The good folder after the bad argument shows that parsing goes on. An empty argument counts
    // as a missing file, not as the starting folder itself.
    const CommandLine line = parse({QString::fromUtf8(row.argument), QStringLiteral("music/live")});
    EXPECT_EQ(line.complaints, QStringList{QString::fromUtf8(row.complaint)});
    EXPECT_EQ(line.paths, QStringList{files.file(QStringLiteral("music/live"))});
  }
}

// A CP932 name from an old archive is taken as the bytes the shell gave, as the folder
// scan takes it, and named in the complaints as the user reads it.
TEST_F(CommandLineTest, ArgumentsThatAreNoUtf8KeepTheirBytes) {
  const QByteArray folder = QFile::encodeName(files.file(QStringLiteral("music")));
  const QByteArray song = folder + "/\x89\xCC.wav";  // 歌.wav in CP932
  // O_EXCL makes this step fail if the name is already there. Nothing is written, so an empty file
  // is enough to be taken as a track.
  ASSERT_TRUE(platform::FdGuard(::open(song.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600)).valid());
  // One name is absolute and exists, the other is relative and missing, so the bytes are checked
  // both as a path and as text in a complaint.
  const char* argv[] = {"sonelka", song.constData(), "music/\x96\xE9.wav"};  // 夜.wav, missing
  const CommandLine line = parse(commandLineArguments(3, argv));
  EXPECT_EQ(line.paths, QStringList{platform::decodePath(song)});
  EXPECT_EQ(line.complaints, QStringList{QStringLiteral("見つかりません: music/夜.wav")});
}

TEST_F(CommandLineTest, OptionsAndTheEndOfOptions) {
  EXPECT_TRUE(parse({QStringLiteral("--help")}).help);
  EXPECT_TRUE(parse({QStringLiteral("--version")}).version);
  EXPECT_TRUE(parse({QStringLiteral("music/live"), QStringLiteral("--play")}).play);
  // A folder of that name really exists, so after "--" the argument has to come back as a path
  // rather than a complaint.
  files.makeFolder(QStringLiteral("--play"));
  const CommandLine afterEnd = parse({QStringLiteral("--"), QStringLiteral("--play")});
  EXPECT_FALSE(afterEnd.play);
  EXPECT_EQ(afterEnd.paths, QStringList{files.file(QStringLiteral("--play"))});
}

TEST_F(CommandLineTest, WhatIsHandedOverParsesBackToTheSamePathsAnywhere) {
  files.makeFolder(QStringLiteral("-v"));
  const CommandLine given = parse(
      {QStringLiteral("--play"), QStringLiteral("--"), QStringLiteral("-v"), QStringLiteral("music/歌.WAV")});
  // The second parse starts from "/": a path handed over as "music/歌.WAV" would become
  // "/music/歌.WAV" there, and the lists would differ. "-v" has the look of an option, so it too
  // must arrive in a form that reads as a path.
  const CommandLine taken = parseCommandLine(handOverMessage(given), QStringLiteral("/"));
  EXPECT_TRUE(taken.play);
  EXPECT_EQ(taken.paths, given.paths);
  EXPECT_TRUE(taken.complaints.isEmpty());
}

TEST(CommandLineTexts, VersionComesFromTheBuild) {
  // The number is written out here and has to follow the build's.
  EXPECT_EQ(commandLineVersion(), QStringLiteral("sonelka 0.4.0\n"));
  EXPECT_TRUE(commandLineHelp().contains(QStringLiteral("--play")));
}

// A file of another format is a track only with the option; without it, the command line
// and OpenUri say which option would play it, and nothing else happens.
TEST(OtherFormatsFromOutside, AreTakenWithTheOptionAndNamedWithoutIt) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    testing::ProgramFixture fixture;
    const QString music = fixture.makeMusicFolder(QStringLiteral("music"), {QStringLiteral("song.Opus")});
    const QString song = music + QStringLiteral("/song.Opus");
    fixture.writeSettings({QStringLiteral("OtherFormats=") + (on ? u"True"_qs : u"False"_qs)});
    Program& program = fixture.start();
    ProgramMediaControls controls(program);

    const QString refusal = controls.openFile(song);
    openFromCommandLine(program, parseCommandLine({QStringLiteral("--play"), song}, QStringLiteral("/")));
    if (on) {
      EXPECT_EQ(refusal, u"");
      EXPECT_EQ(program.CurrentWavePath, song);
      EXPECT_TRUE(fixture.dialogs().texts().isEmpty());
    } else {
      EXPECT_TRUE(refusal.contains(u"「WAVE 以外の音声ファイルも再生する」"_qs)) << refusal.toStdString();
      // openFile hands its refusal back without showing it, and the command line shows the same
      // words: one box in all.
      EXPECT_EQ(fixture.dialogs().texts(), QStringList{refusal});
      EXPECT_EQ(program.CurrentWavePath, u"");
    }
  }
}

}  // namespace
}  // namespace sonelka
