#pragma once
// An open file handed to libsndfile through its virtual I/O, read ahead a block at a
// time: libsndfile's MP3 decoder asks for each frame's header and body apart, a few
// hundred bytes each, which on the descriptor itself is a read call each.

#include <sndfile.h>

#include <vector>

namespace sonelka::platform {

class ReadAheadFile {
 public:
  // fd stays the caller's, open for as long as libsndfile holds this.
  explicit ReadAheadFile(int fd) : fd_(fd) {}
  ReadAheadFile(const ReadAheadFile&) = delete;
  ReadAheadFile& operator=(const ReadAheadFile&) = delete;

  // The callbacks for sf_open_virtual, with this as the user data.
  static SF_VIRTUAL_IO* io();

 private:
  static constexpr sf_count_t kBlockBytes = 64 * 1024;
  sf_count_t length() const;
  sf_count_t seek(sf_count_t offset, int whence);
  sf_count_t read(char* out, sf_count_t bytes);

  int fd_;
  sf_count_t position_ = 0;
  sf_count_t blockStart_ = 0;
  sf_count_t blockBytes_ = 0;
  std::vector<char> block_ = std::vector<char>(kBlockBytes);
};

}  // namespace sonelka::platform
