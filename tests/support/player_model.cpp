#include "support/player_model.h"

#include <algorithm>
#include <utility>

namespace sonelka::testing {

PlayerModel::PlayerModel(int count, int broken, bool gapless, qint64 lengthMs)
    : count_(count), broken_(broken), gapless_(gapless), lengths_(static_cast<size_t>(count), lengthMs) {
  view_.selected = QList<bool>(count, false);
  // The scan makes the first entry current and selected, and the click rule loads it.
  if (count == 0) return;
  view_.current = 0;
  clickRule();
  view_.selected[0] = true;
}

PlayerModel::PlayerModel(const std::vector<ModelTrack>& tracks, TransportModel& sound)
    : count_(static_cast<int>(tracks.size())), broken_(-1), gapless_(true), tracks_(tracks), sound_(&sound) {
  for (const ModelTrack& track : tracks) {
    lengths_.push_back(track.lengthMs);
    if (track.openError != 0) broken_ = track.id;
  }
  view_.selected = QList<bool>(count_, false);
  if (count_ == 0) return;
  view_.current = 0;
  clickRule();
  view_.selected[0] = true;
}

void PlayerModel::setNow(qint64 now) {
  now_ = now;
  mirrorSound();
}

// With a transport model, what the transport shows is its.
void PlayerModel::mirrorSound() {
  if (sound_ == nullptr) return;
  switch (sound_->mode()) {
    case TransportModel::Mode::NotOpen:
      view_.mode = ModelMode::NotOpen;
      break;
    case TransportModel::Mode::Stopped:
      view_.mode = ModelMode::Stopped;
      break;
    case TransportModel::Mode::Playing:
      view_.mode = ModelMode::Playing;
      break;
    case TransportModel::Mode::Paused:
      view_.mode = ModelMode::Paused;
      break;
  }
  view_.position = sound_->position(now_);
}

qint64 PlayerModel::openLength() const {
  return view_.openEntry < 0 ? 0 : lengths_[static_cast<size_t>(view_.openEntry)];
}

QString PlayerModel::name(int entry) { return QChar(u'a' + entry) + QStringLiteral(".wav"); }

// The transport, as the scripted one behaves.

// A play cut short reports it from the event loop, and that report disarms the bar.
void PlayerModel::cut() {
  if (view_.mode == ModelMode::Playing || view_.mode == ModelMode::Paused) cutQueued_ = true;
}

void PlayerModel::open(int entry) {
  if (sound_ != nullptr) sound_->open(tracks_[static_cast<size_t>(entry)], now_);
  cut();
  ++view_.opens;
  view_.mode = ModelMode::NotOpen;
  view_.position = 0;
  if (entry == broken_) {
    view_.openEntry = -1;  // a failed open leaves no file name
    return;
  }
  view_.mode = ModelMode::Stopped;
  fromSet_ = false;
  mirrorSound();
}

void PlayerModel::close() {
  if (sound_ != nullptr) sound_->close(now_);
  cut();
  view_.mode = ModelMode::NotOpen;
  view_.position = 0;
}

void PlayerModel::play() {
  if (sound_ != nullptr) sound_->play(now_);
  if (view_.mode == ModelMode::NotOpen) return;
  if (fromSet_) {
    view_.position = std::clamp<qint64>(from_, 0, openLength());
  } else if (view_.position >= openLength()) {
    view_.position = 0;
  }
  fromSet_ = false;
  view_.mode = ModelMode::Playing;
  mirrorSound();
}

void PlayerModel::stop() {
  if (sound_ != nullptr) sound_->stop(now_);
  cut();
  if (view_.mode != ModelMode::NotOpen) view_.mode = ModelMode::Stopped;
  mirrorSound();
}

void PlayerModel::stopAtStart() {
  if (sound_ != nullptr) sound_->stopAtStart(now_);
  cut();
  if (view_.mode != ModelMode::NotOpen) view_.mode = ModelMode::Stopped;
  if (view_.mode == ModelMode::NotOpen) return;
  view_.position = 0;
  fromSet_ = false;
  mirrorSound();
}

void PlayerModel::pause() {
  if (sound_ != nullptr) sound_->pause(now_);
  if (view_.mode == ModelMode::Playing) {
    view_.mode = ModelMode::Paused;
  } else if (view_.mode == ModelMode::Paused) {
    view_.mode = ModelMode::Playing;
  }
  mirrorSound();
}

void PlayerModel::rewind(bool command) {
  if (sound_ != nullptr) command ? sound_->prev(now_) : sound_->rewind(now_);
  if (view_.mode == ModelMode::NotOpen) return;
  if (view_.mode == ModelMode::Paused) cut();  // a playing track plays on from its start
  if (view_.mode != ModelMode::Playing) view_.mode = ModelMode::Stopped;
  view_.position = 0;
  fromSet_ = false;
  mirrorSound();
}

void PlayerModel::toEnd() {
  if (sound_ != nullptr) sound_->next(now_);
  if (view_.mode == ModelMode::NotOpen) return;
  cut();
  view_.mode = ModelMode::Stopped;
  view_.position = openLength();
  fromSet_ = false;
  mirrorSound();
}

void PlayerModel::setFrom(qint64 ms) {
  if (sound_ != nullptr) sound_->setFrom(ms);
  from_ = ms;
  fromSet_ = true;
}

// Loading and playing.

bool PlayerModel::loadTrack(int entry) {
  view_.waveEntry = entry;
  close();
  view_.interval = 0;
  view_.openEntry = entry;
  open(entry);
  pendingShow_ = -1;
  if (view_.mode == ModelMode::NotOpen) {
    box();
    view_.caption.clear();
    lengthText_.clear();
    view_.label.clear();
    seekArmed_ = false;  // nothing is open to seek in
    setBar(0);
    return false;
  }
  if (tailHeard_) {
    pendingShow_ = entry;
  } else {
    showLoaded(entry);
  }
  return true;
}

namespace {

// Whole minutes, a colon and two-digit seconds.
QString minutesAndSeconds(qint64 ms) {
  const qint64 seconds = ms / 1000;
  return QString::number(seconds / 60) + u':' + QString::number(seconds % 60).rightJustified(2, u'0');
}

}  // namespace

void PlayerModel::showLoaded(int entry) {
  view_.caption = name(entry);
  lengthText_ = minutesAndSeconds(openLength());
  view_.label = QStringLiteral("0:0/") + lengthText_;
  seekArmed_ = false;  // a new track's bar starts at 0 without a seek
  setBar(0);
  barMaximum_ = static_cast<int>(std::max<qint64>(openLength(), 1));  // one unit a millisecond
  view_.modified = false;  // the text window shows the new track's (no) text
}

void PlayerModel::showTime(qint64 ms) { view_.label = minutesAndSeconds(ms) + u'/' + lengthText_; }

void PlayerModel::heard() {
  if (pendingShow_ < 0) return;
  showLoaded(pendingShow_);
  pendingShow_ = -1;
}

void PlayerModel::playLoaded() {
  play();
  view_.interval = 1000;
}

void PlayerModel::playTrack(int entry) {
  if (loadTrack(entry)) playLoaded();
}

// The playlist.

void PlayerModel::clickRule() {
  if (view_.mode == ModelMode::Playing) return;  // a click only selects during playback
  if (view_.current < 0 || view_.current == view_.waveEntry) return;
  confirmSaveText();
  loadTrack(view_.current);
}

void PlayerModel::doubleClickRule() {
  if (view_.current < 0) return;
  confirmSaveText();         // also for the file already loaded: its text is read again
  playTrack(view_.current);  // also the file already loaded, from its start
}

void PlayerModel::click(int entry) {
  QList<bool> only(count_, false);
  only[entry] = true;
  // A click that changes neither the current entry nor the selection is no click.
  const bool changed = view_.current != entry || view_.selected != only;
  view_.selected = only;
  view_.current = entry;
  if (changed) clickRule();
}

void PlayerModel::ctrlClick(int entry) {
  view_.selected[entry] = !view_.selected[entry];
  view_.current = entry;
  clickRule();
}

void PlayerModel::doubleClick(int entry) {
  click(entry);
  doubleClickRule();
}

void PlayerModel::selectAllKey() {
  if (count_ == 0) return;
  QList<bool> flags(count_, true);
  if (view_.selected == flags) {
    flags = selectionBeforeAll_.isEmpty() ? QList<bool>(count_, false) : selectionBeforeAll_;
    selectionBeforeAll_.clear();
  } else {
    selectionBeforeAll_ = view_.selected;
  }
  if (flags == view_.selected) return;
  view_.selected = flags;
  clickRule();
}

void PlayerModel::chooseRepeat(RepeatMode item) {
  view_.repeat = view_.repeat == item ? RepeatMode::None : item;
}

void PlayerModel::edit() { view_.modified = true; }

void PlayerModel::endWhileNextBoxOpen() { endInNextBox_ = true; }

// The text window.

void PlayerModel::box() {
  ++view_.told;
  if (!endInNextBox_) return;
  endInNextBox_ = false;
  if (view_.mode == ModelMode::Playing) endTrack();
}

void PlayerModel::confirmSaveText() {
  if (questionOpen_ || !view_.modified) return;
  questionOpen_ = true;
  box();  // answered No
  view_.modified = false;
  questionOpen_ = false;
}

// The player window.

void PlayerModel::setBar(qint64 value) {
  const int clamped = static_cast<int>(std::clamp<qint64>(value, 0, barMaximum_));
  if (clamped == view_.bar) return;
  view_.bar = clamped;
  if (seekArmed_) seek(clamped);
}

void PlayerModel::seek(qint64 target) {
  setFrom(target);
  if (view_.mode == ModelMode::Playing) {
    play();
    view_.interval = 1000;
  }
  showTime(from_);
}

void PlayerModel::status() {
  if (view_.mode != ModelMode::Playing) {
    setBar(0);
    view_.interval = 0;
    return;
  }
  seekArmed_ = false;
  setBar(view_.position);  // tracks shorter than 32768 ms: one bar unit a millisecond
  showTime(view_.position);
  seekArmed_ = true;
}

int PlayerModel::nextAfterOpenTrack() const {
  const int match = view_.openEntry;
  const int candidate = (match < 0 || match == count_ - 1) ? 0 : match + 1;
  if (view_.repeat == RepeatMode::All) return candidate;
  for (int i = candidate; i < count_; ++i)
    if (view_.selected[i]) return i;
  for (int i = 0; i < candidate; ++i)
    if (view_.selected[i]) return i;
  return -1;
}

int PlayerModel::previousBeforeOpenTrack() const {
  const int match = view_.openEntry;
  const int candidate = match <= 0 ? count_ - 1 : match - 1;
  if (view_.repeat == RepeatMode::All) return candidate;
  for (int i = candidate; i >= 0; --i)
    if (view_.selected[i]) return i;
  for (int i = count_ - 1; i > candidate; --i)
    if (view_.selected[i]) return i;
  return -1;
}

// Making the entry current runs the click rule, which may load it: then it is played as
// loaded, once. When that load failed, nothing more is tried.
void PlayerModel::makeCurrentAndPlay(int entry, bool select) {
  const int before = view_.waveEntry;
  if (entry != view_.current) {
    view_.current = entry;
    clickRule();
  }
  if (select && !view_.selected[entry]) {
    view_.selected[entry] = true;
    clickRule();
  }
  if (view_.waveEntry != before) {
    if (view_.mode != ModelMode::NotOpen) playLoaded();
    return;
  }
  playTrack(view_.current);
}

void PlayerModel::completion() {
  if (skipNextCompletion_) {
    skipNextCompletion_ = false;
    return;
  }
  // The end under a question is one end: its rules wait for the answer.
  if (questionOpen_) {
    heldEnds_ << view_.openEntry;
    return;
  }
  confirmSaveText();
  rulesAtEnd();
}

// The rules of a track's end: the next track, the same again, or nothing.
void PlayerModel::rulesAtEnd() {
  if (count_ == 0 || view_.repeat == RepeatMode::None) return;
  if (view_.repeat == RepeatMode::One) {
    playTrack(view_.waveEntry);
    return;
  }
  const int next = nextAfterOpenTrack();
  if (next >= 0) makeCurrentAndPlay(next, false);
}

void PlayerModel::endTrack() {
  if (view_.mode != ModelMode::Playing) return;
  view_.mode = ModelMode::Stopped;
  view_.position = openLength();
  tailHeard_ = gapless_;
  completion();
  tailHeard_ = false;
}

void PlayerModel::backToStart() {
  if (view_.mode != ModelMode::NotOpen) skipNextCompletion_ = true;
  view_.interval = 0;
  seekArmed_ = false;
  setBar(0);
  rewind(true);  // the "Prev" command, whose own completion comes after the step
  if (view_.mode != ModelMode::NotOpen) ++completionsQueued_;
  if (view_.mode == ModelMode::Playing) view_.interval = 1000;
}

void PlayerModel::prevButton() {
  if (view_.position > 1000 || view_.repeat == RepeatMode::None) {
    backToStart();
    return;
  }
  stop();
  confirmSaveText();
  if (count_ == 0) return;
  if (view_.repeat == RepeatMode::One) {
    playTrack(view_.waveEntry);
    return;
  }
  const int previous = previousBeforeOpenTrack();
  if (previous >= 0) makeCurrentAndPlay(previous, view_.repeat == RepeatMode::Selected);
}

void PlayerModel::press(ModelButton button) {
  // The window's handling first, then the control's own action for the button.
  switch (button) {
    case ModelButton::Prev:
      prevButton();
      rewind(false);
      break;
    case ModelButton::Next:
      nextButton();
      break;
    case ModelButton::Play:
      if (view_.waveEntry >= 0) confirmSaveText();
      view_.interval = 1000;
      play();
      break;
    case ModelButton::Pause:
      view_.interval = view_.interval == 0 ? 1000 : 0;
      pause();
      break;
    case ModelButton::Stop:
      view_.interval = 0;
      setBar(0);
      stop();
      stopAtStart();  // the control's own action
      break;
  }
}

// Next goes to the end of the track, and that is the track's end: the bar and label
// show it, and the end's rules apply as at a natural end.
void PlayerModel::nextButton() {
  confirmSaveText();
  toEnd();  // the control's own action
  if (view_.mode == ModelMode::NotOpen) return;
  heard();  // the cut leaves no tail: the open track is what is heard
  view_.interval = 0;
  seekArmed_ = false;
  setBar(openLength());
  showTime(openLength());
  rulesAtEnd();
}

void PlayerModel::settle() {
  if (std::exchange(cutQueued_, false)) seekArmed_ = false;
  for (; completionsQueued_ > 0; --completionsQueued_) completion();
  // An end held for an answer applies unless something has taken its place since.
  for (const int ended : std::exchange(heldEnds_, {})) {
    if (view_.openEntry != ended || view_.mode != ModelMode::Stopped || view_.position < openLength())
      continue;
    confirmSaveText();
    rulesAtEnd();
  }
}

void PlayerModel::wait(qint64 ms) {
  if (view_.mode == ModelMode::Playing) {
    if (view_.position + ms >= openLength()) {
      endTrack();
      return;
    }
    view_.position += ms;
  }
  if (view_.interval != 0) status();
}

}  // namespace sonelka::testing

namespace sonelka::testing {

void PlayerModel::mediaNext() {
  if (view_.mode != ModelMode::NotOpen) press(ModelButton::Next);
}

void PlayerModel::mediaPrevious() {
  if (view_.mode != ModelMode::NotOpen) press(ModelButton::Prev);
}

void PlayerModel::mediaPlayPause() {
  if (view_.mode == ModelMode::NotOpen) return;
  press(view_.mode == ModelMode::Playing ? ModelButton::Pause : ModelButton::Play);
}

void PlayerModel::makeCurrent(int entry) {
  if (entry == view_.current) return;
  view_.current = entry;
  clickRule();
}

// The file's folder is listed again, as a drop lists it: a selection of more than one
// entry comes back with the first of it current; else, in repeat ALL, the first entry
// is current and selected, and in the other modes nothing. Then the file is current.
void PlayerModel::handOver(int entry, bool play) {
  const int selected = static_cast<int>(view_.selected.count(true));
  const int firstSelected = static_cast<int>(view_.selected.indexOf(true));
  view_.current = -1;
  selectionBeforeAll_.clear();
  if (selected > 1) {
    makeCurrent(firstSelected);
  } else {
    view_.selected = QList<bool>(count_, false);
    if (view_.repeat == RepeatMode::All) {
      makeCurrent(0);
      view_.selected[0] = true;
    }
  }
  makeCurrent(entry);
  if (play) doubleClickRule();  // at once, also over a playing track
}

}  // namespace sonelka::testing
