/*
 * Pins how single keys are read from and written to an INI file. Reading trims spaces, cuts at 254
 * bytes and gives empty text for whatever is missing; writing returns true on failure and shows a
 * failed file write through the dialogs passed in. Most tests use a file in a temporary folder,
 * but the last starts the whole program in a child process, since its file size limit would
 * otherwise burden the tests that follow.
 */
#include "program/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFileInfo>
#include <cstdlib>

#include "fakes/scripted_dialogs.h"
#include "support/program_fixture.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace sonelka {
namespace {

using testing::ScriptedDialogs;
using testing::TempFolder;

TEST(ReadSetting, TrimsCutsAndTreatsEmptyAsMissing) {
  TempFolder folder;
  // Both long values pass the limit: 300 letters, and 100 letters plus 60 kana of three bytes,
  // which is 280. The kana show that the cut counts UTF-8 bytes but keeps characters whole.
  const QString ini = folder.write(QStringLiteral("s.ini"),
                                   "[OPTIONS]\r\nspaced=  abc  \r\nempty=\r\nlong=" + QByteArray(300, 'x') +
                                       "\r\n" + "kana=" + QByteArray(100, 'y') +
                                       QString(QStringLiteral("あ")).repeated(60).toUtf8() + "\r\n");
  EXPECT_EQ(ReadSetting(QStringLiteral("OPTIONS"), QStringLiteral("spaced"), ini), u"abc");
  EXPECT_EQ(ReadSetting(QStringLiteral("OPTIONS"), QStringLiteral("empty"), ini), u"");
  EXPECT_EQ(ReadSetting(QStringLiteral("OPTIONS"), QStringLiteral("missing"), ini), u"");
  EXPECT_EQ(ReadSetting(QStringLiteral("OPTIONS"), QStringLiteral("long"), ini), QString(254, u'x'));
  // 100 bytes + 51 three-byte characters fit into 254 bytes; the 52nd would be split.
  EXPECT_EQ(ReadSetting(QStringLiteral("OPTIONS"), QStringLiteral("kana"), ini),
            QString(100, u'y') + QString(QStringLiteral("あ")).repeated(51));
}

// Only spaces are trimmed: a Japanese folder name may end in U+3000.
TEST(ReadSetting, TrimsSpacesButKeepsOtherWhiteSpace) {
  TempFolder folder;
  struct Row {
    const char* name;
    QString value;
    QString read;
  };
  // QString::trimmed() would not do here, as it also strips U+3000, the no-break space, the form
  // feed and the vertical tab. In the third row trimming has to stop at the U+3000 on both sides.
  const Row rows[] = {
      {"spaces", QStringLiteral("  音楽  "), QStringLiteral("音楽")},
      {"ideographic_space", QStringLiteral("/home/u/音楽\u3000"), QStringLiteral("/home/u/音楽\u3000")},
      {"spaces_outside_it", QStringLiteral(" \u3000音楽\u3000 "), QStringLiteral("\u3000音楽\u3000")},
      {"no_break_space", QStringLiteral("\u00A0x\u00A0"), QStringLiteral("\u00A0x\u00A0")},
      {"form_feed_and_vertical_tab", QStringLiteral("x\f\v"), QStringLiteral("x\f\v")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString ini = folder.write(
        QStringLiteral("s.ini"),
        (QStringLiteral("[OPTIONS]\r\nDirectry=") + row.value + QStringLiteral("\r\n")).toUtf8());
    EXPECT_EQ(ReadSetting(QStringLiteral("OPTIONS"), QStringLiteral("Directry"), ini), row.read);
  }
}

TEST(ReadSetting, MissingFileReadsEmptyAndIsNotCreated) {
  TempFolder folder;
  // file() gives a path without making the file, and reading must not create it either.
  const QString ini = folder.file(QStringLiteral("none.ini"));
  EXPECT_EQ(ReadSetting(QStringLiteral("OPTIONS"), QStringLiteral("a"), ini), u"");
  EXPECT_FALSE(QFileInfo::exists(ini));
}

TEST(WriteSetting, WrittenValueIsReadBackAtOnce) {
  TempFolder folder;
  ScriptedDialogs dialogs;
  const QString ini = folder.file(QStringLiteral("new.ini"));
  // False means success. The value is then read back with section and key in other letter case,
  // which must find the same entry.
  EXPECT_FALSE(WriteSetting(dialogs, QStringLiteral("OPTIONS"), QStringLiteral("WaveFile"),
                            QStringLiteral("/音楽/a.wav"), ini));
  EXPECT_EQ(ReadSetting(QStringLiteral("options"), QStringLiteral("wavefile"), ini), u"/音楽/a.wav");
  EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST(WriteSetting, FailureShowsTheExactMessageAndReturnsTrue) {
  TempFolder folder;
  ScriptedDialogs dialogs;
  // Writing creates a missing file but not missing folders, so this path has to fail.
  const QString ini = folder.file(QStringLiteral("no/such/folder/x.ini"));
  EXPECT_TRUE(WriteSetting(dialogs, QStringLiteral("OPTIONS"), QStringLiteral("WaveFile"),
                           QStringLiteral("/a.wav"), ini));
  ASSERT_EQ(dialogs.shown.size(), 1);
  // The prefix ends in two spaces, and startBeyondTheFileSizeLimit looks for the same text.
  EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("WritePrivateProfileString (Lib=Kernel) ERROR  ") + ini +
                                       QStringLiteral(" [OPTIONS] WaveFile=/a.wav"));
  EXPECT_EQ(dialogs.shown[0].buttons, platform::MsgButtons::Ok);
  EXPECT_EQ(dialogs.shown[0].icon, platform::MsgIcon::None);
}

TEST(WriteSetting, ValueWithALineBreakIsRefusedAndTheFileKept) {
  TempFolder folder;
  ScriptedDialogs dialogs;
  const QString ini = folder.write(QStringLiteral("s.ini"), "[OPTIONS]\r\nRepeat=ALL\r\n");
  // Written as it is, this value would end the Repeat line and open a section of its own. It is
  // refused as a whole: not even the part before the break is stored.
  EXPECT_TRUE(WriteSetting(dialogs, QStringLiteral("OPTIONS"), QStringLiteral("Repeat"),
                           QStringLiteral("NO\r\n[EVIL]"), ini));
  EXPECT_EQ(ReadSetting(QStringLiteral("OPTIONS"), QStringLiteral("Repeat"), ini), u"ALL");
  EXPECT_EQ(testing::readAll(ini), "[OPTIONS]\r\nRepeat=ALL\r\n");
}

// Starts a program whose first settings write exceeds the file size limit; 0 when it
// was told with WriteSetting's message.
int startBeyondTheFileSizeLimit() {
  testing::ProgramFixture fixture;
  // Eight bytes are fewer than the nine of the [OPTIONS] header alone. The limit is set after the
  // fixture is built, so that its own preparation is not hit.
  const rlimit tiny{8, 8};
  ::setrlimit(RLIMIT_FSIZE, &tiny);
  fixture.start();
  bool told = false;
  // Other dialogs may appear too, so one message with the right beginning is enough.
  for (const QString& text : fixture.dialogs().texts()) {
    told = told || text.startsWith(QStringLiteral("WritePrivateProfileString (Lib=Kernel) ERROR  "));
  }
  return told ? 0 : 1;
}

// `ulimit -f` must not end the program with SIGXFSZ.
TEST(WriteSetting, AWriteBeyondTheFileSizeLimitFailsWithTheMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Past the limit the kernel sends SIGXFSZ, which by default ends the process; with the signal
  // ignored, the write fails with an error instead. Death by the signal is not an exit with code
  // 0, so it fails this check just as a missing message does.
  EXPECT_EXIT(std::_Exit(startBeyondTheFileSizeLimit()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sonelka
