#include "app/migration.h"

#include <QStringList>

#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/files/owned_tree.h"
#include "platform/files/process.h"
#include "program/program.h"
#include "program/setting_keys.h"

namespace sonelka {

namespace {

// One old entry's move: the copy, and the removal only when the copy succeeded, so a
// failed copy never costs the user their data.
QString fileMoveLine(const QString& from, const QString& to) {
  const QString source = platform::shellQuote(from);
  return QStringLiteral("cp -p -- ") + source + u' ' + platform::shellQuote(to) +
         QStringLiteral(" && rm -f -- ") + source;
}

QString folderMoveLine(const QString& from, const QString& to) {
  const QString source = platform::shellQuote(from);
  const QString target = platform::shellQuote(to);
  // Like a recursive copy into a folder created on demand, dot files included.
  return QStringLiteral("if [ -d ") + source + QStringLiteral(" ]; then mkdir -p -- ") + target +
         QStringLiteral(" && cp -R -p -- ") + platform::shellQuote(from + QStringLiteral("/.")) + u' ' +
         target + QStringLiteral(" && rm -R -f -- ") + source + QStringLiteral("; else cp -p -- ") + source +
         u' ' + target + QStringLiteral(" && rm -f -- ") + source + QStringLiteral("; fi");
}

}  // namespace

void MigrateOldData(Program& program) {
  const QString oldFolder = platform::withTrailingSlash(program.ProgramFolder);
  const QString oldSettings = oldFolder + keys::kSettingsFileName;
  const QString oldHistory = oldFolder + keys::kHistoryFileName;
  const QString oldCache = oldFolder + keys::kListCacheFolderName;
  if (!platform::isFile(oldSettings) && !platform::isFile(oldHistory) && !platform::pathExists(oldCache)) {
    return;
  }
  const QString question = QStringLiteral(
      "旧バージョンの\r\nオプション、演奏フォルダ履歴、音量履歴\r\n"
      "が存在します。新しいバージョンに移行しますか？");
  if (program.dialogs().messageBox(question, platform::MsgButtons::YesNo) != platform::MsgAnswer::Yes) {
    return;
  }

  const QString newFolder = platform::withTrailingSlash(program.DataFolder);
  QStringList lines{QStringLiteral("#!/bin/sh")};
  if (platform::isFile(oldSettings)) {
    lines << fileMoveLine(oldSettings, newFolder + keys::kSettingsFileName);
  }
  if (platform::isFile(oldHistory)) {
    lines << fileMoveLine(oldHistory, newFolder + keys::kHistoryFileName);
  }
  if (platform::pathExists(oldCache)) {
    lines << folderMoveLine(oldCache, newFolder + keys::kListCacheFolderName);
  }
  lines << QStringLiteral("exit 0");

  const QString temp = platform::tempFolder();
  const QString script = platform::withTrailingSlash(temp) + QStringLiteral("$SONELKA.sh");
  // LF line ends: a CR would become part of the last word of every command.
  // The paths' own bytes, so a folder whose name is no UTF-8 is still the one copied.
  const QByteArray text = platform::encodePath(lines.join(u'\n') + u'\n');
  // TEMP is often shared: a link someone left at the script's name is not followed.
  if (!platform::OwnedTree(temp).writeFile(script, text)) return;
  const auto& run = program.services().runScript;
  if (run) {
    run(script);
  } else {
    platform::runShellScript(script);
  }
  platform::deleteFile(script);
}

}  // namespace sonelka
