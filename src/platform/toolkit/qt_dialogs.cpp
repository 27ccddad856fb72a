/*
 * Shows message and input boxes in modal loops of their own and lets the desktop end them from
 * outside. Both box methods go through run(), which keeps the box in open_ while exec() blocks.
 * closeForDesktop() ends the listed boxes with their default results and sets closed_, which is
 * not reset: later box calls go to unattended_.
 */
#include "platform/toolkit/qt_dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include "platform/files/program_facts.h"

namespace sonelka::platform {

namespace {
QMessageBox::Icon toQtIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Warning:
      return QMessageBox::Warning;
    case MsgIcon::Critical:
      return QMessageBox::Critical;
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::Question:
      return QMessageBox::Question;
    case MsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// The program's texts end their lines with CR LF; Qt would draw each CR as a blank.
QString shownText(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
}  // namespace

MsgAnswer QtDialogs::messageBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) {
  if (closed_) return unattended_.messageBox(text, buttons, icon, title);
  QMessageBox box(toQtIcon(icon), title.isEmpty() ? programTitle() : title, shownText(text));
  if (buttons == MsgButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Enter gives No, the same answer run() gets when the desktop ends the box.
    box.setDefaultButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  const int result = run(box, buttons == MsgButtons::YesNo ? QMessageBox::No : QMessageBox::Ok);
  if (buttons == MsgButtons::YesNo) return result == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
  return MsgAnswer::Ok;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
  if (closed_) return unattended_.inputBox(prompt, title, defaultText);
  QInputDialog box;
  box.setWindowTitle(title.isEmpty() ? programTitle() : title);
  box.setLabelText(shownText(prompt));
  box.setTextValue(defaultText);
  // A cancelled box gives a null string, so isEmpty() cannot tell it from OK on an emptied field.
  return run(box, QDialog::Rejected) == QDialog::Accepted ? box.textValue() : QString();
}

int QtDialogs::run(QDialog& box, int defaultResult) {
  open_.append(OpenBox{&box, defaultResult});
  const int result = box.exec();
  open_.removeIf([&](const OpenBox& open) { return open.box == &box; });
  return result;
}

void QtDialogs::closeForDesktop() {
  // Set before the loops end: code that resumes after a box and asks again gets an unattended
  // answer, not a new window.
  closed_ = true;
  // done() only tells a loop to end; exec() returns after this call has unwound, so run() does not
  // shrink open_ during the walk.
  for (const OpenBox& open : open_)
    if (open.box) open.box->done(open.defaultResult);
}

void QtDialogs::beep() { QApplication::beep(); }

}  // namespace sonelka::platform
