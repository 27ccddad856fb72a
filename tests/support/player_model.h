#pragma once
// A reference model of the player's playing rules over the playlist, written
// from the rules themselves and not from the windows' code: the playlist's click and
// double-click rules and Ctrl+A, the transport buttons, the end of a track by repeat
// mode (with the SEL search), Prev, the position bar's seeks and the status
// notification, over a transport that behaves as the scripted one does. Entries are
// indexes into a list of count tracks, one of which (broken) may fail to open. In a
// gapless run the tail of a track that ended is still heard when the next one opens,
// and what shows that one waits until it is heard. The text window is open: an edit
// makes each rule that leaves the track ask to save it first (answered No), one
// question at a time, and what would ask while it is up waits for the answer.
//
// Attached to a TransportModel, the model gives it the commands the player gives the
// real transport, on the test's clock: what the listener hears then follows from both.

#include <QList>
#include <QString>
#include <vector>

#include "playback/track_navigator.h"
#include "support/transport_model.h"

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
  QString caption;        // the player's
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
  // Tracks of their own lengths and formats (by entry; ids are entries), on the
  // transport model sound, which the caller keeps.
  PlayerModel(const std::vector<ModelTrack>& tracks, TransportModel& sound);

  // The test's clock, for the transport model: set before every step and event.
  void setNow(qint64 now);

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
  // The transport's status notification arrives (the real one, on its own timer).
  void statusArrives() { status(); }

  // The desktop's ways in: media keys (only with a track open) and a later start that
  // hands its file over (with --play, or OpenUri, to play it as a double-click does).
  void mediaNext();
  void mediaPrevious();
  void mediaPlayPause();
  void handOver(int entry, bool play);

 private:
  // The transport.
  void cut();
  void open(int entry);
  void close();
  void play();
  void stop();
  void stopAtStart();
  void pause();
  void rewind(bool command);  // the "Prev" command raises a completion, the button's action none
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
  void makeCurrent(int entry);
  void mirrorSound();
  qint64 openLength() const;
  int nextAfterOpenTrack() const;
  int previousBeforeOpenTrack() const;

  int count_;
  int broken_;
  bool gapless_;
  std::vector<qint64> lengths_;
  std::vector<ModelTrack> tracks_;   // with a transport model
  TransportModel* sound_ = nullptr;  // the transport model given the commands, if any
  qint64 now_ = 0;
  bool tailHeard_ = false;  // an Open now finds the ended track's tail still heard
  int pendingShow_ = -1;    // the loaded entry whose show waits until it is heard
  PlayerView view_;
  qint64 from_ = 0;
  bool fromSet_ = false;
  int barMaximum_ = 100;  // as designed, until a track shows
  QString lengthText_;
  bool seekArmed_ = false;
  bool cutQueued_ = false;  // its report, which disarms the bar, comes after the step
  bool questionOpen_ = false;
  bool endInNextBox_ = false;
  QList<int> heldEnds_;  // the open entries of ends that came while a question was up
  bool skipNextCompletion_ = false;
  int completionsQueued_ = 0;
  QList<bool> selectionBeforeAll_;  // empty: nothing remembered
};

}  // namespace sonelka::testing
