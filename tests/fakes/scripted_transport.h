#pragma once
// A transport for the window tests. It plays nothing; the test fires the end of a play
// (completion 1) and status(). As the real transport, it posts completion 4 from the event
// loop when a running or paused play is cut short (Open, Close, Stop, Next, Prev while
// paused) and 2 when a Play replaces one (the "Prev" command's own completion comes from
// Transport). Every call is logged in order: "Open", "Close",
// "Play", "Stop", "Pause", "Prev", "Next", "FileName=<path>", "From=<ms>".
//
// open() fails with the error scripted for the path; otherwise it succeeds for a path
// that exists (stopped at 0, with the length set for it or the default length) and fails
// with 30275 for one that does not; a failed open leaves fileName() "". The commands move mode and position
// the way the real transport does; setMode()/setPosition() put them anywhere.

#include <QHash>
#include <QStringList>

#include "platform/audio/transport.h"

namespace sonelka::testing {

class ScriptedTransport : public platform::Transport {
  Q_OBJECT
 public:
  explicit ScriptedTransport(QObject* parent = nullptr) : Transport(parent) {}

  QStringList log;

  void setOpenError(const QString& path, int error) { openErrors_.insert(path, error); }
  void setLengthFor(const QString& path, qint64 ms) { lengths_.insert(path, ms); }
  void setDefaultLength(qint64 ms) { defaultLength_ = ms; }
  void setPosition(qint64 ms) { position_ = ms; }
  void setMode(platform::TransportMode mode) { mode_ = mode; }
  // Opens made from now on find the last track's tail still heard; fire trackAudible().
  void setPreviousTrackStillHeard(bool heard) { previousTrackStillHeard_ = heard; }

  void fireCompletion(int code) { emit completion(code); }
  // A play reaching the end of the track, as the real transport reports it: stopped at
  // the end, then completion 1.
  void endTrack();
  void fireStatus() { emit status(); }

  QString fileName() const override { return fileName_; }
  void setFileName(const QString& path) override;
  int open() override;
  void close() override;
  void play() override;
  void stop() override;
  void stopAtStart() override;
  void pause() override;
  void rewind() override;
  void toEnd() override;
  qint64 length() const override { return length_; }
  qint64 position() const override { return position_; }
  qint64 from() const override { return from_; }
  void setFrom(qint64 ms) override;
  platform::TransportMode mode() const override { return mode_; }
  bool previousTrackStillHeard() const override { return previousTrackStillHeard_; }

 private:
  bool playing() const;
  void postCut(int code);

  QHash<QString, int> openErrors_;
  QHash<QString, qint64> lengths_;
  qint64 defaultLength_ = 60000;
  QString fileName_;
  qint64 length_ = 0;
  qint64 position_ = 0;
  qint64 from_ = 0;
  bool fromSet_ = false;
  platform::TransportMode mode_ = platform::TransportMode::NotOpen;
  bool previousTrackStillHeard_ = false;
};

}  // namespace sonelka::testing
