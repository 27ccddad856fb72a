#include "app/desktop_session.h"

#include <QDir>
#include <gtest/gtest.h>

#include "program/program.h"
#include "companion/companion_fixture.h"

namespace sonelka {
namespace {

using namespace Qt::StringLiterals;
using testing::CompanionFolder;

const QByteArray kLyrics = "一行目\r\n二行目";

// The desktop ends the program while the user has typed into the text: nobody can be
// asked, so the words go to a recovery copy the next start names.
TEST(DesktopSession, UnsavedTextOutlivesTheDesktopEndingTheProgram) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, kLyrics}}, {u"TxtList.Show=-1"_s});
  music.start();
  ASSERT_TRUE(music.text().isVisible());
  music.caretToEnd();
  music.type(u"と三行目"_s);
  platform::SingleInstance noMeeting{QString()};
  {
    DesktopSession session(music.program(), noMeeting);
    session.endForDesktop();
  }
  EXPECT_TRUE(music.program().ended());
  EXPECT_TRUE(music.dialogs().shown.isEmpty()) << music.dialogs().texts().join(u'|').toStdString();
  EXPECT_EQ(music.read(u"Song.txt"_s), kLyrics) << "the user's file is left as they saved it";
  EXPECT_EQ(music.fixture.setting(u"TxtList.Show"_s), u"-1"_s) << "the shut-down of File > End ran";

  const QDir recovered(music.fixture.home.dataFolder() + u"/recovered"_s);
  const QStringList copies = recovered.entryList({u"*Song.txt"_s}, QDir::Files);
  ASSERT_EQ(copies.size(), 1) << recovered.entryList().join(u' ').toStdString();
  EXPECT_EQ(testing::readAll(recovered.filePath(copies[0])), "一行目\r\n二行目と三行目");

  music.start();
  ASSERT_EQ(music.dialogs().shown.size(), 1);
  EXPECT_TRUE(music.dialogs().shown[0].text.contains(recovered.filePath(copies[0])));
  music.start();
  EXPECT_TRUE(music.dialogs().shown.isEmpty()) << "the user is told once";
}

}  // namespace
}  // namespace sonelka
