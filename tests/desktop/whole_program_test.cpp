// The installed program as a desktop runs it: its own process under an X server with a
// window manager, a sound server and a session bus, ended by the desktop's signals.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QProcess>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

#include "support/pulse_server.h"
#include "support/pump.h"
#include "support/qt_printers.h"
#include "support/session_bus.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"
#include "support/x_display.h"

namespace sonelka::testing {
namespace {

const QString kService = QStringLiteral("org.mpris.MediaPlayer2.sonelka");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr int kWaitMs = 15000;

class WholeProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = std::make_unique<XDisplay>();
    sound_ = std::make_unique<PulseServer>();
    bus_ = std::make_unique<SessionBus>();
    if (!display_->start()) failedToStart_ = "the X server or its window manager";
    else if (!sound_->start()) failedToStart_ = "the sound server";
    else if (!bus_->start()) failedToStart_ = "the session bus";
  }
  static void TearDownTestSuite() {
    bus_.reset();
    sound_.reset();
    display_.reset();
  }

  void SetUp() override {
    ASSERT_EQ(failedToStart_, nullptr) << failedToStart_ << " did not start";
    client_ = std::make_unique<QDBusConnection>(bus_->otherClient(QStringLiteral("test")));
    ASSERT_TRUE(client_->isConnected());
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    music = files.makeFolder(QStringLiteral("music"));
    other = files.makeFolder(QStringLiteral("other"));
    ToneSpec tone;
    tone.frames = 44100 * 20;
    for (const QString& name : {QStringLiteral("music/a.wav"), QStringLiteral("music/b.wav"),
                                QStringLiteral("other/夜.wav")})
      ASSERT_TRUE(writeTone(files.file(name), tone));
    writeSettingsFile();
  }
  void TearDown() override {
    for (auto& process : running_) {
      if (process->state() == QProcess::NotRunning) continue;
      process->kill();
      process->waitForFinished(3000);
    }
  }

  void writeSettingsFile(const QStringList& more = {}) {
    QDir().mkpath(home.dataFolder());
    const QStringList lines = QStringList{QStringLiteral("[OPTIONS]"), QStringLiteral("Directry=") + music} + more;
    home.root().write(QStringLiteral("config/tavur/sonelka/SONELKA.INI"),
                      (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
  }

  QProcess& launch(const QStringList& arguments, const QString& program = QStringLiteral(SONELKA_EXECUTABLE)) {
    running_.push_back(std::make_unique<QProcess>());
    QProcess& process = *running_.back();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("0"));
    // Copies of other tests running at the same time must not find this one.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process;
  }

  // The program given the WAVE files of folder by the shell, as the bytes the names are.
  QProcess& launchWithShellGlob(const QString& folder) {
    return launch({QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1\"/*.wav"), QStringLiteral(SONELKA_EXECUTABLE),
                   folder},
                  QStringLiteral("/bin/sh"));
  }
  // A tone in folder under a name of raw bytes; returns the file's path as bytes.
  QByteArray writeToneNamed(const QString& folder, const QByteArray& name) {
    const QString written = files.file(folder + QStringLiteral("/tone.wav"));
    EXPECT_TRUE(writeTone(written, ToneSpec{}));
    const QByteArray path = QFile::encodeName(files.file(folder)) + '/' + name;
    EXPECT_EQ(::rename(QFile::encodeName(written).constData(), path.constData()), 0);
    return path;
  }
  QString shownUrl() { return metadata().value(QStringLiteral("xesam:url")).toString(); }

  // Started: its player is on the bus.
  bool waitForPlayer() {
    return pumpUntil([&] { return client_->interface()->isServiceRegistered(kService).value(); }, kWaitMs);
  }
  QVariant property(const QString& name) {
    QDBusInterface properties(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), *client_);
    QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"), kPlayer, name);
    return reply.isValid() ? reply.value().variant() : QVariant();
  }
  QVariantMap metadata() {
    QVariantMap map;
    property(QStringLiteral("Metadata")).value<QDBusArgument>() >> map;
    return map;
  }
  void callPlayer(const QString& interface, const QString& method) {
    QDBusInterface(kService, kPath, interface, *client_).call(method);
  }
  bool waitForStatus(const QString& status) {
    return pumpUntil([&] { return property(QStringLiteral("PlaybackStatus")).toString() == status; }, kWaitMs);
  }
  static bool endsCleanly(QProcess& process) {
    return process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
  }
  QByteArray settingsBytes() const { return readAll(home.settingsFile()); }

  static inline std::unique_ptr<XDisplay> display_;
  static inline std::unique_ptr<PulseServer> sound_;
  static inline std::unique_ptr<SessionBus> bus_;
  static inline const char* failedToStart_ = nullptr;
  std::unique_ptr<QDBusConnection> client_;
  std::vector<std::unique_ptr<QProcess>> running_;
  TempConfigHome home;
  TempFolder files;
  TempFolder runtime;
  QString music, other;
};

TEST_F(WholeProgram, TheMediaKeysDriveTheRealPlayer) {
  QProcess& program = launch({QStringLiteral("--play"), music + QStringLiteral("/a.wav")});
  ASSERT_TRUE(waitForPlayer());
  ASSERT_TRUE(waitForStatus(QStringLiteral("Playing")));
  EXPECT_EQ(metadata().value(QStringLiteral("xesam:title")).toString(), QStringLiteral("a"));
  EXPECT_GT(metadata().value(QStringLiteral("mpris:length")).toLongLong(), 19'000'000);

  callPlayer(kPlayer, QStringLiteral("Next"));
  ASSERT_TRUE(pumpUntil([&] { return metadata().value(QStringLiteral("xesam:title")).toString() == u"b"; }, kWaitMs));
  EXPECT_TRUE(waitForStatus(QStringLiteral("Playing")));
  callPlayer(kPlayer, QStringLiteral("PlayPause"));
  EXPECT_TRUE(waitForStatus(QStringLiteral("Paused")));

  callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
  EXPECT_TRUE(endsCleanly(program));
}

TEST_F(WholeProgram, TheSoundMenuSetsTheVolumeThroughTheVolumeWindow) {
  writeSettingsFile({QStringLiteral("VolumeUse=-1"), QStringLiteral("VolumeAuto=True")});
  sound_->pactl({QStringLiteral("set-sink-volume"), QString::fromLatin1(PulseServer::kSinkA), QStringLiteral("50%")});
  QProcess& program = launch({QStringLiteral("--play"), music + QStringLiteral("/a.wav")});
  ASSERT_TRUE(waitForPlayer());
  ASSERT_TRUE(waitForStatus(QStringLiteral("Playing")));
  EXPECT_NEAR(property(QStringLiteral("Volume")).toDouble(), 0.5, 0.011);

  QDBusInterface properties(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), *client_);
  properties.call(QStringLiteral("Set"), kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.2)));
  EXPECT_TRUE(pumpUntil(
      [&] {
        return sound_->pactl({QStringLiteral("get-sink-volume"), QString::fromLatin1(PulseServer::kSinkA)})
            .contains(QStringLiteral(" 20%"));
      },
      kWaitMs))
      << sound_->pactl({QStringLiteral("get-sink-volume"), QString::fromLatin1(PulseServer::kSinkA)}).toStdString();
  callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
  EXPECT_TRUE(endsCleanly(program));
}

// Without volume control the program's output is full, and a sound menu that tries to set
// it is told it stayed; OpenUri plays a file and fails for one that is not there.
TEST_F(WholeProgram, TheSoundMenuIsToldWhatTheProgramCannotDo) {
  QProcess& program = launch({});
  ASSERT_TRUE(waitForPlayer());
  EXPECT_EQ(property(QStringLiteral("Volume")).toDouble(), 1.0);

  QDBusInterface player(kService, kPath, kPlayer, *client_);
  const QDBusMessage missing = player.call(QStringLiteral("OpenUri"), QStringLiteral("file:///nowhere/x.wav"));
  EXPECT_EQ(missing.errorName(), QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"));
  EXPECT_EQ(missing.errorMessage(), QStringLiteral("見つかりません: /nowhere/x.wav"));
  const QString night = QUrl::fromLocalFile(other + QStringLiteral("/夜.wav")).toString(QUrl::FullyEncoded);
  EXPECT_EQ(player.call(QStringLiteral("OpenUri"), night).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(waitForStatus(QStringLiteral("Playing")));
  EXPECT_EQ(metadata().value(QStringLiteral("xesam:url")).toString(), night);

  callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
  EXPECT_TRUE(endsCleanly(program));
}

TEST_F(WholeProgram, TheDesktopsSignalLeavesWhatFileEndLeaves) {
  const QByteArray before = settingsBytes();
  QByteArray afterEnd;
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "SIGTERM" : "File > End");
    home.root().write(QStringLiteral("config/tavur/sonelka/SONELKA.INI"), before);
    QProcess& program = launch({QStringLiteral("--play"), music + QStringLiteral("/b.wav")});
    ASSERT_TRUE(waitForPlayer());
    ASSERT_TRUE(waitForStatus(QStringLiteral("Playing")));
    if (bySignal) program.terminate();
    else callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
    ASSERT_TRUE(endsCleanly(program));
    ASSERT_TRUE(pumpUntil([&] { return !client_->interface()->isServiceRegistered(kService).value(); }, kWaitMs));
    if (!bySignal) afterEnd = settingsBytes();
  }
  EXPECT_TRUE(afterEnd.contains("frmWave.Top=")) << afterEnd.toStdString();
  EXPECT_TRUE(afterEnd.contains("DirList.Show=")) << afterEnd.toStdString();
  EXPECT_EQ(settingsBytes(), afterEnd);
}

TEST_F(WholeProgram, ALaterStartHandsItsFileToTheRunningOneAndEnds) {
  QProcess& first = launch({});
  ASSERT_TRUE(waitForPlayer());
  QProcess& second = launch({other + QStringLiteral("/夜.wav")});
  EXPECT_TRUE(endsCleanly(second));
  EXPECT_TRUE(pumpUntil(
      [&] {
        return metadata().value(QStringLiteral("xesam:url")).toString() ==
               QUrl::fromLocalFile(other + QStringLiteral("/夜.wav")).toString(QUrl::FullyEncoded);
      },
      kWaitMs));
  EXPECT_EQ(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"))
      << "a file opened with the program is selected, not played";
  EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(WholeProgram, NamesThatAreNoUtf8OpenFromTheCommandLineAndTheHandOver) {
  files.makeFolder(QStringLiteral("old"));
  files.makeFolder(QStringLiteral("older"));
  // 歌.wav and 夜.wav in CP932, as an old archive unpacks them.
  const QByteArray song = writeToneNamed(QStringLiteral("old"), "\x89\xCC.wav");
  const QByteArray night = writeToneNamed(QStringLiteral("older"), "\x96\xE9.wav");
  const auto uriOf = [](const QByteArray& path) {
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
  };

  QProcess& first = launchWithShellGlob(files.file(QStringLiteral("old")));
  ASSERT_TRUE(waitForPlayer());
  EXPECT_TRUE(pumpUntil([&] { return shownUrl() == uriOf(song); }, kWaitMs)) << shownUrl().toStdString();
  EXPECT_EQ(metadata().value(QStringLiteral("xesam:title")).toString(), QStringLiteral("歌"));

  QProcess& second = launchWithShellGlob(files.file(QStringLiteral("older")));
  EXPECT_TRUE(endsCleanly(second));
  EXPECT_TRUE(pumpUntil([&] { return shownUrl() == uriOf(night); }, kWaitMs)) << shownUrl().toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(WholeProgram, WindowPlacesSurviveARestartUnderTheWindowManager) {
  QList<QByteArray> runs;
  for (int run = 0; run < 3; ++run) {
    QProcess& program = launch({});
    ASSERT_TRUE(waitForPlayer());
    callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
    ASSERT_TRUE(endsCleanly(program));
    ASSERT_TRUE(pumpUntil([&] { return !client_->interface()->isServiceRegistered(kService).value(); }, kWaitMs));
    runs << settingsBytes();
  }
  EXPECT_EQ(runs[1], runs[0]) << "the second start moved or grew a window";
  EXPECT_EQ(runs[2], runs[1]);
}

}  // namespace
}  // namespace sonelka::testing
