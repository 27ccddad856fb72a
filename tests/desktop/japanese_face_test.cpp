// The whole program started on a machine whose fonts are given: without a face that draws
// Japanese it says so once on the standard error output.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "support/pump.h"
#include "support/temp_env.h"

namespace sonelka::testing {
namespace {

using namespace Qt::StringLiterals;

const QString kNoJapaneseFace =
    u"sonelka: 日本語のフォントがないため、日本語の文字が四角で表示されます。"
    "fonts-ipafont-gothic などの日本語フォントを入れてください。\n"_s;
const QString kLatinFace = u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"_s;
const QString kJapaneseFace = u"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"_s;

// What the program prints on the standard error output when it starts with only faces
// installed, and is then ended by the desktop.
QString errorOutputWithFaces(const QStringList& faces) {
  TempFolder machine;
  const QString fonts = machine.makeFolder(u"fonts"_s);
  for (const QString& face : faces) {
    if (!QFile::link(face, fonts + u'/' + QFileInfo(face).fileName())) return u"no link to "_s + face;
  }
  machine.write(u"fonts.conf"_s,
                (u"<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                 "<fontconfig><dir>"_s +
                 fonts + u"</dir><cachedir>"_s + machine.file(u"cache"_s) + u"</cachedir></fontconfig>\n"_s)
                    .toUtf8());
  const QString runtime = machine.makeFolder(u"runtime"_s);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString music = machine.makeFolder(u"music"_s);
  machine.write(u"config/tavur/sonelka/SONELKA.INI"_s,
                (u"[OPTIONS]\r\nDirectry="_s + music + u"\r\n"_s).toUtf8());

  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(u"FONTCONFIG_FILE"_s, machine.file(u"fonts.conf"_s));
  environment.insert(u"XDG_CONFIG_HOME"_s, machine.file(u"config"_s));
  environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
  environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
  environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(SONELKA_EXECUTABLE), {});
  // Its lock in the runtime folder: the start has gone past the point where it looks.
  if (!pumpUntil([&] { return !QDir(runtime).isEmpty(); }, 20000)) return u"the program did not start"_s;
  program.terminate();
  if (!program.waitForFinished(20000) || program.exitStatus() != QProcess::NormalExit)
    return u"the program did not end"_s;
  return QString::fromUtf8(program.readAllStandardError());
}

TEST(JapaneseFace, AStartWithoutOneSaysSoOnce) {
  ASSERT_TRUE(QFile::exists(kLatinFace));
  ASSERT_TRUE(QFile::exists(kJapaneseFace));
  const struct {
    const char* name;
    QStringList faces;
    int said;
  } cases[] = {
      {"only a Latin face", {kLatinFace}, 1},
      {"a Japanese face beside it", {kLatinFace, kJapaneseFace}, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const QString output = errorOutputWithFaces(row.faces);
    EXPECT_EQ(output.count(kNoJapaneseFace), row.said) << output.toStdString();
  }
}

}  // namespace
}  // namespace sonelka::testing
