#pragma once
// Typed reads of the live options. The options dialog's controls hold them; readers ask
// at the moment they need a value and keep no copy.

#include <QString>

#include "program/option_values.h"

namespace sonelka {

class Program;

class OptionStore {
 public:
  explicit OptionStore(Program& program) : program_(program) {}

  bool PopupWaveStart() const;
  QString PopupWaveStart_Sec() const;
  PopupPosition PopupWaveStart_Pos() const;
  bool TextAuto() const;
  bool GraphicAuto() const;
  VolumeMode VolumeUse() const;
  bool VolumeActivate() const;
  bool VolumeAuto() const;
  QString TextFontName() const;
  QString TextFontSize() const;
  QString DirHistoryMax() const;
  // Also FLAC, Ogg Vorbis, Opus and MP3 files are tracks.
  bool OtherFormats() const;
  // Milliseconds taken off every Ctrl+T stamp for the stamper's reaction time, as typed.
  QString StampLead() const;

 private:
  Program& program_;
};

// The selected volume mode as its stored number (no button selected counts as none).
int selectedVolumeMode(Program& program);

// OtherFormats as the settings file holds it: what is in force until the next OK.
bool storedOtherFormats(Program& program);

// Fills the option store from the settings file; tells of the text font.
void LoadOptions(Program& program);
// Writes every option to the settings file; tells of the text font.
void Save_Option(Program& program);

}  // namespace sonelka
