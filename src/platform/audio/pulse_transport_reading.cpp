// PulseTransport's reader thread: every seek and read of the open file, so that neither
// a command on the UI thread nor the audio thread waits for the disk or a decoder. It
// reads without the mainloop lock and takes it only to ask how much the stream takes and
// to write what it read; a play cut meanwhile (another generation) takes none of it.

#include <algorithm>

#include "platform/audio/pulse_connection.h"
#include "platform/audio/pulse_transport.h"
#include "platform/audio/wave_reader.h"

namespace sonelka::platform {
namespace {

// The most read at once: a refill of most formats in one read, and little memory for
// the widest ones, which take several.
constexpr size_t kReadBlockBytes = 256 * 1024;

}  // namespace

// Mainloop lock held. A play's start (seekMs set) replaces whatever was asked before; a
// refill of the same play keeps a start not yet taken up.
void PulseTransport::askRead(std::optional<qint64> seekMs) {
  {
    const std::lock_guard<std::mutex> hold(readLock_);
    if (seekMs || readRequest_.generation != feedGeneration_) {
      readRequest_ = {reader_, feedGeneration_, seekMs};
    }
    readWanted_ = true;
  }
  readWake_.notify_one();
}

// Mainloop lock held: the closed file is let go as soon as the reader thread is done with it.
void PulseTransport::releaseReader() {
  const std::lock_guard<std::mutex> hold(readLock_);
  readRequest_.reader.reset();
}

void PulseTransport::readAhead() {
  std::vector<char> block;
  for (;;) {
    ReadRequest request;
    {
      std::unique_lock<std::mutex> hold(readLock_);
      readWake_.wait(hold, [this] { return readerQuits_ || readWanted_; });
      if (readerQuits_) return;
      readWanted_ = false;
      request = readRequest_;
      readRequest_.seekMs.reset();
    }
    if (request.reader == nullptr) continue;
    if (request.seekMs) request.reader->seekMs(*request.seekMs);
    writeAhead(request, block);
  }
}

// Reads and writes until the stream takes no more of the request's play or the file ends.
void PulseTransport::writeAhead(const ReadRequest& request, std::vector<char>& block) {
  WaveReader& reader = *request.reader;
  const auto frameBytes = static_cast<size_t>(reader.bytesPerFrame());
  for (;;) {
    size_t wanted = 0;
    {
      PulseConnection::Lock lock(*connection_);
      wanted = writableFor(request.generation);
    }
    const auto frames = static_cast<qint64>(std::min(wanted, kReadBlockBytes) / frameBytes);
    if (frames == 0) return;
    block.resize(static_cast<size_t>(frames) * frameBytes);
    const qint64 got = reader.read(block.data(), frames);
    const bool fileEnds = got < frames || reader.atEnd();
    PulseConnection::Lock lock(*connection_);
    if (!deliver(request.generation, block.data(), static_cast<size_t>(got) * frameBytes, fileEnds)) return;
  }
}

}  // namespace sonelka::platform
