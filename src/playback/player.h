#pragma once
// The player's playing rules, without widgets: opening and playing a track on the
// transport, the end of a track by the repeat mode, Prev and Next, the status
// notification's rule and the save question before a track is left. It keeps what the
// player shows (the track's name, the time text, the position bar) and tells it through
// signals; the player window shows it and hands in the user's moves of the bar.

#include <QMetaObject>
#include <QObject>
#include <QString>

#include "platform/audio/transport.h"
#include "playback/track_time.h"

namespace sonelka {

class Program;

class Player : public QObject {
  Q_OBJECT
 public:
  explicit Player(Program& program);

  // Closes what is open and opens path, which becomes CurrentWavePath, setting up the
  // player for it. A file that cannot be opened is reported and leaves nothing open;
  // returns false then.
  bool LoadTrack(const QString& path);
  // Plays the loaded track, with the status notification every second.
  void PlayLoadedTrack();
  // LoadTrack, then plays it. Plays nothing when the load failed.
  void PlayTrack(const QString& path);
  // The same for CurrentWavePath: the track loaded again and played from its start.
  void PlayTrack();

  // The playlist's click rule, after a change of its current entry or selection: while
  // nothing plays, the current entry is loaded (after the old track's save question)
  // unless it is the track loaded.
  void PlaylistClick();
  // The double-click rule, also a hand-over's with play: the current entry plays, also
  // over a track that plays, after the old track's save question; the entry already
  // loaded plays from its start.
  void PlayCurrentEntry();

  // What media keys and the desktop's sound menu ask of the player, done the way the
  // window's own controls do it: a move of the position bar.
  void seekTo(qint64 milliseconds);
  // The open track played from milliseconds, also when it was stopped or paused.
  void playAt(qint64 milliseconds);

  // The user's moves of the position bar: a drag reports the thumb's place before the
  // bar's value follows it and always seeks; a change of the value seeks while armed.
  void barDragged(int thumbValue);
  void barChanged(int value);

  QString caption() const { return caption_; }
  QString timeText() const { return timeText_; }
  int barValue() const { return bar_; }
  PositionBarScale barScale() const { return barScale_; }

 signals:
  void captionChanged(const QString& caption);
  void timeTextChanged(const QString& text);
  // following: the bar follows the playing place, which a screen reader need not say.
  void barValueChanged(int value, bool following);
  void barScaleChanged(const PositionBarScale& scale);
  // The option asks for the track's name in the now-playing popup.
  void nowPlayingPopupAsked();

 private:
  void mciWave_StatusUpdate();
  void mciWave_Done(int notifyCode);
  void mciWave_ButtonClick(platform::TransportButton button);
  void mciWave_ButtonActed(platform::TransportButton button);
  void mciWave_PrevClick();
  void mciWave_NextActed();

  // LoadTrack's steps after a successful open; run when the opened track is heard.
  void ShowLoadedTrack();
  void ShowMciError(int errorNumber);
  void ShowSoundServerLost();
  void showNoTrack();
  void showCaption(const QString& caption);
  void showTimeText(const QString& text);
  void showTimeLabel(qint64 milliseconds);
  void setBar(int value, bool following = false);
  void seekToBar(int barValue);
  void playFrom(qint64 milliseconds);
  // The end's rules: the save question, then the next entry by the repeat mode.
  void trackEnded();
  void advanceAfterTrack();
  // Makes entry the playlist's current (and, when select, selected) entry and plays it.
  void playEntry(int entry, bool select);
  // Whether path, an entry's full path, is the track CurrentWavePath names.
  bool isCurrentTrack(const QString& path) const;

  Program& program_;
  QString caption_;
  QString timeText_;
  int bar_ = 0;
  PositionBarScale barScale_{100, 1, 10};  // as the window is designed, until a track shows
  // A change of the bar's value seeks: not while the program moves it itself.
  bool SeekArmed = false;
  // Prev's own completion is no end of the track.
  bool SkipNextCompletion = false;
  // LoadTrack's Closes whose queued events have not run yet: a cut reported meanwhile
  // is a closed track's.
  int closedTrackCuts_ = 0;
  // The loaded track's caption and the rest, waiting until the track is heard.
  QMetaObject::Connection pendingTrackShow_;
};

}  // namespace sonelka
