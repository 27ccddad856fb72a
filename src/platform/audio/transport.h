#pragma once
// The multimedia transport: one WAVE file open at a time, played to the sound server.
//
// Used from the UI thread only. Every notification is emitted on the UI thread (a real
// backend delivers its audio-thread events as queued calls). Commands complete before
// they return: the mode, position and From they leave are read at once.
//
// How long a command may hold the UI thread (a real backend's promise; figures in
// bench/README.md). No command reads the file's samples or waits for the sound server to
// play anything:
//   Open     reads the file's header; a FLAC, Ogg Vorbis, Opus or MP3 file's last frame
//            is decoded too, to refuse a cut one (up to 2 ms for a minute of Opus or
//            MP3, more for longer files, whose end the decoder seeks). A file of another
//            sample format than the last track's needs a new stream: one round trip to the
//            server, at most 3 s when it does not answer. The first Open, and the first
//            Open or Play after the server went away, connects: at most 5 s more.
//   Play     and a seek (From, then Play): a few messages to the server, microseconds.
//            Where the play starts and its first buffer (up to 2 s of sound) are read,
//            or decoded, on another thread; the first sound follows as soon as they are.
//   Pause, Stop, Close, Prev, Next, position(): a few messages, microseconds; they wait
//            at most for the other thread to hand one read block to the server.
//
// Lifecycle: construct, then any number of Open/Play/Stop/Close; destroy at program end.
// Mode:        524 nothing open, 525 stopped, 526 playing, 529 paused.
// completion:  1 a play reached the end of the track, or the "Prev" command finished
//              (raised after it whenever a track is open, as the classic control did;
//              the Prev button's own action raises none); 2 a new Play replaced a
//              running one; 4 a play was cut short (Stop, Close, Prev of a paused track,
//              Next, Open).
// status:      every updateInterval() ms while it is not 0 (a QTimer in this class).
// soundServerLost: the sound server went away under a play (which ends stopped, with
//              completion 4, the track still open) or a Play found none. Raised once:
//              not again until an Open or Play has reached a server. The next Play or
//              Open connects again, to the server back or another one.
// stateChanged: after every command, button action and completion, for views that show
//              the mode.
// trackAudible: after an Open while the last track's tail still plays
//              (previousTrackStillHeard()), raised when that tail has been heard and the
//              open track is what the listener hears next: what shows the track follows
//              the sound. Not raised when another Open or a Close comes first.
// Buttons:     pressButton() raises buttonPressed() first, then does the control's own
//              action for the button (Play from From/Position, Pause toggles, Stop stops
//              and goes back to the start, as the bar then shows, Prev returns to the start
//              and keeps playing, Next goes to the end and stops), then raises
//              buttonActed(). The "Stop" command stops where it is.
// Timing budget (what a real backend promises against what the listener hears):
//              completion 1 may come up to the end lead (200 ms) before the track's last
//              sample is heard, so that the next Open and Play join it without a gap, but
//              never before its first sample is heard; position() is what is heard,
//              within a sink block, and 0 until the play's first sample is; what shows
//              an Open made behind a tail waits for trackAudible. A cut (Stop, Pause,
//              Close, a new Play) silences at once, but for the block a sink that cannot
//              rewind has already taken.

#include <QObject>
#include <QString>
#include <QTimer>

namespace sonelka::platform {

enum class TransportMode { NotOpen = 524, Stopped = 525, Playing = 526, Paused = 529 };

enum class TransportButton { Prev, Next, Play, Pause, Stop };

namespace transport_error {
constexpr int kNone = 0;
constexpr int kNoDevice = 30263;  // no audio server or output device
constexpr int kFileNotFound = 30275;
constexpr int kNotPlayable = 30304;  // not a WAVE file this program can play
}  // namespace transport_error

namespace completion_code {
constexpr int kSuccessful = 1;
constexpr int kSuperseded = 2;
constexpr int kAborted = 4;
}  // namespace completion_code

class Transport : public QObject {
  Q_OBJECT
 public:
  explicit Transport(QObject* parent = nullptr);
  ~Transport() override;

  // The file to open; after an Open, the full path of the open file. "" until set, and
  // after a failed Open: nothing is open then, and callers must not act on that name.
  virtual QString fileName() const = 0;
  virtual void setFileName(const QString& path) = 0;
  // Whether an Open also takes FLAC, Ogg Vorbis, Opus and MP3 files; WAVE only when not.
  void setOtherFormats(bool otherFormats) { otherFormats_ = otherFormats; }
  bool otherFormats() const { return otherFormats_; }

  // "Open", "Close", "Play", "Stop", "Prev" (letter case ignored). Returns 0, or for
  // "Open" one of transport_error. An unknown command does nothing and returns 0.
  int command(const QString& name);

  virtual int open() = 0;  // opens fileName(); reads the header only
  virtual void close() = 0;
  virtual void play() = 0;  // from from() when set since the last play, else position()
  virtual void stop() = 0;
  virtual void stopAtStart() = 0;  // the Stop button: stopped at 0, From cleared
  virtual void pause() = 0;        // pauses when playing, resumes when paused
  virtual void rewind() = 0;       // "Prev": back to the start; a playing track plays on from
                                   // there, anything else is left stopped
  virtual void toEnd() = 0;        // the Next button: to the end, stopped

  // True after an Open while the previous track's tail is still being heard; then
  // trackAudible() follows.
  virtual bool previousTrackStillHeard() const { return false; }

  // Milliseconds (TimeFormat 0 is the only format the program uses).
  void setTimeFormat(int format) { timeFormat_ = format; }
  int timeFormat() const { return timeFormat_; }
  virtual qint64 length() const = 0;
  virtual qint64 position() const = 0;
  virtual qint64 from() const = 0;
  virtual void setFrom(qint64 ms) = 0;
  virtual TransportMode mode() const = 0;
  int modeValue() const { return static_cast<int>(mode()); }

  int updateInterval() const { return updateInterval_; }
  void setUpdateInterval(int ms);

  // A user's press of one of the control's buttons.
  void pressButton(TransportButton button);

 signals:
  void completion(int code);
  void status();
  void soundServerLost();
  void stateChanged();
  void trackAudible();
  void buttonPressed(sonelka::platform::TransportButton button);
  void buttonActed(sonelka::platform::TransportButton button);

 private:
  bool otherFormats_ = false;
  int timeFormat_ = 0;
  int updateInterval_ = 0;
  QTimer statusTimer_;
};

}  // namespace sonelka::platform
