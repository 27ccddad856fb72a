// Writes a small WAVE file of every container and sub-format libsndfile makes, and a FLAC,
// Ogg Vorbis, Opus and MP3 file, into the folder given, as the starting corpus of
// fuzz_wave_reader.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One format code and the part it adds to the seed's file name; the code is a bare container, a
// bare encoding or both already joined, depending on the table.
struct Named {
  int format;
  const char* name;
};

constexpr Named kContainers[] = {
    {SF_FORMAT_WAV, "wav"}, {SF_FORMAT_WAVEX, "wavex"}, {SF_FORMAT_RF64, "rf64"}};
constexpr Named kEncodings[] = {
    {SF_FORMAT_PCM_U8, "u8"},     {SF_FORMAT_PCM_16, "s16"},       {SF_FORMAT_PCM_24, "s24"},
    {SF_FORMAT_PCM_32, "s32"},    {SF_FORMAT_FLOAT, "float"},      {SF_FORMAT_DOUBLE, "double"},
    {SF_FORMAT_IMA_ADPCM, "ima"}, {SF_FORMAT_MS_ADPCM, "msadpcm"}, {SF_FORMAT_ALAW, "alaw"},
    {SF_FORMAT_ULAW, "ulaw"},     {SF_FORMAT_GSM610, "gsm"},
};
// The other formats the reader takes, each in its own container.
constexpr Named kOtherFormats[] = {
    {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "s16.flac"},        {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "s24.flac"},
    {SF_FORMAT_OGG | SF_FORMAT_VORBIS, "vorbis.ogg"},       {SF_FORMAT_OGG | SF_FORMAT_OPUS, "opus.opus"},
    {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "mp3.mp3"},
};
constexpr int kFrames = 64;

// False means no seed was counted, either because libsndfile rejects the combination or because
// the file could not be opened or closed.
bool writeSeed(const std::string& path, int format, int channels) {
  SF_INFO info{};
  // Opus takes only a few sample rates, and 8000 is one of them, so one rate serves every format.
  info.samplerate = 8000;
  info.channels = channels;
  info.format = format;
  // The tables are crossed blindly, so impossible pairs such as stereo GSM 6.10 are dropped here,
  // before a file is created.
  if (sf_format_check(&info) == 0) return false;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  // Samples are interleaved: 64 frames in stereo need 128 shorts, while the write below counts
  // frames.
  std::vector<short> samples(static_cast<size_t>(kFrames * channels));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<short>(8000 * std::sin(0.3 * static_cast<double>(i)));
  sf_writef_short(file, samples.data(), kFrames);
  // Closing writes out what the encoder still holds and completes the header, so its result
  // decides success.
  return sf_close(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  int written = 0;
  for (const Named& container : kContainers) {
    for (const Named& encoding : kEncodings) {
      for (const int channels : {1, 2}) {
        const std::string path = std::string(argv[1]) + "/" + container.name + "-" + encoding.name + "-" +
                                 std::to_string(channels) + ".wav";
        // Container and encoding occupy separate bits, so OR joins them; WAV with u8 in mono
        // becomes wav-u8-1.wav.
        if (writeSeed(path, container.format | encoding.format, channels)) ++written;
      }
    }
  }
  for (const Named& other : kOtherFormats) {
    for (const int channels : {1, 2}) {
      // The channel count leads because these names already end in their extension, as in
      // 2-s16.flac.
      const std::string path = std::string(argv[1]) + "/" + std::to_string(channels) + "-" + other.name;
      if (writeSeed(path, other.format, channels)) ++written;
    }
  }
  std::printf("%d seeds\n", written);
  // Rejected combinations are expected, so a single seed is enough for success.
  return written > 0 ? 0 : 1;
}
