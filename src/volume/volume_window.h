#pragma once
// The volume window frmVolCtrl: one vertical bar, loudest at the top, that sets the
// master or WAVE-out volume; one bar step per wheel event. Its load step runs the device
// check; once that has succeeded, closing the window only hides it.

#include "platform/toolkit/form.h"

class QScrollBar;
class QWheelEvent;

namespace sonelka {

class Program;

class VolumeWindow : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("frmVolCtrl"); }
  static constexpr double kWidthTwips = 870;
  explicit VolumeWindow(Program& program);

  QScrollBar* SCR_VOL;

  // One wheel step: quieter (the bar down) or louder (up).
  void vbWheelMinus();
  void vbWheelPlus();

  // True from the start of the load step until the device check has succeeded; for good
  // when it failed. The bar and the resize do nothing meanwhile.
  bool VolumeWindowLoading = true;
  bool VolumeWindowActivated = false;
  double VolumeWindowWidth = 0;
  bool WheelBusy = false;

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  void Form_Resize() override;
  void Form_Activate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SCR_VOL_Change();
  void WheelWindowProc(const QWheelEvent& event);
  void wheelStep(int step);
  void nameByValue();
  void setWheelHook(bool installed);
  void writePlacement();

  Program& program_;
  bool wheelHooked_ = false;
};

// Put the visible volume window into, or take it out of, the always-on-top layer.
void PinVolumeWindow(Program& program);
void UnpinVolumeWindow(Program& program);
// Pin when the option VolumeActivate is yes, else unpin.
void PinOrUnpinVolumeWindow(Program& program);

// The options dialog's OK: the volume window takes the options in force.
void ApplyVolumeWindowOptions(Program& program);

// Each change the mixer reports: the shown bar follows the device.
void FollowDeviceVolume(Program& program);

}  // namespace sonelka
