#include "companion/now_playing_popup.h"

#include <QLabel>
#include <QTimer>
#include <cmath>

#include "companion/popup_place.h"
#include "platform/files/native_path.h"
#include "platform/toolkit/design_font.h"
#include "platform/toolkit/screen_metrics.h"
#include "program/program.h"

namespace sonelka {

namespace {
const QSize kPopupTwips(5760, 1050);
const QRect kLabelTwips(0, 150, 5685, 855);
}  // namespace

// A tool-tip window: above the others, out of the taskbar, and never given the focus
// by the window manager (a plain tool window still is by some).
NowPlayingPopup::NowPlayingPopup(Program& program)
    : Form(program.forms(), kFormName(),
           Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      program_(program) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  // The label is read by its text, the track's name.
  setAccessibleName(QStringLiteral("再生を始めた曲"));
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setFixedSize(platform::twipsToPixelsX(kPopupTwips.width()), platform::twipsToPixelsY(kPopupTwips.height()));
  LBL_MSG = new QLabel(QStringLiteral("Label1"), this);
  LBL_MSG->setObjectName(QStringLiteral("LBL_MSG"));
  LBL_MSG->setGeometry(platform::twipsToPixelsX(kLabelTwips.x()), platform::twipsToPixelsY(kLabelTwips.y()),
                       platform::twipsToPixelsX(kLabelTwips.width()),
                       platform::twipsToPixelsY(kLabelTwips.height()));
  LBL_MSG->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  LBL_MSG->setWordWrap(true);
  LBL_MSG->setBackgroundRole(QPalette::Base);
  LBL_MSG->setForegroundRole(QPalette::Text);
  LBL_MSG->setFont(platform::designFont(QStringLiteral("ＭＳ Ｐ明朝"), 14.25));
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setTimerType(Qt::PreciseTimer);  // the seconds the user chose, not about them
  connect(Timer1, &QTimer::timeout, this, &NowPlayingPopup::Timer1_Timer);
}

void NowPlayingPopup::ShowNowPlayingPopup(platform::Form& keptClear) {
  const Options& options = program_.options;
  if (!options.PopupWaveStart) return;
  const QRect available = platform::primaryScreenMetrics().availableTwips;
  const PopupPosition position = options.PopupWaveStart_Pos;
  const QMargins frame = keptClear.windowManagerFrame();
  const QRect covered(static_cast<int>(std::lround(keptClear.Left())),
                      static_cast<int>(std::lround(keptClear.Top())),
                      static_cast<int>(std::lround(keptClear.Width())) +
                          platform::pixelsToTwipsX(frame.left() + frame.right()),
                      static_cast<int>(std::lround(keptClear.Height())) +
                          platform::pixelsToTwipsY(frame.top() + frame.bottom()));
  const QPoint place = popupPlaceClearOf(popupPlace(position, available, kPopupTwips), position, kPopupTwips,
                                         covered, available);
  setLeft(place.x());
  setTop(place.y());
  LBL_MSG->setText(popupText(platform::displayPath(program_.CurrentWavePath)));
  // Every popup counts down afresh; 0 stops the timer and keeps the popup up.
  const int interval = popupIntervalMs(options.PopupWaveStart_Sec);
  Timer1->stop();
  Timer1->setInterval(interval);
  if (interval > 0) Timer1->start();
  show();
  raise();
}

void NowPlayingPopup::Timer1_Timer() {
  Timer1->stop();
  Timer1->setInterval(0);
  hide();
}

}  // namespace sonelka
