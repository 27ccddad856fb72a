// Open: the length of every encoding the player takes, the error of every file it
// refuses, and what is left after a failed open.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <optional>

#include "sound_fixture.h"

namespace sonelka::testing {
namespace {

using platform::TransportMode;
namespace transport_error = platform::transport_error;

// One row of the length test. The expected length stands as a written number, so a slip in the
// transport's arithmetic can't be repeated in the test.
struct LengthCase {
  const char* name;
  // Rows fill this in the order encoding, container, rate, channels, frames.
  ToneSpec spec;
  qint64 lengthMs;  // frames * 1000 / rate, the remainder dropped
};

// Several frame counts lie just off a whole millisecond, so that rounding shows. 47999 frames at
// 48000 Hz last 999.98 ms and must read 999; 505 * 7 = 3535 frames at 8000 Hz last 441.875 ms and
// must read 441. Rounding to the nearest would give 1000 and 442.
const LengthCase kLengthCases[] = {
    {"pcm8_mono_8k", {WaveEncoding::Pcm8, WaveContainer::Wav, 8000, 1, 12345}, 1543},
    {"pcm16_stereo_44k1", {WaveEncoding::Pcm16, WaveContainer::Wav, 44100, 2, 100000}, 2267},
    {"pcm24_stereo_48k", {WaveEncoding::Pcm24, WaveContainer::Wav, 48000, 2, 47999}, 999},
    {"pcm32_mono_96k", {WaveEncoding::Pcm32, WaveContainer::Wav, 96000, 1, 96001}, 1000},
    {"float32_stereo_22k05", {WaveEncoding::Float32, WaveContainer::Wav, 22050, 2, 33075}, 1500},
    {"float64_mono_32k", {WaveEncoding::Float64, WaveContainer::Wav, 32000, 1, 16031}, 500},
    {"wavex_pcm16_6ch_48k", {WaveEncoding::Pcm16, WaveContainer::WavEx, 48000, 6, 24050}, 501},
    {"rf64_pcm24_stereo_44k1", {WaveEncoding::Pcm24, WaveContainer::Rf64, 44100, 2, 44101}, 1000},
    {"alaw_mono_8k", {WaveEncoding::ALaw, WaveContainer::Wav, 8000, 1, 8007}, 1000},
    {"mulaw_mono_8k", {WaveEncoding::MuLaw, WaveContainer::Wav, 8000, 1, 4004}, 500},
    // ADPCM files hold whole blocks: 505 frames a block here, 2041 and 500 below.
    {"ima_adpcm_mono_8k", {WaveEncoding::ImaAdpcm, WaveContainer::Wav, 8000, 1, 505 * 7}, 441},
    {"ima_adpcm_stereo_22k05", {WaveEncoding::ImaAdpcm, WaveContainer::Wav, 22050, 2, 2041 * 5}, 462},
    {"ms_adpcm_stereo_11k025", {WaveEncoding::MsAdpcm, WaveContainer::Wav, 11025, 2, 500 * 9}, 408},
};

class TransportOpenTest : public SoundTest {};

TEST_F(TransportOpenTest, LengthIsExactForEveryEncoding) {
  for (const LengthCase& row : kLengthCases) {
    SCOPED_TRACE(row.name);
    // The row's name becomes the file name, so the rows don't overwrite each other's files. An
    // empty path means the file could not be written.
    const QString path = tone(QString::fromLatin1(row.name) + QStringLiteral(".wav"), row.spec);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_EQ(openFile(path), transport_error::kNone);
    transport.setTimeFormat(0);
    EXPECT_EQ(transport.length(), row.lengthMs);
    EXPECT_EQ(transport.modeValue(), 525);
    EXPECT_EQ(transport.position(), 0);
    transport.command(QStringLiteral("Close"));
    EXPECT_EQ(transport.modeValue(), 524);
  }
}

// Opens a file by a relative name and expects the absolute path back.
TEST_F(TransportOpenTest, FileNameReadsBackTheFullPath) {
  const QString path = tone(QStringLiteral("full.wav"), {});
  ASSERT_FALSE(path.isEmpty());
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  // The result is kept and checked after the working directory is restored. A failing ASSERT
  // returns from the test at once, and the directory belongs to the whole process, so later tests
  // would run in the wrong one.
  const int error = openFile(QStringLiteral("full.wav"));
  QDir::setCurrent(saved);
  ASSERT_EQ(error, transport_error::kNone);
  EXPECT_EQ(transport.fileName(), path);
}

struct RefusalCase {
  const char* name;
  // Builds the target when the row runs and returns its path. An empty QString is a real target
  // here, the "empty name" row, so a failed setup needs nullopt to be told apart from it.
  std::function<std::optional<QString>(const TempFolder&)> make;  // nullopt: not made
  int error;
};

// Turns a writer's success flag into the result a row's make returns.
std::optional<QString> made(bool ok, const QString& path) {
  return ok ? std::optional<QString>(path) : std::nullopt;
}

// The damaged kinds share one file name. That works because a row makes its file just before
// opening it.
std::optional<QString> broken(const TempFolder& folder, BrokenWave kind) {
  const QString path = folder.file(QStringLiteral("broken.wav"));
  return made(writeBrokenWave(path, kind), path);
}

// A name that leads to nothing gives kFileNotFound. Something that exists but can't be played,
// even a folder or a pipe, gives kNotPlayable.
const RefusalCase kRefusals[] = {
    {"missing file", [](const TempFolder& f) { return f.file(QStringLiteral("none.wav")); },
     transport_error::kFileNotFound},
    {"missing folder", [](const TempFolder& f) { return f.file(QStringLiteral("no/such/folder/a.wav")); },
     transport_error::kFileNotFound},
    {"empty name", [](const TempFolder&) { return QString(); }, transport_error::kFileNotFound},
    {"folder named .wav", [](const TempFolder& f) { return f.makeFolder(QStringLiteral("album.wav")); },
     transport_error::kNotPlayable},
    {"text renamed .wav", [](const TempFolder& f) { return broken(f, BrokenWave::TextRenamed); },
     transport_error::kNotPlayable},
    {"empty file", [](const TempFolder& f) { return broken(f, BrokenWave::Empty); },
     transport_error::kNotPlayable},
    {"truncated header", [](const TempFolder& f) { return broken(f, BrokenWave::TruncatedHeader); },
     transport_error::kNotPlayable},
    {"no data chunk", [](const TempFolder& f) { return broken(f, BrokenWave::NoDataChunk); },
     transport_error::kNotPlayable},
    {"AIFF renamed .wav",
     [](const TempFolder& f) {
       // The content is a well-formed AIFF file under a .wav name, so the refusal has to come from
       // what is inside, not from the name.
       const QString path = f.file(QStringLiteral("aiff.wav"));
       ToneSpec spec;
       spec.container = WaveContainer::Aiff;
       return made(writeTone(path, spec), path);
     },
     transport_error::kNotPlayable},
    {"FIFO named .wav (must not block)",
     [](const TempFolder& f) {
       // Nobody opens the writing end. A plain blocking open for reading would wait for a writer
       // forever and hang the test instead of failing it.
       const QString path = f.file(QStringLiteral("fifo.wav"));
       return made(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0, path);
     },
     transport_error::kNotPlayable},
};

TEST_F(TransportOpenTest, RefusedFilesGiveTheirErrorAndLeaveNothingOpen) {
  const QString good = tone(QStringLiteral("good.wav"), {});
  ASSERT_FALSE(good.isEmpty());
  for (const RefusalCase& row : kRefusals) {
    SCOPED_TRACE(row.name);
    // A good track is opened before each refusal. The checks below then show that a failed open
    // also closes what was open before it; without this they would pass on a transport that had
    // simply stayed closed.
    ASSERT_EQ(openFile(good), transport_error::kNone);
    const std::optional<QString> target = row.make(folder);
    // Stops here when the target could not be made, so a setup problem isn't mistaken for a wrong
    // error code.
    ASSERT_TRUE(target.has_value());
    const QString path = *target;
    EXPECT_EQ(openFile(path), row.error);
    EXPECT_EQ(transport.modeValue(), 524);
    // Neither the refused name nor that of the good track may be left behind.
    EXPECT_EQ(transport.fileName(), QString());
    EXPECT_EQ(transport.length(), 0);
    // Play after a failed open must do nothing: the mode stays the one reported after Close.
    transport.command(QStringLiteral("Play"));
    EXPECT_EQ(transport.modeValue(), 524);
  }
}

// The transport takes the other formats only when told to, with the decoder's length;
// a cut one is refused as a damaged WAVE file is, and leaves nothing open.
TEST_F(TransportOpenTest, OtherFormatsOpenOnlyWhenAskedForAndCutOnesAreRefused) {
  const struct {
    const char* name;
    WaveContainer container;
    int rate;
  } formats[] = {{"a.flac", WaveContainer::Flac, 44100},
                 {"a.ogg", WaveContainer::Vorbis, 44100},
                 {"a.opus", WaveContainer::Opus, 48000},
                 {"a.mp3", WaveContainer::Mp3, 44100}};
  for (const auto& format : formats) {
    SCOPED_TRACE(format.name);
    ToneSpec spec;
    spec.container = format.container;
    spec.rate = format.rate;
    // One and a half seconds at either rate: 66150 frames at 44100 Hz, 72000 at 48000 Hz. Both
    // must read 1500 ms below.
    spec.frames = format.rate * 3 / 2;
    const QString path = tone(QString::fromLatin1(format.name), spec);
    ASSERT_FALSE(path.isEmpty());
    // Set again for each format, since the transport is shared by the whole loop and the round
    // before left it on. The same file is refused and then taken, so the setting alone makes the
    // difference.
    transport.setOtherFormats(false);
    EXPECT_EQ(openFile(path), transport_error::kNotPlayable);
    transport.setOtherFormats(true);
    ASSERT_EQ(openFile(path), transport_error::kNone);
    EXPECT_EQ(transport.length(), 1500);
    transport.command(QStringLiteral("Close"));
    // The first half stays as it was, so the file still begins like its format and the refusal
    // must come from the missing rest. The track is closed before its file is cut.
    ASSERT_TRUE(truncateFile(path, QFileInfo(path).size() / 2));
    EXPECT_EQ(openFile(path), transport_error::kNotPlayable);
    EXPECT_EQ(transport.modeValue(), 524);
    EXPECT_EQ(transport.length(), 0);
  }
}

TEST_F(TransportOpenTest, LyingChunkSizesAreHeldToTheFile) {
  ToneSpec spec;
  spec.frames = 22050;  // 500 ms of 16-bit stereo: 88200 bytes of data
  const QString path = tone(QStringLiteral("lying.wav"), spec);
  ASSERT_FALSE(path.isEmpty());

  // The arguments are the RIFF size, then the data size. The length must come from the 88200 bytes
  // that are there, not from the size claimed.
  ASSERT_TRUE(patchChunkSizes(path, 0xFFFFFFF0u, 0x7FFFFFF0u));  // far beyond the file
  ASSERT_EQ(openFile(path), transport_error::kNone);
  EXPECT_EQ(transport.length(), 500);
  transport.command(QStringLiteral("Play"));
  // Playing to a normal end shows that reading stops at the end of the file as well, not just that
  // the length is right.
  ASSERT_TRUE(waitForCompletions(1));
  EXPECT_EQ(completions, std::vector<int>{1});

  // A size smaller than the file is believed: 44100 bytes at 4 bytes a frame are 11025 frames, or
  // 250 ms. The 36 is the rest of a plain 44-byte WAVE header after its first 8 bytes, which the
  // RIFF size leaves out.
  ASSERT_TRUE(patchChunkSizes(path, 36 + 44100, 44100));  // half the data
  ASSERT_EQ(openFile(path), transport_error::kNone);
  EXPECT_EQ(transport.length(), 250);
}

}  // namespace
}  // namespace sonelka::testing
