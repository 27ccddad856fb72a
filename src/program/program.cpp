/*
 * Ties the settings file, the message boxes and the windows to the state Program holds. Option
 * reads and writes share one cache of the file.
 */
#include "program/program.h"

#include "platform/files/file_system.h"
#include "program/setting_keys.h"
#include "program/settings.h"

namespace sonelka {

Program::Program(ProgramServices services) : services_(std::move(services)) {
  // Beyond `ulimit -f` a write must fail with its message, not end the program.
  platform::ignoreFileSizeSignal();
}

Program::~Program() = default;

QString Program::readOption(const QString& key) const {
  return ReadSetting(keys::kSection, key, SettingsFilePath, &settingsCache_);
}

// Passes on WriteSetting's result: false means written, true means failed.
bool Program::writeOption(const QString& key, const QString& value) {
  return WriteSetting(dialogs(), keys::kSection, key, value, SettingsFilePath, &settingsCache_);
}

bool Program::settingsFileExists() const { return platform::pathExists(SettingsFilePath); }

void Program::becomeUnattended() {
  // Set before the boxes close, so code that resumes gets the unattended dialogs for its next
  // question.
  Unattended = true;
  services_.dialogs->closeForDesktop();
}

void Program::End() {
  ended_ = true;
  forms_.endProgram();
}

}  // namespace sonelka
