#pragma once
// Builds Shell Link (.lnk) files byte by byte, as the format lays them out, for tests of
// the parser and of folders holding shortcuts.

#include <QByteArray>
#include <QString>
#include <optional>

namespace sonelka::testing {

// What a link holds.
struct LinkSpec {
  bool idList = false;
  bool linkInfo = false;
  bool localPath = true;  // VolumeIDAndLocalBasePath
  bool network = false;   // CommonNetworkRelativeLinkAndPathSuffix
  QByteArray localBasePath;
  QByteArray commonPathSuffix;
  std::optional<QString> localBasePathUnicode;
  std::optional<QString> commonPathSuffixUnicode;
  bool unicodeStrings = true;
  std::optional<QString> name, relativePath, workingDir;
  bool extraData = false;
  quint32 moreFlags = 0;
};

constexpr qsizetype kLinkHeaderSize = 76;

QByteArray buildLink(const LinkSpec& spec);
LinkSpec localLink(const QByteArray& localBasePath);
LinkSpec relativeLink(const QString& relativePath);
// A link whose LinkInfo holds targetPath as its local base path (ANSI and Unicode).
QByteArray shellLinkTo(const QString& targetPath);

}  // namespace sonelka::testing
