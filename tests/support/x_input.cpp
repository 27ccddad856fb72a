#include "support/x_input.h"

#include <QProcess>
#include <QRegularExpression>

#include "support/pump.h"

namespace sonelka::testing {

bool XInput::run(const QStringList& arguments, QString* output) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), arguments);
  const bool ran = xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit &&
                   xdotool.exitCode() == 0;
  if (output != nullptr) *output = QString::fromUtf8(xdotool.readAllStandardOutput());
  return ran;
}

QStringList XInput::windowsTitled(const QString& title) {
  QString found;
  // Exits with 1 when nothing matches, which is an answer too.
  run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
       u'^' + QRegularExpression::escape(title) + u'$'},
      &found);
  return found.split(u'\n', Qt::SkipEmptyParts);
}

QString XInput::waitForWindow(const QString& title, int ms) {
  QStringList found;
  pumpUntil([&] { return !(found = windowsTitled(title)).isEmpty(); }, ms);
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
