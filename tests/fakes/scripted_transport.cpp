/*
 * Imitates a transport as a small state machine: the commands move a mode, a position and a
 * pending start point, and no sound is made. A successful open() brings the track to Stopped;
 * before that the play commands are logged but leave the mode at NotOpen. A command that cuts a
 * play calls postCut() before it changes the mode, since postCut() judges by the mode whether
 * there is a play to report.
 */
#include "fakes/scripted_transport.h"

#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>

namespace sonelka::testing {

using platform::TransportMode;

void ScriptedTransport::setFileName(const QString& path) {
  log << QStringLiteral("FileName=") + path;
  fileName_ = path;
}

bool ScriptedTransport::playing() const {
  return mode_ == TransportMode::Playing || mode_ == TransportMode::Paused;
}

// As the real transport does: a play cut short or replaced reports it from the event loop.
void ScriptedTransport::postCut(int code) {
  if (!playing()) return;
  // The queued call waits for the event loop, so the cutting command has finished by then. With
  // this as its context, it is dropped if the transport is destroyed first.
  QMetaObject::invokeMethod(
      this, [this, code] { emit completion(code); }, Qt::QueuedConnection);
}

int ScriptedTransport::open() {
  log << QStringLiteral("Open");
  postCut(platform::completion_code::kAborted);
  mode_ = TransportMode::NotOpen;
  length_ = 0;
  position_ = 0;
  // A scripted error wins over the file check, so an existing file can be made to fail.
  int error = openErrors_.value(fileName_, platform::transport_error::kNone);
  if (error == platform::transport_error::kNone && !QFileInfo::exists(fileName_)) {
    error = platform::transport_error::kFileNotFound;
  }
  if (error != platform::transport_error::kNone) {
    fileName_.clear();
    return error;
  }
  length_ = lengths_.value(fileName_, defaultLength_);
  mode_ = TransportMode::Stopped;
  fromSet_ = false;
  return error;
}

void ScriptedTransport::close() {
  log << QStringLiteral("Close");
  postCut(platform::completion_code::kAborted);
  mode_ = TransportMode::NotOpen;
  length_ = 0;
  position_ = 0;
}

void ScriptedTransport::play() {
  log << QStringLiteral("Play");
  if (mode_ == TransportMode::NotOpen) return;
  postCut(platform::completion_code::kSuperseded);
  // With a length of 60000, From=70000 is held to 60000. A second Play finds no start point and
  // the position at the end, so it begins at 0.
  if (fromSet_) {
    position_ = std::clamp<qint64>(from_, 0, length_);
  } else if (position_ >= length_) {
    position_ = 0;
  }
  fromSet_ = false;
  mode_ = TransportMode::Playing;
}

void ScriptedTransport::stop() {
  log << QStringLiteral("Stop");
  postCut(platform::completion_code::kAborted);
  if (mode_ != TransportMode::NotOpen) mode_ = TransportMode::Stopped;
}

// Logged as the Stop it is; where it leaves the track shows in position().
void ScriptedTransport::stopAtStart() {
  stop();
  if (mode_ == TransportMode::NotOpen) return;
  position_ = 0;
  fromSet_ = false;
}

void ScriptedTransport::pause() {
  log << QStringLiteral("Pause");
  if (mode_ == TransportMode::Playing) {
    mode_ = TransportMode::Paused;
  } else if (mode_ == TransportMode::Paused) {
    mode_ = TransportMode::Playing;
  }
}

void ScriptedTransport::rewind() {
  log << QStringLiteral("Prev");
  if (mode_ == TransportMode::NotOpen) return;
  // A playing track plays on from the start; a paused one is cut.
  if (mode_ == TransportMode::Paused) postCut(platform::completion_code::kAborted);
  if (mode_ != TransportMode::Playing) mode_ = TransportMode::Stopped;
  position_ = 0;
  fromSet_ = false;
}

void ScriptedTransport::toEnd() {
  log << QStringLiteral("Next");
  if (mode_ == TransportMode::NotOpen) return;
  postCut(platform::completion_code::kAborted);
  mode_ = TransportMode::Stopped;
  position_ = length_;
  fromSet_ = false;
}

void ScriptedTransport::endTrack() {
  // The state is set first because this emit is not queued: a directly connected slot already sees
  // the track stopped at its end.
  mode_ = TransportMode::Stopped;
  position_ = length_;
  emit completion(platform::completion_code::kSuccessful);
}

void ScriptedTransport::setFrom(qint64 ms) {
  log << QStringLiteral("From=%1").arg(ms);
  from_ = ms;
  // The flag lets 0 count as a start point: at position 30000, From=0 and then Play begins at 0
  // instead of resuming.
  fromSet_ = true;
}

}  // namespace sonelka::testing
