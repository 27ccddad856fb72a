/*
 * Builds Windows shell links from a LinkSpec and checks the path the parser finds in them. Sound
 * links give a path with forward slashes, taken from the link's local path or worked out from its
 * relative path and the link's folder. Cut, damaged or random input has to give an empty string,
 * not a partial path. The truncation and damage tests parse the intact link first, so that an
 * empty result can only come from what was done to it.
 */
#include "platform/files/shell_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

#include "platform/files/text_codec.h"
#include "support/qt_printers.h"
#include "support/shell_link_builder.h"
#include "support/temp_env.h"

namespace sonelka::platform {
namespace {

using sonelka::testing::buildLink;
using sonelka::testing::LinkSpec;
using sonelka::testing::localLink;
using sonelka::testing::relativeLink;
using sonelka::testing::TempFolder;

constexpr qsizetype kHeaderSize = sonelka::testing::kLinkHeaderSize;
// Bit 8 of the header's flags tells a reader to ignore the LinkInfo even when the link has one.
constexpr quint32 kForceNoLinkInfo = 1u << 8;

// Little-endian patches for damaging a built link.
void setU16(QByteArray& bytes, qsizetype at, quint32 value) {
  bytes[at] = char(value & 0xFF);
  bytes[at + 1] = char((value >> 8) & 0xFF);
}

// The low half goes first: 0x12345678 is stored as 78 56 34 12.
void setU32(QByteArray& bytes, qsizetype at, quint32 value) {
  setU16(bytes, at, value & 0xFFFF);
  setU16(bytes, at + 2, value >> 16);
}

// Goes from the highest byte down, so 04 01 00 00 gives 0x104. Without the cast a byte from 0x80
// up could be negative as a char and would set all the bits above it.
quint32 getU32(const QByteArray& bytes, qsizetype at) {
  quint32 value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

QByteArray cp932(const QString& text) { return encodeText(text, TextEncoding::Cp932, LineEnd::CrLf); }

// The local path gives C:/Music/a.wav, but the relative path gives /m/Music/a.wav from
// kLinkFolder, so the result shows which of the two was used.
LinkSpec fullLink() {
  LinkSpec spec = localLink("C:\\Music\\");
  spec.idList = true;
  spec.commonPathSuffix = "a.wav";
  spec.localBasePathUnicode = QStringLiteral("C:\\Music\\");
  spec.commonPathSuffixUnicode = QStringLiteral("a.wav");
  spec.name = QStringLiteral("a song");
  spec.relativePath = QStringLiteral("..\\Music\\a.wav");
  spec.workingDir = QStringLiteral("C:\\Music");
  spec.extraData = true;
  return spec;
}

// Takes the spec by value, so the caller's copy stays as it was and a table row can be written as
// one expression.
template <typename Edit>
LinkSpec with(LinkSpec spec, Edit edit) {
  edit(spec);
  return spec;
}

// The folder that relative paths start from: "..\x.wav" gives /m/x.wav and ".\b\y.wav" gives
// /m/sub/b/y.wav.
const QString kLinkFolder = QStringLiteral("/m/sub");

struct TargetRow {
  const char* name;
  LinkSpec spec;
  QString target;
};

TEST(ShellLinkTest, FindsTheTargetPath) {
  // The rows also fix the order of choice: a Unicode string before its ANSI form, and a local path
  // before the relative one, which is used when the local path is absent, empty or ruled out by
  // the flag.
  const TargetRow rows[] = {
      {"local_path_only", localLink("C:\\Music\\a.wav"), QStringLiteral("C:/Music/a.wav")},
      {"local_path_and_suffix",
       with(localLink("C:\\Music\\"), [](LinkSpec& s) { s.commonPathSuffix = "Live\\a.wav"; }),
       QStringLiteral("C:/Music/Live/a.wav")},
      {"unicode_local_path",
       with(localLink("C:\\??.wav"),
            [](LinkSpec& s) { s.localBasePathUnicode = QStringLiteral("C:\\曲\U0001F3B5.wav"); }),
       QStringLiteral("C:/曲\U0001F3B5.wav")},
      {"unicode_suffix",
       with(localLink("D:\\"),
            [](LinkSpec& s) {
              // The ANSI form has only a question mark for the character. The base path is given
              // no Unicode form here, so the two strings have to be chosen separately.
              s.commonPathSuffix = "?.wav";
              s.commonPathSuffixUnicode = QStringLiteral("曲.wav");
            }),
       QStringLiteral("D:/曲.wav")},
      // 表 is 0x95 0x5C: its second byte is no separator.
      {"cp932_local_path", localLink(cp932(QStringLiteral("C:\\音楽\\表示.wav"))),
       QStringLiteral("C:/音楽/表示.wav")},
      {"utf8_local_path", localLink(QStringLiteral("/home/u/曲.wav").toUtf8()),
       QStringLiteral("/home/u/曲.wav")},
      {"relative_path_when_link_info_has_no_local_path",
       with(relativeLink(QStringLiteral("..\\x.wav")),
            [](LinkSpec& s) {
              // The LinkInfo is there but describes only a network place, so its presence alone
              // must not keep the relative path from being used.
              s.linkInfo = true;
              s.localPath = false;
              s.network = true;
            }),
       QStringLiteral("/m/x.wav")},
      {"relative_path_without_link_info", relativeLink(QStringLiteral(".\\b\\y.wav")),
       QStringLiteral("/m/sub/b/y.wav")},
      {"ansi_relative_path",
       with(relativeLink(QStringLiteral("..\\表.wav")), [](LinkSpec& s) { s.unicodeStrings = false; }),
       QStringLiteral("/m/表.wav")},
      {"empty_local_path_falls_back_to_relative",
       with(localLink(""), [](LinkSpec& s) { s.relativePath = QStringLiteral("x.wav"); }),
       QStringLiteral("/m/sub/x.wav")},
      {"link_info_ignored_when_forced", with(fullLink(), [](LinkSpec& s) { s.moreFlags = kForceNoLinkInfo; }),
       QStringLiteral("/m/Music/a.wav")},
      {"every_part_present", fullLink(), QStringLiteral("C:/Music/a.wav")},
      {"nothing_to_point_at", with(LinkSpec(), [](LinkSpec& s) { s.name = QStringLiteral("only a name"); }),
       QString()},
  };
  for (const TargetRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(parseShellLinkTarget(buildLink(row.spec), kLinkFolder), row.target);
  }
}

TEST(ShellLinkTest, EveryTruncationGivesNothing) {
  // Extra data is left out because a cut exactly where it begins would leave a complete link,
  // which rightly gives a target.
  const LinkSpec specs[] = {
      with(fullLink(), [](LinkSpec& s) { s.extraData = false; }),
      relativeLink(QStringLiteral("..\\x.wav")),
  };
  for (const LinkSpec& spec : specs) {
    const QByteArray link = buildLink(spec);
    ASSERT_FALSE(parseShellLinkTarget(link, kLinkFolder).isEmpty());
    // Stops one byte short of the full link, so the smallest cut is a single missing byte.
    for (qsizetype size = 0; size < link.size(); ++size) {
      SCOPED_TRACE(size);
      EXPECT_EQ(parseShellLinkTarget(link.first(size), kLinkFolder), QString());
    }
  }
}

struct DamageRow {
  const char* name;
  LinkSpec spec;
  // A std::function and not a plain function pointer, because the extra block rows capture
  // extraStart.
  std::function<void(QByteArray&)> damage;
};

// Offsets inside a link whose LinkInfo follows the header directly.
constexpr qsizetype kLinkInfo = kHeaderSize;
// The LinkInfo begins with its own size, and the fields below are at fixed places after that. The
// offsets stored in them count from the start of the LinkInfo, so kLinkInfo is added to a value
// before it is used as a place in the file.
constexpr qsizetype kLinkInfoHeaderSize = kLinkInfo + 4;
constexpr qsizetype kVolumeIdOffset = kLinkInfo + 12;
constexpr qsizetype kLocalBasePathOffset = kLinkInfo + 16;
constexpr qsizetype kCommonPathSuffixOffset = kLinkInfo + 24;
// Present only in the longer form of the LinkInfo header, so it may be patched only in links built
// with a Unicode path.
constexpr qsizetype kLocalBasePathOffsetUnicode = kLinkInfo + 28;

// Overwrites the LinkInfo from the string that offsetField points at to its end, so no
// NUL closes that string.
void unterminate(QByteArray& link, qsizetype offsetField) {
  // Filling up to the end of the LinkInfo also wipes the NULs of later strings, which could
  // otherwise close this one.
  const qsizetype end = kLinkInfo + getU32(link, kLinkInfo);
  for (qsizetype at = kLinkInfo + getU32(link, offsetField); at < end; ++at) link[at] = 'x';
}

TEST(ShellLinkTest, InconsistentLinksGiveNothing) {
  const LinkSpec local = localLink("C:\\a.wav");
  const LinkSpec unicode =
      with(local, [](LinkSpec& s) { s.localBasePathUnicode = QStringLiteral("C:\\a.wav"); });
  const LinkSpec idList = with(relativeLink(QStringLiteral("x.wav")), [](LinkSpec& s) { s.idList = true; });
  const LinkSpec extra = with(relativeLink(QStringLiteral("x.wav")), [](LinkSpec& s) { s.extraData = true; });
  // A link without extra data ends where its strings end, so its size is where the first extra
  // block begins in the link that has one.
  const qsizetype extraStart = buildLink(relativeLink(QStringLiteral("x.wav"))).size();
  // Each row breaks one thing. A LinkInfo header size of 0x20 lies between the two known forms,
  // 0x1C and 0x24. An extra block of 5 bytes is too big to be the end mark and too small for its
  // size and signature, which take 8. The three stray bytes cannot even hold a block size.
  const DamageRow rows[] = {
      {"wrong_clsid", local, [](QByteArray& b) { b[4] = '\x02'; }},
      {"wrong_header_size", local, [](QByteArray& b) { b[0] = '\x4B'; }},
      {"link_info_larger_than_file", local, [](QByteArray& b) { setU32(b, kLinkInfo, 0xFFFF); }},
      {"link_info_smaller_than_its_header", local, [](QByteArray& b) { setU32(b, kLinkInfo, 0x10); }},
      {"link_info_header_size_between_forms", local,
       [](QByteArray& b) { setU32(b, kLinkInfoHeaderSize, 0x20); }},
      {"link_info_header_larger_than_link_info", local,
       [](QByteArray& b) { setU32(b, kLinkInfoHeaderSize, 0x400); }},
      {"volume_id_larger_than_link_info", local,
       [](QByteArray& b) { setU32(b, kLinkInfo + getU32(b, kVolumeIdOffset), 0x1000); }},
      {"local_path_offset_beyond_link_info", local,
       [](QByteArray& b) { setU32(b, kLocalBasePathOffset, 0xFFF0); }},
      {"local_path_offset_inside_header", local, [](QByteArray& b) { setU32(b, kLocalBasePathOffset, 4); }},
      {"suffix_offset_beyond_link_info", local,
       [](QByteArray& b) { setU32(b, kCommonPathSuffixOffset, 0x7FFFFFFF); }},
      {"local_path_without_nul", local, [](QByteArray& b) { unterminate(b, kLocalBasePathOffset); }},
      {"unicode_local_path_without_nul", unicode,
       [](QByteArray& b) { unterminate(b, kLocalBasePathOffsetUnicode); }},
      {"unicode_local_path_offset_beyond", unicode,
       [](QByteArray& b) { setU32(b, kLocalBasePathOffsetUnicode, 0xFFFFFFFF); }},
      {"string_longer_than_file", relativeLink(QStringLiteral("x.wav")),
       [](QByteArray& b) { setU16(b, kHeaderSize, 0xFFFF); }},
      {"id_list_longer_than_file", idList, [](QByteArray& b) { setU16(b, kHeaderSize, 0xFFFF); }},
      {"id_list_item_overruns_list", idList, [](QByteArray& b) { setU16(b, kHeaderSize + 2 + 20, 5); }},
      {"extra_block_longer_than_file", extra, [extraStart](QByteArray& b) { setU32(b, extraStart, 0x100); }},
      {"extra_block_too_small", extra, [extraStart](QByteArray& b) { setU32(b, extraStart, 5); }},
      {"bytes_after_strings_that_are_no_block", relativeLink(QStringLiteral("x.wav")),
       [](QByteArray& b) { b += "\x01\x02\x03"; }},
  };
  for (const DamageRow& row : rows) {
    SCOPED_TRACE(row.name);
    QByteArray link = buildLink(row.spec);
    // The link must parse before the damage; otherwise a builder fault would let the row pass for
    // the wrong reason.
    ASSERT_FALSE(parseShellLinkTarget(link, kLinkFolder).isEmpty());
    row.damage(link);
    EXPECT_EQ(parseShellLinkTarget(link, kLinkFolder), QString());
  }
}

TEST(ShellLinkTest, RandomBytesGiveNothing) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(20240601);
  // 75, 76 and 77 lie just around the 76 bytes of a link header.
  for (const int size : {0, 1, 75, 76, 77, 200, 4096}) {
    SCOPED_TRACE(size);
    QByteArray bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    EXPECT_EQ(parseShellLinkTarget(bytes, kLinkFolder), QString());
  }
}

TEST(ShellLinkTest, ShellLinkTargetResolvesAgainstTheLinksOwnFolder) {
  const TempFolder root;
  const QString link =
      root.write(QStringLiteral("sub/a.lnk"), buildLink(relativeLink(QStringLiteral("..\\x.wav"))));
  // The link is in sub, so ".." leads to root. x.wav is never created, which shows that the target
  // need not exist.
  EXPECT_EQ(shellLinkTarget(link), root.file(QStringLiteral("x.wav")));
  EXPECT_EQ(shellLinkTarget(root.file(QStringLiteral("missing.lnk"))), QString());
  // A folder cannot be read as a link and gives the same empty result as a missing file.
  EXPECT_EQ(shellLinkTarget(root.path()), QString());
}

}  // namespace
}  // namespace sonelka::platform
