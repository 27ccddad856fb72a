/*
 * Runs the text window on real files: a track's text is found, loaded, edited and saved, and the
 * file's bytes, the caption, TextModified and the dialogs are compared with what is expected.
 * CompanionFolder writes the files, start() loads the first track's text, type() and key() edit
 * and save it, and play() changes the track, which brings up the question about unsaved changes.
 * Answers given through fixture.answers are set before start(). An empty list of dialogs is a
 * result too: the save had nothing to tell. File contents are mostly spelled as bytes, because
 * encodings, line ends and unreadable bytes have to come back exactly.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "companion/companion_fixture.h"
#include "companion/companion_lookup.h"
#include "options/options_dialog.h"
#include "platform/files/native_path.h"

using namespace Qt::StringLiterals;

namespace sonelka {
namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using testing::CompanionFolder;

// "日本語のテキスト" and "歌詞" in CP932, as iconv -f UTF-8 -t CP932 writes them.
const QByteArray kJapaneseCp932("\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67");
const QByteArray kLyricsCp932("\x89\xCC\x8E\x8C");

const QString kSaveQuestion = u"保存しますか"_s;
const QString kSaved = u"保存しました"_s;

QStringList boxTexts(CompanionFolder& music) { return music.dialogs().texts(); }

TEST(CompanionLookup, FindsTheTextAndPictureBesideTheTrack) {
  // The extension counts before the letter case: song.txt wins over Song.DOC although only the
  // latter matches the track's name exactly. In the same way a JPG wins over a BMP.
  const struct {
    const char* name;
    QStringList companions;
    QString text, image;  // "" when none
  } cases[] = {
      {"TXT before DOC", {u"Song.TXT"_s, u"Song.DOC"_s}, u"Song.TXT"_s, {}},
      {"DOC alone", {u"Song.DOC"_s}, u"Song.DOC"_s, {}},
      {"letter case on disk", {u"song.txt"_s, u"SONG.jpg"_s}, u"song.txt"_s, u"SONG.jpg"_s},
      {"lower-case TXT before an exact DOC", {u"song.txt"_s, u"Song.DOC"_s}, u"song.txt"_s, {}},
      {"JPG before BMP", {u"Song.BMP"_s, u"Song.JPG"_s}, {}, u"Song.JPG"_s},
      {"BMP alone", {u"song.bmp"_s}, {}, u"song.bmp"_s},
      {"a name with wildcard letters matches only itself", {u"So?g.txt"_s}, {}, {}},
      {"none", {}, {}, {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    QMap<QString, QByteArray> files{{u"Song.wav"_s, {}}};
    // One letter is enough content, as only the paths are checked. A picture file that cannot be
    // decoded still has its path set.
    for (const QString& name : row.companions) files.insert(name, "x");
    CompanionFolder music(files);
    music.start();
    // An empty name stands for no companion and is compared with an empty path, not with the
    // folder's own.
    const QString expectedText = row.text.isEmpty() ? QString() : music.path(row.text);
    const QString expectedImage = row.image.isEmpty() ? QString() : music.path(row.image);
    EXPECT_EQ(music.program().CurrentTextPath, expectedText);
    EXPECT_EQ(music.program().CurrentImagePath, expectedImage);
  }
}

TEST(CompanionLookup, AFolderNamedLikeTheTextIsNoCompanion) {
  CompanionFolder music({{u"Song.wav"_s, {}}});
  // By its name alone the folder would be the track's text, so the lookup has to ask what kind of
  // entry it found.
  music.fixture.files.makeFolder(u"music/Song.TXT"_s);
  music.start();
  EXPECT_EQ(music.program().CurrentTextPath, QString());
  // With no text found, the caption gives the full path under which a new text would be saved.
  EXPECT_EQ(music.text().windowTitle(), music.path(u"Song.TXT"_s));
}

TEST(CompanionLookup, NoTextLeavesTheWouldBePathUnmarkedAndEmpty) {
  // The window opened at start-up with a saved path; the track then has no text.
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Other.txt"_s, "old"}});
  // The settings hold full paths, and the folder is known only once the fixture exists, so they
  // are written here and not passed to the constructor.
  music.fixture.writeSettings(
      {u"Directry="_s + music.folder, u"TxtList.Show=-1"_s, u"TxtList="_s + music.path(u"Other.txt"_s)});
  music.start();
  EXPECT_EQ(music.program().CurrentTextPath, QString());
  EXPECT_EQ(music.text().windowTitle(), music.path(u"Song.TXT"_s));
  EXPECT_EQ(music.text().text(), QString());
  // Emptying the box is the program's doing. Counted as an edit, it would bring up the save
  // question at the next track change.
  EXPECT_FALSE(music.program().TextModified);
}

TEST(CompanionLookup, WithoutTextAutoAHiddenWindowKeepsItsTextUntilTheButtonShowsIt) {
  CompanionFolder music({{u"A.wav"_s, {}}, {u"A.txt"_s, "first"}, {u"B.wav"_s, {}}, {u"B.txt"_s, "second"}},
                        {u"TextAuto=False"_s, u"TxtList.Show=-1"_s});
  music.start();
  ASSERT_EQ(music.text().text(), u"first"_s);  // visible: loaded in place
  music.text().hide();
  music.play(1);
  EXPECT_EQ(music.program().CurrentTextPath, music.path(u"B.txt"_s));
  EXPECT_FALSE(music.text().isVisible());
  // The program already points to B.txt while the box still holds A.txt's words. The two differ
  // until the window is shown again.
  EXPECT_EQ(music.text().text(), u"first"_s);

  music.player().CMD_Text->click();
  EXPECT_TRUE(music.text().isVisible());
  EXPECT_EQ(music.text().text(), u"second"_s);
  EXPECT_TRUE(PlayerWindow::isBold(music.player().CMD_Text));
}

// Brought up by the start's first track, the text box would take the focus and blink
// its caret while the program stands still; the user starts from the playlist.
TEST(CompanionLookup, AfterTheStartTheFocusIsInThePlaylistNotTheText) {
  // With -1 the window opens at start-up by its setting, with 0 it is the track's text that brings
  // it up. Neither way may keep the focus.
  for (const QString& shown : {u"-1"_s, u"0"_s}) {
    SCOPED_TRACE(u"TxtList.Show="_s.append(shown).toStdString());
    CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "words"}}, {u"TxtList.Show="_s + shown});
    music.start();
    ASSERT_TRUE(music.text().isVisible());
    // Windows are activated through the event loop, so the focus can be read only after this wait.
    EXPECT_TRUE(testing::pumpUntil(
        [&] { return QApplication::activeWindow() == &music.program().form<PlaylistWindow>(); }));
    EXPECT_EQ(QApplication::focusWidget(), &music.names());
    EXPECT_FALSE(music.text().text1->hasFocus());
  }
}

TEST(TextWindow, ShowsACp932TextAndSavesTheChangeBackInCp932) {
  CompanionFolder music({{u"Song.wav"_s, {}},
                         {u"Tune.wav"_s, {}},
                         {u"song.txt"_s, kJapaneseCp932 + "\r\n" + kLyricsCp932 + "\r\n"}});
  // For the question that leaving the track brings up.
  music.fixture.answers = {MsgAnswer::Yes};
  music.start();
  ASSERT_EQ(music.program().CurrentTextPath, music.path(u"song.txt"_s));
  EXPECT_TRUE(music.text().isVisible());
  // The box joins lines with a plain line feed and leaves out the last line end. The save has to
  // put both back.
  EXPECT_EQ(music.text().text(), u"日本語のテキスト\n歌詞"_s);
  EXPECT_EQ(music.text().windowTitle(), u"song.txt"_s);

  music.caretToEnd();
  music.type(u"です"_s);
  // The marker is the only sign in the caption that the text differs from its file.
  EXPECT_EQ(music.text().windowTitle(), u"song.txt :#Modify#:"_s);
  music.play(1);  // Tune.wav

  // Asserted because the first two entries are read next.
  ASSERT_GE(music.dialogs().shown.size(), 2);
  EXPECT_EQ(music.dialogs().shown[0].text, kSaveQuestion);
  EXPECT_EQ(music.dialogs().shown[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(music.dialogs().shown[1].text, kSaved);
  // 82 C5 82 B7 is です in CP932. It stands before the file's last CR LF, which the box did not
  // show.
  EXPECT_EQ(music.read(u"song.txt"_s), kJapaneseCp932 + "\r\n" + kLyricsCp932 + "\x82\xC5\x82\xB7\r\n");
  // The save has to use the name found on disk. Where letter case counts, saving under the
  // would-be name Song.TXT would have left a second file beside song.txt.
  EXPECT_FALSE(QFile::exists(music.path(u"Song.TXT"_s)));
}

// Lines of a real ISO-2022-JP file: kanji and kana, and half-width katakana between
// ESC ( I and ESC ( B on almost every line.
const QByteArray kIso2022JpFile(
    ";; \x1B$BH>3Q%+%J\x1B(B\n"
    "'(( 161 . \"\x1B(I'\x1B(B\" )\n"
    "  ( 162 . \"\x1B(I1\x1B(B\" )\n"
    "  ( 172 . \"\x1B(I6^\x1B(B\" ))\n");

TEST(TextWindow, AnUnchangedSaveWritesTheBytesItRead) {
  // The rows gather what decoding and encoding again could lose: a BOM, mixed line ends, trailing
  // spaces, escape sequences, two codes for one character and bytes the encoding does not hold.
  // Such a byte is shown as U+DC00 plus its value, so 0x80 becomes U+DC80.
  const struct {
    const char* name;
    QByteArray bytes;
    QString shown;
  } cases[] = {
      {"CP932, CR LF", kJapaneseCp932 + "\r\n" + kLyricsCp932, u"日本語のテキスト\n歌詞"_s},
      {"UTF-8, LF", "first\nsecond \xE6\xAD\x8C", u"first\nsecond 歌"_s},
      {"UTF-8 with BOM, CR", "\xEF\xBB\xBFone\rtwo", u"one\ntwo"_s},
      {"blank lines in the middle", "a\r\n\r\n\r\nb", u"a\n\n\nb"_s},
      {"mixed line ends", "a\r\nb\nc\rd\r\n", u"a\nb\nc\nd"_s},
      {"trailing spaces after the last line end", "a  \r\nb  \r\n", u"a  \nb"_s},
      // "夜の歌詞です。" / "二行目：ｶﾅと丂", half-width kana and a JIS X 0212 kanji among them.
      {"EUC-JP",
       "\xCC\xEB\xA4\xCE\xB2\xCE\xBB\xEC\xA4\xC7\xA4\xB9\xA1\xA3\r\n"
       "\xC6\xF3\xB9\xD4\xCC\xDC\xA1\xA7\x8E\xB6\x8E\xC5\xA4\xC8\x8F\xB0\xA1\r\n",
       u"夜の歌詞です。\n二行目：ｶﾅと丂"_s},
      {"EUC-JIS-2004", "\xAE\xA1\xA4\xCB\xB2\xCE\xA4\xA6", u"俱に歌う"_s},
      {"Shift_JIS-2004", "\x87\x9F\x82\xC9\x89\xCC\x82\xA4 \x82\xF5", u"俱に歌う か\u309A"_s},
      {"ISO-2022-JP", "\x1B$BLk$N2N;l\x1B(B\r\n\x1B$BFs9TL\\\x1B(B\r\n", u"夜の歌詞\n二行目"_s},
      {"ISO-2022-JP with JIS X 0201 Roman", "\x1B$B2N\x1B(Jyen", u"歌yen"_s},
      {"ISO-2022-JP with half-width katakana", kIso2022JpFile,
       u";; 半角カナ\n'(( 161 . \"ｧ\" )\n  ( 162 . \"ｱ\" )\n  ( 172 . \"ｶﾞ\" ))"_s},
      // NEC-selected IBM rows, which iconv would write with their IBM codes.
      {"CP932 with two codes for one character", "\x87\x40\xED\x40", u"①纊"_s},
      {"CP932 with a byte it does not hold", "\x89\xCC\x80\x8E\x8C", u"歌"_s + QChar(0xDC80) + u"詞"_s},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, row.bytes}});
    music.start();
    EXPECT_EQ(music.text().text(), row.shown);
    // The box's text alone cannot give the bytes back. "a\r\nb\nc\rd\r\n" is shown with three
    // plain line feeds, which no longer tell CR LF, LF and CR apart, nor that a last one was
    // there.
    music.key(Qt::Key_S);
    EXPECT_EQ(music.read(u"Song.txt"_s), row.bytes);
    EXPECT_TRUE(boxTexts(music).isEmpty());
  }
}

TEST(TextWindow, AnEditedTextIsSavedBackInItsOwnEncodingWithItsOwnLastLineEnd) {
  // The typed 夜 has to come out in the file's own encoding: CC EB in EUC-JP, 96 E9 in
  // Shift_JIS-2004 and E5 A4 9C in UTF-8. In ISO-2022-JP it joins the kanji run that is already
  // open, so 2N;l becomes 2N;lLk before the one closing escape.
  const struct {
    const char* name;
    QByteArray bytes;
    QByteArray written;  // after "夜" is typed at the end
  } cases[] = {
      {"EUC-JP", "\xB2\xCE\xBB\xEC\r\n", "\xB2\xCE\xBB\xEC\xCC\xEB\r\n"},
      {"EUC-JIS-2004", "\xAE\xA1\r\n", "\xAE\xA1\xCC\xEB\r\n"},
      {"Shift_JIS-2004", "\x87\x9F\n", "\x87\x9F\x96\xE9\n"},
      {"ISO-2022-JP", "\x1B$B2N;l\x1B(B\r\n", "\x1B$B2N;lLk\x1B(B\r\n"},
      {"ISO-2022-JP with half-width katakana", kIso2022JpFile,
       kIso2022JpFile.chopped(1) + "\x1B$BLk\x1B(B\n"},
      {"trailing spaces the load dropped", "a  \r\n", "a\xE5\xA4\x9C\r\n"},
      // The byte no encoding holds stays where it was.
      {"CP932 with a byte it does not hold", "\x89\xCC\x80\x8E\x8C", "\x89\xCC\x80\x8E\x8C\x96\xE9"},
      {"UTF-8 with a byte it does not hold", "\xE6\xAD\x8C\xFF", "\xE6\xAD\x8C\xFF\xE5\xA4\x9C"},
      {"UTF-8 with a sequence past U+10FFFF",
       u"[00:01.00]今日も歌う \uFFFF です\n"_s.toUtf8().replace("\xEF\xBF\xBF", "\xF4\x9F\x8E\xB5"),
       u"[00:01.00]今日も歌う \uFFFF です夜\n"_s.toUtf8().replace("\xEF\xBF\xBF", "\xF4\x9F\x8E\xB5")},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, row.bytes}});
    music.start();
    // The end of the box lies before the file's last line end. For "a  \r\n" it lies right behind
    // the a, as blanks at the very end are not loaded either.
    music.caretToEnd();
    music.type(u"夜"_s);
    music.key(Qt::Key_S);
    EXPECT_EQ(music.read(u"Song.txt"_s), row.written);
    EXPECT_TRUE(boxTexts(music).isEmpty());
    EXPECT_FALSE(music.program().TextModified);
  }
}

TEST(TextWindow, UndoingBackToTheSavedTextDropsTheMarker) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "one\r\n"}});
  music.start();
  music.caretToEnd();
  music.type(u"a"_s);
  EXPECT_EQ(music.text().windowTitle(), u"Song.txt :#Modify#:"_s);
  music.key(Qt::Key_Z);
  EXPECT_EQ(music.text().text(), u"one"_s);
  // The marker rests on a comparison with the loaded text, so undoing the edit takes it away
  // without a save.
  EXPECT_EQ(music.text().windowTitle(), u"Song.txt"_s);
  EXPECT_FALSE(music.program().TextModified);

  // Saved, the text to compare with is the saved one.
  music.type(u"x"_s);
  music.key(Qt::Key_S);
  // This goes back past the save: the box holds "one" again while the file holds "onex", so the
  // text counts as changed.
  music.key(Qt::Key_Z);
  EXPECT_EQ(music.text().windowTitle(), u"Song.txt :#Modify#:"_s);
  EXPECT_TRUE(music.program().TextModified);
}

TEST(TextWindow, UnreadableBytesGoOnlyWhenTheUserSaysSo) {
  // CP932 "歌", a byte CP932 does not hold, "詞"; an emoji sends the text to UTF-8.
  const QByteArray bytes("\x89\xCC\x80\x8E\x8C");
  // CP932 has no code for the emoji, so the save must turn to UTF-8, and there the stray byte 0x80
  // has no place. The user has to choose between not saving and losing the byte.
  const struct {
    const char* name;
    MsgAnswer answer;
    QByteArray fileAfter;
    QString textAfter;
  } cases[] = {
      {"no keeps the file and the text", MsgAnswer::No, bytes, u"歌"_s + QChar(0xDC80) + u"詞😀"_s},
      {"yes saves without them", MsgAnswer::Yes, u"歌詞😀"_s.toUtf8(), u"歌詞😀"_s},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, bytes}});
    // Set before start(), for the question the save brings up below.
    music.fixture.answers = {row.answer};
    music.start();
    music.caretToEnd();
    music.text().text1->insertPlainText(u"😀"_s);
    music.key(Qt::Key_S);
    ASSERT_EQ(boxTexts(music).size(), 1);
    EXPECT_TRUE(boxTexts(music)[0].contains(u"読み取れなかったバイト"_s)) << boxTexts(music)[0].toStdString();
    EXPECT_EQ(music.dialogs().shown[0].buttons, MsgButtons::YesNo);
    // No leaves the five old bytes on disk. Yes drops the stray byte from the file and from the
    // box, so that the two agree.
    EXPECT_EQ(music.read(u"Song.txt"_s), row.fileAfter);
    EXPECT_EQ(music.text().text(), row.textAfter);
    EXPECT_FALSE(music.read(u"Song.txt"_s).contains("\xEF\xBF\xBD"));  // never U+FFFD
  }
}

TEST(TextWindow, AUtf8LfTextKeepsItsLineEndsWhenEdited) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "one\ntwo\n"}});
  music.start();
  music.caretToEnd();
  // Return puts a plain line feed into the box. The file used LF, so the save must not turn it
  // into CR LF.
  QTest::keyClick(music.text().text1, Qt::Key_Return);
  music.type(u"三"_s);
  music.key(Qt::Key_S);
  // "one\ntwo" as shown, then the new line with 三, then the last line end that the box had left
  // out.
  EXPECT_EQ(music.read(u"Song.txt"_s), "one\ntwo\n\xE4\xB8\x89\n");
  EXPECT_FALSE(music.program().TextModified);
  EXPECT_EQ(music.text().windowTitle(), u"Song.txt"_s);
}

TEST(TextWindow, ACharacterCp932CannotHoldSavesTheTextAsUtf8AndSaysSo) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, kLyricsCp932 + "\r\n"}});
  music.start();
  music.caretToEnd();
  music.text().text1->insertPlainText(u"\n😀"_s);
  music.key(Qt::Key_S);
  // Only the encoding changes. The lines still end in CR LF, and the last line end is still there.
  EXPECT_EQ(music.read(u"Song.txt"_s), u"歌詞\r\n😀\r\n"_s.toUtf8());
  // The user has to hear that the file is no longer in the encoding it was opened in.
  ASSERT_EQ(boxTexts(music).size(), 1);
  EXPECT_TRUE(boxTexts(music)[0].contains(u"UTF-8"_s));

  // The file is UTF-8 now: later saves need no word.
  music.type(u"!"_s);
  music.key(Qt::Key_S);
  EXPECT_EQ(music.read(u"Song.txt"_s), u"歌詞\r\n😀!\r\n"_s.toUtf8());
  // Still the one box from the first save.
  EXPECT_EQ(boxTexts(music).size(), 1);
}

TEST(TextWindow, AFailedSaveKeepsTheWordsTheMarkerAndTheFile) {
  // In the first row the folder still lets a new file take the old one's place, so only a look at
  // the file's own permission can refuse the save.
  const struct {
    const char* name;
    void (*spoil)(CompanionFolder&);
    QString reason;
    QByteArray fileAfter;  // "" when there is none
  } cases[] = {
      {"read-only file",
       [](CompanionFolder& m) { ::chmod(QFile::encodeName(m.path(u"Song.txt"_s)).constData(), 0444); },
       u"書き込みが許可されていません"_s, "old"},
      {"folder gone",
       [](CompanionFolder& m) { QDir(m.folder).removeRecursively(); },
       u"フォルダが見つかりません"_s,
       {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "old"}});
    music.start();
    music.caretToEnd();
    music.type(u" new"_s);
    // Spoiled only now, after the load and the edit, so that the save is the one step that fails.
    row.spoil(music);
    music.key(Qt::Key_S);

    ASSERT_EQ(boxTexts(music).size(), 1);
    // The message has to name the file and the reason, which are all the user has to go by.
    EXPECT_TRUE(boxTexts(music)[0].contains(music.path(u"Song.txt"_s)));
    EXPECT_TRUE(boxTexts(music)[0].contains(row.reason)) << boxTexts(music)[0].toStdString();
    // After a failed save nothing may look saved, or the words would be lost at the next track
    // change without a question.
    EXPECT_TRUE(music.program().TextModified);
    EXPECT_EQ(music.text().windowTitle(), u"Song.txt :#Modify#:"_s);
    EXPECT_EQ(music.text().text(), u"old new"_s);
    // When the folder is gone there is nothing to read, and the result equals the row's empty
    // bytes.
    EXPECT_EQ(music.read(u"Song.txt"_s), row.fileAfter);
  }
}

QByteArray nativeName(const QString& path) { return QFile::encodeName(path); }

// Puts a link to target at path, where a file was.
void plantLink(const QString& target, const QString& path) {
  ::unlink(nativeName(path).constData());
  // symlink() fails when something is already at the path, hence the unlink before it. That one
  // may find nothing there, so its result is not checked.
  ASSERT_EQ(::symlink(nativeName(target).constData(), nativeName(path).constData()), 0);
}

// lstat looks at the entry itself. stat would follow the link and describe the target, so it would
// never report a link.
bool isLink(const QString& path) {
  struct stat info {};
  return ::lstat(nativeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

TEST(TextWindow, ASaveRefusesALinkOrAnotherFilePutInTheTextsPlaceAfterTheLoad) {
  // Both changes come between the load and the save. Writing through the link would overwrite the
  // private notes, and replacing the moved file would lose someone else's words.
  const struct {
    const char* name;
    void (*change)(CompanionFolder&);
    QString reason;
  } cases[] = {
      {"a link planted",
       [](CompanionFolder& m) { plantLink(m.fixture.files.file(u"private/notes"_s), m.path(u"Song.txt"_s)); },
       u"リンクに置き換えられた"_s},
      {"another file moved in",
       [](CompanionFolder& m) {
         // Renamed over the text, so the name stays the same while another file stands behind it.
         // A check by name would not notice.
         const QString other = m.write(u"other"_s, "someone's");
         ASSERT_EQ(::rename(nativeName(other).constData(), nativeName(m.path(u"Song.txt"_s)).constData()), 0);
       },
       u"別のファイルに置き換えられた"_s},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "old"}});
    music.fixture.files.makeFolder(u"private"_s);
    const QString notes = music.fixture.files.write(u"private/notes"_s, "the user's own");
    music.start();
    music.caretToEnd();
    music.type(u" new"_s);
    // By now the program has loaded the text and so knows which file it was.
    row.change(music);
    // Read through whatever now stands at Song.txt: the notes' words in the first row, "someone's"
    // in the second. The refused save has to leave them as they are.
    const QByteArray before = music.read(u"Song.txt"_s);
    music.key(Qt::Key_S);

    ASSERT_EQ(boxTexts(music).size(), 1);
    EXPECT_TRUE(boxTexts(music)[0].contains(music.path(u"Song.txt"_s)));
    EXPECT_TRUE(boxTexts(music)[0].contains(row.reason)) << boxTexts(music)[0].toStdString();
    EXPECT_EQ(testing::readAll(notes), "the user's own");
    EXPECT_EQ(music.read(u"Song.txt"_s), before);
    // The typed words stay in the box and stay marked, so they can still be saved once the path is
    // put right.
    EXPECT_EQ(music.text().text(), u"old new"_s);
    EXPECT_TRUE(music.program().TextModified);
    EXPECT_EQ(music.text().windowTitle(), u"Song.txt :#Modify#:"_s);
  }
}

TEST(TextWindow, ALinkThereAtTheLoadHasItsTargetReplacedAndStays) {
  CompanionFolder music({{u"Song.wav"_s, {}}});
  music.fixture.files.makeFolder(u"lyrics"_s);
  const QString target = music.fixture.files.write(u"lyrics/song.txt"_s, "old");
  // Linked before the start, so the link is part of what gets loaded and its target counts as the
  // track's text.
  plantLink(target, music.path(u"Song.txt"_s));
  music.start();
  music.caretToEnd();
  music.type(u"1"_s);
  music.key(Qt::Key_S);
  // The first save put a new file in the target's place. A second edit and save shows that the
  // program took note of it; otherwise it would take its own file for a stranger's and refuse.
  music.type(u"2"_s);
  music.key(Qt::Key_S);  // the target is a new file now, and still the text's
  EXPECT_TRUE(boxTexts(music).isEmpty()) << boxTexts(music).join(u'\n').toStdString();
  EXPECT_EQ(testing::readAll(target), "old12");
  // The target has to be replaced, not the link. Otherwise the file in the lyrics folder would
  // stay old and the link would be gone.
  EXPECT_TRUE(isLink(music.path(u"Song.txt"_s)));

  // Pointed elsewhere after the load, it is refused.
  const QString elsewhere = music.fixture.files.write(u"lyrics/other.txt"_s, "other");
  // The path is a link as before, so only the file behind it tells that something changed.
  plantLink(elsewhere, music.path(u"Song.txt"_s));
  music.type(u"3"_s);
  music.key(Qt::Key_S);
  ASSERT_EQ(boxTexts(music).size(), 1);
  EXPECT_TRUE(boxTexts(music)[0].contains(u"別のファイルに置き換えられた"_s));
  EXPECT_EQ(testing::readAll(elsewhere), "other");
  // The target keeps the last good save, without the 3.
  EXPECT_EQ(testing::readAll(target), "old12");
}

TEST(TextWindow, ANewTextRefusesALinkPlantedBeforeItsFirstSave) {
  CompanionFolder music({{u"Song.wav"_s, {}}}, {u"TxtList.Show=-1"_s});
  music.fixture.files.makeFolder(u"private"_s);
  const QString notes = music.fixture.files.write(u"private/notes"_s, "the user's own");
  music.start();
  // The first typed letter gives the text its path although there is no such file yet.
  music.type(u"a"_s);
  const QString wouldBe = music.path(u"Song.TXT"_s);
  ASSERT_EQ(music.program().CurrentTextPath, wouldBe);
  // Nothing was loaded from this path, so there is no earlier file to compare with. A link found
  // at the first save is refused for being one.
  plantLink(notes, wouldBe);
  music.key(Qt::Key_S);
  ASSERT_EQ(boxTexts(music).size(), 1);
  EXPECT_TRUE(boxTexts(music)[0].contains(u"リンクに置き換えられた"_s));
  EXPECT_EQ(testing::readAll(notes), "the user's own");
  // The text is still unsaved, and the marker has to say so.
  EXPECT_TRUE(music.program().TextModified);
}

TEST(TextWindow, ATextRemovedAfterTheLoadIsMadeAgain) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "old"}});
  music.start();
  music.caretToEnd();
  music.type(u"!"_s);
  // Here the file is gone and not replaced. Making it again overwrites nobody's words, so the save
  // needs no dialog.
  ASSERT_EQ(::unlink(nativeName(music.path(u"Song.txt"_s)).constData()), 0);
  music.key(Qt::Key_S);
  EXPECT_TRUE(boxTexts(music).isEmpty());
  EXPECT_EQ(music.read(u"Song.txt"_s), "old!");
}

TEST(TextWindow, AReadOnlyFolderRefusesTheSave) {
  // File permissions do not hold root back, so the save would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "old"}});
  music.start();
  // Typed at the start of the text, where the caret is after a load. Only the fact that it changed
  // matters here.
  music.type(u"x"_s);
  ::chmod(QFile::encodeName(music.folder).constData(), 0555);
  // Mode 0555 lets files in the folder be read, but none can be made or renamed in it. Song.txt
  // itself stays writable, so the refusal comes from the folder. The mode is put back right
  // afterwards, or the temporary folder could not be cleared.
  music.key(Qt::Key_S);
  ::chmod(QFile::encodeName(music.folder).constData(), 0755);
  ASSERT_EQ(boxTexts(music).size(), 1);
  EXPECT_TRUE(boxTexts(music)[0].contains(u"書き込みが許可されていません"_s));
  EXPECT_EQ(music.read(u"Song.txt"_s), "old");
  EXPECT_TRUE(music.program().TextModified);
}

// The music folder on a file system mounted read-only, as a CD or a locked stick is.
TEST(TextWindow, AReadOnlyFileSystemIsNamedAsSuch) {
  CompanionFolder music({{u"Song.wav"_s, {}}});
  const QByteArray folder = QFile::encodeName(music.folder);
  // Mounting needs rights that an ordinary user does not have, so the test is skipped where they
  // are missing.
  if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
  // The destructor takes the mount away on every way out, a failed ASSERT included. The object is
  // declared after music and so is destroyed before it, which lets the fixture clear a plain
  // folder again. MNT_DETACH works even if something in the folder is still open.
  struct Unmount {
    const QByteArray& folder;
    ~Unmount() { ::umount2(folder.constData(), MNT_DETACH); }
  } unmount{folder};
  // The mount hides the files the fixture wrote, so the track and its text are written again on
  // the new file system.
  music.write(u"Song.wav"_s, {});
  music.write(u"Song.txt"_s, "old");
  // It starts out writable for these files and turns read-only only now.
  ASSERT_EQ(::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  music.start();
  ASSERT_EQ(music.program().CurrentTextPath, music.path(u"Song.txt"_s));
  music.type(u"x"_s);
  music.key(Qt::Key_S);
  ASSERT_EQ(boxTexts(music).size(), 1);
  // The reason must differ from that of a missing permission, which the user could change.
  EXPECT_TRUE(boxTexts(music)[0].contains(u"読み取り専用のファイルシステムです"_s))
      << boxTexts(music)[0].toStdString();
  EXPECT_TRUE(music.program().TextModified);
}

TEST(TextWindow, AFailedSaveOnATrackChangeAsksAgainUntilTheUserSaysNo) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Tune.wav"_s, {}}, {u"Song.txt"_s, "old"}});
  // Yes starts a save that fails and leads back to the question; No then gives the edit up. With
  // Yes alone there would be no answer for the second question.
  music.fixture.answers = {MsgAnswer::Yes, MsgAnswer::No};
  music.start();
  music.type(u"x"_s);
  ::chmod(QFile::encodeName(music.path(u"Song.txt"_s)).constData(), 0444);
  music.play(1);
  // The question, the failure, and the question again.
  ASSERT_EQ(boxTexts(music).size(), 3);
  EXPECT_EQ(boxTexts(music)[0], kSaveQuestion);
  EXPECT_TRUE(boxTexts(music)[1].contains(u"保存できませんでした"_s));
  EXPECT_EQ(boxTexts(music)[2], kSaveQuestion);
  EXPECT_FALSE(boxTexts(music).contains(kSaved));
  EXPECT_EQ(music.read(u"Song.txt"_s), "old");
}

TEST(TextWindow, SavingWithoutATrackSaysSoAndKeepsTheText) {
  // An empty folder has no track whose text could bring the window up, so the setting has to open
  // it.
  CompanionFolder music({}, {u"TxtList.Show=-1"_s});
  music.start();
  ASSERT_TRUE(music.text().isVisible());
  music.type(u"notes"_s);
  music.key(Qt::Key_S);
  ASSERT_EQ(boxTexts(music).size(), 1);
  EXPECT_TRUE(boxTexts(music)[0].contains(u"曲が読み込まれていない"_s));
  EXPECT_EQ(music.text().text(), u"notes"_s);
  EXPECT_TRUE(music.program().TextModified);
  // The path of a new text is made from the track's name, and without a track there is none.
  EXPECT_EQ(music.program().CurrentTextPath, QString());
}

TEST(TextWindow, TypingForATrackWithoutTextCreatesItsTxtOnSave) {
  CompanionFolder music({{u"Song.wav"_s, {}}}, {u"TxtList.Show=-1"_s});
  music.start();
  const QString wouldBe = music.path(u"Song.TXT"_s);
  // Blanks already count as a change, but they do not yet give the text a path. The first
  // character that is not blank does, as the typed a shows below.
  music.type(u"  "_s);
  EXPECT_TRUE(music.program().TextModified);
  EXPECT_EQ(music.program().CurrentTextPath, QString());
  EXPECT_EQ(music.text().windowTitle(), wouldBe + u" :#Modify#:"_s);

  music.type(u"a"_s);
  EXPECT_EQ(music.program().CurrentTextPath, wouldBe);
  QTest::keyClick(music.text().text1, Qt::Key_Return);
  music.type(u"歌"_s);
  music.key(Qt::Key_S);
  // A new text has no earlier file to follow. It gets CR LF between its lines, UTF-8 for its
  // characters and no line end after the last one; the leading blanks stay.
  EXPECT_EQ(testing::readAll(wouldBe), "  a\r\n\xE6\xAD\x8C");
  // The full path stays in the caption after the first save, where a loaded text shows only its
  // name.
  EXPECT_EQ(music.text().windowTitle(), wouldBe);
}

TEST(TextWindow, OnlyExactlyCtrlSSaves) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "old"}});
  music.start();
  music.caretToEnd();
  music.type(u"!"_s);
  // Both keys hold Ctrl and S, so a check for Ctrl alone would take them for the save key.
  music.key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  music.key(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(music.read(u"Song.txt"_s), "old");
  music.key(Qt::Key_S);
  // What the box itself made of those keys is saved with the rest.
  EXPECT_EQ(music.read(u"Song.txt"_s), music.text().text().toUtf8());
  // Only the start is compared, because the box may have added something of its own for the two
  // other keys.
  EXPECT_TRUE(music.read(u"Song.txt"_s).startsWith("old!"));
}

// What an input method sends: a composition is no change of the text until it is committed.
TEST(TextWindow, OnlyACommittedCompositionMarksTheText) {
  // A composition as an input method sends it: the whole string has a format, and the caret stands
  // behind the last character. Nothing is committed by it.
  const auto preedit = [](const QString& text) {
    const QList<QInputMethodEvent::Attribute> attributes = {
        {QInputMethodEvent::TextFormat, 0, int(text.size()), QTextCharFormat()},
        {QInputMethodEvent::Cursor, int(text.size()), 1, QVariant()}};
    return QInputMethodEvent(text, attributes);
  };
  struct {
    const char* name;
    QInputMethodEvent event;
  } unchanged[] = {
      {"an empty event, as at focus", QInputMethodEvent()},
      {"a composition", preedit(u"にほんご"_s)},
      {"the composition converted", preedit(u"日本語"_s)},
      {"the composition emptied", preedit(QString())},
      {"only the caret", QInputMethodEvent(QString(), {{QInputMethodEvent::Selection, 0, 0, QVariant()}})},
  };
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, kLyricsCp932}});
  music.start();
  // The rows build on each other in one window: the composition is begun, converted and emptied
  // again, so none is open when the commit comes. The rows are not const because sendEvent takes
  // an event it may change.
  for (auto& row : unchanged) {
    SCOPED_TRACE(row.name);
    QApplication::sendEvent(music.text().text1, &row.event);
    EXPECT_EQ(music.text().windowTitle(), u"Song.txt"_s);
    EXPECT_FALSE(music.program().TextModified);
  }
  QInputMethodEvent commit;
  commit.setCommitString(u"日本語"_s);
  QApplication::sendEvent(music.text().text1, &commit);
  // After the load the caret is at the start, so the committed words stand before the file's own.
  EXPECT_EQ(music.text().text(), u"日本語歌詞"_s);
  EXPECT_EQ(music.text().windowTitle(), u"Song.txt :#Modify#:"_s);
  EXPECT_TRUE(music.program().TextModified);
}

TEST(TextWindow, CtrlATwiceGivesBackTheSelection) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "one two three"}});
  music.start();
  QTextCursor cursor = music.text().text1->textCursor();
  cursor.setPosition(8);
  // Anchor 8 and caret 4 select "two " backwards. A selection set up from left to right would not
  // show whether its direction is kept.
  cursor.setPosition(4, QTextCursor::KeepAnchor);
  music.text().text1->setTextCursor(cursor);

  music.key(Qt::Key_A);
  EXPECT_EQ(music.text().text1->textCursor().selectedText(), u"one two three"_s);
  music.key(Qt::Key_A);
  // Both ends are checked, since the selected text would be the same if they came back swapped.
  EXPECT_EQ(music.text().text1->textCursor().anchor(), 8);
  EXPECT_EQ(music.text().text1->textCursor().position(), 4);
}

TEST(TextWindow, ATooLargeTextIsShownCutAndNeverSaved) {
  // One byte above the limit is the smallest text that counts as too large. In plain ASCII bytes
  // and characters are equally many, so the size of the shown text can be compared with the limit.
  const QByteArray large(kCompanionTextLimit + 1, 'a');
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Tune.wav"_s, {}}, {u"Song.txt"_s, large}});
  // This Yes must find no question. If one were asked, the cut text would be saved over the whole
  // file.
  music.fixture.answers = {MsgAnswer::Yes};
  music.start();
  EXPECT_TRUE(music.program().TextTooLarge);
  EXPECT_EQ(music.text().text().size(), kCompanionTextLimit);
  music.type(u"b"_s);
  music.key(Qt::Key_S);
  EXPECT_TRUE(boxTexts(music).isEmpty()) << "Ctrl+S does nothing";
  music.play(1);
  EXPECT_EQ(boxTexts(music),
            QStringList{u"「Song.txt」は 64512 バイトを超えるため、変更を保存できません。"_s})
      << "the edit is not dropped without a word, and there is no question to say Yes to";
  // The file still has the byte that the box does not show.
  EXPECT_EQ(music.read(u"Song.txt"_s), large);
}

TEST(TextWindow, ATextThatCannotBeReadIsShownEmptyAndNotOverwritten) {
  CompanionFolder music({{u"Song.wav"_s, {}}});
  const QByteArray fifo = QFile::encodeName(music.path(u"Song.txt"_s));
  // A FIFO fits the name but is no ordinary file. Opened for reading in the plain way, it would
  // stop the program until somebody writes to it.
  ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
  music.start();
  EXPECT_EQ(music.text().text(), QString());
  // The box is empty because the read failed, not because the user cleared it, so there is no
  // change to save.
  EXPECT_FALSE(music.program().TextModified);
  EXPECT_TRUE(music.text().windowTitle().startsWith(u"Song.txt"_s));
  EXPECT_TRUE(music.text().windowTitle().contains(u"読み込めません"_s));

  music.type(u"x"_s);
  music.key(Qt::Key_S);
  ASSERT_EQ(boxTexts(music).size(), 1);
  struct stat info;
  ASSERT_EQ(::stat(fifo.constData(), &info), 0);
  // A save that put a new file in place would have left an ordinary one here. stat does not open
  // the FIFO, so asking cannot hang.
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(TextWindow, CloseWritesItsKeysAsksAndHides) {
  for (const MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
    SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
    CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "old"}});
    music.fixture.answers = {answer};
    music.start();
    music.caretToEnd();
    music.type(u"!"_s);
    // The question has to come while the window still shows the text, as a hidden one does not
    // ask.
    music.text().close();
    EXPECT_FALSE(music.text().isVisible());
    // Hidden, not unloaded: the form stays for the next time it is shown.
    EXPECT_TRUE(music.program().IsFormLoaded(u"Txtlist"_s));
    // No exact count, because a Yes can be followed by the word that the text was saved. The
    // question comes first either way.
    ASSERT_FALSE(boxTexts(music).isEmpty());
    EXPECT_EQ(music.dialogs().shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(music.read(u"Song.txt"_s), answer == MsgAnswer::Yes ? "old!" : "old");
    EXPECT_EQ(music.fixture.setting(u"TxtList"_s), music.path(u"Song.txt"_s));
    EXPECT_FALSE(music.fixture.setting(u"TxtList.Width"_s).isEmpty());
    // With Yes the text is saved, with No the edit is given up. Neither may leave a mark behind.
    EXPECT_FALSE(music.program().TextModified);
  }
}

TEST(TextWindow, HidingItWithTheTextButtonAsksFirst) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "old"}});
  music.fixture.answers = {MsgAnswer::Yes};
  music.start();
  music.text().activateWindow();
  // The bold button tells that the window is in front. The click is meant to hide it, so the test
  // waits for that state first.
  ASSERT_TRUE(testing::pumpUntil([&] { return PlayerWindow::isBold(music.player().CMD_Text); }));
  music.caretToEnd();
  music.type(u"!"_s);
  music.player().CMD_Text->click();
  EXPECT_FALSE(music.text().isVisible());
  // Hiding the window this way must not get round the question, whose Yes saved the text.
  EXPECT_EQ(music.read(u"Song.txt"_s), "old!");
}

TEST(TextWindow, TheQuestionWaitsWhileTheWindowIsHidden) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "old"}});
  music.start();
  music.type(u"x"_s);
  music.text().hide();
  // No answer was prepared, since this call has to return without asking.
  ConfirmSaveText(music.program());
  EXPECT_TRUE(boxTexts(music).isEmpty());
  // The mark stays, so the question is put off and not dropped.
  EXPECT_TRUE(music.program().TextModified);
}

TEST(TextWindow, TheOptionFontAppliesAndAnUnusableSizeKeepsAReadableOne) {
  // 12.5 lies midway between 12 and 13 and goes to 12, the even one. A text that is no number ends
  // at 14, a number out of range at 14.25, so the two fallbacks can be told apart.
  const struct {
    const char* name;
    QString size;
    qreal points;
  } cases[] = {
      {"a size", u"20"_s, 20},
      {"a half goes to the even neighbour", u"12.5"_s, 12},
      // The options dialog keeps its first size for a stored size that is no number.
      {"empty", u""_s, 14},
      {"not a number", u"big"_s, 14},
      // A number no font can take keeps the window's own face.
      {"zero", u"0"_s, 14.25},
      {"beyond any font", u"99999"_s, 14.25},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "words"}},
                          {u"TextFontName=IPAMincho"_s, u"TextFontSize="_s + row.size});
    // Set before start(), so that the family named in the settings is among those on offer when
    // the window takes its font.
    music.fixture.fontFamilies = QStringList{u"IPAMincho"_s};
    music.start();
    EXPECT_EQ(music.text().text1->font().pointSizeF(), row.points);
    EXPECT_EQ(music.text().text1->font().family(), u"IPAMincho"_s);
    // A new font changes how the text looks, not its words, and must not mark it as unsaved.
    EXPECT_FALSE(music.program().TextModified);
  }
}

// The open window takes a font size the options dialog saves, and gives up one the
// dialog cancels.
TEST(TextWindow, TheOpenWindowFollowsTheOptionsDialogsFont) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "words"}},
                        {u"TextFontName=IPAMincho"_s, u"TextFontSize=14"_s});
  music.fixture.fontFamilies = QStringList{u"IPAMincho"_s};
  music.start();
  OptionsDialog& dialog = music.program().form<OptionsDialog>();
  ASSERT_EQ(music.text().text1->font().pointSizeF(), 14);
  dialog.CMB_FONTSIZE->setCurrentText(u"20"_s);
  dialog.CMD_OK->click();
  EXPECT_EQ(music.text().text1->font().pointSizeF(), 20);
  // Chosen but never confirmed, so the window has to stay at 20, the size last saved, and neither
  // take 30 nor fall back to 14.
  dialog.CMB_FONTSIZE->setCurrentText(u"30"_s);
  dialog.CMD_CAN->click();
  EXPECT_EQ(music.text().text1->font().pointSizeF(), 20);
}

TEST(TextWindow, AWindowOnlyMovedIsRememberedWhereItWasLeft) {
  CompanionFolder music({{u"Song.wav"_s, {}}, {u"Song.txt"_s, "words"}});
  music.start();
  // Moved but not resized, so the move alone has to be enough for saving. Places are kept in
  // twips, 15 to a pixel at 96 DPI: 70 x 15 = 1050 and 90 x 15 = 1350.
  music.text().move(70, 90);
  music.text().close();
  EXPECT_EQ(music.fixture.setting(u"TxtList.Left"_s), u"1050"_s);
  EXPECT_EQ(music.fixture.setting(u"TxtList.Top"_s), u"1350"_s);
}

// Writes bytes to a file whose name is given as the file system's bytes.
void writeRawName(const QByteArray& path, const QByteArray& bytes) {
  // A standard stream takes the name's bytes as they are, where QFile would first encode a
  // QString.
  std::ofstream(path.toStdString(), std::ios::binary).write(bytes.constData(), bytes.size());
}

// A file that cannot be opened gives an empty array, so a save under another name shows up as a
// mismatch.
QByteArray readRawName(const QByteArray& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(TextWindow, ANameThatIsNoUtf8IsReadSavedAndShownDecoded) {
  CompanionFolder music({}, {u"TxtList.Show=-1"_s});
  // "曲" in CP932, as names carried over from an old archive are.
  const QByteArray file = QFile::encodeName(music.folder) + "/\x8B\xC8.txt";
  writeRawName(file, "words");
  music.start();
  // The folder has no track from which the text could be looked up, so the path is set by hand and
  // the load called directly.
  music.program().CurrentTextPath = platform::decodePath(file);
  LoadCompanionText(music.program());
  // The caption shows the name decoded from CP932, although the path has to lead back to the raw
  // bytes.
  EXPECT_EQ(music.text().windowTitle(), u"曲.txt"_s);
  EXPECT_EQ(music.text().text(), u"words"_s);
  music.caretToEnd();
  music.type(u"!"_s);
  music.key(Qt::Key_S);
  // Saving under the shown name would have made a second file, with E6 9B B2 for 曲, and left this
  // one at "words".
  EXPECT_EQ(readRawName(file), "words!");
  EXPECT_TRUE(music.dialogs().shown.isEmpty());
  ::unlink(file.constData());  // Qt's own clean-up cannot name it
}

TEST(TextWindow, ANextStartShowsBothWindowsWhereTheyWereLeft) {
  // The places and sizes are whole multiples of 15 twips, so at 96 DPI they turn into pixels and
  // back without rounding: 3000 is 200 pixels, 7200 is 480.
  CompanionFolder music(
      {{u"Song.wav"_s, {}}, {u"Song.txt"_s, "words"}},
      {u"TxtList.Show=-1"_s, u"GrpDsp.Show=-1"_s, u"TxtList.Top=3000"_s, u"TxtList.Left=1200"_s,
       u"TxtList.Width=7200"_s, u"TxtList.Height=3600"_s, u"Graphic.Top=4500"_s, u"Graphic.Left=600"_s});
  music.start();
  ASSERT_TRUE(music.text().isVisible());
  ASSERT_TRUE(music.picture().isVisible());
  // Ends the first run, so that the second start works from the settings it leaves behind.
  music.fixture.closePlayer();
  // -1 says that the window was open at the end. Both windows need it to come up again by
  // themselves.
  EXPECT_EQ(music.fixture.setting(u"TxtList.Show"_s), u"-1"_s);
  EXPECT_EQ(music.fixture.setting(u"GrpDsp.Show"_s), u"-1"_s);

  music.start();
  ASSERT_TRUE(music.text().isVisible());
  ASSERT_TRUE(music.picture().isVisible());
  // Compared in twips with the values from before the first start, so a shift by the frame or by
  // rounding in either run would show.
  EXPECT_EQ(music.text().placement().top, 3000);
  EXPECT_EQ(music.text().placement().left, 1200);
  EXPECT_EQ(music.text().placement().width, 7200);
  EXPECT_EQ(music.text().placement().height, 3600);
  EXPECT_EQ(music.picture().placement().top, 4500);
  EXPECT_EQ(music.picture().placement().left, 600);
  EXPECT_EQ(music.text().text(), u"words"_s);
}

}  // namespace
}  // namespace sonelka
