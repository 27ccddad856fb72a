#include "platform/ini_file.h"

#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "platform/text_trim.h"

#include <optional>

namespace sonelka::platform {

namespace {

// Settings files are small; a huge file is damaged, and reading it would only stall.
constexpr qint64 kMaxIniBytes = 16 * 1024 * 1024;

bool sameName(QStringView a, QStringView b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<QStringView> sectionName(QStringView line) {
  const QStringView trimmed = trimSpacesAndTabs(line);
  if (!trimmed.startsWith(u'[')) return std::nullopt;
  const qsizetype close = trimmed.indexOf(u']');
  if (close < 0) return std::nullopt;
  return trimSpacesAndTabs(trimmed.sliced(1, close - 1));
}

struct KeyLine {
  QStringView key;
  QStringView value;
  qsizetype equalsAt;
};

std::optional<KeyLine> keyLine(QStringView line) {
  const qsizetype equals = line.indexOf(u'=');
  if (equals < 0) return std::nullopt;
  return KeyLine{trimSpacesAndTabs(line.first(equals)), trimSpacesAndTabs(line.sliced(equals + 1)), equals};
}

// Where a section's lines lie: its header and the first line after its body.
struct SectionSpan {
  qsizetype header = -1;
  qsizetype end = -1;
};

std::optional<SectionSpan> findSection(const QStringList& lines, QStringView section) {
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const std::optional<QStringView> name = sectionName(lines[i]);
    if (!name || !sameName(*name, section)) continue;
    SectionSpan span{i, i + 1};
    while (span.end < lines.size() && !sectionName(lines[span.end])) ++span.end;
    return span;
  }
  return std::nullopt;
}

std::optional<qsizetype> findKey(const QStringList& lines, const SectionSpan& span,
                                 QStringView key) {
  for (qsizetype i = span.header + 1; i < span.end; ++i) {
    const std::optional<KeyLine> entry = keyLine(lines[i]);
    if (entry && sameName(entry->key, key)) return i;
  }
  return std::nullopt;
}

// Where a new key goes: after the section's last non-blank line, so blank lines that
// separate it from the next section stay below it.
qsizetype insertionPoint(const QStringList& lines, const SectionSpan& span) {
  qsizetype at = span.end;
  while (at > span.header + 1 && trimSpacesAndTabs(lines[at - 1]).isEmpty()) --at;
  return at;
}

// Names and values that would change the file's structure once written.
bool canWrite(const QString& section, const QString& key, const QString& value) {
  if (section.isEmpty() || key.isEmpty()) return false;
  // CR and LF would start a line of their own; NUL cuts a value short for readers.
  if (!fitsOnOneLine(section) || !fitsOnOneLine(key) || !fitsOnOneLine(value)) return false;
  // A key beginning with "[" could read back as a section header.
  return !section.contains(u']') && !key.contains(u'=') && !key.startsWith(u'[');
}

}  // namespace

QString iniValue(const QByteArray& file, const QString& section, const QString& key) {
  const QStringList lines = decodeLines(file);
  const std::optional<SectionSpan> span = findSection(lines, trimSpacesAndTabs(section));
  if (!span) return {};
  const std::optional<qsizetype> at = findKey(lines, *span, trimSpacesAndTabs(key));
  if (!at) return {};
  return keyLine(lines[*at])->value.toString();
}

std::optional<QByteArray> iniWithValue(const QByteArray& file, const QString& section, const QString& key,
                                       const QString& value) {
  const QString sectionText = trimSpacesAndTabs(section).toString();
  const QString keyText = trimSpacesAndTabs(key).toString();
  if (!canWrite(sectionText, keyText, value)) return std::nullopt;

  QStringList lines = decodeLines(file);
  const std::optional<SectionSpan> span = findSection(lines, sectionText);
  if (!span) {
    lines << u'[' + sectionText + u']' << keyText + u'=' + value;
  } else if (const std::optional<qsizetype> at = findKey(lines, *span, keyText)) {
    // The line keeps its own spelling of the key.
    QString& line = lines[*at];
    line = line.left(keyLine(line)->equalsAt + 1) + value;
  } else {
    lines.insert(insertionPoint(lines, *span), keyText + u'=' + value);
  }
  return encodeLines(lines);
}

QString iniRead(const QString& filePath, const QString& section, const QString& key) {
  const std::optional<QByteArray> bytes = readFile(filePath, kMaxIniBytes);
  return bytes ? iniValue(*bytes, section, key) : QString();
}

bool iniWrite(const QString& filePath, const QString& section, const QString& key,
              const QString& value) {
  QByteArray current;
  if (pathExists(filePath)) {
    // A file that exists but cannot be read in full is left alone rather than replaced.
    const std::optional<QByteArray> bytes = readFile(filePath, kMaxIniBytes);
    if (!bytes) return false;
    current = *bytes;
  }
  const std::optional<QByteArray> updated = iniWithValue(current, section, key, value);
  return updated && writeFileAtomic(filePath, *updated);
}

}  // namespace sonelka::platform
