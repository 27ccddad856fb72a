// The program as a screen reader user meets it: its own process under an X server with a
// window manager and a session bus, its accessibility tree read over AT-SPI.
#include <gtest/gtest.h>

#include <QDBusInterface>
#include <QDBusVariant>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <memory>

#include "support/accessibility_bus.h"
#include "support/desktop_servers.h"
#include "support/pump.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"

namespace sonelka::testing {
namespace {

using namespace Qt::StringLiterals;
constexpr int kWaitMs = 15000;

class ScreenReader : public ::testing::Test {
 protected:
  // The servers and the reader serve the whole suite. A failed start is kept as the name of what
  // failed, since SetUp asserts on it before each test. The reader is tried only when the servers
  // are up, because it needs their bus address.
  static void SetUpTestSuite() {
    servers_ = std::make_unique<DesktopServers>();
    reader_ = std::make_unique<AccessibilityBus>();
    failedToStart_ = servers_->start();
    if (failedToStart_ == nullptr && !reader_->start(servers_->bus.address()))
      failedToStart_ = "the accessibility bus";
  }
  // The reader goes first: it was started on the address of the servers' session bus.
  static void TearDownTestSuite() {
    reader_.reset();
    servers_.reset();
  }

  void SetUp() override {
    ASSERT_EQ(failedToStart_, nullptr) << failedToStart_ << " did not start";
    // The XDG rules want the runtime folder open to its owner alone, so the other permissions are
    // taken away before the program is given it.
    ASSERT_TRUE(
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    music = files.makeFolder(u"music"_s);
    ToneSpec tone;
    // Twenty seconds at 44100 frames a second: the tests count on this length for "0:20" and for
    // the position bar's maximum of 20.
    tone.frames = 44100 * 20;
    // Two tracks, so that Next leads from 夜 to 朝.
    for (const QString& name : {u"music/夜.wav"_s, u"music/朝.wav"_s})
      ASSERT_TRUE(writeTone(files.file(name), tone));
    // The text and the picture share the first track's base name; the tests look for them as the
    // frame 夜.txt and the graphic 夜.jpg.
    files.write(u"music/夜.txt"_s, "夜の歌\r\n");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(files.file(u"music/夜.jpg"_s), "JPG"));
    // Kept as separate lines because startWithTheFirstTrack adds the popup's seconds before it
    // writes the file, so a test can still add to them before that call.
    settings = {u"[OPTIONS]"_s,        u"Directry="_s + music, u"DirList.Show=-1"_s,
                u"DirInput.Show=-1"_s, u"TxtList.Show=-1"_s,   u"GrpDsp.Show=-1"_s,
                u"VolumeUse=-1"_s,     u"VolumeAuto=True"_s,   u"PopupWaveStart=True"_s};
  }
  // No test ends the program itself, so it is killed here. That must happen before the fixture's
  // members are destroyed, as the temporary folders it runs in are declared after program_ and so
  // go before it.
  void TearDown() override {
    if (program_.state() == QProcess::NotRunning) return;
    program_.kill();
    program_.waitForFinished(3000);
  }

  // Starts the program as the desktop does while a screen reader runs; its bus name.
  QString launch(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    // Qt otherwise builds its AT-SPI side only when the desktop reports assistive technology. The
    // inherited QT_ACCESSIBILITY is removed below so that the caller's environment has no say in
    // it.
    environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    environment.remove(u"QT_ACCESSIBILITY"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    program_.setProcessEnvironment(environment);
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start(QStringLiteral(SONELKA_EXECUTABLE), arguments);
    if (!program_.waitForStarted(kWaitMs)) return QString();
    // The process id ties the bus name to this very process. An empty name tells the caller that
    // the start failed.
    return reader_->applicationOf(program_.processId(), kWaitMs);
  }

  // Starts the program playing 夜.wav and reads its tree once the popup names the track.
  // popupSeconds: how long the popup stays up, 0 for ever.
  void startWithTheFirstTrack(int popupSeconds = 0) {
    const QStringList lines =
        settings + QStringList{u"PopupWaveStart_Sec="_s + QString::number(popupSeconds)};
    home.root().write(u"config/tavur/sonelka/SONELKA.INI"_s, (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8());
    application = launch({u"--play"_s, music + u"/夜.wav"_s});
    // A fatal assertion leaves only this helper, not the test that called it, which is why the
    // tests wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_FALSE(application.isEmpty());
    ASSERT_TRUE(pumpUntil(
        [&] {
          // Each round reads the whole tree anew, since the windows need not appear together. The
          // last reading stays in tree, and the tests hold node pointers found in it, so it must
          // not be assigned again while they use them.
          tree = reader_->read(application);
          const AccessibleNode* popup = tree.find(u"notification"_s, u"再生を始めた曲"_s);
          return popup != nullptr && popup->find(u"label"_s, u"夜"_s) != nullptr &&
                 tree.find(u"frame"_s, u"夜.txt"_s) != nullptr &&
                 tree.find(u"frame"_s, u"Volume"_s) != nullptr;
        },
        kWaitMs))
        << describe(tree).toStdString();
  }
  // One property of one of a node's interfaces, as a screen reader reads it.
  QVariant property(const AccessibleNode* node, const QString& interface, const QString& name) {
    // The standard Get call answers with a variant inside the message, so the value is unwrapped
    // once more. A reply without arguments becomes an invalid QVariant.
    const QDBusMessage reply = reader_->call(application, node->path, u"org.freedesktop.DBus.Properties"_s,
                                             u"Get"_s, {interface, name});
    return reply.arguments().isEmpty() ? QVariant()
                                       : reply.arguments().first().value<QDBusVariant>().variant();
  }
  // An invalid QVariant reads as 0 here, so 0 alone does not show that the program answered.
  double valueOf(const AccessibleNode* node, const QString& name = u"CurrentValue"_s) {
    return property(node, u"org.a11y.atspi.Value"_s, name).toDouble();
  }
  // Looks through the events gathered since the last forgetEvents, by path and kind only; the
  // event's detail is not compared.
  bool saidOf(const AccessibleNode* node, const QString& kind) {
    return std::any_of(
        reader_->events().cbegin(), reader_->events().cend(),
        [&](const AccessibleEvent& event) { return event.path == node->path && event.kind == kind; });
  }
  QString sinkVolume() { return servers_->sound.pactl({u"get-sink-volume"_s, u"@DEFAULT_SINK@"_s}); }

  // The program said that node's name changed, and it now starts with name.
  bool announced(const AccessibleNode* node, const QString& name) {
    // Both halves are needed: the event shows that a reader was told, and the name read back shows
    // what it would now say. The event may be an older one unless forgetEvents was called before.
    return pumpUntil(
        [&] {
          const bool said =
              std::any_of(reader_->events().cbegin(), reader_->events().cend(), [&](const auto& event) {
                return event.path == node->path && event.kind == u"PropertyChange:accessible-name";
              });
          // Asked of the running program, because the node in tree keeps the name it had when the
          // tree was read.
          const QDBusMessage now =
              reader_->call(application, node->path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
                            {u"org.a11y.atspi.Accessible"_s, u"Name"_s});
          return said && !now.arguments().isEmpty() &&
                 now.arguments().first().value<QDBusVariant>().variant().toString().startsWith(name);
        },
        kWaitMs);
  }

  static inline std::unique_ptr<DesktopServers> servers_;
  static inline std::unique_ptr<AccessibilityBus> reader_;
  // Null means that both the servers and the reader are running.
  static inline const char* failedToStart_ = nullptr;
  QProcess program_;
  TempConfigHome home;
  TempFolder files;
  TempFolder runtime;
  QString music;
  QStringList settings;
  QString application;
  AccessibleNode tree;
};

// Roles a screen reader speaks as controls or windows; fillers and panes only hold them.
bool isNamedRole(const QString& role) {
  static const QStringList kContainers = {u"filler"_s, u"application"_s, u"separator"_s, u"panel"_s,
                                          u"scroll pane"_s};
  return !kContainers.contains(role);
}

// What a reader meets once it is opened or has grown: a menu, a drop-down list, the scroll
// bars of a longer text.
bool showsOnDemand(const QString& role) {
  return role == u"popup menu"_s || role == u"list"_s || role == u"scroll bar"_s;
}

// The modal dialogs are read in their own tests (tests/options).
TEST_F(ScreenReader, EveryWindowNamesEveryControlAndShowsItsValues) {
  ASSERT_NO_FATAL_FAILURE(startWithTheFirstTrack());
  for (const AccessibleNode* node : tree.all()) {
    // A hidden button is passed over, but a closed popup menu is still checked, as it must have
    // its name by the time it opens.
    if (!isNamedRole(node->role) || !(node->showing || showsOnDemand(node->role))) continue;
    EXPECT_FALSE(node->name.trimmed().isEmpty())
        << node->role.toStdString() << " " << node->path.toStdString();
    // A description equal to the name would make a reader say the same words twice.
    EXPECT_NE(node->description, node->name) << node->name.toStdString();
  }
  const AccessibleNode* volume = tree.find(u"frame"_s, u"Volume"_s);
  const AccessibleNode* volumeBar = volume->find(u"scroll bar"_s, u"ボリューム"_s);
  ASSERT_NE(volumeBar, nullptr);
  ASSERT_TRUE(volumeBar->value.has_value());
  // Compared with the bar's own value, as this test does not set the sink's volume beforehand.
  EXPECT_EQ(volume->name, u"Volume "_s + QString::number(*volumeBar->value));
  const AccessibleNode* position = tree.find(u"scroll bar"_s, u"再生位置"_s);
  ASSERT_NE(position, nullptr);
  // The elapsed seconds depend on when the tree was read, so only the length is fixed: "0:07/0:20"
  // matches.
  EXPECT_TRUE(QRegularExpression(u"^0:\\d+/0:20$"_s).match(position->description).hasMatch())
      << position->description.toStdString();
  EXPECT_NE(tree.find(u"graphic"_s, u"曲の画像 夜.jpg"_s), nullptr);
  EXPECT_NE(tree.find(u"combo box"_s, u"ドライブ"_s), nullptr);
  EXPECT_NE(tree.find(u"column header"_s, u"フォルダー"_s), nullptr);
}

// The popup comes up again at a track change, and a screen reader reads a notification
// when it shows (Qt tells of no tool-tip window that shows).
TEST_F(ScreenReader, ATrackChangeShowsThePopupWithTheNewNameAndSaysTheTime) {
  ASSERT_NO_FATAL_FAILURE(startWithTheFirstTrack(1));
  const AccessibleNode* popup = tree.find(u"notification"_s, u"再生を始めた曲"_s);
  const AccessibleNode* popupLabel = popup->find(u"label"_s, QString());
  const AccessibleNode* timeLabel = tree.find(u"label"_s, u"再生時間"_s);
  ASSERT_NE(timeLabel, nullptr);
  // The detail of a showing event is 1 when the window appears and 0 when it goes.
  const auto popupShowing = [&](int showing) {
    return std::any_of(reader_->events().cbegin(), reader_->events().cend(),
                       [&](const AccessibleEvent& event) {
                         return event.path == popup->path && event.kind == u"StateChanged:showing" &&
                                event.detail == showing;
                       });
  };
  ASSERT_TRUE(pumpUntil([&] { return popupShowing(0); }, kWaitMs)) << "the popup did not go after its second";
  // Without this, the event of the popup's first appearance could pass for the one expected after
  // Next.
  reader_->forgetEvents();
  // The next track, as the media keys ask for it.
  QDBusConnection mediaKeys = servers_->bus.otherClient(u"media-keys"_s);
  QDBusInterface(u"org.mpris.MediaPlayer2.sonelka"_s, u"/org/mpris/MediaPlayer2"_s,
                 u"org.mpris.MediaPlayer2.Player"_s, mediaKeys)
      .call(u"Next"_s);
  EXPECT_TRUE(pumpUntil([&] { return popupShowing(1); }, kWaitMs));
  EXPECT_TRUE(announced(popupLabel, u"朝"_s));
  // Only a name change from here on counts. The prefix "0:0" takes in 0:00 to 0:09, so the test
  // need not hit one exact second.
  reader_->forgetEvents();
  EXPECT_TRUE(announced(timeLabel, u"再生時間 0:0"_s));
}

// The bar's top is loud; a listener hears, and sets, the loudness.
TEST_F(ScreenReader, TheVolumeBarReadsAndSetsTheLoudness) {
  // Set before the start, so the program has to take 70 from the sink and not from a value of its
  // own.
  servers_->sound.pactl({u"set-sink-volume"_s, u"@DEFAULT_SINK@"_s, u"70%"_s});
  // The space before the number keeps 170% from passing as 70%.
  ASSERT_TRUE(sinkVolume().contains(u" 70%"_s)) << sinkVolume().toStdString();
  ASSERT_NO_FATAL_FAILURE(startWithTheFirstTrack());
  const AccessibleNode* volume = tree.find(u"frame"_s, u"Volume"_s);
  const AccessibleNode* volumeBar = volume->find(u"scroll bar"_s, u"ボリューム"_s);
  ASSERT_NE(volumeBar, nullptr);
  // Loudness, not the distance from the top: on a bar from 0 to 100 that distance would be 30.
  EXPECT_EQ(valueOf(volumeBar), 70);
  EXPECT_EQ(volume->name, u"Volume 70"_s);
  EXPECT_EQ(valueOf(volumeBar, u"MinimumValue"_s), 0);
  EXPECT_EQ(valueOf(volumeBar, u"MaximumValue"_s), 100);
  // Properties.Set takes its value as a variant, and CurrentValue is a double, hence 25.0 in a
  // QDBusVariant. The result is then checked at the sink itself, not only in the bar.
  reader_->call(application, volumeBar->path, u"org.freedesktop.DBus.Properties"_s, u"Set"_s,
                {u"org.a11y.atspi.Value"_s, u"CurrentValue"_s, QVariant::fromValue(QDBusVariant(25.0))});
  EXPECT_TRUE(pumpUntil([&] { return sinkVolume().contains(u" 25%"_s); }, kWaitMs))
      << sinkVolume().toStdString();
  EXPECT_TRUE(announced(volume, u"Volume 25"_s));
}

// The position bar reads the place in seconds, with the time as its description, and
// keeps quiet while it follows the playing track; a place a listener sets is heard.
TEST_F(ScreenReader, ThePositionBarReadsSecondsAndKeepsQuietWhileItFollowsThePlay) {
  ASSERT_NO_FATAL_FAILURE(startWithTheFirstTrack());
  const AccessibleNode* position = tree.find(u"scroll bar"_s, u"再生位置"_s);
  ASSERT_NE(position, nullptr);
  // The bar gets the focus because value changes of the focused control are what a reader speaks.
  // Events caused by the start and the focus are dropped before the quiet time begins.
  reader_->call(application, position->path, u"org.a11y.atspi.Component"_s, u"GrabFocus"_s);
  reader_->forgetEvents();
  // Two and a half seconds hold at least two changes of the second, so a bar that announced each
  // of them would be caught.
  pumpFor(2500);
  EXPECT_FALSE(saidOf(position, u"PropertyChange:accessible-value"_s));
  EXPECT_FALSE(saidOf(position, u"PropertyChange:accessible-description"_s));
  // Read twice, a second may pass between the two.
  double seconds = 0;
  QString time;
  EXPECT_TRUE(pumpUntil(
      [&] {
        seconds = valueOf(position);
        time = property(position, u"org.a11y.atspi.Accessible"_s, u"Description"_s).toString();
        // The seconds are padded to two digits: 7.4 gives "0:07/0:20". When the second changes
        // between the two calls they disagree, and the next round reads both again.
        return time == u"0:%1/0:20"_s.arg(static_cast<int>(seconds), 2, 10, QChar(u'0'));
      },
      kWaitMs))
      << time.toStdString() << " at " << seconds;
  EXPECT_GE(seconds, 1);
  EXPECT_EQ(valueOf(position, u"MinimumValue"_s), 0);
  EXPECT_EQ(valueOf(position, u"MaximumValue"_s), 20);

  reader_->call(application, position->path, u"org.freedesktop.DBus.Properties"_s, u"Set"_s,
                {u"org.a11y.atspi.Value"_s, u"CurrentValue"_s, QVariant::fromValue(QDBusVariant(12.0))});
  EXPECT_TRUE(pumpUntil([&] { return saidOf(position, u"PropertyChange:accessible-value"_s); }, kWaitMs));
  EXPECT_TRUE(pumpUntil(
      [&] {
        // The track plays on from 12, so any time from 0:10 to 0:19 is accepted, and the value
        // below need only be 12 or more.
        return property(position, u"org.a11y.atspi.Accessible"_s, u"Description"_s)
            .toString()
            .startsWith(u"0:1"_s);
      },
      kWaitMs));
  EXPECT_GE(valueOf(position), 12);
}

TEST_F(ScreenReader, TheVolumeAndAnEditSayTheirNewCaptions) {
  ASSERT_NO_FATAL_FAILURE(startWithTheFirstTrack());
  const AccessibleNode* volume = tree.find(u"frame"_s, u"Volume"_s);
  ASSERT_NE(volume, nullptr);
  const AccessibleNode* volumeBar = volume->find(u"scroll bar"_s, u"ボリューム"_s);
  ASSERT_NE(volumeBar, nullptr);
  reader_->call(application, volumeBar->path, u"org.freedesktop.DBus.Properties"_s, u"Set"_s,
                {u"org.a11y.atspi.Value"_s, u"CurrentValue"_s, QVariant::fromValue(QDBusVariant(40.0))});
  // On a failure a fresh reading is printed without being stored in tree, which keeps volume and
  // the nodes found below valid.
  EXPECT_TRUE(announced(volume, u"Volume 40"_s)) << describe(reader_->read(application)).toStdString();

  const AccessibleNode* textWindow = tree.find(u"frame"_s, u"夜.txt"_s);
  const AccessibleNode* text = textWindow->find(u"text"_s, u"曲のテキスト"_s);
  ASSERT_NE(text, nullptr);
  // Position 0, the text, and its length in characters: 1 for あ, though it takes three bytes in
  // UTF-8.
  reader_->call(application, text->path, u"org.a11y.atspi.EditableText"_s, u"InsertText"_s, {0, u"あ"_s, 1});
  EXPECT_TRUE(announced(textWindow, u"夜.txt :#Modify#:"_s))
      << describe(reader_->read(application)).toStdString();
}

}  // namespace
}  // namespace sonelka::testing
