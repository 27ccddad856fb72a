// The program on screens of 125 %, 150 % and 200 %, by its own QT_SCALE_FACTOR and by the
// desktop's Xft.dpi: every window and control keeps its 1x place and size in logical
// pixels, and so covers its 1x area times the factor in the screen's own pixels.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <memory>

#include "support/accessibility_bus.h"
#include "support/pulse_server.h"
#include "support/pump.h"
#include "support/qt_printers.h"
#include "support/session_bus.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"
#include "support/x_display.h"
#include "support/x_input.h"

namespace sonelka::testing {
namespace {

using namespace Qt::StringLiterals;
constexpr int kWaitMs = 15000;
const QSize kLogicalScreen(1280, 1024);

struct Scale {
  const char* name;
  const char* scaleFactor;  // QT_SCALE_FACTOR, or nullptr
  int dpi;                  // Xft.dpi, or 0
  double factor;
};

void PrintTo(const Scale& scale, std::ostream* out) { *out << scale.name; }

// One showing control or window: where it is inside its window, in logical pixels.
struct Shown {
  QString window;
  QString role;
  QRect place;
};

struct Screenful {
  QList<Shown> controls;
  QHash<QString, QSize> windowPixels;   // each window's size in the screen's own pixels
  QHash<QString, QPoint> windowPlaces;  // each window's top left in logical pixels
  QHash<QString, QRect> windowFrames;   // each window with its frame, in the screen's own pixels
  QSize screen;                         // in the screen's own pixels
  QString tree;
};

// A name that stays the same from one start to the next.
QString steadyName(const AccessibleNode& window) {
  return window.name.startsWith(u"Volume"_s) ? u"Volume"_s : window.name;
}

// The showing nodes under node, through showing nodes only (the rows of a closed drop-down
// list call themselves showing).
void collectShown(const AccessibleNode& window, const AccessibleNode& node, QList<Shown>& found) {
  if (!node.showing) return;
  found.append({steadyName(window), node.role, node.extents.translated(-window.extents.topLeft())});
  for (const AccessibleNode& child : node.children) collectShown(window, child, found);
}

class ScreenScale : public ::testing::TestWithParam<Scale> {
 protected:
  static void SetUpTestSuite() {
    sound_ = std::make_unique<PulseServer>();
    if (!sound_->start()) soundFailed_ = true;
  }
  static void TearDownTestSuite() { sound_.reset(); }

  void SetUp() override {
    ASSERT_FALSE(soundFailed_) << "the sound server did not start";
    ASSERT_TRUE(
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    music = files.makeFolder(u"music"_s);
    ToneSpec tone;
    tone.frames = 44100 * 5;
    ASSERT_TRUE(writeTone(files.file(u"music/夜.wav"_s), tone));
    files.write(u"music/夜.txt"_s, "夜の歌\r\n");
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(files.file(u"music/夜.jpg"_s), "JPG"));
    // Every window shown, each in a place of its own on a 1280 x 1024 screen.
    const QStringList lines = {
        u"[OPTIONS]"_s,         u"Directry="_s + music, u"DirList.Show=-1"_s,    u"DirInput.Show=-1"_s,
        u"TxtList.Show=-1"_s,   u"GrpDsp.Show=-1"_s,    u"VolumeUse=-1"_s,       u"VolumeAuto=True"_s,
        u"frmWave.Top=300"_s,   u"frmWave.Left=300"_s,  u"DirList.Top=1800"_s,   u"DirList.Left=300"_s,
        u"DirInput.Top=5100"_s, u"DirInput.Left=300"_s, u"TxtList.Top=300"_s,    u"TxtList.Left=7800"_s,
        u"Graphic.Top=4500"_s,  u"Graphic.Left=7800"_s, u"frmVolCtrl.Top=300"_s, u"frmVolCtrl.Left=16000"_s};
    home.root().write(u"config/tavur/sonelka/SONELKA.INI"_s, (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8());
  }

  // Starts the program on a screen of scale (1280 x 1024 logical pixels unless screen
  // says how many of its own it has), reads every window and control, ends it.
  Screenful measure(const Scale& scale, QSize screen = QSize()) {
    Screenful seen;
    XDisplay display;
    SessionBus bus;
    AccessibilityBus reader;
    if (screen.isEmpty()) {
      screen = QSize(static_cast<int>(std::lround(kLogicalScreen.width() * scale.factor)),
                     static_cast<int>(std::lround(kLogicalScreen.height() * scale.factor)));
    }
    seen.screen = screen;
    if (!display.start(screen, scale.dpi) || !bus.start() || !reader.start(bus.address())) {
      ADD_FAILURE() << "the X server, the session bus or the accessibility bus did not start";
      return seen;
    }
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    environment.remove(u"QT_ACCESSIBILITY"_s);
    environment.remove(u"QT_SCALE_FACTOR"_s);
    if (scale.scaleFactor != nullptr)
      environment.insert(u"QT_SCALE_FACTOR"_s, QString::fromLatin1(scale.scaleFactor));
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(SONELKA_EXECUTABLE), {music + u"/夜.wav"_s});
    const QString application =
        program.waitForStarted(kWaitMs) ? reader.applicationOf(program.processId(), kWaitMs) : QString();
    AccessibleNode tree;
    // Six windows, each drawn at its place (the window manager has placed the last).
    const auto windowsShown = [&] {
      tree = reader.read(application);
      int shown = 0;
      for (const AccessibleNode& window : tree.children) shown += window.showing ? 1 : 0;
      return shown >= 6;
    };
    if (application.isEmpty() || !pumpUntil(windowsShown, kWaitMs)) {
      ADD_FAILURE() << "the program's windows did not appear\n" << describe(tree).toStdString();
    }
    pumpFor(500);
    tree = reader.read(application);
    seen.tree = describe(tree);
    for (const AccessibleNode& window : tree.children) {
      if (!window.showing) continue;
      collectShown(window, window, seen.controls);
      seen.windowPixels.insert(steadyName(window), window.extents.size());
      seen.windowPlaces.insert(steadyName(window), window.extents.topLeft());
    }
    // The windows' own sizes in the screen's pixels, as the X server has them.
    QProcess clients;
    clients.start(u"xprop"_s, {u"-root"_s, u"_NET_CLIENT_LIST"_s});
    clients.waitForFinished(kWaitMs);
    const QString list = QString::fromLatin1(clients.readAllStandardOutput()).section(u'#', 1);
    for (const QString& id : list.split(u',', Qt::SkipEmptyParts)) {
      const QString title = XInput::titleOf(id.trimmed());
      QProcess info;
      info.start(u"xwininfo"_s, {u"-id"_s, id.trimmed()});
      info.waitForFinished(kWaitMs);
      const QString text = QString::fromLatin1(info.readAllStandardOutput());
      const auto number = [&](const QString& field) {
        return QRegularExpression(field + u":\\s*(\\d+)"_s).match(text).captured(1).toInt();
      };
      const QString key =
          title.startsWith(u"Volume"_s) || QRegularExpression(u"^\\d+$"_s).match(title).hasMatch()
              ? u"Volume"_s
              : title;
      if (!seen.windowPixels.contains(key)) continue;
      seen.windowPixels[key] = QSize(number(u"Width"_s), number(u"Height"_s));
      QProcess frame;
      frame.start(u"xprop"_s, {u"-id"_s, id.trimmed(), u"_NET_FRAME_EXTENTS"_s});
      frame.waitForFinished(kWaitMs);
      // Left, right, top, bottom.
      const QStringList extents =
          QString::fromLatin1(frame.readAllStandardOutput()).section(u'=', 1).split(u',');
      const QRect window(number(u"Absolute upper-left X"_s), number(u"Absolute upper-left Y"_s),
                         number(u"Width"_s), number(u"Height"_s));
      seen.windowFrames[key] = extents.size() == 4 ? window.adjusted(-extents[0].toInt(), -extents[2].toInt(),
                                                                     extents[1].toInt(), extents[3].toInt())
                                                   : window;
    }
    program.kill();
    program.waitForFinished(kWaitMs);
    return seen;
  }

  static inline std::unique_ptr<PulseServer> sound_;
  static inline bool soundFailed_ = false;
  TempConfigHome home;
  TempFolder files;
  TempFolder runtime;
  QString music;
};

TEST_P(ScreenScale, EveryWindowIsItsOneTimesLayoutAtTheFactor) {
  const Screenful once = measure({"1x", nullptr, 0, 1.0});
  const Screenful scaled = measure(GetParam());
  SCOPED_TRACE("at 1x:\n" + once.tree.toStdString() + "\nscaled:\n" + scaled.tree.toStdString());
  ASSERT_EQ(scaled.controls.size(), once.controls.size());
  ASSERT_GT(once.controls.size(), 20);
  for (qsizetype i = 0; i < once.controls.size(); ++i) {
    const Shown& before = once.controls[i];
    const Shown& after = scaled.controls[i];
    SCOPED_TRACE((before.window + u' ' + before.role).toStdString());
    ASSERT_EQ(after.window, before.window);
    ASSERT_EQ(after.role, before.role);
    // Logical pixels are whole: a place may differ by one where a twip value rounds.
    EXPECT_LE(std::abs(after.place.x() - before.place.x()), 1);
    EXPECT_LE(std::abs(after.place.y() - before.place.y()), 1);
    EXPECT_LE(std::abs(after.place.width() - before.place.width()), 1);
    EXPECT_LE(std::abs(after.place.height() - before.place.height()), 1);
  }
  ASSERT_EQ(scaled.windowPixels.keys().size(), 6)
      << QStringList(scaled.windowPixels.keys()).join(u", "_s).toStdString();
  for (auto window = once.windowPixels.cbegin(); window != once.windowPixels.cend(); ++window) {
    SCOPED_TRACE(window.key().toStdString());
    const QSize pixels = scaled.windowPixels.value(window.key());
    EXPECT_LE(std::abs(pixels.width() - window.value().width() * GetParam().factor), 2.0);
    EXPECT_LE(std::abs(pixels.height() - window.value().height() * GetParam().factor), 2.0);
  }
}

// Places saved on a screen of 1280 x 1024 logical pixels, read when the same screen runs at
// 200 % and has 640 x 512: what lies beyond the smaller screen is refused, and every
// window starts on it.
TEST_F(ScreenScale, PlacesFromALargerScreenStartOnTheSmallerOne) {
  const Screenful seen = measure({"200 %", "2", 0, 2.0}, QSize(1280, 1024));
  SCOPED_TRACE(seen.tree.toStdString());
  ASSERT_EQ(seen.windowPlaces.size(), 6);
  for (auto window = seen.windowPlaces.cbegin(); window != seen.windowPlaces.cend(); ++window) {
    SCOPED_TRACE(window.key().toStdString());
    EXPECT_GE(window.value().x(), 0);
    EXPECT_GE(window.value().y(), 0);
    EXPECT_LT(window.value().x(), 640);
    EXPECT_LT(window.value().y(), 512);
  }
}

// A picture larger than the room right of and below its window: the window, frame and all,
// fills the room to the screen's edges at every factor, and no pixel of it lies past them.
TEST_P(ScreenScale, APictureLargerThanItsRoomFillsItToTheScreensEdges) {
  QImage picture(1600, 1400, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  ASSERT_TRUE(picture.save(files.file(u"music/夜.jpg"_s), "JPG"));
  // The factor's own screen, and one whose pixels are no whole number of logical ones.
  for (const QSize screen : {QSize(), QSize(1280, 1024)}) {
    const Screenful seen = measure(GetParam(), screen);
    SCOPED_TRACE(seen.tree.toStdString());
    const QRect frame = seen.windowFrames.value(u"夜.jpg"_s);
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_LE(frame.right(), seen.screen.width() - 1);
    EXPECT_LE(frame.bottom(), seen.screen.height() - 1);
    // Short of the edges by less than a logical pixel, and a frame's width rounded up.
    EXPECT_GE(frame.right(), seen.screen.width() - 1 - 2 * GetParam().factor);
    EXPECT_GE(frame.bottom(), seen.screen.height() - 1 - 2 * GetParam().factor);
  }
}

// The popup kept up at the top centre of a screen of 1280 x 1024 pixels, where at 200 %
// the player's buttons and time are: it keeps clear of them at every factor.
TEST_P(ScreenScale, ThePopupKeepsClearOfThePlayersButtonsAndTime) {
  const QByteArray settings = readAll(home.settingsFile());
  home.root().write(u"config/tavur/sonelka/SONELKA.INI"_s,
                    settings +
                        "PopupWaveStart=True\r\nPopupWaveStart_Sec=0\r\n"
                        "PopupWaveStart_Pos=OPT_PopupWaveStart_Pos_CenterTop\r\n");
  const Screenful seen = measure(GetParam(), QSize(1280, 1024));
  SCOPED_TRACE(seen.tree.toStdString());
  QRect popup;
  QRect player;
  for (const Shown& shown : seen.controls) {
    if (shown.role == u"notification"_s)
      popup = QRect(seen.windowPlaces.value(shown.window), shown.place.size());
    if (shown.window == u"夜.wav"_s && shown.role == u"frame"_s)
      player = QRect(seen.windowPlaces.value(shown.window), shown.place.size());
  }
  ASSERT_FALSE(popup.isEmpty());
  ASSERT_FALSE(player.isEmpty());
  EXPECT_FALSE(popup.intersects(player))
      << popup.x() << "," << popup.y() << " " << player.x() << "," << player.y();
}

INSTANTIATE_TEST_SUITE_P(
    Factors, ScreenScale,
    ::testing::Values(Scale{"ScaleFactor125", "1.25", 0, 1.25}, Scale{"ScaleFactor150", "1.5", 0, 1.5},
                      Scale{"ScaleFactor200", "2", 0, 2.0}, Scale{"XftDpi120", nullptr, 120, 1.25},
                      Scale{"XftDpi144", nullptr, 144, 1.5}, Scale{"XftDpi192", nullptr, 192, 2.0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace sonelka::testing
