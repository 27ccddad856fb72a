// Every test executable runs under a QApplication on the offscreen platform, so window
// tests use real widgets without a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
QtMessageHandler defaultHandler = nullptr;

// The offscreen platform warns about every window it cannot size-hint; that says
// nothing about the program.
void quietOffscreenNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QStringLiteral("propagateSizeHints"))) return;
  defaultHandler(type, context, message);
}
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt makes /tmp/runtime-root when there is no runtime folder; keep tests to their own.
  QTemporaryDir runtimeFolder;
  if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
  defaultHandler = qInstallMessageHandler(quietOffscreenNoise);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
