#include "playback/track_loader.h"

#include <QScrollBar>

#include "companion/companion_lookup.h"
#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "playback/player_window.h"
#include "playback/track_time.h"
#include "program/program.h"
#include "program/track_formats.h"
#include "volume/volume_memory.h"

namespace sonelka {

namespace {

bool volumeControlled(Program& program) { return program.options.VolumeUse != VolumeMode::None; }

}  // namespace

// LoadTrack's steps after the open: caption, popup, time label, position bar, companions.
void ShowLoadedTrack(Program& program) {
  platform::Transport& mci = program.transport();
  PlayerWindow& player = program.form<PlayerWindow>();
  player.setWindowTitle(platform::displayPath(platform::fileNamePart(mci.fileName())));
  if (program.options.PopupWaveStart) ShowNowPlayingPopup(program, player);
  mci.setTimeFormat(0);
  program.TrackLengthText = minutesSecondsText(mci.length());
  player.showTimeText(QStringLiteral("0:0/") + program.TrackLengthText);
  // The new track's bar starts at 0 without a seek: when the show waited until the
  // track is heard, it plays already, and a seek would play it again from its start.
  // The status notification of its play arms the bar again.
  player.SeekArmed = false;
  player.hsbWave->setValue(0);
  const PositionBarScale scale = positionBarScale(mci.length());
  player.hsbWave->setMaximum(scale.maximum);
  player.hsbWave->setSingleStep(scale.smallStep);
  player.hsbWave->setPageStep(scale.largeStep);

  const QString base = trackBasePath(mci.fileName());
  if (program.LastCompanionWindow.toUpper() != QStringLiteral("GRPDSP")) {
    FindCompanionImage(program, base);
    FindCompanionText(program, base);
  } else {
    FindCompanionText(program, base);
    FindCompanionImage(program, base);
  }
}

bool LoadTrack(Program& program, const QString& path) {
  program.CurrentWavePath = path;
  platform::Transport& mci = program.transport();
  PlayerWindow& player = program.form<PlayerWindow>();
  if (volumeControlled(program)) SaveTrackVolume(program);
  mci.command(QStringLiteral("Close"));
  mci.setUpdateInterval(0);
  if (mci.mode() != platform::TransportMode::NotOpen) mci.command(QStringLiteral("Close"));
  mci.setFileName(path);
  mci.setOtherFormats(program.options.OtherFormats);

  const int error = mci.command(QStringLiteral("Open"));
  if (error != platform::transport_error::kNone) {
    QObject::disconnect(player.pendingTrackShow);
    ShowMciError(program, error);
    // One damaged file must not end the program: leave the player empty and go on.
    if (mci.mode() != platform::TransportMode::NotOpen) mci.command(QStringLiteral("Close"));
    player.showNoTrack();
    return false;
  }

  // The volume does not wait with what shows the track: the track is heard at its own
  // volume from its first sample, also right behind the tail of the last one.
  if (volumeControlled(program)) RestoreTrackVolume(program);

  // What shows the track follows what is heard: while the last track's tail still plays,
  // the rest waits until the transport says this one is heard.
  QObject::disconnect(player.pendingTrackShow);
  if (mci.previousTrackStillHeard()) {
    player.pendingTrackShow = QObject::connect(
        &mci, &platform::Transport::trackAudible, &player, [&program] { ShowLoadedTrack(program); },
        Qt::SingleShotConnection);
  } else {
    ShowLoadedTrack(program);
  }
  return true;
}

void PlayLoadedTrack(Program& program) {
  program.transport().command(QStringLiteral("Play"));
  program.transport().setUpdateInterval(1000);
}

void PlayTrack(Program& program, const QString& path) {
  if (LoadTrack(program, path)) PlayLoadedTrack(program);
}

void PlayTrack(Program& program) {
  // A copy: LoadTrack sets the field it would read.
  const QString path = program.CurrentWavePath;
  PlayTrack(program, path);
}

void ShowMciError(Program& program, int errorNumber) {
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
  program.dialogs().messageBox(message, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

void ShowSoundServerLost(Program& program) {
  program.dialogs().messageBox(QStringLiteral("ｻｳﾝﾄﾞ ｻｰﾊﾞｰとの接続が切れました。"), platform::MsgButtons::Ok,
                               platform::MsgIcon::Warning);
}

}  // namespace sonelka
