#include "platform/audio/wave_reader.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/audio/read_ahead_file.h"
#include "platform/audio/transport.h"
#include "platform/files/safe_file.h"

namespace sonelka::platform {
namespace {

constexpr int kMaxChannels = 32;  // what the sound server takes
constexpr int kMaxRate = 48000 * 8;

bool isWaveContainer(int format) {
  const int container = format & SF_FORMAT_TYPEMASK;
  return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_RF64;
}

bool isOtherContainer(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_FLAC:
      return true;
    case SF_FORMAT_OGG: {
      const int codec = format & SF_FORMAT_SUBMASK;
      return codec == SF_FORMAT_VORBIS || codec == SF_FORMAT_OPUS;
    }
    case SF_FORMAT_MPEG:
      return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III;
  }
  return false;
}

int bytesPerSample(SampleEncoding encoding) {
  switch (encoding) {
    case SampleEncoding::U8:
      return 1;
    case SampleEncoding::S16:
      return 2;
    case SampleEncoding::S24:
      return 3;
    case SampleEncoding::S32:
      return 4;
    case SampleEncoding::Float32:
      return 4;
  }
  return 2;
}

// Lossy decoders overshoot full scale: such a sample is clipped, where libsndfile's own
// 16-bit Ogg decoding lets it wrap round. Rounds to nearest even as lrintf does; eight
// samples at a time where the compiler would not vectorise the clamp on its own.
void clipToShorts(const float* in, short* out, qint64 count, float scale) {
  qint64 i = 0;
#if defined(__SSE2__)
  const __m128 factor = _mm_set1_ps(scale);
  const __m128 top = _mm_set1_ps(32767.0f);
  const __m128 bottom = _mm_set1_ps(-32768.0f);
  auto clamped = [&](const float* four) {
    // Clamped before the conversion, which turns anything past int's range into INT_MIN.
    return _mm_cvtps_epi32(_mm_max_ps(_mm_min_ps(_mm_mul_ps(_mm_loadu_ps(four), factor), top), bottom));
  };
  for (; i + 8 <= count; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_packs_epi32(clamped(in + i), clamped(in + i + 4)));
#endif
  for (; i < count; ++i) {
    float value = in[i] * scale;
    value = value < 32767.0f ? value : 32767.0f;  // NaN too, as _mm_min_ps does
    value = value > -32768.0f ? value : -32768.0f;
    out[i] = static_cast<short>(std::lrint(value));
  }
}

// A FIFO named x.wav must not hang us: regular files only.
int openWaveFile(const QString& path, int* error) {
  const int fd = openRegularFile(path);
  if (fd < 0) {
    *error = (errno == ENOENT || errno == ENOTDIR) ? transport_error::kFileNotFound
                                                   : transport_error::kNotPlayable;
  }
  return fd;
}

}  // namespace

std::unique_ptr<WaveReader> WaveReader::open(const QString& path, int* error, bool otherFormats) {
  *error = transport_error::kNone;
  const int fd = openWaveFile(path, error);
  if (fd < 0) return nullptr;

  std::unique_ptr<WaveReader> reader(new WaveReader);
  reader->fd_ = fd;
  reader->input_ = std::make_unique<ReadAheadFile>(fd);
  SF_INFO info{};
  reader->file_ = sf_open_virtual(ReadAheadFile::io(), SFM_READ, &info, reader->input_.get());
  const bool wave = reader->file_ != nullptr && isWaveContainer(info.format);
  const bool other = reader->file_ != nullptr && otherFormats && isOtherContainer(info.format);
  // A stream whose length libsndfile cannot tell (a cut Ogg file) reports the largest count.
  if ((!wave && !other) || info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1 ||
      info.samplerate > kMaxRate || info.frames < 0 || info.frames == SF_COUNT_MAX) {
    *error = transport_error::kNotPlayable;
    return nullptr;
  }
  reader->channels_ = info.channels;
  reader->sampleRate_ = info.samplerate;
  reader->frames_ = info.frames;
  if (other) {
    reader->seeksByDecoding_ = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS ||
                               (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    const bool flac = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
    const bool wide = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24;
    reader->encoding_ = wide ? SampleEncoding::S32 : SampleEncoding::S16;
    reader->readPath_ = !flac ? ReadPath::FloatsToShorts : wide ? ReadPath::Ints : ReadPath::Shorts;
    // The scale libsndfile's own 16-bit decoding of that format uses, so that every sample
    // within full scale comes out as it would from there.
    reader->shortScale_ = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG ? 32768.0f : 32767.0f;
    if (!reader->endDecodes()) {
      *error = transport_error::kNotPlayable;
      return nullptr;
    }
    return reader;
  }

  const bool rawIsNative = sf_command(reader->file_, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_FALSE;
  auto take = [&](SampleEncoding encoding, ReadPath readPath) {
    reader->encoding_ = encoding;
    reader->readPath_ = readPath;
  };
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
      take(SampleEncoding::U8, ReadPath::Raw);
      break;
    case SF_FORMAT_PCM_16:
      rawIsNative ? take(SampleEncoding::S16, ReadPath::Raw) : take(SampleEncoding::S16, ReadPath::Shorts);
      break;
    case SF_FORMAT_PCM_24:
      rawIsNative ? take(SampleEncoding::S24, ReadPath::Raw) : take(SampleEncoding::S32, ReadPath::Ints);
      break;
    case SF_FORMAT_PCM_32:
      rawIsNative ? take(SampleEncoding::S32, ReadPath::Raw) : take(SampleEncoding::S32, ReadPath::Ints);
      break;
    case SF_FORMAT_FLOAT:
      rawIsNative ? take(SampleEncoding::Float32, ReadPath::Raw)
                  : take(SampleEncoding::Float32, ReadPath::Floats);
      break;
    case SF_FORMAT_DOUBLE:
      take(SampleEncoding::Float32, ReadPath::Floats);
      break;
    default:
      take(SampleEncoding::S16, ReadPath::Shorts);
      break;
  }
  return reader;
}

WaveReader::~WaveReader() {
  if (file_ != nullptr) sf_close(file_);
  if (fd_ >= 0) ::close(fd_);
}

int WaveReader::bytesPerFrame() const { return bytesPerSample(encoding_) * channels_; }

qint64 WaveReader::lengthMs() const {
  // Split so frames * 1000 cannot overflow.
  return frames_ / sampleRate_ * 1000 + frames_ % sampleRate_ * 1000 / sampleRate_;
}

// The header's length is only a promise in these formats: a file cut short promises
// frames it cannot give. Its last frame must decode, as a damaged WAVE's header must read.
bool WaveReader::endDecodes() {
  if (frames_ == 0) return true;
  std::vector<char> last(static_cast<size_t>(bytesPerFrame()));
  nextFrame_ = sf_seek(file_, frames_ - 1, SEEK_SET);
  const bool decoded = nextFrame_ == frames_ - 1 && read(last.data(), 1) == 1;
  nextFrame_ = sf_seek(file_, 0, SEEK_SET);
  return decoded && nextFrame_ == 0;
}

void WaveReader::seekMs(qint64 ms) {
  const qint64 clamped = std::clamp<qint64>(ms, 0, lengthMs());
  const qint64 frame = clamped / 1000 * sampleRate_ + clamped % 1000 * sampleRate_ / 1000;
  seekFrame(std::min(frame, frames_));
}

void WaveReader::seekFrame(qint64 frame) {
  if (!seeksByDecoding_ || frame == 0) {
    const sf_count_t reached = sf_seek(file_, frame, SEEK_SET);
    nextFrame_ = reached < 0 ? frames_ : reached;
    return;
  }
  // Forward from where the decoder is; back only by starting again.
  if (frame < nextFrame_) {
    nextFrame_ = sf_seek(file_, 0, SEEK_SET);
    if (nextFrame_ != 0) {
      nextFrame_ = frames_;
      return;
    }
  }
  constexpr qint64 kBlockFrames = 4096;
  std::vector<char> block(static_cast<size_t>(kBlockFrames * bytesPerFrame()));
  while (nextFrame_ < frame) {
    if (read(block.data(), std::min(kBlockFrames, frame - nextFrame_)) == 0) {
      nextFrame_ = frames_;
      return;
    }
  }
}

qint64 WaveReader::read(void* out, qint64 maxFrames) {
  const qint64 wanted = std::min(maxFrames, frames_ - nextFrame_);
  if (wanted <= 0) return 0;
  sf_count_t got = 0;
  switch (readPath_) {
    case ReadPath::Raw: {
      const sf_count_t bytes = sf_read_raw(file_, out, wanted * bytesPerFrame());
      got = bytes > 0 ? bytes / bytesPerFrame() : 0;
      break;
    }
    case ReadPath::Shorts:
      got = sf_readf_short(file_, static_cast<short*>(out), wanted);
      break;
    case ReadPath::Ints:
      got = sf_readf_int(file_, static_cast<int*>(out), wanted);
      break;
    case ReadPath::Floats:
      got = sf_readf_float(file_, static_cast<float*>(out), wanted);
      break;
    case ReadPath::FloatsToShorts:
      decoded_.resize(static_cast<size_t>(wanted * channels_));
      got = sf_readf_float(file_, decoded_.data(), wanted);
      if (got > 0) clipToShorts(decoded_.data(), static_cast<short*>(out), got * channels_, shortScale_);
      break;
  }
  if (got < 0) got = 0;
  nextFrame_ += got;
  return got;
}

}  // namespace sonelka::platform
