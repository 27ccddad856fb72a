// sonelka_write_tone FORMAT SECONDS PATH: writes a 440 Hz stereo tone at half scale in one
// of the formats the program plays (wav, flac, ogg, opus, mp3), through libsndfile as the
// tests make theirs, for measures that play the same sound in each format.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

struct Format {
  const char* name;
  int format;
  int rate;
};

constexpr Format kFormats[] = {
    {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100},
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100},
    {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
    {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s wav|flac|ogg|opus|mp3 SECONDS PATH\n", argv[0]);
    return 2;
  }
  const Format* format = nullptr;
  for (const Format& known : kFormats) {
    if (std::strcmp(known.name, argv[1]) == 0) format = &known;
  }
  if (format == nullptr) return 2;
  SF_INFO info{};
  info.samplerate = format->rate;
  info.channels = 2;
  info.format = format->format;
  SNDFILE* file = sf_open(argv[3], SFM_WRITE, &info);
  if (file == nullptr) {
    std::fprintf(stderr, "%s\n", sf_strerror(nullptr));
    return 1;
  }
  const long frames = std::atol(argv[2]) * format->rate;
  constexpr long kBlock = 4096;
  std::vector<float> block(kBlock * 2);
  for (long done = 0; done < frames; done += kBlock) {
    const long count = std::min(kBlock, frames - done);
    for (long f = 0; f < count; ++f) {
      const float value = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 *
                                                             static_cast<double>(done + f) / format->rate));
      block[2 * f] = block[2 * f + 1] = value;
    }
    sf_writef_float(file, block.data(), count);
  }
  return sf_close(file) == 0 ? 0 : 1;
}
