#pragma once
// The program as a media player on the session bus (MPRIS 2), so media keys, the
// desktop's sound menu and tools like playerctl can drive it.
//
// UI thread only. Methods called over the bus reach MediaPlayerControls on the UI thread;
// the owner tells the service what changed with publish(), and the service sends the
// PropertiesChanged signals for what really changed. Without a session bus nothing is
// registered and every call is harmless. What comes over the bus is outside input, and
// nothing that cannot take effect passes in silence: such a method call fails with a
// D-Bus error, and such a property set is answered with the property as it stays.

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>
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
  std::optional<double> volume;  // 0..1; unset when the program does not control volume (its output is full)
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
  // Opens a folder or WAVE file as the command line does with --play: "" when it did,
  // else the complaint that names why not.
  virtual QString openFile(const QString& path) = 0;
  virtual MediaPlayerState state() const = 0;
};

class MediaPlayerService : public QObject, protected QDBusContext {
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
  // Sends the volume as it is, after a set from the bus that could not change it.
  void announceVolume();

  MediaPlayerControls& controls() const { return controls_; }
  const QString& identity() const { return identity_; }
  const QString& desktopEntry() const { return desktopEntry_; }
  // The bus call being answered fails with the D-Bus error name and text.
  void failCall(const QString& errorName, const QString& text) const;

 private:
  MediaPlayerControls& controls_;
  QString identity_, desktopEntry_;
  QString busName_;
  void announce(const QVariantMap& changed);

  bool registered_ = false;
  MediaPlayerState published_;
};

}  // namespace sonelka::platform
