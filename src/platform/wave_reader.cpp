/*
 * Opens a WAVE file through libsndfile, settles once how its samples will be delivered, and then
 * streams them. open() picks a pair of encoding and read path; bytesPerFrame() and read() both
 * depend on that pair, so the two must always agree. nextFrame_ follows the read point and bounds
 * each read.
 */
#include "platform/wave_reader.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/safe_file.h"
#include "platform/transport.h"

namespace sonelka::platform {
namespace {

constexpr int kMaxChannels = 32;  // what the sound server takes
constexpr int kMaxRate = 48000 * 8;

bool isWaveContainer(int format) {
  const int container = format & SF_FORMAT_TYPEMASK;
  return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_RF64;
}

// These sizes must match what read() writes for each encoding, because callers size their buffers
// in frames through bytesPerFrame().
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

std::unique_ptr<WaveReader> WaveReader::open(const QString& path, int* error) {
  *error = transport_error::kNone;
  const int fd = openWaveFile(path, error);
  if (fd < 0) return nullptr;

  std::unique_ptr<WaveReader> reader(new WaveReader);
  // From here the reader owns the descriptor, so each early return below closes it through the
  // destructor.
  reader->fd_ = fd;
  SF_INFO info{};
  // SF_FALSE leaves the descriptor ours to close; with SF_TRUE sf_close() would close it too, and
  // the destructor would close it a second time.
  reader->file_ = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
  // The lower bound on the rate also keeps the divisions in lengthMs() away from zero, and the one
  // on channels does the same for the frame size in read().
  if (reader->file_ == nullptr || !isWaveContainer(info.format) || info.channels < 1 ||
      info.channels > kMaxChannels || info.samplerate < 1 || info.samplerate > kMaxRate || info.frames < 0) {
    *error = transport_error::kNotPlayable;
    return nullptr;
  }
  reader->channels_ = info.channels;
  reader->sampleRate_ = info.samplerate;
  reader->frames_ = info.frames;

  // Raw bytes can be passed on untouched only when the file's byte order is the host's; otherwise
  // libsndfile decodes them into host order.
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
      // libsndfile has no packed 24-bit reader, so swapped data comes out as 32-bit ints and a
      // sample takes 4 bytes instead of 3.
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
  // The libsndfile handle goes first, as it still refers to the descriptor.
  if (file_ != nullptr) sf_close(file_);
  if (fd_ >= 0) ::close(fd_);
}

int WaveReader::bytesPerFrame() const { return bytesPerSample(encoding_) * channels_; }

// For 66150 frames at 44100: 1 whole second gives 1000, the remaining 22050 frames give 500,
// together 1500 ms.
qint64 WaveReader::lengthMs() const {
  // Split so frames * 1000 cannot overflow.
  return frames_ / sampleRate_ * 1000 + frames_ % sampleRate_ * 1000 / sampleRate_;
}

void WaveReader::seekMs(qint64 ms) {
  const qint64 clamped = std::clamp<qint64>(ms, 0, lengthMs());
  // The inverse of lengthMs(), also split and rounded down: 1500 ms at 44100 is 44100 + 22050 =
  // frame 66150.
  qint64 frame = clamped / 1000 * sampleRate_ + clamped % 1000 * sampleRate_ / 1000;
  frame = std::min(frame, frames_);
  const sf_count_t reached = sf_seek(file_, frame, SEEK_SET);
  // A failed seek puts the read point at the end, so the next read() returns 0 and atEnd() is
  // true.
  nextFrame_ = reached < 0 ? frames_ : reached;
}

qint64 WaveReader::read(void* out, qint64 maxFrames) {
  const qint64 wanted = std::min(maxFrames, frames_ - nextFrame_);
  if (wanted <= 0) return 0;
  sf_count_t got = 0;
  switch (readPath_) {
    case ReadPath::Raw: {
      // Raw reads count in bytes, the others in frames. Stereo S24 has 6 bytes a frame, so 100
      // frames ask for 600 bytes, and 300 bytes received count as 50 frames.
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
  }
  if (got < 0) got = 0;
  nextFrame_ += got;
  return got;
}

}  // namespace sonelka::platform
