// What the desktop does with the whole program: media keys and the sound menu, its
// signals, a later start's hand-over, window places under a window manager.
#include "desktop/whole_program.h"

#include <QImage>
#include <cstring>

#include "platform/desktop/single_instance.h"
#include "support/x_input.h"

namespace sonelka::testing {
namespace {

using platform::SingleInstance;

// These tests drive the program from outside, through its media player interface on the session
// bus, the sound server and signals. Each waits for the player to appear on the bus before it
// calls anything, since a launched process does not answer at once, and polls for results instead
// of reading them straight after a call. Most end the program with Quit and require exit code 0;
// TearDown kills what is still running. The settings file is the other witness: its bytes are
// compared between runs.
TEST_F(WholeProgram, TheMediaKeysDriveTheRealPlayer) {
  QProcess& program = launch({QStringLiteral("--play"), music + QStringLiteral("/a.wav")});
  ASSERT_TRUE(waitForPlayer());
  ASSERT_TRUE(waitForStatus(QStringLiteral("Playing")));
  EXPECT_EQ(metadata().value(QStringLiteral("xesam:title")).toString(), QStringLiteral("a"));
  // The length is in microseconds: 20 seconds are 20,000,000, and the bound leaves one second of
  // slack.
  EXPECT_GT(metadata().value(QStringLiteral("mpris:length")).toLongLong(), 19'000'000);

  callPlayer(kPlayer, QStringLiteral("Next"));
  ASSERT_TRUE(
      pumpUntil([&] { return metadata().value(QStringLiteral("xesam:title")).toString() == u"b"; }, kWaitMs));
  EXPECT_TRUE(waitForStatus(QStringLiteral("Playing")));
  callPlayer(kPlayer, QStringLiteral("PlayPause"));
  EXPECT_TRUE(waitForStatus(QStringLiteral("Paused")));

  // Quit belongs to the root interface of MPRIS, not to the Player interface.
  callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
  EXPECT_TRUE(endsCleanly(program));
}

TEST_F(WholeProgram, TheSoundMenuSetsTheVolumeThroughTheVolumeWindow) {
  // Replaces the file from SetUp, which has no volume lines, and must come before the launch that
  // reads it.
  writeSettingsFile({QStringLiteral("VolumeUse=-1"), QStringLiteral("VolumeAuto=True")});
  // A known level before the start, so that the 0.5 read below must come from the sink.
  servers_->sound.pactl(
      {QStringLiteral("set-sink-volume"), QString::fromLatin1(PulseServer::kSinkA), QStringLiteral("50%")});
  QProcess& program = launch({QStringLiteral("--play"), music + QStringLiteral("/a.wav")});
  ASSERT_TRUE(waitForPlayer());
  ASSERT_TRUE(waitForStatus(QStringLiteral("Playing")));
  // The tolerance is just over one step of a hundredth.
  EXPECT_NEAR(property(QStringLiteral("Volume")).toDouble(), 0.5, 0.011);

  QDBusInterface properties(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), *client_);
  properties.call(QStringLiteral("Set"), kPlayer, QStringLiteral("Volume"),
                  QVariant::fromValue(QDBusVariant(0.2)));
  EXPECT_TRUE(pumpUntil(
      [&] {
        // The space before 20% keeps a level such as 120% from matching.
        return servers_->sound
            .pactl({QStringLiteral("get-sink-volume"), QString::fromLatin1(PulseServer::kSinkA)})
            .contains(QStringLiteral(" 20%"));
      },
      kWaitMs))
      << servers_->sound.pactl({QStringLiteral("get-sink-volume"), QString::fromLatin1(PulseServer::kSinkA)})
             .toStdString();
  callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
  EXPECT_TRUE(endsCleanly(program));
}

class PropertyChanges : public QObject {
  Q_OBJECT
 public:
  QList<QVariantMap> changes;
 public slots:
  void changed(const QString&, const QVariantMap& values, const QStringList&) { changes << values; }
};

// A sound menu hears of what changes, and of nothing while the track just plays on.
TEST_F(WholeProgram, SteadyPlayAnnouncesNothingAndAVolumeChangeElsewhereIsAnnounced) {
  writeSettingsFile({QStringLiteral("VolumeUse=-1"), QStringLiteral("VolumeAuto=True")});
  QProcess& program = launch({QStringLiteral("--play"), music + QStringLiteral("/a.wav")});
  ASSERT_TRUE(waitForPlayer());
  ASSERT_TRUE(waitForStatus(QStringLiteral("Playing")));
  pumpFor(500);  // the start's own announcements
  PropertyChanges listener;
  ASSERT_TRUE(client_->connect(QString(), kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                               QStringLiteral("PropertiesChanged"), &listener,
                               SLOT(changed(QString, QVariantMap, QStringList))));
  pumpFor(3000);
  EXPECT_EQ(listener.changes, QList<QVariantMap>{});

  servers_->sound.pactl(
      {QStringLiteral("set-sink-volume"), QString::fromLatin1(PulseServer::kSinkA), QStringLiteral("30%")});
  ASSERT_TRUE(pumpUntil([&] { return !listener.changes.isEmpty(); }, kWaitMs));
  EXPECT_EQ(listener.changes[0].keys(), QStringList{QStringLiteral("Volume")});
  EXPECT_NEAR(listener.changes[0].value(QStringLiteral("Volume")).toDouble(), 0.3, 0.011);
  callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
  EXPECT_TRUE(endsCleanly(program));
}

TEST_F(WholeProgram, TheDesktopsSignalLeavesWhatFileEndLeaves) {
  // Both rounds start from these same bytes, so a difference at the end can only come from the way
  // the program ended.
  const QByteArray before = settingsBytes();
  QByteArray afterEnd;
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "SIGTERM" : "File > End");
    home.root().write(QStringLiteral("config/tavur/sonelka/SONELKA.INI"), before);
    QProcess& program = launch({QStringLiteral("--play"), music + QStringLiteral("/b.wav")});
    ASSERT_TRUE(waitForPlayer());
    ASSERT_TRUE(waitForStatus(QStringLiteral("Playing")));
    // terminate sends SIGTERM on Unix.
    if (bySignal)
      program.terminate();
    else
      callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
    ASSERT_TRUE(endsCleanly(program));
    // The name must have left the bus before the next round, or waitForPlayer could be satisfied
    // by the program that just ended.
    ASSERT_TRUE(
        pumpUntil([&] { return !client_->interface()->isServiceRegistered(kService).value(); }, kWaitMs));
    // Quit runs first and its result is kept; after the loop the file holds what the signal round
    // left.
    if (!bySignal) afterEnd = settingsBytes();
  }
  // Two runs that saved nothing would also leave equal files, so the window lines must be there.
  EXPECT_TRUE(afterEnd.contains("frmWave.Top=")) << afterEnd.toStdString();
  EXPECT_TRUE(afterEnd.contains("DirList.Show=")) << afterEnd.toStdString();
  EXPECT_EQ(settingsBytes(), afterEnd);
}

TEST_F(WholeProgram, ALaterStartHandsItsFileToTheRunningOneAndEnds) {
  QProcess& first = launch({});
  ASSERT_TRUE(waitForPlayer());
  // Both processes get the same runtime folder from launch, and the second must end by itself with
  // exit code 0.
  QProcess& second = launch({other + QStringLiteral("/夜.wav")});
  EXPECT_TRUE(endsCleanly(second));
  // The second process may end before the first has shown the file, so the address is polled.
  EXPECT_TRUE(pumpUntil(
      [&] {
        return metadata().value(QStringLiteral("xesam:url")).toString() ==
               QUrl::fromLocalFile(other + QStringLiteral("/夜.wav")).toString(QUrl::FullyEncoded);
      },
      kWaitMs));
  EXPECT_EQ(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"))
      << "a file opened with the program is selected, not played";
  // The hand-over must not end the program that received the file.
  EXPECT_EQ(first.state(), QProcess::Running);
}

// A file given to a copy that plays, by a later start's --play or by the sound menu's
// OpenUri, from the folder on show or another one, plays at once in the old one's place.
TEST_F(WholeProgram, AFileGivenToPlayTakesThePlaceOfThePlayingTrack) {
  QProcess& first = launch({QStringLiteral("--play"), music + QStringLiteral("/a.wav")});
  ASSERT_TRUE(waitForPlayer());
  ASSERT_TRUE(waitForStatus(QStringLiteral("Playing")));
  QDBusInterface player(kService, kPath, kPlayer, *client_);
  const struct {
    const char* name;
    QString file;
    bool byOpenUri;
  } rows[] = {
      {"--play, same folder", music + QStringLiteral("/b.wav"), false},
      {"OpenUri, another folder", other + QStringLiteral("/夜.wav"), true},
      {"--play, another folder", music + QStringLiteral("/a.wav"), false},
      {"OpenUri, same folder", music + QStringLiteral("/b.wav"), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QString url = QUrl::fromLocalFile(row.file).toString(QUrl::FullyEncoded);
    if (row.byOpenUri) {
      ASSERT_EQ(player.call(QStringLiteral("OpenUri"), url).type(), QDBusMessage::ReplyMessage);
    } else {
      ASSERT_TRUE(endsCleanly(launch({QStringLiteral("--play"), row.file})));
    }
    EXPECT_TRUE(pumpUntil(
        [&] {
          return shownUrl() == url && property(QStringLiteral("PlaybackStatus")).toString() == u"Playing";
        },
        2000))
        << shownUrl().toStdString();
  }
  callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
  EXPECT_TRUE(endsCleanly(first));
}

// A start the running copy cannot take says why in a box; the desktop's signals end it
// there, as they end the running copy.
TEST_F(WholeProgram, ARefusedStartEndsOnTheDesktopsSignalsWhileItsBoxIsUp) {
  QProcess& first = launch({});
  ASSERT_TRUE(waitForPlayer());
  // Past what a hand-over may carry: each path goes as UTF-16 after a 4-byte length.
  const QStringList tooManyPaths(1 + SingleInstance::kLargestMessage / (2 * music.size() + 4), music);
  // A frozen copy keeps its socket, which takes the connection and never answers.
  const int boxWaitMs = kWaitMs + int(SingleInstance::kAnswerWait.count());
  for (const bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "the running copy frozen" : "too many paths");
    if (frozen) {
      ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);
    }
    std::vector<QProcess*> refused;
    for (int i = 0; i < 3; ++i) refused.push_back(&launch(frozen ? QStringList{} : tooManyPaths));
    const int desktopSignals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(sigabbrev_np(desktopSignals[i]));
      ASSERT_FALSE(XInput::waitForWindowOf(refused[i]->processId(), boxWaitMs).isEmpty()) << "no box";
      ASSERT_EQ(::kill(pid_t(refused[i]->processId()), desktopSignals[i]), 0);
      EXPECT_TRUE(refused[i]->waitForFinished(kWaitMs)) << "still running";
      EXPECT_EQ(refused[i]->exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(refused[i]->exitCode(), EXIT_FAILURE);
    }
  }
  ::kill(pid_t(first.processId()), SIGCONT);
  first.terminate();
  EXPECT_TRUE(endsCleanly(first));
}

TEST_F(WholeProgram, WindowPlacesSurviveARestartUnderTheWindowManager) {
  QList<QByteArray> runs;
  // The first run starts without saved places and writes them; the later two read what the run
  // before wrote. A window that shifted by its frame at each start would make the files differ.
  for (int run = 0; run < 3; ++run) {
    QProcess& program = launch({});
    ASSERT_TRUE(waitForPlayer());
    callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
    ASSERT_TRUE(endsCleanly(program));
    ASSERT_TRUE(
        pumpUntil([&] { return !client_->interface()->isServiceRegistered(kService).value(); }, kWaitMs));
    runs << settingsBytes();
  }
  EXPECT_EQ(runs[1], runs[0]) << "the second start moved or grew a window";
  EXPECT_EQ(runs[2], runs[1]);
}

// Every window shown, each where a former run left it, the picture window with a picture
// too large for the room below and right of it: each comes back exactly where it was,
// start after start, and the picture window with its frame fits the screen. Also at a
// scale whose frames are no whole number of pixels (the places lie on its smaller
// screen too).
TEST_F(WholeProgram, EveryShownWindowComesBackExactlyWhereItWas) {
  QImage picture(800, 900, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  ASSERT_TRUE(picture.save(music + QStringLiteral("/a.jpg"), "JPG"));
  files.write(QStringLiteral("music/a.txt"), "a\r\n");
  const QStringList places = {
      QStringLiteral("frmWave.Top=600"),       QStringLiteral("frmWave.Left=300"),
      QStringLiteral("DirList.Top=2400"),      QStringLiteral("DirList.Left=315"),
      QStringLiteral("DirList.Width=5400"),    QStringLiteral("DirList.Height=3000"),
      QStringLiteral("DirInput.Top=6000"),     QStringLiteral("DirInput.Left=300"),
      QStringLiteral("TxtList.Top=615"),       QStringLiteral("TxtList.Left=6000"),
      QStringLiteral("TxtList.Width=6000"),    QStringLiteral("TxtList.Height=3015"),
      QStringLiteral("Graphic.Top=4200"),      QStringLiteral("Graphic.Left=7815"),
      QStringLiteral("frmVolCtrl.Top=600"),    QStringLiteral("frmVolCtrl.Left=12405"),
      QStringLiteral("frmVolCtrl.Height=3000")};
  for (const double scale : {1.0, 1.5}) {
    SCOPED_TRACE(scale);
    ScopedEnvironmentVariable scaled;
    scaled.set("QT_SCALE_FACTOR", QString::number(scale));
    writeSettingsFile(places +
                      QStringList{QStringLiteral("DirList.Show=-1"), QStringLiteral("DirInput.Show=-1"),
                                  QStringLiteral("TxtList.Show=-1"), QStringLiteral("GrpDsp.Show=-1"),
                                  QStringLiteral("VolumeUse=-1"), QStringLiteral("VolumeAuto=True")});
    QStringList pictureSize;
    for (int run = 1; run <= 3; ++run) {
      SCOPED_TRACE(run);
      QProcess& program = launch({music + QStringLiteral("/a.wav")});
      ASSERT_TRUE(waitForPlayer());
      // Long enough for the window manager to have framed and placed every window.
      pumpFor(1500);
      // In the screen's pixels: a logical pixel's fraction either way, and a frame's
      // width rounded up to whole logical pixels short of the edges.
      const QRect frame = frameOnScreen(QStringLiteral("a.jpg"));
      EXPECT_LE(std::abs(frame.left() - 521 * scale), 1.0) << frame.left();
      EXPECT_LE(std::abs(frame.top() - 280 * scale), 1.0) << frame.top();
      EXPECT_LE(frame.right(), 1279);
      EXPECT_GE(frame.right(), 1279 - 2 * scale);
      EXPECT_LE(frame.bottom(), 1023);
      EXPECT_GE(frame.bottom(), 1023 - 2 * scale);
      callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
      ASSERT_TRUE(endsCleanly(program));
      ASSERT_TRUE(
          pumpUntil([&] { return !client_->interface()->isServiceRegistered(kService).value(); }, kWaitMs));
      const QStringList lines = QString::fromUtf8(settingsBytes()).split(QStringLiteral("\r\n"));
      for (const QString& place : places) EXPECT_TRUE(lines.contains(place)) << place.toStdString();
      const QStringList size = lines.filter(QRegularExpression(QStringLiteral("^Graphic\\.(Width|Height)=")));
      if (run == 1) pictureSize = size;
      EXPECT_EQ(size, pictureSize);
    }
  }
}

// Without volume control the program's output is full, and a sound menu that tries to set
// it is told it stayed; OpenUri plays a file and fails for one that is not there.
TEST_F(WholeProgram, TheSoundMenuIsToldWhatTheProgramCannotDo) {
  QProcess& program = launch({});
  ASSERT_TRUE(waitForPlayer());
  // 1.0 is full volume in MPRIS.
  EXPECT_EQ(property(QStringLiteral("Volume")).toDouble(), 1.0);

  QDBusInterface player(kService, kPath, kPlayer, *client_);
  // The reply is kept because the error's name and text are both checked.
  const QDBusMessage missing =
      player.call(QStringLiteral("OpenUri"), QStringLiteral("file:///nowhere/x.wav"));
  EXPECT_EQ(missing.errorName(), QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"));
  EXPECT_EQ(missing.errorMessage(), QStringLiteral("見つかりません: /nowhere/x.wav"));
  const QString night = QUrl::fromLocalFile(other + QStringLiteral("/夜.wav")).toString(QUrl::FullyEncoded);
  // An error would arrive as ErrorMessage, so this type shows that the call succeeded.
  EXPECT_EQ(player.call(QStringLiteral("OpenUri"), night).type(), QDBusMessage::ReplyMessage);
  // OpenUri plays at once, unlike a file given on the command line, which is only selected.
  EXPECT_TRUE(waitForStatus(QStringLiteral("Playing")));
  EXPECT_EQ(metadata().value(QStringLiteral("xesam:url")).toString(), night);

  callPlayer(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
  EXPECT_TRUE(endsCleanly(program));
}

TEST_F(WholeProgram, NamesThatAreNoUtf8OpenFromTheCommandLineAndTheHandOver) {
  // One folder for each name, so that the shell's *.wav finds exactly one file.
  files.makeFolder(QStringLiteral("old"));
  files.makeFolder(QStringLiteral("older"));
  // 歌.wav and 夜.wav in CP932, as an old archive unpacks them.
  const QByteArray song = writeToneNamed(QStringLiteral("old"), "\x89\xCC.wav");
  const QByteArray night = writeToneNamed(QStringLiteral("older"), "\x96\xE9.wav");
  // Encodes the raw bytes and keeps the slashes: the song's name becomes %89%CC.wav. A QString
  // path could not carry these bytes faithfully.
  const auto uriOf = [](const QByteArray& path) {
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
  };

  // The shell passes the name on as bytes, and its exec makes this process the program itself, so
  // its state and exit code are the program's.
  QProcess& first = launchWithShellGlob(files.file(QStringLiteral("old")));
  ASSERT_TRUE(waitForPlayer());
  EXPECT_TRUE(pumpUntil([&] { return shownUrl() == uriOf(song); }, kWaitMs)) << shownUrl().toStdString();
  // The address keeps the raw bytes, while the title must be readable text.
  EXPECT_EQ(metadata().value(QStringLiteral("xesam:title")).toString(), QStringLiteral("歌"));

  QProcess& second = launchWithShellGlob(files.file(QStringLiteral("older")));
  EXPECT_TRUE(endsCleanly(second));
  EXPECT_TRUE(pumpUntil([&] { return shownUrl() == uriOf(night); }, kWaitMs)) << shownUrl().toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
}

}  // namespace
}  // namespace sonelka::testing

#include "whole_program_test.moc"
