// The whole program on the test server with a timed companion text in CP932: playing the
// track lights each line at its time with its words as the box's description, and Ctrl+T
// at each line of a plain text while it plays saves the times heard.

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "app/startup.h"
#include "companion/text_window.h"
#include "companion/timed_line_follower.h"
#include "fakes/scripted_dialogs.h"
#include "playback/player.h"
#include "program/program.h"
#include "sound_fixture.h"
#include "support/qt_printers.h"

namespace sonelka::testing {
namespace {

// "一行目", "二行目", "三行目" in CP932.
const QByteArray kFirst("\x88\xEA\x8D\x73\x96\xDA");
const QByteArray kSecond("\x93\xF1\x8D\x73\x96\xDA");
const QByteArray kThird("\x8E\x4F\x8D\x73\x96\xDA");

class TimedTextSoundTest : public SoundTest {
 protected:
  // Song.wav, 1.6 s, with text as Song.TXT; the program started on their folder.
  void start(const QByteArray& text) {
    ToneSpec spec;
    spec.frames = spec.rate * 16 / 10;
    ASSERT_TRUE(writeTone(music.file(QStringLiteral("Song.wav")), spec));
    music.write(QStringLiteral("Song.TXT"), text);
    const QString settings =
        QStringLiteral("[OPTIONS]\r\nDirectry=%1\r\nRepeat=NO\r\nWaveFile=%1/Song.wav\r\n").arg(music.path());
    home.root().write(QStringLiteral("config/tavur/sonelka/SONELKA.INI"), settings.toUtf8());
    ProgramServices services;
    services.dialogs = std::make_unique<ScriptedDialogs>();
    services.transport = std::make_unique<platform::PulseTransport>();
    program = std::make_unique<Program>(std::move(services));
    StartUp(*program);
    ASSERT_FALSE(program->ended());
  }
  TextWindow& text() { return program->form<TextWindow>(); }
  bool played() {
    return pumpUntil([&] { return program->transport().mode() == platform::TransportMode::Stopped; },
                     kWaitMs);
  }

  TempConfigHome home;
  TempFolder music;
  std::unique_ptr<Program> program;
};

TEST_F(TimedTextSoundTest, PlayingLightsEachLineWithItsWords) {
  start("[ti:tone]\r\n[00:00.30]" + kFirst + "\r\n[00:00.70]" + kSecond + "\r\n[00:01.10]" + kThird);
  QList<int> lit;
  QStringList words;
  QList<qint64> heardAt;
  QObject::connect(&text().follower(), &TimedLineFollower::lineLit, [&](int line) {
    lit << line;
    words << text().text1->accessibleDescription();
    heardAt << program->transport().position();
  });
  program->player().PlayTrack();
  EXPECT_EQ(program->CurrentTextPath, music.file(QStringLiteral("Song.TXT")));
  ASSERT_TRUE(played());
  EXPECT_EQ(lit, (QList<int>{1, 2, 3, -1}));
  EXPECT_EQ(words, (QStringList{QStringLiteral("一行目"), QStringLiteral("二行目"), QStringLiteral("三行目"),
                                QString()}));
  ASSERT_EQ(heardAt.size(), 4);
  EXPECT_GE(heardAt[0], 300);  // never before its tag is heard
  EXPECT_GE(heardAt[1], 700);
  EXPECT_GE(heardAt[2], 1100);
}

TEST_F(TimedTextSoundTest, CtrlTAtEachLineWhilePlayingSavesTheTimesHeard) {
  start(kFirst + "\r\n" + kSecond + "\r\n" + kThird);
  QList<qint64> pressedAt;
  QTimer presses;
  QObject::connect(&presses, &QTimer::timeout, [&] {
    if (pressedAt.size() == 3) return presses.stop();
    pressedAt << program->transport().position();
    QTest::keyClick(text().text1, Qt::Key_T, Qt::ControlModifier);
  });
  program->player().PlayTrack();
  presses.start(400);
  ASSERT_TRUE(played());
  ASSERT_EQ(pressedAt.size(), 3);
  QTest::keyClick(text().text1, Qt::Key_S, Qt::ControlModifier);

  const QList<QByteArray> lines = readAll(music.file(QStringLiteral("Song.TXT"))).split('\n');
  ASSERT_EQ(lines.size(), 3);
  const QByteArray words[] = {kFirst + '\r', kSecond + '\r', kThird};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    const QList<TimeTag> tags = leadingTimeTags(QString::fromLatin1(lines[n].left(10)));
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(lines[n].mid(10), words[n]);
    EXPECT_LE(std::abs(tags[0].ms - pressedAt[n]), 50);
  }
}

}  // namespace
}  // namespace sonelka::testing
