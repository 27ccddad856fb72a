#pragma once
// The loaded windows, in load order, each with its name and visible flag. Windows are
// compared by name without regard to case. UI thread only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace sonelka::platform {

class Form;

class FormRegistry : public QObject {
  Q_OBJECT
 public:
  FormRegistry() = default;
  ~FormRegistry() override;

  // Registers a newly constructed window and runs its load step. Takes ownership.
  void load(Form* form);

  Form* find(const QString& name) const;  // nullptr when not loaded
  bool isLoaded(const QString& name) const;
  bool isVisible(const QString& name) const;
  const QList<Form*>& loaded() const { return forms_; }

  // Ends the program: every window goes away without its unload step.
  void endProgram();
  bool ending() const { return ending_; }

 signals:
  void programEnded();

 private:
  friend class Form;
  void forget(Form* form);
  // Removed from the registry and deleted later; deleted at once if still alive when
  // the registry goes.
  void dropLater(Form* form);

  QList<Form*> forms_;
  QList<QPointer<Form>> dropped_;
  bool ending_ = false;
};

}  // namespace sonelka::platform
