#pragma once
// The options dialog frmOpt. Its controls are the option store: loaded hidden at
// start-up, never unloaded, edits are in force at once; OK writes them, Cancel and the
// close box read the settings file back.

#include <QString>
#include <array>

#include "options/spin_control.h"
#include "platform/toolkit/form.h"
#include "platform/toolkit/text_box.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace sonelka {

class Program;

class OptionsDialog : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("frmOpt"); }
  explicit OptionsDialog(Program& program);

  QRadioButton* OPT_PopupWaveStart_YES;
  QRadioButton* OPT_PopupWaveStart_NO;
  platform::TextBox* TXT_PopupWaveStart_Sec;
  QPushButton* CMD_PopupWaveStart_Sec_SPINUP;
  QPushButton* CMD_PopupWaveStart_Sec_SPINDOWN;
  // In the order LeftTop, CenterTop, RightTop, Left, Center, Right, LeftUnder,
  // CenterUnder, RightUnder.
  std::array<QRadioButton*, 9> OPT_PopupWaveStart_Pos;
  QRadioButton* OPT_TXT_YES;
  QRadioButton* OPT_TXT_NO;
  QRadioButton* OPT_GRP_YES;
  QRadioButton* OPT_GRP_NO;
  QRadioButton* OPT_VOLUME_USE;
  QRadioButton* OPT_VOLUME_WAVE_USE;
  QRadioButton* OPT_VOLUME_NOTUSE;
  QRadioButton* OPT_VOl_Active;
  QRadioButton* OPT_VOl_DeActive;
  QRadioButton* OPT_VOLUME_YES;
  QRadioButton* OPT_VOLUME_NO;
  QComboBox* CMB_FONTNAME;
  QComboBox* CMB_FONTSIZE;
  platform::TextBox* TXT_DIR_HISTORY;
  QPushButton* CMD_DIR_HIS_SPINUP;
  QPushButton* CMD_DIR_HIS_SPINDOWN;
  QCheckBox* CHK_OtherFormats;
  platform::TextBox* TXT_STAMP_LEAD;
  QPushButton* CMD_STAMP_LEAD_SPINUP;
  QPushButton* CMD_STAMP_LEAD_SPINDOWN;
  QPushButton* CMD_OK;
  QPushButton* CMD_CAN;

  // The volume mode in force when the dialog was loaded: -1 master, -2 WAVE, 0 none.
  int InitialVolumeUse = 0;

  static const std::array<QString, 9>& popupPositionNames();

  void setVisible(bool visible) override;

 signals:
  // The font options were read from the settings file or written to it: the text
  // window takes them from here.
  void textFontChanged();
  // OK changed which files are tracks: the playlist reads its folder again.
  void otherFormatsChanged();

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;

 private:
  void CMD_OK_Click();
  void CMD_CAN_Click();
  void CMD_PopupWaveStart_Sec_SPINUP_Click();
  void CMD_PopupWaveStart_Sec_SPINDOWN_Click();
  void CMD_DIR_HIS_SPINUP_Click();
  void CMD_DIR_HIS_SPINDOWN_Click();
  void CMD_STAMP_LEAD_SPINUP_Click();
  void CMD_STAMP_LEAD_SPINDOWN_Click();
  void TXT_PopupWaveStart_Sec_KeyPress(int& KeyAscii);
  void TXT_DIR_HISTORY_KeyPress(int& KeyAscii);
  void TXT_STAMP_LEAD_KeyPress(int& KeyAscii);
  void TXT_PopupWaveStart_Sec_LostFocus();
  void TXT_DIR_HISTORY_LostFocus();
  void TXT_STAMP_LEAD_LostFocus();

  void buildLayout();
  void connectEvents();
  void fitToFaces();
  // A number box's lost-focus step: reformat, then select the whole text from the start.
  void leaveNumberBox(platform::TextBox& box);

  Program& program_;
  SPIN_CONTROL spin_;
  bool fitted_ = false;
};

}  // namespace sonelka
