#include "platform/desktop/single_instance.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <atomic>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "support/pump.h"

namespace sonelka::platform {
namespace {

using testing::pumpUntil;

// A later start runs in a process of its own; a thread stands in for it here, since
// claim() waits for the answer that the first copy's event loop gives.
SingleInstance::Role claimFromAnotherStart(const QString& socketPath, const QStringList& message) {
  std::atomic<SingleInstance::Role> role = SingleInstance::Role::First;
  std::atomic<bool> done = false;
  std::thread later([&] {
    role = SingleInstance(socketPath).claim(message);
    done = true;
  });
  pumpUntil([&] { return done.load(); }, 10000);
  later.join();
  return role;
}

// A socket a crashed run left behind: bound, then its owner gone.
void leaveStaleSocket(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray bytes = path.toLocal8Bit();
  std::memcpy(address.sun_path, bytes.constData(), bytes.size());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  QTemporaryDir runtime;
  QString socketPath() const { return runtime.filePath(QStringLiteral("sonelka.socket")); }
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsMessageToTheFirstAndEnds) {
  SingleInstance first(socketPath());
  ASSERT_EQ(first.claim({}), SingleInstance::Role::First);
  QSignalSpy received(&first, &SingleInstance::messageReceived);

  const QStringList message{QStringLiteral("--play"), QStringLiteral("/music/歌.wav")};
  EXPECT_EQ(claimFromAnotherStart(socketPath(), message), SingleInstance::Role::Handed);
  ASSERT_TRUE(pumpUntil([&] { return received.count() == 1; }));
  EXPECT_EQ(received.at(0).at(0).toStringList(), message);
}

TEST_F(SingleInstanceTest, OnlyTheUserMayReachTheSocket) {
  SingleInstance first(socketPath());
  ASSERT_EQ(first.claim({}), SingleInstance::Role::First);
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(socketPath()).constData(), &status), 0);
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
  EXPECT_EQ(status.st_mode & 077, 0u);
}

TEST_F(SingleInstanceTest, ACrashedRunsSocketIsTakenOver) {
  leaveStaleSocket(socketPath());
  SingleInstance first(socketPath());
  ASSERT_EQ(first.claim({}), SingleInstance::Role::First);
  QSignalSpy received(&first, &SingleInstance::messageReceived);
  EXPECT_EQ(claimFromAnotherStart(socketPath(), {QStringLiteral("x")}), SingleInstance::Role::Handed);
  EXPECT_TRUE(pumpUntil([&] { return received.count() == 1; }));
}

TEST_F(SingleInstanceTest, NoMeetingPlaceMakesEveryStartFirst) {
  EXPECT_EQ(SingleInstance(QString()).claim({}), SingleInstance::Role::First);
  EXPECT_EQ(SingleInstance(QString()).claim({}), SingleInstance::Role::First);
}

}  // namespace
}  // namespace sonelka::platform
