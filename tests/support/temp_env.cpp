/*
 * Gives tests their own files and environment. Relative names are resolved against the temporary
 * folder by TempFolder::file, and TempConfigHome builds its paths on that. Both environment
 * classes save a variable with remember before changing it and restore it with putBack.
 */
#include "support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace sonelka::testing {

TempFolder::TempFolder() { EXPECT_TRUE(dir_.isValid()); }

QString TempFolder::file(const QString& relative) const { return dir_.path() + u'/' + relative; }

QString TempFolder::write(const QString& relative, const QByteArray& bytes) const {
  const QString full = file(relative);
  // Creates the folders above the file first, because QFile::open does not create them.
  QDir().mkpath(QFileInfo(full).path());
  QFile f(full);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << full.toStdString();
  f.write(bytes);
  return full;
}

QString TempFolder::makeFolder(const QString& relative) const {
  const QString full = file(relative);
  QDir().mkpath(full);
  return full;
}

// The flag is needed because qgetenv returns an empty array both for an unset variable and for an
// empty one; putBack unsets the first and restores the second.
static void remember(const char* name, QByteArray& old, bool& had) {
  had = qEnvironmentVariableIsSet(name);
  old = qgetenv(name);
}

static void putBack(const char* name, const QByteArray& old, bool had) {
  if (had) {
    qputenv(name, old);
  } else {
    qunsetenv(name);
  }
}

TempConfigHome::TempConfigHome() {
  remember("XDG_CONFIG_HOME", oldConfig_, hadConfig_);
  remember("TEMP", oldTemp_, hadTemp_);
  root_.makeFolder(QStringLiteral("config"));
  root_.makeFolder(QStringLiteral("temp"));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
  qputenv("TEMP", QFile::encodeName(temp()));
}

// Runs before root_ is destroyed, so the variables are restored while the folder still exists.
TempConfigHome::~TempConfigHome() {
  putBack("XDG_CONFIG_HOME", oldConfig_, hadConfig_);
  putBack("TEMP", oldTemp_, hadTemp_);
}

// Only the pointer to the name is kept and the destructor uses it again, so the string must
// outlive this object, as a literal does.
TempEnvVar::TempEnvVar(const char* name, const QByteArray& value) : name_(name) {
  remember(name, old_, had_);
  qputenv(name, value);
}

TempEnvVar::~TempEnvVar() { putBack(name_, old_, had_); }

QString TempConfigHome::configHome() const { return root_.file(QStringLiteral("config")); }
QString TempConfigHome::dataFolder() const { return configHome() + QStringLiteral("/tavur/sonelka"); }
QString TempConfigHome::settingsFile() const { return dataFolder() + QStringLiteral("/SONELKA.INI"); }
QString TempConfigHome::temp() const { return root_.file(QStringLiteral("temp")); }

QByteArray readAll(const QString& path) {
  QFile f(path);
  // A file that cannot be opened gives the same empty result as an empty file.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace sonelka::testing
