#pragma once
// The two companion windows keep their place and their file under one key: "TxtList"
// or "Graphic" holds the file, the key's ".Top", ".Left", ".Width" and ".Height" the
// place.

#include <QString>

#include "platform/toolkit/placement.h"

namespace sonelka {

namespace platform {
class Form;
}
class Program;

// The load step: the default place, then the stored one, and the stored file when none
// is current; without a settings file the place taken and the current file are written.
void loadCompanionPlace(Program& program, platform::Form& window, const QString& key, QString& currentPath);

// The close step: the recorded place and the current file, when there is a settings file.
void saveCompanionPlace(Program& program, const QString& key, const platform::Placement& place,
                        const QString& currentPath);

}  // namespace sonelka
