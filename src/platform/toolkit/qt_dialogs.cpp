#include "platform/toolkit/qt_dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include "platform/program_facts.h"

namespace sonelka::platform {

namespace {
QMessageBox::Icon toQtIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

// The program's texts end their lines with CR LF; Qt would draw each CR as a blank.
QString shownText(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
}  // namespace

MsgAnswer QtDialogs::messageBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                                const QString& title) {
  QMessageBox box(toQtIcon(icon), title.isEmpty() ? programTitle() : title, shownText(text));
  if (buttons == MsgButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  const int result = box.exec();
  if (buttons == MsgButtons::YesNo) return result == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
  return MsgAnswer::Ok;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title,
                            const QString& defaultText) {
  bool ok = false;
  const QString text = QInputDialog::getText(nullptr, title.isEmpty() ? programTitle() : title,
                                             shownText(prompt), QLineEdit::Normal, defaultText, &ok);
  return ok ? text : QString();
}

void QtDialogs::beep() { QApplication::beep(); }

}  // namespace sonelka::platform
