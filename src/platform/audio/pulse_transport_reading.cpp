// PulseTransport's reader thread: every seek and read of the open file, so that neither
// a command on the UI thread nor the audio thread waits for the disk or a decoder. It
// reads without the mainloop lock and takes it only to ask how much the stream takes and
// to write what it read, and reads each refill ahead for the audio thread to write at the
// stream's request; a play cut meanwhile (another generation) takes none of it.

#include <algorithm>

#include "platform/audio/pulse_connection.h"
#include "platform/audio/pulse_transport.h"
#include "platform/audio/wave_reader.h"

namespace sonelka::platform {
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
  ahead_ = {};
}

// Mainloop lock held: the refill read ahead for the current play, if it is ready.
void PulseTransport::writeReadAhead() {
  bool fileEnds = false;
  {
    const std::lock_guard<std::mutex> hold(readLock_);
    if (!ahead_.ready || ahead_.generation != feedGeneration_) return;
    ahead_.ready = false;
    fileEnds = ahead_.fileEnds;
    std::swap(ahead_.bytes, aheadWritten_);
  }
  deliver(feedGeneration_, aheadWritten_.data(), aheadWritten_.size(), fileEnds);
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

// Writes until the stream takes no more of the request's play or the file ends, then
// reads the next refill ahead. Once the play has started, what is less than a refill is
// left to the next request, which the audio thread answers from the read-ahead alone.
void PulseTransport::writeAhead(const ReadRequest& request, std::vector<char>& block) {
  WaveReader& reader = *request.reader;
  const auto frameBytes = static_cast<size_t>(reader.bytesPerFrame());
  bool fileEnds = false;
  bool readAheadWaits = false;
  {
    const std::lock_guard<std::mutex> hold(readLock_);
    if (ahead_.ready && ahead_.generation == request.generation) {
      ahead_.ready = false;
      fileEnds = ahead_.fileEnds;
      readAheadWaits = true;
      std::swap(ahead_.bytes, block);
    }
  }
  if (readAheadWaits) {
    PulseConnection::Lock lock(*connection_);
    if (!deliver(request.generation, block.data(), block.size(), fileEnds)) return;
  }
  size_t refill = 0;
  for (;;) {
    size_t wanted = 0;
    bool started = false;
    {
      PulseConnection::Lock lock(*connection_);
      wanted = writableFor(request.generation);
      refill = refillFor(request.generation);
      started = firstBufferWritten_;
    }
    if (refill == 0) return;
    const auto frames = static_cast<qint64>(std::min(wanted, kReadBlockBytes) / frameBytes);
    if (frames == 0 || (started && wanted < refill)) break;
    block.resize(static_cast<size_t>(frames) * frameBytes);
    const qint64 got = reader.read(block.data(), frames);
    fileEnds = got < frames || reader.atEnd();
    PulseConnection::Lock lock(*connection_);
    if (!deliver(request.generation, block.data(), static_cast<size_t>(got) * frameBytes, fileEnds)) return;
  }
  readNextRefill(request, refill, block);
}

void PulseTransport::readNextRefill(const ReadRequest& request, size_t bytes, std::vector<char>& block) {
  WaveReader& reader = *request.reader;
  const auto frameBytes = static_cast<size_t>(reader.bytesPerFrame());
  const auto frames = static_cast<qint64>(bytes / frameBytes);
  if (frames == 0) return;
  block.resize(static_cast<size_t>(frames) * frameBytes);
  const qint64 got = reader.read(block.data(), frames);
  block.resize(static_cast<size_t>(got) * frameBytes);
  const bool fileEnds = got < frames || reader.atEnd();
  const std::lock_guard<std::mutex> hold(readLock_);
  std::swap(ahead_.bytes, block);
  ahead_.generation = request.generation;
  ahead_.fileEnds = fileEnds;
  ahead_.ready = true;
}

}  // namespace sonelka::platform
