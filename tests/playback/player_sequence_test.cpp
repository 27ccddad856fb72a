// Sequences of user actions run through the playlist and text windows and the player
// with the scripted transport, and the same sequences as the intents those windows raise,
// handed to the rules without them, checked after every step against the reference model of
// the playing rules (what the player shows read from the player itself), with the
// text window open so that edits bring save questions, and tracks that end under them. Random
// sequences print their seed and a shortened reproduction when they diverge; each one
// found is kept below as a named row.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "companion/text_window.h"
#include "platform/files/file_system.h"
#include "platform/toolkit/list_box.h"
#include "playback/command_key.h"
#include "playback/player.h"
#include "playlist/playlist.h"
#include "playlist/playlist_window.h"
#include "support/player_model.h"
#include "support/program_fixture.h"

namespace sonelka::testing {
namespace {

using platform::TransportButton;
using platform::TransportMode;

// Longer than the 1000 ms up to which Prev changes the track, and short enough for two waits of
// 1500 to reach the end; under 32768 the model's bar counts one unit a millisecond.
constexpr qint64 kTrackMs = 3000;

enum class Action {
  Click,
  CtrlClick,
  DoubleClick,
  SelectAll,
  Prev,
  Next,
  Play,
  Pause,
  Stop,
  End,
  Wait,
  Heard,
  Edit,
  EndInBox,
  All,
  One,
  Selected
};

struct Step {
  Action action;
  int argument = 0;  // the entry, or the milliseconds of a wait
};

struct Sequence {
  int count = 4;
  int broken = -1;       // the entry that cannot be opened
  bool gapless = false;  // a track that ended is still heard when the next one opens
  std::vector<Step> steps;
};

struct ActionName {
  Action action;
  const char* word;
  bool takesEntry;
};

constexpr ActionName kActionNames[] = {
    {Action::Click, "click", true},     {Action::CtrlClick, "ctrl", true},
    {Action::DoubleClick, "dbl", true}, {Action::SelectAll, "ctrlA", false},
    {Action::Prev, "prev", false},      {Action::Next, "next", false},
    {Action::Play, "play", false},      {Action::Pause, "pause", false},
    {Action::Stop, "stop", false},      {Action::End, "end", false},
    {Action::Wait, "wait", false},      {Action::Heard, "heard", false},
    {Action::Edit, "edit", false},      {Action::EndInBox, "boxend", false},
    {Action::All, "ALL", false},        {Action::One, "ONE", false},
    {Action::Selected, "SEL", false},
};

// A click on entry 2 gives "click-c", a wait of 1200 gives "wait-1200"; parseSequence() reads both
// back.
std::string stepText(const Step& step) {
  for (const ActionName& name : kActionNames) {
    if (name.action != step.action) continue;
    if (name.takesEntry) return std::string(name.word) + '-' + static_cast<char>('a' + step.argument);
    if (step.action == Action::Wait) return "wait-" + std::to_string(step.argument);
    return name.word;
  }
  return "?";
}

// "4 tracks, gapless, c broken: ctrl-c play end ..."; the rows below give the same.
std::string sequenceText(const Sequence& sequence) {
  std::string text = std::to_string(sequence.count) + " tracks";
  if (sequence.gapless) text += ", gapless";
  if (sequence.broken >= 0) text += std::string(", ") + static_cast<char>('a' + sequence.broken) + " broken";
  text += ':';
  for (const Step& step : sequence.steps) text += ' ' + stepText(step);
  return text;
}

Sequence parseSequence(int count, int broken, bool gapless, const std::string& steps) {
  Sequence sequence{count, broken, gapless, {}};
  size_t at = 0;
  while (at < steps.size()) {
    // find() gives npos at the last token, which min() turns into the length; at then passes the
    // end and the loop stops. Two spaces in a row give an empty token, skipped below.
    const size_t end = std::min(steps.find(' ', at), steps.size());
    const std::string token = steps.substr(at, end - at);
    at = end + 1;
    if (token.empty()) continue;
    const std::string word = token.substr(0, token.find('-'));
    const std::string argument =
        token.find('-') == std::string::npos ? "" : token.substr(token.find('-') + 1);
    bool known = false;
    for (const ActionName& name : kActionNames) {
      if (word != name.word) continue;
      known = true;
      int value = 0;
      // An entry letter counts from a: c gives 2. A step written without its letter makes at()
      // throw, as stoi() does for a wait without a number.
      if (name.takesEntry) value = argument.at(0) - 'a';
      if (name.action == Action::Wait) value = std::stoi(argument);
      sequence.steps.push_back({name.action, value});
    }
    // Fails the test but keeps parsing, so the other steps still run.
    if (!known) ADD_FAILURE() << "unknown step " << token;
  }
  return sequence;
}

const char* modeText(ModelMode mode) {
  switch (mode) {
    case ModelMode::NotOpen:
      return "not open";
    case ModelMode::Stopped:
      return "stopped";
    case ModelMode::Playing:
      return "playing";
    case ModelMode::Paused:
      return "paused";
  }
  return "?";
}

std::string entryText(int entry) { return entry < 0 ? "none" : PlayerModel::name(entry).toStdString(); }

std::string flagsText(const QList<bool>& flags) {
  std::string text;
  for (int i = 0; i < flags.size(); ++i)
    if (flags[i]) text += static_cast<char>('a' + i);
  return text.empty() ? "none" : text;
}

// Each field that differs, as "field: model X, program Y".
std::string differences(const PlayerView& model, const PlayerView& program) {
  std::string text;
  const auto compare = [&](const char* field, const std::string& expected, const std::string& actual) {
    if (expected != actual)
      text += std::string("\n  ") + field + ": model " + expected + ", program " + actual;
  };
  compare("open track", entryText(model.openEntry), entryText(program.openEntry));
  compare("CurrentWavePath", entryText(model.waveEntry), entryText(program.waveEntry));
  compare("mode", modeText(model.mode), modeText(program.mode));
  compare("position", std::to_string(model.position), std::to_string(program.position));
  compare("status interval", std::to_string(model.interval), std::to_string(program.interval));
  compare("caption", model.caption.toStdString(), program.caption.toStdString());
  compare("bar", std::to_string(model.bar), std::to_string(program.bar));
  compare("time label", model.label.toStdString(), program.label.toStdString());
  compare("text modified", std::to_string(model.modified), std::to_string(program.modified));
  compare("current entry", entryText(model.current), entryText(program.current));
  compare("selected", flagsText(model.selected), flagsText(program.selected));
  compare("repeat", std::to_string(static_cast<int>(model.repeat)),
          std::to_string(static_cast<int>(program.repeat)));
  compare("opens", std::to_string(model.opens), std::to_string(program.opens));
  compare("messages", std::to_string(model.told), std::to_string(program.told));
  return text;
}

// The real program over the scripted transport. Two drivers give it the steps: as a user
// gives them to the windows, and as the intents the windows raise, handed to the rules.
class ProgramUnderTest {
 public:
  virtual ~ProgramUnderTest() = default;

  void run(const Step& step) {
    ScriptedTransport& mci = fixture_.transport();
    switch (step.action) {
      case Action::Click:
        click(step.argument);
        break;
      case Action::CtrlClick:
        ctrlClick(step.argument);
        break;
      case Action::DoubleClick:
        doubleClick(step.argument);
        break;
      case Action::SelectAll:
        selectAll();
        break;
      case Action::Prev:
        mci.pressButton(TransportButton::Prev);
        break;
      case Action::Next:
        mci.pressButton(TransportButton::Next);
        break;
      case Action::Play:
        mci.pressButton(TransportButton::Play);
        break;
      case Action::Pause:
        mci.pressButton(TransportButton::Pause);
        break;
      case Action::Stop:
        mci.pressButton(TransportButton::Stop);
        break;
      case Action::End:
        if (mci.mode() == TransportMode::Playing) endTrack();
        break;
      case Action::Wait:
        wait(step.argument);
        break;
      case Action::Heard:
        emit mci.trackAudible();
        break;
      case Action::Edit:
        edit();
        break;
      case Action::EndInBox:
        fixture_.dialogs().whileNextBoxOpen = [this] {
          if (fixture_.transport().mode() == TransportMode::Playing) endTrack();
        };
        break;
      case Action::All:
        chooseRepeat(RepeatMode::All);
        break;
      case Action::One:
        chooseRepeat(RepeatMode::One);
        break;
      case Action::Selected:
        chooseRepeat(RepeatMode::Selected);
        break;
    }
    QCoreApplication::processEvents();  // what the step queued, as Prev's own completion
  }

  PlayerView view() {
    ScriptedTransport& mci = fixture_.transport();
    PlayerView view;
    view.openEntry = entryOf(mci.fileName());
    view.waveEntry = entryOf(fixture_.program().CurrentWavePath);
    view.mode = modeOf(mci.mode());
    view.position = mci.position();
    view.interval = mci.updateInterval();
    const Player& player = fixture_.program().player();
    view.caption = player.caption();
    view.bar = player.barValue();
    view.label = player.timeText();
    view.modified = fixture_.program().TextModified;
    showSelection(view);
    view.repeat = fixture_.program().playlist().repeatMode();
    view.opens = static_cast<int>(mci.log.count(QStringLiteral("Open")));
    view.told = static_cast<int>(fixture_.dialogs().shown.size());
    return view;
  }

 protected:
  // The text window shows, so that what leaves a track asks to save its text.
  ProgramUnderTest(const Sequence& sequence, bool playlistShown) : gapless_(sequence.gapless) {
    QStringList names;
    for (int i = 0; i < sequence.count; ++i) names << PlayerModel::name(i);
    folder_ = fixture_.makeMusicFolder(QStringLiteral("music"), names);
    if (sequence.broken >= 0)
      fixture_.openErrors.insert(path(sequence.broken), platform::transport_error::kNotPlayable);
    fixture_.trackLength = kTrackMs;
    fixture_.writeSettings({QStringLiteral("Directry=") + folder_, QStringLiteral("TxtList.Show=-1"),
                            QStringLiteral("DirList.Show=") + QString::number(playlistShown ? -1 : 0)});
    fixture_.start();
  }

  Program& program() { return fixture_.program(); }

  virtual void click(int entry) = 0;
  virtual void ctrlClick(int entry) = 0;
  virtual void doubleClick(int entry) = 0;
  virtual void selectAll() = 0;
  // A click on that Repeat menu item.
  virtual void chooseRepeat(RepeatMode item) = 0;
  virtual void edit() = 0;
  // The current entry and the selection, where the driver sees them.
  virtual void showSelection(PlayerView& view) = 0;

 private:
  QString path(int entry) const { return folder_ + u'/' + PlayerModel::name(entry); }

  // The opens that follow the end find its tail still heard, in a gapless run.
  void endTrack() {
    ScriptedTransport& mci = fixture_.transport();
    // Held only for the length of endTrack(), like tailHeard_ in the model. Opens caused by later
    // steps must not find it set.
    mci.setPreviousTrackStillHeard(gapless_);
    mci.endTrack();
    mci.setPreviousTrackStillHeard(false);
  }

  // Time passes: a play that reaches its end ends; then one status notification, if on.
  void wait(qint64 ms) {
    ScriptedTransport& mci = fixture_.transport();
    if (mci.mode() == TransportMode::Playing) {
      // Same bound as the model: from 1500 a wait of 1500 reaches 3000 and ends the track, and the
      // return skips the notification on both sides.
      if (mci.position() + ms >= mci.length()) {
        endTrack();
        return;
      }
      mci.setPosition(mci.position() + ms);
    }
    if (mci.updateInterval() != 0) mci.fireStatus();
  }

  // Both the name and the whole path must match, so a b.wav in another folder is not taken for
  // entry 1.
  int entryOf(const QString& file) const {
    if (file.isEmpty()) return -1;
    const QString name = platform::fileNamePart(file);
    for (int i = 0; i < 26; ++i)
      if (name == PlayerModel::name(i) && file == path(i)) return i;
    return -2;  // a file of no entry: shown as such in a divergence
  }

  static ModelMode modeOf(TransportMode mode) {
    switch (mode) {
      case TransportMode::NotOpen:
        return ModelMode::NotOpen;
      case TransportMode::Stopped:
        return ModelMode::Stopped;
      case TransportMode::Playing:
        return ModelMode::Playing;
      case TransportMode::Paused:
        return ModelMode::Paused;
    }
    return ModelMode::NotOpen;
  }

  ProgramFixture fixture_;
  QString folder_;
  bool gapless_;
};

// Mouse and keys on the playlist window's list, its Repeat menu, keys in the text box.
class ThroughTheWindows : public ProgramUnderTest {
 public:
  explicit ThroughTheWindows(const Sequence& sequence) : ProgramUnderTest(sequence, true) {}

 private:
  PlaylistWindow& playlist() { return program().form<PlaylistWindow>(); }
  platform::ListBox& names() { return *playlist().LST_DspFileName; }

  void click(int entry) override { clickEntry(entry, {}); }
  void ctrlClick(int entry) override { clickEntry(entry, Qt::ControlModifier); }

  // As the window system delivers one: press and release, then the double-click and
  // its release.
  void doubleClick(int entry) override {
    const QPoint place = names().entryRect(entry).center();
    QTest::mouseClick(names().viewport(), Qt::LeftButton, {}, place);
    QTest::mouseDClick(names().viewport(), Qt::LeftButton, {}, place);
    QTest::mouseRelease(names().viewport(), Qt::LeftButton, {}, place);
  }

  void selectAll() override { QTest::keyClick(&names(), Qt::Key_A, Qt::ControlModifier); }

  void chooseRepeat(RepeatMode item) override {
    switch (item) {
      case RepeatMode::All:
        playlist().MN_Repeat_ALL->trigger();
        break;
      case RepeatMode::One:
        playlist().MN_Repeat_ONE->trigger();
        break;
      case RepeatMode::Selected:
        playlist().MN_Repeat_SEL->trigger();
        break;
      case RepeatMode::None:
        break;
    }
  }

  void edit() override { QTest::keyClick(program().form<TextWindow>().text1, Qt::Key_X); }

  void showSelection(PlayerView& view) override {
    view.current = names().listIndex();
    view.selected = names().selectedFlags();
  }

  void clickEntry(int entry, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(names().viewport(), Qt::LeftButton, modifiers, names().entryRect(entry).center());
  }
};

// The intents the windows raise, handed to the playlist, the player and the text document,
// with the playlist window hidden and deaf: what the rules do without the widgets' help.
class ThroughTheRules : public ProgramUnderTest {
 public:
  // Once started, the playlist window no longer hears the playlist: what follows its
  // changes is the rules' own.
  explicit ThroughTheRules(const Sequence& sequence)
      : ProgramUnderTest(sequence, false), playlist_(Playlist::of(program())) {
    QObject::disconnect(&playlist_, nullptr, program().loadedForm<PlaylistWindow>(), nullptr);
  }

 private:
  void click(int entry) override {
    QList<bool> only(playlist_.count(), false);
    only[entry] = true;
    playlist_.setSelection(entry, only);
  }

  void ctrlClick(int entry) override {
    QList<bool> flags = playlist_.selectedFlags();
    flags[entry] = !flags[entry];
    playlist_.setSelection(entry, flags);
  }

  void doubleClick(int entry) override {
    click(entry);
    program().player().PlayCurrentEntry();
  }

  void selectAll() override { HandleCommandKey(program()); }

  void chooseRepeat(RepeatMode item) override {
    playlist_.setRepeatMode(playlist_.repeatMode() == item ? RepeatMode::None : item);
  }

  void edit() override {
    CompanionDocument& document = program().form<TextWindow>().document();
    document.wordsChanged(document.text() + u'x');
  }

  void showSelection(PlayerView& view) override {
    view.current = playlist_.current();
    view.selected = playlist_.selectedFlags();
  }

  Playlist& playlist_;
};

enum class Driver { Windows, Rules };

std::unique_ptr<ProgramUnderTest> startProgram(Driver driver, const Sequence& sequence) {
  if (driver == Driver::Windows) return std::make_unique<ThroughTheWindows>(sequence);
  return std::make_unique<ThroughTheRules>(sequence);
}

std::string driverName(Driver driver) { return driver == Driver::Windows ? "Windows" : "Rules"; }

void runOnModel(PlayerModel& model, const Step& step) {
  switch (step.action) {
    case Action::Click:
      model.click(step.argument);
      break;
    case Action::CtrlClick:
      model.ctrlClick(step.argument);
      break;
    case Action::DoubleClick:
      model.doubleClick(step.argument);
      break;
    case Action::SelectAll:
      model.selectAllKey();
      break;
    case Action::Prev:
      model.press(ModelButton::Prev);
      break;
    case Action::Next:
      model.press(ModelButton::Next);
      break;
    case Action::Play:
      model.press(ModelButton::Play);
      break;
    case Action::Pause:
      model.press(ModelButton::Pause);
      break;
    case Action::Stop:
      model.press(ModelButton::Stop);
      break;
    case Action::End:
      model.endTrack();
      break;
    case Action::Wait:
      model.wait(step.argument);
      break;
    case Action::Heard:
      model.heard();
      break;
    case Action::Edit:
      model.edit();
      break;
    case Action::EndInBox:
      model.endWhileNextBoxOpen();
      break;
    case Action::All:
      model.chooseRepeat(RepeatMode::All);
      break;
    case Action::One:
      model.chooseRepeat(RepeatMode::One);
      break;
    case Action::Selected:
      model.chooseRepeat(RepeatMode::Selected);
      break;
  }
  model.settle();
}

// Where the program first parts from the model: after which step, and how.
struct Divergence {
  int afterStep;  // 0: right after start-up
  std::string what;
};

std::optional<Divergence> firstDivergence(Driver driver, const Sequence& sequence) {
  const std::unique_ptr<ProgramUnderTest> program = startProgram(driver, sequence);
  PlayerModel model(sequence.count, sequence.broken, sequence.gapless, kTrackMs);
  std::string what = differences(model.view(), program->view());
  if (!what.empty()) return Divergence{0, what};
  for (size_t i = 0; i < sequence.steps.size(); ++i) {
    runOnModel(model, sequence.steps[i]);
    program->run(sequence.steps[i]);
    what = differences(model.view(), program->view());
    if (!what.empty()) return Divergence{static_cast<int>(i + 1), what};
  }
  return std::nullopt;
}

// Drops steps one at a time while the sequence still diverges, and the steps after
// the divergence.
Sequence shortened(Driver driver, Sequence sequence, const Divergence& found) {
  sequence.steps.resize(static_cast<size_t>(found.afterStep));
  for (size_t i = sequence.steps.size(); i-- > 0;) {
    Sequence shorter = sequence;
    shorter.steps.erase(shorter.steps.begin() + static_cast<std::ptrdiff_t>(i));
    if (const std::optional<Divergence> still = firstDivergence(driver, shorter)) {
      shorter.steps.resize(static_cast<size_t>(still->afterStep));
      sequence = shorter;
      i = std::min(i, sequence.steps.size());
    }
  }
  return sequence;
}

Sequence randomSequence(unsigned seed) {
  std::mt19937 random(seed);
  const auto below = [&](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); };
  Sequence sequence;
  sequence.count = 2 + below(4);
  sequence.broken = below(10) < 3 ? below(sequence.count) : -1;
  sequence.gapless = below(2) == 0;
  // Weights: track ends and the time between them come often, so sequences travel
  // through many tracks; a repeat mode change now and then.
  struct Weighted {
    Action action;
    int weight;
  };
  const Weighted choices[] = {{Action::Click, 8},     {Action::CtrlClick, 12}, {Action::DoubleClick, 6},
                              {Action::SelectAll, 3}, {Action::Prev, 8},       {Action::Next, 6},
                              {Action::Play, 12},     {Action::Pause, 5},      {Action::Stop, 8},
                              {Action::End, 14},      {Action::Wait, 14},      {Action::Heard, 6},
                              {Action::Edit, 5},      {Action::EndInBox, 4},   {Action::All, 3},
                              {Action::One, 2},       {Action::Selected, 5}};
  int total = 0;
  for (const Weighted& choice : choices) total += choice.weight;
  const int length = 20 + below(21);
  for (int i = 0; i < length; ++i) {
    int pick = below(total);
    Action action = choices[0].action;
    for (const Weighted& choice : choices) {
      if (pick < choice.weight) {
        action = choice.action;
        break;
      }
      pick -= choice.weight;
    }
    Step step{action, 0};
    if (action == Action::Click || action == Action::CtrlClick || action == Action::DoubleClick)
      step.argument = below(sequence.count);
    if (action == Action::Wait) step.argument = 100 * (1 + below(15));  // 0.1 to 1.5 s
    sequence.steps.push_back(step);
  }
  return sequence;
}

class PlayerSequences : public ::testing::TestWithParam<Driver> {};

TEST_P(PlayerSequences, RandomSequencesFollowTheModel) {
  const Driver driver = GetParam();
  const unsigned first = qEnvironmentVariableIsSet("SONELKA_SEQUENCE_SEED")
                             ? static_cast<unsigned>(qEnvironmentVariableIntValue("SONELKA_SEQUENCE_SEED"))
                             : 1;
  const int runs = qEnvironmentVariableIsSet("SONELKA_SEQUENCES")
                       ? qEnvironmentVariableIntValue("SONELKA_SEQUENCES")
                       : 300;
  int failures = 0;
  for (unsigned seed = first; seed < first + static_cast<unsigned>(runs) && failures < 3; ++seed) {
    const Sequence sequence = randomSequence(seed);
    const std::optional<Divergence> found = firstDivergence(driver, sequence);
    if (!found) continue;
    ++failures;
    const Sequence shorter = shortened(driver, sequence, *found);
    const std::optional<Divergence> again = firstDivergence(driver, shorter);
    ADD_FAILURE() << "seed " << seed << " (SONELKA_SEQUENCE_SEED=" << seed << " SONELKA_SEQUENCES=1)\n"
                  << "sequence: " << sequenceText(sequence) << "\nparts after step " << found->afterStep
                  << found->what << "\nshortened: " << sequenceText(shorter)
                  << (again ? "\nparts after step " + std::to_string(again->afterStep) + again->what
                            : std::string());
  }
}

struct SequenceRow {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores, and must
  // be unique in the table.
  const char* name;
  int count;
  int broken;
  bool gapless;
  const char* steps;
};

INSTANTIATE_TEST_SUITE_P(Drivers, PlayerSequences, ::testing::Values(Driver::Windows, Driver::Rules),
                         [](const auto& test) { return driverName(test.param); });

class PlayerSequence : public ::testing::TestWithParam<std::tuple<Driver, SequenceRow>> {};

TEST_P(PlayerSequence, FollowsTheModel) {
  const auto& [driver, row] = GetParam();
  const Sequence sequence = parseSequence(row.count, row.broken, row.gapless, row.steps);
  const std::optional<Divergence> found = firstDivergence(driver, sequence);
  EXPECT_FALSE(found.has_value()) << sequenceText(sequence) << "\nparts after step " << found->afterStep
                                  << found->what;
}

const SequenceRow kRows[] = {
    // a and c selected; c, then a play; Stop during a; d chosen with two Ctrl+clicks
    // and played: d plays whole, then a.
    SequenceRow{
        "SelectedStopThenAnUnselectedChoicePlaysWhole", 4, -1, true,
        "SEL ctrl-c ctrl-c ctrl-c play wait-1200 wait-1200 end heard wait-700 stop ctrl-d ctrl-d play "
        "wait-1000 wait-1000 end heard"},
    SequenceRow{"NaturalEndsLoadEachTrackOnce", 3, -1, false, "play end end end"},
    SequenceRow{"PrevInTheFirstSecondLoadsOnce", 3, -1, false, "play prev prev wait-500 prev"},
    SequenceRow{"TheShowOfATrackAlreadyHeardIsNoSeek", 3, -1, true, "play wait-1000 end wait-200 heard"},
    // Next ends the track as its natural end does, in every repeat mode; with none
    // the bar and label show the end.
    SequenceRow{"NextInAllPlaysTheNextEntry", 3, -1, false, "play wait-1000 next next"},
    SequenceRow{"NextInOnePlaysTheSameAgain", 3, -1, false, "ONE play wait-1000 next"},
    SequenceRow{"NextInSelectedPlaysTheNextSelected", 4, -1, false, "SEL ctrl-c play wait-1000 next"},
    SequenceRow{"NextWithoutRepeatStopsAtTheEnd", 3, -1, false, "ALL play wait-1000 next play"},
    SequenceRow{"NextBeforeTheTrackIsHeardShowsItEnded", 3, -1, true, "play end ALL next heard"},
    // A track that ends while its save question is up: one question, one end.
    SequenceRow{"NextWhoseTrackEndsUnderTheQuestion", 3, -1, false, "play edit boxend next"},
    SequenceRow{"NextWithoutRepeatWhoseTrackEndsUnderTheQuestion", 3, -1, false, "ALL play edit boxend next"},
    SequenceRow{"ADoubleClickWhoseOldTrackEndsUnderTheQuestion", 3, -1, true, "play edit boxend dbl-c heard"},
    SequenceRow{"PlayWhoseTrackEndsUnderTheQuestion", 3, -1, false, "play wait-1000 edit boxend play"},
    // Prev with no entry before it stops the track, and the cut disarms the bar: Stop
    // then moves the bar to the start without a seek, and the time stays where it was.
    SequenceRow{"StopAfterAPrevWithNoEntryBeforeIsNoSeek", 3, -1, false,
                "play wait-1000 SEL ctrl-a prev stop"}};

INSTANTIATE_TEST_SUITE_P(Table, PlayerSequence,
                         ::testing::Combine(::testing::Values(Driver::Windows, Driver::Rules),
                                            ::testing::ValuesIn(kRows)),
                         [](const auto& test) {
                           return std::string(std::get<1>(test.param).name) + '_' +
                                  driverName(std::get<0>(test.param));
                         });

}  // namespace
}  // namespace sonelka::testing
