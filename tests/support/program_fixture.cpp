/*
 * Assembles a Program from scripted services and runs its start-up against files the test laid out
 * beforehand. start() hands the fakes over to the Program and keeps plain pointers to them for the
 * accessors, so references from an earlier start() must not be used after the next one.
 */
#include "support/program_fixture.h"

#include <QDir>
#include <utility>

#include "app/startup.h"
#include "playback/player_window.h"
#include "program/setting_keys.h"
#include "program/settings.h"

namespace sonelka::testing {

ProgramFixture::ProgramFixture() : programFolder(files.makeFolder(QStringLiteral("program"))) {}

// Ends the program while the temporary folders it works in still exist.
ProgramFixture::~ProgramFixture() { program_.reset(); }

Program& ProgramFixture::start() {
  program_.reset();
  ProgramServices services;
  auto dialogs = std::make_unique<ScriptedDialogs>();
  auto transport = std::make_unique<ScriptedTransport>();
  // The answers and the box event are taken out, so they serve one start; openErrors, trackLength
  // and mixerSetup stay for later ones.
  dialogs->answers = std::exchange(answers, {});
  if (whileFirstBoxOpen)
    dialogs->whileNextBoxOpen = [this, event = std::exchange(whileFirstBoxOpen, nullptr)] {
      event(*program_);
    };
  dialogs_ = dialogs.get();
  transport_ = transport.get();
  for (auto error = openErrors.cbegin(); error != openErrors.cend(); ++error)
    transport_->setOpenError(error.key(), error.value());
  if (trackLength) transport_->setDefaultLength(*trackLength);
  services.dialogs = std::move(dialogs);
  services.transport = std::move(transport);
  auto mixer = std::make_unique<ScriptedMixer>(mixerSetup);
  mixer_ = mixer.get();
  services.mixer = std::move(mixer);
  services.platformVersion = platformVersion;
  services.programFolder = programFolder;
  services.fontFamilies = fontFamilies;
  // The table is copied into the function, so changing mountTable later does not affect this
  // program.
  if (mountTable) services.mountTable = [table = *mountTable] { return table; };
  program_ = std::make_unique<Program>(std::move(services));
  // program_ must be set by now, because the box event dereferences it when a box opens during
  // start-up.
  StartUp(*program_);
  return *program_;
}

void ProgramFixture::closePlayer() {
  if (auto* player = program_->loadedForm<PlayerWindow>()) player->close();
}

QString ProgramFixture::makeMusicFolder(const QString& name, const QStringList& fileNames) {
  const QString folder = files.makeFolder(name);
  for (const QString& fileName : fileNames) files.write(name + u'/' + fileName, QByteArray());
  return folder;
}

void ProgramFixture::writeSettings(const QStringList& lines) {
  QDir().mkpath(home.dataFolder());
  home.root().write(
      QStringLiteral("config/tavur/sonelka/SONELKA.INI"),
      (QStringLiteral("[OPTIONS]\r\n") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
          .toUtf8());
}

QString ProgramFixture::setting(const QString& key) const {
  return ReadSetting(keys::kSection, key, home.settingsFile());
}

}  // namespace sonelka::testing
