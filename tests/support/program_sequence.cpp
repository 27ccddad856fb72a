/*
 * Plays a sequence of user steps on the real program with its PulseAudio transport and, beside it,
 * on PlayerModel and TransportModel, and reports the first difference. A sequence is parsed from
 * text or drawn from a seed, and ProgramRun carries it out. prepare() has to succeed first; then
 * each step waits until the models are sure of the state it meets, acts on both sides and ends in
 * a comparison. Events the program raises by itself are passed to the models as they come. When
 * the steps agree, the recorded sound is compared with what the transport model says was heard.
 */
#include "support/program_sequence.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <utility>

#include "app/command_line.h"
#include "app/desktop_session.h"
#include "app/startup.h"
#include "fakes/scripted_dialogs.h"
#include "platform/audio/pulse_mixer.h"
#include "platform/audio/pulse_transport.h"
#include "platform/desktop/single_instance.h"
#include "platform/desktop/termination_signals.h"
#include "platform/toolkit/list_box.h"
#include "playback/player_window.h"
#include "playlist/playlist_window.h"
#include "program/program.h"
#include "support/monitor_recorder.h"
#include "support/player_model.h"
#include "support/pump.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"

namespace sonelka::testing {
namespace {

using platform::TransportButton;

// takesEntry marks steps written with an entry letter, as in dbl:b. Wait has false although it
// takes a number of ms; describe() and parseProgramSequence() treat it apart.
struct StepName {
  UserStep step;
  const char* name;
  bool takesEntry;
};

// Writing and parsing both use this table, so a described step reads back as the same step. The
// names must differ, as the first match wins, and a step without a row would leave just its comma
// in the text.
const StepName kStepNames[] = {
    {UserStep::Play, "play", false},
    {UserStep::Pause, "pause", false},
    {UserStep::Stop, "stop", false},
    {UserStep::Next, "next", false},
    {UserStep::Prev, "prev", false},
    {UserStep::Click, "click", true},
    {UserStep::CtrlClick, "ctrl", true},
    {UserStep::DoubleClick, "dbl", true},
    {UserStep::MediaNext, "mnext", false},
    {UserStep::MediaPrevious, "mprev", false},
    {UserStep::MediaPlayPause, "mplay", false},
    {UserStep::HandOver, "hand", true},
    {UserStep::HandOverPlay, "handplay", true},
    {UserStep::OpenUri, "openuri", true},
    {UserStep::All, "ALL", false},
    {UserStep::One, "ONE", false},
    {UserStep::Selected, "SEL", false},
    {UserStep::Wait, "wait", false},
};

// The bus name, object path and interface of MPRIS, the D-Bus standard by which desktops control
// media players.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.sonelka");
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr int kWaitMs = 10000;
// A media key travels through the bus: sent only when no end falls due this soon.
constexpr qint64 kBusMarginMs = 150;
// Prev goes back to the start after the first second: not pressed this near to it.
constexpr qint64 kPrevMarginMs = 200;

// Has to give the same names as PlayerModel::name(). One letter an entry allows 26 tracks, the
// limit parseProgramSequence() sets.
QString entryName(int entry) { return QChar(u'a' + entry) + QStringLiteral(".wav"); }

// The samples as the sink plays them: stereo 16-bit.
std::vector<int16_t> sinkSamples(const QByteArray& data, SampleForm form) {
  std::vector<int16_t> samples;
  switch (form) {
    case SampleForm::Stereo16: {
      const auto* first = reinterpret_cast<const int16_t*>(data.constData());
      samples.assign(first, first + data.size() / 2);
      break;
    }
    case SampleForm::Mono16: {
      const auto* first = reinterpret_cast<const int16_t*>(data.constData());
      // Each mono sample goes to both channels: 5, 9 becomes 5, 5, 9, 9.
      for (qsizetype i = 0; i < data.size() / 2; ++i) samples.insert(samples.end(), 2, first[i]);
      break;
    }
    case SampleForm::Stereo8:
      // 8-bit wave samples are unsigned with silence at 128: 128 becomes 0, 0 becomes -32768 and
      // 255 becomes 32512. The cast to uint8_t comes first because char may be signed. The data is
      // stereo already, so nothing is doubled.
      for (const char byte : data)
        samples.push_back(static_cast<int16_t>((static_cast<int>(static_cast<uint8_t>(byte)) - 128) * 256));
      break;
  }
  return samples;
}

// One run: the program and the models side by side on one clock. Events the program
// gets on its own (a track's end, the status timer, a track heard, a hand-over) reach
// the models when the program has handled them, in the order it did.
class ProgramRun {
 public:
  // The named connection is separate from the program's default one, so calls sent on it travel
  // over the bus as another client's would.
  explicit ProgramRun(const ProgramSequence& sequence)
      : sequence_(sequence),
        bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("media keys"))) {}
  // The session was built on the program and the instance, so it goes before both. The player
  // window is closed while the program still exists.
  ~ProgramRun() {
    session_.reset();
    if (program_) program_->form<PlayerWindow>().close();
    program_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("media keys"));
  }

  // Returns nothing when program, models and sound agree, else the text of the first failure. A
  // prepare() that fails without a text of its own gets a general one.
  std::optional<std::string> run(HeardFigures* figures) {
    if (!prepare()) return failure_.value_or("the run could not be prepared");
    for (size_t i = 0; i < sequence_.steps.size() && !failure_; ++i) {
      step_ = i;
      perform(sequence_.steps[i]);
    }
    if (!failure_) finish();
    if (failure_) return failure_;
    step_ = SIZE_MAX;
    // Indexed by track id. Tracks the model did not hear keep an empty vector, which spares
    // copying their samples.
    std::vector<std::vector<int16_t>> heardSamples(samples_.size());
    for (const HeardSegment& segment : sound_.heard())
      heardSamples[static_cast<size_t>(segment.id)] = samples_[static_cast<size_t>(segment.id)];
    const std::optional<std::string> differs = compareHeard(
        sound_.heard(), recorder_.stop(), heardSamples,
        [](int id) { return std::string(1, static_cast<char>('a' + id)); }, figures);
    if (differs) fail(*differs);
    return failure_;
  }

 private:
  qint64 now() const { return clock_.elapsed(); }
  QString path(int entry) const { return music_.file(entryName(entry)); }
  PlaylistWindow& playlist() { return program_->form<PlaylistWindow>(); }
  platform::ListBox& names() { return *playlist().LST_DspFileName; }

  // Keeps the first failure alone, since later ones may merely follow from it. SIZE_MAX in step_
  // stands for the time after the last step.
  void fail(const std::string& what) {
    if (failure_) return;
    std::ostringstream text;
    text << (step_ == SIZE_MAX ? std::string("at the end") : "step " + std::to_string(step_)) << " at "
         << now() << " ms: " << what;
    // A failure can come before the transport is made, as when the recorder does not start; then
    // there is no state to add.
    if (mci_ != nullptr)
      text << " (open " << mci_->fileName().section(u'/', -1).toStdString() << ", model "
           << (model_ && model_->view().openEntry >= 0 ? entryName(model_->view().openEntry).toStdString()
                                                       : "none")
           << ", mode " << mci_->modeValue() << ", model " << static_cast<int>(sound_.mode()) << ", position "
           << mci_->position() << ", model " << sound_.position(now()) << ")";
    failure_ = text.str();
  }

  // The order counts: tracks and settings are on disk before StartUp() runs, the recorder is
  // running before anything can play, and the clock starts just before the model, whose own time
  // begins at 0.
  bool prepare() {
    std::vector<ModelTrack> tracks;
    for (size_t i = 0; i < sequence_.tracks.size(); ++i) {
      const FolderTrack& track = sequence_.tracks[i];
      ToneSpec spec;
      spec.channels = track.form == SampleForm::Mono16 ? 1 : 2;
      spec.encoding = track.form == SampleForm::Stereo8 ? WaveEncoding::Pcm8 : WaveEncoding::Pcm16;
      // At 44100 Hz, 10 ms are exactly 441 frames, so the multiples of 10 ms that the parser
      // accepts lose nothing in this division.
      spec.frames = track.ms * spec.rate / 1000;
      // A seed of its own for each track, so that the recording can show which track is heard.
      spec.noiseSeed = static_cast<unsigned>(i + 1);
      const QString file = path(static_cast<int>(i));
      if (!writeTone(file, spec)) return false;
      // Read back from the file, so the comparison rests on the data the program opens.
      samples_.push_back(sinkSamples(readDataChunk(file), track.form));
      tracks.push_back({static_cast<int>(i), track.ms, static_cast<int>(track.form), 0});
    }
    // Repeat=ALL is also the mode PlayerView starts in; both sides have to begin alike.
    home_.root().write(
        QStringLiteral("config/tavur/sonelka/SONELKA.INI"),
        QStringLiteral("[OPTIONS]\r\nDirectry=%1\r\nRepeat=ALL\r\n").arg(music_.path()).toUtf8());
    // Later starts get this folder as XDG_RUNTIME_DIR, which by the XDG standard belongs to its
    // owner alone, with mode 0700.
    if (!QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
      return false;
    if (!recorder_.start()) {
      fail("the monitor could not be recorded");
      return false;
    }
    clock_.start();
    model_.emplace(tracks, sound_);
    auto real = std::make_unique<platform::PulseTransport>();
    // Borrowed: the transport is owned by services from here on and then by the program, so the
    // pointer is good only as long as program_ lives.
    mci_ = real.get();
    ProgramServices services;
    services.dialogs = std::make_unique<ScriptedDialogs>();
    // Has to come before the move below, which leaves real null.
    services.mixer = std::make_unique<platform::PulseMixer>(*real);
    services.transport = std::move(real);
    program_ = std::make_unique<Program>(std::move(services));
    StartUp(*program_);
    playlist().show();
    // The socket lies in the folder handOver() gives later starts as their runtime directory, so
    // that they find this instance.
    instance_ = std::make_unique<platform::SingleInstance>(runtime_.file(QStringLiteral("sonelka.socket")));
    if (instance_->claim(handOverMessage(CommandLine{})) != platform::SingleInstance::Role::First) {
      fail("the meeting place for later starts was taken");
      return false;
    }
    session_ = std::make_unique<DesktopSession>(*program_, *instance_, signals_);
    // After the program's own handlers, which were connected first.
    QObject::connect(mci_, &platform::Transport::completion,
                     [this](int code) { event([this, code](qint64 at) { takeCompletion(code, at); }); });
    QObject::connect(mci_, &platform::Transport::status, [this] {
      event([this](qint64 at) {
        model_->setNow(at);
        model_->statusArrives();
      });
    });
    QObject::connect(mci_, &platform::Transport::trackAudible, [this] {
      event([this](qint64 at) {
        model_->setNow(at);
        model_->heard();
      });
    });
    // The models take a hand-over when its message arrives, not when the step begins. Clearing
    // handOver_ ends the wait in handOver(), and the model is settled here because perform() does
    // not do it for these steps.
    QObject::connect(instance_.get(), &platform::SingleInstance::messageReceived, [this] {
      if (!handOver_) return fail("a hand-over nobody sent");
      model_->setNow(now());
      model_->handOver(handOver_->arg, handOver_->step != UserStep::HandOver);
      model_->settle();
      handOver_.reset();
    });
    if (!pumpUntil([&] { return bus_.interface()->isServiceRegistered(kService).value(); }, kWaitMs)) {
      fail("the player is not on the session bus");
      return false;
    }
    model_->setNow(now());
    check();
    return !failure_;
  }

  // The completions the transport raises, against the ones the model expects; one the
  // model does not expect yet is the end of the running play, when it is due.
  void takeCompletion(int code, qint64 at) {
    model_->setNow(at);
    // matched_ counts the completions already taken: when it is 2 and three are expected, this one
    // is compared with expected[2]. When all are taken, only code 1 at a time the transport model
    // accepts as an end will do.
    const std::vector<int>& expected = sound_.completions();
    if (matched_ < expected.size()) {
      if (code != expected[matched_])
        fail("completion " + std::to_string(code) + ", expected " + std::to_string(expected[matched_]));
    } else if (code != 1 || !sound_.acceptEnd(at)) {
      fail("completion " + std::to_string(code) + " that the model does not expect");
    } else {
      model_->endTrack();
    }
    ++matched_;
  }

  // What the program did on its own reaches the models at once, or, while a call on the
  // bus is on its way, after the models have taken the call: the program took it first.
  void event(const std::function<void(qint64)>& apply) {
    if (deferring_) {
      // Stored with the time it happened, so that takeDeferred() applies it with that time and not
      // with the later one.
      deferred_.emplace_back(apply, now());
      return;
    }
    apply(now());
  }

  // Looks at this moment and at margin ms from now. At 2000 ms with a margin of 150, an end that
  // is uncertain at 2000 or 2150, or overdue by 2150, makes the step wait.
  bool unsure(qint64 margin) const {
    const qint64 at = now() + margin;
    return sound_.endUncertain(now()) || sound_.endUncertain(at) || sound_.endOverdue(at);
  }

  // Waits until the models are sure of what the step meets.
  void settle(const UserAction& action) {
    // Bus calls alone get a margin, as time passes before the program takes them. Buttons and
    // clicks act at once, and a hand-over is applied to the model on arrival.
    const bool viaBus = action.step == UserStep::MediaNext || action.step == UserStep::MediaPrevious ||
                        action.step == UserStep::MediaPlayPause || action.step == UserStep::OpenUri;
    const bool prev = action.step == UserStep::Prev || action.step == UserStep::MediaPrevious;
    // In the repeat modes Prev restarts a track past 1000 ms and otherwise goes to the one before,
    // so a few ms between program and model could decide differently. While playing, positions 801
    // to 1199 are waited out.
    const auto nearFirstSecond = [&] {
      return prev && sound_.mode() == TransportModel::Mode::Playing &&
             std::abs(sound_.position(now()) - 1000) < kPrevMarginMs;
    };
    const qint64 until = now() + kWaitMs;
    // The awaited end can arrive only while events are pumped. An end that is overdue fails at
    // once; any other doubt may last kWaitMs.
    while (!failure_ && (unsure(viaBus ? kBusMarginMs : 0) || nearFirstSecond())) {
      if (sound_.endOverdue(now())) return fail("the end of the play never came");
      if (now() > until) return fail("the models never became sure");
      pumpFor(4);
    }
  }

  void callPlayer(const QString& method, const QVariantList& arguments) {
    // Not through QDBusInterface: it asks the program to describe itself first, and waits.
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kObjectPath, kPlayer, method);
    message.setArguments(arguments);
    // The called program runs in this same thread, so a blocking call would keep it from
    // answering.
    QDBusPendingCall call = bus_.asyncCall(message);
    // No events are handled between sending the call and this line, so none of them reaches the
    // models ahead of the call.
    deferring_ = true;
    if (!pumpUntil([&] { return call.isFinished(); }, kWaitMs))
      return fail(method.toStdString() + " had no answer");
    if (call.isError()) fail(method.toStdString() + ": " + call.error().message().toStdString());
  }

  void takeDeferred() {
    // Cleared before the stored events are applied, so that new ones go straight to the models
    // again.
    deferring_ = false;
    for (const auto& [apply, at] : std::exchange(deferred_, {})) apply(at);
  }

  // Starts the real executable as a second process, which passes its file to this instance; --play
  // asks for it to be played.
  void handOver(const UserAction& action) {
    QProcess later;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    later.setProcessEnvironment(environment);
    QStringList arguments;
    if (action.step == UserStep::HandOverPlay) arguments << QStringLiteral("--play");
    later.start(QStringLiteral(SONELKA_EXECUTABLE), arguments << path(action.arg));
    // Early enough after start(): the message is handled only once events are pumped below.
    handOver_ = action;
    if (!pumpUntil([&] { return !handOver_ || failure_; }, kWaitMs)) fail("the hand-over never came");
    // QProcess kills a child that still runs when it is destroyed; this lets the later start end
    // by itself.
    later.waitForFinished(kWaitMs);
  }

  void perform(const UserAction& action) {
    settle(action);
    if (failure_) return;
    if (action.step == UserStep::Wait) {
      const qint64 until = now() + action.arg;
      while (!failure_ && now() < until) {
        // Slices of at most 20 ms let a missing end be noticed soon: a wait of 50 ms takes about
        // 20, 20 and 10.
        pumpFor(static_cast<int>(std::min<qint64>(until - now(), 20)));
        if (sound_.endOverdue(now())) fail("the end of the play never came");
      }
      check();
      return;
    }
    // Steps that travel reach the models when the program has taken them.
    const auto viaBus = [&](const QString& method, const QVariantList& arguments,
                            const std::function<void()>& modelTakes) {
      callPlayer(method, arguments);
      model_->setNow(now());
      modelTakes();
      // Prev queues a completion of its own in the model. It runs before the deferred events,
      // which follow the call.
      model_->settle();
      takeDeferred();
    };
    const QVariantList none;
    switch (action.step) {
      case UserStep::MediaNext:
        viaBus(QStringLiteral("Next"), none, [&] { model_->mediaNext(); });
        break;
      case UserStep::MediaPrevious:
        viaBus(QStringLiteral("Previous"), none, [&] { model_->mediaPrevious(); });
        break;
      case UserStep::MediaPlayPause:
        viaBus(QStringLiteral("PlayPause"), none, [&] { model_->mediaPlayPause(); });
        break;
      case UserStep::OpenUri:
        viaBus(QStringLiteral("OpenUri"),
               {QUrl::fromLocalFile(path(action.arg)).toString(QUrl::FullyEncoded)},
               [&] { model_->handOver(action.arg, true); });
        break;
      case UserStep::HandOver:
      case UserStep::HandOverPlay:
        handOver(action);
        break;
      default:
        performAtOnce(action);
        model_->settle();
        break;
    }
    pumpFor(10);  // the completions a command posts
    check();
  }

  void performAtOnce(const UserAction& action) {
    model_->setNow(now());
    const auto press = [&](TransportButton button, ModelButton same) {
      // The program acts first. The completions it posts arrive in the pumping after the step,
      // when the model has made the same move and can expect them.
      mci_->pressButton(button);
      model_->press(same);
    };
    const auto click = [&](Qt::KeyboardModifiers modifiers) {
      QTest::mouseClick(names().viewport(), Qt::LeftButton, modifiers,
                        names().entryRect(action.arg).center());
    };
    switch (action.step) {
      case UserStep::Play:
        return press(TransportButton::Play, ModelButton::Play);
      case UserStep::Pause:
        return press(TransportButton::Pause, ModelButton::Pause);
      case UserStep::Stop:
        return press(TransportButton::Stop, ModelButton::Stop);
      case UserStep::Next:
        return press(TransportButton::Next, ModelButton::Next);
      case UserStep::Prev:
        return press(TransportButton::Prev, ModelButton::Prev);
      case UserStep::Click:
        click({});
        return model_->click(action.arg);
      case UserStep::CtrlClick:
        click(Qt::ControlModifier);
        return model_->ctrlClick(action.arg);
      case UserStep::DoubleClick: {
        // As the window system delivers one: press and release, then the double-click
        // and its release.
        const QPoint place = names().entryRect(action.arg).center();
        QTest::mouseClick(names().viewport(), Qt::LeftButton, {}, place);
        QTest::mouseDClick(names().viewport(), Qt::LeftButton, {}, place);
        QTest::mouseRelease(names().viewport(), Qt::LeftButton, {}, place);
        return model_->doubleClick(action.arg);
      }
      // Choosing the mode already on turns repeat off. A run starts in ALL, so the first ALL step
      // leaves no repeat and a second one brings ALL back.
      case UserStep::All:
        playlist().MN_Repeat_ALL->trigger();
        return model_->chooseRepeat(RepeatMode::All);
      case UserStep::One:
        playlist().MN_Repeat_ONE->trigger();
        return model_->chooseRepeat(RepeatMode::One);
      case UserStep::Selected:
        playlist().MN_Repeat_SEL->trigger();
        return model_->chooseRepeat(RepeatMode::Selected);
      // Waits, bus calls and hand-overs are dealt with in perform().
      default:
        return;
    }
  }

  // -1 means no file, as in PlayerView::openEntry. -2 is a file outside the sequence; it equals no
  // entry of the model, so check() reports it.
  int entryOf(const QString& file) const {
    for (int i = 0; i < static_cast<int>(sequence_.tracks.size()); ++i)
      if (file == path(i)) return i;
    return file.isEmpty() ? -1 : -2;
  }

  void check() {
    if (failure_) return;
    if (sound_.endOverdue(now())) return fail("the end of the play never came");
    // By now each completion the model expects must have been delivered; perform() pumps events
    // for a moment before it calls this.
    if (sound_.completions().size() != matched_) return fail("a completion is missing");
    const PlayerView& view = model_->view();
    if (names().listIndex() != view.current)
      return fail("current entry " + std::to_string(names().listIndex()) + ", model " +
                  std::to_string(view.current));
    if (names().selectedFlags() != view.selected) return fail("the selection differs");
    if (program_->playlist().repeatMode() != view.repeat) return fail("repeat mode differs");
    // Near an end the program may already have moved on while the model has not, or the reverse,
    // so open track, mode and position are left uncompared until that is clear.
    if (sound_.endUncertain(now())) return;
    if (entryOf(mci_->fileName()) != view.openEntry)
      return fail("open track differs: model " + std::to_string(view.openEntry));
    // Compared as plain numbers, so the values of TransportModel::Mode must stay those modeValue()
    // returns.
    if (mci_->modeValue() != static_cast<int>(sound_.mode())) return fail("mode differs");
    const qint64 position = mci_->position();
    const qint64 expected = sound_.position(now());
    if (sound_.positionExact() ? position != expected
                               : std::abs(position - expected) > TransportModel::kPositionToleranceMs)
      return fail("position differs");
    // Reached only when the two positions agree; the model is then given the one the program
    // reported.
    sound_.settlePosition(position);
  }

  // The user stops; whatever still plays is heard out.
  void finish() {
    // An ordinary step with its own settling and check. step_ changes only afterwards, so a
    // failure here carries the number of the last step.
    perform({UserStep::Stop, 0});
    step_ = SIZE_MAX;
    // 400 ms past the later of the two times: at 5000 ms with quiet expected after 5200, events
    // are pumped until 5600.
    const qint64 quietAt = std::max(sound_.quietAfter(), now()) + 400;
    while (!failure_ && now() < quietAt) pumpFor(20);
    if (!failure_ && sound_.completions().size() != matched_) fail("completions differ at the end");
  }

  // A reference, so the caller's sequence has to outlive the run.
  const ProgramSequence& sequence_;
  QDBusConnection bus_;
  TempConfigHome home_;
  TempFolder music_;
  TempFolder runtime_;
  std::vector<std::vector<int16_t>> samples_;
  TransportModel sound_;
  std::optional<PlayerModel> model_;
  MonitorRecorder recorder_;
  platform::TerminationSignals signals_;
  platform::PulseTransport* mci_ = nullptr;
  std::unique_ptr<Program> program_;
  std::unique_ptr<platform::SingleInstance> instance_;
  std::unique_ptr<DesktopSession> session_;
  // Set while a later start's message is awaited; a message that finds it empty is a failure.
  std::optional<UserAction> handOver_;
  bool deferring_ = false;
  std::vector<std::pair<std::function<void(qint64)>, qint64>> deferred_;
  QElapsedTimer clock_;
  size_t matched_ = 0;
  size_t step_ = 0;
  std::optional<std::string> failure_;
};

// Matches the exact spelling, capitals included, and returns null for an unknown word.
const StepName* stepNamed(const QString& word) {
  for (const StepName& each : kStepNames)
    if (word == QLatin1String(each.name)) return &each;
  return nullptr;
}

}  // namespace

// Writes the form parseProgramSequence() reads. Tracks of 1200 ms in 16-bit stereo and 800 ms in
// mono, then a double-click on the second and a wait, give "1200 800m | dbl:b, wait:500".
std::string describe(const ProgramSequence& sequence) {
  std::string text;
  for (const FolderTrack& track : sequence.tracks) {
    if (!text.empty()) text += ' ';
    text += std::to_string(track.ms);
    if (track.form == SampleForm::Mono16) text += 'm';
    if (track.form == SampleForm::Stereo8) text += 'u';
  }
  text += " |";
  bool first = true;
  for (const UserAction& action : sequence.steps) {
    text += first ? " " : ", ";
    first = false;
    for (const StepName& each : kStepNames) {
      if (each.step != action.step) continue;
      text += each.name;
      if (each.takesEntry) text += std::string(":") + static_cast<char>('a' + action.arg);
      if (action.step == UserStep::Wait) text += ":" + std::to_string(action.arg);
    }
  }
  return text;
}

// Returns nothing when the text is refused. The bar must be there exactly once, but no steps need
// follow it: "1200 |" is a sequence without steps.
std::optional<ProgramSequence> parseProgramSequence(const std::string& text) {
  const QStringList halves = QString::fromStdString(text).split(u'|');
  if (halves.size() != 2) return std::nullopt;
  ProgramSequence sequence;
  for (QString token : halves[0].split(u' ', Qt::SkipEmptyParts)) {
    FolderTrack track;
    if (token.endsWith(u'm')) track.form = SampleForm::Mono16;
    if (token.endsWith(u'u')) track.form = SampleForm::Stereo8;
    // Removes the form letter, which toLongLong() would refuse; a bare number is 16-bit stereo.
    if (track.form != SampleForm::Stereo16) token.chop(1);
    bool ok = false;
    track.ms = token.toLongLong(&ok);
    if (!ok || track.ms <= 0 || track.ms % 10 != 0) return std::nullopt;
    sequence.tracks.push_back(track);
  }
  const int count = static_cast<int>(sequence.tracks.size());
  if (count == 0 || count > 26) return std::nullopt;
  for (const QString& token : halves[1].split(u',', Qt::SkipEmptyParts)) {
    const QStringList parts = token.trimmed().split(u':');
    const StepName* found = stepNamed(parts[0]);
    const bool takesArgument = found != nullptr && (found->takesEntry || found->step == UserStep::Wait);
    // An argument must be present just when the step takes one: both "play:a" and "click" are
    // refused.
    if (found == nullptr || (parts.size() == 2) != takesArgument) return std::nullopt;
    UserAction action{found->step, 0};
    if (found->takesEntry) {
      if (parts[1].size() != 1) return std::nullopt;
      // c gives 2, which a folder of two tracks refuses, as its entries are 0 and 1.
      action.arg = parts[1][0].unicode() - u'a';
      if (action.arg < 0 || action.arg >= count) return std::nullopt;
    } else if (found->step == UserStep::Wait) {
      bool ok = false;
      action.arg = parts[1].toInt(&ok);
      if (!ok) return std::nullopt;
    }
    sequence.steps.push_back(action);
  }
  return sequence;
}

// A seed repeats its sequence with the same standard library, but the C++ standard does not fix
// what uniform_int_distribution yields, so the text from describe() is the surer record. Adding or
// moving a draw changes what existing seeds give.
ProgramSequence randomProgramSequence(unsigned seed) {
  std::mt19937 random(seed);
  const auto below = [&](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); };
  const auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  ProgramSequence sequence;
  const int count = below(2) == 0 ? 2 : 12;
  const bool forms = below(3) == 0;
  for (int i = 0; i < count; ++i) {
    // Mostly shorter than the server's buffer, now and then longer.
    const int kind = below(20);
    // Lengths are drawn in units of 10 ms: 12 in 20 tracks last 300 to 1500 ms, 7 in 20 last 1500
    // to 4000, and 1 in 20 lasts 4000 to 12000.
    const int ms = kind < 12 ? between(30, 150) : kind < 19 ? between(150, 400) : between(400, 1200);
    sequence.tracks.push_back({ms * 10LL, forms ? static_cast<SampleForm>(below(3)) : SampleForm::Stereo16});
  }
  std::vector<UserAction>& steps = sequence.steps;
  // The repeat mode first: ONE and SEL by their items, none by ALL's again.
  const UserStep modes[] = {UserStep::Wait, UserStep::One, UserStep::Selected, UserStep::All};
  // Wait stands for leaving the mode at ALL; the four outcomes are equally likely.
  const UserStep mode = modes[below(4)];
  if (mode != UserStep::Wait) steps.push_back({mode, 0});
  if (mode == UserStep::Selected) {
    // The first entry starts out selected, so a ctrl-click on it takes it out, and two on the same
    // entry cancel each other.
    for (int i = between(1, 3); i > 0; --i) steps.push_back({UserStep::CtrlClick, below(count)});
  }
  const UserStep starts[] = {UserStep::Play,           UserStep::DoubleClick,  UserStep::Next,
                             UserStep::Prev,           UserStep::MediaNext,    UserStep::MediaPrevious,
                             UserStep::MediaPlayPause, UserStep::HandOverPlay, UserStep::OpenUri};
  // Draws an entry for the steps that need one; the others get 0 and use up no random number.
  const auto withEntry = [&](UserStep step) {
    return UserAction{step, step == UserStep::DoubleClick || step == UserStep::HandOverPlay ||
                                    step == UserStep::OpenUri || step == UserStep::HandOver ||
                                    step == UserStep::Click || step == UserStep::CtrlClick
                                ? below(count)
                                : 0};
  };
  // The bound must follow the size of starts.
  steps.push_back(withEntry(starts[below(9)]));
  struct Weighted {
    UserStep step;
    int weight;
  };
  // The weights add up to 88, so Wait comes up in 30 of 88 picks, about a third.
  const Weighted more[] = {
      {UserStep::Wait, 30},     {UserStep::Play, 4},          {UserStep::Pause, 5},
      {UserStep::Stop, 3},      {UserStep::Next, 8},          {UserStep::Prev, 6},
      {UserStep::Click, 3},     {UserStep::CtrlClick, 2},     {UserStep::DoubleClick, 6},
      {UserStep::MediaNext, 5}, {UserStep::MediaPrevious, 3}, {UserStep::MediaPlayPause, 4},
      {UserStep::HandOver, 2},  {UserStep::HandOverPlay, 4},  {UserStep::OpenUri, 3}};
  int total = 0;
  for (const Weighted& each : more) total += each.weight;
  for (int i = between(2, 7); i > 0; --i) {
    int pick = below(total);
    for (const Weighted& each : more) {
      // Walks the weights until pick falls inside one: 33 passes Wait, leaving 3, which is below
      // Play's 4; 34 leaves 4, passes Play and lands on Pause.
      if (pick < each.weight) {
        UserAction action = withEntry(each.step);
        if (each.step == UserStep::Wait) action.arg = between(0, 1800);
        steps.push_back(action);
        break;
      }
      pick -= each.weight;
    }
  }
  steps.push_back({UserStep::Wait, between(300, 3000)});  // ends come
  return sequence;
}

// Returns nothing on agreement. A run that fails before the sound is compared leaves figures
// untouched.
std::optional<std::string> runProgramSequence(const ProgramSequence& sequence, HeardFigures* figures) {
  ProgramRun run(sequence);
  return run.run(figures);
}

}  // namespace sonelka::testing
