#pragma once
// The companion text window Txtlist. Closing it only hides it.

#include "platform/toolkit/form.h"

class QPlainTextEdit;

namespace sonelka {

class Program;

class TextWindow : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("Txtlist"); }
  explicit TextWindow(Program& program);

  QPlainTextEdit* text1;

  // The option font on text1. An empty name keeps the family; a size that is not a
  // usable whole number of points keeps the size.
  void applyTextFont(const QString& name, const QString& sizeText);

 protected:
  void Form_Unload(bool& cancel) override;

 private:
  Program& program_;
};

}  // namespace sonelka
