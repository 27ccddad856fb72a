#include "playback/player_window.h"

#include <QCoreApplication>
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
#include "playback/track_loader.h"
#include "playback/track_navigator.h"
#include "playback/track_time.h"
#include "program/drop_route.h"
#include "program/program.h"
#include "program/setting_keys.h"
#include "volume/volume_memory.h"

namespace sonelka {

namespace {

using platform::placeTwips;
using platform::TransportMode;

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
  hsbWave->setMaximum(100);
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
  fitTimeLabel();
  showTimeText(QString());

  mciWave = new platform::TransportBar(program.transport(), this);
  mciWave->setObjectName(QStringLiteral("mciWave"));
  placeTwips(mciWave, 960, 420, 5280, 375);

  RouteDropsToIntake(program, *this);
  RouteDropsToIntake(program, *lblWaveSec);
  connect(hsbWave, &QScrollBar::sliderMoved, this, &PlayerWindow::hsbWave_Scroll);
  connect(hsbWave, &QScrollBar::valueChanged, this, [this] {
    if (!hsbWave->isSliderDown()) hsbWave_Change();
  });
  connect(hsbWave, &QScrollBar::sliderReleased, this, &PlayerWindow::hsbWave_Change);
  platform::Transport& mci = program.transport();
  connect(&mci, &platform::Transport::status, this, &PlayerWindow::mciWave_StatusUpdate);
  connect(&mci, &platform::Transport::completion, this, &PlayerWindow::mciWave_Done);
  connect(&mci, &platform::Transport::buttonPressed, this, &PlayerWindow::mciWave_ButtonClick);
  connect(&mci, &platform::Transport::buttonActed, this, &PlayerWindow::mciWave_ButtonActed);
  connect(&mci, &platform::Transport::soundServerLost, this, [this] { ShowSoundServerLost(program_); });
  connect(CMD_DIRLIST, &QPushButton::clicked, this, &PlayerWindow::CMD_DIRLIST_Click);
  connect(CMD_Text, &QPushButton::clicked, this, &PlayerWindow::CMD_Text_Click);
  connect(CMD_Graphic, &QPushButton::clicked, this, &PlayerWindow::CMD_Graphic_Click);
  const CompanionSignals& companions = program.companionSignals();
  connect(&companions, &CompanionSignals::textWindowInFront, this,
          [this](bool inFront) { setBold(CMD_Text, inFront); });
  connect(&companions, &CompanionSignals::pictureWindowInFront, this,
          [this](bool inFront) { setBold(CMD_Graphic, inFront); });
  connect(&companions, &CompanionSignals::playFromRequested, this, &PlayerWindow::playAt);
  connect(&program.optionSignals(), &OptionSignals::volumeModeChanged, this, [this] { unload(); });
}

platform::Transport& PlayerWindow::mci() const { return program_.transport(); }

// The design box of the time label reaches past the window's right edge, and the face
// that stands in for the designed one may be wider: the longest time a track can show
// stays wholly inside the window, taking its room from the bar's right end.
void PlayerWindow::fitTimeLabel() {
  const QFontMetrics metrics(lblWaveSec->font());
  const QString label = QStringLiteral("99:59/99:59");
  const int needed = std::max(metrics.horizontalAdvance(label), metrics.boundingRect(label).width());
  const QRect box = lblWaveSec->geometry();
  const int left = std::min(box.left(), width() - needed);
  // Fixed: a new time asks for no new layout of the window.
  lblWaveSec->setFixedSize(width() - left, box.height());
  lblWaveSec->move(left, box.top());
  const QRect bar = hsbWave->geometry();
  if (bar.right() >= left) hsbWave->resize(left - bar.left(), bar.height());
}

void PlayerWindow::setBold(QPushButton* button, bool bold) {
  QFont font = button->font();
  font.setBold(bold);
  button->setFont(font);
}

bool PlayerWindow::isBold(const QPushButton* button) { return button->font().bold(); }

void PlayerWindow::showNoTrack() {
  setWindowTitle(QString());
  program_.TrackLengthText.clear();
  showTimeText(QString());
  hsbWave->setValue(0);
}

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
    program_.CurrentWavePath = program_.readOption(keys::kWaveFile);
  } else {
    program_.writeOption(keys::kPlayerTop, platform::formatMeasure(Top()));
    program_.writeOption(keys::kPlayerLeft, platform::formatMeasure(Left()));
    program_.writeOption(keys::kWaveFile, program_.CurrentWavePath);
  }
}

void PlayerWindow::Form_Unload(bool& cancel) {
  (void)cancel;
  if (program_.ShutDownStep) program_.ShutDownStep(program_);
}

void PlayerWindow::keyPressEvent(QKeyEvent* event) {
  if (isCommandKey(event->key(), event->modifiers())) {
    HandleCommandKey(program_);
    return;
  }
  Form::keyPressEvent(event);
}

// A drag reports the thumb's place before the bar's value follows it.
void PlayerWindow::hsbWave_Scroll(int thumbValue) { seekToBar(thumbValue); }

void PlayerWindow::hsbWave_Change() {
  if (SeekArmed) seekToBar(hsbWave->value());
}

void PlayerWindow::seekToBar(int barValue) {
  playFrom(seekTargetForBar(barValue, program_.transport().length()));
}

void PlayerWindow::seekTo(qint64 milliseconds) {
  const bool armed = SeekArmed;
  SeekArmed = false;
  hsbWave->setValue(barValueForPosition(milliseconds, program_.transport().length()));
  SeekArmed = armed;
  playFrom(milliseconds);
}

void PlayerWindow::playFrom(qint64 milliseconds) {
  platform::Transport& mci = program_.transport();
  mci.setFrom(milliseconds);
  if (mci.mode() == TransportMode::Playing) {
    mci.command(QStringLiteral("Play"));
    mci.setUpdateInterval(1000);
  }
  showTimeLabel(mci.from());
}

void PlayerWindow::playAt(qint64 milliseconds) {
  seekTo(milliseconds);
  platform::Transport& mci = program_.transport();
  if (mci.mode() == TransportMode::Playing || mci.mode() == TransportMode::NotOpen) return;
  mci.command(QStringLiteral("Play"));
  mci.setUpdateInterval(1000);
}

void PlayerWindow::showTimeLabel(qint64 milliseconds) {
  showTimeText(minutesSecondsText(milliseconds) + u'/' + program_.TrackLengthText);
}

void PlayerWindow::showTimeText(const QString& text) {
  lblWaveSec->setText(text);
  // A label's accessible name hides its text from screen readers, so the name carries it.
  const QString name = QStringLiteral("再生時間");
  lblWaveSec->setAccessibleName(text.isEmpty() ? name : name + u' ' + text);
  // Read with the bar's value; said anew, it would be said every second.
  const platform::UnannouncedChanges quiet;
  hsbWave->setAccessibleDescription(text);
}

void PlayerWindow::mciWave_StatusUpdate() {
  QCoreApplication::processEvents();
  platform::Transport& mci = program_.transport();
  if (mci.mode() != TransportMode::Playing) {
    hsbWave->setValue(0);
    mci.setUpdateInterval(0);
    return;
  }
  SeekArmed = false;
  const qint64 position = mci.position();
  {
    // The bar follows the playing place: a screen reader on it would say every second.
    const platform::UnannouncedChanges quiet;
    hsbWave->setValue(barValueForPosition(position, mci.length()));
  }
  showTimeLabel(position);
  SeekArmed = true;
}

void PlayerWindow::mciWave_Done(int notifyCode) {
  if (notifyCode == platform::completion_code::kAborted) {
    SeekArmed = false;
    if (program_.options.VolumeUse != VolumeMode::None) SaveTrackVolume(program_);
    return;
  }
  if (notifyCode != platform::completion_code::kSuccessful) return;
  if (SkipNextCompletion) {
    SkipNextCompletion = false;
    return;
  }
  if (!program_.SaveQuestionOpen) {
    trackEnded();
    return;
  }
  // The track ended under its save question: one question, and the end's rules after
  // its answer, unless what asked has moved on meanwhile (another track, a Play).
  platform::Transport& mci = program_.transport();
  AfterSaveQuestion(program_, this, [this, &mci, ended = mci.fileName()] {
    if (mci.fileName() == ended && mci.mode() == TransportMode::Stopped && mci.position() >= mci.length())
      trackEnded();
  });
}

void PlayerWindow::trackEnded() {
  ConfirmSaveText(program_);
  advanceAfterTrack();
}

int PlayerWindow::openTrackIndex(SearchFrom from) const {
  return findTrackEntry(program_.playlist(), program_.transport().fileName(), from);
}

void PlayerWindow::advanceAfterTrack() {
  const PlaylistState& playlist = program_.playlist();
  const int count = playlist.count();
  if (count == 0) return;
  const RepeatMode repeat = playlist.repeatMode();
  if (repeat == RepeatMode::None) return;
  if (repeat == RepeatMode::One) {
    PlayTrack(program_);
    return;
  }
  const int next = NeighbourEntry(count, openTrackIndex(SearchFrom::Top), Direction::Next, repeat,
                                  playlist.selectedFlags());
  if (next >= 0) playEntry(next, false);
}

void PlayerWindow::playEntry(int entry, bool select) {
  PlaylistState& playlist = program_.playlist();
  const QString before = program_.CurrentWavePath;
  playlist.setCurrent(entry);
  playlist.showAtTop(entry);
  if (select) playlist.setSelected(entry, true);
  // Making the entry current ran the playlist's click rule, which may have loaded it
  // already: it is played as it is, or, when that load failed, the user has been told
  // and once is enough.
  if (program_.CurrentWavePath != before) {
    if (program_.transport().mode() != TransportMode::NotOpen) PlayLoadedTrack(program_);
    return;
  }
  PlayTrack(program_, playlist.path(playlist.current()));
}

void PlayerWindow::mciWave_ButtonClick(platform::TransportButton button) {
  platform::Transport& mci = program_.transport();
  switch (button) {
    case platform::TransportButton::Prev:
      mciWave_PrevClick();
      break;
    case platform::TransportButton::Next:
      ConfirmSaveText(program_);
      break;
    case platform::TransportButton::Play:
      if (!program_.CurrentWavePath.isEmpty()) ConfirmSaveText(program_);
      mci.setUpdateInterval(1000);
      break;
    case platform::TransportButton::Pause:
      mci.setUpdateInterval(mci.updateInterval() == 0 ? 1000 : 0);
      break;
    case platform::TransportButton::Stop:
      mci.setUpdateInterval(0);
      hsbWave->setValue(0);
      mci.command(QStringLiteral("Stop"));
      break;
  }
}

void PlayerWindow::mciWave_ButtonActed(platform::TransportButton button) {
  if (button == platform::TransportButton::Next) mciWave_NextActed();
}

// Next has taken the track to its end, which is the track's end: the bar and label show
// it, and the end's rules apply as at a natural end (the save question came before).
void PlayerWindow::mciWave_NextActed() {
  platform::Transport& mci = program_.transport();
  if (mci.mode() == TransportMode::NotOpen) return;
  // The cut left no tail of the last track: this one is what was heard.
  if (QObject::disconnect(pendingTrackShow)) ShowLoadedTrack(program_);
  mci.setUpdateInterval(0);
  SeekArmed = false;  // our own move of the bar is no seek
  hsbWave->setValue(barValueForPosition(mci.length(), mci.length()));
  showTimeLabel(mci.length());
  advanceAfterTrack();
}

void PlayerWindow::mciWave_PrevClick() {
  platform::Transport& mci = program_.transport();
  const PlaylistState& playlist = program_.playlist();
  const RepeatMode repeat = playlist.repeatMode();
  // The transport's Prev raises a completion of its own at once; the flag takes it, so
  // the next natural end (of the track replayed from its start) advances as usual. A
  // playing track plays on from the start, so its bar and label keep running.
  const auto backToStart = [&] {
    if (mci.mode() != TransportMode::NotOpen) SkipNextCompletion = true;
    mci.setUpdateInterval(0);
    SeekArmed = false;  // our own move of the bar is no seek
    hsbWave->setValue(0);
    mci.command(QStringLiteral("Prev"));
    if (mci.mode() == TransportMode::Playing) mci.setUpdateInterval(1000);
  };
  if (mci.position() > 1000 || repeat == RepeatMode::None) {
    backToStart();
    return;
  }
  mci.command(QStringLiteral("Stop"));
  ConfirmSaveText(program_);
  const int count = playlist.count();
  if (count == 0) return;
  if (repeat == RepeatMode::One) {
    PlayTrack(program_);
    return;
  }
  const int previous = NeighbourEntry(count, openTrackIndex(SearchFrom::Bottom), Direction::Previous, repeat,
                                      playlist.selectedFlags());
  if (previous < 0) return;
  playEntry(previous, repeat == RepeatMode::Selected);
}

void PlayerWindow::CMD_DIRLIST_Click() {
  const bool shown = !isBold(CMD_DIRLIST);
  if (!shown) setBold(CMD_DIRLIST, false);
  if (program_.PlaylistWindowStep) program_.PlaylistWindowStep(program_, shown);
  if (shown) setBold(CMD_DIRLIST, true);
}

void PlayerWindow::CMD_Text_Click() { toggleCompanionText(program_, *this); }

void PlayerWindow::CMD_Graphic_Click() { toggleCompanionImage(program_, *this); }

}  // namespace sonelka
