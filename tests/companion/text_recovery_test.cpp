/*
 * Checks that text kept in a recovery copy is found again and that the user is told of it once.
 * Copies come from KeepRecoveryCopy or are planted on disk in the state a killed process leaves.
 * Another start() on the same folder stands for the program's next run, which has to name the
 * copies, or the failure to write one, in a single dialog. What passes from run to run lies on
 * disk in the fixture's home, and the dialogs of each start are counted by themselves.
 */
#include "companion/text_recovery.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <climits>

#include "companion/companion_fixture.h"
#include "platform/files/native_path.h"

using namespace Qt::StringLiterals;

namespace sonelka {
namespace {

using testing::CompanionFolder;

// Names as long as a file name may be: the copy's name, which adds a stamp, is cut.
TEST(TextRecovery, ATrackWithTheLongestNameStillGetsItsCopies) {
  // With the four bytes of the extension the names take 254, 253 and 254 bytes, where Linux allows
  // 255: 250 + 4, 83 x 3 + 4 and 230 + 5 x 4 + 4. A stamp on top no longer fits.
  const struct {
    const char* name;
    QString base;
  } cases[] = {
      {"250 bytes of ASCII", QString(250, u'a')},
      {"83 Japanese characters, 249 bytes", QString(83, u'歌')},
      {"a character outside the BMP at the cut", QString(230, u'a') + QString::fromUcs4(U"𝄞𝄞𝄞𝄞𝄞")},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CompanionFolder music({{row.base + u".wav"_s, {}}, {row.base + u".TXT"_s, "old"}},
                          {u"TxtList.Show=-1"_s});
    Program& program = music.start();
    // The copies' names are compared with this text's name below, so it has to be the current one.
    ASSERT_EQ(program.CurrentTextPath, music.path(row.base + u".TXT"_s));
    const QString first = KeepRecoveryCopy(program, u"一つ目"_s.toUtf8());
    const QString second = KeepRecoveryCopy(program, u"二つ目"_s.toUtf8());
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second) << "two copies of one second keep names of their own";
    EXPECT_EQ(testing::readAll(first), "一つ目");
    EXPECT_EQ(testing::readAll(second), "二つ目");
    for (const QString& copy : {first, second}) {
      const QString name = QFileInfo(copy).fileName();
      // NAME_MAX counts bytes and not characters; one of these kanji takes three.
      EXPECT_LE(platform::encodePath(name).size(), NAME_MAX);
      // The cut has to spare the start of the name, by which the user knows the track, and the
      // extension.
      EXPECT_TRUE(name.contains(row.base.left(60))) << name.toStdString();
      EXPECT_TRUE(name.endsWith(u".txt"_s)) << name.toStdString();
      // A character cut in half would decode to U+FFFD, and the name would not survive the way
      // there and back.
      EXPECT_EQ(QString::fromUtf8(platform::encodePath(name)), name) << "no character is cut in half";
    }

    music.start();
    ASSERT_EQ(music.dialogs().shown.size(), 1);
    EXPECT_TRUE(music.dialogs().shown[0].text.contains(first));
    EXPECT_TRUE(music.dialogs().shown[0].text.contains(second));
  }
}

// A pid no process has: a child's that has ended.
pid_t goneProcess() {
  // The child is waited for as well, because an ended child that was not reaped still holds its
  // pid.
  const pid_t child = ::fork();
  // _exit keeps the child from running the test program's exit handlers and from writing out its
  // copied buffers.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// Killed while it wrote a copy, the program left it in its temporary, noted or not yet.
TEST(TextRecovery, ACopyAKillLeftInItsTemporaryIsFoundAndNamed) {
  // The temporary's name carries the pid of its writer, and a pid without a process shows that
  // nobody is still writing it. The same copy may also be listed in unreported.txt.
  for (const bool noted : {false, true}) {
    SCOPED_TRACE(noted ? "noted" : "not yet noted");
    CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "old"}});
    const QString folder = music.fixture.home.dataFolder() + u"/recovered/"_s;
    const QString copy = folder + u"20270103-003000 Song.txt"_s;
    music.fixture.home.root().write(
        u"config/tavur/sonelka/recovered/.20270103-003000 Song.txt.sonelka-%1-aB3dE9"_s.arg(goneProcess()),
        "\x89\xCC\x8E\x8C");
    if (noted)
      music.fixture.home.root().write(u"config/tavur/sonelka/recovered/unreported.txt"_s,
                                      (copy + u"\r\n"_s).toUtf8());
    music.start();
    ASSERT_EQ(music.dialogs().shown.size(), 1);
    // In the noted case the copy is known from the list and from its temporary, yet it may be
    // named only once.
    EXPECT_EQ(music.dialogs().shown[0].text.count(copy), 1) << music.dialogs().shown[0].text.toStdString();
    EXPECT_EQ(testing::readAll(copy), "\x89\xCC\x8E\x8C");
    // Hidden entries are listed too, so a temporary left behind would show up with its leading
    // dot. The list unreported.txt has to be gone as well.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"20270103-003000 Song.txt"_s});
    music.start();
    EXPECT_TRUE(music.dialogs().shown.isEmpty()) << "the user is told once";
  }
}

TEST(TextRecovery, ACopyThatCannotBeWrittenIsToldNowAndAtTheNextStart) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "old"}}, {u"TxtList.Show=-1"_s});
  Program& program = music.start();
  // A file where the folder of copies belongs.
  music.fixture.home.root().write(u"config/tavur/sonelka/recovered"_s, "not a folder");
  ::testing::internal::CaptureStderr();
  // A plain file in the folder's place stops the write even for root, which taking permissions
  // away would not. An empty path reports the failure.
  EXPECT_EQ(KeepRecoveryCopy(program, u"歌詞"_s.toUtf8()), QString());
  const QString said = QString::fromLocal8Bit(::testing::internal::GetCapturedStderr());
  EXPECT_TRUE(said.contains(u"残せませんでした"_s)) << said.toStdString();
  EXPECT_TRUE(said.contains(music.path(u"Song.txt"_s))) << said.toStdString();

  // Words on stderr are easily missed by someone at the desktop, so the next start has to repeat
  // them in a dialog.
  music.start();
  ASSERT_EQ(music.dialogs().shown.size(), 1);
  EXPECT_TRUE(music.dialogs().shown[0].text.contains(u"残せませんでした"_s));
  EXPECT_TRUE(music.dialogs().shown[0].text.contains(music.path(u"Song.txt"_s)));
  EXPECT_EQ(music.dialogs().shown[0].icon, platform::MsgIcon::Warning);
  music.start();
  EXPECT_TRUE(music.dialogs().shown.isEmpty()) << "the user is told once";
}

}  // namespace
}  // namespace sonelka
