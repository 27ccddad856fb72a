// The text window's 「文字コードを指定して開き直す」: a text read again in the encoding
// the user picks, remembered for that file in the list cache and saved in it.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <memory>

#include "companion/companion_fixture.h"
#include "companion/text_encoding_memory.h"
#include "platform/files/file_system.h"
#include "program/list_cache.h"
#include "program/settings.h"

using namespace Qt::StringLiterals;

namespace sonelka {
namespace {

using testing::CompanionFolder;

// The context menu's reopen submenu; menu keeps the whole menu.
QMenu* reopenMenu(TextWindow& window, std::unique_ptr<QMenu>& menu) {
  // The submenu belongs to the menu, so the caller has to keep the menu for as long as it uses the
  // result.
  menu.reset(window.createContextMenu());
  for (QAction* action : menu->actions()) {
    if (action->menu() != nullptr && action->text() == u"文字コードを指定して開き直す"_s)
      return action->menu();
  }
  // The failure is recorded, and the whole menu is returned in place of null so that callers can
  // go on without a crash.
  ADD_FAILURE() << "no reopen submenu";
  return menu.get();
}

// Picks an entry by its visible label. A failed ASSERT leaves only this function, so the calling
// test runs on after it.
void reopenIn(TextWindow& window, const QString& label) {
  std::unique_ptr<QMenu> menu;
  QMenu* reopen = reopenMenu(window, menu);
  ASSERT_TRUE(reopen->isEnabled());
  for (QAction* action : reopen->actions()) {
    if (action->text() == label) {
      ASSERT_TRUE(action->isEnabled());
      action->trigger();
      // Reaching the end of the loop means that no entry had the label, so a match has to return
      // before the FAIL.
      return;
    }
  }
  FAIL() << "no entry " << label.toStdString();
}

// The choices are not kept beside the music but in the cache's mirror of the music folder.
QString rememberedFile(CompanionFolder& music) {
  return platform::withTrailingSlash(CacheMirrorPath(music.program(), music.folder + u'/')) +
         kTextEncodingFileName;
}

TEST(TextEncoding, TheMenuOffersEachEncodingAndMarksTheOneRead) {
  // The four bytes are 歌詞 in CP932. No encoding was picked, so the checked entry is the program's
  // own guess.
  CompanionFolder music({{u"A.wav"_s, {}}, {u"A.txt"_s, "\x89\xCC\x8E\x8C"}});
  music.start();
  std::unique_ptr<QMenu> menu;
  QStringList labels;
  QStringList checked;
  for (QAction* action : reopenMenu(music.text(), menu)->actions()) {
    labels << action->text();
    // Gathering every checked label catches a second mark as well as a missing one.
    if (action->isChecked()) checked << action->text();
  }
  EXPECT_EQ(labels, (QStringList{u"UTF-8"_s, u"Shift_JIS (CP932)"_s, u"EUC-JP"_s, u"ISO-2022-JP"_s,
                                 u"GB18030"_s, u"Big5"_s, u"EUC-KR"_s, u"UTF-16"_s}));
  EXPECT_EQ(checked, QStringList{u"Shift_JIS (CP932)"_s});

  CompanionFolder none({{u"A.wav"_s, {}}});  // no file to read again
  none.start();
  std::unique_ptr<QMenu> noneMenu;
  // Without a file the submenu is still there but cannot be used.
  EXPECT_FALSE(reopenMenu(none.text(), noneMenu)->isEnabled());
}

TEST(TextEncoding, AReopenedTextIsReadInItsEncodingAgainLaterAndSavedInIt) {
  // A byte that cannot be decoded is shown as U+DC00 plus its value, so 0xFF becomes U+DCFF. The
  // lone surrogate D800 in UTF-16 is stored as 00 D8 and becomes two such characters, U+DC00 and
  // U+DCD8. Saving has to turn them back into the same bytes.
  const struct {
    const char* name;
    QString label;
    QByteArray bytes;
    QString text;
    QByteArray savedAfterTypingX;
  } cases[] = {
      {"GB18030", u"GB18030"_s, "\xC4\xE3\xBA\xC3\r\n[00:01.00]\xCA\xC0\xBD\xE7", u"你好\n[00:01.00]世界"_s,
       "\xC4\xE3\xBA\xC3\r\n[00:01.00]\xCA\xC0\xBD\xE7x"},
      {"Big5", u"Big5"_s, "\xA7\x41\xA6\x6E", u"你好"_s, "\xA7\x41\xA6\x6Ex"},
      {"EUC-KR", u"EUC-KR"_s, "\xBE\xC8\xB3\xE7", u"안녕"_s, "\xBE\xC8\xB3\xE7x"},
      {"UTF-16 with a BOM", u"UTF-16"_s, QByteArray("\xFF\xFE\x4C\x6B\x5E\x8A", 6), u"歌詞"_s,
       QByteArray("\xFF\xFE\x4C\x6B\x5E\x8Ax\0", 8)},
      // A byte neither can read stays, and so does the final line end.
      {"Big5, a bad byte, a final line end", u"Big5"_s, "\xA7\x41\xFF\xA6\x6E\r\n",
       u"你"_s + QChar(0xDCFF) + u"好"_s, "\xA7\x41\xFF\xA6\x6Ex\r\n"},
      {"UTF-16, a lone surrogate, a final line end", u"UTF-16"_s,
       QByteArray("\xFF\xFE\x4C\x6B\x00\xD8\x5E\x8A\r\0\n\0", 12),
       u"歌"_s + QChar(0xDC00) + QChar(0xDCD8) + u"詞"_s,
       QByteArray("\xFF\xFE\x4C\x6B\x00\xD8\x5E\x8Ax\0\r\0\n\0", 14)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CompanionFolder music({{u"A.wav"_s, {}}, {u"A.txt"_s, row.bytes}, {u"B.wav"_s, {}}});
    music.start();
    // A text guessed right at once would pass the checks below without the reopening having done
    // anything.
    ASSERT_NE(music.text().text(), row.text);  // guessed as a Japanese encoding
    reopenIn(music.text(), row.label);
    EXPECT_EQ(music.text().text(), row.text);
    EXPECT_FALSE(music.program().TextModified);
    EXPECT_EQ(music.text().windowTitle(), u"A.txt"_s);
    // The entry is kept under the file's name without its folder, and its value is the name of the
    // encoding's family, not the menu's label.
    EXPECT_EQ(ReadSetting(kTextEncodingSection, u"A.txt"_s, rememberedFile(music)),
              platform::encodingFamilyName(*platform::askableEncodingNamed(row.label)));

    music.key(Qt::Key_S);  // unchanged: the file's bytes as they were
    EXPECT_EQ(music.read(u"A.txt"_s), row.bytes);
    // Going to B.wav and back loads A.txt afresh with no pick this time, so only the remembered
    // choice can give the right text.
    music.play(1);
    music.play(0);
    EXPECT_EQ(music.text().text(), row.text);  // remembered
    music.caretToEnd();
    music.type(u"x"_s);
    music.key(Qt::Key_S);
    // The box does not show the final line end, so an x typed at the end goes in front of it: 6E
    // 0D 0A becomes 6E 78 0D 0A.
    EXPECT_EQ(music.read(u"A.txt"_s), row.savedAfterTypingX);
    EXPECT_TRUE(music.dialogs().shown.isEmpty());
  }
}

TEST(TextEncoding, UnsavedChangesAreOnlyDroppedOnTheUsersYes) {
  CompanionFolder music({{u"A.wav"_s, {}}, {u"A.txt"_s, "\xC4\xE3\xBA\xC3"}});
  music.start();
  music.caretToEnd();
  music.type(u"x"_s);
  const QString typed = music.text().text();
  reopenIn(music.text(), u"GB18030"_s);  // answered No
  ASSERT_EQ(music.dialogs().shown.size(), 1);
  EXPECT_EQ(music.text().text(), typed);
  EXPECT_TRUE(music.program().TextModified);
  // A refused reopening must leave no choice behind, or the next load would use an encoding the
  // user turned down.
  EXPECT_FALSE(platform::isFile(rememberedFile(music)));

  music.dialogs().answers << platform::MsgAnswer::Yes;
  reopenIn(music.text(), u"GB18030"_s);
  EXPECT_EQ(music.text().text(), u"你好"_s);
  // The reread text is the file's own, so the typed x is gone and nothing is left to save.
  EXPECT_FALSE(music.program().TextModified);
}

TEST(TextEncoding, ASaveThatHadToBeUtf8IsReadAsUtf8Again) {
  CompanionFolder music({{u"A.wav"_s, {}}, {u"A.txt"_s, "\xA7\x41\xA6\x6E"}, {u"B.wav"_s, {}}});
  music.start();
  reopenIn(music.text(), u"Big5"_s);
  music.caretToEnd();
  music.type(u"안"_s);  // Big5 has no Hangul
  music.key(Qt::Key_S);
  // Each of the three characters takes three bytes in UTF-8: E4 BD A0 for 你, E5 A5 BD for 好 and EC
  // 95 88 for 안.
  EXPECT_EQ(music.read(u"A.txt"_s), "\xE4\xBD\xA0\xE5\xA5\xBD\xEC\x95\x88");
  // The Big5 remembered by the reopening has to give way here. Kept, it would misread the UTF-8
  // file on the next visit.
  EXPECT_EQ(ReadSetting(kTextEncodingSection, u"A.txt"_s, rememberedFile(music)), u"UTF-8"_s);
  music.play(1);
  music.play(0);
  EXPECT_EQ(music.text().text(), u"你好안"_s);
}

}  // namespace
}  // namespace sonelka
