/*
 * Turns a vertical bar into a volume control and keeps bar and device in step. A wheel turn, the
 * keyboard or a remembered volume moves the bar; its valueChanged signal then writes the device,
 * in WAVE or master scale. In the other direction the mixer reports a change and
 * FollowDeviceVolume moves the bar. VolumeWindowLoading holds back the device write until the load
 * step has passed the device check. The free functions at the end act on the window only while it
 * is visible.
 */
#include "volume/volume_window.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "platform/files/numeric_text.h"
#include "platform/toolkit/focus_marker.h"
#include "platform/toolkit/screen_metrics.h"
#include "platform/toolkit/spoken_value.h"
#include "program/placement_keys.h"
#include "program/program.h"
#include "program/setting_keys.h"
#include "volume/volume_device.h"
#include "volume/volume_scale.h"

namespace sonelka {

namespace {

constexpr double kDesignHeightTwips = 3000;
constexpr double kMinimumHeightTwips = 360;
constexpr double kMinimumBarHeightTwips = 300;
constexpr int kLargeStep = 20;

// What a listener hears and sets is the loudness, 100 at the top: the bar's own scale
// runs the other way.
int loudnessOf(int bar) { return kBarSilent - bar; }

QString placementKey(const char16_t* part) { return keys::placementKey(keys::kVolumeWindowPrefix, part); }

void pinOrUnpin(Program& program, bool onTop) {
  if (!VolumeControlUsable(program)) return;
  if (!program.IsFormVisible(VolumeWindow::kFormName())) return;
  platform::setAlwaysOnTop(program.form<VolumeWindow>(), onTop);
}

}  // namespace

VolumeWindow::VolumeWindow(Program& program)
    : Form(program.forms(), kFormName(),
           Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
               Qt::WindowCloseButtonHint),
      program_(program) {
  setWindowTitle(QStringLiteral("Volume"));
  SCR_VOL = new QScrollBar(Qt::Vertical, this);
  SCR_VOL->setObjectName(QStringLiteral("SCR_VOL"));
  SCR_VOL->setAccessibleName(QStringLiteral("ボリューム"));
  SCR_VOL->setFocusPolicy(Qt::StrongFocus);
  platform::markKeyboardFocus(SCR_VOL);
  SCR_VOL->setRange(kBarLoudest, kBarSilent);
  SCR_VOL->setSingleStep(1);
  SCR_VOL->setPageStep(kLargeStep);
  SCR_VOL->setValue(kBarSilent);
  // loudnessOf undoes itself, so it serves both ways: bar 30 is spoken as 70, and a spoken 70 sets
  // bar 30.
  platform::setSpokenScale(
      *SCR_VOL, {[](int bar) { return loudnessOf(bar); },
                 [](double loudness) { return loudnessOf(static_cast<int>(std::lround(loudness))); }});
  // The caption shows the value only after a wheel turn; a screen reader has it always.
  connect(SCR_VOL, &QScrollBar::valueChanged, this, &VolumeWindow::nameByValue);
  nameByValue();
  setWidth(kWidthTwips);
  setHeight(kDesignHeightTwips);
  SCR_VOL->setGeometry(0, 0, width(), height());
  connect(SCR_VOL, &QScrollBar::valueChanged, this, &VolumeWindow::SCR_VOL_Change);
  connect(&program.optionSignals(), &OptionSignals::volumeOptionsConfirmed, this,
          [this] { ApplyVolumeWindowOptions(program_); });
}

void VolumeWindow::Form_Load() {
  VolumeWindowLoading = true;
  // Measured before the stored placement changes the window's height, while the bar still has the
  // height the constructor gave it; Form_Resize subtracts this part to find the bar's new height.
  program_.volume.VolumeFrameHeight = Height() - platform::pixelsToTwipsY(SCR_VOL->height());
  if (program_.settingsFileExists()) {
    // This window writes no width key; its width is fixed below.
    applyStoredPlacement(program_, *this, keys::kVolumeWindowPrefix);
  } else {
    writePlacement();
  }
  if (!OpenVolumeDevice(program_, *SCR_VOL)) return;
  setWidth(kWidthTwips);
  VolumeWindowWidth = Width();
  // The window manager offers a resize in height only.
  setFixedWidth(platform::twipsToPixelsX(VolumeWindowWidth));
  VolumeWindowLoading = false;
  VolumeWindowActivated = false;
  setWheelHook(true);
  // The window may go before the mixer does: the call holds the program, not the window.
  program_.mixer()->followChanges([&program = program_] { FollowDeviceVolume(program); });
}

void VolumeWindow::writePlacement() {
  program_.writeOption(placementKey(u"Top"), platform::formatMeasure(Top()));
  program_.writeOption(placementKey(u"Left"), platform::formatMeasure(Left()));
  program_.writeOption(placementKey(u"Height"), platform::formatMeasure(Height()));
}

void VolumeWindow::Form_Unload(bool& cancel) {
  if (program_.settingsFileExists()) writePlacement();
  // Both flags clear: the unload is refused, and the wheel filter and the mixer's reports stay in
  // place for the next showing.
  if (!program_.volume.MixerUnavailable && !program_.volume.MasterVolumeUnavailable) {
    cancel = true;
    return;
  }
  // The check failed: the window goes, and a later opening checks again.
  setWheelHook(false);
}

void VolumeWindow::Form_Resize() {
  if (VolumeWindowLoading || isMinimized()) return;
  // The width is held by the fixed width the load step set.
  const double height = Height();
  const double barHeight = height - program_.volume.VolumeFrameHeight;
  // Below either limit the bar keeps its last size. With 100 twips around the bar, a window of 390
  // would leave 290, under the 300 needed, so nothing is resized.
  if (height > kMinimumHeightTwips && barHeight > kMinimumBarHeightTwips)
    SCR_VOL->resize(SCR_VOL->width(), platform::twipsToPixelsY(barHeight));
}

void VolumeWindow::Form_Activate() {
  if (VolumeWindowActivated) return;
  VolumeWindowActivated = true;
  if (!VolumeControlUsable(program_)) return;
  PinOrUnpinVolumeWindow(program_);
}

// Bar 25 on the WAVE scale of 65535 gives 75 * 65535 / 100 = 49151, the remainder dropped. A
// setValue that leaves the bar where it is emits no signal and so writes nothing.
void VolumeWindow::SCR_VOL_Change() {
  if (VolumeWindowLoading) return;
  const int bar = SCR_VOL->value();
  if (program_.options.VolumeUse == VolumeMode::Wave) {
    SetWaveOutVolume(program_, waveValueForBar(bar));
  } else {
    SetMixerValue(program_, masterValueForBar(bar, program_.volume.MixerControlMax));
  }
}

void VolumeWindow::vbWheelMinus() { wheelStep(+1); }

void VolumeWindow::vbWheelPlus() { wheelStep(-1); }

void VolumeWindow::wheelStep(int step) {
  const int value = SCR_VOL->value();
  if (step > 0 ? value >= SCR_VOL->maximum() : value <= SCR_VOL->minimum()) return;
  SCR_VOL->setValue(value + step);
  setWindowTitle(QString::number(SCR_VOL->value()));
  // Lets the caption be painted between quick turns; wheel events delivered here come back to
  // WheelWindowProc and find WheelBusy set.
  QCoreApplication::processEvents();
}

// The name carries the loudness where the caption carries the bar's own value: with the bar at 30
// the name is "Volume 70" and the caption after a wheel turn "30".
void VolumeWindow::nameByValue() {
  setAccessibleName(QStringLiteral("Volume ") + QString::number(loudnessOf(SCR_VOL->value())));
}

void VolumeWindow::setWheelHook(bool installed) {
  // Calling this twice with the same value changes nothing. The window and the bar both get the
  // filter, since a wheel event goes to the widget under the pointer.
  if (installed == wheelHooked_) return;
  wheelHooked_ = installed;
  for (QObject* target : {static_cast<QObject*>(this), static_cast<QObject*>(SCR_VOL)}) {
    if (installed) {
      target->installEventFilter(this);
    } else {
      target->removeEventFilter(this);
    }
  }
}

bool VolumeWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel) return Form::eventFilter(watched, event);
  WheelWindowProc(*static_cast<QWheelEvent*>(event));
  // Taken here: the bar's own wheel handling would move it by several steps more.
  return true;
}

void VolumeWindow::WheelWindowProc(const QWheelEvent& event) {
  // A wheel event that arrives while a step lets events run is dropped.
  if (WheelBusy) return;
  const int delta = event.angleDelta().y();
  // A horizontal wheel, or a touchpad's start and end markers.
  if (delta == 0) return;
  WheelBusy = true;
  if (delta < 0) {
    vbWheelMinus();
  } else {
    vbWheelPlus();
  }
  WheelBusy = false;
}

void PinVolumeWindow(Program& program) { pinOrUnpin(program, true); }

void UnpinVolumeWindow(Program& program) { pinOrUnpin(program, false); }

void PinOrUnpinVolumeWindow(Program& program) {
  if (program.options.VolumeActivate) {
    PinVolumeWindow(program);
  } else {
    UnpinVolumeWindow(program);
  }
}

void ApplyVolumeWindowOptions(Program& program) {
  const VolumeMode mode = program.options.VolumeUse;
  if (mode == VolumeMode::None || !program.IsFormVisible(VolumeWindow::kFormName())) return;
  if (program.volume.MixerUnavailable) return;
  if (mode == VolumeMode::Master && program.volume.MasterVolumeUnavailable) return;
  program.form<VolumeWindow>().SCR_VOL->setMaximum(kBarSilent);
  PinOrUnpinVolumeWindow(program);
}

void FollowDeviceVolume(Program& program) {
  if (!VolumeControlUsable(program)) return;
  // The mixer's callback can outlast the window, so the form is fetched only once it is known to
  // be loaded and shown.
  if (!program.IsFormLoaded(VolumeWindow::kFormName()) || !program.IsFormVisible(VolumeWindow::kFormName()))
    return;
  QScrollBar& bar = *program.form<VolumeWindow>().SCR_VOL;
  if (program.options.VolumeUse == VolumeMode::Wave) {
    const long value = GetWaveOutVolume(program);
    // The last value set is this window's own change coming back. A foreign 32768 gives bar 50,
    // whose handler writes 32767 and keeps it in LastWaveVolumeSet, so the next report of it moves
    // nothing.
    if (value != program.volume.LastWaveVolumeSet) bar.setValue(barForWaveValue(value));
  } else {
    // No such test is needed here: with a range of at least 100, the value a bar gives leads back
    // to the same bar, and an unchanged bar writes nothing.
    bar.setValue(barForMasterValue(GetMixerValue(program), program.volume.MixerControlMax));
  }
}

}  // namespace sonelka
