#pragma once
#include <QList>
#include <QPointer>

#include "platform/toolkit/dialogs.h"
#include "platform/toolkit/unattended_dialogs.h"

class QDialog;

namespace sonelka::platform {

// Real boxes: QMessageBox and QInputDialog, modal to the whole program; the beep is
// QApplication::beep. Once closed for the desktop, every box is an unattended one.
class QtDialogs : public Dialogs {
 public:
  MsgAnswer messageBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) override;
  QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
  void beep() override;
  void closeForDesktop() override;
  bool boxOpen() const override { return !open_.isEmpty(); }

 private:
  struct OpenBox {
    QPointer<QDialog> box;
    int defaultResult;
  };
  // The box's own loop, known while it runs so the desktop can end it with defaultResult.
  int run(QDialog& box, int defaultResult);

  QList<OpenBox> open_;
  bool closed_ = false;
  UnattendedDialogs unattended_;
};

}  // namespace sonelka::platform
