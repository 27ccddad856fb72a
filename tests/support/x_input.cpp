#include "support/x_input.h"

#include <QProcess>

#include "support/pump.h"

namespace sonelka::testing {

namespace {

bool runTool(const QString& tool, const QStringList& arguments, QString* output) {
  QProcess process;
  process.start(tool, arguments);
  const bool ran = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
                   process.exitCode() == 0;
  if (output != nullptr) *output = QString::fromUtf8(process.readAllStandardOutput());
  return ran;
}

// The windows the window manager manages, in decimal as xdotool gives them.
QStringList managedWindows() {
  QString list;
  runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")}, &list);
  QStringList windows;
  for (const QString& id : list.section(u'#', 1).split(u',', Qt::SkipEmptyParts)) {
    bool isNumber = false;
    const qulonglong number = id.trimmed().toULongLong(&isNumber, 0);
    if (isNumber) windows << QString::number(number);
  }
  return windows;
}

}  // namespace

bool XInput::run(const QStringList& arguments, QString* output) {
  return runTool(QStringLiteral("xdotool"), arguments, output);
}

QStringList XInput::windowsTitled(const QString& title) {
  // By _NET_WM_NAME, the UTF-8 title window managers show, not by xdotool's --name: that
  // reads WM_NAME through the locale, and a program started in the C locale writes its
  // Japanese titles there as bytes nobody can decode.
  QString visible;
  // Exits with 1 when nothing matches, which is an answer too.
  run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QString()},
      &visible);
  const QStringList shown = visible.split(u'\n', Qt::SkipEmptyParts);
  QStringList found;
  for (const QString& window : managedWindows())
    if (shown.contains(window) && titleOf(window) == title) found << window;
  return found;
}

QString XInput::titleOf(const QString& window) {
  QString title;
  // _NET_WM_NAME's bytes as they are, whatever the locale.
  if (!run({QStringLiteral("getwindowname"), window}, &title)) return {};
  return title.chopped(title.endsWith(u'\n') ? 1 : 0);
}

QString XInput::waitForWindow(const QString& title, int ms) {
  QStringList found;
  pumpUntil([&] { return !(found = windowsTitled(title)).isEmpty(); }, ms);
  // value(0) yields an empty string for an empty list, where an index would be out of range.
  return found.value(0);
}

QString XInput::waitForWindowOf(qint64 pid, int ms) {
  QString found;
  pumpUntil(
      [&] {
        run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(pid)},
            &found);
        return !found.isEmpty();
      },
      ms);
  return found.section(u'\n', 0, 0);
}

bool XInput::activate(const QString& window) {
  return run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
}

bool XInput::type(const QString& text) {
  return run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
}

bool XInput::key(const QString& keys) {
  // Each chord must be an argument of its own: "ctrl+a Delete" becomes two.
  return run(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} +
             keys.split(u' ', Qt::SkipEmptyParts));
}

bool XInput::click(const QString& window, int x, int y) {
  return run({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
              QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

bool XInput::doubleClick(const QString& window, int x, int y) {
  return run({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
              QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
              QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

}  // namespace sonelka::testing
