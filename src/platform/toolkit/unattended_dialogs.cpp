/*
 * Answers boxes at once without a window: a message is written to stderr as "title: text" in the
 * local encoding.
 */
#include "platform/toolkit/unattended_dialogs.h"

#include <cstdio>

#include "platform/files/program_facts.h"

namespace sonelka::platform {

MsgAnswer UnattendedDialogs::messageBox(const QString& text, MsgButtons buttons, MsgIcon,
                                        const QString& title) {
  const QString line = (title.isEmpty() ? programTitle() : title) + QStringLiteral(": ") + text + u'\n';
  std::fputs(line.toLocal8Bit().constData(), stderr);
  return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
}

// The null string matches what QtDialogs::inputBox returns for a cancelled box.
QString UnattendedDialogs::inputBox(const QString&, const QString&, const QString&) { return {}; }

}  // namespace sonelka::platform
