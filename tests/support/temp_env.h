#pragma once
// A temporary folder that is removed with everything in it when the test ends, and a
// temporary XDG_CONFIG_HOME (and TEMP) inside it for the whole program.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace sonelka::testing {

class TempFolder {
 public:
  TempFolder();
  QString path() const { return dir_.path(); }
  // path() + "/" + relative
  QString file(const QString& relative) const;
  // Writes bytes to relative, creating folders on the way; returns the full path.
  QString write(const QString& relative, const QByteArray& bytes) const;
  QString makeFolder(const QString& relative) const;

 private:
  QTemporaryDir dir_;
};

// Points XDG_CONFIG_HOME and TEMP into a fresh temporary folder for its lifetime and
// puts the old values back afterwards.
class TempConfigHome {
 public:
  TempConfigHome();
  ~TempConfigHome();
  QString configHome() const;
  QString dataFolder() const;  // configHome/tavur/sonelka
  QString settingsFile() const;
  QString temp() const;
  const TempFolder& root() const { return root_; }

 private:
  TempFolder root_;
  QByteArray oldConfig_, oldTemp_;
  bool hadConfig_ = false, hadTemp_ = false;
};

// Sets an environment variable for its lifetime and puts the old value back afterwards.
class TempEnvVar {
 public:
  TempEnvVar(const char* name, const QByteArray& value);
  ~TempEnvVar();
  TempEnvVar(const TempEnvVar&) = delete;
  TempEnvVar& operator=(const TempEnvVar&) = delete;

 private:
  const char* name_;
  QByteArray old_;
  bool had_ = false;
};

QByteArray readAll(const QString& path);

}  // namespace sonelka::testing
