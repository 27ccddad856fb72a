#pragma once
// The options dialog frmOpt. Its controls are the option store: loaded hidden at
// start-up, never unloaded, edits are in force at once; OK writes them, Cancel and the
// close box read the settings file back.

#include <QString>
#include <array>

#include "platform/toolkit/form.h"

class QComboBox;
class QLineEdit;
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
  QLineEdit* TXT_PopupWaveStart_Sec;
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
  QLineEdit* TXT_DIR_HISTORY;
  QPushButton* CMD_OK;
  QPushButton* CMD_CAN;

  // The volume mode in force when the dialog was loaded: -1 master, -2 WAVE, 0 none.
  int InitialVolumeUse = 0;

  static const std::array<QString, 9>& popupPositionNames();

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CMD_OK_Click();
  void CMD_CAN_Click();
  void buildLayout();

  Program& program_;
};

}  // namespace sonelka
