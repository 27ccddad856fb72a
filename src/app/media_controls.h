#pragma once
// The player as media keys and the desktop's sound menu see it: the open track, whether
// it plays, and the player window's own controls to act on it.

#include "platform/audio/transport.h"
#include "platform/desktop/media_player_service.h"

namespace sonelka {

class Program;

class ProgramMediaControls : public platform::MediaPlayerControls {
 public:
  explicit ProgramMediaControls(Program& program) : program_(program) {}

  void raise() override;
  void quit() override;
  void play() override;
  void pause() override;
  void playPause() override;
  void stop() override;
  void next() override;
  void previous() override;
  void seekTo(qint64 positionUs) override;
  void setVolume(double volume) override;
  QString openFile(const QString& path) override;
  platform::MediaPlayerState state() const override;

 private:
  bool trackOpen() const;
  void pressAfterSaveQuestion(platform::TransportButton button);
  Program& program_;
  // The track's title and picture address, made again only when the track or its
  // picture changes (the state is asked for every second while a track plays).
  struct Shown {
    QString trackPath, imagePath, title, pictureUrl;
  };
  mutable Shown shown_;
};

}  // namespace sonelka
