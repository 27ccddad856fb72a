// The whole program on the test server: the player's rules over the real transport, as a
// user drives them with the mouse and the transport's buttons.

#include <QElapsedTimer>
#include <QTest>

#include "app/startup.h"
#include "fakes/scripted_dialogs.h"
#include "platform/pulse_mixer.h"
#include "platform/toolkit/list_box.h"
#include "playback/player_window.h"
#include "playlist/playlist_window.h"
#include "program/program.h"
#include "sound_fixture.h"
#include "support/qt_printers.h"

namespace sonelka::testing {
namespace {

class PlayerSoundTest : public SoundTest {
 protected:
  void start(const QStringList& names, qint64 ms, const QString& repeat) {
    for (int i = 0; i < names.size(); ++i) {
      ToneSpec spec;
      spec.frames = ms * spec.rate / 1000;
      spec.frequency = 330.0 + 110.0 * i;
      ASSERT_TRUE(writeTone(music.file(names[i]), spec));
    }
    const QString settings =
        QStringLiteral("[OPTIONS]\r\nDirectry=%1\r\nRepeat=%2\r\n").arg(music.path(), repeat);
    home.root().write(QStringLiteral("config/tavur/sonelka/SONELKA.INI"), settings.toUtf8());
    auto real = std::make_unique<platform::PulseTransport>();
    mci = real.get();
    ProgramServices services;
    services.dialogs = std::make_unique<ScriptedDialogs>();
    services.mixer = std::make_unique<platform::PulseMixer>(*real);
    services.transport = std::move(real);
    program = std::make_unique<Program>(std::move(services));
    StartUp(*program);
    playlist().show();
    clock.start();
  }
  ~PlayerSoundTest() override {
    if (program) program->form<PlayerWindow>().close();
  }

  PlaylistWindow& playlist() { return program->form<PlaylistWindow>(); }
  platform::ListBox& names() { return *playlist().LST_DspFileName; }
  QString caption() { return program->form<PlayerWindow>().windowTitle(); }
  void ctrlClick(int entry) {
    QTest::mouseClick(names().viewport(), Qt::LeftButton, Qt::ControlModifier,
                      names().entryRect(entry).center());
  }
  // Waits until the caption shows name; the time it did.
  qint64 captionShows(const QString& name, int timeoutMs = kWaitMs) {
    return pumpUntil([&] { return caption().contains(name); }, timeoutMs) ? clock.elapsed() : -1;
  }

  TempConfigHome home;
  TempFolder music;
  platform::PulseTransport* mci = nullptr;
  std::unique_ptr<Program> program;
  QElapsedTimer clock;
};

// a and c selected, repeat SEL: after a Stop, d chosen by two Ctrl+clicks plays whole and
// then the first selected entry after it, a. (The transport once timed the end of the
// play after a Stop from a report made before it, and ended d at once.)
TEST_F(PlayerSoundTest, SelectedRepeatPlaysAnUnselectedChoiceWholeAfterAStop) {
  start({QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav"), QStringLiteral("d.wav")},
        1500, QStringLiteral("SEL"));
  names().setSelected(0, true);
  names().setSelected(2, true);
  ctrlClick(2);
  ctrlClick(2);
  ASSERT_TRUE(caption().contains(QStringLiteral("c.wav"))) << caption().toStdString();
  mci->pressButton(platform::TransportButton::Play);
  ASSERT_GE(captionShows(QStringLiteral("a.wav")), 0);
  pumpFor(1100);  // past a status update, which arms the bar: Stop's reset of it seeks
  mci->pressButton(platform::TransportButton::Stop);
  ctrlClick(3);
  ctrlClick(3);
  ASSERT_TRUE(caption().contains(QStringLiteral("d.wav"))) << caption().toStdString();
  const qint64 played = clock.elapsed();
  mci->pressButton(platform::TransportButton::Play);
  pumpFor(300);
  EXPECT_TRUE(caption().contains(QStringLiteral("d.wav"))) << caption().toStdString();
  const qint64 next = captionShows(QStringLiteral("a.wav"));
  ASSERT_GE(next, 0) << caption().toStdString();
  // Shown when heard: d's 1.5 s, give or take the server's block and a busy machine.
  EXPECT_NEAR(static_cast<double>(next - played), 1500.0, 150.0);
}

}  // namespace
}  // namespace sonelka::testing
