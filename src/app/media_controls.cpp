/*
 * Gives the desktop's media service a picture of the running program and turns its requests into
 * actions on the transport, the player and the volume bar. Play, next and previous wait for an
 * open save question, while pause, stop and seek act at once. Opening a file goes through the
 * command line's parser and drop, so the same path rules hold. state() is put together anew on
 * each call, apart from the title and picture address kept in shown_.
 */
#include "app/media_controls.h"

#include <QScrollBar>

#include "app/command_line.h"
#include "companion/companion_lookup.h"
#include "companion/popup_place.h"
#include "platform/files/native_path.h"
#include "platform/files/uri_list.h"
#include "playback/player.h"
#include "playback/player_window.h"
#include "playlist/playlist_window.h"
#include "program/program.h"
#include "volume/volume_window.h"

namespace sonelka {

namespace {

using platform::TransportButton;
using platform::TransportMode;

// seekTo divides by this and state() multiplies: 90500 ms is 90500000 us. Being qint64 it keeps
// the product in 64 bits; a track of 2400000 ms would already overflow 32.
constexpr qint64 kMicrosecondsPerMillisecond = 1000;

// The volume window's bar when volume control is in use and its device check passed.
QScrollBar* volumeBar(Program& program) {
  // loadedForm gives null for a window that is not loaded, so asking for the volume does not load
  // it.
  if (program.options.VolumeUse == VolumeMode::None) return nullptr;
  VolumeWindow* window = program.loadedForm<VolumeWindow>();
  if (window == nullptr || window->VolumeWindowLoading) return nullptr;
  return window->SCR_VOL;
}

}  // namespace

bool ProgramMediaControls::trackOpen() const {
  return !program_.ended() && program_.transport().mode() != TransportMode::NotOpen;
}

// A button of the player's transport, pressed once a save question that is up has been
// answered (the press may ask again).
void ProgramMediaControls::pressAfterSaveQuestion(TransportButton button) {
  if (program_.ended()) return;
  Program& program = program_;
  AfterSaveQuestion(program, &program.form<PlayerWindow>(), [&program, button] {
    // The mode is asked again here because the track may have been closed while the question was
    // up.
    if (program.transport().mode() != TransportMode::NotOpen) program.transport().pressButton(button);
  });
}

void ProgramMediaControls::raise() {
  if (program_.ended()) return;
  PlayerWindow& player = program_.form<PlayerWindow>();
  player.show();
  player.raise();
  player.activateWindow();
}

void ProgramMediaControls::quit() {
  if (!program_.ended()) program_.form<PlayerWindow>().unload();
}

void ProgramMediaControls::play() { pressAfterSaveQuestion(TransportButton::Play); }

void ProgramMediaControls::pause() {
  // A pause request while paused or stopped presses nothing.
  if (trackOpen() && program_.transport().mode() == TransportMode::Playing)
    program_.transport().pressButton(TransportButton::Pause);
}

void ProgramMediaControls::playPause() {
  if (!trackOpen()) return;
  if (program_.transport().mode() == TransportMode::Playing)
    pause();
  else
    play();
}

void ProgramMediaControls::stop() {
  if (trackOpen()) program_.transport().pressButton(TransportButton::Stop);
}

void ProgramMediaControls::next() { pressAfterSaveQuestion(TransportButton::Next); }

void ProgramMediaControls::previous() { pressAfterSaveQuestion(TransportButton::Prev); }

void ProgramMediaControls::seekTo(qint64 positionUs) {
  // The division drops the part below a millisecond: 1999 us seeks to 1 ms.
  if (trackOpen()) program_.player().seekTo(positionUs / kMicrosecondsPerMillisecond);
}

// As a move of the volume window's bar, whose top is the loudest.
void ProgramMediaControls::setVolume(double volume) {
  // With a maximum of 100, volume 0.25 puts the bar at 75. A volume above 1.0 gives a negative
  // value, which the bar limits to its minimum.
  if (QScrollBar* bar = volumeBar(program_)) bar->setValue(qRound((1.0 - volume) * bar->maximum()));
}

QString ProgramMediaControls::openFile(const QString& path) {
  // The -- keeps a path with a leading dash from being read as an option, and a relative path is
  // taken from the root.
  const CommandLine line =
      parseCommandLine({QStringLiteral("--play"), QStringLiteral("--"), path}, QStringLiteral("/"));
  // The one path ends up either in paths or in complaints, so an empty paths means there is a
  // complaint to return.
  if (line.paths.isEmpty()) return line.complaints.value(0);
  // The caller is told; no box comes up for a call from another program.
  const QString refusal = otherFormatsRefusal(program_, line.paths.first());
  if (!refusal.isEmpty()) return refusal;
  // The empty result below says that the path was passed on, not that it plays: the drop may still
  // be waiting for a save question.
  openFromCommandLine(program_, line);
  return {};
}

platform::MediaPlayerState ProgramMediaControls::state() const {
  platform::MediaPlayerState state;
  // With no open track the caller gets the default state, and shown_ stays as it was.
  if (!trackOpen()) return state;
  const platform::Transport& mci = program_.transport();
  switch (mci.mode()) {
    case TransportMode::Playing:
      state.status = platform::PlaybackStatus::Playing;
      break;
    case TransportMode::Paused:
      state.status = platform::PlaybackStatus::Paused;
      break;
    default:
      state.status = platform::PlaybackStatus::Stopped;
      break;
  }
  state.trackPath = mci.fileName();
  if (shown_.trackPath != state.trackPath || shown_.imagePath != program_.CurrentImagePath) {
    shown_.trackPath = state.trackPath;
    shown_.imagePath = program_.CurrentImagePath;
    shown_.title = popupText(platform::displayPath(state.trackPath));
    shown_.pictureUrl = shown_.imagePath.isEmpty() ? QString() : platform::fileUri(shown_.imagePath);
  }
  state.title = shown_.title;
  state.pictureUrl = shown_.pictureUrl;
  state.lengthUs = mci.length() * kMicrosecondsPerMillisecond;
  state.positionUs = mci.position() * kMicrosecondsPerMillisecond;
  const PlaylistWindow* playlist = program_.loadedForm<PlaylistWindow>();
  // This is only what the desktop is told; next() does not test it again.
  state.canGoNext = playlist != nullptr && program_.playlist().repeatMode() != RepeatMode::None &&
                    program_.playlist().count() > 0;
  state.canGoPrevious = true;
  state.canPlay = true;
  state.canPause = state.status == platform::PlaybackStatus::Playing;
  state.canSeek = true;
  // The reverse of setVolume: 75 of 100 reads as 0.25. Without a usable bar the volume keeps its
  // default.
  if (const QScrollBar* bar = volumeBar(program_)) state.volume = 1.0 - double(bar->value()) / bar->maximum();
  return state;
}

}  // namespace sonelka
