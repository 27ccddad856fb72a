// ReadAheadFile gives libsndfile the file's bytes wherever it reads and seeks, whether
// from its block, straight from the file, or across the two.

#include "platform/audio/read_ahead_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <random>

#include "support/temp_env.h"

namespace sonelka::testing {
namespace {

using platform::ReadAheadFile;

struct Step {
  sf_count_t offset;
  int whence;
  sf_count_t bytes;
};

TEST(ReadAheadFileTest, ReadsGiveTheBytesAtThePositionSought) {
  constexpr sf_count_t kSize = 200 * 1000;  // three blocks and a part
  QByteArray bytes(kSize, '\0');
  std::mt19937 random(5);
  for (char& byte : bytes) byte = static_cast<char>(random());
  TempFolder folder;
  const QString path = folder.write(QStringLiteral("data"), bytes);
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ReadAheadFile file(fd);
  SF_VIRTUAL_IO* io = ReadAheadFile::io();
  EXPECT_EQ(io->get_filelen(&file), kSize);

  const Step steps[] = {
      {0, SEEK_SET, 4},            // a frame header: fills the block
      {0, SEEK_CUR, 417},          // its body, from the block
      {65000, SEEK_SET, 1000},     // across the block's end
      {-10, SEEK_CUR, 70000},      // back into the block, then more than a block
      {100, SEEK_SET, 65536},      // a whole block's worth from inside the block
      {-300, SEEK_END, 1000},      // past the end: what is there
      {kSize, SEEK_SET, 10},       // at the end: nothing
      {130000, SEEK_SET, 131072},  // a large read running past the end
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.offset) + " " + std::to_string(step.whence) + " " +
                 std::to_string(step.bytes));
    const sf_count_t at =
        io->tell(&file) * (step.whence == SEEK_CUR) + kSize * (step.whence == SEEK_END) + step.offset;
    ASSERT_EQ(io->seek(step.offset, step.whence, &file), at);
    QByteArray got(static_cast<qsizetype>(step.bytes), '\0');
    const sf_count_t read = io->read(got.data(), step.bytes, &file);
    const QByteArray expected = bytes.mid(at, step.bytes);
    EXPECT_EQ(read, expected.size());
    EXPECT_TRUE(got.left(read) == expected);
    EXPECT_EQ(io->tell(&file), at + read);
  }
  EXPECT_EQ(io->seek(-1, SEEK_SET, &file), -1);
  ::close(fd);
}

}  // namespace
}  // namespace sonelka::testing
