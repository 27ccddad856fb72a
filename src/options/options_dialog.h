#pragma once
// The options dialog frmOpt, the editor of the program's options: loaded hidden at
// start-up, never unloaded. Its controls show the options and every edit is in force at
// once; OK writes them to the settings file, Cancel and the close box read it back.

#include <QString>
#include <array>

#include "options/spin_control.h"
#include "platform/toolkit/form.h"
#include "platform/toolkit/text_box.h"
#include "program/option_values.h"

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

  void setVisible(bool visible) override;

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
  void followEdits();
  // The controls show the options.
  void fillControls();
  QRadioButton* volumeButton(VolumeMode mode) const;
  // Cancel and the close box: the settings file's options, shown.
  void reloadOptions();
  void fitToFaces();
  // A number box's lost-focus step: reformat, then select the whole text from the start.
  void leaveNumberBox(platform::TextBox& box);

  Program& program_;
  SPIN_CONTROL spin_;
  bool fitted_ = false;
  bool filling_ = false;  // the controls change to show the options, not by an edit
};

}  // namespace sonelka
