#include "platform/files/ini_file.h"

#include <sys/stat.h>
#include <time.h>

#include <optional>

#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/files/text_codec.h"
#include "platform/files/text_trim.h"

namespace sonelka::platform {

namespace {

// Settings files are small; a huge file is damaged, and reading it would only stall.
constexpr qint64 kMaxIniBytes = 16 * 1024 * 1024;
// Longer than a tick of the kernel's coarse clock, which stamps file times.
constexpr qint64 kTimeGrainNs = 50'000'000;

bool sameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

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

std::optional<qsizetype> findKey(const QStringList& lines, const SectionSpan& span, QStringView key) {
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

QString valueInLines(const QStringList& lines, const QString& section, const QString& key) {
  const std::optional<SectionSpan> span = findSection(lines, trimSpacesAndTabs(section));
  if (!span) return {};
  const std::optional<qsizetype> at = findKey(lines, *span, trimSpacesAndTabs(key));
  if (!at) return {};
  return keyLine(lines[*at])->value.toString();
}

// The lines with key set, or nullopt when the write is refused.
std::optional<QStringList> linesWithValue(QStringList lines, const QString& section, const QString& key,
                                          const QString& value) {
  const QString sectionText = trimSpacesAndTabs(section).toString();
  const QString keyText = trimSpacesAndTabs(key).toString();
  if (!canWrite(sectionText, keyText, value)) return std::nullopt;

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
  return lines;
}

// What identifies the file at path as it stands now; nullopt when nothing is there.
std::optional<IniCache::Stamp> stampOf(const QString& path) {
  const std::optional<QByteArray> native = kernelPath(path);
  struct stat info;
  if (!native || ::stat(native->constData(), &info) != 0) return std::nullopt;
  return IniCache::Stamp{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino),
                         static_cast<qint64>(info.st_size),
                         static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                         static_cast<qint64>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

}  // namespace

QString iniValue(const QByteArray& file, const QString& section, const QString& key) {
  return valueInLines(decodeLines(file), section, key);
}

std::optional<QByteArray> iniWithValue(const QByteArray& file, const QString& section, const QString& key,
                                       const QString& value) {
  const std::optional<QStringList> lines = linesWithValue(decodeLines(file), section, key, value);
  if (!lines) return std::nullopt;
  return encodeLines(*lines);
}

QString iniRead(const QString& filePath, const QString& section, const QString& key) {
  const std::optional<QByteArray> bytes = readFile(filePath, kMaxIniBytes);
  return bytes ? iniValue(*bytes, section, key) : QString();
}

bool iniWrite(const QString& filePath, const QString& section, const QString& key, const QString& value) {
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

void IniCache::keep(const QString& filePath, const std::optional<Stamp>& stamp, const QStringList& lines) {
  stamp_.reset();
  // File times come from a clock that ticks every few milliseconds: a write in the tick
  // of the one cached could leave the same stamp, so a file that new is not kept.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const qint64 nowNs = static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
  if (!stamp || stamp->modifiedNs > nowNs - kTimeGrainNs) return;
  path_ = filePath;
  stamp_ = stamp;
  lines_ = lines;
}

std::optional<QStringList> IniCache::lines(const QString& filePath) {
  const std::optional<Stamp> before = stampOf(filePath);
  if (before && stamp_ && *before == *stamp_ && filePath == path_) return lines_;
  stamp_.reset();
  if (!before) return QStringList();
  const std::optional<QByteArray> bytes = readFile(filePath, kMaxIniBytes);
  if (!bytes) return std::nullopt;
  QStringList lines = decodeLines(*bytes);
  // A file changed while it was read is not kept: the stamp may belong to either.
  if (stampOf(filePath) == before) keep(filePath, before, lines);
  return lines;
}

QString IniCache::read(const QString& filePath, const QString& section, const QString& key) {
  const std::optional<QStringList> current = lines(filePath);
  return current ? valueInLines(*current, section, key) : QString();
}

bool IniCache::write(const QString& filePath, const QString& section, const QString& key,
                     const QString& value) {
  // A file that exists but cannot be read in full is left alone rather than replaced.
  const std::optional<QStringList> current = lines(filePath);
  if (!current) return false;
  const std::optional<QStringList> updated = linesWithValue(*current, section, key, value);
  stamp_.reset();
  if (!updated) return false;
  const QByteArray bytes = encodeLines(*updated);
  if (!writeFileAtomic(filePath, bytes)) return false;
  keep(filePath, stampOf(filePath), decodeLines(bytes));
  return true;
}

}  // namespace sonelka::platform
