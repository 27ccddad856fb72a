// Japanese typed through a real input method, ibus and fcitx5 with mozc, with real keys on
// a private X display: the composition is drawn in the text's own line, only what is
// committed changes the text, and a save keeps the text's encoding.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <memory>

#include "support/desktop_user.h"
#include "support/input_method_session.h"
#include "support/pump.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"
#include "support/x_display.h"
#include "support/x_input.h"

namespace sonelka::testing {
namespace {

using namespace Qt::StringLiterals;

constexpr int kWaitMs = 20000;
// "今日も歌う", CR LF, "明日も歌う" in CP932, and the same after "日本語" before it.
const QByteArray kSongCp932(
    "\x8D\xA1\x93\xFA\x82\xE0\x89\xCC\x82\xA4\r\n\x96\xBE\x93\xFA\x82\xE0\x89\xCC\x82\xA4");
const QByteArray kJapaneseCp932("\x93\xFA\x96\x7B\x8C\xEA");
const QString kTextName = u"Song.TXT"_s;

// The top rows of the window's first text line, where a composition at the start of the
// text is drawn (an input method puts its candidates below the line).
QImage firstLine(const QString& window) {
  TempFolder scratch;
  const QString file = scratch.file(u"line.png"_s);
  QProcess grab;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
  grab.setProcessEnvironment(environment);
  grab.start(QStringLiteral(SONELKA_DEMO_TOOL), {u"grab"_s, window, file});
  if (!grab.waitForFinished(10000) || grab.exitCode() != 0) return {};
  const QImage shot(file);
  return shot.isNull() ? QImage() : shot.copy(0, 0, shot.width() - 24, 16);
}

// How many columns of pixels differ: the blinking caret alone makes one or two.
int changedColumns(const QImage& a, const QImage& b) {
  if (a.isNull() || a.size() != b.size()) return -1;
  int changed = 0;
  for (int x = 0; x < a.width(); ++x) {
    for (int y = 0; y < a.height(); ++y) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        ++changed;
        break;
      }
    }
  }
  return changed;
}
constexpr int kCaretColumns = 3;

class TypingJapanese : public ::testing::TestWithParam<InputMethod> {
 protected:
  static void SetUpTestSuite() {
    display_ = std::make_unique<XDisplay>();
    displayStarted_ = display_->start();
  }
  static void TearDownTestSuite() { display_.reset(); }
  void TearDown() override {
    if (program_.state() == QProcess::NotRunning) return;
    program_.kill();
    program_.waitForFinished(3000);
  }

  QString home() const { return files.file(u"home"_s); }
  QString textPath() const { return files.file(u"music/"_s) + kTextName; }

  // The text shown at start-up, as after a run that left it open.
  void writeTextAndSettings() {
    files.write(u"music/"_s + kTextName, kSongCp932);
    files.makeFolder(u"tracks"_s);
    files.write(u"home/.config/tavur/sonelka/SONELKA.INI"_s,
                (u"[OPTIONS]\r\nDirectry="_s + files.file(u"tracks"_s) +
                 u"\r\nTxtList.Show=-1\r\nTxtList.Top=1500\r\nTxtList.Left=1500\r\nTxtList="_s + textPath() +
                 u"\r\n"_s)
                    .toUtf8());
  }

  static inline std::unique_ptr<XDisplay> display_;
  static inline bool displayStarted_ = false;
  DesktopUser user;
  TempFolder files;
  QProcess program_;
  // Ends after the program.
  std::unique_ptr<InputMethodSession> session_;
};

TEST_P(TypingJapanese, ComposesInTheLineAndSavesOnlyWhatWasCommittedInTheTextsEncoding) {
  ASSERT_TRUE(displayStarted_) << "the X server or its window manager did not start";
  ASSERT_TRUE(user.found()) << user.problem().toStdString();
  session_ = std::make_unique<InputMethodSession>(GetParam(), user, home());
  if (session_->daemon().isEmpty()) GTEST_SKIP() << "the input method's daemon is not installed";
  writeTextAndSettings();
  ASSERT_TRUE(user.owns(files.path()));
  const QString failed = session_->start();
  ASSERT_EQ(failed, QString()) << failed.toStdString();

  QProcessEnvironment environment = session_->environment();
  environment.insert(u"QT_ACCESSIBILITY"_s, u"0"_s);
  program_.setProcessEnvironment(environment);
  program_.setProcessChannelMode(QProcess::ForwardedChannels);
  user.runs(program_);
  program_.start(QStringLiteral(SONELKA_EXECUTABLE), {});
  const QString window = XInput::waitForWindow(kTextName, kWaitMs);
  ASSERT_FALSE(window.isEmpty()) << "the text window did not come up unmarked";
  ASSERT_TRUE(XInput::activate(window));
  QImage before;
  ASSERT_TRUE(pumpUntil(
      [&] {
        const QImage now = firstLine(window);
        const bool settled =
            !now.isNull() && changedColumns(now, before) >= 0 && changedColumns(now, before) <= kCaretColumns;
        before = now;
        return settled;
      },
      kWaitMs));
  EXPECT_FALSE(XInput::windowsTitled(kTextName).isEmpty()) << "the focus marked the text changed";

  ASSERT_TRUE(XInput::type(u"ka"_s));
  EXPECT_TRUE(
      pumpUntil([&] { return changedColumns(firstLine(window), before) > 2 * kCaretColumns; }, kWaitMs))
      << "the composition was not drawn in the text's line";
  EXPECT_FALSE(XInput::windowsTitled(kTextName).isEmpty()) << "the composition marked the text changed";
  ASSERT_TRUE(XInput::key(u"BackSpace"_s));
  EXPECT_TRUE(pumpUntil(
      [&] {
        const int changed = changedColumns(firstLine(window), before);
        return changed >= 0 && changed <= kCaretColumns;
      },
      kWaitMs))
      << "the emptied composition left something in the line";
  EXPECT_FALSE(XInput::windowsTitled(kTextName).isEmpty())
      << "the emptied composition marked the text changed";
  EXPECT_EQ(readAll(textPath()), kSongCp932);

  // Converted with the space bar and committed with Return, as a user does.
  ASSERT_TRUE(XInput::type(u"nihongo"_s));
  ASSERT_TRUE(XInput::key(u"space"_s));
  ASSERT_TRUE(XInput::key(u"Return"_s));
  EXPECT_FALSE(XInput::waitForWindow(kTextName + u" :#Modify#:"_s, kWaitMs).isEmpty())
      << "the committed words did not mark the text";
  ASSERT_TRUE(XInput::key(u"ctrl+s"_s));
  EXPECT_TRUE(pumpUntil([&] { return readAll(textPath()) == kJapaneseCp932 + kSongCp932; }, kWaitMs))
      << readAll(textPath()).toHex().toStdString();
  EXPECT_FALSE(XInput::waitForWindow(kTextName, kWaitMs).isEmpty()) << "the save left the marker";

  program_.terminate();
  EXPECT_TRUE(program_.waitForFinished(kWaitMs) && program_.exitCode() == 0);
}

INSTANTIATE_TEST_SUITE_P(, TypingJapanese, ::testing::Values(InputMethod::IBus, InputMethod::Fcitx5),
                         [](const ::testing::TestParamInfo<InputMethod>& row) {
                           return row.param == InputMethod::IBus ? "IBusWithMozc" : "Fcitx5WithMozc";
                         });

}  // namespace
}  // namespace sonelka::testing
