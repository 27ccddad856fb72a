#pragma once
// A reference model of the player window's playing rules over the playlist, written
// from the rules themselves and not from the windows' code: the playlist's click and
// double-click rules and Ctrl+A, the transport buttons, the end of a track by repeat
// mode (with the SEL search), Prev, the position bar's seeks and the status
// notification, over a transport that behaves as the scripted one does. Entries are
// indexes into a list of count tracks, one of which (broken) may fail to open. In a
// gapless run the tail of a track that ended is still heard when the next one opens,
// and what shows that one waits until it is heard. The text window is open: an edit
// makes each rule that leaves the track ask to save it first (answered No), one
// question at a time, and what would ask while it is up waits for the answer.

#include <QList>
#include <QString>

#include "playback/track_navigator.h"

namespace sonelka::testing {

enum class ModelMode { NotOpen, Stopped, Playing, Paused };
enum class ModelButton { Prev, Next, Play, Pause, Stop };

// What the model says the program shows after a step; compared field by field.
struct PlayerView {
  int openEntry = -1;  // the entry the transport has open (-1: none)
  int waveEntry = -1;  // the entry CurrentWavePath names
  ModelMode mode = ModelMode::NotOpen;
  qint64 position = 0;
  int interval = 0;       // the status notification's
  QString caption;        // the player window's
  int bar = 0;            // the position bar's value
  QString label;          // the time label
  bool modified = false;  // the companion text has unsaved changes
  int current = -1;       // the playlist's current entry
  QList<bool> selected;
  RepeatMode repeat = RepeatMode::All;
  int opens = 0;  // Opens the transport was sent
  int told = 0;   // message boxes shown, save questions among them
};

class PlayerModel {
 public:
  // The state right after start-up in a folder of count tracks of lengthMs each, with
  // no saved selection: the first entry current, selected and loaded.
  PlayerModel(int count, int broken, bool gapless, qint64 lengthMs);

  const PlayerView& view() const { return view_; }
  static QString name(int entry);  // "a.wav", "b.wav", ...

  void click(int entry);
  void ctrlClick(int entry);
  void doubleClick(int entry);
  // Ctrl+A: selects every entry, or, when all are, gives back the selection before.
  void selectAllKey();
  void press(ModelButton button);
  void chooseRepeat(RepeatMode item);  // a click on that Repeat menu item
  // The track plays to its end: only while playing.
  void endTrack();
  // ms pass (a play that would reach its end ends), then one status notification
  // arrives if they are on.
  void wait(qint64 ms);
  // The transport reports the open track heard after the last one's tail.
  void heard();
  // The user types into the text window.
  void edit();
  // The next box to open has the playing track end while it is up.
  void endWhileNextBoxOpen();
  // What the last step queued runs: Prev's own completion, an end held for an answer.
  void settle();

 private:
  // The transport.
  void open(int entry);
  void close();
  void play();
  void stop();
  void stopAtStart();
  void pause();
  void rewind();
  void toEnd();
  // Every message box: counted, and what comes while it is up.
  void box();
  void confirmSaveText();
  void setFrom(qint64 ms);
  // The player and the playlist.
  bool loadTrack(int entry);
  void showLoaded(int entry);
  void playLoaded();
  void playTrack(int entry);
  void clickRule();
  void doubleClickRule();
  void setBar(qint64 value);
  void seek(qint64 target);
  void status();
  void completion();
  // The end's rules, after the save question.
  void rulesAtEnd();
  void nextButton();
  void showTime(qint64 ms);
  void prevButton();
  void backToStart();
  void makeCurrentAndPlay(int entry, bool select);
  int nextAfterOpenTrack() const;
  int previousBeforeOpenTrack() const;

  int count_;
  int broken_;
  bool gapless_;
  qint64 length_;
  bool tailHeard_ = false;  // an Open now finds the ended track's tail still heard
  int pendingShow_ = -1;    // the loaded entry whose show waits until it is heard
  PlayerView view_;
  qint64 from_ = 0;
  bool fromSet_ = false;
  int barMaximum_ = 100;  // as designed, until a track shows
  QString lengthText_;
  bool seekArmed_ = false;
  bool questionOpen_ = false;
  bool endInNextBox_ = false;
  QList<int> heldEnds_;  // the open entries of ends that came while a question was up
  bool skipNextCompletion_ = false;
  int completionsQueued_ = 0;
  QList<bool> selectionBeforeAll_;  // empty: nothing remembered
};

}  // namespace sonelka::testing
