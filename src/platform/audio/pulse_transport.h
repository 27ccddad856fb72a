#pragma once
// The transport over libsndfile (reading) and libpulse (playing). The contract is
// Transport's; threads and lock order are described at the top of pulse_transport.cpp.
//
// Error numbers of open(): 30275 nothing at the path; 30304 a folder, an unreadable file
// or anything that is not a playable WAVE/WAVEX/RF64 file; 30263 no sound server answers
// (the connection is made at the first open and made again at a later open or play after
// the server went away). After a failed open nothing is open (mode 524) and fileName() is "".
//
// play() starts from from() when it was set since the last play, otherwise from the
// position; from the start when the position is at the end.

#include <pulse/sample.h>
#include <sys/time.h>

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/play_phase.h"
#include "platform/audio/transport.h"

struct pa_operation;
struct pa_stream;
struct pa_time_event;
struct pa_mainloop_api;

namespace sonelka::platform {

class PulseConnection;
class PulseStreamVolume;
class WaveReader;

class PulseTransport : public Transport {
  Q_OBJECT
 public:
  explicit PulseTransport(QObject* parent = nullptr);
  ~PulseTransport() override;

  QString fileName() const override { return fileName_; }
  void setFileName(const QString& path) override { fileName_ = path; }

  int open() override;
  void close() override;
  void play() override;
  void stop() override;
  void stopAtStart() override;
  void pause() override;
  void rewind() override;
  void toEnd() override;

  qint64 length() const override { return mode_ == TransportMode::NotOpen ? 0 : lengthMs_; }
  qint64 position() const override;
  qint64 from() const override { return from_; }
  void setFrom(qint64 ms) override;
  TransportMode mode() const override { return mode_; }
  bool previousTrackStillHeard() const override { return audiblePending_; }

  // Playback streams created so far: tracks of one sample format share one stream.
  int streamsCreated() const { return streamsCreated_; }

  // The WAVE-out side of the mixer (PulseMixer). The stream volume is kept while no
  // stream exists and given to each new stream when it is made, so it is in force
  // before the stream's first sample; a live stream gets a change at once.
  void setStreamVolume(StereoVolume volume);
  // The live stream's volume as the server has it (one round trip), else the kept one;
  // nullopt when no server answers.
  std::optional<StereoVolume> streamVolume() const;
  // The sink new streams go to (empty: the server's default); a live stream moves there.
  void setSink(const QByteArray& sinkName);
  // The server connection, shared with the mixer so that volume changes and samples
  // reach the server in the order they were made.
  std::shared_ptr<PulseConnection> connection() const { return connection_; }

  // Debug builds call this with a description of every change of the play phase that
  // play_phase.h does not allow, on whichever thread made it; nullptr, the default,
  // aborts there. Release builds do not check.
  using PhaseFaultHandler = void (*)(const char* description);
  static void setPhaseFaultHandler(PhaseFaultHandler handler);

 private:
  bool playing() const;    // a play is running or paused
  void cutPlay(int code);  // drops the queued audio and reports code
  void dropQueuedAudio();
  void startFeedingFrom(qint64 startMs);
  void postCompletion(int code);
  void onFeedEnded(quint64 generation);
  void onStreamLost();
  void reportServerLost();
  void onAudible(quint64 openGeneration);

  // Mainloop lock held (pulse_transport_stream.cpp).
  void setPhase(PlayPhase next, const char* why);
  void holdPlay();
  void resumePlay();
  bool ensureStream(const WaveReader& reader);
  void retireStream();
  void dropAllStreams();
  void resumeStream();
  void quietStream();
  void refreshClock();
  void refreshStaleClock();
  size_t writableFor(quint64 generation) const;
  bool deliver(quint64 generation, const char* data, size_t bytes, bool fileEnds);
  void startAfterFirstBuffer();
  void askRead(std::optional<qint64> seekMs);
  void onFileFed();
  void askTiming();
  void onFreshTiming();
  void postEnd();
  void becomeSilent();
  void scheduleAudible(quint64 openGeneration);
  void postAudible();
  qint64 clockPositionMs() const;
  std::optional<pa_usec_t> unheardUs() const;
  void uncork();
  static void onWriteRequest(pa_stream* stream, size_t bytes, void* self);

  // The reader thread (pulse_transport_reading.cpp).
  struct ReadRequest {
    std::shared_ptr<WaveReader> reader;
    quint64 generation = 0;
    std::optional<qint64> seekMs;  // where the play starts; empty for a refill
  };
  void readAhead();
  void writeAhead(const ReadRequest& request, std::vector<char>& block);
  void releaseReader();
  static void onStreamState(pa_stream* stream, void* self);
  static void onTiming(pa_stream* stream, int success, void* self);
  static void onTailDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
  static void onAudibleDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
  static void onRetiredTiming(pa_stream* stream, int success, void* self);
  static void onRetiredDrained(pa_stream* stream, int success, void* self);
  static void onRetiredDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
  void onRetiredHeard();
  void stopRetiredStart();
  void startAfterRetired();
  static bool isLive(pa_stream* stream);
  static void runAndForget(pa_operation* operation);

  std::shared_ptr<PulseConnection> connection_;
  std::unique_ptr<PulseStreamVolume> streamVolume_;  // mainloop lock held

  // UI thread only.
  QString fileName_;
  TransportMode mode_ = TransportMode::NotOpen;
  qint64 lengthMs_ = 0;
  qint64 from_ = 0;
  bool fromSet_ = false;
  qint64 stoppedAtMs_ = 0;
  qint64 playStartMs_ = 0;
  quint64 generation_ = 0;
  bool serverLossReported_ = false;
  mutable qint64 lastPositionMs_ = 0;  // where the play was last heard
  int streamsCreated_ = 0;
  quint64 openGeneration_ = 0;
  bool audiblePending_ = false;  // the open track is heard once the last one's tail ends
  // The sink new streams go to; empty for the server's default sink.
  QByteArray sinkName_;

  // Shared with the audio thread: mainloop lock held.
  std::shared_ptr<WaveReader> reader_;  // read and moved only by the reader thread
  pa_stream* stream_ = nullptr;
  int streamFormat_ = 0;  // the stream's pa_sample_spec
  quint32 streamRate_ = 0;
  int streamChannels_ = 0;
  pa_stream* retiring_ = nullptr;  // the previous format's stream playing out its tail
  bool retiringDrained_ = false;   // all of it has gone to the sink, which may still play it
  pa_time_event* retiredDue_ = nullptr;
  PlayPhase phase_ = PlayPhase::Silent;  // changed only through setPhase
  bool fileFed_ = false;                 // the file has given this play's last sample
  bool firstBufferWritten_ = false;      // this play's first buffer is on the stream
  struct timeval startedAt_ {};          // when the stream was last uncorked
  quint64 feedGeneration_ = 0;
  quint64 writtenThisPlay_ = 0;  // bytes, since the play started or the track was opened
  int timingRequests_ = 0;       // asked of the server and not answered yet
  pa_time_event* tailDue_ = nullptr;
  pa_time_event* audibleDue_ = nullptr;
  bool audibleWanted_ = false;     // the open track waits for the last one's tail
  quint64 audibleGeneration_ = 0;  // the open whose track becomes audible then

  // The reader thread's work. Lock order: the mainloop lock, then readLock_; the reader
  // thread never takes the mainloop lock while it holds readLock_.
  std::mutex readLock_;
  std::condition_variable readWake_;
  ReadRequest readRequest_;   // readLock_ held
  bool readWanted_ = false;   // readLock_ held
  bool readerQuits_ = false;  // readLock_ held
  std::thread readerThread_;  // last: started when everything above is made
};

}  // namespace sonelka::platform
