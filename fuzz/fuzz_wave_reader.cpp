// Any bytes as a track, opened and read through the program's reader as the transport
// does with the other formats on (WAVE, FLAC, Ogg Vorbis, Opus, MP3): the header on open,
// then the samples block by block, with seeks.
// The file lives in memory (memfd), so no disk is touched. What is read must stay
// within what was announced.
#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/transport.h"
#include "platform/audio/wave_reader.h"

using namespace sonelka::platform;

namespace {

constexpr qint64 kBlockFrames = 1024;

// One file in memory, reached by a path as the transport reaches a track.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("fuzz.wav", MFD_CLOEXEC)) {
    if (fd_ < 0) std::abort();
  }
  ~MemoryFile() { ::close(fd_); }
  QString hold(const uint8_t* data, size_t size) const {
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    return QStringLiteral("/proc/self/fd/%1").arg(fd_);
  }

 private:
  int fd_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const MemoryFile file;
  int error = transport_error::kNone;
  const std::unique_ptr<WaveReader> reader = WaveReader::open(file.hold(data, size), &error, true);
  if (!reader) {
    if (error != transport_error::kNotPlayable) std::abort();
    return 0;
  }
  if (error != transport_error::kNone || reader->channels() < 1 || reader->sampleRate() < 1) std::abort();
  std::vector<char> block(static_cast<size_t>(kBlockFrames * reader->bytesPerFrame()));
  qint64 total = 0;
  // A damaged file may announce far more than it holds; a few blocks show the way.
  for (int i = 0; i < 64 && !reader->atEnd(); ++i) {
    const qint64 got = reader->read(block.data(), kBlockFrames);
    if (got < 0 || got > kBlockFrames) std::abort();
    if (got == 0) break;
    total += got;
  }
  if (total > reader->frames()) std::abort();
  reader->seekMs(reader->lengthMs() / 2);
  reader->read(block.data(), kBlockFrames);
  reader->seekMs(-1);
  reader->read(block.data(), kBlockFrames);
  return 0;
}
