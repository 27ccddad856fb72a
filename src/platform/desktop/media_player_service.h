#pragma once
// The program as a media player on the session bus (MPRIS 2), so media keys, the
// desktop's sound menu and tools like playerctl can drive it.
//
// UI thread only. Methods called over the bus reach MediaPlayerControls on the UI thread;
// the owner tells the service what changed with publish(), and the service sends the
// PropertiesChanged signals for what really changed. Without a session bus nothing is
// registered and every call is harmless.

#include <QObject>
#include <QString>
#include <optional>

namespace sonelka::platform {

enum class PlaybackStatus { Stopped, Playing, Paused };

struct MediaPlayerState {
  PlaybackStatus status = PlaybackStatus::Stopped;
  // Empty when no track is open.
  QString trackPath;
  QString title;
  QString pictureUrl;  // "" without a picture
  qint64 lengthUs = 0;
  qint64 positionUs = 0;
  bool canGoNext = false, canGoPrevious = false, canPlay = false, canPause = false, canSeek = false;
  std::optional<double> volume;  // 0..1; unset when the program does not control volume
  bool operator==(const MediaPlayerState&) const = default;
};

// What the bus may ask of the program.
class MediaPlayerControls {
 public:
  virtual ~MediaPlayerControls() = default;
  virtual void raise() = 0;
  virtual void quit() = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void playPause() = 0;
  virtual void stop() = 0;
  virtual void next() = 0;
  virtual void previous() = 0;
  virtual void seekTo(qint64 positionUs) = 0;
  virtual void setVolume(double volume) = 0;
  virtual MediaPlayerState state() const = 0;
};

class MediaPlayerService : public QObject {
  Q_OBJECT
 public:
  // desktopEntry: the .desktop file's name without ".desktop".
  MediaPlayerService(MediaPlayerControls& controls, QString identity, QString desktopEntry,
                     QObject* parent = nullptr);
  ~MediaPlayerService() override;

  // Takes the bus name org.mpris.MediaPlayer2.<busSuffix>; false without a session bus
  // or when the name is taken.
  bool registerOnSessionBus(const QString& busSuffix);
  bool registered() const { return registered_; }

  // Sends PropertiesChanged for what differs from the last state published.
  void publish();

  MediaPlayerControls& controls() const { return controls_; }
  const QString& identity() const { return identity_; }
  const QString& desktopEntry() const { return desktopEntry_; }

 private:
  MediaPlayerControls& controls_;
  QString identity_, desktopEntry_;
  QString busName_;
  bool registered_ = false;
  MediaPlayerState published_;
};

}  // namespace sonelka::platform
