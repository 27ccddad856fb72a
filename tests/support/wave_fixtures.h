#pragma once
// WAVE files made at test time: tones in every encoding the player takes, broken files,
// and a huge sparse file that costs no disk.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace sonelka::testing {

enum class WaveEncoding { Pcm8, Pcm16, Pcm24, Pcm32, Float32, Float64, ImaAdpcm, MsAdpcm, ALaw, MuLaw };
// Aiff is a foreign container: a good sound file that is not a WAVE file. The formats
// from Flac on are the other formats the option takes; Flac keeps the encoding (16 or 24
// bits), the lossy ones have their own; Mp3 is of variable bit rate, Mp3Cbr constant.
enum class WaveContainer { Wav, WavEx, Rf64, Aiff, Flac, Vorbis, Opus, Mp3, Mp3Cbr };

struct ToneSpec {
  WaveEncoding encoding = WaveEncoding::Pcm16;
  WaveContainer container = WaveContainer::Wav;
  int rate = 44100;
  int channels = 2;
  qint64 frames = 44100;
  double frequency = 440.0;
  double amplitude = 0.5;  // of full scale
  // Not 0: noise from this seed in place of the tone, every channel its own. Unlike a
  // long tone, any few frames of it tell where in which file they lie.
  unsigned noiseSeed = 0;
};

// Writes a sine tone through libsndfile a block at a time; false when libsndfile
// refuses the combination.
bool writeTone(const QString& path, const ToneSpec& spec);

enum class BrokenWave {
  TextRenamed,      // a text file named .wav
  Empty,            // zero bytes
  TruncatedHeader,  // the first 20 bytes of a good file
  NoDataChunk,      // RIFF, WAVE and fmt, then nothing
};
bool writeBrokenWave(const QString& path, BrokenWave kind);

// Every frame of a sound file as libsndfile decodes it, interleaved 16-bit, clipped
// ("" if it cannot be read).
QByteArray decodeToShorts(const QString& path);
// The same as libsndfile's floats, full scale 1.0.
std::vector<float> decodeToFloats(const QString& path);

// Keeps the first bytes of a file and drops the rest.
bool truncateFile(const QString& path, qint64 bytes);

// The payload of the data chunk: the samples as they lie in the file ("" if none).
QByteArray readDataChunk(const QString& path);

// Overwrites the RIFF size and the data chunk size of a file written by writeTone, so
// they lie about the file.
bool patchChunkSizes(const QString& path, quint32 riffSize, quint32 dataSize);

// A 16-bit stereo 44.1 kHz WAVE header announcing dataBytes of silence, the data left
// as a hole in a sparse file.
bool writeSparseSilence(const QString& path, qint64 dataBytes);

}  // namespace sonelka::testing
