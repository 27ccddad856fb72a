/*
 * Writes sound files for tests, well-formed ones through libsndfile and broken or very large ones
 * byte by byte, and reads files back as samples. The writers return false on failure and may leave
 * a partial file; the readers return an empty result. The functions that work on bytes share one
 * header layout and one search for the data chunk, which knows only files that begin with "RIFF".
 */
#include "support/wave_fixtures.h"

#include <sndfile.h>

#include <QFile>
#include <QtEndian>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

namespace sonelka::testing {
namespace {

int subtypeOf(WaveEncoding encoding) {
  switch (encoding) {
    case WaveEncoding::Pcm8:
      return SF_FORMAT_PCM_U8;
    case WaveEncoding::Pcm16:
      return SF_FORMAT_PCM_16;
    case WaveEncoding::Pcm24:
      return SF_FORMAT_PCM_24;
    case WaveEncoding::Pcm32:
      return SF_FORMAT_PCM_32;
    case WaveEncoding::Float32:
      return SF_FORMAT_FLOAT;
    case WaveEncoding::Float64:
      return SF_FORMAT_DOUBLE;
    case WaveEncoding::ImaAdpcm:
      return SF_FORMAT_IMA_ADPCM;
    case WaveEncoding::MsAdpcm:
      return SF_FORMAT_MS_ADPCM;
    case WaveEncoding::ALaw:
      return SF_FORMAT_ALAW;
    case WaveEncoding::MuLaw:
      return SF_FORMAT_ULAW;
  }
  return SF_FORMAT_PCM_16;
}

int containerOf(WaveContainer container) {
  switch (container) {
    case WaveContainer::Wav:
      return SF_FORMAT_WAV;
    case WaveContainer::WavEx:
      return SF_FORMAT_WAVEX;
    case WaveContainer::Rf64:
      return SF_FORMAT_RF64;
    case WaveContainer::Aiff:
      return SF_FORMAT_AIFF;
    case WaveContainer::Flac:
      return SF_FORMAT_FLAC;
    case WaveContainer::Vorbis:
    case WaveContainer::Opus:
      return SF_FORMAT_OGG;
    case WaveContainer::Mp3:
    case WaveContainer::Mp3Cbr:
      return SF_FORMAT_MPEG;
  }
  return SF_FORMAT_WAV;
}

// Vorbis, Opus and MP3 bring their own subtype, so spec.encoding is ignored for them. Elsewhere
// the two are combined, as in FLAC with 24-bit PCM; a pair that libsndfile does not support makes
// sf_open fail in writeTone.
int formatOf(const ToneSpec& spec) {
  switch (spec.container) {
    case WaveContainer::Vorbis:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case WaveContainer::Opus:
      return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case WaveContainer::Mp3:
    case WaveContainer::Mp3Cbr:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    default:
      return containerOf(spec.container) | subtypeOf(spec.encoding);
  }
}

// 44 bytes: 12 of RIFF header, 24 of format chunk, 8 of data chunk header. Each text replaces as
// many bytes as it has, so the offsets hold.
QByteArray canonicalHeader(quint32 dataBytes) {
  QByteArray header(44, '\0');
  auto put32 = [&](int at, quint32 value) { qToLittleEndian<quint32>(value, header.data() + at); };
  auto put16 = [&](int at, quint16 value) { qToLittleEndian<quint16>(value, header.data() + at); };
  header.replace(0, 4, "RIFF");
  // The RIFF size leaves out its own first 8 bytes, so it is 44 - 8 plus the data. The sum must
  // fit in 32 bits, which writeSparseSilence checks for its callers.
  put32(4, 36 + dataBytes);
  header.replace(8, 8, "WAVEfmt ");
  put32(16, 16);
  put16(20, 1);          // PCM
  put16(22, 2);          // channels
  put32(24, 44100);      // rate
  put32(28, 44100 * 4);  // bytes a second
  put16(32, 4);          // bytes a frame
  put16(34, 16);         // bits
  header.replace(36, 4, "data");
  put32(40, dataBytes);
  return header;
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Where the data chunk's header starts in a RIFF file, or -1.
qsizetype findDataChunk(const QByteArray& bytes) {
  if (!bytes.startsWith("RIFF")) return -1;
  qsizetype at = 12;  // the chunks after "WAVE"
  while (at + 8 <= bytes.size() && bytes.mid(at, 4) != "data") {
    at += 8 + qFromLittleEndian<quint32>(bytes.constData() + at + 4);
    // Chunks start at even offsets. A body of 17 bytes after the header at 12 ends at 37, and the
    // next chunk is at 38.
    at += at % 2;
  }
  // A chunk size that points past the end of the file also ends the loop, and gives -1.
  return at + 8 <= bytes.size() ? at : -1;
}

}  // namespace

bool writeTone(const QString& path, const ToneSpec& spec) {
  SF_INFO info{};
  info.samplerate = spec.rate;
  info.channels = spec.channels;
  info.format = formatOf(spec);
  SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  // libsndfile's MP3 is of variable bit rate unless told otherwise; its answer to being
  // told is 0 either way.
  if (spec.container == WaveContainer::Mp3Cbr) {
    int mode = SF_BITRATE_MODE_CONSTANT;
    sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof(mode));
  }
  constexpr qint64 kBlockFrames = 4096;
  std::vector<double> block(static_cast<size_t>(kBlockFrames * spec.channels));
  const double step = 2.0 * std::numbers::pi * spec.frequency / spec.rate;
  // Seed 0 selects the sine, the same in every channel; another seed gives noise, drawn anew for
  // each channel.
  std::mt19937 noise(spec.noiseSeed);
  std::uniform_real_distribution<double> noiseValue(-spec.amplitude, spec.amplitude);
  bool ok = true;
  for (qint64 done = 0; done < spec.frames && ok; done += kBlockFrames) {
    // The last block may be short: 10000 frames go out as 4096, 4096 and 1808.
    const qint64 frames = std::min(kBlockFrames, spec.frames - done);
    for (qint64 f = 0; f < frames; ++f) {
      // The phase comes from the frame's place in the whole file, so the tone has no jump where
      // blocks meet.
      const double value = spec.amplitude * std::sin(step * static_cast<double>(done + f));
      for (int c = 0; c < spec.channels; ++c)
        block[static_cast<size_t>(f * spec.channels + c)] = spec.noiseSeed != 0 ? noiseValue(noise) : value;
    }
    ok = sf_writef_double(file, block.data(), frames) == frames;
  }
  // sf_close stands first so that the file is closed even after a failed write.
  return sf_close(file) == 0 && ok;
}

bool writeBrokenWave(const QString& path, BrokenWave kind) {
  switch (kind) {
    case BrokenWave::TextRenamed:
      return writeBytes(path, "This is a text file, not a sound.\r\nSecond line.\r\n");
    case BrokenWave::Empty:
      return writeBytes(path, {});
    case BrokenWave::TruncatedHeader:
      // Ends right after the format chunk's id and size, before any of its fields.
      return writeBytes(path, canonicalHeader(44100 * 4).left(20));
    case BrokenWave::NoDataChunk: {
      // Keeps the whole format chunk and drops the data header. The RIFF size is set to match the
      // shorter file: 36 - 8 = 28.
      QByteArray header = canonicalHeader(0).left(36);
      qToLittleEndian<quint32>(28, header.data() + 4);
      return writeBytes(path, header);
    }
  }
  return false;
}

QByteArray decodeToShorts(const QString& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (file == nullptr) return {};
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  std::vector<short> all;
  std::vector<short> block(static_cast<size_t>(4096 * info.channels));
  sf_count_t got = 0;
  while ((got = sf_readf_short(file, block.data(), 4096)) > 0)
    all.insert(all.end(), block.begin(), block.begin() + got * info.channels);
  sf_close(file);
  // libsndfile does not clip Ogg samples: one past full scale wraps round to far from its
  // float (32767 or 32768 times it, by format), and is clipped here.
  const std::vector<float> floats = decodeToFloats(path);
  // Without the same number of samples the two cannot be paired, and the shorts stay as they were
  // read.
  if (floats.size() == all.size()) {
    for (size_t i = 0; i < all.size(); ++i) {
      // 32767.5 lies between the two scales, so a sample in range is off by at most a half for the
      // scale and a half for rounding. A float of 1.1 should be about 36044 but wraps to about
      // -29492, far outside that, and becomes SHRT_MAX.
      if (std::abs(all[i] - floats[i] * 32767.5f) > 1.0f) all[i] = floats[i] > 0 ? SHRT_MAX : SHRT_MIN;
    }
  }
  return QByteArray(reinterpret_cast<const char*>(all.data()),
                    static_cast<qsizetype>(all.size() * sizeof(short)));
}

// Samples of all channels are interleaved. Values past 1.0 are kept, which decodeToShorts needs to
// find the wrapped ones.
std::vector<float> decodeToFloats(const QString& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (file == nullptr) return {};
  std::vector<float> all;
  std::vector<float> block(static_cast<size_t>(4096 * info.channels));
  sf_count_t got = 0;
  while ((got = sf_readf_float(file, block.data(), 4096)) > 0)
    all.insert(all.end(), block.begin(), block.begin() + got * info.channels);
  sf_close(file);
  return all;
}

// A size above the present one makes the file longer instead.
bool truncateFile(const QString& path, qint64 bytes) { return QFile::resize(path, bytes); }

QByteArray readDataChunk(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  const qsizetype at = findDataChunk(bytes);
  if (at < 0) return {};
  // If the header claims more than the file holds, mid stops at the end of the file.
  return bytes.mid(at + 8, qFromLittleEndian<quint32>(bytes.constData() + at + 4));
}

// Changes the two size fields only, so the header can claim a length the file does not have.
bool patchChunkSizes(const QString& path, quint32 riffSize, quint32 dataSize) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  QByteArray bytes = file.readAll();
  const qsizetype at = findDataChunk(bytes);
  if (at < 0) return false;
  qToLittleEndian<quint32>(riffSize, bytes.data() + 4);
  qToLittleEndian<quint32>(dataSize, bytes.data() + at + 4);
  // readAll left the position at the end; without this the bytes would be added behind the old
  // ones.
  file.seek(0);
  return file.write(bytes) == bytes.size();
}

bool writeSparseSilence(const QString& path, qint64 dataBytes) {
  // Keeps 36 + dataBytes within 32 bits, so neither the cast nor the header's sum wraps.
  if (dataBytes < 0 || dataBytes > 0xFFFFFFFFLL - 36) return false;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray header = canonicalHeader(static_cast<quint32>(dataBytes));
  // resize adds the data as zeros, which are silence in 16-bit PCM, without writing them one by
  // one.
  return file.write(header) == header.size() && file.resize(header.size() + dataBytes);
}

}  // namespace sonelka::testing
