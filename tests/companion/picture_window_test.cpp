/*
 * Runs the picture window on pictures encoded in memory and checks what it shows, how it is sized
 * and dragged, and which settings it writes. A folder with a track and a picture is set up, the
 * program is started on it, and the result is read from the window, its Picture1 label, the cursor
 * shape and CurrentImagePath. Pictures meant to overflow take their size from the screen's
 * metrics, so they do so on whatever screen the tests run. PictureFolder starts the program in its
 * constructor, while a plain CompanionFolder needs start() first. A drag takes a press, a first
 * move that sets the grab point, and then the moves that shift the picture.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>

#include "companion/companion_fixture.h"
#include "platform/toolkit/screen_metrics.h"
#include "playback/player.h"
#include "support/picture_builder.h"

using namespace Qt::StringLiterals;

namespace sonelka {
namespace {

using testing::CompanionFolder;

// Encodes a single-coloured image in memory. A transformation leaves the pixels as they are and
// goes into the file as metadata, so a 300 by 200 JPEG with a quarter turn still stores 300 by 200
// pixels and has to be shown as 200 by 300.
QByteArray encodedImage(
    int width, int height, const char* format,
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setTransformation(transformation);
  // A fatal ASSERT needs a function that returns void. After a failed write this one still
  // returns, with whatever bytes the writer left.
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return bytes;
}

// A picture window showing a picture of the given size in pixels.
struct PictureFolder : CompanionFolder {
  // Starting here lets a test look at the window as soon as the object exists.
  PictureFolder(int width, int height, const QStringList& settings = {})
      : CompanionFolder({{u"Song.wav"_s, {}}, {u"Song.jpg"_s, encodedImage(width, height, "jpeg")}},
                        settings) {
    start();
  }
  QLabel& box() { return *picture().Picture1; }
  // Sends a mouse event to the picture at a point of the window.
  void mouse(QEvent::Type type, QPoint inWindow, Qt::MouseButtons held) {
    // The event needs the label's own coordinates, and the label moves during a drag. With the
    // label at (-50, -40), the window point (250, 260) is (300, 300) in the label.
    const QPointF local = inWindow - box().pos();
    // Qt gives a move no button of its own; the buttons that are down go in separately through
    // held, and only they tell a drag from a hover.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, box().mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(&box(), &event);
  }
  void press(QPoint at) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton); }
  void moveTo(QPoint at) { mouse(QEvent::MouseMove, at, Qt::LeftButton); }
  // For a release, held lists the buttons still down after it, so it is empty here.
  void release(QPoint at) { mouse(QEvent::MouseButtonRelease, at, Qt::NoButton); }
  Qt::CursorShape pointer() { return picture().cursor().shape(); }
};

QSize screenPixels() {
  const platform::ScreenMetrics screen = platform::primaryScreenMetrics();
  return {platform::twipsToPixelsX(screen.widthTwips), platform::twipsToPixelsY(screen.heightTwips)};
}

TEST(PictureWindow, ASmallPictureShrinksTheWindowAndCannotBeDragged) {
  PictureFolder music(200, 100);
  ASSERT_TRUE(music.picture().isVisible());
  EXPECT_EQ(music.picture().windowTitle(), u"Song.jpg"_s);
  EXPECT_EQ(music.box().size(), QSize(200, 100));
  EXPECT_EQ(music.picture().size(), QSize(200, 100));
  EXPECT_EQ(music.pointer(), Qt::ArrowCursor);

  // Nothing of the picture is hidden on either axis, and the press alone must already say so.
  music.press({50, 50});
  EXPECT_EQ(music.pointer(), Qt::ForbiddenCursor);
  music.moveTo({40, 40});
  // The first move after a press only sets the grab point, so it takes this second one to show
  // that the picture stays where it is.
  music.moveTo({10, 10});
  EXPECT_EQ(music.box().pos(), QPoint(0, 0));
  music.release({10, 10});
  EXPECT_EQ(music.pointer(), Qt::CrossCursor);
}

TEST(PictureWindow, ALargePictureFillsTheScreenFromTheWindowsPlaceAndDragsToItsEdges) {
  const QSize screen = screenPixels();
  // 200 and 300 pixels more than the screen leave part of the picture hidden on both axes.
  const QSize picture(screen.width() + 200, screen.height() + 300);
  PictureFolder music(picture.width(), picture.height());
  // The window starts at left 0, top 1500 twips (100 pixels at 96 DPI); its frame, which
  // the offscreen screen draws too, reaches the screen's right and bottom edges.
  const QRect frame = music.picture().frameGeometry();
  // Equal rectangles would mean that no frame is drawn, and the edge checks below would then say
  // nothing about the frame.
  ASSERT_NE(frame, music.picture().geometry());
  EXPECT_EQ(frame.left(), 0);
  // QRect::right() is left + width - 1, and bottom() likewise, hence the screen's size less one.
  EXPECT_EQ(frame.right(), screen.width() - 1);
  EXPECT_EQ(frame.bottom(), screen.height() - 1);

  music.press({300, 300});
  EXPECT_EQ(music.pointer(), Qt::SizeAllCursor);
  music.moveTo({300, 300});  // the grab point
  EXPECT_EQ(music.box().pos(), QPoint(0, 0));
  // The picture follows the distance from the grab point: 250 - 300 = -50 and 260 - 300 = -40.
  music.moveTo({250, 260});
  EXPECT_EQ(music.box().pos(), QPoint(-50, -40));

  // Far up and left: the right edge exactly, the bottom edge with 200 twips to spare.
  music.moveTo({-5000, -5000});
  // At 96 DPI a pixel is 15 twips, so this is about 13 pixels. Only the vertical limit has it.
  const int spare = platform::twipsToPixelsY(200);
  EXPECT_EQ(music.box().x(), -(picture.width() - music.picture().width()));
  EXPECT_EQ(music.box().y(), -(picture.height() - music.picture().height() + spare));

  // Far right and down: back to the picture's top-left corner, no further.
  music.moveTo({9000, 9000});
  EXPECT_EQ(music.box().pos(), QPoint(0, 0));
}

TEST(PictureWindow, ANewPressTakesANewGrabPoint) {
  const QSize screen = screenPixels();
  PictureFolder music(screen.width() + 400, 100);
  music.press({100, 50});
  music.moveTo({100, 50});
  music.moveTo({60, 50});
  // 60 - 100 = -40. It is asserted because the second drag starts from this offset.
  ASSERT_EQ(music.box().x(), -40);
  music.release({60, 50});
  EXPECT_EQ(music.pointer(), Qt::CrossCursor);

  // Pressed away from the first grab point on purpose. Were that one kept, the move to 200 would
  // carry the picture right, back to its left edge, instead of leaving it at -40.
  music.press({200, 50});
  EXPECT_EQ(music.pointer(), Qt::SizeHorCursor);
  music.moveTo({200, 50});  // a fresh grab point: nothing moves
  EXPECT_EQ(music.box().x(), -40);
  music.moveTo({190, 50});
  // The new drag adds to the old offset: -40 + (190 - 200) = -50.
  EXPECT_EQ(music.box().x(), -50);
}

TEST(PictureWindow, PressPointerTellsTheDirectionsThePictureCanMove) {
  const QSize screen = screenPixels();
  // An axis 50 pixels larger than the screen overflows it, and the pointer must name just the axes
  // that do.
  const struct {
    const char* name;
    QSize picture;
    Qt::CursorShape pointer;
  } cases[] = {
      {"wider and taller", {screen.width() + 50, screen.height() + 50}, Qt::SizeAllCursor},
      {"only wider", {screen.width() + 50, 200}, Qt::SizeHorCursor},
      {"only taller", {200, screen.height() + 50}, Qt::SizeVerCursor},
      {"fits", {200, 200}, Qt::ForbiddenCursor},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // A new program for each row, so no pointer set by an earlier press carries over.
    PictureFolder music(row.picture.width(), row.picture.height());
    EXPECT_EQ(music.pointer(), Qt::ArrowCursor);
    music.press({20, 20});
    EXPECT_EQ(music.pointer(), row.pointer);
  }
}

TEST(PictureWindow, AWindowWidenedBeyondThePictureSnapsBack) {
  PictureFolder music(300, 200);
  music.picture().resize(500, 400);
  EXPECT_EQ(music.picture().size(), QSize(300, 200));
  // Smaller than the picture is allowed.
  music.picture().resize(250, 150);
  EXPECT_EQ(music.picture().size(), QSize(250, 150));
}

TEST(PictureWindow, ACameraPictureIsShownUpright) {
  const QByteArray stored = encodedImage(300, 200, "jpeg");
  // Both rows store 300 by 200 pixels and a quarter turn. The first gets its EXIF data from Qt's
  // writer, the second from a block put in by hand, so both byte orders and both places in the
  // file are read.
  const struct {
    const char* name;
    QByteArray jpeg;
  } cases[] = {
      {"big-endian EXIF first", encodedImage(300, 200, "jpeg", QImageIOHandler::TransformationRotate90)},
      {"little-endian EXIF after JFIF", testing::withApp1(stored, testing::exifBlock(true, 6, 9), true)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.JPG"_s, row.jpeg}});
    music.start();
    EXPECT_EQ(music.picture().Picture1->size(), QSize(200, 300));
  }
}

TEST(PictureWindow, TheFormatComesFromTheContent) {
  // The last member holds one value per pixel: 3 x 2 = 6.
  testing::BitmapSpec masked{
      56, 3, 2, 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00, 0}, std::vector<std::uint32_t>(6, 0xFF000000)};
  // Both rows are bitmaps in a file called Song.jpg, so choosing the decoder by the extension
  // would fail them.
  const struct {
    const char* name;
    QByteArray bytes;
    QSize size;
  } cases[] = {
      {"a bitmap named .jpg", encodedImage(260, 180, "bmp"), {260, 180}},
      {"a 32-bit bitmap with a 56-byte header and bit masks", testing::bitmapFile(masked), {3, 2}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.jpg"_s, row.bytes}});
    music.start();
    EXPECT_EQ(music.picture().windowTitle(), u"Song.jpg"_s);
    EXPECT_EQ(music.picture().Picture1->size(), row.size);
  }
}

TEST(PictureWindow, APictureThatCannotBeShownLeavesAnEmptyBoxAndTheCaptionSaysWhy) {
  testing::BitmapSpec palette;
  palette.bitsPerPixel = 8;
  palette.compression = 0;
  // The first 40 bytes of a JPEG still show what it is but cannot be decoded. That is why the
  // second row's caption speaks of damage, while the PNG, whole but of another kind, gets the same
  // words as plain text.
  const struct {
    const char* name;
    QByteArray bytes;
    QString caption;
  } cases[] = {
      {"not a picture", "plain words, not a JPEG",
       u"Song.JPG（表示できません：JPEG でもビットマップでもありません）"_s},
      {"damaged JPEG", encodedImage(64, 64, "jpeg").left(40),
       u"Song.JPG（表示できません：画像が壊れています）"_s},
      {"a PNG is no JPEG or bitmap", encodedImage(64, 64, "png"),
       u"Song.JPG（表示できません：JPEG でもビットマップでもありません）"_s},
      {"a bitmap with a palette in a 56-byte header", testing::bitmapFile(palette),
       u"Song.JPG（表示できません：この種類のビットマップには対応していません）"_s},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.JPG"_s, row.bytes}});
    music.start();
    EXPECT_EQ(music.picture().windowTitle(), row.caption);
    EXPECT_TRUE(music.picture().Picture1->pixmap().isNull());
    // The path stays set, since the file was found and only showing it failed.
    EXPECT_EQ(music.program().CurrentImagePath, music.path(u"Song.JPG"_s));
  }
}

TEST(PictureWindow, ATrackWithoutPictureEmptiesTheBoxButKeepsTheCaption) {
  CompanionFolder music({{u"A.wav"_s, {}}, {u"A.jpg"_s, encodedImage(300, 200, "jpeg")}, {u"B.wav"_s, {}}});
  music.start();
  ASSERT_FALSE(music.picture().Picture1->pixmap().isNull());
  const QSize before = music.picture().size();
  music.play(1);
  // The path is cleared while the caption still names A.jpg, so the caption does not tell whether
  // a picture is loaded.
  EXPECT_EQ(music.program().CurrentImagePath, QString());
  EXPECT_TRUE(music.picture().Picture1->pixmap().isNull());
  EXPECT_EQ(music.picture().windowTitle(), u"A.jpg"_s);
  EXPECT_EQ(music.picture().size(), before);
}

TEST(PictureWindow, AnotherPictureStartsAtItsTopLeftWithTheDefaultPointer) {
  const QSize screen = screenPixels();
  // Both pictures overflow the screen's width and could keep an offset; the heights 100 and 120
  // tell which of them is on show.
  CompanionFolder music({{u"A.wav"_s, {}},
                         {u"A.jpg"_s, encodedImage(screen.width() + 100, 100, "jpeg")},
                         {u"B.wav"_s, {}},
                         {u"B.jpg"_s, encodedImage(screen.width() + 100, 120, "jpeg")}});
  music.start();
  QLabel& box = *music.picture().Picture1;
  // Takes points in the label, not in the window as PictureFolder::mouse does. The two agree here
  // because the label is at (0, 0) until the last move.
  const auto send = [&](QEvent::Type type, QPoint local) {
    QMouseEvent event(type, local, box.mapToGlobal(local),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&box, &event);
  };
  send(QEvent::MouseButtonPress, {100, 50});
  send(QEvent::MouseMove, {100, 50});
  send(QEvent::MouseMove, {70, 50});
  // 70 - 100 = -30. Without an offset here, the (0, 0) after the track change would prove nothing.
  ASSERT_EQ(box.x(), -30);
  music.play(1);
  EXPECT_EQ(music.picture().windowTitle(), u"B.jpg"_s);
  EXPECT_EQ(box.pos(), QPoint(0, 0));
  EXPECT_EQ(box.height(), 120);
  // No release was sent, so the track change itself has to take the drag pointer away.
  EXPECT_EQ(music.picture().cursor().shape(), Qt::ArrowCursor);
}

TEST(PictureWindow, CloseWritesItsKeysAndHides) {
  PictureFolder music(300, 200);
  music.picture().close();
  EXPECT_FALSE(music.picture().isVisible());
  // The closed form is only hidden and stays loaded.
  EXPECT_TRUE(music.program().IsFormLoaded(u"grpdsp"_s));
  EXPECT_EQ(music.fixture.setting(u"Graphic"_s), music.path(u"Song.jpg"_s));
  // Sizes are saved in twips, 15 to a pixel at 96 DPI: 300 x 15 = 4500 and 200 x 15 = 3000.
  EXPECT_EQ(music.fixture.setting(u"Graphic.Width"_s), u"4500"_s);
  EXPECT_EQ(music.fixture.setting(u"Graphic.Height"_s), u"3000"_s);
}

TEST(CompanionOrder, TheWindowUsedLastEndsInFront) {
  // Both choices are tried, because a fixed order of showing the windows would get one of them
  // right by chance.
  for (const QString& last : {u"grpdsp"_s, u"Txtlist"_s}) {
    SCOPED_TRACE(last.toStdString());
    CompanionFolder music({{u"A.wav"_s, {}},
                           {u"A.txt"_s, "a"},
                           {u"A.jpg"_s, encodedImage(300, 200, "jpeg")},
                           {u"B.wav"_s, {}},
                           {u"B.txt"_s, "b"},
                           {u"B.jpg"_s, encodedImage(300, 200, "jpeg")}});
    music.start();
    music.text().hide();
    music.picture().hide();
    // Set after both windows are hidden, so whatever the hiding does to it is overwritten.
    music.program().LastCompanionWindow = last;
    music.play(1);
    ASSERT_TRUE(music.text().isVisible());
    ASSERT_TRUE(music.picture().isVisible());
    EXPECT_TRUE(testing::pumpUntil([&] { return music.program().LastCompanionWindow == last; }));
    // Activation goes through the event loop, and a late event could still bring the other window
    // in front.
    testing::pumpFor(50);
    EXPECT_EQ(QApplication::activeWindow()->objectName(), last);
  }
}

}  // namespace
}  // namespace sonelka
