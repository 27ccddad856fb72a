/*
 * Takes file names as raw bytes through decodePath to text and back through encodePath, and checks
 * that no byte is lost even where a name is not UTF-8. That text is what the file functions
 * accept, while displayPath turns it into something readable. The last test carries one such name
 * through a real folder, from listing to writing.
 */
#include "platform/files/native_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <cstdio>

#include "platform/audio/transport.h"
#include "platform/audio/wave_reader.h"
#include "platform/files/file_system.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"

namespace sonelka::platform {
namespace {

using sonelka::testing::TempFolder;

// "曲.wav" as an old Japanese archive stores it: CP932, no UTF-8.
const QByteArray kCp932Name("\x8B\xC8.wav");

TEST(NativePath, EveryByteSequenceComesBackAsItWas) {
  struct Row {
    const char* name;
    QByteArray bytes;
    bool utf8;  // reads as the plain text those UTF-8 bytes hold
  };
  const Row rows[] = {
      {"ascii", "/home/u/a.wav", true},
      {"utf8", "/home/u/\xE9\x9F\xB3\xE6\xA5\xBD", true},
      {"starting_with_a_bom_character", "\xEF\xBB\xBFx", true},
      {"beyond_the_basic_plane", "\xF0\x9F\x8E\xB5.wav", true},
      {"cp932", "/home/u/" + kCp932Name, false},
      {"escape_range_itself", "\xEE\xBE\x80\xEE\xBF\xBF", false},
      {"cut_off_sequence", "a\xE9\x9F", false},
      {"overlong_slash", "\xC0\xAF", false},
      {"encoded_surrogate", "\xED\xA0\x80", false},
      {"lone_continuation", "\x80x\xFF", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString text = decodePath(row.bytes);
    EXPECT_EQ(encodePath(text), row.bytes);
    // The round trip alone would pass if every name were escaped. This tells plain text from
    // escaped text: U+EF80 and U+EFFF are valid UTF-8, yet they must not come through as
    // themselves.
    EXPECT_EQ(text.toUtf8() == row.bytes, row.utf8);
  }
}

TEST(NativePath, DisplayDecodesEachPartThatIsNoUtf8AsCp932) {
  // E9 9F B3 is UTF-8 and 8B C8 is not, so each part between slashes is judged by itself; one
  // choice for the whole path would garble one of them.
  EXPECT_EQ(displayPath(decodePath("/\xE9\x9F\xB3/" + kCp932Name)), QStringLiteral("/音/曲.wav"));
  EXPECT_EQ(displayPath(QStringLiteral("/plain/曲.wav")), QStringLiteral("/plain/曲.wav"));
}

// The file as the scan finds it: listed, tested, read, resolved, played and written by
// its own bytes.
TEST(NativePath, ANameThatIsNoUtf8WorksThroughEveryFileOperation) {
  TempFolder root;
  const QString tone = root.file(QStringLiteral("tone.wav"));
  ASSERT_TRUE(testing::writeTone(tone, {}));
  const QByteArray content = testing::readAll(tone);
  const QByteArray rawPath = QFile::encodeName(root.path()) + '/' + kCp932Name;
  // Renamed by raw bytes, so the name on disk does not depend on the functions under test.
  ASSERT_EQ(std::rename(QFile::encodeName(tone).constData(), rawPath.constData()), 0);

  const std::optional<QStringList> listed = listFiles(root.path(), QStringLiteral("*.WAV"));
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 1);
  const QString path = root.path() + u'/' + listed->first();
  EXPECT_EQ(encodePath(path), rawPath);
  EXPECT_TRUE(isFile(path));
  EXPECT_EQ(readFile(path), content);
  EXPECT_EQ(resolveCaseInsensitive(path.chopped(3) + QStringLiteral("WAV")), path);
  int error = -1;
  EXPECT_NE(WaveReader::open(path, &error), nullptr);
  EXPECT_EQ(error, transport_error::kNone);

  const QString text = path.chopped(3) + QStringLiteral("txt");
  ASSERT_TRUE(writeFileAtomic(text, "memo"));
  struct stat info {};
  // Asks the system for the raw name, so a wrong encoding in writeFileAtomic cannot be hidden by
  // the same mistake on the way back.
  EXPECT_EQ(::stat((rawPath.chopped(3) + "txt").constData(), &info), 0);
}

}  // namespace
}  // namespace sonelka::platform
