/*
 * Keeps the mode, length and position of a pretend track in plain fields, so a test can check both
 * the log and the state a command leaves. A name given to setFileName() counts from the next
 * open(). While the mode is NotOpen, the commands that move the track are logged and do nothing
 * more.
 */
#include "fakes/scripted_transport.h"

#include <QFileInfo>
#include <algorithm>

namespace sonelka::testing {

using platform::TransportMode;

void ScriptedTransport::setFileName(const QString& path) {
  log << QStringLiteral("FileName=") + path;
  fileName_ = path;
}

int ScriptedTransport::open() {
  log << QStringLiteral("Open");
  mode_ = TransportMode::NotOpen;
  length_ = 0;
  position_ = 0;
  int error = openErrors_.value(fileName_, platform::transport_error::kNone);
  // A scripted error wins over the disk check.
  if (error == platform::transport_error::kNone && !QFileInfo::exists(fileName_)) {
    error = platform::transport_error::kFileNotFound;
  }
  if (error != platform::transport_error::kNone) {
    fileName_.clear();
    return error;
  }
  length_ = lengths_.value(fileName_, defaultLength_);
  mode_ = TransportMode::Stopped;
  // A start point set before the open is dropped, so setFrom() has to follow open().
  fromSet_ = false;
  return error;
}

void ScriptedTransport::close() {
  log << QStringLiteral("Close");
  mode_ = TransportMode::NotOpen;
  length_ = 0;
  position_ = 0;
}

void ScriptedTransport::play() {
  log << QStringLiteral("Play");
  if (mode_ == TransportMode::NotOpen) return;
  if (fromSet_) {
    // With a length of 60000, a start of 70000 becomes 60000 and one of -5 becomes 0. It serves
    // one play.
    position_ = std::clamp<qint64>(from_, 0, length_);
  } else if (position_ >= length_) {
    position_ = 0;
  }
  fromSet_ = false;
  mode_ = TransportMode::Playing;
}

void ScriptedTransport::stop() {
  log << QStringLiteral("Stop");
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
  // A playing track goes on from 0; a paused one becomes stopped.
  if (mode_ != TransportMode::Playing) mode_ = TransportMode::Stopped;
  position_ = 0;
  fromSet_ = false;
}

void ScriptedTransport::toEnd() {
  log << QStringLiteral("Next");
  if (mode_ == TransportMode::NotOpen) return;
  mode_ = TransportMode::Stopped;
  position_ = length_;
  fromSet_ = false;
}

// Not logged, being no command. The state changes before the signal, so handlers see a stopped
// track.
void ScriptedTransport::endTrack() {
  mode_ = TransportMode::Stopped;
  position_ = length_;
  emit completion(platform::completion_code::kSuccessful);
}

void ScriptedTransport::setFrom(qint64 ms) {
  log << QStringLiteral("From=%1").arg(ms);
  from_ = ms;
  fromSet_ = true;
}

}  // namespace sonelka::testing
