/*
 * Checks that URI lists turn into local paths and back without loss. Paths are compared as raw
 * bytes where it matters, since a file name need not be UTF-8; decodePath() and droppedFilePaths()
 * give the QString form of them. Entries that name no local file are left out while the others
 * keep their order.
 */
#include "platform/files/uri_list.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

#include "platform/files/native_path.h"
#include "support/qt_printers.h"

namespace sonelka::platform {
namespace {

struct UriCase {
  const char* name;
  QByteArray list;
  QList<QByteArray> paths;
};

class UriList : public ::testing::TestWithParam<UriCase> {};

TEST_P(UriList, GivesTheLocalPathsInOrder) {
  EXPECT_EQ(localPathsOfUriList(GetParam().list), GetParam().paths);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UriList,
    ::testing::Values(
        UriCase{"TwoFilesCrLf", "file:///music/a.wav\r\nfile:///music/B\r\n", {"/music/a.wav", "/music/B"}},
        UriCase{"CommentsAndBlankLines", "# from the file manager\r\n\r\nfile:///x\n", {"/x"}},
        UriCase{"PercentEscapes", "file:///my%20music/%E6%9B%B2.WAV", {"/my music/\xE6\x9B\xB2.WAV"}},
        UriCase{"NotUtf8", "file:///old/%82%A0.wav", {"/old/\x82\xA0.wav"}},
        UriCase{"BadEscapeStays", "file:///a%zz%4", {"/a%zz%4"}},
        UriCase{"LocalhostAndShortForm", "file://localhost/a\nFILE:/b\n", {"/a", "/b"}},
        UriCase{"OtherHostsAndSchemes", "file://far.example/a\nhttp://x/y\nsmb://s/share\nrelative\n", {}},
        UriCase{"QueryAndFragmentEndThePath",
                "file:///a.wav?x=1\nfile:///b%23c.wav#frag\n",
                {"/a.wav", "/b#c.wav"}},
        UriCase{"NulLeftOut", "file:///a%00b\nfile:///c\n", {"/c"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(UriList, ThisMachinesHostNameIsLocal) {
  const QByteArray host = QSysInfo::machineHostName().toUtf8();
  ASSERT_FALSE(host.isEmpty());
  EXPECT_EQ(localPathsOfUriList("file://" + host + "/a"), QList<QByteArray>{"/a"});
}

TEST(UriList, OnlyTheUriListFormatIsAFileList) {
  QMimeData text;
  // Text that merely looks like a file URI must not be taken for a dropped file.
  text.setText(QStringLiteral("file:///a.wav"));
  EXPECT_TRUE(droppedFilePaths(text).isEmpty());
  QMimeData files;
  files.setData(QString::fromLatin1(kUriListFormat), "file:///a%20b.wav\r\n");
  EXPECT_EQ(droppedFilePaths(files), QStringList{QStringLiteral("/a b.wav")});
}

TEST(UriList, APathsUriReadsBackAsItsBytes) {
  const QList<QByteArray> names = {
      "/music/\x89\xCC.wav",           // CP932, no UTF-8
      "/music/\xE6\x9B\xB2 #1?%.wav",  // UTF-8 with characters a URI gives a meaning
      "/music/\xEE\xBE\x80.wav",       // a real U+EF80, which the paths escape themselves
  };
  const QStringList paths = [&] {
    QStringList decoded;
    for (const QByteArray& name : names) decoded << decodePath(name);
    return decoded;
  }();
  // Left unescaped, the # or ? in the second name would end its path early.
  EXPECT_EQ(localPathsOfUriList(uriListOf(paths)), names);
  QMimeData dropped;
  dropped.setData(QString::fromLatin1(kUriListFormat), uriListOf(paths));
  EXPECT_EQ(droppedFilePaths(dropped), paths);
  EXPECT_EQ(fileUri(QStringLiteral("/music/夜の歌 (1).wav")),
            QUrl::fromLocalFile(QStringLiteral("/music/夜の歌 (1).wav")).toString(QUrl::FullyEncoded))
      << "a UTF-8 name is written as everyone writes it";
}

}  // namespace
}  // namespace sonelka::platform
