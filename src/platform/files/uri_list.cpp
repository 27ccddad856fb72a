/*
 * Converts between file: URIs and the file system's bytes. Reading splits a list into lines, cuts
 * each URI down to its escaped path, then decodes the escapes; writing escapes the path's bytes
 * one at a time. Cutting comes before decoding, so an escaped "?" or "#" stays part of the name.
 * Paths stay bytes until droppedFilePaths turns them into QString.
 */
#include "platform/files/uri_list.h"

#include <QMimeData>
#include <QSysInfo>

#include "platform/files/native_path.h"

namespace sonelka::platform {

namespace {

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// A "%" not followed by two hex digits stays as it is.
QByteArray percentDecoded(QByteArrayView text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a "%4" at the very end is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // "%E3" gives 14 * 16 + 3 = 227, one byte of what may be a longer character.
        bytes.append(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.append(text[i]);
  }
  return bytes;
}

bool isThisMachine(QByteArrayView host) {
  if (host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
  return QString::fromUtf8(host).compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// The path of one file: URI, still escaped; empty for other URIs.
QByteArrayView escapedLocalPath(QByteArrayView uri) {
  constexpr QByteArrayView scheme = "file:";
  if (uri.size() < scheme.size() || uri.first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
    return {};
  QByteArrayView rest = uri.sliced(scheme.size());
  if (rest.startsWith("//")) {
    rest = rest.sliced(2);
    const qsizetype slash = rest.indexOf('/');
    if (slash < 0 || !isThisMachine(rest.first(slash))) return {};
    rest = rest.sliced(slash);
  }
  if (!rest.startsWith('/')) return {};
  const qsizetype end = [&] {
    for (qsizetype i = 0; i < rest.size(); ++i) {
      if (rest[i] == '?' || rest[i] == '#') return i;
    }
    return rest.size();
  }();
  return rest.first(end);
}

// What a URI path keeps as it is: the unreserved characters, the sub-delimiters, ":", "@"
// and "/"; "%", "?" and "#" would change what the URI says.
bool keptInUriPath(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return QByteArrayView("-._~!$&'()*+,;=:@/").contains(c);
}

}  // namespace

QList<QByteArray> localPathsOfUriList(QByteArrayView uriList) {
  QList<QByteArray> paths;
  const QByteArray text = uriList.toByteArray();
  for (const QByteArray& raw : text.split('\n')) {
    // Splitting at LF leaves the CR of a CR LF on the line; trimming removes it.
    const QByteArray line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QByteArrayView escaped = escapedLocalPath(line);
    if (escaped.isEmpty()) continue;
    const QByteArray path = percentDecoded(escaped);
    // Checked after decoding, because "%00" only becomes a NUL there.
    if (!path.contains('\0')) paths.append(path);
  }
  return paths;
}

QStringList droppedFilePaths(const QMimeData& data) {
  QStringList paths;
  if (!data.hasFormat(QString::fromLatin1(kUriListFormat))) return paths;
  for (const QByteArray& path : localPathsOfUriList(data.data(QString::fromLatin1(kUriListFormat)))) {
    paths << decodePath(path);
  }
  return paths;
}

QString fileUri(const QString& path) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  QString uri = QStringLiteral("file://");
  for (const char c : encodePath(path)) {
    if (keptInUriPath(c)) {
      uri += QLatin1Char(c);
      continue;
    }
    // Unsigned, so that bytes from 0x80 up index the digit table with 0 to 15 rather than a
    // negative number.
    const auto byte = static_cast<unsigned char>(c);
    uri += u'%';
    uri += QLatin1Char(kHexDigits[byte >> 4]);
    uri += QLatin1Char(kHexDigits[byte & 0xF]);
  }
  return uri;
}

QByteArray uriListOf(const QStringList& paths) {
  QByteArray list;
  // toLatin1 loses nothing, since fileUri yields ASCII only.
  for (const QString& path : paths) list += fileUri(path).toLatin1() + "\r\n";
  return list;
}

}  // namespace sonelka::platform
