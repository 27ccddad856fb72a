/*
 * Checks that CacheMirrorPath turns a music folder's path, in Windows or Linux form, into a path
 * below ListCacheFolder.
 */
#include "program/list_cache.h"

#include <gtest/gtest.h>

#include "program/program.h"
#include "support/program_fixture.h"

namespace sonelka {
namespace {

using testing::ProgramFixture;

TEST(CacheMirrorPath, MapsEachKindOfFolderBelowTheCache) {
  ProgramFixture fixture;
  Program& program = fixture.start();
  const QString cache = program.ListCacheFolder;
  struct Row {
    const char16_t* folder;
    const char16_t* mirror;
  };
  // A drive letter becomes a folder such as D_DRIVE, leading slashes go and a trailing one stays.
  // Dot segments are left out, not resolved: /a/./b/../c gives a/b/c, not a/c.
  const Row rows[] = {
      {u"d:\\Music\\Live", u"D_DRIVE\\Music\\Live"},
      {u"c:\\", u"C_DRIVE\\"},
      {u"e:", u"E_DRIVE"},
      {u"//server/share/x", u"server/share/x"},
      {u"/home/u/Music", u"home/u/Music"},
      {u"/home/u/Music/", u"home/u/Music/"},
      {u"relative/音楽", u"relative/音楽"},
      {u"/../../etc", u"etc"},  // never above the cache
      {u"/a/./b/../c", u"a/b/c"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(QString::fromUtf16(row.folder).toStdString());
    EXPECT_EQ(CacheMirrorPath(program, QString::fromUtf16(row.folder)),
              cache + QString::fromUtf16(row.mirror));
  }
}

}  // namespace
}  // namespace sonelka
