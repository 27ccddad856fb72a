// WaveReader hands PCM and float samples over byte for byte as they lie in the file, and
// decodes only what a sound server cannot take as it is.

#include "platform/audio/wave_reader.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/transport.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"

namespace sonelka::testing {
namespace {

using platform::SampleEncoding;
using platform::WaveReader;

struct EncodingCase {
  const char* name;
  ToneSpec spec;
  SampleEncoding encoding;
  int bytesPerFrame;
};

// What the server takes as it is: the samples come out exactly as the data chunk holds them.
const EncodingCase kAsInTheFile[] = {
    {"pcm8", {WaveEncoding::Pcm8, WaveContainer::Wav, 8000, 1, 5000}, SampleEncoding::U8, 1},
    {"pcm16", {WaveEncoding::Pcm16, WaveContainer::Wav, 44100, 2, 5000}, SampleEncoding::S16, 4},
    {"pcm24", {WaveEncoding::Pcm24, WaveContainer::Wav, 48000, 2, 5000}, SampleEncoding::S24, 6},
    {"pcm32 wavex", {WaveEncoding::Pcm32, WaveContainer::WavEx, 96000, 1, 5000}, SampleEncoding::S32, 4},
    {"float32", {WaveEncoding::Float32, WaveContainer::Wav, 22050, 2, 5000}, SampleEncoding::Float32, 8},
};

const EncodingCase kDecoded[] = {
    {"float64", {WaveEncoding::Float64, WaveContainer::Wav, 22050, 1, 5000}, SampleEncoding::Float32, 4},
    {"ima adpcm", {WaveEncoding::ImaAdpcm, WaveContainer::Wav, 8000, 1, 505 * 4}, SampleEncoding::S16, 2},
    {"ms adpcm", {WaveEncoding::MsAdpcm, WaveContainer::Wav, 8000, 2, 500 * 4}, SampleEncoding::S16, 4},
    {"a-law", {WaveEncoding::ALaw, WaveContainer::Wav, 8000, 1, 5000}, SampleEncoding::S16, 2},
    {"mu-law", {WaveEncoding::MuLaw, WaveContainer::Wav, 8000, 1, 5000}, SampleEncoding::S16, 2},
};

// Everything the reader gives, in reads of an awkward block size.
QByteArray readAllFrames(WaveReader& reader) {
  constexpr qint64 kBlock = 333;
  QByteArray all;
  QByteArray block(kBlock * reader.bytesPerFrame(), '\0');
  qint64 got = 0;
  while ((got = reader.read(block.data(), kBlock)) > 0) all += block.left(got * reader.bytesPerFrame());
  return all;
}

class WaveReaderTest : public ::testing::Test {
 protected:
  // Opens a tone written for row and reads every frame of it, checking the format.
  QByteArray readTone(const EncodingCase& row, const QString& path) {
    if (!writeTone(path, row.spec)) return {};
    int error = -1;
    std::unique_ptr<WaveReader> reader = WaveReader::open(path, &error);
    if (reader == nullptr) return {};
    EXPECT_EQ(error, platform::transport_error::kNone);
    EXPECT_EQ(reader->encoding(), row.encoding);
    EXPECT_EQ(reader->bytesPerFrame(), row.bytesPerFrame);
    EXPECT_EQ(reader->frames(), row.spec.frames);
    const QByteArray samples = readAllFrames(*reader);
    EXPECT_TRUE(reader->atEnd());
    return samples;
  }
  TempFolder folder;
};

TEST_F(WaveReaderTest, PcmAndFloatComeOutAsTheFileHoldsThem) {
  for (const EncodingCase& row : kAsInTheFile) {
    SCOPED_TRACE(row.name);
    const QString path = folder.file(QString::fromLatin1(row.name) + QStringLiteral(".wav"));
    const QByteArray samples = readTone(row, path);
    ASSERT_EQ(samples.size(), row.spec.frames * row.bytesPerFrame);
    EXPECT_EQ(samples, readDataChunk(path));
  }
}

TEST_F(WaveReaderTest, OtherEncodingsAreDecodedToWhatTheServerTakes) {
  for (const EncodingCase& row : kDecoded) {
    SCOPED_TRACE(row.name);
    const QString path = folder.file(QString::fromLatin1(row.name) + QStringLiteral(".wav"));
    EXPECT_EQ(readTone(row, path).size(), row.spec.frames * row.bytesPerFrame);
  }
}

TEST_F(WaveReaderTest, SeekLandsOnTheFrameOfTheMillisecond) {
  const QString path = folder.file(QStringLiteral("seek.wav"));
  ToneSpec spec;
  spec.rate = 8000;
  spec.channels = 1;
  spec.frames = 8000;
  ASSERT_TRUE(writeTone(path, spec));
  int error = -1;
  std::unique_ptr<WaveReader> reader = WaveReader::open(path, &error);
  ASSERT_NE(reader, nullptr);
  const QByteArray data = readDataChunk(path);

  reader->seekMs(250);  // frame 2000 at 8 kHz
  EXPECT_EQ(readAllFrames(*reader), data.mid(2000 * 2));
  reader->seekMs(5000);  // beyond the end: nothing left
  EXPECT_TRUE(reader->atEnd());
  QByteArray one(2, '\0');
  EXPECT_EQ(reader->read(one.data(), 1), 0);
  reader->seekMs(-10);
  EXPECT_EQ(readAllFrames(*reader), data);
}

// The formats the option OtherFormats adds, each as libsndfile writes it.
struct OtherFormatCase {
  const char* name;
  ToneSpec spec;
  SampleEncoding encoding;
  bool lossless;
};
const OtherFormatCase kOtherFormats[] = {
    {"flac16.flac", {WaveEncoding::Pcm16, WaveContainer::Flac, 44100, 2, 44100}, SampleEncoding::S16, true},
    {"flac24.FLAC", {WaveEncoding::Pcm24, WaveContainer::Flac, 48000, 1, 12345}, SampleEncoding::S32, true},
    {"vorbis.ogg", {WaveEncoding::Pcm16, WaveContainer::Vorbis, 44100, 2, 44100}, SampleEncoding::S16, false},
    {"opus.opus", {WaveEncoding::Pcm16, WaveContainer::Opus, 48000, 2, 48000}, SampleEncoding::S16, false},
    {"mp3.mp3", {WaveEncoding::Pcm16, WaveContainer::Mp3, 44100, 2, 44100}, SampleEncoding::S16, false},
    {"cbr.mp3", {WaveEncoding::Pcm16, WaveContainer::Mp3Cbr, 44100, 2, 44100}, SampleEncoding::S16, false},
};

// The same tone as a WAVE file: what a lossless format must give back exactly.
QByteArray waveTwin(TempFolder& folder, const ToneSpec& spec) {
  ToneSpec wave = spec;
  wave.container = WaveContainer::Wav;
  const QString path = folder.file(QStringLiteral("twin.wav"));
  return writeTone(path, wave) ? readDataChunk(path) : QByteArray();
}

// The whole length comes from the decoder, to the frame: no encoder delay or padding
// added, none of the tone cut. Without the option the file is not playable.
TEST_F(WaveReaderTest, OtherFormatsAreReadWholeOnlyWhenAskedFor) {
  for (const OtherFormatCase& row : kOtherFormats) {
    SCOPED_TRACE(row.name);
    const QString path = folder.file(QString::fromLatin1(row.name));
    ASSERT_TRUE(writeTone(path, row.spec));
    int error = -1;
    EXPECT_EQ(WaveReader::open(path, &error), nullptr);
    EXPECT_EQ(error, platform::transport_error::kNotPlayable);

    std::unique_ptr<WaveReader> reader = WaveReader::open(path, &error, true);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(error, platform::transport_error::kNone);
    EXPECT_EQ(reader->encoding(), row.encoding);
    EXPECT_EQ(reader->channels(), row.spec.channels);
    EXPECT_EQ(reader->sampleRate(), row.spec.rate);
    EXPECT_EQ(reader->frames(), row.spec.frames);
    EXPECT_EQ(reader->lengthMs(), row.spec.frames * 1000 / row.spec.rate);
    const QByteArray samples = readAllFrames(*reader);
    EXPECT_EQ(samples.size(), row.spec.frames * reader->bytesPerFrame());
    if (row.lossless && row.encoding == SampleEncoding::S16) {
      EXPECT_EQ(samples, waveTwin(folder, row.spec));
    } else if (!row.lossless) {
      EXPECT_EQ(samples, decodeToShorts(path));
    }
  }
}

// Where in `written` (interleaved 16-bit, channels) the first channel of `decoded` fits
// best, within maxLag frames either way: 0 when the decoder gives the samples back where
// they were written.
int bestLag(const QByteArray& decoded, const QByteArray& written, int channels, int maxLag) {
  const auto* d = reinterpret_cast<const int16_t*>(decoded.constData());
  const auto* w = reinterpret_cast<const int16_t*>(written.constData());
  const qint64 frames = std::min(decoded.size(), written.size()) / 2 / channels;
  int best = 0;
  double bestSum = -1;
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    double sum = 0;
    for (qint64 f = maxLag; f + maxLag < frames; f += 3)
      sum += double(w[f * channels]) * d[(f + lag) * channels];
    if (sum > bestSum) {
      bestSum = sum;
      best = lag;
    }
  }
  return best;
}

// Lossy encoders put a delay before the sound and padding after it (MP3 over 1,100
// frames, Opus its pre-skip); the decoding must drop both, or each join would be heard
// with the encoder's silence in it. Noise, not a tone: it fits in one place only.
TEST_F(WaveReaderTest, LossyFormatsComeOutWhereTheSoundWasWritten) {
  for (const OtherFormatCase& row : kOtherFormats) {
    if (row.lossless) continue;
    SCOPED_TRACE(row.name);
    ToneSpec spec = row.spec;
    spec.noiseSeed = 7;
    const QString path = folder.file(QString::fromLatin1(row.name));
    ASSERT_TRUE(writeTone(path, spec));
    int error = -1;
    std::unique_ptr<WaveReader> reader = WaveReader::open(path, &error, true);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->frames(), spec.frames);
    EXPECT_EQ(bestLag(readAllFrames(*reader), waveTwin(folder, spec), spec.channels, 2000), 0);
  }
}

// Loud noise overshoots full scale once decoded: such a sample comes out at the bound of
// its sign (libsndfile's own 16-bit decoding of Ogg files wraps it round, a click).
TEST_F(WaveReaderTest, LossyFormatsClipWhatOvershootsFullScale) {
  for (const OtherFormatCase& row : kOtherFormats) {
    if (row.lossless) continue;
    SCOPED_TRACE(row.name);
    ToneSpec spec = row.spec;
    spec.noiseSeed = 11;
    spec.amplitude = 1.0;
    const QString path = folder.file(QString::fromLatin1(row.name));
    ASSERT_TRUE(writeTone(path, spec));
    const std::vector<float> floats = decodeToFloats(path);
    EXPECT_GT(std::count_if(floats.begin(), floats.end(), [](float f) { return std::abs(f) > 1.0f; }), 100);
    int error = -1;
    std::unique_ptr<WaveReader> reader = WaveReader::open(path, &error, true);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(readAllFrames(*reader) == decodeToShorts(path));
  }
}

// A seek in a long file gives the samples a reading from the start gives at that frame,
// forward and back, in every format, MP3 of variable and of constant bit rate
// (libsndfile's own Vorbis seek lands elsewhere, its MP3 seek too before the decoder has
// been through that part). Noise: samples that match lie at that frame and no other.
TEST_F(WaveReaderTest, OtherFormatsSeekToTheFrameOfTheMillisecond) {
  for (const OtherFormatCase& row : kOtherFormats) {
    if (row.encoding != SampleEncoding::S16) continue;
    SCOPED_TRACE(row.name);
    ToneSpec spec = row.spec;
    spec.frames = spec.rate * 12;
    spec.noiseSeed = 3;
    const QString path = folder.file(QString::fromLatin1(row.name));
    ASSERT_TRUE(writeTone(path, spec));
    const QByteArray whole = decodeToShorts(path);
    int error = -1;
    std::unique_ptr<WaveReader> reader = WaveReader::open(path, &error, true);
    ASSERT_NE(reader, nullptr);
    const int frameBytes = reader->bytesPerFrame();
    for (const qint64 ms : {9730, 3125, 0, 11999, 6500, 6510}) {
      SCOPED_TRACE(ms);
      reader->seekMs(ms);
      const qint64 frame = ms * spec.rate / 1000;
      QByteArray got(200 * frameBytes, '\0');
      const qint64 frames = reader->read(got.data(), 200);
      EXPECT_EQ(frames, std::min<qint64>(200, spec.frames - frame));
      EXPECT_TRUE(got.left(frames * frameBytes) == whole.mid(frame * frameBytes, 200 * frameBytes));
    }
  }
}

enum class Damage { Half, Header, Text };

// A file cut short, cut to its first bytes or not sound at all is refused at the open, as
// a damaged WAVE is, in each format; nothing hangs or crashes.
TEST_F(WaveReaderTest, DamagedFilesOfTheOtherFormatsAreNotPlayable) {
  for (const OtherFormatCase& row : kOtherFormats) {
    for (const Damage damage : {Damage::Half, Damage::Header, Damage::Text}) {
      SCOPED_TRACE(std::string(row.name) + " damage " + std::to_string(static_cast<int>(damage)));
      const QString path = folder.file(QString::fromLatin1(row.name));
      ToneSpec spec = row.spec;
      spec.frames *= 3;
      ASSERT_TRUE(writeTone(path, spec));
      const qint64 size = QFileInfo(path).size();
      const bool damaged = damage == Damage::Half     ? truncateFile(path, size / 2)
                           : damage == Damage::Header ? truncateFile(path, 60)
                                                      : writeBrokenWave(path, BrokenWave::TextRenamed);
      ASSERT_TRUE(damaged);
      int error = -1;
      EXPECT_EQ(WaveReader::open(path, &error, true), nullptr);
      EXPECT_EQ(error, platform::transport_error::kNotPlayable);
    }
  }
}

}  // namespace
}  // namespace sonelka::testing
