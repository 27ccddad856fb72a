/*
 * Offers the player to the desktop as an MPRIS media player on the session bus. Requests arrive at
 * the player adaptor, which checks them against the current state and passes them on to the
 * controls. In the other direction, publish() compares the controls' state with the last one
 * published and sends what differs as PropertiesChanged. publish() and announceVolume() stay
 * silent until registerOnSessionBus() has succeeded, which also sets the baseline for the first
 * comparison.
 */
#include "platform/desktop/media_player_service.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QtNumeric>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/desktop/media_player_adaptors.h"
#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/files/uri_list.h"

namespace sonelka::platform {

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kNotSupported = QStringLiteral("org.freedesktop.DBus.Error.NotSupported");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kFileNotFound = QStringLiteral("org.freedesktop.DBus.Error.FileNotFound");

// Without volume control the program leaves its own output at full.
constexpr double kFullVolume = 1.0;

// A position and an offset from the bus, added without overflow.
qint64 saturatingSum(qint64 positionUs, qint64 offsetUs) {
  qint64 sum = 0;
  if (!qAddOverflow(positionUs, offsetUs, &sum)) return sum;
  // A sum overflows only when both terms have the same sign, so the offset's sign tells which
  // limit was passed. An offset of the largest qint64 at position 5000000 gives the maximum, not a
  // negative number.
  return offsetUs > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// A stable object path for a track, as MPRIS wants one in every Metadata.
QDBusObjectPath trackIdFor(const QString& trackPath) {
  if (trackPath.isEmpty())
    return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
  // Object paths allow only ASCII letters, digits and underscores between the slashes, so the file
  // path goes in as a hex digest. It depends on the path alone, which lets SetPosition() compute
  // it again and compare.
  const QByteArray digest = QCryptographicHash::hash(trackPath.toUtf8(), QCryptographicHash::Sha1).toHex();
  return QDBusObjectPath(QStringLiteral("/jp/tavur/sonelka/track/t") + QString::fromLatin1(digest));
}

QString statusName(PlaybackStatus status) {
  switch (status) {
    case PlaybackStatus::Playing:
      return QStringLiteral("Playing");
    case PlaybackStatus::Paused:
      return QStringLiteral("Paused");
    case PlaybackStatus::Stopped:
      break;
  }
  return QStringLiteral("Stopped");
}

}  // namespace

RootAdaptor::RootAdaptor(MediaPlayerService& service) : QDBusAbstractAdaptor(&service), service_(service) {}

// The types of the desktop file's MimeType line: WAVE, and the formats the option
// OtherFormats adds.
QStringList RootAdaptor::supportedMimeTypes() const {
  return {QStringLiteral("audio/x-wav"),        QStringLiteral("audio/wav"),
          QStringLiteral("audio/vnd.wave"),     QStringLiteral("audio/flac"),
          QStringLiteral("audio/x-flac"),       QStringLiteral("audio/ogg"),
          QStringLiteral("audio/x-vorbis+ogg"), QStringLiteral("audio/x-opus+ogg"),
          QStringLiteral("audio/opus"),         QStringLiteral("audio/mpeg"),
          QStringLiteral("audio/x-mp3")};
}

PlayerAdaptor::PlayerAdaptor(MediaPlayerService& service)
    : QDBusAbstractAdaptor(&service), service_(service) {}

QString PlayerAdaptor::playbackStatus() const { return statusName(state().status); }

QVariantMap PlayerAdaptor::metadataOf(const MediaPlayerState& state) {
  QVariantMap metadata;
  metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackIdFor(state.trackPath)));
  // With no track open the map holds the NoTrack id and nothing else.
  if (state.trackPath.isEmpty()) return metadata;
  metadata.insert(QStringLiteral("xesam:title"), state.title);
  metadata.insert(QStringLiteral("xesam:url"), fileUri(state.trackPath));
  // MPRIS defines the length as a signed 64-bit count of microseconds; the explicit type fixes
  // that on the bus.
  metadata.insert(QStringLiteral("mpris:length"), QVariant::fromValue<qlonglong>(state.lengthUs));
  if (!state.pictureUrl.isEmpty()) metadata.insert(QStringLiteral("mpris:artUrl"), state.pictureUrl);
  return metadata;
}

// The keys are the D-Bus property names, as publish() sends them on unchanged. Position is left
// out because MPRIS does not announce it through PropertiesChanged.
QVariantMap PlayerAdaptor::properties(const MediaPlayerState& state) {
  QVariantMap values;
  values.insert(QStringLiteral("PlaybackStatus"), statusName(state.status));
  values.insert(QStringLiteral("Metadata"), metadataOf(state));
  values.insert(QStringLiteral("Volume"), state.volume.value_or(kFullVolume));
  values.insert(QStringLiteral("CanGoNext"), state.canGoNext);
  values.insert(QStringLiteral("CanGoPrevious"), state.canGoPrevious);
  values.insert(QStringLiteral("CanPlay"), state.canPlay);
  values.insert(QStringLiteral("CanPause"), state.canPause);
  values.insert(QStringLiteral("CanSeek"), state.canSeek);
  return values;
}

double PlayerAdaptor::volume() const { return state().volume.value_or(kFullVolume); }

// Qt answers a property Set itself and gives the setter no way to fail it; a set that
// cannot take effect is answered by announcing the volume as it stays, so a sound menu
// moves its slider back.
void PlayerAdaptor::setVolume(double volume) {
  // Tested before the clamp, since std::clamp would hand a NaN through. Infinities are refused
  // here as well, while a finite 1.7 is set as 1.0.
  if (!state().volume || !std::isfinite(volume)) {
    service_.announceVolume();
    return;
  }
  service_.controls().setVolume(std::clamp(volume, 0.0, 1.0));
}

void PlayerAdaptor::Pause() {
  // A paused or stopped player is left as it is, so a repeated Pause has no effect.
  if (state().status == PlaybackStatus::Playing) service_.controls().pause();
}

void PlayerAdaptor::Play() {
  if (state().status != PlaybackStatus::Playing) service_.controls().play();
}

void PlayerAdaptor::Seek(qlonglong offsetUs) {
  const MediaPlayerState now = state();
  if (!now.canSeek) return;
  // A seek to before the start lands on the start: at 10 s, an offset of -30 s gives 0.
  const qint64 target = std::max<qint64>(0, saturatingSum(now.positionUs, offsetUs));
  // Beyond the end counts as going on to the next track.
  if (target > now.lengthUs) {
    service_.controls().next();
    return;
  }
  service_.controls().seekTo(target);
  // The state is fetched again, as the copy in now still has the old position; clients get the
  // position reported after the seek, not the target.
  emit Seeked(state().positionUs);
}

void PlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs) {
  const MediaPlayerState now = state();
  // The id names the track the client believed was open. If another has been opened since, the
  // request is dropped and does not move the new one.
  if (!now.canSeek || trackId != trackIdFor(now.trackPath)) return;
  // An absolute position outside the track is ignored, unlike in Seek(), where one past the end
  // goes on to the next track.
  if (positionUs < 0 || positionUs > now.lengthUs) return;
  service_.controls().seekTo(positionUs);
  emit Seeked(state().positionUs);
}

void PlayerAdaptor::OpenUri(const QString& uri) {
  const QList<QByteArray> paths = localPathsOfUriList(uri.toUtf8());
  // Exactly one local file is accepted. The newline test also refuses text of several lines from
  // which just one path was extracted.
  if (paths.size() != 1 || uri.contains(u'\n')) {
    service_.failCall(kNotSupported, QStringLiteral("開けるのはこのコンピュータのファイルだけです: ") + uri);
    return;
  }
  const QString path = decodePath(paths.first());
  const QString complaint = service_.controls().openFile(path);
  // An empty complaint means there is no error to report. Otherwise the file's existence selects
  // the error name, and the complaint becomes the error text.
  if (!complaint.isEmpty()) service_.failCall(pathExists(path) ? kInvalidArgs : kFileNotFound, complaint);
}

MediaPlayerService::MediaPlayerService(MediaPlayerControls& controls, QString identity, QString desktopEntry,
                                       QObject* parent)
    : QObject(parent),
      controls_(controls),
      identity_(std::move(identity)),
      desktopEntry_(std::move(desktopEntry)) {
  // Each adaptor passes the service to its base class as parent, so Qt deletes both with it, and
  // ExportAdaptors finds them among its children.
  new RootAdaptor(*this);
  new PlayerAdaptor(*this);
}

MediaPlayerService::~MediaPlayerService() {
  // After a failed registration there is nothing to take back, since registerOnSessionBus() undoes
  // its own partial work.
  if (!registered_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterObject(kObjectPath);
  bus.unregisterService(busName_);
}

void MediaPlayerService::failCall(const QString& errorName, const QString& text) const {
  // An error reply needs a pending bus call; when reached from inside the program, the text is
  // dropped.
  if (calledFromDBus()) sendErrorReply(errorName, text);
}

bool MediaPlayerService::registerOnSessionBus(const QString& busSuffix) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  busName_ = QStringLiteral("org.mpris.MediaPlayer2.") + busSuffix;
  // The object goes up before the name is claimed: clients may call as soon as the name appears,
  // and must find the object there. If the name cannot be had, the object is withdrawn again.
  if (!bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) return false;
  if (!bus.registerService(busName_)) {
    bus.unregisterObject(kObjectPath);
    return false;
  }
  registered_ = true;
  // Clients read the first values themselves, so the first publish() has to send only what changed
  // after this point.
  published_ = controls_.state();
  return true;
}

void MediaPlayerService::publish() {
  if (!registered_) return;
  const MediaPlayerState now = controls_.state();
  // The position moves on its own and is not announced; alone it needs no properties built.
  MediaPlayerState unmoved = now;
  // With the old position copied in, the comparison sees the other fields only. If playback merely
  // went from 3 s to 4 s, the two states are equal and nothing is sent.
  unmoved.positionUs = published_.positionUs;
  if (unmoved == published_) return;
  const QVariantMap before = PlayerAdaptor::properties(published_);
  const QVariantMap after = PlayerAdaptor::properties(now);
  published_ = now;
  QVariantMap changed;
  // Compared property by property, so a pause need not resend the metadata. Metadata counts as one
  // property: a changed title sends its whole map.
  for (auto it = after.cbegin(); it != after.cend(); ++it)
    if (before.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
  announce(changed);
}

void MediaPlayerService::announceVolume() {
  if (!registered_) return;
  // Sent whether or not the volume differs from published_, since after a refused set it is the
  // client's view that is out of step. published_ is left alone, so other pending changes still go
  // out with the next publish().
  const QVariantMap now = PlayerAdaptor::properties(controls_.state());
  announce({{QStringLiteral("Volume"), now.value(QStringLiteral("Volume"))}});
}

void MediaPlayerService::announce(const QVariantMap& changed) {
  if (changed.isEmpty()) return;
  // Built by hand because Qt's adaptors do not send PropertiesChanged on their own.
  QDBusMessage signal = QDBusMessage::createSignal(
      kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
  // The signal's arguments are the interface whose properties changed, the new values, and the
  // names of properties changed without a value; the last list is empty as every change carries
  // its value.
  signal << kPlayerInterface << changed << QStringList();
  QDBusConnection::sessionBus().send(signal);
}

}  // namespace sonelka::platform
