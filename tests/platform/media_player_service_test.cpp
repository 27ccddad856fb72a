/*
 * Drives the media player service over a real session bus, the way another program on the desktop
 * would. The fixture starts a bus, registers the service on it and opens a second connection as
 * the client. Method calls and property reads go from that client through the service to
 * RecordingControls, which notes the commands as text and answers state from a struct the tests
 * edit. Signals come back to a ChangeListener. Service and client share one thread, so a wait has
 * to pump the event loop.
 */
#include "platform/desktop/media_player_service.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <cmath>
#include <limits>

#include "platform/files/native_path.h"
#include "platform/files/uri_list.h"
#include "support/pump.h"
#include "support/session_bus.h"

namespace sonelka::platform {
namespace {

using testing::pumpUntil;
using namespace Qt::StringLiterals;

// Commands are noted but change nothing in `now`. After a seek the position therefore still reads
// what the test set, and the expected numbers of several calls in a row all start from that same
// position.
struct RecordingControls : MediaPlayerControls {
  QStringList calls;
  MediaPlayerState now;
  void raise() override { calls << QStringLiteral("raise"); }
  void quit() override { calls << QStringLiteral("quit"); }
  void play() override { calls << QStringLiteral("play"); }
  void pause() override { calls << QStringLiteral("pause"); }
  void playPause() override { calls << QStringLiteral("playPause"); }
  void stop() override { calls << QStringLiteral("stop"); }
  void next() override { calls << QStringLiteral("next"); }
  void previous() override { calls << QStringLiteral("previous"); }
  void seekTo(qint64 positionUs) override {
    calls << QStringLiteral("seekTo ") + QString::number(positionUs);
  }
  // QString::number drops trailing zeros, so 1.0 is noted as "setVolume 1".
  void setVolume(double volume) override { calls << QStringLiteral("setVolume ") + QString::number(volume); }
  QString openFile(const QString& path) override {
    calls << QStringLiteral("openFile ") + path;
    // An empty answer means the file was opened; any other text is the reason it was not.
    return complaint;
  }
  MediaPlayerState state() const override { return now; }
  QString complaint;  // what openFile answers
};

// Ends in the name that SetUp passes to registerOnSessionBus. The two have to agree, or the
// client's calls would find no service.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.sonelka");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// The session bus and a second client on it, as a desktop's sound menu would be.
class MediaPlayerServiceTest : public ::testing::Test {
 protected:
  // The order matters: the bus must run before anything can register on it, and the state is
  // filled in before the service is made. The track is 20 seconds long and plays at second 5, the
  // start for the seek tests.
  void SetUp() override {
    ASSERT_TRUE(bus.start());
    controls.now.trackPath = QStringLiteral("/music/夜の歌.wav");
    controls.now.title = QStringLiteral("夜の歌");
    controls.now.lengthUs = 20'000'000;
    controls.now.positionUs = 5'000'000;
    controls.now.status = PlaybackStatus::Playing;
    controls.now.canSeek = controls.now.canPlay = controls.now.canPause = true;
    service =
        std::make_unique<MediaPlayerService>(controls, QStringLiteral("SONELKA"), QStringLiteral("sonelka"));
    ASSERT_TRUE(service->registerOnSessionBus(QStringLiteral("sonelka")));
    client = std::make_unique<QDBusConnection>(bus.otherClient(QStringLiteral("client")));
    ASSERT_TRUE(client->isConnected());
  }

  // Calls over the bus without blocking the loop the service answers from.
  QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = client->asyncCall(message);
    pumpUntil([&] { return pending.isFinished(); });
    return pending.reply();
  }
  QDBusMessage setProperty(const QString& name, const QVariant& value) {
    // Set takes its value as a D-Bus variant. Without the QDBusVariant wrapper the bare type would
    // be sent, and the call's signature would not match.
    return call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                {kPlayer, name, QVariant::fromValue(QDBusVariant(value))});
  }
  QVariant property(const QString& interface, const QString& name) {
    const QDBusMessage reply =
        call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
    // An error reply becomes an invalid QVariant, which converts to an empty string or zero, so a
    // failed read shows up as a wrong value in the comparison.
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  }
  QVariantMap metadata() {
    QVariantMap map;
    // A map nested inside a variant arrives as a QDBusArgument still to be unpacked, so it is
    // streamed into the QVariantMap and not simply converted.
    property(kPlayer, QStringLiteral("Metadata")).value<QDBusArgument>() >> map;
    return map;
  }

  // Members are destroyed in reverse order: client and service go first, then the controls the
  // service works with, and the bus last.
  testing::SessionBus bus;
  RecordingControls controls;
  std::unique_ptr<MediaPlayerService> service;
  std::unique_ptr<QDBusConnection> client;
};

TEST_F(MediaPlayerServiceTest, MethodsReachTheProgram) {
  const struct {
    const char* interface;
    const char* method;
    const char* expected;
  } cases[] = {
      {"org.mpris.MediaPlayer2", "Raise", "raise"},
      {"org.mpris.MediaPlayer2", "Quit", "quit"},
      {"org.mpris.MediaPlayer2.Player", "PlayPause", "playPause"},
      {"org.mpris.MediaPlayer2.Player", "Pause", "pause"},
      {"org.mpris.MediaPlayer2.Player", "Stop", "stop"},
      {"org.mpris.MediaPlayer2.Player", "Next", "next"},
      {"org.mpris.MediaPlayer2.Player", "Previous", "previous"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.method);
    controls.calls.clear();
    call(QString::fromLatin1(row.interface), QString::fromLatin1(row.method));
    EXPECT_EQ(controls.calls, QStringList{QString::fromLatin1(row.expected)});
  }
  controls.calls.clear();
  // Play stands apart from the table because the fixture's status is Playing, and in that state
  // the call must not reach the program.
  call(kPlayer, QStringLiteral("Play"));
  EXPECT_TRUE(controls.calls.isEmpty()) << "Play while playing changes nothing";
}

TEST_F(MediaPlayerServiceTest, PropertiesShowTheTrack) {
  EXPECT_EQ(property(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")).toString(),
            QStringLiteral("SONELKA"));
  EXPECT_EQ(property(kPlayer, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
  EXPECT_EQ(property(kPlayer, QStringLiteral("Position")).toLongLong(), 5'000'000);
  const QVariantMap shown = metadata();
  EXPECT_EQ(shown.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("夜の歌"));
  EXPECT_EQ(shown.value(QStringLiteral("mpris:length")).toLongLong(), 20'000'000);
  // The path is percent-encoded from its UTF-8 bytes: 夜 becomes %E5%A4%9C.
  EXPECT_EQ(shown.value(QStringLiteral("xesam:url")).toString(),
            QStringLiteral("file:///music/%E5%A4%9C%E3%81%AE%E6%AD%8C.wav"));
  // With no picture in the state the key is left out altogether, not sent empty.
  EXPECT_FALSE(shown.contains(QStringLiteral("mpris:artUrl")));
}

// The bus connects by slot signature in text form, which needs Q_OBJECT and the moc output
// included at the end. The slots' parameter types have to match the strings given to SLOT.
class ChangeListener : public QObject {
  Q_OBJECT
 public:
  QList<QVariantMap> changes;
  QList<qlonglong> seeks;
 public slots:
  void changed(const QString&, const QVariantMap& values, const QStringList&) { changes << values; }
  void seeked(qlonglong positionUs) { seeks << positionUs; }
};

TEST_F(MediaPlayerServiceTest, SeeksStayInTheTrackAndPastTheEndGoOn) {
  ChangeListener listener;
  // The empty service name accepts the signal from any sender; path and interface narrow it down.
  ASSERT_TRUE(client->connect(QString(), kPath, kPlayer, QStringLiteral("Seeked"), &listener,
                              SLOT(seeked(qlonglong))));
  call(kPlayer, QStringLiteral("Seek"), {QVariant::fromValue<qlonglong>(-9'000'000)});
  call(kPlayer, QStringLiteral("Seek"), {QVariant::fromValue<qlonglong>(3'000'000)});
  call(kPlayer, QStringLiteral("Seek"), {QVariant::fromValue<qlonglong>(60'000'000)});
  // From 5 s, a seek by -9 s would land at -4 s and is held at 0. One by 3 s gives 8 s, and one by
  // 60 s gives 65 s, past the 20 s track, and turns into next. The position does not move between
  // the calls, since the controls only record.
  EXPECT_EQ(controls.calls, (QStringList{QStringLiteral("seekTo 0"), QStringLiteral("seekTo 8000000"),
                                         QStringLiteral("next")}));

  controls.calls.clear();
  const QVariant trackId = metadata().value(QStringLiteral("mpris:trackid"));
  // A position for a track other than the current one is ignored, so a client acting on an old
  // track cannot move the new one. Only the second call, with the real id, leaves a record.
  call(kPlayer, QStringLiteral("SetPosition"),
       {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/some/other/track"))),
        QVariant::fromValue<qlonglong>(1)});
  call(kPlayer, QStringLiteral("SetPosition"), {trackId, QVariant::fromValue<qlonglong>(12'000'000)});
  EXPECT_EQ(controls.calls, QStringList{QStringLiteral("seekTo 12000000")});
  // Three signals for the seeks to 0, 8 and 12 seconds. The seek that became next and the ignored
  // SetPosition announce none.
  EXPECT_TRUE(pumpUntil([&] { return listener.seeks.size() == 3; })) << "each seek done is announced";
}

TEST_F(MediaPlayerServiceTest, PositionsFromTheBusSaturate) {
  constexpr qint64 kMost = std::numeric_limits<qint64>::max();
  constexpr qint64 kLeast = std::numeric_limits<qint64>::min();
  const QVariant trackId = metadata().value(QStringLiteral("mpris:trackid"));
  const struct {
    const char* name;
    const char* method;
    qint64 value;
    QStringList expected;
  } cases[] = {
      {"Seek by the most", "Seek", kMost, {QStringLiteral("next")}},
      {"Seek by the least", "Seek", kLeast, {QStringLiteral("seekTo 0")}},
      {"SetPosition to the most", "SetPosition", kMost, {}},
      {"SetPosition to the least", "SetPosition", kLeast, {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    controls.calls.clear();
    QVariantList arguments{QVariant::fromValue<qlonglong>(row.value)};
    // SetPosition takes the track id ahead of the position. The view compares the text, whereas ==
    // on the bare const char* would compare addresses.
    if (QByteArrayView(row.method) == "SetPosition") arguments.prepend(trackId);
    call(kPlayer, QString::fromLatin1(row.method), arguments);
    EXPECT_EQ(controls.calls, row.expected);
  }
}

TEST_F(MediaPlayerServiceTest, OpenUriOpensLocalFilesAndSaysWhyNot) {
  // The test's own program is a file sure to exist and not to be a WAVE. The missing path and this
  // one both draw a complaint, but they are answered with different D-Bus errors.
  const QString notWave = QCoreApplication::applicationFilePath();
  const struct {
    const char* name;
    QString uri;
    QString complaint;  // the program's answer
    QStringList expectedCalls;
    QString expectedError;  // "" for none
  } cases[] = {
      {"a WAVE file", u"file:///music/%E5%A4%9C.wav"_s, {}, {u"openFile /music/夜.wav"_s}, {}},
      {"a CP932 name",
       u"file:///music/%89%CC.wav"_s,
       {},
       {u"openFile "_s + decodePath("/music/\x89\xCC.wav")},
       {}},
      {"a missing file",
       u"file:///nowhere/x.wav"_s,
       u"見つかりません: /nowhere/x.wav"_s,
       {u"openFile /nowhere/x.wav"_s},
       u"org.freedesktop.DBus.Error.FileNotFound"_s},
      {"a file that is no WAVE",
       fileUri(notWave),
       u"WAVE ファイルでもフォルダでもありません"_s,
       {u"openFile "_s + notWave},
       u"org.freedesktop.DBus.Error.InvalidArgs"_s},
      {"another scheme", u"http://example.com/a.wav"_s, {}, {}, u"org.freedesktop.DBus.Error.NotSupported"_s},
      {"two URIs", u"file:///a.wav\nfile:///b.wav"_s, {}, {}, u"org.freedesktop.DBus.Error.NotSupported"_s},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    controls.calls.clear();
    controls.complaint = row.complaint;
    const QDBusMessage reply = call(kPlayer, QStringLiteral("OpenUri"), {row.uri});
    // Another scheme or a list of two URIs is turned down by the service itself, so the program is
    // not called for them.
    EXPECT_EQ(controls.calls, row.expectedCalls);
    EXPECT_EQ(reply.errorName(), row.expectedError);
    // Every string starts with the empty one, so rows without a complaint pass here whatever the
    // error text is.
    EXPECT_TRUE(reply.errorMessage().startsWith(row.complaint))
        << "the program's complaint is the error's text";
  }
  EXPECT_EQ(property(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("SupportedUriSchemes"))
                .toStringList(),
            QStringList{u"file"_s});
}

// A sound menu sets the volume and moves its slider back when told the volume stayed.
// A file manager offers the program for the types of its desktop file; the bus must name
// the same ones.
TEST_F(MediaPlayerServiceTest, SupportedTypesAreTheDesktopFilesTypes) {
  QFile desktop(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../data/sonelka.desktop"));
  ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
  QStringList listed;
  for (const QByteArray& line : desktop.readAll().split('\n')) {
    // 9 is the length of "MimeType=". The list may end in a semicolon, and skipping empty parts
    // keeps that from adding an empty type.
    if (line.startsWith("MimeType=")) listed = QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
  }
  // Guards the comparison below: if the MimeType line were not found, two empty lists would agree
  // and the test would pass for nothing.
  EXPECT_TRUE(listed.contains(QStringLiteral("audio/flac")));
  EXPECT_EQ(
      property(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("SupportedMimeTypes")).toStringList(),
      listed);
}

TEST_F(MediaPlayerServiceTest, VolumeSaysWhetherASetHasAnEffect) {
  ChangeListener listener;
  ASSERT_TRUE(client->connect(QString(), kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                              QStringLiteral("PropertiesChanged"), &listener,
                              SLOT(changed(QString, QVariantMap, QStringList))));
  EXPECT_EQ(property(kPlayer, QStringLiteral("Volume")).toDouble(), 1.0)
      << "the program's own output is full";
  // While the state holds no volume of its own, a Set is not passed on. The service announces 1.0
  // again, so the client learns that its change did not take.
  setProperty(QStringLiteral("Volume"), 0.5);
  ASSERT_TRUE(pumpUntil([&] { return listener.changes.size() == 1; }));
  EXPECT_EQ(listener.changes[0], (QVariantMap{{QStringLiteral("Volume"), 1.0}}));
  EXPECT_TRUE(controls.calls.isEmpty());

  // Once the state carries a volume, Set has an effect. Publishing it sends the second change,
  // which has to arrive before the counting goes on.
  controls.now.volume = 0.25;
  service->publish();
  ASSERT_TRUE(pumpUntil([&] { return listener.changes.size() == 2; }));
  EXPECT_EQ(property(kPlayer, QStringLiteral("Volume")).toDouble(), 0.25);
  setProperty(QStringLiteral("Volume"), 0.5);
  setProperty(QStringLiteral("Volume"), 7.0);
  setProperty(QStringLiteral("Volume"), std::nan(""));
  // 0.5 is passed on as it is and 7.0 is cut to the full 1. NaN reaches the program not at all; it
  // is answered with an announcement of the present 0.25, the third change.
  EXPECT_EQ(controls.calls, (QStringList{QStringLiteral("setVolume 0.5"), QStringLiteral("setVolume 1")}));
  ASSERT_TRUE(pumpUntil([&] { return listener.changes.size() == 3; }))
      << "a volume that is no number is not taken";
  EXPECT_EQ(listener.changes[2], (QVariantMap{{QStringLiteral("Volume"), 0.25}}));
}

TEST_F(MediaPlayerServiceTest, PublishSendsOnlyWhatChanged) {
  ChangeListener listener;
  ASSERT_TRUE(client->connect(QString(), kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                              QStringLiteral("PropertiesChanged"), &listener,
                              SLOT(changed(QString, QVariantMap, QStringList))));
  // A round trip on the client's connection. The bus takes a connection's messages in order, so
  // the signal subscription is in place before the first publish.
  call(QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
  controls.now.positionUs = 6'000'000;
  // Only the position differs here. It moves all the time during playback, and clients read it
  // when they need it.
  service->publish();
  controls.now.status = PlaybackStatus::Paused;
  service->publish();
  ASSERT_TRUE(pumpUntil([&] { return !listener.changes.isEmpty(); }));
  // Waits a little longer after the first signal, so that a second, unwanted one would still
  // arrive and be counted.
  testing::pumpFor(100);
  ASSERT_EQ(listener.changes.size(), 1) << "a position change alone is not announced";
  // The change names the status alone: title, length and the other properties are not sent again.
  EXPECT_EQ(listener.changes[0].keys(), QStringList{QStringLiteral("PlaybackStatus")});
  EXPECT_EQ(listener.changes[0].value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
}

}  // namespace
}  // namespace sonelka::platform

#include "media_player_service_test.moc"
