// The picture is read off the UI thread: the sound starts first, and only the newest
// track's picture is ever shown.
#include <gtest/gtest.h>

#include <QLabel>
#include <QResizeEvent>

#include "companion/companion_fixture.h"
#include "playback/player.h"
#include "support/picture_builder.h"

using namespace Qt::StringLiterals;

namespace sonelka {
namespace {

using testing::CompanionFolder;
using testing::plainJpeg;

// Every size the picture box takes from now on.
class BoxSizes : public QObject {
 public:
  explicit BoxSizes(QWidget& box) { box.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) sizes << static_cast<QResizeEvent*>(event)->size();
    return false;
  }
  QList<QSize> sizes;
};

void playNow(CompanionFolder& music, const QString& name) {
  music.program().CurrentWavePath = music.path(name);
  music.program().player().PlayTrack();
}

TEST(PictureReading, TheSoundStartsBeforeThePictureIsDecoded) {
  CompanionFolder music(
      {{u"0.wav"_s, {}}, {u"B.wav"_s, {}}, {u"B.txt"_s, "words"}, {u"B.jpg"_s, plainJpeg(1600, 1200)}});
  music.start();
  music.fixture.transport().log.clear();
  playNow(music, u"B.wav"_s);
  // Nothing has run on the UI thread since PlayTrack: Play went out with the caption and
  // the text on show, the picture still being read.
  EXPECT_EQ(music.fixture.transport().log.filter(u"Play"_s), QStringList{u"Play"_s});
  EXPECT_EQ(music.picture().windowTitle(), u"B.jpg"_s);
  EXPECT_EQ(music.text().text1->toPlainText(), u"words"_s);
  EXPECT_TRUE(music.picture().Picture1->pixmap().isNull());
  EXPECT_TRUE(music.picture().readingPicture());

  music.waitForPicture();
  EXPECT_FALSE(music.picture().Picture1->pixmap().isNull());
  EXPECT_EQ(music.picture().Picture1->size(), QSize(1600, 1200));
}

TEST(PictureReading, ANewerTracksPictureWinsOverAnOlderSlowRead) {
  CompanionFolder music({{u"0.wav"_s, {}},
                         {u"A.wav"_s, {}},
                         {u"A.jpg"_s, plainJpeg(3000, 2000)},
                         {u"B.wav"_s, {}},
                         {u"B.jpg"_s, plainJpeg(300, 200)}});
  music.start();
  BoxSizes seen(*music.picture().Picture1);
  playNow(music, u"A.wav"_s);
  playNow(music, u"B.wav"_s);
  music.waitForPicture();
  EXPECT_EQ(music.picture().Picture1->size(), QSize(300, 200));
  EXPECT_EQ(music.picture().windowTitle(), u"B.jpg"_s);
  // One worker reads in turn, so the older result would have come first.
  EXPECT_FALSE(seen.sizes.contains(QSize(3000, 2000)));
}

TEST(PictureReading, ATrackWithoutPictureDropsTheReadUnderWay) {
  CompanionFolder music(
      {{u"0.wav"_s, {}}, {u"A.wav"_s, {}}, {u"A.jpg"_s, plainJpeg(3000, 2000)}, {u"C.wav"_s, {}}});
  music.start();
  BoxSizes seen(*music.picture().Picture1);
  playNow(music, u"A.wav"_s);
  playNow(music, u"C.wav"_s);
  EXPECT_FALSE(music.picture().readingPicture());
  // The dropped read would land well within this.
  EXPECT_FALSE(testing::pumpUntil([&] { return seen.sizes.contains(QSize(3000, 2000)); }, 1500));
  EXPECT_TRUE(music.picture().Picture1->pixmap().isNull());
  EXPECT_EQ(music.program().CurrentImagePath, QString());
}

}  // namespace
}  // namespace sonelka
