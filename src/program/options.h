#pragma once
// The user's options while the program runs: one value the Program holds, filled from
// the settings file and written back to it. The options dialog edits it in place, so an
// edit is in force at once; every reader asks it at the moment it needs a value.

#include <QString>
#include <QStringList>
#include <array>

#include "program/option_values.h"

namespace sonelka {

class Program;

// One field per option key. The text fields hold the text as typed; each reader
// converts it itself.
struct Options {
  bool PopupWaveStart = false;
  QString PopupWaveStart_Sec = QStringLiteral("2");
  PopupPosition PopupWaveStart_Pos = PopupPosition::CenterTop;
  bool TextAuto = true;
  bool GraphicAuto = true;
  VolumeMode VolumeUse = VolumeMode::None;
  bool VolumeActivate = true;
  bool VolumeAuto = false;
  // One of the offered font families, or empty when none is selected.
  QString TextFontName;
  QString TextFontSize = QStringLiteral("14");
  QString DirHistoryMax = QStringLiteral("16");
  // Also FLAC, Ogg Vorbis, Opus and MP3 files are tracks.
  bool OtherFormats = false;
  // Milliseconds taken off every Ctrl+T stamp for the stamper's reaction time.
  QString StampLead = QStringLiteral("0");
};

// The values before anything is read, with the first start's font when families offers it.
Options initialOptions(const QStringList& families);

// The font families the text font is chosen from, sorted as the dialog lists them.
QStringList offeredFontFamilies(const Program& program);

// The stored name of each popup position, in the order of PopupPosition.
const std::array<QString, 9>& popupPositionNames();

// OtherFormats as the settings file holds it: what is in force until the next OK.
bool storedOtherFormats(Program& program);

// Fills program.options from the settings file; tells of the text font. A key with
// nothing usable leaves the font name, the font size and the volume mode as they are.
void LoadOptions(Program& program);
// Writes every option to the settings file; tells of the text font.
void Save_Option(Program& program);

}  // namespace sonelka
