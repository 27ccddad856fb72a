#pragma once
// The installed program as a desktop runs it: its own process under an X server with a
// window manager, a sound server and a session bus, ended by the desktop's signals. The
// servers are started once for all the tests of a run; each test has its own settings,
// music folder and runtime folder.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <memory>

#include "support/desktop_servers.h"
#include "support/pump.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"

namespace sonelka::testing {

inline const QString kService = QStringLiteral("org.mpris.MediaPlayer2.sonelka");
inline const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline constexpr int kWaitMs = 15000;

class WholeProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { startServers(WindowManager::Openbox); }
  static void startServers(WindowManager windowManager) {
    servers_ = std::make_unique<DesktopServers>(windowManager);
    failedToStart_ = servers_->start();
  }
  static void TearDownTestSuite() { servers_.reset(); }

  void SetUp() override {
    ASSERT_EQ(failedToStart_, nullptr) << failedToStart_ << " did not start";
    client_ = std::make_unique<QDBusConnection>(servers_->bus.otherClient(QStringLiteral("test")));
    ASSERT_TRUE(client_->isConnected());
    ASSERT_TRUE(
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    music = files.makeFolder(QStringLiteral("music"));
    other = files.makeFolder(QStringLiteral("other"));
    ToneSpec tone;
    tone.frames = 44100 * 20;
    for (const QString& name :
         {QStringLiteral("music/a.wav"), QStringLiteral("music/b.wav"), QStringLiteral("other/夜.wav")})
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
    const QStringList lines =
        QStringList{QStringLiteral("[OPTIONS]"), QStringLiteral("Directry=") + music} + more;
    home.root().write(QStringLiteral("config/tavur/sonelka/SONELKA.INI"),
                      (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
  }

  QProcess& launch(const QStringList& arguments,
                   const QString& program = QStringLiteral(SONELKA_EXECUTABLE)) {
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
    return launch({QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1\"/*.wav"),
                   QStringLiteral(SONELKA_EXECUTABLE), folder},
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
    return pumpUntil([&] { return property(QStringLiteral("PlaybackStatus")).toString() == status; },
                     kWaitMs);
  }
  static bool endsCleanly(QProcess& process) {
    return process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
  }
  QByteArray settingsBytes() const { return readAll(home.settingsFile()); }

  // Where the window manager shows the frame of the program's window of that caption, in
  // the screen's pixels; empty when no such window shows.
  static QRect frameOnScreen(const QString& caption) {
    const auto output = [](const QString& program, const QStringList& arguments) {
      QProcess process;
      process.start(program, arguments);
      process.waitForFinished(kWaitMs);
      return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString id = output(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), u'^' + QRegularExpression::escape(caption) + u'$'})
                           .section(u'\n', 0, 0);
    if (id.isEmpty()) return {};
    const QString info = output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const auto field = [&](const QString& name) {
      return QRegularExpression(name + QStringLiteral(":\\s*(-?\\d+)")).match(info).captured(1).toInt();
    };
    const QRect window(field(QStringLiteral("Absolute upper-left X")),
                       field(QStringLiteral("Absolute upper-left Y")), field(QStringLiteral("Width")),
                       field(QStringLiteral("Height")));
    // Left, right, top, bottom.
    const QStringList frame =
        output(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")})
            .section(u'=', 1)
            .split(u',');
    if (frame.size() != 4) return window;
    return window.adjusted(-frame[0].toInt(), -frame[2].toInt(), frame[1].toInt(), frame[3].toInt());
  }

  static inline std::unique_ptr<DesktopServers> servers_;
  static inline const char* failedToStart_ = nullptr;
  std::unique_ptr<QDBusConnection> client_;
  std::vector<std::unique_ptr<QProcess>> running_;
  TempConfigHome home;
  TempFolder files;
  TempFolder runtime;
  QString music, other;
};

}  // namespace sonelka::testing
