/*
 * Translates between D-Bus and the player: property reads are answered from the state that
 * service_.controls() reports, and incoming calls are passed on to the same controls. The adaptors
 * hold nothing but a reference to the service, so there is no cached value to keep in step. The
 * static functions of PlayerAdaptor turn a state into MPRIS names and values, both for property
 * reads and for the service's change signals.
 */
#pragma once
// The two MPRIS 2 interfaces as Qt D-Bus adaptors over MediaPlayerService. Private to
// the service.

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

#include "platform/desktop/media_player_service.h"

namespace sonelka::platform {

class RootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ canQuit)
  Q_PROPERTY(bool CanRaise READ canRaise)
  Q_PROPERTY(bool HasTrackList READ hasTrackList)
  Q_PROPERTY(QString Identity READ identity)
  Q_PROPERTY(QString DesktopEntry READ desktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
 public:
  explicit RootAdaptor(MediaPlayerService& service);
  bool canQuit() const { return true; }
  bool canRaise() const { return true; }
  bool hasTrackList() const { return false; }
  QString identity() const { return service_.identity(); }
  QString desktopEntry() const { return service_.desktopEntry(); }
  // Matches PlayerAdaptor::OpenUri, which refuses whatever does not resolve to one local path.
  QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
  QStringList supportedMimeTypes() const;

 public slots:
  void Raise() { service_.controls().raise(); }
  void Quit() { service_.controls().quit(); }

 private:
  MediaPlayerService& service_;
};

class PlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
  Q_PROPERTY(double Rate READ rate WRITE setRate)
  Q_PROPERTY(double MinimumRate READ rate)
  Q_PROPERTY(double MaximumRate READ rate)
  Q_PROPERTY(QVariantMap Metadata READ metadata)
  Q_PROPERTY(double Volume READ volume WRITE setVolume)
  Q_PROPERTY(qlonglong Position READ position)
  Q_PROPERTY(bool CanGoNext READ canGoNext)
  Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
  Q_PROPERTY(bool CanPlay READ canPlay)
  Q_PROPERTY(bool CanPause READ canPause)
  Q_PROPERTY(bool CanSeek READ canSeek)
  Q_PROPERTY(bool CanControl READ canControl)
 public:
  explicit PlayerAdaptor(MediaPlayerService& service);

  // The MPRIS names and values of what a state shows, for PropertiesChanged.
  static QVariantMap properties(const MediaPlayerState& state);
  // With no track loaded the map holds the track id alone.
  static QVariantMap metadataOf(const MediaPlayerState& state);

  QString playbackStatus() const;
  // Also serves as MinimumRate and MaximumRate: with both at 1.0, clients can tell that the speed
  // is fixed, and setRate can ignore what it is given.
  double rate() const { return 1.0; }
  void setRate(double) {}
  QVariantMap metadata() const { return metadataOf(state()); }
  double volume() const;
  void setVolume(double volume);
  // In microseconds. Left out of properties(), since MPRIS clients advance the position by
  // themselves and rely on Seeked for jumps.
  qlonglong position() const { return state().positionUs; }
  bool canGoNext() const { return state().canGoNext; }
  bool canGoPrevious() const { return state().canGoPrevious; }
  bool canPlay() const { return state().canPlay; }
  bool canPause() const { return state().canPause; }
  bool canSeek() const { return state().canSeek; }
  bool canControl() const { return true; }

 public slots:
  void Next() { service_.controls().next(); }
  void Previous() { service_.controls().previous(); }
  void Pause();
  void PlayPause() { service_.controls().playPause(); }
  void Stop() { service_.controls().stop(); }
  void Play();
  void Seek(qlonglong offsetUs);
  void SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs);
  void OpenUri(const QString& uri);

 signals:
  // Emitted by Seek and SetPosition after the controls have moved, with the position read back
  // from them.
  void Seeked(qlonglong positionUs);

 private:
  // Takes a new snapshot at each call, so two calls in one method may see different states. A
  // method that compares several fields, as Seek does, should keep one copy.
  MediaPlayerState state() const { return service_.controls().state(); }
  MediaPlayerService& service_;
};

}  // namespace sonelka::platform
