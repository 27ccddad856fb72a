// WaveReader hands PCM and float samples over byte for byte as they lie in the file, and
// decodes only what a sound server cannot take as it is.

#include "platform/wave_reader.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include "platform/transport.h"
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

}  // namespace
}  // namespace sonelka::testing
