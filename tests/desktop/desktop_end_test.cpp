// The desktop ends the program (SIGTERM, as at logout) while the user has typed into the
// text and one of the program's boxes is up: the box goes, the program ends as File > End
// does, and the words are in the recovery copy. Driven with real keys and clicks.
#include <sys/stat.h>

#include <QDBusInterface>
#include <QDir>
#include <functional>

#include "companion/companion_text.h"
#include "desktop/whole_program.h"
#include "support/x_input.h"

namespace sonelka::testing {
namespace {

using namespace Qt::StringLiterals;

const QString kBoxTitle = u"SONELKA"_s;
const QString kMarker = u" :#Modify#:"_s;
// Every window in a place of its own, so none hides the one a key is meant for.
const QStringList kSettings = {u"TxtList.Show=-1"_s,  u"TxtList.Top=6000"_s, u"TxtList.Left=9000"_s,
                               u"DirList.Top=1500"_s, u"DirList.Left=0"_s,   u"DirList.Height=4500"_s};

class DesktopEnd : public WholeProgram {
 protected:
  void SetUp() override {
    WholeProgram::SetUp();
    // Entries enough below the first that a double-click in the list's middle meets one.
    ToneSpec tone;
    for (char name = 'c'; name <= 'j'; ++name)
      ASSERT_TRUE(writeTone(music + u'/' + QLatin1Char(name) + u".wav"_s, tone));
    writeSettingsFile(kSettings);
  }

  QString recoveryFolder() const { return home.dataFolder() + u"/recovered"_s; }

  // Starts the program playing track, and types into its text window; the text window's id.
  QString startAndType(const QString& track, const QString& textName) {
    launched = &launch({u"--play"_s, music + u'/' + track});
    if (!waitForPlayer() || !waitForStatus(u"Playing"_s)) return {};
    const QString window = XInput::waitForWindow(textName, kWaitMs);
    if (window.isEmpty() || !XInput::activate(window) || !XInput::type(u"x"_s)) return {};
    return XInput::waitForWindow(textName + kMarker, kWaitMs).isEmpty() ? QString() : window;
  }

  QProcess* launched = nullptr;

 public:
  // What the user and the desktop do to bring a box up.
  bool fileEnd() {
    const QString playlist = XInput::waitForWindow(music, kWaitMs);
    return !playlist.isEmpty() && XInput::activate(playlist) && XInput::key(u"alt+f"_s) &&
           XInput::key(u"x"_s);
  }
  bool doubleClickALaterEntry() {
    const QString playlist = XInput::waitForWindow(music, kWaitMs);
    return !playlist.isEmpty() && XInput::activate(playlist) && XInput::doubleClick(playlist, 60, 120);
  }
  // The menu bar's third item, past "File(&F)" and "Repeat".
  bool clickVolumeControl() {
    const QString playlist = XInput::waitForWindow(music, kWaitMs);
    return !playlist.isEmpty() && XInput::activate(playlist) && XInput::click(playlist, 130, 10);
  }
  // Alt alone puts the keyboard on the menu bar; "Version" is its fifth item.
  bool openTheVersionWindow() {
    const QString playlist = XInput::waitForWindow(music, kWaitMs);
    return !playlist.isEmpty() && XInput::activate(playlist) && XInput::key(u"alt"_s) &&
           XInput::key(u"Right Right Right Right Return"_s);
  }
  void nextByTheMediaService() { QDBusInterface(kService, kPath, kPlayer, *client_).asyncCall(u"Next"_s); }
};

struct BoxCase {
  const char* name;
  QString track;      // in the music folder; its text is beside it with ".TXT"
  bool tooLargeText;  // else "old"
  bool readOnlyText;
  // Brings a box up once the text is typed; the text window's id.
  std::function<bool(DesktopEnd&, const QString& textWindow)> showBox;
  bool boxShown = true;
  QStringList settings = {};
  QString boxTitle = kBoxTitle;
};

void PrintTo(const BoxCase& row, std::ostream* out) { *out << row.name; }

class SigtermAtABox : public DesktopEnd, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(SigtermAtABox, LeavesTheUnsavedTextInTheRecoveryFolder) {
  const BoxCase& row = GetParam();
  const QString base = row.track.chopped(4);
  const QString textName = base + u".TXT"_s;
  const QByteArray old = row.tooLargeText ? QByteArray(kCompanionTextLimit + 1, 'a') : QByteArray("old");
  const QString textPath = files.write(u"music/"_s + textName, old);
  ASSERT_TRUE(writeTone(music + u'/' + row.track, ToneSpec{.frames = 44100 * 20}));
  ASSERT_EQ(::chmod(QFile::encodeName(textPath).constData(), row.readOnlyText ? 0444 : 0644), 0);
  writeSettingsFile(kSettings + row.settings);

  const QString textWindow = startAndType(row.track, textName);
  ASSERT_FALSE(textWindow.isEmpty()) << "the text window did not take the typing";
  ASSERT_TRUE(row.showBox(*this, textWindow));
  ASSERT_EQ(!XInput::waitForWindow(row.boxTitle, row.boxShown ? kWaitMs : 0).isEmpty(), row.boxShown)
      << (row.boxShown ? "no box came up" : "a box came up");

  launched->terminate();
  EXPECT_TRUE(endsCleanly(*launched))
      << "the program did not end within " << kWaitMs << " ms, or not cleanly";
  EXPECT_EQ(readAll(textPath), old);
  const QStringList copies =
      QDir(recoveryFolder()).entryList({u"* "_s + base.left(60) + u"*.txt"_s}, QDir::Files);
  ASSERT_EQ(copies.size(), 1) << QDir(recoveryFolder()).entryList().join(u' ').toStdString();
  const QByteArray kept = readAll(recoveryFolder() + u'/' + copies[0]);
  EXPECT_EQ(kept.size(), std::min<qsizetype>(old.size(), kCompanionTextLimit) + 1);
  EXPECT_TRUE(kept.contains('x'));
}

bool waitForAnotherBox(const QString& first) {
  return pumpUntil(
      [&] {
        const QStringList boxes = XInput::windowsTitled(kBoxTitle);
        return !boxes.isEmpty() && !boxes.contains(first);
      },
      kWaitMs);
}

const BoxCase kBoxCases[] = {
    {"FileEndsQuestion", u"a.wav"_s, false, false, [](DesktopEnd& t, const QString&) { return t.fileEnd(); }},
    {"ADoubleClicksQuestion", u"a.wav"_s, false, false,
     [](DesktopEnd& t, const QString&) { return t.doubleClickALaterEntry(); }},
    {"TheMediaServicesNextQuestion", u"a.wav"_s, false, false,
     [](DesktopEnd& t, const QString&) {
       t.nextByTheMediaService();
       return true;
     }},
    {"TheTextWindowsCloseQuestion", u"a.wav"_s, false, false,
     [](DesktopEnd&, const QString& text) { return XInput::activate(text) && XInput::key(u"alt+F4"_s); }},
    {"AFailedCtrlSMessage", u"a.wav"_s, false, true,
     [](DesktopEnd&, const QString& text) { return XInput::activate(text) && XInput::key(u"ctrl+s"_s); }},
    {"AFailedSavesMessageAfterYes", u"a.wav"_s, false, true,
     [](DesktopEnd& t, const QString&) {
       if (!t.fileEnd()) return false;
       const QString question = XInput::waitForWindow(kBoxTitle, kWaitMs);
       return !question.isEmpty() && XInput::activate(question) && XInput::key(u"alt+y"_s) &&
              waitForAnotherBox(question);
     }},
    {"TheWaveDeviceChoicesInputBox",
     u"a.wav"_s,
     false,
     false,
     [](DesktopEnd& t, const QString&) { return t.clickVolumeControl(); },
     true,
     {u"VolumeUse=-2"_s}},
    {"TheModalVersionWindow",
     u"a.wav"_s,
     false,
     false,
     [](DesktopEnd& t, const QString&) { return t.openTheVersionWindow(); },
     true,
     {},
     u"SONELKAのﾊﾞｰｼﾞｮﾝ情報"_s},
    {"TheTooLargeTextsNotice", u"a.wav"_s, true, false,
     [](DesktopEnd& t, const QString&) { return t.fileEnd(); }},
    {"NoBoxButATrackNamedWith250Bytes", QString(250, u'n') + u".wav"_s, false, false,
     [](DesktopEnd&, const QString&) { return true; }, false},
};

INSTANTIATE_TEST_SUITE_P(EveryKindOfBox, SigtermAtABox, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& param) {
                           return std::string(param.param.name);
                         });

// A signal while the start-up still runs (here: its report of copies left last time)
// ends the program through its shut-down, not by the signal's default.
TEST_F(DesktopEnd, ASignalDuringTheStartUpEndsItCleanlyAndTheReportComesAgain) {
  const QString copy = files.write(u"kept.txt"_s, "words");
  const QString list =
      home.root().write(u"config/tavur/sonelka/recovered/unreported.txt"_s, (copy + u"\r\n"_s).toUtf8());
  QProcess& program = launch({});
  ASSERT_FALSE(XInput::waitForWindow(kBoxTitle, kWaitMs).isEmpty()) << "the report did not come up";
  program.terminate();
  EXPECT_TRUE(endsCleanly(program)) << "exit status " << program.exitStatus() << ", code "
                                    << program.exitCode();
  EXPECT_EQ(readAll(list), (copy + u"\r\n"_s).toUtf8())
      << "the report nobody read is kept for the next start";
}

}  // namespace
}  // namespace sonelka::testing
