/*
 * Builds the player's window and passes data two ways between its controls and the Player, which
 * holds the playing rules. The Player's signals set the title, time label and position bar; the
 * user's moves of the bar go back through barDragged and barChanged. Because the bar reports a
 * change whoever made it, the window compares the value with the Player's own before passing it
 * on. The bold faces of the three buttons are the state that decides what their next press does.
 */
#include "playback/player_window.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>

#include "companion/companion_lookup.h"
#include "platform/files/numeric_text.h"
#include "platform/toolkit/back_colour.h"
#include "platform/toolkit/design_font.h"
#include "platform/toolkit/focus_marker.h"
#include "platform/toolkit/position_bar.h"
#include "platform/toolkit/screen_metrics.h"
#include "platform/toolkit/spoken_value.h"
#include "platform/toolkit/transport_bar.h"
#include "playback/command_key.h"
#include "playback/companion_toggle.h"
#include "playback/player.h"
#include "playback/track_time.h"
#include "program/drop_route.h"
#include "program/program.h"
#include "program/setting_keys.h"

namespace sonelka {

namespace {

using platform::placeTwips;

// Tab focus alone means that a mouse click on the button does not take the keyboard focus from
// where it is.
QPushButton* companionButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  platform::setColours(*button, QColor(0xE0, 0xE0, 0xE0), Qt::black);
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

}  // namespace

PlayerWindow::PlayerWindow(Program& program)
    : Form(program.forms(), kFormName(),
           Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      program_(program) {
  setObjectName(kFormName());
  platform::setBackColour(*this, QColor(0x00, 0x00, 0x80));
  const QSize design(platform::twipsToPixelsX(6285), platform::twipsToPixelsY(825));
  setFixedSize(design);

  CMD_DIRLIST = companionButton(QStringLiteral("CMD_DIRLIST"), QStringLiteral("Dir List"), this);
  CMD_Text = companionButton(QStringLiteral("CMD_Text"), QStringLiteral("Text"), this);
  CMD_Graphic = companionButton(QStringLiteral("CMD_Graphic"), QStringLiteral("Graphic"), this);
  placeTwips(CMD_DIRLIST, 40, 60, 850, 250);
  placeTwips(CMD_Text, 40, 300, 850, 250);
  placeTwips(CMD_Graphic, 40, 540, 850, 250);

  hsbWave = new platform::PositionBar(Qt::Horizontal, this);
  hsbWave->setObjectName(QStringLiteral("hsbWave"));
  hsbWave->setAccessibleName(QStringLiteral("再生位置"));
  hsbWave->setFocusPolicy(Qt::StrongFocus);
  platform::markKeyboardFocus(hsbWave);
  // A listener hears the place in whole seconds, as the time label shows it.
  platform::setSpokenScale(
      *hsbWave,
      {[this](int value) { return std::floor(seekTargetForBar(value, mci().length()) / 1000.0); },
       [this](double seconds) { return barValueForPosition(std::llround(seconds * 1000), mci().length()); }});
  placeTwips(hsbWave, 960, 120, 4095, 255);

  lblWaveSec = new platform::TimeLabel(this);
  lblWaveSec->setObjectName(QStringLiteral("lblWaveSec"));
  lblWaveSec->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  platform::setColours(*lblWaveSec, QColor(0x00, 0x00, 0x80), QColor(0xFF, 0xFF, 0x80));
  // Opaque: a new time repaints the label alone, not the window under it.
  lblWaveSec->setAutoFillBackground(true);
  QFont labelFont = platform::designFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75);
  labelFont.setBold(true);
  lblWaveSec->setFont(labelFont);
  placeTwips(lblWaveSec, 5040, 120, 1275, 255);
  // Runs after the font and both boxes are set, since it measures the one and adjusts the others.
  fitTimeLabel();

  // The Player may have a track showing already, so its present state is copied before its signals
  // are connected. The scale goes first: a scroll bar clamps its value to the maximum it has at
  // that moment.
  Player& player = program.player();
  setWindowTitle(player.caption());
  showTimeText(player.timeText());
  showBarScale(player.barScale());
  hsbWave->setValue(player.barValue());

  mciWave = new platform::TransportBar(program.transport(), this);
  mciWave->setObjectName(QStringLiteral("mciWave"));
  placeTwips(mciWave, 960, 420, 5280, 375);

  RouteDropsToIntake(program, *this);
  RouteDropsToIntake(program, *lblWaveSec);
  connect(hsbWave, &QScrollBar::sliderMoved, this, &PlayerWindow::hsbWave_Scroll);
  // A value the player set itself is the player's already.
  connect(hsbWave, &QScrollBar::valueChanged, this, [this, &player](int value) {
    // The Player stores a value before it announces it, so its own moves arrive here equal and
    // stop. While the thumb is held, sliderMoved does the seeking.
    if (!hsbWave->isSliderDown() && value != player.barValue()) hsbWave_Change();
  });
  // Value changes were passed over during the drag, so the release hands in the final value;
  // barChanged seeks with it only while armed.
  connect(hsbWave, &QScrollBar::sliderReleased, this, &PlayerWindow::hsbWave_Change);
  connect(&player, &Player::captionChanged, this, &PlayerWindow::setWindowTitle);
  connect(&player, &Player::timeTextChanged, this, &PlayerWindow::showTimeText);
  connect(&player, &Player::barValueChanged, this, &PlayerWindow::showBarValue);
  connect(&player, &Player::barScaleChanged, this, &PlayerWindow::showBarScale);
  connect(&player, &Player::nowPlayingPopupAsked, this, [this] { ShowNowPlayingPopup(program_, *this); });
  connect(CMD_DIRLIST, &QPushButton::clicked, this, &PlayerWindow::CMD_DIRLIST_Click);
  connect(CMD_Text, &QPushButton::clicked, this, &PlayerWindow::CMD_Text_Click);
  connect(CMD_Graphic, &QPushButton::clicked, this, &PlayerWindow::CMD_Graphic_Click);
  const CompanionSignals& companions = program.companionSignals();
  // The face that toggle reads is also set from here: after a false, the next press on the button
  // looks the companion up and loads it again instead of hiding the window.
  connect(&companions, &CompanionSignals::textWindowInFront, this,
          [this](bool inFront) { setBold(CMD_Text, inFront); });
  connect(&companions, &CompanionSignals::pictureWindowInFront, this,
          [this](bool inFront) { setBold(CMD_Graphic, inFront); });
  connect(&program.optionSignals(), &OptionSignals::volumeModeChanged, this, [this] { unload(); });
}

platform::Transport& PlayerWindow::mci() const { return program_.transport(); }

// The design box of the time label reaches past the window's right edge, and the face
// that stands in for the designed one may be wider: the longest time a track can show
// stays wholly inside the window, taking its room from the bar's right end.
void PlayerWindow::fitTimeLabel() {
  const QFontMetrics metrics(lblWaveSec->font());
  const QString label = QStringLiteral("99:59/99:59");
  // Glyphs can reach past their advance width, so the larger of the two measures is taken.
  const int needed = std::max(metrics.horizontalAdvance(label), metrics.boundingRect(label).width());
  const QRect box = lblWaveSec->geometry();
  // At 15 twips to the pixel the window is 419 wide and the label starts at 336. A text needing 90
  // moves left to 329; one needing 80 leaves it at 336, and the label then ends at the window's
  // edge, 83 wide.
  const int left = std::min(box.left(), width() - needed);
  // Fixed: a new time asks for no new layout of the window.
  lblWaveSec->setFixedSize(width() - left, box.height());
  lblWaveSec->move(left, box.top());
  const QRect bar = hsbWave->geometry();
  // right() is the last pixel inside the bar, so equality already means an overlap of one. In the
  // same example the bar covers 64 to 336 and shrinks to 265 wide, ending at 328, just before the
  // label.
  if (bar.right() >= left) hsbWave->resize(left - bar.left(), bar.height());
}

// Changes a copy of the button's present font, so its face and size stay as they are.
void PlayerWindow::setBold(QPushButton* button, bool bold) {
  QFont font = button->font();
  font.setBold(bold);
  button->setFont(font);
}

bool PlayerWindow::isBold(const QPushButton* button) { return button->font().bold(); }

// Top and left start at 0, and each stored value replaces its own only if it can be read, so one
// unusable entry does not disturb the other. Without a settings file the starting values are
// written out instead.
void PlayerWindow::Form_Load() {
  designWidth_ = width();
  designHeight_ = height();
  setTop(0);
  setLeft(0);
  if (program_.settingsFileExists()) {
    using platform::PlacementAxis;
    if (auto top =
            platform::storedPlacementValue(program_.readOption(keys::kPlayerTop), PlacementAxis::Vertical))
      setTop(*top);
    if (auto left =
            platform::storedPlacementValue(program_.readOption(keys::kPlayerLeft), PlacementAxis::Horizontal))
      setLeft(*left);
    // Only the path is taken over; no track is opened here.
    program_.CurrentWavePath = program_.readOption(keys::kWaveFile);
  } else {
    program_.writeOption(keys::kPlayerTop, platform::formatMeasure(Top()));
    program_.writeOption(keys::kPlayerLeft, platform::formatMeasure(Left()));
    program_.writeOption(keys::kWaveFile, program_.CurrentWavePath);
  }
}

// Leaves cancel as it came, so this step never holds back the unload itself.
void PlayerWindow::Form_Unload(bool& cancel) {
  (void)cancel;
  if (program_.ShutDownStep) program_.ShutDownStep(program_);
}

// Ctrl+A ends here and does not reach the base class; other keys do.
void PlayerWindow::keyPressEvent(QKeyEvent* event) {
  if (isCommandKey(event->key(), event->modifiers())) {
    HandleCommandKey(program_);
    return;
  }
  Form::keyPressEvent(event);
}

// A drag reports the thumb's place before the bar's value follows it.
void PlayerWindow::hsbWave_Scroll(int thumbValue) { program_.player().barDragged(thumbValue); }

// Serves both a changed value and the thumb's release, which carries no value, so it reads the bar
// itself.
void PlayerWindow::hsbWave_Change() { program_.player().barChanged(hsbWave->value()); }

void PlayerWindow::showBarValue(int value, bool following) {
  if (!following) {
    hsbWave->setValue(value);
    return;
  }
  // The bar follows the playing place: a screen reader on it would say every second.
  const platform::UnannouncedChanges quiet;
  // The guard lives until the function returns, so it covers the change notifications this call
  // raises.
  hsbWave->setValue(value);
}

// A maximum below the current value would make the bar change its value, which could come back as
// a user's move. Player::ShowLoadedTrack avoids that by setting the bar to 0 before it announces a
// new scale.
void PlayerWindow::showBarScale(const PositionBarScale& scale) {
  hsbWave->setMaximum(scale.maximum);
  hsbWave->setSingleStep(scale.smallStep);
  hsbWave->setPageStep(scale.largeStep);
}

void PlayerWindow::showTimeText(const QString& text) {
  lblWaveSec->setText(text);
  // A label's accessible name hides its text from screen readers, so the name carries it.
  const QString name = QStringLiteral("再生時間");
  // With 0:05/3:20 showing, the name is the fixed word, a space and that time; with no track it is
  // the word alone.
  lblWaveSec->setAccessibleName(text.isEmpty() ? name : name + u' ' + text);
  // Read with the bar's value; said anew, it would be said every second.
  const platform::UnannouncedChanges quiet;
  hsbWave->setAccessibleDescription(text);
}

// The face turns plain before the step when hiding and bold after it when showing, so
// PlaylistWindowStep starts with a plain button either way. The face changes even when no step is
// set.
void PlayerWindow::CMD_DIRLIST_Click() {
  const bool shown = !isBold(CMD_DIRLIST);
  if (!shown) setBold(CMD_DIRLIST, false);
  if (program_.PlaylistWindowStep) program_.PlaylistWindowStep(program_, shown);
  if (shown) setBold(CMD_DIRLIST, true);
}

void PlayerWindow::CMD_Text_Click() { toggleCompanionText(program_, *this); }

void PlayerWindow::CMD_Graphic_Click() { toggleCompanionImage(program_, *this); }

}  // namespace sonelka
