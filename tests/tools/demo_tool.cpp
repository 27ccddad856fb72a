// Helps scripts/screenshots: makes the demo folder (tones, a Japanese text, a picture) and
// grabs a window of the X display into a PNG file.
//   sonelka_demo_tool folder DIR
//   sonelka_demo_tool grab WINDOW-ID FILE.png
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "support/wave_fixtures.h"

namespace {

using sonelka::testing::ToneSpec;
using sonelka::testing::writeTone;

// Written byte for byte, since the file is opened without text translation; the CR LF line ends
// stay as they are here.
const char kLyrics[] =
    "夜明けの歌\r\n"
    "\r\n"
    "まだ暗い空に　ひとつ星が残る\r\n"
    "窓をあければ　遠くで鳥がなく\r\n"
    "\r\n"
    "きのうの歌を　もう一度うたおう\r\n"
    "朝の光が　この部屋に届くまで\r\n";

// A dawn sky over hills, drawn here so the demo needs no picture of anyone else's.
QImage dawnPicture() {
  QImage image(640, 420, QImage::Format_RGB32);
  QPainter painter(&image);
  // The gradient ends at y 300; below that the fill goes on in its last colour.
  QLinearGradient sky(0, 0, 0, 300);
  sky.setColorAt(0, QColor(0x1f, 0x27, 0x60));
  sky.setColorAt(0.6, QColor(0xe8, 0x8a, 0x5a));
  sky.setColorAt(1, QColor(0xff, 0xd8, 0x8a));
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xff, 0xf1, 0xb0));
  painter.drawEllipse(QPointF(430, 300), 60, 60);
  painter.setBrush(QColor(0x3f, 0x5f, 0x4a));
  // Both hills are ellipses reaching below the picture's 420 rows (280 + 300 = 580), so only their
  // tops show. They are painted after the sun because they cover its lower part.
  painter.drawEllipse(QRectF(-120, 280, 560, 300));
  painter.setBrush(QColor(0x2c, 0x47, 0x38));
  painter.drawEllipse(QRectF(260, 300, 600, 300));
  return image;
}

int makeFolder(const QString& folder) {
  // mkpath also succeeds when the folder is already there, so the tool can run again on the same
  // one.
  if (!QDir().mkpath(folder)) return EXIT_FAILURE;
  const struct {
    const char* name;
    double frequency;
  } tones[] = {{"夜明けの歌.wav", 440.0}, {"海辺にて.wav", 523.25}, {"Rain Song.wav", 392.0}};
  for (const auto& tone : tones) {
    ToneSpec spec;
    // 30 s at ToneSpec's default rate of 44100; encoding, container and channels keep their
    // defaults too.
    spec.frames = 44100 * 30;
    spec.frequency = tone.frequency;
    spec.amplitude = 0.2;
    if (!writeTone(folder + u'/' + QString::fromUtf8(tone.name), spec)) return EXIT_FAILURE;
  }
  // The text and the picture take the first tone's base name, differing only in the extension.
  QFile lyrics(folder + QStringLiteral("/夜明けの歌.txt"));
  if (!lyrics.open(QIODevice::WriteOnly) || lyrics.write(kLyrics) < 0) return EXIT_FAILURE;
  return dawnPicture().save(folder + QStringLiteral("/夜明けの歌.jpg"), "JPG", 90) ? EXIT_SUCCESS
                                                                                   : EXIT_FAILURE;
}

int grab(const QString& windowId, const QString& file) {
  bool ok = false;
  // Base 0 goes by the prefix, so 0x1e00007 and 31457287 name the same window. Text that is no
  // number clears ok.
  const WId id = windowId.toULongLong(&ok, 0);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!ok || screen == nullptr) return EXIT_FAILURE;
  const QPixmap shot = screen->grabWindow(id);
  return !shot.isNull() && shot.save(file, "PNG") ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
  // Must exist before the screen and pixmap calls in grab(). It also takes Qt's own options out of
  // the argument list, so the counts below see only the tool's words.
  QGuiApplication application(argc, argv);
  const QStringList arguments = QGuiApplication::arguments();
  if (arguments.size() == 3 && arguments[1] == u"folder") return makeFolder(arguments[2]);
  if (arguments.size() == 4 && arguments[1] == u"grab") return grab(arguments[2], arguments[3]);
  std::fputs("usage: sonelka_demo_tool folder DIR | grab WINDOW-ID FILE.png\n", stderr);
  return EXIT_FAILURE;
}
