// The options dialog under a window manager that follows the hints a window gives: a
// dialog of the player window that cannot be minimised or maximised and has no place in
// the task bar, each time it is shown.
#include <QProcess>
#include <string>
#include <type_traits>

#include "desktop/whole_program.h"
#include "support/x_input.h"

namespace sonelka::testing {
namespace {

using namespace Qt::StringLiterals;

// What xprop reads of one property of window: its values after the "=" or "#", each
// trimmed; empty when the window does not have it.
QStringList propertyValues(const QString& window, const QString& property) {
  QProcess xprop;
  xprop.start(u"xprop"_s, {u"-id"_s, window, property});
  xprop.waitForFinished(kWaitMs);
  const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
  const qsizetype start = line.indexOf(line.contains(u'=') ? u'=' : u'#');
  if (start < 0) return {};
  QStringList values = line.mid(start + 1).split(u',', Qt::SkipEmptyParts);
  for (QString& value : values) value = value.trimmed();
  return values;
}

// An X id as xprop writes it (hexadecimal) in decimal, as XInput names windows.
QString decimalId(const QString& hex) { return QString::number(hex.toULongLong(nullptr, 16)); }

// openbox offers to minimise every window whatever it asks for; xfwm4 follows what the
// window asks, but leaves a dialog of another window out of the task bar by itself.
template <WindowManager kWindowManager>
struct Under : std::integral_constant<WindowManager, kWindowManager> {};

template <class Manager>
class DialogWindow : public WholeProgram {
 protected:
  static void SetUpTestSuite() { startServers(Manager::value); }

  // "Option" is the menu bar's fourth item; Alt alone puts the keyboard on the menu bar.
  QString openTheOptionsDialog() {
    const QString playlist = XInput::waitForWindow(music, kWaitMs);
    if (playlist.isEmpty() || !XInput::activate(playlist) || !XInput::key(u"alt"_s) ||
        !XInput::key(u"Right Right Right Return"_s))
      return {};
    return XInput::waitForWindow(u"Option"_s, kWaitMs);
  }
};

using WindowManagers = ::testing::Types<Under<WindowManager::Openbox>, Under<WindowManager::Xfwm>>;
struct WindowManagerName {
  template <class Manager>
  static std::string GetName(int) {
    return Manager::value == WindowManager::Openbox ? "Openbox" : "Xfwm";
  }
};
TYPED_TEST_SUITE(DialogWindow, WindowManagers, WindowManagerName);

TYPED_TEST(DialogWindow, TheOptionsDialogBelongsToThePlayerWithoutMinimiseMaximiseOrTaskBarEntry) {
  QProcess& program = this->launch({});
  ASSERT_TRUE(this->waitForPlayer());
  // The player window's caption is the track it holds: the music folder's first.
  const QString player = XInput::waitForWindow(u"a.wav"_s, kWaitMs);
  ASSERT_FALSE(player.isEmpty()) << "the player window did not show";
  for (const char* showing : {"first shown", "shown again after OK"}) {
    SCOPED_TRACE(showing);
    const QString dialog = this->openTheOptionsDialog();
    ASSERT_FALSE(dialog.isEmpty()) << "the options dialog did not show";
    QStringList allowed;
    // The window manager publishes what it allows once it has taken the window on.
    ASSERT_TRUE(
        pumpUntil([&] { return !(allowed = propertyValues(dialog, u"_NET_WM_ALLOWED_ACTIONS"_s)).isEmpty(); },
                  kWaitMs));
    EXPECT_TRUE(allowed.contains(u"_NET_WM_ACTION_CLOSE"_s)) << allowed.join(u' ').toStdString();
    if (TypeParam::value == WindowManager::Xfwm) {
      for (const QString& action : {u"_NET_WM_ACTION_MINIMIZE"_s, u"_NET_WM_ACTION_MAXIMIZE_HORZ"_s,
                                    u"_NET_WM_ACTION_MAXIMIZE_VERT"_s})
        EXPECT_FALSE(allowed.contains(action)) << action.toStdString();
    }
    EXPECT_TRUE(propertyValues(dialog, u"_NET_WM_STATE"_s).contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s));
    EXPECT_TRUE(propertyValues(dialog, u"_NET_WM_WINDOW_TYPE"_s).contains(u"_NET_WM_WINDOW_TYPE_DIALOG"_s));
    const QStringList owner = propertyValues(dialog, u"WM_TRANSIENT_FOR"_s);
    ASSERT_EQ(owner.size(), 1);
    EXPECT_EQ(decimalId(owner[0]), player) << "owned by " << owner[0].toStdString();

    // Enter presses OK, which hides the dialog.
    ASSERT_TRUE(XInput::activate(dialog));
    ASSERT_TRUE(XInput::key(u"Return"_s));
    ASSERT_TRUE(pumpUntil([] { return XInput::windowsTitled(u"Option"_s).isEmpty(); }, kWaitMs));
  }
  this->callPlayer(u"org.mpris.MediaPlayer2"_s, u"Quit"_s);
  EXPECT_TRUE(this->endsCleanly(program));
}

}  // namespace
}  // namespace sonelka::testing
