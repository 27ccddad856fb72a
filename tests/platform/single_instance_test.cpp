/*
 * Checks how starts of the program meet over a Unix socket: one copy claims the path and becomes
 * First, and a later one hands it a message or learns why it could not. Where a test has a first
 * copy, that copy lives on the main thread, so its event loop runs just while pumpUntil() does;
 * leaving it unpumped plays a busy or stopped copy. Later starts claim from a second thread, and
 * raw clients send hand-made frames without claim(). The messageReceived spy has to exist before
 * the loop is pumped, or a message goes uncounted.
 */
#include "platform/desktop/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/files/unix_handles.h"
#include "support/pump.h"

namespace sonelka::platform {
namespace {

using testing::pumpUntil;

// A later start runs in a process of its own; a thread stands in for it here, since
// claim() waits for the answer that the first copy's event loop gives.
class LaterStart {
 public:
  explicit LaterStart(const QString& socketPath, const QStringList& message,
                      std::chrono::milliseconds answerWait = SingleInstance::kAnswerWait)
      : thread_(QThread::create([=, this] {
          // The SingleInstance is a temporary, destroyed at the end of this statement. Once done_
          // is true the later start no longer exists and role_ has its final value.
          role_ = SingleInstance(socketPath, answerWait).claim(message);
          done_ = true;
        })) {
    thread_->start();
  }
  // The thread writes to members of this object, so it must end before they go. wait() runs no
  // event loop, so a claim still waiting for the first copy's answer can hold it up.
  ~LaterStart() { thread_->wait(); }
  bool done() const { return done_; }
  SingleInstance::Role role() const { return role_; }

 private:
  // Read before done() is true this is First, so a claim that ran out of time fails a test that
  // expects Handed; a test that expects First must check done() beforehand.
  std::atomic<SingleInstance::Role> role_ = SingleInstance::Role::First;
  std::atomic<bool> done_ = false;
  std::unique_ptr<QThread> thread_;
};

SingleInstance::Role claimFromAnotherStart(const QString& socketPath, const QStringList& message) {
  LaterStart later(socketPath, message);
  pumpUntil([&] { return later.done(); }, 20000);
  return later.role();
}

// A client on the socket that is not a start of this program.
class RawClient {
 public:
  // Connects while the first copy's event loop runs, as its backlog of connections is short.
  explicit RawClient(const QString& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    // A full backlog makes a non-blocking connect() fail with EAGAIN, so the call is repeated.
    // EISCONN on a repeat means that the socket is already connected, which counts as success.
    connected_ = pumpUntil([&] {
      return ::connect(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ||
             errno == EISCONN;
    });
  }
  bool connected() const { return connected_; }
  // As much of bytes as the socket takes now.
  void send(const QByteArray& bytes) {
    // A full socket buffer gives -1, counted as 0 bytes. MSG_NOSIGNAL turns a write to a closed
    // connection into an error, where SIGPIPE would end the whole test program.
    sent_ += std::max<ssize_t>(0, ::send(fd_.get(), bytes.constData(), bytes.size(), MSG_NOSIGNAL));
  }
  qsizetype sent() const { return sent_; }
  // The first copy ended the connection.
  bool droppedByPeer() {
    char byte = 0;
    // 0 is an orderly end, and an error such as ECONNRESET also means that the peer is gone;
    // EAGAIN just means that nothing has come yet. A byte that did arrive is consumed and counts
    // as still connected.
    const ssize_t got = ::recv(fd_.get(), &byte, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

 private:
  FdGuard fd_;
  bool connected_ = false;
  qsizetype sent_ = 0;
};

QByteArray bigEndian(quint32 value) {
  QByteArray bytes(4, '\0');
  qToBigEndian(value, bytes.data());
  return bytes;
}

// A socket a crashed run left behind: bound, then its owner gone.
void leaveStaleSocket(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray bytes = path.toLocal8Bit();
  std::memcpy(address.sun_path, bytes.constData(), bytes.size());
  // bind() creates the socket file and closing the descriptor does not remove it. As nothing
  // listens there, a connect() is refused.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// gtest makes a new fixture for each test, so each has its own directory and cannot meet a copy
// from another test.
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
  // 077 masks the group and other bits: mode 0600 gives 0, while 0644 would give 044.
  EXPECT_EQ(status.st_mode & 077, 0u);
}

TEST_F(SingleInstanceTest, TheSocketGoesWithItsCopyAndNothingPutInItsPlaceDoes) {
  const QString lock = QStringLiteral("sonelka.socket.lock");
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "a file put in the socket's place" : "the copy's own socket");
    {
      SingleInstance first(socketPath());
      ASSERT_EQ(first.claim({}), SingleInstance::Role::First);
      EXPECT_EQ(QDir(runtime.path())
                    .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList({QStringLiteral("sonelka.socket"), lock}));
      // With a regular file now at the path, the copy's destructor must see that this is not the
      // socket it made and leave it alone.
      if (replaced) {
        ASSERT_TRUE(QFile::remove(socketPath()));
        QFile other(socketPath());
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
      }
    }
    EXPECT_EQ(QFile::exists(socketPath()), replaced);
    QFile::remove(socketPath());
  }
}

TEST_F(SingleInstanceTest, ACrashedRunsSocketIsTakenOver) {
  leaveStaleSocket(socketPath());
  SingleInstance first(socketPath());
  ASSERT_EQ(first.claim({}), SingleInstance::Role::First);
  QSignalSpy received(&first, &SingleInstance::messageReceived);
  EXPECT_EQ(claimFromAnotherStart(socketPath(), {QStringLiteral("x")}), SingleInstance::Role::Handed);
  EXPECT_TRUE(pumpUntil([&] { return received.count() == 1; }));
}

TEST_F(SingleInstanceTest, ACopyTooBusyToAnswerAtOnceIsWaitedForNotReplaced) {
  SingleInstance first(socketPath());
  ASSERT_EQ(first.claim({}), SingleInstance::Role::First);
  QSignalSpy received(&first, &SingleInstance::messageReceived);
  LaterStart later(socketPath(), {QStringLiteral("x")});
  // The first copy's event loop is held up (a long folder scan) for longer than 2 s.
  QThread::sleep(3);
  ASSERT_TRUE(pumpUntil([&] { return later.done(); }, 20000));
  EXPECT_EQ(later.role(), SingleInstance::Role::Handed);
  EXPECT_EQ(received.count(), 1);
}

TEST_F(SingleInstanceTest, ACopyThatNeverAnswersKeepsItsSocketAndTheLaterStartEnds) {
  SingleInstance first(socketPath());
  ASSERT_EQ(first.claim({}), SingleInstance::Role::First);
  QSignalSpy received(&first, &SingleInstance::messageReceived);
  {
    // No event loop runs here while it waits: a stopped copy.
    LaterStart later(socketPath(), {QStringLiteral("x")}, std::chrono::milliseconds(500));
    while (!later.done()) QThread::msleep(10);
    EXPECT_EQ(later.role(), SingleInstance::Role::NoAnswer);
  }
  // Giving up must not remove the socket, or the next start would make itself First beside a copy
  // that still runs.
  EXPECT_TRUE(QFileInfo::exists(socketPath()));
  EXPECT_EQ(claimFromAnotherStart(socketPath(), {QStringLiteral("y")}), SingleInstance::Role::Handed);
  // The x of the start that gave up was already in the socket and is read once the loop runs, so x
  // is message 0 and y is message 1.
  ASSERT_TRUE(pumpUntil([&] { return received.count() == 2; }));
  EXPECT_EQ(received.at(1).at(0).toStringList(), QStringList{QStringLiteral("y")});
}

TEST_F(SingleInstanceTest, AStartWaitingOnACopyThatEndsRunsInItsPlace) {
  auto first = std::make_unique<SingleInstance>(socketPath());
  ASSERT_EQ(first->claim({}), SingleInstance::Role::First);
  LaterStart later(socketPath(), {QStringLiteral("x")});
  // The copy is busy with its shut-down, then ends without answering.
  QThread::msleep(300);
  first.reset();
  ASSERT_TRUE(pumpUntil([&] { return later.done(); }, 20000));
  EXPECT_EQ(later.role(), SingleInstance::Role::First);
}

TEST_F(SingleInstanceTest, AHandOverOverTheLimitIsRefusedBeforeItIsSent) {
  SingleInstance first(socketPath());
  ASSERT_EQ(first.claim({}), SingleInstance::Role::First);
  QSignalSpy received(&first, &SingleInstance::messageReceived);
  // A path has 7 + 138 + 4 = 149 characters, so 8000 of them come to 1,192,000 before any length
  // fields, which must lie above the limit.
  QStringList paths;
  for (int i = 0; i < 8000; ++i)
    paths << QStringLiteral("/music/") + QString::number(i).rightJustified(138, u'x') +
                 QStringLiteral(".wav");
  ASSERT_EQ(paths.first().size(), 149);
  EXPECT_EQ(claimFromAnotherStart(socketPath(), paths), SingleInstance::Role::TooLarge);
  EXPECT_EQ(received.count(), 0);
  EXPECT_EQ(claimFromAnotherStart(socketPath(), {QStringLiteral("x")}), SingleInstance::Role::Handed)
      << "the running copy still answers";
}

TEST_F(SingleInstanceTest, AFifoAtTheLocksPlaceDoesNotHangTheStart) {
  const QByteArray lock = QFile::encodeName(socketPath() + QStringLiteral(".lock"));
  ASSERT_EQ(::mkfifo(lock.constData(), 0600), 0);
  // On the heap because the destructor waits for the thread: releasing the pointer is the way to
  // leave a stuck one behind.
  auto later = std::make_unique<LaterStart>(socketPath(), QStringList());
  const bool started = pumpUntil([&] { return later->done(); }, 5000);
  // A start stuck in open() on the FIFO is let go each time, so the test can end.
  pumpUntil(
      [&] {
        // Opening the write end frees a reader blocked in open(). With no reader there, O_NONBLOCK
        // makes the call fail at once where it would otherwise block.
        FdGuard writer(::open(lock.constData(), O_WRONLY | O_NONBLOCK));
        return later->done();
      },
      20000);
  // One stuck for good is left behind rather than hang the test.
  if (!later->done()) (void)later.release();
  later.reset();
  EXPECT_TRUE(started);
  struct stat status {};
  ASSERT_EQ(::lstat(lock.constData(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
}

TEST_F(SingleInstanceTest, ClientsThatAreNoStartsAreDropped) {
  // A frame is a 4-byte big-endian size, then that many bytes: a count of entries, and for each
  // entry its length and its text. In the third row the size 8 covers the count 1 and the length
  // 1000, so no byte is left for the entry itself. The last row is a complete frame with an empty
  // list, refused for what follows it.
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      // Eight bytes that claim 0x7fffffff list entries.
      {"a count beyond the frame", bigEndian(4) + bigEndian(0x7fffffff)},
      {"a frame over the limit", bigEndian(SingleInstance::kLargestMessage + 1)},
      {"an entry longer than the frame", bigEndian(8) + bigEndian(1) + bigEndian(1000)},
      {"more than one frame", bigEndian(4) + bigEndian(0) + QByteArray("extra")},
  };
  SingleInstance first(socketPath());
  ASSERT_EQ(first.claim({}), SingleInstance::Role::First);
  QSignalSpy received(&first, &SingleInstance::messageReceived);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    RawClient client(socketPath());
    ASSERT_TRUE(client.connected());
    client.send(row.bytes);
    EXPECT_TRUE(pumpUntil([&] { return client.droppedByPeer(); }));
  }
  EXPECT_EQ(received.count(), 0);
  EXPECT_EQ(claimFromAnotherStart(socketPath(), {QStringLiteral("x")}), SingleInstance::Role::Handed);
}

TEST_F(SingleInstanceTest, UnfinishedFramesAreHeardFromAFewClientsAndOnlyBriefly) {
  SingleInstance first(socketPath());
  ASSERT_EQ(first.claim({}), SingleInstance::Role::First);
  std::vector<std::unique_ptr<RawClient>> clients;
  // The size field announces the largest frame allowed, so it passes the limit check, yet at most
  // 64 KiB of the body follow and the frame stays incomplete.
  const QByteArray unfinished = bigEndian(SingleInstance::kLargestMessage) + QByteArray(64 * 1024, 'x');
  for (int i = 0; i < 200; ++i) {
    clients.push_back(std::make_unique<RawClient>(socketPath()));
    ASSERT_TRUE(clients.back()->connected());
    clients.back()->send(unfinished);
  }
  const auto stillHeard = [&] {
    return std::count_if(clients.begin(), clients.end(),
                         [](auto& client) { return !client->droppedByPeer(); });
  };
  // Two separate rules: of 200 clients at most 8 may stay connected at a time, and those left must
  // also be dropped once they stall.
  ASSERT_TRUE(pumpUntil([&] { return stillHeard() <= 8; })) << stillHeard() << " clients are read at once";
  EXPECT_TRUE(pumpUntil([&] { return stillHeard() == 0; }, 15000)) << "stalled clients stay";
}

TEST_F(SingleInstanceTest, NoMeetingPlaceMakesEveryStartFirst) {
  EXPECT_EQ(SingleInstance(QString()).claim({}), SingleInstance::Role::First);
  EXPECT_EQ(SingleInstance(QString()).claim({}), SingleInstance::Role::First);
}

}  // namespace
}  // namespace sonelka::platform
