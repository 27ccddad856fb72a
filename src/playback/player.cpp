#include "playback/player.h"

#include <QCoreApplication>
#include <algorithm>

#include "companion/companion_lookup.h"
#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "playback/entry_match.h"
#include "playback/track_navigator.h"
#include "program/program.h"
#include "program/track_formats.h"
#include "volume/volume_memory.h"

namespace sonelka {

namespace {

using platform::TransportMode;

bool volumeControlled(Program& program) { return program.options.VolumeUse != VolumeMode::None; }

int openTrackIndex(Program& program, SearchFrom from) {
  return findTrackEntry(program.playlist(), program.transport().fileName(), from);
}

}  // namespace

Player::Player(Program& program) : program_(program) {
  platform::Transport& mci = program.transport();
  connect(&mci, &platform::Transport::status, this, &Player::mciWave_StatusUpdate);
  connect(&mci, &platform::Transport::completion, this, &Player::mciWave_Done);
  connect(&mci, &platform::Transport::buttonPressed, this, &Player::mciWave_ButtonClick);
  connect(&mci, &platform::Transport::buttonActed, this, &Player::mciWave_ButtonActed);
  connect(&mci, &platform::Transport::soundServerLost, this, &Player::ShowSoundServerLost);
  connect(&program.companionSignals(), &CompanionSignals::playFromRequested, this, &Player::playAt);
  // The windows go with the program; what the transport says after that is nobody's.
  connect(&program.forms(), &platform::FormRegistry::programEnded, this, [this] {
    disconnect(&program_.transport(), nullptr, this, nullptr);
    disconnect(pendingTrackShow_);
  });
}

// LoadTrack's steps after the open: caption, popup, time label, position bar, companions.
void Player::ShowLoadedTrack() {
  platform::Transport& mci = program_.transport();
  showCaption(platform::displayPath(platform::fileNamePart(mci.fileName())));
  if (program_.options.PopupWaveStart) emit nowPlayingPopupAsked();
  mci.setTimeFormat(0);
  program_.TrackLengthText = minutesSecondsText(mci.length());
  showTimeText(QStringLiteral("0:0/") + program_.TrackLengthText);
  // The new track's bar starts at 0 without a seek: when the show waited until the
  // track is heard, it plays already, and a seek would play it again from its start.
  // The status notification of its play arms the bar again.
  SeekArmed = false;
  setBar(0);
  barScale_ = positionBarScale(mci.length());
  emit barScaleChanged(barScale_);

  const QString base = trackBasePath(mci.fileName());
  if (program_.LastCompanionWindow.toUpper() != QStringLiteral("GRPDSP")) {
    FindCompanionImage(program_, base);
    FindCompanionText(program_, base);
  } else {
    FindCompanionText(program_, base);
    FindCompanionImage(program_, base);
  }
}

bool Player::LoadTrack(const QString& path) {
  program_.CurrentWavePath = path;
  platform::Transport& mci = program_.transport();
  if (volumeControlled(program_)) SaveTrackVolume(program_);
  mci.command(QStringLiteral("Close"));
  mci.setUpdateInterval(0);
  if (mci.mode() != TransportMode::NotOpen) mci.command(QStringLiteral("Close"));
  // The transport reports the Close's cut of a play queued, so after the next track has
  // opened; it is the closed track's, whose volume was kept above.
  ++closedTrackCuts_;
  QMetaObject::invokeMethod(
      this, [this] { --closedTrackCuts_; }, Qt::QueuedConnection);
  mci.setFileName(path);
  mci.setOtherFormats(program_.options.OtherFormats);

  const int error = mci.command(QStringLiteral("Open"));
  if (error != platform::transport_error::kNone) {
    QObject::disconnect(pendingTrackShow_);
    ShowMciError(error);
    // One damaged file must not end the program: leave the player empty and go on.
    if (mci.mode() != TransportMode::NotOpen) mci.command(QStringLiteral("Close"));
    showNoTrack();
    return false;
  }

  // The volume does not wait with what shows the track: the track is heard at its own
  // volume from its first sample, also right behind the tail of the last one.
  if (volumeControlled(program_)) RestoreTrackVolume(program_);

  // What shows the track follows what is heard: while the last track's tail still plays,
  // the rest waits until the transport says this one is heard.
  QObject::disconnect(pendingTrackShow_);
  if (mci.previousTrackStillHeard()) {
    pendingTrackShow_ = connect(&mci, &platform::Transport::trackAudible, this, &Player::ShowLoadedTrack,
                                Qt::SingleShotConnection);
  } else {
    ShowLoadedTrack();
  }
  return true;
}

void Player::PlayLoadedTrack() {
  program_.transport().command(QStringLiteral("Play"));
  program_.transport().setUpdateInterval(1000);
}

void Player::PlayTrack(const QString& path) {
  if (LoadTrack(path)) PlayLoadedTrack();
}

void Player::PlayTrack() {
  // A copy: LoadTrack sets the field it would read.
  const QString path = program_.CurrentWavePath;
  PlayTrack(path);
}

void Player::ShowMciError(int errorNumber) {
  QString message;
  switch (errorNumber) {
    case 30257:
      message = QStringLiteral("ﾃﾞﾊﾞｲｽ ID が無効です。");
      break;
    case 30263:
      message = QStringLiteral("ﾃﾞﾊﾞｲｽを開けないか、または認識できません。");
      break;
    case 30266:
      message = QStringLiteral("ﾒﾃﾞｨｱ ﾃﾞﾊﾞｲｽ ﾄﾞﾗｲﾊﾞのﾛｰﾄﾞ時にｴﾗｰが発生しました。");
      break;
    case 30274:
      message = QStringLiteral("このﾃﾞﾊﾞｲｽではｱｸｼｮﾝを実行できません。");
      break;
    case 30304:
      message = QStringLiteral("ﾌｧｲﾙ名が無効です。");
      break;
    default: {
      // The classic number format left the sign's place blank for positive numbers.
      const QString number =
          errorNumber < 0 ? QString::number(errorNumber) : u' ' + QString::number(errorNumber);
      message = QStringLiteral("原因不明のｴﾗｰ (") + number + QStringLiteral(")。");
    }
  }
  program_.dialogs().messageBox(message, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

void Player::ShowSoundServerLost() {
  program_.dialogs().messageBox(QStringLiteral("ｻｳﾝﾄﾞ ｻｰﾊﾞｰとの接続が切れました。"), platform::MsgButtons::Ok,
                                platform::MsgIcon::Warning);
}

void Player::showNoTrack() {
  showCaption(QString());
  program_.TrackLengthText.clear();
  showTimeText(QString());
  SeekArmed = false;  // nothing is open to seek in
  setBar(0);
}

void Player::showCaption(const QString& caption) {
  caption_ = caption;
  emit captionChanged(caption_);
}

void Player::showTimeText(const QString& text) {
  timeText_ = text;
  emit timeTextChanged(timeText_);
}

void Player::showTimeLabel(qint64 milliseconds) {
  showTimeText(minutesSecondsText(milliseconds) + u'/' + program_.TrackLengthText);
}

// The program's own moves of the bar are changes of its value as the user's are: while
// armed, they seek too.
void Player::setBar(int value, bool following) {
  value = std::clamp(value, 0, barScale_.maximum);
  if (value == bar_) return;
  bar_ = value;
  emit barValueChanged(bar_, following);
  if (SeekArmed) seekToBar(bar_);
}

void Player::barDragged(int thumbValue) {
  bar_ = thumbValue;
  seekToBar(thumbValue);
}

void Player::barChanged(int value) {
  bar_ = value;
  if (SeekArmed) seekToBar(value);
}

void Player::seekToBar(int barValue) { playFrom(seekTargetForBar(barValue, program_.transport().length())); }

void Player::seekTo(qint64 milliseconds) {
  const bool armed = SeekArmed;
  SeekArmed = false;
  setBar(barValueForPosition(milliseconds, program_.transport().length()));
  SeekArmed = armed;
  playFrom(milliseconds);
}

void Player::playFrom(qint64 milliseconds) {
  platform::Transport& mci = program_.transport();
  mci.setFrom(milliseconds);
  if (mci.mode() == TransportMode::Playing) {
    mci.command(QStringLiteral("Play"));
    mci.setUpdateInterval(1000);
  }
  showTimeLabel(mci.from());
}

void Player::playAt(qint64 milliseconds) {
  seekTo(milliseconds);
  platform::Transport& mci = program_.transport();
  if (mci.mode() == TransportMode::Playing || mci.mode() == TransportMode::NotOpen) return;
  mci.command(QStringLiteral("Play"));
  mci.setUpdateInterval(1000);
}

void Player::mciWave_StatusUpdate() {
  QCoreApplication::processEvents();
  platform::Transport& mci = program_.transport();
  if (mci.mode() != TransportMode::Playing) {
    setBar(0);
    mci.setUpdateInterval(0);
    return;
  }
  SeekArmed = false;
  const qint64 position = mci.position();
  setBar(barValueForPosition(position, mci.length()), true);
  showTimeLabel(position);
  SeekArmed = true;
}

void Player::mciWave_Done(int notifyCode) {
  if (notifyCode == platform::completion_code::kAborted) {
    SeekArmed = false;
    if (volumeControlled(program_) && closedTrackCuts_ == 0) SaveTrackVolume(program_);
    return;
  }
  if (notifyCode != platform::completion_code::kSuccessful) return;
  if (SkipNextCompletion) {
    SkipNextCompletion = false;
    return;
  }
  if (!program_.SaveQuestionOpen) {
    trackEnded();
    return;
  }
  // The track ended under its save question: one question, and the end's rules after
  // its answer, unless what asked has moved on meanwhile (another track, a Play).
  platform::Transport& mci = program_.transport();
  AfterSaveQuestion(program_, this, [this, &mci, ended = mci.fileName()] {
    if (mci.fileName() == ended && mci.mode() == TransportMode::Stopped && mci.position() >= mci.length())
      trackEnded();
  });
}

void Player::trackEnded() {
  ConfirmSaveText(program_);
  advanceAfterTrack();
}

void Player::advanceAfterTrack() {
  const PlaylistState& playlist = program_.playlist();
  const int count = playlist.count();
  if (count == 0) return;
  const RepeatMode repeat = playlist.repeatMode();
  if (repeat == RepeatMode::None) return;
  if (repeat == RepeatMode::One) {
    PlayTrack();
    return;
  }
  const int next = NeighbourEntry(count, openTrackIndex(program_, SearchFrom::Top), Direction::Next, repeat,
                                  playlist.selectedFlags());
  if (next >= 0) playEntry(next, false);
}

void Player::playEntry(int entry, bool select) {
  PlaylistState& playlist = program_.playlist();
  const QString before = program_.CurrentWavePath;
  playlist.setCurrent(entry);
  playlist.showAtTop(entry);
  if (select) playlist.setSelected(entry, true);
  // Making the entry current ran the playlist's click rule, which may have loaded it
  // already: it is played as it is, or, when that load failed, the user has been told
  // and once is enough.
  if (program_.CurrentWavePath != before) {
    if (program_.transport().mode() != TransportMode::NotOpen) PlayLoadedTrack();
    return;
  }
  PlayTrack(playlist.path(playlist.current()));
}

bool Player::isCurrentTrack(const QString& path) const {
  const PlaylistState& playlist = program_.playlist();
  const int entry = findEntry(
      playlist.count(), [&playlist](int i) { return playlist.path(i); }, program_.CurrentWavePath);
  return entry >= 0 && playlist.path(entry) == path;
}

void Player::PlaylistClick() {
  if (program_.ListBusy) return;
  if (program_.transport().mode() == TransportMode::Playing) return;
  const PlaylistState& playlist = program_.playlist();
  const int current = playlist.current();
  if (current < 0) return;
  const QString path = playlist.path(current);
  if (isCurrentTrack(path)) return;
  ConfirmSaveText(program_);
  LoadTrack(path);
}

void Player::PlayCurrentEntry() {
  if (program_.ListBusy) return;
  const PlaylistState& playlist = program_.playlist();
  const int current = playlist.current();
  if (current < 0) return;
  const QString path = playlist.path(current);
  // Also the loaded track is loaded again, its text with it: what was typed is offered first.
  ConfirmSaveText(program_);
  if (isCurrentTrack(path)) {
    PlayTrack();  // the file already loaded, from its start
    return;
  }
  PlayTrack(path);
}

void Player::mciWave_ButtonClick(platform::TransportButton button) {
  platform::Transport& mci = program_.transport();
  switch (button) {
    case platform::TransportButton::Prev:
      mciWave_PrevClick();
      break;
    case platform::TransportButton::Next:
      ConfirmSaveText(program_);
      break;
    case platform::TransportButton::Play:
      if (!program_.CurrentWavePath.isEmpty()) ConfirmSaveText(program_);
      mci.setUpdateInterval(1000);
      break;
    case platform::TransportButton::Pause:
      mci.setUpdateInterval(mci.updateInterval() == 0 ? 1000 : 0);
      break;
    case platform::TransportButton::Stop:
      mci.setUpdateInterval(0);
      setBar(0);
      mci.command(QStringLiteral("Stop"));
      break;
  }
}

void Player::mciWave_ButtonActed(platform::TransportButton button) {
  if (button == platform::TransportButton::Next) mciWave_NextActed();
}

// Next has taken the track to its end, which is the track's end: the bar and label show
// it, and the end's rules apply as at a natural end (the save question came before).
void Player::mciWave_NextActed() {
  platform::Transport& mci = program_.transport();
  if (mci.mode() == TransportMode::NotOpen) return;
  // The cut left no tail of the last track: this one is what was heard.
  if (QObject::disconnect(pendingTrackShow_)) ShowLoadedTrack();
  mci.setUpdateInterval(0);
  SeekArmed = false;  // our own move of the bar is no seek
  setBar(barValueForPosition(mci.length(), mci.length()));
  showTimeLabel(mci.length());
  advanceAfterTrack();
}

void Player::mciWave_PrevClick() {
  platform::Transport& mci = program_.transport();
  const PlaylistState& playlist = program_.playlist();
  const RepeatMode repeat = playlist.repeatMode();
  // The transport's Prev raises a completion of its own at once; the flag takes it, so
  // the next natural end (of the track replayed from its start) advances as usual. A
  // playing track plays on from the start, so its bar and label keep running.
  const auto backToStart = [&] {
    if (mci.mode() != TransportMode::NotOpen) SkipNextCompletion = true;
    mci.setUpdateInterval(0);
    SeekArmed = false;  // our own move of the bar is no seek
    setBar(0);
    mci.command(QStringLiteral("Prev"));
    if (mci.mode() == TransportMode::Playing) mci.setUpdateInterval(1000);
  };
  if (mci.position() > 1000 || repeat == RepeatMode::None) {
    backToStart();
    return;
  }
  mci.command(QStringLiteral("Stop"));
  ConfirmSaveText(program_);
  const int count = playlist.count();
  if (count == 0) return;
  if (repeat == RepeatMode::One) {
    PlayTrack();
    return;
  }
  const int previous = NeighbourEntry(count, openTrackIndex(program_, SearchFrom::Bottom),
                                      Direction::Previous, repeat, playlist.selectedFlags());
  if (previous < 0) return;
  playEntry(previous, repeat == RepeatMode::Selected);
}

}  // namespace sonelka
