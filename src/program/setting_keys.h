#pragma once
// Every key of the settings file, in one place. All live in section "OPTIONS".

#include <QString>

namespace sonelka::keys {

inline const QString kSection = QStringLiteral("OPTIONS");
inline const QString kSettingsFileName = QStringLiteral("SONELKA.INI");
inline const QString kHistoryFileName = QStringLiteral("DIRHSTRY.TXT");
inline const QString kListCacheFolderName = QStringLiteral("DIRLIST");

// Which windows were open at the last exit (start-up reads, the player writes).
inline const QString kDirListShow = QStringLiteral("DirList.Show");
inline const QString kDirInputShow = QStringLiteral("DirInput.Show");
inline const QString kTxtListShow = QStringLiteral("TxtList.Show");
inline const QString kGrpDspShow = QStringLiteral("GrpDsp.Show");

// Player window: prefix, place, track.
inline const QString kPlayerPrefix = QStringLiteral("frmWave");
inline const QString kPlayerTop = QStringLiteral("frmWave.Top");
inline const QString kPlayerLeft = QStringLiteral("frmWave.Left");
inline const QString kWaveFile = QStringLiteral("WaveFile");

// Playlist window: placement prefix, folder, repeat mode.
inline const QString kDirListPrefix = QStringLiteral("DirList");
inline const QString kDirectry = QStringLiteral("Directry");
inline const QString kRepeat = QStringLiteral("Repeat");

// Companion windows: each one's placement prefix is also the key of the file it shows.
inline const QString kTxtList = QStringLiteral("TxtList");
inline const QString kGraphic = QStringLiteral("Graphic");

// Folder chooser: placement prefix (it reads "Directry" too).
inline const QString kDirInputPrefix = QStringLiteral("DirInput");

// Volume window: placement prefix (top, left and height; no width).
inline const QString kVolumeWindowPrefix = QStringLiteral("frmVolCtrl");

// Options (program/options.h loads and saves them; the options dialog edits them).
inline const QString kPopupWaveStart = QStringLiteral("PopupWaveStart");
inline const QString kPopupWaveStartSec = QStringLiteral("PopupWaveStart_Sec");
inline const QString kPopupWaveStartPos = QStringLiteral("PopupWaveStart_Pos");
inline const QString kTextAuto = QStringLiteral("TextAuto");
inline const QString kGraphicAuto = QStringLiteral("GraphicAuto");
inline const QString kVolumeUse = QStringLiteral("VolumeUse");
inline const QString kVolumeActivate = QStringLiteral("VolumeActivate");
inline const QString kVolumeAuto = QStringLiteral("VolumeAuto");
inline const QString kTextFontName = QStringLiteral("TextFontName");
inline const QString kTextFontSize = QStringLiteral("TextFontSize");
inline const QString kDirHistoryMax = QStringLiteral("DirHistoryMax");
inline const QString kOtherFormats = QStringLiteral("OtherFormats");
inline const QString kStampLead = QStringLiteral("StampLead");

// Placement keys are a window's prefix and one of these.
inline QString placementKey(const QString& prefix, const char16_t* part) {
  return prefix + u'.' + QString::fromUtf16(part);
}

}  // namespace sonelka::keys
