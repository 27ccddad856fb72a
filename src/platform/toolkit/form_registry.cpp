/*
 * Keeps the loaded windows and settles when each is destroyed. load lists a window before its load
 * step, so lookups during that step find it. dropLater unlists a window at once but leaves its
 * deletion to the event loop; the destructor deletes whatever is still alive.
 */
#include "platform/toolkit/form_registry.h"

#include "platform/toolkit/form.h"

namespace sonelka::platform {

FormRegistry::~FormRegistry() {
  ending_ = true;
  while (!forms_.isEmpty()) delete forms_.takeLast();
  for (const QPointer<Form>& form : dropped_) delete form.data();
}

void FormRegistry::load(Form* form) {
  forms_.append(form);
  form->runLoad();
}

Form* FormRegistry::find(const QString& name) const {
  const QString upper = name.toUpper();
  for (Form* form : forms_) {
    if (form->formName().toUpper() == upper) return form;
  }
  return nullptr;
}

bool FormRegistry::isLoaded(const QString& name) const { return find(name) != nullptr; }

bool FormRegistry::isVisible(const QString& name) const {
  const QString upper = name.toUpper();
  for (Form* form : forms_) {
    if (form->formName().toUpper() == upper && form->isVisible()) return true;
  }
  return false;
}

void FormRegistry::endProgram() {
  if (ending_) return;
  ending_ = true;
  // Each dropLater shortens forms_, so the loop ends.
  while (!forms_.isEmpty()) {
    dropLater(forms_.last());
  }
  emit programEnded();
}

void FormRegistry::forget(Form* form) { forms_.removeOne(form); }

void FormRegistry::dropLater(Form* form) {
  forget(form);
  form->hide();
  // Drops pointers gone null with their window, so the list stays short.
  dropped_.removeIf([](const QPointer<Form>& p) { return p.isNull(); });
  dropped_.append(form);
  form->deleteLater();
}

}  // namespace sonelka::platform
