/*
 * Reads and writes one INI value at a time, through the caller's cache or directly on the file.
 * Only reading limits the length; a failed write is reported to the user here.
 */
#include "program/settings.h"

#include "platform/files/ini_file.h"
#include "platform/files/text_codec.h"
#include "platform/files/text_trim.h"
#include "platform/toolkit/dialogs.h"

namespace sonelka {

namespace {
// The classic profile buffer held 255 bytes with its terminator.
constexpr int kMaxValueBytes = 254;
}  // namespace

QString ReadSetting(const QString& section, const QString& key, const QString& filePath,
                    platform::IniCache* cache) {
  const QString value =
      cache ? cache->read(filePath, section, key) : platform::iniRead(filePath, section, key);
  // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each make 300
  // bytes and are cut.
  const QByteArray cut = platform::truncateUtf8(value.toUtf8(), kMaxValueBytes);
  QString text = QString::fromUtf8(cut);
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  if (nul >= 0) text.truncate(nul);
  // Trimming comes last, so spaces left at the end by either cut go too.
  return platform::trimSpaces(text).toString();
}

bool WriteSetting(platform::Dialogs& dialogs, const QString& section, const QString& key,
                  const QString& value, const QString& filePath, platform::IniCache* cache) {
  // The INI calls give true on success, the reverse of this function's own result.
  if (cache ? cache->write(filePath, section, key, value) : platform::iniWrite(filePath, section, key, value))
    return false;
  dialogs.messageBox(QStringLiteral("WritePrivateProfileString (Lib=Kernel) ERROR  ") + filePath +
                     QStringLiteral(" [") + section + QStringLiteral("] ") + key + u'=' + value);
  return true;
}

}  // namespace sonelka
