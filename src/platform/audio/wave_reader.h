#pragma once
// One WAVE file (or, when asked for, a FLAC, Ogg Vorbis, Opus or MP3 file) opened through
// libsndfile: open() reads the header only, read() streams the samples a block at a time,
// so memory does not grow with the file.
//
// PCM and float data come out in the file's own sample format (no conversion); encodings
// a sound server cannot take as they are (ADPCM, A-law, mu-law, GSM, double) are decoded
// to 16-bit, or 32-bit float for double. FLAC comes out as 16-bit, or 32-bit for 24-bit
// files; the lossy formats are decoded to 16-bit, clipped, without their encoder delay
// and padding.
//
// Not thread-safe: the owner serialises every call (the transport seeks and reads on its
// reader thread only, and reads the format fields, fixed at open, anywhere).

#include <QString>
#include <memory>
#include <vector>

struct sf_private_tag;

namespace sonelka::platform {

class ReadAheadFile;

// Interleaved samples in the host's byte order.
enum class SampleEncoding { U8, S16, S24, S32, Float32 };

class WaveReader {
 public:
  // A reader for path, or nullptr with *error set to transport_error::kFileNotFound
  // (nothing is there) or transport_error::kNotPlayable (a folder, an unreadable file,
  // anything that is not a WAVE/WAVEX/RF64 file with 1..32 channels and a usable rate).
  // With otherFormats, FLAC, Ogg Vorbis, Opus and MP3 files are taken too; one whose end
  // cannot be decoded (truncated) is not playable.
  static std::unique_ptr<WaveReader> open(const QString& path, int* error, bool otherFormats = false);
  ~WaveReader();
  WaveReader(const WaveReader&) = delete;
  WaveReader& operator=(const WaveReader&) = delete;

  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  qint64 frames() const { return frames_; }
  SampleEncoding encoding() const { return encoding_; }
  int bytesPerFrame() const;
  // frames * 1000 / rate, the remainder dropped.
  qint64 lengthMs() const;

  // Moves the read point to the frame at ms, clamped to [0, length].
  void seekMs(qint64 ms);
  // Reads up to maxFrames frames into out; returns the frames read. Returns fewer than
  // asked only at the end of the data or when the file can no longer be read (truncated
  // under us): both end the track.
  qint64 read(void* out, qint64 maxFrames);
  bool atEnd() const { return nextFrame_ >= frames_; }

 private:
  enum class ReadPath { Raw, Shorts, Ints, Floats, FloatsToShorts };
  WaveReader() = default;
  bool endDecodes();
  void seekFrame(qint64 frame);

  int fd_ = -1;
  std::unique_ptr<ReadAheadFile> input_;
  sf_private_tag* file_ = nullptr;
  int channels_ = 0;
  int sampleRate_ = 0;
  qint64 frames_ = 0;
  qint64 nextFrame_ = 0;
  SampleEncoding encoding_ = SampleEncoding::S16;
  ReadPath readPath_ = ReadPath::Shorts;
  // libsndfile lands a Vorbis seek on the wrong samples, and an MP3 seek too until the
  // decoder has been through that part: such files are decoded up to the frame instead.
  bool seeksByDecoding_ = false;
  float shortScale_ = 32767.0f;
  std::vector<float> decoded_;  // FloatsToShorts: one read's samples before clipping
};

}  // namespace sonelka::platform
