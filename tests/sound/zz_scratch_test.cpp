/*
 * Plays a 441 Hz tone through the transport and dumps what the monitor recorded to a file as
 * headerless 16-bit samples.
 */
#include "sound_fixture.h"
#include <QFile>
namespace sonelka::testing {
class ScratchTest : public SoundTest {};
TEST_F(ScratchTest, Dump) {
  ToneSpec spec; spec.frames = 17640; spec.frequency = 441.0;
  const QString path = tone(QStringLiteral("a.wav"), spec);
  ASSERT_EQ(openFile(path), 0);
  // Recording starts before Play so that the tone's beginning is caught.
  MonitorRecorder recorder; ASSERT_TRUE(recorder.start());
  transport.command(QStringLiteral("Play"));
  ASSERT_TRUE(waitForCompletions(1));
  ASSERT_TRUE(waitUntilQuietAfterSound(recorder));
  const auto& s = recorder.stop();
  QFile f(QStringLiteral("/tmp/scratch/rec.raw")); f.open(QIODevice::WriteOnly); f.write((const char*)s.data(), s.size()*2);
}
}
